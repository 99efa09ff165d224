#!/usr/bin/env bash
# Memory: the peak resident memory of demo-capture over the whole bundled show at 1280x720
# (every frame read back, none written), against an empty show's (no commands, no textures)
# measured in the same run, which is the part that is the process's own: libraries, OpenGL
# driver, back buffer. What the show adds is held against its data: the unpacked files of
# demo.dat, the music file beside it (streamed as it plays: a block of it is decoded at a time)
# and the decoded textures (width * height * 4 of each as the texture loader makes it, its
# sides rounded up to powers of two). demo-capture rather than demo-player: it is the same
# start-up and frame loop on the same device without the mode dialog's toolkit, and its silent
# sound output plays the music as the player does on a machine with a sound card, which the
# player under xvfb has not.
# Needs a display and the release tree (build/); bench/run.sh runs it under xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
capture=${CAPTURE:-$build/demo-capture}  # another build's, for a before and after
demotool="$build/demotool"
archive="$build/show/demo.dat"
size=${SIZE:-1280x720}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/bench/empty_show.sh" "$work/empty"

# Peak resident memory of a whole run in bytes, from the kernel's account of the child.
peak_bytes() {
  python3 -c '
import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
sys.exit(f"{sys.argv[1]} failed") if status else print(usage.ru_maxrss * 1024)' \
    "$capture" --dir "$1" --size "$size" --fps 10 --no-write
}
show_peak=$(peak_bytes "$build/show")
empty_peak=$(peak_bytes "$work/empty")

# The decoded textures, their sides read from the pictures' headers (PNG, BMP, JPEG: the
# formats of the bundled show) and rounded up to powers of two as the loader does.
textures=0
while read -r name; do
  "$demotool" extract "$archive" "$name" -o "$work/picture"
  textures=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
if data[:8] == b"\x89PNG\r\n\x1a\n":
    width, height = struct.unpack(">II", data[16:24])
elif data[:2] == b"BM":
    width, height = struct.unpack("<ii", data[18:26])
elif data[:2] == b"\xff\xd8":
    at = 2
    while data[at + 1] not in (0xC0, 0xC1, 0xC2):  # to the frame header
        at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
    height, width = struct.unpack(">HH", data[at + 5:at + 9])
else:
    sys.exit(f"{sys.argv[2]}: not a PNG, BMP or JPEG picture")
power = lambda n: 1 << (abs(n) - 1).bit_length()
print(int(sys.argv[3]) + power(width) * power(height) * 4)' "$work/picture" "$name" "$textures")
done < <("$demotool" textures dump --json "$archive" |
  python3 -c 'import json, sys; [print(r["name"]) for r in json.load(sys.stdin)["records"]]')
files=$("$demotool" list --json "$archive" |
  python3 -c 'import json, sys; print(sum(e["unpackedSize"] for e in json.load(sys.stdin)["entries"]))')
music=$(stat -c %s "$build/show/theme.ogg")

python3 -c '
import sys
show, empty, files, music, textures = (int(v) for v in sys.argv[1:6])
data, added = files + music + textures, show - empty
mb = lambda b: b / 1e6
print(f"  show data {mb(data):.1f} MB: unpacked files {mb(files):.2f} MB, music file {mb(music):.1f} MB "
      f"(streamed), decoded textures {mb(textures):.1f} MB")
print(f"  peak resident memory of demo-capture at {sys.argv[6]}: bundled show {mb(show):.1f} MB, "
      f"empty show {mb(empty):.1f} MB, bundled / empty {show / empty:.3f}; what the show adds "
      f"{mb(added):.1f} MB (goal 20 MB at most), {added / data:.2f} times its data")' \
  "$show_peak" "$empty_peak" "$files" "$music" "$textures" "$size"
