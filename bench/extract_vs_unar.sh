#!/usr/bin/env bash
# Whole-process extraction, demotool extract against unar in the same run: the largest packed
# entry of each archive, best of RUNS runs each (5 by default), as output megabytes per second
# and unar's time over ours; then the peak resident memory of both extracting one entry of
# 100 MB. Without arguments it packs one archive per kind of data at the default level (text,
# source code, executables, 16-bit stereo sound, image rows) from build/bench/large (written
# by bench/pack.sh, or here when missing), the checkout and the build's own programs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
demotool="$build/demotool"
runs=${RUNS:-5}
command -v unar >/dev/null || { echo "unar is not installed; no comparison" >&2; exit 0; }

kinds="$build/bench/kinds"
large="$build/bench/large"
if [[ ! -d $large ]]; then "$build/bench/pack_bench" --write-corpus "$large" 50 >/dev/null; fi
pack_kind() {  # NAME, then the files whose bytes make it
  local name=$1
  shift
  if [[ ! -f $kinds/$name.dat ]]; then
    mkdir -p "$kinds/$name"
    cat "$@" >"$kinds/$name/$name"
    "$demotool" pack -o "$kinds/$name.dat" --root "$kinds/$name" "$kinds/$name/$name" >/dev/null
  fi
  echo "$kinds/$name.dat"
}
if [[ $# -eq 0 ]]; then
  mapfile -t sources < <(cd "$root" && git ls-files '*.cpp' '*.h' | sed "s|^|$root/|")
  set -- "$(pack_kind text "$large"/text*.bin)" \
    "$(pack_kind source "${sources[@]}")" \
    "$(pack_kind executables "$build/demotool-show" "$build/demo-player")" \
    "$(pack_kind audio "$large/music0.bin")" \
    "$(pack_kind images "$large"/image*.rgb)"
fi

best_seconds() {
  local best=""
  for ((run = 0; run < runs; ++run)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    local took=$((end - start))
    [[ -z $best || $took -lt $best ]] && best=$took
  done
  echo "$best"
}

# The largest packed entry of an archive: its name as hex, its size and its data offset, and
# unar's index for it (found by the offset).
largest_entry() {
  "$demotool" list --json "$1" | python3 -c '
import json, sys
entries = [e for e in json.load(sys.stdin)["entries"] if not e["stored"]]
e = max(entries, key=lambda e: e["unpackedSize"])
print(e["name"].encode("latin-1").hex(), e["unpackedSize"], e["offset"])'
}
unar_index() {
  lsar -j "$1" | python3 -c '
import json, sys
for entry in json.load(sys.stdin)["lsarContents"]:
    parts = entry.get("XADSolidObject", [{}])[0].get("Parts", [{}])
    if parts and parts[0].get("Offset") == int(sys.argv[1]):
        print(entry["XADIndex"])' "$2"
}

echo "## demotool extract against unar (whole process, best of $runs, load $(cut -d' ' -f1 /proc/loadavg))"
printf '%-24s %12s %14s %14s %8s\n' archive bytes "demotool MB/s" "unar MB/s" ratio
for archive in "$@"; do
  read -r hex size offset < <(largest_entry "$archive")
  index=$(unar_index "$archive" "$offset")
  # Both write the entry to standard output, which goes to /dev/null.
  ours=$(best_seconds "$demotool" extract "$archive" --name-hex "$hex")
  theirs=$(best_seconds unar -q -o - -i "$archive" "$index")
  python3 -c '
import sys
name, size, ours, theirs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print("%-24s %12d %14.1f %14.1f %8.2f" % (name, size, size / ours * 1e3, size / theirs * 1e3, theirs / ours))' \
    "$(basename "$archive")" "$size" "$ours" "$theirs"
done

echo "## peak memory extracting an entry of 100 MB (maximum resident set, MiB)"
big=$(pack_kind hundred-mb "$large"/* "$large"/*)
read -r hex size offset < <(largest_entry "$big")
index=$(unar_index "$big" "$offset")
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
ours=$(peak "$demotool" extract "$big" --name-hex "$hex")
theirs=$(peak unar -q -o - -i "$big" "$index")
python3 -c '
import sys
size, ours, theirs = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
print("%d bytes: demotool %.1f, unar %.1f, ratio %.2f" % (size, ours / 1024, theirs / 1024, ours / theirs))' \
  "$size" "$ours" "$theirs"
