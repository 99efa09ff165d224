#!/usr/bin/env bash
# Packing figures: speed and ratio per level on a mixed sample, level 5 against the real packing
# tool on the three files of Rar2.rar, and the large test archive build/bench/large.dat (its
# files in build/bench/large/) packed at the default level, for the extraction benchmark.
# Expects a built release tree (build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
demotool="$build/demotool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== packing speed and ratio per level (one core)"
"$build/bench/pack_bench" --benchmark_counters_tabular=true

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
start=$(date +%s.%N)
"$demotool" pack -o "$build/bench/large.dat" --root "$build/bench/large" "$build/bench/large" >/dev/null
end=$(date +%s.%N)
python3 -c "
size, seconds, packed = $size, $end - $start, $(stat -c %s "$build/bench/large.dat")
print(f'  {size} bytes in {seconds:.2f} s at the default level: {size / seconds / 1e6:.1f} MB/s, '
      f'archive {packed} bytes ({packed / size:.3f})')"
echo "  written: $build/bench/large.dat, files in $build/bench/large/"
