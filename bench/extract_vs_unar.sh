#!/usr/bin/env bash
# Whole-process extraction of the largest packed entry of each archive: demotool extract
# against unar, best of five runs each, as output megabytes per second and their ratio.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demotool="$root/build/demotool"
command -v unar >/dev/null || { echo "unar is not installed; no comparison" >&2; exit 0; }

best_seconds() {
  local best=""
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    local took=$(( end - start ))
    [[ -z $best || $took -lt $best ]] && best=$took
  done
  echo "$best"
}

echo "## demotool extract against unar (whole process, best of 5)"
printf '%-24s %12s %14s %14s %8s\n' archive bytes "demotool MB/s" "unar MB/s" ratio
for archive in "$@"; do
  # The largest packed entry, its name as hex, and unar's index for it (by data offset).
  read -r hex size offset < <("$demotool" list --json "$archive" | python3 -c '
import json, sys
entries = [e for e in json.load(sys.stdin)["entries"] if not e["stored"]]
e = max(entries, key=lambda e: e["unpackedSize"])
print(e["name"].encode("latin-1").hex(), e["unpackedSize"], e["offset"])')
  index=$(lsar -j "$archive" | python3 -c '
import json, sys
for entry in json.load(sys.stdin)["lsarContents"]:
    parts = entry.get("XADSolidObject", [{}])[0].get("Parts", [{}])
    if parts and parts[0].get("Offset") == int(sys.argv[1]):
        print(entry["XADIndex"])' "$offset")
  # Both write the entry to standard output, which goes to /dev/null.
  ours=$(best_seconds "$demotool" extract "$archive" --name-hex "$hex")
  theirs=$(best_seconds unar -q -o - -i "$archive" "$index")
  python3 -c '
import sys
name, size, ours, theirs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print("%-24s %12d %14.1f %14.1f %8.2f" % (name, size, size / ours * 1e3, size / theirs * 1e3, theirs / ours))' \
    "$(basename "$archive")" "$size" "$ours" "$theirs"
done
