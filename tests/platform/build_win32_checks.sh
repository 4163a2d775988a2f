#!/usr/bin/env bash
# Cross-compiles the Qt-free Win32 layers with mingw-w64, each with its
# console check program, so the Windows code keeps building on this machine
# (run_win32_check.sh runs the checks under Wine). Usage: <repo> <out folder>.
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

# check <name> <libraries> -- <sources...>
check() {
    local name=$1 libs=$2
    shift 3
    local objects=()
    mkdir -p "$out/$name.o"
    for file in "$@"; do
        local object="$out/$name.o/$(basename "$file" .cpp).o"
        "$cxx" "${flags[@]}" -c "$src/$file" -o "$object"
        objects+=("$object")
    done
    # shellcheck disable=SC2086
    "$cxx" -static -o "$out/$name.exe" "${objects[@]}" $libs
    echo "built $out/$name.exe"
}

check dpapi_store_check "-lcrypt32" -- \
    src/app/platform/credential_codec.cpp src/app/platform/win32/dpapi_file_store.cpp \
    tests/platform/win32/dpapi_store_driver.cpp
check direct_socket_check "-lws2_32" -- \
    src/app/platform/win32/direct_socket_write_win32.cpp \
    tests/platform/win32/direct_socket_driver.cpp
check balloon_notifier_check "-lshell32 -luser32 -lgdi32" -- \
    src/app/platform/win32/balloon_notifier.cpp tests/platform/win32/balloon_notifier_driver.cpp
check process_stats_check "-lpsapi" -- \
    src/app/platform/win32/process_stats_win32.cpp tests/platform/win32/process_stats_driver.cpp
check explorer_selection_check "-lshell32 -lole32" -- \
    src/app/platform/win32/explorer_selection.cpp tests/platform/win32/explorer_selection_driver.cpp
check watcher_tools_check "-lcrypt32 -lshell32" -- \
    src/app/platform/win32/watcher_tools.cpp src/app/platform/win32/dpapi_file_store.cpp \
    src/app/platform/credential_codec.cpp tests/platform/win32/watcher_tools_driver.cpp
