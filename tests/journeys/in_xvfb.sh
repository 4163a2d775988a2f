#!/usr/bin/env bash
# Runs one journeys program (its arguments) in an X server of its own, with a
# home folder of its own, as the real client would run on a desktop. Xvfb
# picks a free display itself (-displayfd), so journeys started at the same
# moment never race for one. Listing the tests needs no display.
set -uo pipefail
for arg in "$@"; do
    if [ "$arg" = "--gtest_list_tests" ]; then exec "$@"; fi
done
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is missing (package xvfb)"
    exit 77
fi
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "${QUILLO_JOURNEY_PHASES:-}" ] && [ -n "$xvfb_pid" ] && [ -r "/proc/$xvfb_pid/stat" ]; then
        read -r -a stat <"/proc/$xvfb_pid/stat"
        echo "JOURNEY_PHASE xvfb cpu=$(((stat[13] + stat[14]) * 1000 / $(getconf CLK_TCK)))ms" >&2
    fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# Under load an X server can take a while to come up.
for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
display=$(head -n 1 "$work/display" 2>/dev/null)
if [ -z "$display" ]; then
    echo "FAIL: Xvfb did not start"
    cat "$work/xvfb.log"
    exit 1
fi
mkdir -p "$work/home"
# The X server has no GPU: Mesa's llvmpipe draws the window, by default with
# a thread per core for every frame. On cores that other tests keep busy the
# hand-offs between those threads cost more CPU than they save; drawing each
# frame on the thread that draws it draws the same pixels for less.
#
# While anything moves the window draws frame after frame, each one some
# 15 ms of CPU in llvmpipe, so a journey costs about the frames it draws.
# Qt's default (threaded) render loop counts on the buffer swap waiting for
# the screen's refresh; nothing waits here, so it drew as fast as the cores
# allowed, 60 frames a second and more. It also steps animations by one 60 Hz
# refresh a frame, so they ran ahead of the clock or fell behind it with the
# load (in an 800x600 test window a 2 s animation ended after 1.5 s, and a
# BusyIndicator, which the render thread drives by itself, drew some 500
# frames a second). The basic render loop draws on the GUI thread when the
# window asks for an update, and QT_QPA_UPDATE_IDLE_TIME is how long such a
# request waits (5 ms by default): with 20 ms the window draws some 20-25
# frames a second while something moves. Animations follow the clock (Qt's
# animation timer), so they last as long as on a desktop, and a settled
# window still draws nothing. Only the journeys run so; the client keeps Qt's
# defaults. Set either variable to compare.
HOME="$work/home" DISPLAY=":$display" QT_QPA_PLATFORM=xcb LP_NUM_THREADS=${LP_NUM_THREADS:-0} \
    QSG_RENDER_LOOP=${QSG_RENDER_LOOP:-basic} QT_QPA_UPDATE_IDLE_TIME=${QT_QPA_UPDATE_IDLE_TIME:-20} "$@"
