#!/usr/bin/env bash
# Frames: demo-capture over the whole bundled show against frames_replay, a plain OpenGL program
# that replays what the graphics layer handed OpenGL in the same frames (recorded by
# demo-capture --trace). Both read every frame back and neither writes a picture
# (demo-capture --no-write). Needs a display and the release tree (build/); bench/run.sh runs it
# under xvfb-run with Mesa's llvmpipe drawing in the calling thread (LP_NUM_THREADS=0).
#
# demo-capture's rate comes from two whole runs, the show and its first frame alone, so that its
# start-up and shutdown drop out: (frames - 1) / (show - first frame). frames_replay times
# itself from its first read-back to its last. Best of RUNS runs each, interleaved.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
capture="$build/demo-capture"
replay="$build/bench/frames_replay"
size=${SIZE:-1280x720}
fps=${FPS:-10}
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

show=(--dir "$build/show" --size "$size" --fps "$fps" --no-write)
"$capture" "${show[@]}" --trace "$work/show.trace"
# The frame in the middle of the show, as a picture, against the replay's read-back of it.
middle=35000
"$capture" --dir "$build/show" --size "$size" --fps "$fps" --at $middle --out "$work/pictures"
"$replay" "$work/show.trace" --compare $((middle * fps / 1000)) \
  "$work/pictures/frame_$(printf %07d $middle).png" | grep compared

nanoseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}

best_show="" best_first="" best_replay="" frames=""
for _ in $(seq "$runs"); do
  took=$(nanoseconds "$capture" "${show[@]}")
  [[ -z $best_show || $took -lt $best_show ]] && best_show=$took
  took=$(nanoseconds "$capture" "${show[@]}" --to 0)
  [[ -z $best_first || $took -lt $best_first ]] && best_first=$took
  line=$("$replay" "$work/show.trace")
  read -r frames seconds < <(sed -E 's/.*; ([0-9]+) frames after the first in ([0-9.]+) s.*/\1 \2/' <<<"$line")
  took=$(python3 -c "print(int($seconds * 1e9))")
  [[ -z $best_replay || $took -lt $best_replay ]] && best_replay=$took
done

python3 -c '
import sys
frames, show, first, replay = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
engine = frames / ((show - first) / 1e9)
raw = frames / (replay / 1e9)
print(f"  {frames + 1} frames at {sys.argv[5]}, best of {sys.argv[6]}: demo-capture {engine:.1f} frames/s "
      f"(show {show / 1e9:.2f} s, first frame alone {first / 1e9:.2f} s), "
      f"raw OpenGL replay {raw:.1f} frames/s; engine time / raw time {raw / engine:.3f} (goal 1.1 at most)")' \
  "$frames" "$best_show" "$best_first" "$best_replay" "$size" "$runs"
