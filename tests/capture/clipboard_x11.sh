#!/usr/bin/env bash
# Runs the paste test of the capture tests under Xvfb, where a second X client
# (clipboard_offer) owns the clipboard.
set -euo pipefail
tests=$1
offer=$2
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing (install xvfb, see scripts/packages.txt): clipboard test skipped"
    exit 77
fi
export QT_QPA_PLATFORM=xcb QUILLO_CLIPBOARD_OFFER=$offer
out=$(timeout 100 xvfb-run -a -s "-screen 0 640x480x24" "$tests" \
    --gtest_filter='ClipboardMediaTest.PastesWhatAnotherXClientCopied' 2>&1) || { echo "$out"; exit 1; }
echo "$out"
# A skip inside would mean the X display was not reached.
grep -q "\[  PASSED  \] 1 test" <<<"$out"
