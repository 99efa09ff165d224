#!/usr/bin/env bash
# Memory: the peak resident memory of demo-capture over the whole bundled show at 1280x720
# (every frame read back, none written), against the show's data: the unpacked files of
# demo.dat, the music file beside it and the decoded textures (width * height * 4 of each as
# the texture loader makes it, its sides rounded up to powers of two). demo-capture rather than
# demo-player: it is the same start-up and frame loop on the same device without the mode
# dialog's toolkit, and its silent sound output loads the music as the player does on a machine
# with a sound card, which the player under xvfb has not. An empty show (no commands, no
# textures) gives the part that is the process's own: libraries, OpenGL driver, back buffer.
# Needs a display and the release tree (build/); bench/run.sh runs it under xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
capture="$build/demo-capture"
demotool="$build/demotool"
archive="$build/show/demo.dat"
size=${SIZE:-1280x720}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '# no commands\n' >"$work/timeline.txt"
printf '# no textures\n' >"$work/textures.txt"
"$demotool" script compile "$work/timeline.txt" -o "$work/demo.script"
"$demotool" textures compile "$work/textures.txt" -o "$work/textures.script"
mkdir -p "$work/empty"
"$demotool" pack -o "$work/empty/demo.dat" --scramble --root "$work" "$work/demo.script" \
  "$work/textures.script" >/dev/null

peak_kilobytes() {
  /usr/bin/time -f %M -o "$work/peak" "$capture" --dir "$1" --size "$size" --fps 10 --no-write \
    >/dev/null 2>&1
  cat "$work/peak"
}
show_peak=$(peak_kilobytes "$build/show")
empty_peak=$(peak_kilobytes "$work/empty")

# The decoded textures: the sides of each picture as the file command reads them (the last
# "W x H" it names: JPEG descriptions name the pixel density first).
textures=0
while read -r name; do
  "$demotool" extract "$archive" "$name" -o "$work/picture"
  read -r width height < <(file -b "$work/picture" |
    grep -oE "[0-9]+ ?x ?[0-9]+" | tail -1 | tr -d ' ' | tr x ' ')
  textures=$(python3 -c "
power = lambda n: 1 << (n - 1).bit_length()
print($textures + power($width) * power($height) * 4)")
done < <("$demotool" textures dump --json "$archive" |
  python3 -c 'import json, sys; [print(r["name"]) for r in json.load(sys.stdin)["records"]]')
files=$("$demotool" list --json "$archive" |
  python3 -c 'import json, sys; print(sum(e["unpackedSize"] for e in json.load(sys.stdin)["entries"]))')
music=$(stat -c %s "$build/show/theme.wav")

python3 -c '
import sys
show, empty, files, music, textures = (int(v) for v in sys.argv[1:6])
data = files + music + textures
mb = lambda b: b / 1e6
print(f"  show data {mb(data):.1f} MB: unpacked files {mb(files):.2f} MB, music {mb(music):.1f} MB, "
      f"decoded textures {mb(textures):.1f} MB")
print(f"  peak resident memory of demo-capture at {sys.argv[6]}: bundled show {mb(show * 1024):.1f} MB, "
      f"empty show {mb(empty * 1024):.1f} MB; peak / data {show * 1024 / data:.2f} (goal 1.5 at most), "
      f"what the show adds / data {(show - empty) * 1024 / data:.2f}")' \
  "$show_peak" "$empty_peak" "$files" "$music" "$textures" "$size"
