#!/usr/bin/env bash
# Builds the WebAssembly core and what runs on it into DIR (default build-web): vexa-match for
# node in DIR/bin/ (`node DIR/bin/vexa-match.js ARGS` takes the native tool's arguments) and the
# web planner, a static site, in DIR/site/ (vexa-share-server --web-root DIR/site serves it),
# each of its files beside a gzip copy that the server sends to browsers that take gzip.
# Installs what is missing first: emscripten from Debian, the npm packages of web/ as its lock
# file pins them (only SQLite's amalgamation is taken from them; no package script runs).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-web}
jobs=${VEXA_JOBS:-$(nproc)}

bash scripts/install-deps.sh
if ! command -v npm >/dev/null 2>&1; then
  echo "error: npm is missing (Debian's nodejs and npm packages provide it)" >&2
  exit 1
fi
# Installed again whenever the lock file differs from the one the installed packages came from.
if ! cmp -s web/package-lock.json web/node_modules/.vexa-installed-lock.json; then
  (cd web && npm ci --ignore-scripts --no-audit --no-fund)
  cp web/package-lock.json web/node_modules/.vexa-installed-lock.json
fi

# Debian's emscripten runs its JavaScript optimizer with node, which finds Debian's acorn here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXA_WEB=ON >/dev/null
cmake --build "$dir" -j "$jobs"
for file in "$dir"/site/*; do
  case $file in *.gz) continue ;; esac
  if [ ! -e "$file.gz" ] || [ "$file" -nt "$file.gz" ]; then gzip -9nkf "$file"; fi
done
echo "built: $dir/bin/vexa-match.js and the web planner in $dir/site/"
