#!/usr/bin/env bash
# Builds every fuzz target (clang, libFuzzer, ASan and UBSan) and runs each for its share of
# SECONDS. Seeds: fuzz/corpus/<target>/ in the tree, plus what fuzz/seeds.sh <target> DIR
# writes (from the reference archives beside the checkout and the bundled show in build/). The
# corpus grows in build-fuzz/corpus/<target>/ from run to run. Findings land in
# build-fuzz/findings/<target>/ and make the run fail.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
total=${1:-60}
"$root/scripts/deps.sh"
cmake --preset fuzz -S "$root" >/dev/null
cmake --build "$root/build-fuzz" --parallel "$(nproc)" >/dev/null

mapfile -t targets < <(find "$root/build-fuzz/fuzz" -maxdepth 1 -name '*_fuzz' -type f -executable | sort)
[[ ${#targets[@]} -gt 0 ]] || { echo "no fuzz targets" >&2; exit 1; }
share=$(( total / ${#targets[@]} ))
(( share > 0 )) || share=1

status=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  work="$root/build-fuzz/corpus/$name"
  findings="$root/build-fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  [[ -d "$root/fuzz/corpus/$name" ]] && cp -n "$root/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  "$root/fuzz/seeds.sh" "$name" "$work"
  echo "== $name: ${share}s"
  if ! "$target" "$work" -max_total_time="$share" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"$findings/log.txt"; then
    echo "$name found a problem; see $findings/" >&2
    tail -n 40 "$findings/log.txt" >&2
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$findings/log.txt" | tail -n 2 || true
done
exit $status
