#!/usr/bin/env bash
# Runs the cross-built Win32 runner under Wine in a virtual display: with an
# engine that cannot start it must end with 1; with a working one it must show
# its window, end its message loop when the window closes and exit with 0.
set -uo pipefail
build_dir=$1
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ] || ! command -v xvfb-run >/dev/null 2>&1; then
    echo "wine64 or xvfb-run is missing"
    exit 77
fi
exe="$build_dir/quillo.exe"
[ -f "$exe" ] || { echo "no $exe (the mingw build test makes it)"; exit 1; }
export WINEPREFIX="$build_dir/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

run() { timeout 120 xvfb-run -a "$wine" "$exe"; }

QUILLO_STUB_ENGINE=no-engine run
code=$?
[ "$code" -eq 1 ] || { echo "no engine: exit $code, want 1"; exit 1; }

QUILLO_STUB_CLOSE_AFTER_FRAME=1 run
code=$?
[ "$code" -eq 0 ] || { echo "working engine: exit $code, want 0"; exit 1; }
echo "Win32 runner under Wine: exit codes as expected"
