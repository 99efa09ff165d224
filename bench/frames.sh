#!/usr/bin/env bash
# Frames: demo-capture over the whole bundled show against frames_replay, a plain OpenGL program
# that replays what the graphics layer handed OpenGL in the same frames (recorded by
# demo-capture --trace). Both read every frame back and neither writes a picture
# (demo-capture --no-write). Needs a display and the release tree (build/); bench/run.sh runs it
# under xvfb-run with Mesa's llvmpipe drawing in the calling thread (LP_NUM_THREADS=0).
#
# demo-capture's rate comes from two whole runs, the show and its first frame alone, so that its
# start-up and shutdown drop out: (frames - 1) / (show - first frame). frames_replay times
# itself from its first read-back to its last. Both by the wall clock and by the processor time
# the process used, which other work on a shared machine disturbs less. Best of RUNS runs each,
# interleaved.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
capture="$build/demo-capture"
replay="$build/bench/frames_replay"
size=${SIZE:-1280x720}
fps=${FPS:-5}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

show=(--dir "$build/show" --size "$size" --fps "$fps" --no-write)
"$capture" "${show[@]}" --trace "$work/show.trace"
# The frame in the middle of the show, as a picture, against the replay's read-back of it.
middle=35000
"$capture" --dir "$build/show" --size "$size" --fps "$fps" --at $middle --out "$work/pictures"
"$replay" "$work/show.trace" --compare $((middle * fps / 1000)) \
  "$work/pictures/frame_$(printf %07d $middle).png" | grep compared

python3 - "$runs" "$size" "$replay" "$work/show.trace" "$capture" "${show[@]}" <<'PYTHON'
import os, re, subprocess, sys

runs, size, replay, trace, capture = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]

def run(command):
    """Wall and processor seconds of a whole run, and what it printed."""
    start = os.times().elapsed
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    if status:
        sys.exit(f"{command[0]} failed")
    return os.times().elapsed - start, usage.ru_utime + usage.ru_stime, out

best, each = {}, []
def keep(name, wall, processor):
    old = best.get(name, (float("inf"), float("inf")))
    best[name] = (min(old[0], wall), min(old[1], processor))
    each.append(f"{name} {wall:.2f}")

for _ in range(runs):
    wall, processor, _ = run(capture)
    keep("show", wall, processor)
    wall, processor, _ = run(capture + ["--to", "0"])
    keep("first", wall, processor)
    out = run([replay, trace])[2]
    frames, wall, processor = re.search(r"; (\d+) frames after the first in ([\d.]+) s, ([\d.]+) s", out).groups()
    frames = int(frames)
    keep("replay", float(wall), float(processor))

for index, clock in enumerate(["wall clock", "processor time"]):
    engine = best["show"][index] - best["first"][index]
    raw = best["replay"][index]
    print(f"  {clock}: demo-capture {frames / engine:.1f} frames/s ({engine:.2f} s for {frames} frames: "
          f"the show {best['show'][index]:.2f} s less its first frame alone {best['first'][index]:.2f} s), "
          f"raw OpenGL replay {frames / raw:.1f} frames/s ({raw:.2f} s); engine / raw {engine / raw:.3f} "
          f"(goal 1.1 at most)")
print(f"  {frames + 1} frames at {size}, best of {runs} runs each; wall seconds of every run: "
      + ", ".join(each))
PYTHON
