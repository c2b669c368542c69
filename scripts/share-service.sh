#!/usr/bin/env bash
# Builds (when needed) and starts the share service where the planner shares to by default:
# http://127.0.0.1:80/. Shared builds are kept in $SHARE_DB (default
# ~/.local/share/vexa-share/shares.db); stop the service with Ctrl-C.
#
#   PORT=8080 bash scripts/share-service.sh    # another port: set ShareServicePort=8080 in
#                                              # the planner's config.ini to match
#   BIND=0.0.0.0 PUBLIC=http://my.host bash scripts/share-service.sh   # for other machines
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target vexa-share-server >/dev/null

port="${PORT:-80}"
db="${SHARE_DB:-${XDG_DATA_HOME:-$HOME/.local/share}/vexa-share/shares.db}"
mkdir -p "$(dirname "$db")"
bind="${BIND:-127.0.0.1}"
# The links the service answers name this address (never the Host header a client sends).
public="${PUBLIC:-http://$bind:$port}"
if [[ "$bind" == "0.0.0.0" && -z "${PUBLIC:-}" ]]; then
  public="http://$(hostname -I 2>/dev/null | awk '{print $1}'):$port"
fi
args=(--db "$db" --bind "$bind" --port "$port" --public-address "$public")

run=()
if (( port < 1024 )) && [[ "$(id -u)" -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Port $port needs root. Run as root, or choose PORT=8080 and set ShareServicePort=8080" >&2
    echo "in the planner's config.ini." >&2
    exit 1
  fi
  echo "Port $port needs root: starting the service through sudo." >&2
  run=(sudo)
fi
exec "${run[@]}" build/bin/vexa-share-server "${args[@]}" "$@"
