#!/usr/bin/env bash
# installed_tree.sh prefix|deb BUILD_DIR SOURCE_DIR VERSION: installs the build into a temporary
# prefix with cmake --install, or packs it with cpack and unpacks the .deb into a temporary root
# with dpkg-deb -x, then checks the tree as a user meets it: the programs run from where they
# landed (demotool with its helper, demo-capture on the installed show), the menu entry plays
# the show from its folder, the manual pages and completion match the programs, the metainfo and
# the entry validate, and uninstalling removes every file. The package also passes lintian, when
# it is installed, with every warning justified in docs/install.md. Needs a display for
# demo-capture (on_virtual_display.sh).
set -euo pipefail
mode=$1 build=$2 source=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

case $mode in
  prefix)
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >"$work/install.log"
    root=$prefix       # where the files are
    installed=$prefix  # the prefix the files name
    ;;
  deb)
    cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log"
    deb=$work/package/demo-engine_${version}_amd64.deb
    [[ -f $deb ]] || { echo "FAIL: cpack made no $(basename "$deb")" >&2; ls "$work/package" >&2; exit 1; }
    dpkg-deb -x "$deb" "$work/root"
    root=$work/root/usr
    installed=/usr
    [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
    grep -q 'libsdl2-2.0-0' <<<"$(dpkg-deb -f "$deb" Depends)" ||
      fail "the package's dependencies were not computed from the binaries"
    if command -v lintian >/dev/null; then
      lintian --fail-on none "$deb" 2>/dev/null >"$work/lintian" || true
      while read -r kind tag; do
        if [[ $kind == E ]]; then
          fail "lintian reports the error $tag"
        elif ! grep -q -- "\`$tag\`" "$source/docs/install.md"; then
          fail "lintian warns $tag, which docs/install.md does not justify"
        fi
      done < <(sed -n 's/^\([EW]\): demo-engine[^:]*: \([a-z0-9-]*\).*/\1 \2/p' "$work/lintian" | sort -u)
    else
      echo "lintian is not installed: the package is not linted"
    fi
    ;;
  *)
    echo "usage: installed_tree.sh prefix|deb BUILD_DIR SOURCE_DIR VERSION" >&2
    exit 2
    ;;
esac

# Every file where a user and the desktop look for it.
app=org.demoengine.player
show=$root/share/demo-engine/show
for file in bin/demotool bin/demo-capture bin/demo-preview bin/demo-player \
  lib/demo-engine/demotool-show; do
  [[ -x $root/$file ]] || fail "$file is not installed as a program"
done
for file in share/demo-engine/show/demo.dat share/demo-engine/show/theme.ogg \
  share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
  share/bash-completion/completions/demotool share/doc/demo-engine/copyright; do
  [[ -f $root/$file ]] || fail "$file is not installed"
done
gzip -t "$root/share/doc/demo-engine/changelog.gz" || fail "the changelog is not gzip'd"
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/$app.png
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  [[ $(od -An -tx1 -j16 -N8 "$icon" 2>/dev/null | tr -d ' \n') == $(printf '%08x%08x' "$size" "$size") ]] ||
    fail "there is no ${size}x${size} PNG icon"
done

# demotool runs its own commands and, through its helper, the engine's.
"$root/bin/demotool" test "$show/demo.dat" >"$work/test.out" || fail "demotool test on the installed show"
"$root/bin/demotool" check "$show/demo.dat" >"$work/check.out" 2>&1 ||
  fail "demotool check on the installed show: $(cat "$work/check.out")"
grep -q '^length: ' "$work/check.out" || fail "demotool check did not run its helper"

# demo-capture draws the installed show.
"$root/bin/demo-capture" --dir "$show" --at 2000 --size 160x120 --out "$work/frames" \
  >"$work/capture.out" 2>&1 || fail "demo-capture on the installed show: $(cat "$work/capture.out")"
[[ -s $work/frames/frame_0002000.png ]] || fail "demo-capture wrote no picture"

# The menu entry: valid, and its command starts the installed player in the folder of the show,
# where it reads demo.dat (the dialog and the full screen cannot be had here; demotool check on
# that folder reads the show as the player does).
entry=$root/share/applications/$app.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate on the menu entry"
path=$(sed -n 's/^Path=//p' "$entry")
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $path == "$installed/share/demo-engine/show" ]] || fail "the entry's Path is $path"
[[ $exec_line == demo-player ]] || fail "the entry's Exec is $exec_line"
(cd "$root/${path#"$installed"/}" && PATH="$root/bin:$PATH" && [[ $(command -v "$exec_line") == "$root/bin/demo-player" ]] &&
  [[ -f demo.dat ]] && "$root/bin/demotool" check . >/dev/null 2>&1) ||
  fail "the entry's command does not find the installed player and its show in $path"
# The command itself, as the menu starts it: past the dialog, the player loads demo.dat from that
# folder and plays (a failed load says so on standard error and waits in a message box). Ten
# seconds of the show are enough; SIGTERM ends it (SIGKILL 5 s later, should it not).
if [[ $mode == prefix ]] && command -v xdotool >/dev/null; then
  (cd "$root/${path#"$installed"/}" && PATH="$root/bin:$PATH" XDG_CONFIG_HOME="$work/config" \
    SDL_AUDIODRIVER=dummy exec timeout -k 5 60 "$exec_line" >"$work/player.out" 2>"$work/player.err") &
  player=$!
  timeout 30 xdotool search --sync --onlyvisible --name "Choose Mode" windowfocus --sync \
    key Return >/dev/null 2>&1 || fail "the menu entry's command showed no Choose Mode dialog"
  for _ in $(seq 100); do
    [[ -s $work/player.err ]] && break
    kill -0 "$player" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$player" 2>/dev/null || true
  wait "$player" || true
  [[ ! -s $work/player.err ]] || fail "the menu entry's command: $(cat "$work/player.err")"
fi
appstreamcli validate --no-net "$root/share/metainfo/$app.metainfo.xml" >"$work/appstream" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream")"

# A manual page for each program and each demotool command, naming every option of its --help.
commands=$("$root/bin/demotool" --help | sed -n 's/^  \([a-z][a-z-]*\)  .*/\1/p')
[[ -n $commands ]] || fail "demotool --help lists no commands"
pages=(demotool demo-capture demo-preview demo-player)
for command in $commands; do pages+=("demotool-$command"); done
for page in "${pages[@]}"; do
  man=$root/share/man/man1/$page.1.gz
  if [[ ! -f $man ]]; then
    fail "there is no manual page $page(1)"
    continue
  fi
  case $page in
    demotool-*) program=(demotool "${page#demotool-}") ;;
    *) program=("$page") ;;
  esac
  help=$("$root/bin/${program[0]}" "${program[@]:1}" --help)
  text=$(zcat "$man" | sed 's/\\-/-/g')
  for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -q -- "$option" <<<"$text" || fail "$page(1) does not mention $option"
  done
done
[[ $(ls "$root/share/man/man1" | wc -l) == "${#pages[@]}" ]] ||
  fail "the manual pages are not one for each program and command: $(ls "$root/share/man/man1")"

# Completion offers the commands and a command's own subcommands and options.
complete_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _demotool; echo "${COMPREPLY[*]}"' _ "$root/share/bash-completion/completions/demotool" "$@"
}
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  [[ $(complete_words "$root/bin/demotool" sc) == "scene script" ]] ||
    fail "completion of 'demotool sc' is $(complete_words "$root/bin/demotool" sc)"
  [[ $(complete_words "$root/bin/demotool" scene "") == "build dump" ]] ||
    fail "completion of 'demotool scene ' is $(complete_words "$root/bin/demotool" scene "")"
  [[ $(complete_words "$root/bin/demotool" pack --sc) == "--scramble" ]] ||
    fail "completion of 'demotool pack --sc' is $(complete_words "$root/bin/demotool" pack --sc)"
fi

# Uninstalling as docs/install.md says leaves no file behind.
if [[ $mode == prefix ]]; then
  xargs -d '\n' rm -f -- <"$build/install_manifest.txt"
  left=$(find "$prefix" -type f)
  [[ -z $left ]] || fail "uninstalling from install_manifest.txt leaves $left"
fi

if ((failures > 0)); then
  echo "$failures checks of the $mode tree failed" >&2
  exit 1
fi
echo "the $mode tree works"
