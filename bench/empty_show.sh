#!/usr/bin/env bash
# Writes FOLDER/demo.dat, a show with no commands and no textures: what a capture of it costs is
# the process's own part (libraries, OpenGL driver, context, back buffer), for the start-up and
# memory benchmarks. Expects the release tree (build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demotool="$root/build/demotool"
folder=$1
mkdir -p "$folder/source"
printf '# no commands\n' >"$folder/source/timeline.txt"
printf '# no textures\n' >"$folder/source/textures.txt"
"$demotool" script compile "$folder/source/timeline.txt" -o "$folder/source/demo.script"
"$demotool" textures compile "$folder/source/textures.txt" -o "$folder/source/textures.script"
"$demotool" pack -o "$folder/demo.dat" --scramble --root "$folder/source" \
  "$folder/source/demo.script" "$folder/source/textures.script" >/dev/null
