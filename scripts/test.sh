#!/usr/bin/env bash
# Sets up, builds and runs every test: the web planner (the WebAssembly core), a normal build,
# the core's command-line tool against the native one and the web planner in Chromium, then the
# same suite under AddressSanitizer +
# UndefinedBehaviorSanitizer, the thread tests under ThreadSanitizer, and each fuzz target for a
# short fixed time on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

echo "== The web planner: the WebAssembly core, its tool for node and the site =="
bash scripts/build-web.sh build-web

echo "== Build and test =="
# The share service's package carries the web planner built above.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_WEB_SITE="$PWD/build-web/site"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== The WebAssembly core answers as the native one; the web planner in Chromium =="
web_check=$(mktemp -d)
printf '#!/bin/sh\nexec node "%s" "$@"\n' "$PWD/build-web/bin/vexa-match.js" \
  > "$web_check/vexa-match-node"
chmod +x "$web_check/vexa-match-node"
# The shipped catalogue, and the benchmark's, where nothing dominates and levels are wide.
for catalogue in "build/bin/test.db 60" "build/bench/wide/test.db 20"; do
  set -- $catalogue
  for tool in build/bin/vexa-match "$web_check/vexa-match-node"; do
    python3 scripts/search-outputs.py record "$tool" "$web_check/$(basename "$tool").jsonl" \
      --catalogue "$1" --count "$2" --all-searches --without-share
  done
  python3 scripts/search-outputs.py compare "$web_check/vexa-match.jsonl" \
    "$web_check/vexa-match-node.jsonl"
done
rm -rf "$web_check"
node tests/web/planner_browser_test.mjs build/bin build-web

echo "== Build and test with AddressSanitizer + UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== Worker, shared-connection and share service tests with ThreadSanitizer =="
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXA_TSAN=ON -DVEXA_BUILD_BENCH=OFF
tsan_tests="search_test match_database_test share_service_test share_postgres_fault_test store_workers_test"
cmake --build build-tsan -j "$jobs" --target $tsan_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure \
  -R "^($(echo $tsan_tests | tr ' ' '|'))\$"

echo "== Fuzz targets (libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) =="
fuzz_seconds=${VEXA_FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
mkdir -p build-fuzz/findings
for target in fuzz_catalogue_csv fuzz_deco_proposal fuzz_encoding fuzz_ini fuzz_search fuzz_share_code fuzz_restore; do
  # New inputs go to a scratch corpus; the seeds in the tree are only read.
  scratch=$(mktemp -d)
  # A search with its explanation and a restore cost milliseconds per input where the other
  # targets cost microseconds: they get three times the time, to go as deep.
  seconds=$fuzz_seconds
  case $target in fuzz_search | fuzz_restore) seconds=$((fuzz_seconds * 3)) ;; esac
  echo "-- $target for ${seconds}s"
  status=0
  build-fuzz/bin/$target -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/findings/ "$scratch" "tests/fuzz/corpus/$target" \
    > "build-fuzz/$target.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|Done )|ERROR|SUMMARY|runtime error' "build-fuzz/$target.log" || true
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "$target found a fault (exit $status); the input is in build-fuzz/findings/" >&2
    exit 1
  fi
done
