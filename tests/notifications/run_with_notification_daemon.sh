#!/usr/bin/env bash
# Runs the freedesktop notification tests of the given test program on an
# Xvfb display with a D-Bus session of their own and the dunst notification
# daemon, in a temporary home, so no real desktop is touched. With
# QUILLO_SCREENSHOT_DIR set, the display is captured while the notification
# is up (desktop_notification.png).
set -euo pipefail
program=$1
for tool in xvfb-run dbus-run-session dunst dunstctl; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (packages xvfb, dbus, dunst)"
        exit 77
    fi
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run" "$home/config"
mkdir -p "$home/config/dunst"
# Big, long-lived and on top, so the screenshot shows it.
cat >"$home/config/dunst/dunstrc" <<'RC'
[global]
    monitor = 0
    follow = none
    width = 420
    height = 160
    origin = top-right
    offset = 20x20
    font = DejaVu Sans 12
    frame_width = 2
    frame_color = "#7C6FF0"
    show_indicators = no
[urgency_normal]
    background = "#FFFFFF"
    foreground = "#202020"
    timeout = 0
RC
# A session bus that starts no services of its own: the standard one would
# start the packaged notification daemon (with its own settings) for the
# first call to the name before ours has taken it, and the notifications
# would go there.
cat >"$home/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$home/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/run QUILLO_NOTIFICATION_DAEMON=dunst
unset WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1024x640x24" \
    dbus-run-session --config-file="$home/session-bus.conf" -- bash -c '
    dunst -config "$XDG_CONFIG_HOME/dunst/dunstrc" >"$HOME/dunst.log" 2>&1 &
    daemon=$!
    # Ours has the name once it answers (nothing else can start for it).
    for _ in $(seq 300); do dunstctl is-paused >/dev/null 2>&1 && break; sleep 0.1; done
    "$1" --gtest_filter="FreedesktopNotifications.*"
    status=$?
    kill $daemon 2>/dev/null || true
    exit $status
' bash "$program"
