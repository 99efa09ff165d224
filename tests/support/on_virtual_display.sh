#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, one 1024 × 768 screen of 24 bits) with
# Mesa's software renderer, and returns the command's status. The server picks a free display
# number itself, so that any number of tests start at once without racing for one.
set -euo pipefail
folder=$(mktemp -d)
server=
finish() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>"$folder/log" &
server=$!
# The number is written, with its line end, once the server takes connections.
until grep -q $'\n' "$folder/display" 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$folder/log" >&2
    exit 1
  fi
  sleep 0.02
done
status=0
DISPLAY=":$(head -n 1 "$folder/display")" LIBGL_ALWAYS_SOFTWARE=1 "$@" || status=$?
exit "$status"
