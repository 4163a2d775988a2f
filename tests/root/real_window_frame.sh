#!/usr/bin/env bash
# The real `quillo` in a real X server (Xvfb) under a real window manager
# (openbox), driven by xdotool as a user would: the first start opens our own
# frameless window at 1120x780 in the middle of the screen with a minimum of
# 420x640; moving it saves the bounds once, 400 ms after the last move; the
# frame's maximise button and a double click on its title strip maximise and
# restore (and the button's icon follows); dragging the strip moves the
# window; the minimise button minimises it; focus going to another window and
# back reaches the client; the close button saves the bounds while the window
# is still there, quits, and the next start comes back where the window was.
set -uo pipefail
bin_dir=$1
for tool in xvfb-run openbox xdotool xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is missing (packages xvfb, openbox, xdotool, x11-utils)"
        exit 77
    fi
done
if [ -z "${QUILLO_INSIDE_XVFB:-}" ]; then
    QUILLO_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

home=$(mktemp -d)
log="$home/quillo.log"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$home"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- client log"; cat "$log" 2>/dev/null
    exit 1
}
now() { date +%s.%N; }

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# On a busy machine the window manager can take many seconds to come up, and
# a window mapped before it manages nothing gets no WM_STATE.
wm_up=
for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && wm_up=1 && break
    sleep 0.1
done
[ -n "$wm_up" ] || fail "the window manager did not start"

start_quillo() {
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        QT_QPA_PLATFORM=xcb QUILLO_SERVER_URL=http://127.0.0.1:9 \
        QT_LOGGING_RULES="quillo.window.bounds.debug=true;quillo.window.events.debug=true;quillo.window.frame.debug=true;quillo.session_position.saves.debug=true" \
        QT_MESSAGE_PATTERN="%{time yyyy-MM-dd HH:mm:ss.zzz}|%{message}" \
        "$bin_dir/quillo" >>"$log" 2>&1 &
    quillo_pid=$!
    pids+=("$quillo_pid")
    # The managed top-level window (the view inside it has no WM_STATE).
    win=
    for _ in $(seq 600); do
        for candidate in $(xdotool search --onlyvisible --pid "$quillo_pid" 2>/dev/null); do
            if xprop -id "$candidate" WM_STATE 2>/dev/null | grep -q "Normal"; then
                win=$candidate
            fi
        done
        [ -n "$win" ] && break
        kill -0 "$quillo_pid" 2>/dev/null || fail "the client ended before its window appeared"
        sleep 0.1
    done
    if [ -z "$win" ]; then
        seen=$(for candidate in $(xdotool search --pid "$quillo_pid" 2>/dev/null); do
            echo "$candidate: $(xprop -id "$candidate" WM_STATE _NET_WM_STATE 2>&1 | tr '\n' ' ')"
        done)
        fail "no managed window appeared; the client's windows: ${seen:-none}; window manager: $(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1)"
    fi
    sleep 1
}

geometry() {  # prints "x y w h" of the window
    eval "$(xdotool getwindowgeometry --shell "$win")"
    echo "$X $Y $WIDTH $HEIGHT"
}

log_since() {  # the client's log messages after the given epoch time
    local since=$1 when
    while IFS='|' read -r stamp message; do
        when=$(date -d "$stamp" +%s.%N 2>/dev/null) || continue
        awk -v a="$when" -v b="$since" 'BEGIN { exit !(a > b) }' || continue
        echo "$message"
    done <"$log"
}

logged_since() {  # whether the client logged the text after the given epoch time
    # grep reads to the end: an early exit would fail the pipeline.
    log_since "$1" | grep -F -- "$2" >/dev/null
}

saves_since() {  # saves logged after the given epoch time: count, last change, last save, bounds
    local since=$1 count=0 when last_change=0
    while IFS='|' read -r stamp message; do
        [[ "$message" == "window bounds "* ]] || continue
        when=$(date -d "$stamp" +%s.%N)
        awk -v a="$when" -v b="$since" 'BEGIN { exit !(a > b) }' || continue
        if [[ "$message" == "window bounds changed" ]]; then
            last_change=$when
        else
            count=$((count + 1))
            last_save=$when
            last_saved=${message#window bounds saved: }
        fi
    done <"$log"
    echo "$count $last_change $last_save $last_saved"
}

click_frame_button() {  # offset of the button's centre from the window's right edge
    local width
    read -r _ _ width _ <<<"$(geometry)"
    xdotool mousemove --window "$win" $((width - $1)) 20 click 1
    sleep 1
}

# ---- first start
start_quillo
read -r x y w h <<<"$(geometry)"
[ "$w $h" = "1120 780" ] || fail "first start is ${w}x$h, want 1120x780"
[ "$x $y" = "240 110" ] || fail "first start at $x,$y, want centred at 240,110"
extents=$(xprop -id "$win" _NET_FRAME_EXTENTS)
[[ "$extents" == *"= 0, 0, 0, 0" ]] || fail "the window manager drew a frame: $extents"
xprop -id "$win" WM_NORMAL_HINTS | grep -q "minimum size: 420 by 640" ||
    fail "no 420x640 minimum: $(xprop -id "$win" WM_NORMAL_HINTS)"
xdotool windowsize "$win" 200 200
sleep 1
read -r x y w h <<<"$(geometry)"
[ "$w" -ge 420 ] && [ "$h" -ge 640 ] || fail "resized below the minimum: ${w}x$h"

# ---- a burst of moves and a resize: one save, 400 ms after the last
sleep 1
since=$(now)
# One xdotool run, so the steps follow each other closely even on a busy machine.
xdotool windowmove "$win" 120 70 sleep 0.05 windowmove "$win" 140 80 sleep 0.05 \
    windowmove "$win" 160 90 sleep 0.05 windowmove "$win" 180 100 sleep 0.05 \
    windowmove "$win" 200 110 sleep 0.05 windowsize "$win" 900 700
sleep 1.5
read -r count last_change last_save last_saved <<<"$(saves_since "$since")"
[ "$count" = 1 ] || fail "$count bounds saves after the moves, want 1"
# Both times are the client's own, from its log.
delay=$(awk -v a="$last_save" -v b="$last_change" 'BEGIN { printf "%d", (a - b) * 1000 }')
[ "$delay" -ge 400 ] && [ "$delay" -le 1000 ] ||
    fail "saved ${delay} ms after the last change the client saw, want 400"
read -r x y w h <<<"$(geometry)"
[ "$last_saved" = "${w}x${h}+${x}+${y}" ] || fail "saved $last_saved, the window is ${w}x${h}+${x}+${y}"
echo "one save ${delay} ms after the last move: $last_saved"

# ---- maximise and restore from the frame's button (second from the right)
since=$(now)
click_frame_button 69
read -r mx my mw mh <<<"$(geometry)"
[ "$mw $mh" = "1600 1000" ] || fail "maximise button: ${mw}x$mh, want 1600x1000"
xprop -id "$win" _NET_WM_STATE | grep -q "MAXIMIZED_VERT" || fail "not maximised"
logged_since "$since" "frame shows restore" || fail "the button did not turn to restore"
click_frame_button 69
read -r rx ry rw rh <<<"$(geometry)"
[ "$rx $ry $rw $rh" = "$x $y $w $h" ] || fail "restore: $rx $ry $rw $rh, want $x $y $w $h"

# ---- a double click on the strip's empty middle maximises, another restores
since=$(now)
xdotool mousemove --window "$win" $((w / 2)) 20 click --repeat 2 --delay 80 1
sleep 1
read -r mx my mw mh <<<"$(geometry)"
[ "$mw $mh" = "1600 1000" ] || fail "double click: ${mw}x$mh, want 1600x1000"
logged_since "$since" "frame shows restore" || fail "the icon did not follow the double click"
since=$(now)
xdotool mousemove --window "$win" 800 20 click --repeat 2 --delay 80 1
sleep 1
read -r rx ry rw rh <<<"$(geometry)"
[ "$rx $ry $rw $rh" = "$x $y $w $h" ] || fail "second double click: $rx $ry $rw $rh, want $x $y $w $h"
logged_since "$since" "frame shows maximise" || fail "the icon did not turn back"
echo "double click on the strip maximises and restores"

# ---- dragging the strip moves the window
xdotool mousemove --window "$win" 160 20 mousedown 1 sleep 0.3 \
    mousemove_relative 10 5 sleep 0.2 mousemove_relative 40 20 sleep 0.2 \
    mousemove_relative 50 25 sleep 0.3 mouseup 1
sleep 1
read -r dx dy dw dh <<<"$(geometry)"
moved_x=$((dx - x))
moved_y=$((dy - y))
# Under xdotool, openbox places the window's corner at the pointer when the
# move starts, so only the direction and the kept size are checked.
[ "$moved_x" -ge 60 ] && [ "$moved_y" -ge 25 ] ||
    fail "the drag moved the window by $moved_x,$moved_y, want it moved right and down"
[ "$dw $dh" = "$w $h" ] || fail "the drag resized the window to ${dw}x$dh"
echo "drag moved the window by $moved_x,$moved_y"
x=$dx
y=$dy
sleep 1

# ---- focus leaves for another window and comes back
since=$(now)
xmessage -geometry +50+50 "another window" >/dev/null 2>&1 &
other=$!
pids+=("$other")
other_win=
for _ in $(seq 50); do
    other_win=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -1)
    [ -n "$other_win" ] && break
    sleep 0.1
done
[ -n "$other_win" ] || fail "the other window did not appear"
# A click into it, as a user gives another window the focus.
xdotool mousemove --window "$other_win" 10 10 click 1 >/dev/null 2>&1
xdotool windowfocus "$other_win" >/dev/null 2>&1
sleep 1
logged_since "$since" "window focused: false" || fail "losing the focus was not noticed"
since=$(now)
xdotool windowactivate --sync "$win" >/dev/null 2>&1
sleep 1
logged_since "$since" "window focused: true" || fail "the focus coming back was not noticed"
kill "$other" 2>/dev/null
echo "focus out and back reached the client"

# ---- close with the frame's close button, start again: the bounds come back
since=$(now)
click_frame_button 23
for _ in $(seq 50); do kill -0 "$quillo_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$quillo_pid" 2>/dev/null && fail "the close button did not end the client"
wait "$quillo_pid"
code=$?
[ "$code" = 0 ] || fail "the client ended with $code after the close button"
log_since "$since" >"$home/after_close"
closing=$(grep -n -m1 "window closing" "$home/after_close" | cut -d: -f1)
saved=$(grep -n -m1 "window bounds saved" "$home/after_close" | cut -d: -f1)
[ -n "$closing" ] && [ -n "$saved" ] && [ "$closing" -lt "$saved" ] ||
    fail "no bounds save on the close request: $(log_since "$since")"
start_quillo
read -r sx sy sw sh <<<"$(geometry)"
[ "$sx $sy $sw $sh" = "$x $y $w $h" ] || fail "restarted at $sx $sy $sw $sh, want $x $y $w $h"
# ---- the minimise button minimises the window
click_frame_button 115
xprop -id "$win" WM_STATE | grep -q "Iconic" || fail "minimise: $(xprop -id "$win" WM_STATE)"
echo "real window: first start, minimum, debounced save, maximise/restore, double click, drag, focus, close, restart and minimise as expected"
