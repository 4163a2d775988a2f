#!/usr/bin/env bash
# The gallery and the bubble pictures in a real window: the media test
# program's view tests on an X server (Xvfb, drawn by Mesa), with the platform
# plugin a desktop session uses.
set -uo pipefail
program=$1
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIP: xvfb-run is missing (package xvfb)"
    exit 77
fi
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x900x24" \
    "$program" --gtest_filter='GalleryViews.*:BubblePictureViews.*:ChatMediaGridViewTest.*:MediaBankViews.*'
