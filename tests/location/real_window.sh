#!/usr/bin/env bash
# The tile map in a real X window (Xvfb, the xcb platform) against the dev
# server: gestures, tile requests and the pet pins; the still thumbnails and
# the live-share banner.
set -uo pipefail
program=$1
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "SKIP: xvfb-run is missing (package xvfb)"
    exit 77
fi
QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$program" \
    --gtest_filter='TileMapViewTest.*:KittenMapViewsTest.*:StaticLocationMapViewTest.*:LiveLocationBannerViewTest.*'
