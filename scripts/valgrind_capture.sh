#!/usr/bin/env bash
# Runs demo-capture over the bundled show under valgrind's memcheck with a full leak check:
# memory errors and definite leaks fail the run; leaks of system libraries that they keep on
# purpose are suppressed by scripts/valgrind_capture.supp, each entry explained there.
#
# usage: scripts/valgrind_capture.sh [BUILD_DIR] [-- extra demo-capture options]
# Defaults: build/ of the repository, 64x36 pixels, one frame per second of show time (under
# valgrind every frame of Mesa's software renderer is slow; the show's code runs all the same).
# The full report is written to BUILD_DIR/valgrind_capture.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[[ $# -gt 0 ]] && shift
[[ ${1:-} == "--" ]] && shift

for program in valgrind xvfb-run; do
  command -v "$program" >/dev/null || { echo "valgrind_capture: $program is missing" >&2; exit 2; }
done
capture=$build/demo-capture
[[ -x $capture && -f $build/show/demo.dat ]] || {
  echo "valgrind_capture: build $build first (demo-capture and show/demo.dat)" >&2
  exit 2
}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
log=$build/valgrind_capture.log
echo "valgrind_capture: running, about two minutes; report in $log" >&2
start=$(date +%s)
status=0
xvfb-run -a -s "-screen 0 1024x768x24" env LIBGL_ALWAYS_SOFTWARE=1 \
  valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --error-exitcode=99 --child-silent-after-fork=yes \
    --num-callers=40 --suppressions="$root/scripts/valgrind_capture.supp" \
    --log-file="$log" \
    "$capture" --dir "$build/show" --size 64x36 --fps 1 --out "$out" "$@" || status=$?
echo "valgrind_capture: $(( $(date +%s) - start )) s, $(ls "$out" | wc -l) pictures" >&2
grep -E "ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:" "$log" >&2 || true
if [[ $status -eq 99 ]]; then
  echo "valgrind_capture: memory errors or definite leaks, see $log" >&2
  exit 1
fi
exit "$status"
