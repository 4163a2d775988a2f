#!/usr/bin/env bash
# The message text views in a real X window (Xvfb, the xcb platform) at scale
# 1 and 2: the gallery page (screenshots when QUILLO_SCREENSHOT_DIR is set),
# link clicks through the window system, and the action menu from each edge.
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
        xvfb-run -a -s "-screen 0 1600x1200x24" "$program" \
        --gtest_filter='GalleryTest.*:ParagraphTest.Click*:ParagraphTest.ALongLink*:MenuTest.*' \
        || status=1
done
exit $status
