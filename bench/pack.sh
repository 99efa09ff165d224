#!/usr/bin/env bash
# Packing figures: speed and ratio per level on a mixed sample and on each kind of data in it,
# level 5 against the real packing tool on the three files of Rar2.rar, and the large test
# archive build/bench/large.dat (its files in build/bench/large/) packed at the default level,
# for the extraction benchmark. Expects a built release tree (build/). PACK_FILTER limits the
# first part to the pack_bench benchmarks it matches (a regular expression).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
demotool="$build/demotool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Others' builds share the machine: each figure is the fastest of several runs (PACK_RUNS, 3 by
# default), in processor time on one core.
runs=${PACK_RUNS:-3}
echo "== packing speed and ratio per level and kind of data (one core, best of $runs runs)"
echo "  load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/pack_bench" --benchmark_repetitions="$runs" --benchmark_format=json \
  ${PACK_FILTER:+--benchmark_filter="$PACK_FILTER"} 2>/dev/null | python3 -c '
import json, sys
best = {}
for run in json.load(sys.stdin)["benchmarks"]:
    if run.get("run_type") != "iteration":
        continue
    kind, level = run["name"].split("/")[1:3]
    seconds = run["cpu_time"] / 1000  # reported in milliseconds
    key = (kind, int(level))
    if key not in best or seconds < best[key][0]:
        best[key] = (seconds, run["bytes"], run["ratio"])
kinds = list(dict.fromkeys(kind for kind, _ in best))
levels = sorted({level for _, level in best})
print("  MB/s (ratio)  " + "".join(f"{k:>18}" for k in kinds))
for level in levels:
    cells = []
    for k in kinds:
        seconds, size, ratio = best[(k, level)]
        cells.append(f"{size / seconds / 1e6:8.2f} ({ratio:.4f})")
    print(f"  level {level}       " + "".join(f"{c:>18}" for c in cells))'
echo "  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== level 5 against the real tool (best mode) on Rar2.rar"
fixture="$root/../shared/fixtures/rar/Rar2.rar"
if [[ -f "$fixture" ]] && command -v unar >/dev/null; then
  unar -q -D -o "$work/rar2" "$fixture" >/dev/null
  "$demotool" pack -o "$work/rar2.dat" --level 5 --root "$work/rar2" "$work/rar2" >/dev/null
  "$demotool" list --json "$work/rar2.dat" | python3 -c '
import json, sys
reference = {"exe/test.exe": 18349, "jpg/test.jpg": 38952}  # the text file took 2706
entries = json.load(sys.stdin)["entries"]
total = 0
for e in entries:
    ref = reference.get(e["name"], 2706)
    total += e["packedSize"]
    # Names come as Latin-1 code points of their bytes; the last one is UTF-8 text.
    name = e["name"].encode("latin-1").decode("utf-8", "replace")
    size, packed = e["unpackedSize"], e["packedSize"]
    print(f"  {name:16} {size:7} bytes -> {packed:6} (real tool {ref})")
print(f"  total {total} bytes (real tool 60007)")'
else
  echo "  skipped: Rar2.rar or unar missing"
fi

echo "== large test archive"
rm -rf "$build/bench/large" "$build/bench/large.dat"
"$build/bench/pack_bench" --write-corpus "$build/bench/large" 50
size=$(du -sb "$build/bench/large" | cut -f1)
# Processor seconds of the whole command (reading, checksums and writing included), best of
# the runs.
python3 - "$runs" "$size" "$demotool" "$build/bench/large" "$build/bench/large.dat" <<'PY'
import os, resource, subprocess, sys
runs, size, demotool, folder, archive = int(sys.argv[1]), int(sys.argv[2]), *sys.argv[3:]
best = None
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([demotool, "pack", "-o", archive, "--root", folder, folder], check=True,
                   stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    best = seconds if best is None else min(best, seconds)
packed = os.path.getsize(archive)
print(f"  {size} bytes in {best:.2f} s of one core at the default level: "
      f"{size / best / 1e6:.1f} MB/s, archive {packed} bytes ({packed / size:.3f})")
PY
echo "  written: $build/bench/large.dat, files in $build/bench/large/"
