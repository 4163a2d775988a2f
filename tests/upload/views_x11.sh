#!/usr/bin/env bash
# Runs the upload views' screenshot test (both languages) in a real X window
# under Xvfb instead of the offscreen platform.
set -euo pipefail
tests=$1
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing (install xvfb, see scripts/packages.txt): X11 view test skipped"
    exit 77
fi
export QT_QPA_PLATFORM=xcb QUILLO_EXPECT_QPA=xcb
out=$(timeout 200 xvfb-run -a -s "-screen 0 1280x1024x24" "$tests" \
    --gtest_filter='Languages/UploadScreenshotsTest.*' 2>&1) || { echo "$out"; exit 1; }
echo "$out"
# Both languages ran; a skip inside would mean the X display was not reached.
grep -q "\[  PASSED  \] 2 tests" <<<"$out"
