#!/usr/bin/env bash
# The crop and draw editors and the camera in a real window: the capture test
# program's view tests on an X server (Xvfb), with the platform plugin and the
# OpenGL scene graph a desktop session uses. Screenshots with
# QUILLO_SCREENSHOT_DIR.
set -uo pipefail
program=$1
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIP: xvfb-run is missing (package xvfb)"
    exit 77
fi
env -u QT_QUICK_BACKEND QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x900x24" \
    "$program" --gtest_filter='*EditorViewTest*:*EditorLanguageTest*:CapturePreviewViews.APicture*:CapturePreviewViews.AVideoOpens*:CapturePreviewViews.Strokes*:VoiceViews.*:CameraScreenTest.Ready*:CameraScreenTest.Hold*:CameraScreenTest.ZoomChips*:CameraScreenTest.ATap*:CameraScreenTest.ErrorViews'
