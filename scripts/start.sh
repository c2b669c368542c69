#!/usr/bin/env bash
# Sets up and builds the planner, then starts the desktop program on the shipped catalogue.
# Without a display it says so and runs a sample search with the command-line tool instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec build/bin/VexaEquipMatcher "$@"
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the desktop program"
echo "cannot open its window. A sample search with the command-line tool instead:"
echo "  build/bin/vexa-match search --skill 攻击强化 --skill 会心强化 --weapon-slots 2 --plans"
echo
exec build/bin/vexa-match search --skill 攻击强化 --skill 会心强化 --weapon-slots 2 --plans
