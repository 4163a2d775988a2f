#!/usr/bin/env bash
# Runs one cross-built Win32 check (see build_win32_checks.sh) under Wine: the
# layer's real Win32 code against Wine's implementation of the system.
# Usage: <build folder> <check name> <the line it prints when all passed>
# [xvfb] (the last for checks that need a display).
set -uo pipefail
exe=$1/$2.exe
ok=$3
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
    echo "SKIP: wine64 is missing (package wine64)"
    exit 77
fi
run=("$wine" "$exe")
if [ "${4:-}" = xvfb ]; then
    if ! command -v xvfb-run >/dev/null 2>&1; then
        echo "SKIP: xvfb-run is missing (package xvfb)"
        exit 77
    fi
    run=(xvfb-run -a -s "-screen 0 1280x800x24" "${run[@]}")
fi
[ -f "$exe" ] || { echo "no $exe (win32_layers_mingw builds it)"; exit 1; }
# The checks share one prefix (its first start is slow) and take turns in it
# (ctest's resource lock).
export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
out=$(timeout 240 "${run[@]}" 2>&1)
code=$?
echo "$out"
[ "$code" -eq 0 ] && grep -qF "$ok" <<<"$out"
