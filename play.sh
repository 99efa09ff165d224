#!/usr/bin/env bash
# Builds what is missing and plays the bundled show.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
if [[ ! -x "$root/build/demo-player" || ! -f "$root/build/show/demo.dat" ]]; then
  echo "The player and the bundled show are not built yet." >&2
  exit 1
fi
cd "$root/build/show"
exec "$root/build/demo-player"
