#!/usr/bin/env bash
# Runs the Secret Service tests of the given test program inside a D-Bus
# session of their own with a fresh, unlocked gnome-keyring in a temporary
# home, so no real keyring is read or written.
set -euo pipefail
program=$1
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (packages dbus, gnome-keyring, libsecret-tools)"
        exit 77
    fi
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/run QUILLO_SECRET_SERVICE_SESSION=1
unset DISPLAY WAYLAND_DISPLAY
dbus-run-session -- bash -c '
    gnome-keyring-daemon --unlock --components=secrets <<< "" >/dev/null
    "$1" --gtest_filter="SecretService.*"
' bash "$program" 2> >(grep -v "Failed to set fd limit" >&2)
