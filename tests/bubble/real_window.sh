#!/usr/bin/env bash
# The bubbles of the showcase conversation in a real X window (Xvfb, the xcb
# platform) at scale 1 and 2: screenshots in both languages when
# QUILLO_SCREENSHOT_DIR is set, the menu from a right click and a long press
# (mouse and touch), retry, reactions, quotes, pictures and the motion.
set -uo pipefail
program=$1
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIP: xvfb-run is missing (package xvfb)"
    exit 77
fi
status=0
for scale in 1 2; do
    echo "== scale $scale"
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale QT_QUICK_BACKEND=software \
        xvfb-run -a -s "-screen 0 1600x5400x24" "$program" \
        --gtest_filter='BubbleViewTest.*:BubbleMotionTest.*' \
        || status=1
done
exit $status
