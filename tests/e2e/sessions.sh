#!/usr/bin/env bash
# End to end on the two kinds of desktop session, with Xvfb as the X server
# and a headless weston as the Wayland compositor:
#   - with both (XWayland on a Wayland desktop) the window comes up on X,
#     centred, and never talks to the compositor; programs it starts
#     (xdg-open, for Help) get the environment it was given;
#   - with the Wayland socket alone it comes up on Wayland and stays up;
#   - a QT_QPA_PLATFORM of the user's own wins;
#   - however it is ended (SIGTERM, SIGKILL), nothing is left in the home or
#     the temporary folder.
# Usage: sessions.sh QUORVANE
set -euo pipefail

app=$1
# shellcheck source=tests/e2e/driving.sh
source "$(dirname "$0")/driving.sh"
if [ -z "${QUORVANE_XVFB:-}" ]; then
    need xvfb-run xvfb
    need xdotool xdotool
    exec xvfb-run -a -s "-screen 0 1024x768x24" env QUORVANE_XVFB=1 bash "$0" "$@"
fi
# shellcheck source=tests/e2e/weston.sh
source "$(dirname "$0")/weston.sh"

work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; stop_weston; rm -rf "$work"' EXIT
start_weston "$work/runtime" || skip "$WESTON_UNAVAILABLE"
mkdir "$work/home" "$work/tmp" "$work/bin"
# Help opens the manual with xdg-open: this one records what it was given.
cat >"$work/bin/xdg-open" <<XDG
#!/bin/sh
env >"$work/xdg-open.env"
XDG
chmod +x "$work/bin/xdg-open"

fail() {
    echo "FAIL ($case): $*"
    echo "--- program's output:"
    tail -n 20 "$work/app.log"
    exit 1
}

on_wayland() { grep -q 'xdg_toplevel@[0-9]*\.set_title("Quorvane")' "$work/app.log"; }
x_window() { xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1; }
on_x() { [ -n "$(x_window)" ]; }

# case | the sockets | QT_QPA_PLATFORM | where it comes up | how it is ended
cases=(
    "both sockets, ended by SIGTERM|x wayland||x|TERM"
    "both sockets, ended by SIGKILL|x wayland||x|KILL"
    "Wayland alone, ended by SIGTERM|wayland||wayland|TERM"
    "Wayland alone, ended by SIGKILL|wayland||wayland|KILL"
    "both sockets, the user chose wayland|x wayland|wayland|wayland|TERM"
)
# A desktop session has a message bus of its own; this one has none, and
# says so: with no address at all, libdbus would start a bus through
# dbus-launch, which writes to ~/.dbus and outlives the test.
for row in "${cases[@]}"; do
    IFS='|' read -r case sockets user expected signal <<<"$row"
    settings=(-u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" TMPDIR="$work/tmp"
        XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus"
        PATH="$work/bin:$PATH" WAYLAND_DEBUG=1)
    [[ $sockets == *x* ]] && settings+=(DISPLAY="$DISPLAY")
    [[ $sockets == *wayland* ]] && settings+=(WAYLAND_DISPLAY="$WESTON_SOCKET")
    [ -n "$user" ] && settings+=(QT_QPA_PLATFORM="$user")
    env "${settings[@]}" "$app" >"$work/app.log" 2>&1 &
    pid=$!

    if [ "$expected" = x ]; then
        await on_x || fail "no window on X"
        eval "$(xdotool getwindowgeometry --shell "$(x_window)")"
        [ "$X,$Y" = "186,168" ] || fail "the window stands at $X,$Y, not centred at 186,168"
        ! grep -q 'wl_display' "$work/app.log" || fail "it talked to the Wayland compositor"
    else
        await on_wayland || fail "no window on Wayland"
        sleep 2
        kill -0 "$pid" 2>/dev/null || fail "it did not stay up"
        ! on_x || fail "a window came up on X"
    fi
    if [ "$case" = "both sockets, ended by SIGTERM" ]; then
        xdotool windowfocus --sync "$(x_window)"
        xdotool key alt+h Return # Help > the manual
        await test -s "$work/xdg-open.env" || fail "Help did not start xdg-open"
        ! grep -q '^QT_QPA_PLATFORM=' "$work/xdg-open.env" || fail "xdg-open was given QT_QPA_PLATFORM"
        grep -q "^DISPLAY=$DISPLAY\$" "$work/xdg-open.env" || fail "xdg-open was not given the display"
    fi

    kill -"$signal" "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    left=$(cd "$work" && find home tmp -mindepth 1)
    [ -z "$left" ] || fail "left behind: $left"
    echo "ok: $case"
done
