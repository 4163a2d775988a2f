#!/usr/bin/env bash
# Starts the real `quillo` in a real X window (Xvfb) on a fresh installation
# and checks that it reaches its first frame and the sign-in screen, and that
# the first frame is already laid out at the window's own size (drawn at the
# runner's first size and then again at 1120x780, the start would show a
# jump and pay for a second frame). The network link check (loading the
# platform's network service) waits until the first frame is drawn.
set -euo pipefail
bin_dir=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing"
    exit 77
fi
out=$(HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    QT_QPA_PLATFORM=xcb QUILLO_STARTUP_PROBE=1 QUILLO_SERVER_URL=http://127.0.0.1:9 \
    timeout 60 xvfb-run -a -s "-screen 0 1600x1000x24" "$bin_dir/quillo" 2>&1) || true
echo "$out"
grep -q QUILLO_FIRST_FRAME <<<"$out"
grep -q QUILLO_SIGN_IN_SHOWN <<<"$out"
grep -qx "QUILLO_FIRST_FRAME_SIZE 1120x780" <<<"$out" || {
    echo "FAIL: the first frame was not drawn at 1120x780"
    exit 1
}
phase_line() { grep -n "^QUILLO_PHASE $1 " <<<"$out" | head -1 | cut -d: -f1; }
first_frame_line=$(phase_line first_frame)
link_line=$(phase_line network_link_checked)
if [[ -n "$link_line" && ( -z "$first_frame_line" || "$link_line" -lt "$first_frame_line" ) ]]; then
    echo "FAIL: the network link was checked before the first frame"
    exit 1
fi
