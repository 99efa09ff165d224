#!/usr/bin/env bash
# Writes seed inputs for one fuzz target into a folder, from the reference archives beside the
# checkout (when they are there) and from the bundled show (when it is built): the archives
# themselves, the packed data of their entries, or the entries that the target reads.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=$1
out=$2
fixtures="$root/../shared/fixtures/rar"
show="$root/build/show/demo.dat"
demotool="$root/build/demotool"
archives=()
[[ -d "$fixtures" ]] && archives+=("$fixtures"/*.rar)
[[ -f "$show" ]] && archives+=("$show")

# Every entry whose name matches the regular expression (case-insensitive), one file each.
extract_entries() {
  local pattern=$1 archive listing
  [[ -x "$demotool" ]] || return 0
  for archive in "${archives[@]}"; do
    listing=$("$demotool" list --json "$archive" 2>/dev/null) || continue
    python3 -c '
import json, re, subprocess, sys
demotool, archive, out, pattern, listing = sys.argv[1:6]
for index, entry in enumerate(json.loads(listing)["entries"]):
    if not re.search(pattern, entry["name"], re.IGNORECASE):
        continue
    seed = "%s/%s-%d" % (out, archive.rsplit("/", 1)[-1], index)
    subprocess.run([demotool, "extract", archive, "--name-hex", entry["nameHex"], "-o", seed],
                   stderr=subprocess.DEVNULL, check=False)
' "$demotool" "$archive" "$out" "$pattern" "$listing"
  done
}

case "$target" in
  archive_fuzz)
    for archive in "${archives[@]}"; do cp -n "$archive" "$out"/ 2>/dev/null || true; done ;;
  unpack_fuzz)
    # The packed data of every packed entry, behind its unpacked size.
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
  script_fuzz) extract_entries '^demo\.script$' ;;
  texture_list_fuzz) extract_entries '^textures\.script$' ;;
  scene_fuzz) extract_entries '\.scene$' ;;
  texture_loader_fuzz) extract_entries '\.(bmp|png|jpe?g|tga)$' ;;
  scroll_layout_fuzz) extract_entries '\.txt' ;;
  show_folder_fuzz)
    # The bundled show folder's texts, in the target's order, the model beside the description.
    folder="$root/build/demo/show-folder"
    [[ -d "$folder" ]] || exit 0
    for scene in "$folder"/*.scene.json; do
      {
        cat "$folder/timeline.txt"
        printf '\n%%%%\n'
        cat "$folder/textures.txt"
        printf '\n%%%%\n'
        sed 's|"[^"]*gem\.obj"|"model.obj"|' "$scene"
        printf '\n%%%%\n'
        cat "$root/demo/models/gem.obj"
        printf '\n%%%%\n'
        cat "$folder/credits.txt"
      } >"$out/$(basename "$scene" .scene.json)"
    done ;;
esac
