#!/usr/bin/env bash
# Start-up: demo-capture from its start to the first frame of the bundled show, against unar
# extracting the same archive to disk. demo.dat is scrambled, which unar cannot read, so the
# show folder is built again the same way without scrambling (same level and dates) for unar.
# demo-capture renders the frame at 0 ms, reads it back and writes nothing
# (--no-write); its time is the whole process, shutdown included. A show with no commands and
# no textures gives the part that is the platform's own (SDL, the OpenGL context, the program).
# Best of RUNS runs each, interleaved. Needs a display and the release tree (build/); bench/run.sh
# runs it under xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
capture="$build/demo-capture"
demotool="$build/demotool"
folder="$build/demo/show-folder"
size=${SIZE:-1280x720}
runs=${RUNS:-10}
command -v unar >/dev/null || { echo "  skipped: unar is not installed"; exit 0; }
mkdir -p "$build/bench"
work=$(mktemp -d "$build/bench/startup.XXXXXX")  # on the disk the show is on
trap 'rm -rf "$work"' EXIT

SOURCE_DATE_EPOCH=1766016000 "$demotool" build "$folder" -o "$work/plain/demo.dat" --level 5 \
  >/dev/null
"$root/bench/empty_show.sh" "$work/empty"

nanoseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $((end - start))
}

best_unar="" best_show="" best_empty=""
for _ in $(seq "$runs"); do
  rm -rf "$work/out"
  took=$(nanoseconds unar -q -o "$work/out" "$work/plain/demo.dat")
  [[ -z $best_unar || $took -lt $best_unar ]] && best_unar=$took
  took=$(nanoseconds "$capture" --dir "$build/show" --size "$size" --at 0 --no-write)
  [[ -z $best_show || $took -lt $best_show ]] && best_show=$took
  took=$(nanoseconds "$capture" --dir "$work/empty" --size "$size" --at 0 --no-write)
  [[ -z $best_empty || $took -lt $best_empty ]] && best_empty=$took
done

python3 -c '
import sys
unar, show, empty, runs, size = (int(v) for v in sys.argv[1:6])
print(f"  best of {runs}: unar {unar / 1e6:.0f} ms for the archive ({size} bytes unpacked); "
      f"demo-capture to the first frame {show / 1e6:.0f} ms, of which an empty show takes "
      f"{empty / 1e6:.0f} ms and the bundled show {(show - empty) / 1e6:.0f} ms; "
      f"start-up / extraction {show / unar:.2f} (goal below 1)")' \
  "$best_unar" "$best_show" "$best_empty" "$runs" "$("$demotool" list --json "$work/plain/demo.dat" |
  python3 -c 'import json, sys; print(sum(e["unpackedSize"] for e in json.load(sys.stdin)["entries"]))')"
