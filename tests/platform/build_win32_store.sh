#!/usr/bin/env bash
# Cross-compiles the Qt-free Win32 credential store and its console check
# with mingw-w64, so the Windows code keeps building on this machine.
set -euo pipefail
src=$1
out=$2
cxx=x86_64-w64-mingw32-g++
if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "SKIP: $cxx is not installed (package g++-mingw-w64-x86-64)"
    exit 77
fi
mkdir -p "$out"
flags=(-std=c++20 -Wall -Wextra -Werror -O1 -I "$src/src/app")
for file in src/app/platform/credential_codec.cpp src/app/platform/win32/dpapi_file_store.cpp \
            tests/platform/win32/dpapi_store_driver.cpp; do
    "$cxx" "${flags[@]}" -c "$src/$file" -o "$out/$(basename "$file" .cpp).o"
done
"$cxx" -static -o "$out/dpapi_store_check.exe" "$out"/*.o -lcrypt32
echo "built $out/dpapi_store_check.exe"
