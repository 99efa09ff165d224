#!/usr/bin/env bash
# Writes seed inputs for one fuzz target into a folder, from the reference archives beside the
# checkout (when they are there) and from the bundled show (when it is built).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1
out=$2
fixtures="$root/../shared/fixtures/rar"
show="$root/build/show/demo.dat"
archives=()
[[ -d "$fixtures" ]] && archives+=("$fixtures"/*.rar)
[[ -f "$show" ]] && archives+=("$show")
case "$target" in
  archive_fuzz)
    for archive in "${archives[@]}"; do cp -n "$archive" "$out"/ 2>/dev/null || true; done ;;
  unpack_fuzz)
    # The packed data of every packed entry, behind its unpacked size.
    demotool="$root/build/demotool"
    [[ -x "$demotool" ]] || exit 0
    for archive in "${archives[@]}"; do
      listing=$("$demotool" list --json "$archive" 2>/dev/null) || continue
      python3 -c '
import json, struct, sys
listing = json.loads(sys.argv[3])
data = open(sys.argv[1], "rb").read()
for index, entry in enumerate(listing["entries"]):
    if entry["stored"] or listing["scrambled"]:
        continue
    seed = struct.pack("<I", entry["unpackedSize"]) + data[entry["offset"]:entry["offset"] + entry["packedSize"]]
    open("%s/%s-%d" % (sys.argv[2], sys.argv[1].rsplit("/", 1)[-1], index), "wb").write(seed)
' "$archive" "$out" "$listing"
    done ;;
esac
