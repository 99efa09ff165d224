#!/usr/bin/env bash
# The fuzzing step that decides whether a change lands: every target runs over its checked-in
# corpus (fuzz/corpus/<target>/, regression inputs included) and the seeds of fuzz/seeds.sh, then
# a fixed number of mutations from a fixed seed. The same tree gives the same inputs every time,
# so a pass or a failure never depends on luck or on the machine's speed. Long random runs are
# fuzz/run.sh's.
#   fuzz/gate.sh [SCALE]   SCALE multiplies every target's executions (default 1)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scale=${1:-1}
# Executions per target, inputs included: about a minute each here, the fast ones run longer.
declare -A runs=([scene_fuzz]=100000 [scroll_layout_fuzz]=200000 [script_fuzz]=20000
  [texture_list_fuzz]=400000 [show_folder_fuzz]=15000)
default_runs=5000
"$root/scripts/deps.sh"
cmake --preset fuzz -S "$root" >/dev/null
cmake --build "$root/build-fuzz" --parallel "$(nproc)" >/dev/null

mapfile -t targets < <(find "$root/build-fuzz/fuzz" -maxdepth 1 -name '*_fuzz' -type f -executable | sort)
[[ ${#targets[@]} -gt 0 ]] || { echo "no fuzz targets" >&2; exit 1; }

# What system libraries keep on purpose for the life of the process (fontconfig's caches, which
# the show-folder target's check reaches through the measuring font) is not a finding.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# One target's run: regression inputs and seeds first, then the mutations.
gate() {
  local target=$1 name work findings
  name=$(basename "$target")
  # A fresh folder each time: what the mutations add never feeds the next run.
  work="$root/build-fuzz/gate/$name"
  findings="$root/build-fuzz/gate-findings/$name"
  rm -rf "$work" "$findings"
  mkdir -p "$work" "$findings"
  if [[ -d "$root/fuzz/corpus/$name" ]]; then cp "$root/fuzz/corpus/$name"/* "$work"/; fi
  "$root/fuzz/seeds.sh" "$name" "$work"
  "$target" "$work" -seed=1 -runs=$(( ${runs[$name]:-$default_runs} * scale )) -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$findings/" -print_final_stats=1 2>"$findings/log.txt"
}

# The targets run side by side; each is one process with its own fixed seed.
declare -A pids=()
for target in "${targets[@]}"; do
  gate "$target" &
  pids[$(basename "$target")]=$!
done
status=0
for name in $(printf '%s\n' "${!pids[@]}" | sort); do
  log="$root/build-fuzz/gate-findings/$name/log.txt"
  if wait "${pids[$name]}"; then
    echo "== $name: clean, $(grep -m1 -oE 'INITED.*corp: [0-9]+' "$log" | grep -oE '[0-9]+$') inputs" \
      "and $(( ${runs[$name]:-$default_runs} * scale )) runs, peak $(grep -oE 'peak_rss_mb: *[0-9]+' "$log" | grep -oE '[0-9]+$') MB"
  else
    echo "== $name found a problem; see ${log%/log.txt}/" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit $status
