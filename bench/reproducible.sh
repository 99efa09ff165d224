#!/usr/bin/env bash
# Reproducible builds: the committed sources (HEAD, or the commit given) checked out into two
# folders of different names and lengths, each built in a build folder of a different name, give
# the same installed programs and the same .deb. Prints one line per file compared and exits 1
# when any differs. A full build of the programs twice: minutes, not for ./test.sh (whose
# Reproducible.NoBinaryNamesItsFolders checks the cause that matters, absolute paths).
# JOBS sets the build's parallelism (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}")  # fixed now, for both builds
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {  # build CHECKOUT BUILD_FOLDER
  mkdir -p "$1"
  git -C "$root" archive "$commit" | tar -x -C "$1"
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DDEMO_FIXTURES_DIR="$root/../shared/fixtures" >/dev/null
  cmake --build "$2" --parallel "$jobs" --target demotool demotool-show demo-player \
    demo-capture demo-preview demo_show demo_install_files >/dev/null
  (cd "$2" && cpack -G DEB >/dev/null)
}
build "$work/a" "$work/a/build"
build "$work/second-checkout" "$work/out-of-tree"

status=0
compare() {  # compare NAME FILE_A FILE_B
  if cmp -s "$2" "$3"; then
    echo "  same       $1"
  else
    echo "  DIFFERENT  $1"
    status=1
  fi
}
for program in demotool demotool-show demo-player demo-capture demo-preview; do
  compare "$program" "$work/a/build/$program" "$work/out-of-tree/$program"
done
compare show/demo.dat "$work/a/build/show/demo.dat" "$work/out-of-tree/show/demo.dat"
deb=$(cd "$work/a/build" && ls demo-engine_*.deb)
compare "$deb" "$work/a/build/$deb" "$work/out-of-tree/$deb"
if ! cmp -s "$work/a/build/$deb" "$work/out-of-tree/$deb"; then
  # Which of the package's files differ, and its control fields.
  for side in a/build out-of-tree; do
    dpkg-deb -R "$work/$side/$deb" "$work/$side/unpacked"
  done
  diff -r "$work/a/build/unpacked" "$work/out-of-tree/unpacked" | sed 's/^/    /' || true
fi
exit $status
