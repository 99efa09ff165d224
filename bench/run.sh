#!/usr/bin/env bash
# Builds the release preset and runs every benchmark; the figures go to standard output, for
# docs/benchmarks.md. Speeds are compared with Debian's unar (extraction) and with raw OpenGL
# (the graphics layer) in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >/dev/null
cores=$(nproc)
echo "# $(date -u +%Y-%m-%d), $(uname -m), $cores cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"

# The packer's part writes build/bench/large.dat (mixed data, its originals beside it) and
# prints the packing figures.
"$root/bench/pack.sh"

# The decoder: whole-process extraction against unar per kind of data (it packs the kinds'
# archives into build/bench/kinds) and the peak memory of a 100 MB entry, then the same
# archives decoded in memory beside libdeflate on the same bytes.
"$root/bench/extract_vs_unar.sh"
# Many small entries: extract -d against tar -xf of the same tree.
"$root/bench/extract_small.sh"
echo "== decoder in memory (all packed entries of each archive) against libdeflate -6"
archives=()
[[ -d "$root/../shared/fixtures/rar" ]] && archives+=("$root/../shared/fixtures/rar/Rar2.rar")
archives+=("$root"/build/bench/kinds/{text,source,executables,audio,images}.dat "$root/build/bench/large.dat")
"$root/build/bench/unpack_bench" --benchmark_min_time=1 "${archives[@]}" 2>/dev/null |
  grep -E 'UnpackEntry|libdeflate'

echo "== graphics layer against raw OpenGL (Mesa in the calling thread)"
xvfb-run -a -s "-screen 0 1024x768x24" env LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 \
  "$root/build/bench/platform_bench" --benchmark_repetitions=10 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '_mean|_median'

# Start-up, frames and memory of the bundled show, each against its plain alternative; the load
# average is printed with each, since the machine is shared.
load() { echo "   load average $(cut -d' ' -f1-3 /proc/loadavg)"; }
screen=(xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1)
echo "== start-up: demo-capture to the first frame against unar extracting the same archive"
load
"${screen[@]}" "$root/bench/startup.sh"
echo "== texture load: through the loading bar against decoding the same pictures alone"
load
"${screen[@]}" "$root/build/bench/texture_load_bench" "$root/build/show/demo.dat"
echo "== frames: demo-capture against a plain OpenGL replay of what it handed OpenGL"
load
"${screen[@]}" LP_NUM_THREADS=0 "$root/bench/frames.sh"
echo "== frame times: the pass that starts the music against its neighbours (real clock)"
load
"${screen[@]}" "$root/build/bench/frame_times" "$root/build/show" 2000 1280x720
load
echo "== video: demo-capture --video against drawing alone and encoding alone"
load
"${screen[@]}" "$root/bench/video.sh"
load
echo "== memory: peak resident memory of demo-capture against the show's data"
"${screen[@]}" "$root/bench/memory.sh"
