#!/usr/bin/env bash
# Shared by test.sh and play.sh: dependencies, then a configured and built build/ folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build" --parallel "$(nproc)"
