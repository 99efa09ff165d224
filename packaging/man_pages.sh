#!/usr/bin/env bash
# man_pages.sh PROGRAMS_DIR OUTDIR VERSION: the manual pages of the four programs and of each
# demotool command, made by help2man from their --help, gzip'd as Debian ships them. The
# commands are read from demotool's own overview, so a new command gets its page with no change
# here. Dates come from SOURCE_DATE_EPOCH, so the same programs give the same pages.
set -euo pipefail
programs=$1 out=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"

# Our --help opens with "usage:" lines, each alternative starting with the program's name and
# long ones wrapped; help2man reads "Usage:" and "or:" lines as the synopsis.
cat >"$work/synopsis.awk" <<'AWK'
# help2man leaves a backslash of the synopsis as it is, which roff reads as an escape.
function emit() { gsub(/\\/, "\\e", line); print line }
NR == 1 && sub(/^[Uu]sage: /, "Usage: ") { program = $2; usage = 1; line = $0; next }
usage && $1 == program { emit(); line = "   or: " substr($0, index($0, program)); next }
usage && /^ / { sub(/^ +/, " "); line = line $0; next }
usage { emit(); usage = 0 }
{ print }
END { if (usage) emit() }
AWK

# help2man takes a program to run with --help: a script of that page's name runs the real one.
page() {  # page NAME SUMMARY SEE_ALSO COMMAND...
  local name=$1 summary=$2 see_also=$3
  shift 3
  {
    printf '#!/bin/sh\n'
    printf '%q ' "$@"
    printf '"$@" | awk -f %q\n' "$work/synopsis.awk"
  } >"$work/$name"
  chmod +x "$work/$name"
  printf '[SEE ALSO]\n%s\n' "$see_also" >"$work/$name.include"
  help2man --no-info --no-discard-stderr --version-string="$version" --name="$summary" \
    --source="Demo Engine $version" --include="$work/$name.include" \
    --output="$work/$name.1" "$work/$name"
  gzip -9n <"$work/$name.1" >"$out/$name.1.gz"
}

commands=$("$programs/demotool" --help | sed -n 's/^  \([a-z][a-z-]*\)  *\(.*\)/\1\t\2/p')
[[ -n $commands ]] || { echo "man_pages.sh: demotool --help lists no commands" >&2; exit 1; }
command_pages=$(cut -f1 <<<"$commands" | sed 's/.*/.BR demotool-&  (1),/' | sed '$ s/,$//')

page demo-player "play the bundled audiovisual show full screen" \
  ".BR demotool (1), .BR demo-preview (1), .BR demo-capture (1)" "$programs/demo-player"
page demo-capture "render a show to pictures or a video" \
  ".BR demo-player (1), .BR demo-preview (1), .BR demotool (1)" "$programs/demo-capture"
page demo-preview "play a show folder in a window and rebuild it as it changes" \
  ".BR demo-player (1), .BR demo-capture (1), .BR demotool (1)" "$programs/demo-preview"
page demotool "pack, list, extract and compile the data of a demo show" \
  "$command_pages" "$programs/demotool"
while IFS=$'\t' read -r command summary; do
  page "demotool-$command" "$summary" ".BR demotool (1)" "$programs/demotool" "$command"
done <<<"$commands"
