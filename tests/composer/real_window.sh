#!/usr/bin/env bash
# The composer's real-window test: the composer test program on an X server
# (Xvfb), with the platform plugin a desktop session uses.
set -uo pipefail
program=$1
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIP: xvfb-run is missing (package xvfb)"
    exit 77
fi
QUILLO_REAL_WINDOW=1 QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x800x24" \
    "$program" --gtest_filter='ComposerRealWindow.*'
