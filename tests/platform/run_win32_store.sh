#!/usr/bin/env bash
# Runs the cross-built DPAPI store check (see build_win32_store.sh) under Wine:
# the Win32 store's real code against Wine's DPAPI.
set -uo pipefail
exe=$1/dpapi_store_check.exe
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
    echo "SKIP: wine64 is missing (package wine64)"
    exit 77
fi
[ -f "$exe" ] || { echo "no $exe (secure_storage_win32_mingw builds it)"; exit 1; }
export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
out=$(timeout 180 "$wine" "$exe" 2>&1)
code=$?
echo "$out"
[ "$code" -eq 0 ] && grep -q "dpapi store: ok" <<<"$out"
