#!/usr/bin/env bash
# A gallery of views in real X windows (by default the widget gallery,
# gallery_test.cpp; other galleries pass their test filter and page names
# after the program): Xvfb with openbox,
# the xcb platform and its OpenGL scene graph, once at scale 1 and once with
# QT_SCALE_FACTOR=2. Each page is grabbed from its window; at scale 2 the
# shots must be twice as large. The shots stay in QUILLO_SCREENSHOT_DIR when
# it is set, else in a folder removed at the end.
set -uo pipefail
tests_binary=$1
filter=${2:-WidgetGallery.*}
for tool in xvfb-run openbox xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is missing (packages xvfb, openbox, x11-utils)"
        exit 77
    fi
done
if [ -z "${QUILLO_INSIDE_XVFB:-}" ]; then
    QUILLO_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

work=$(mktemp -d)
shots=${QUILLO_SCREENSHOT_DIR:-$work/shots}
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done

pages=("${@:3}")
if [ ${#pages[@]} -eq 0 ]; then
    pages=(gallery_loaders gallery_avatars gallery_empty_state_en gallery_empty_state_hu
           gallery_placeholders gallery_splash_0 gallery_splash_1)
fi

for scale in 1 2; do
    env -u QT_QUICK_BACKEND QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
        QUILLO_SCREENSHOT_DIR="$shots" \
        "$tests_binary" --gtest_filter="$filter" || fail "the gallery failed at scale $scale"
done

size_of() {  # width and height of a PNG
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
for name in "${pages[@]}"; do
    [ -s "$shots/$name.png" ] || fail "no shot $name.png"
    [ -s "$shots/$name@2x.png" ] || fail "no shot $name@2x.png"
    read -r w1 h1 <<<"$(size_of "$shots/$name.png")"
    read -r w2 h2 <<<"$(size_of "$shots/$name@2x.png")"
    [ "$w2" -eq $((2 * w1)) ] && [ "$h2" -eq $((2 * h1)) ] ||
        fail "$name: ${w1}x${h1} at scale 1 but ${w2}x${h2} at scale 2"
done
echo "PASS: ${#pages[@]} pages at scale 1 and 2 in $shots"
