#!/usr/bin/env bash
# Runs the cross-built Win32 runner under Wine in a virtual display, with the
# stub engine in place of the client library:
# - an engine that cannot start ends the runner with 1;
# - a working one gets exactly the arguments given (a non-ASCII one too),
#   sees the window shown, and its calls through the screen-security and
#   window channels get the runner's real answers; closing the window ends
#   the message loop with 0.
set -uo pipefail
build_dir=$1
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ] || ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIP: wine64 or xvfb-run is missing (packages wine64, xvfb)"
    exit 77
fi
exe="$build_dir/quillo.exe"
[ -f "$exe" ] || { echo "no $exe (the mingw build test makes it)"; exit 1; }
export WINEPREFIX="$build_dir/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine turns the command line into UTF-16 by the locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
winpath() { echo "Z:${1//\//\\}"; }

run() { timeout 120 xvfb-run -a -s "-screen 0 1600x1000x24" "$wine" "$exe" "$@"; }
fail() { echo "FAIL: $*"; exit 1; }

QUILLO_STUB_ENGINE=no-engine run
code=$?
[ "$code" -eq 1 ] || fail "no engine: exit $code, want 1"

QUILLO_STUB_ARGS_FILE=$(winpath "$work/args.txt") QUILLO_STUB_CALLS_FILE=$(winpath "$work/calls.txt") \
    QUILLO_STUB_CLOSE_AFTER_FRAME=1 run "árvíztűrő tükörfúrógép" "a b" ""
code=$?
[ "$code" -eq 0 ] || fail "working engine: exit $code, want 0"

printf '[árvíztűrő tükörfúrógép]\n[a b]\n[]\n' >"$work/want_args.txt"
cmp -s "$work/args.txt" "$work/want_args.txt" || {
    echo "arguments the engine received:"; cat "$work/args.txt" 2>/dev/null
    fail "the client's arguments differ from the command line"
}
echo "--- the runner's answers"
cat "$work/calls.txt"

expect() {  # label, extended regex the answer must match
    local line
    line=$(grep -F -- "$1 -> " "$work/calls.txt") || fail "no answer to '$1'"
    [[ "${line#*-> }" =~ $2 ]] || fail "'$1' answered '${line#*-> }', want /$2/"
}
# Capture protection: always a success; "protected" agrees with the mode the
# window really has, and switching off leaves no protection.
expect "setSecure on" '^success \{"protected":(true,"mode":"(excludeFromCapture|monitor)"|false,"mode":"none")\}$'
expect "setSecure off" '^success \{"protected":false,"mode":"none"\}$'
# A text or no argument counts as "enabled": the same answer as "on".
on=$(grep -F "setSecure on -> " "$work/calls.txt")
for label in "setSecure text" "setSecure none"; do
    line=$(grep -F -- "$label -> " "$work/calls.txt")
    [ "${line#*-> }" = "${on#*-> }" ] || fail "'$label' answered '${line#*-> }', want '${on#*-> }'"
done
expect "setSecure off again" '^success \{"protected":false,"mode":"none"\}$'
expect "SetSecure" '^notImplemented$'
expect "stopScreenshotWatch" '^success null$'
# The window channel: options, the centred default size, the minimum size,
# moving, maximise and restore, bad input.
expect "options" '^success null$'
expect "bounds after center" '^success \{"x":240,"y":[0-9]+,"width":1120,"height":780,'
expect "bounds after too small" '"width":420,"height":640,'
expect "bounds after move" '^success \{"x":40,"y":30,"width":420,"height":640,"maximized":false,'
expect "bounds maximized" '"maximized":true,'
expect "bounds restored" '^success \{"x":40,"y":30,"width":420,"height":640,"maximized":false,'
expect "bad size" '^error bad_arguments$'
expect "unknown" '^notImplemented$'
echo "Win32 runner under Wine: exit codes, arguments and channel answers as expected"
