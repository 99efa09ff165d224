#!/usr/bin/env bash
# Builds the player for a web browser into build-web/: index.html, the script and the module,
# demo.dat and its music. Any static web server can serve the folder:
#   python3 -m http.server -d build-web
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/deps.sh"
# The show (and demotool, which builds it) comes from the desktop build.
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" --target demo_show
# Debian's emscripten finds its JavaScript modules (acorn) only beside Debian's Node.js.
if [[ -d /usr/share/nodejs ]]; then export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}; fi
cmake --preset web -S "$root" >/dev/null
cmake --build "$root/build-web" --parallel "$(nproc)"
echo "The page is in $root/build-web: python3 -m http.server -d build-web" >&2
