#!/usr/bin/env bash
# Video capture against its two halves alone: demo-capture --video over the first SECONDS of the
# bundled show, against drawing and reading back the same pictures (demo-capture --no-write) and
# against ffmpeg encoding the same pictures and sound from files with the capture's own settings.
# With drawing and encoding overlapped, the video costs about the longer of the two, not their
# sum. Median of RUNS interleaved runs each, by the wall clock. Needs a display and the release
# tree (build/); bench/run.sh runs it under xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
capture=${CAPTURE:-$root/build/demo-capture}
size=${SIZE:-1280x720}
fps=${FPS:-25}
seconds=${SECONDS_OF_SHOW:-6}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

span=(--dir "$root/build/show" --size "$size" --fps "$fps" --to $((seconds * 1000)))
# The pictures and sound for encoding alone, as the capture hands them to ffmpeg.
"$capture" "${span[@]}" --video "$work/reference.mkv"
ffmpeg -v error -i "$work/reference.mkv" -map 0:v -f rawvideo -pix_fmt bgr0 "$work/pictures.raw"
ffmpeg -v error -i "$work/reference.mkv" -map 0:a -f s16le -ar 44100 -ac 2 "$work/sound.raw"
pictures=$(( $(stat -c %s "$work/pictures.raw") / (${size%x*} * ${size#*x} * 4) ))

draw=("$capture" "${span[@]}" --no-write)
encode=(ffmpeg -v error -y -f rawvideo -pixel_format bgr0 -video_size "$size" -framerate "$fps"
  -i "$work/pictures.raw" -f s16le -sample_rate 44100 -channels 2 -i "$work/sound.raw"
  -map 0:v -c:v libx264 -preset medium -crf 18 -pix_fmt yuv420p -map 1:a -c:a aac -b:a 192k
  "$work/encoded.mp4")
video=("$capture" "${span[@]}" --video "$work/video.mp4")

python3 - "$runs" "$pictures" "$size" "${draw[@]}" :: "${encode[@]}" :: "${video[@]}" <<'PYTHON'
import os, statistics, subprocess, sys
runs, pictures, size = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
commands, current = [], []
for word in sys.argv[4:] + ["::"]:
    if word == "::":
        commands.append(current)
        current = []
    else:
        current.append(word)
names = ["drawing alone", "encoding alone", "video"]
times = {name: [] for name in names}
for _ in range(runs):
    for name, command in zip(names, commands):
        start = os.times().elapsed
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[name].append(os.times().elapsed - start)
median = {name: statistics.median(values) for name, values in times.items()}
for name in names:
    print(f"{pictures} pictures at {size}, {name:15} {median[name]:6.3f} s")
longer = max(median["drawing alone"], median["encoding alone"])
print(f"video / longer of the two: {median['video'] / longer:.2f}")
PYTHON
