#!/usr/bin/env bash
# End to end on the two kinds of desktop session, with Xvfb as the X server
# and a headless weston as the Wayland compositor:
#   - with both (XWayland on a Wayland desktop) the window comes up on X,
#     centred, and never talks to the compositor; programs it starts
#     (xdg-open, for Help) get the environment it was given;
#   - with the Wayland socket alone it comes up on Wayland, is shown there
#     and answers, and stays up until it is ended;
#   - with the X display alone and no runtime folder (root at a console or
#     over ssh) it comes up on X and passes on no warning about the folder;
#   - a QT_QPA_PLATFORM of the user's own wins;
#   - without a session bus it starts none (no dbus-launch, no dbus-daemon,
#     nothing under ~/.dbus), and it joins the user's bus where there is one;
#   - however it is ended (SIGTERM, SIGKILL), nothing is left in the home or
#     the temporary folder, and nothing it started still runs;
#   - with no display at all it says so in one line and exits with status 1.
# Usage: sessions.sh QUORVANE
set -euo pipefail

app=$1
# shellcheck source=tests/e2e/driving.sh
source "$(dirname "$0")/driving.sh"
if [ -z "${QUORVANE_XVFB:-}" ]; then
    need xvfb-run xvfb
    need xdotool xdotool
    exec xvfb-run -a -s "$XVFB_ARGUMENTS" env QUORVANE_XVFB=1 bash "$0" "$@"
fi
# shellcheck source=tests/e2e/weston.sh
source "$(dirname "$0")/weston.sh"

work=$(mktemp -d)
pid=
program_log=$work/app.log
# After a failure, how the program ended and how weston fares.
finish() {
    end_of_script "$1"
    if [ "$1" -ne 0 ] && [ "$1" -ne 77 ]; then weston_report; fi
    stop_weston
    rm -rf "$work"
}
trap 'finish $?' EXIT
mkdir "$work/home" "$work/tmp" "$work/bin" "$work/no-wayland"
chmod 700 "$work/no-wayland"

fail() { echo "FAIL ($case): $*"; exit 1; }

# What is left: files in the home or the temporary folder, and processes
# that still run with this test's home (as a dbus-launch and a dbus-daemon
# started for the program would), which are ended here.
check_nothing_left() {
    local left proc running=()
    left=$(cd "$work" && find home tmp -mindepth 1)
    for proc in /proc/[0-9]*; do
        if { tr '\0' '\n' <"$proc/environ"; } 2>/dev/null | grep -qxF "HOME=$work/home"; then
            running+=("${proc#/proc/}")
            left+=$'\n'"still running: $({ tr '\0' ' ' <"$proc/cmdline"; } 2>/dev/null)"
        fi
    done
    [ ${#running[@]} -eq 0 ] || kill "${running[@]}" 2>/dev/null || true
    [ -z "$left" ] || fail "left behind: $left"
}

# With no display at all (over ssh without X forwarding, from cron, in a
# container) the program says so in one line and exits with status 1: with
# no runtime folder, and with one that holds no Wayland socket.
for runtime in "" "$work/no-wayland"; do
    case="no display, XDG_RUNTIME_DIR=${runtime:-(unset)}"
    settings=(-u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR
        -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" TMPDIR="$work/tmp")
    [ -z "$runtime" ] || settings+=(XDG_RUNTIME_DIR="$runtime")
    launch_program env "${settings[@]}" "$app"
    wait_for_end "it did not end"
    [ "$status" -eq 1 ] || fail "it $(ending "$status"), not with status 1"
    if [ "$(wc -l <"$program_log")" -ne 1 ] || ! grep -q '^quorvane: no display found' "$program_log"; then
        fail "it said: $(cat "$program_log")"
    fi
    check_nothing_left
    echo "ok: $case"
done

start_weston "$work/runtime" || skip "$WESTON_UNAVAILABLE"
# Help opens the manual with xdg-open: this one records what it was given.
cat >"$work/bin/xdg-open" <<XDG
#!/bin/sh
env >"$work/xdg-open.env"
XDG
chmod +x "$work/bin/xdg-open"

on_wayland() { grep -q 'xdg_toplevel@[0-9]*\.set_title("Quorvane")' "$work/app.log"; }
# The window is up on Wayland and the program answers: the compositor has
# told it that the surface of its window entered an output (the screen),
# which it does once the window is mapped (configured, the configuration
# acknowledged, a first frame committed), and the program has handled that
# event (WAYLAND_DEBUG writes an event's line as the program dispatches it).
# The surface is the one that the first xdg_surface, the window's, was made
# for.
shown_on_wayland() {
    local surface
    surface=$(sed -n 's/.*-> xdg_wm_base@[0-9]*\.get_xdg_surface(new id xdg_surface@[0-9]*, \(wl_surface@[0-9]*\)).*/\1/p' \
        "$work/app.log" | head -n 1)
    [ -n "$surface" ] && grep -qF "$surface.enter(wl_output@" "$work/app.log"
}
x_window() { xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1; }
on_x() { [ -n "$(x_window)" ]; }

# The process ids of the programs connected to the message bus at ADDRESS.
bus_clients() {
    local name
    dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames | sed -n 's/.*string "\(:[^"]*\)".*/\1/p' |
        while read -r name; do
            dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                org.freedesktop.DBus.GetConnectionUnixProcessID string:"$name" 2>/dev/null | sed -n 's/.*uint32 //p'
        done
}
joined_the_bus() { bus_clients "unix:path=$work/runtime/bus" | grep -qx "$pid"; }

# case | the sockets | XDG_RUNTIME_DIR | QT_QPA_PLATFORM | where it comes up | how it is ended | bus
# No row gives a bus address, as a session without a bus has none: the
# program must start no bus of its own, where libdbus would start one on
# the X display (dbus-launch, which writes to ~/.dbus and outlives it). With
# the user's bus in the runtime folder, where libdbus looks without an
# address, it joins that one.
cases=(
    "both sockets, ended by SIGTERM|x wayland|set||x|TERM|none"
    "both sockets, ended by SIGKILL|x wayland|set||x|KILL|none"
    "Wayland alone, ended by SIGTERM|wayland|set||wayland|TERM|none"
    "Wayland alone, ended by SIGKILL|wayland|set||wayland|KILL|none"
    "both sockets, the user chose wayland|x wayland|set|wayland|wayland|TERM|none"
    "X alone, no runtime folder|x|unset||x|TERM|none"
    "X alone, the user's bus in the runtime folder|x|set||x|TERM|user"
)
for row in "${cases[@]}"; do
    IFS='|' read -r case sockets runtime user expected signal bus <<<"$row"
    settings=(-u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS
        HOME="$work/home" TMPDIR="$work/tmp" PATH="$work/bin:$PATH" WAYLAND_DEBUG=1)
    [[ $sockets == *x* ]] && settings+=(DISPLAY="$DISPLAY")
    [[ $sockets == *wayland* ]] && settings+=(WAYLAND_DISPLAY="$WESTON_SOCKET")
    [ "$runtime" = set ] && settings+=(XDG_RUNTIME_DIR="$work/runtime")
    [ -n "$user" ] && settings+=(QT_QPA_PLATFORM="$user")
    bus_pid=
    if [ "$bus" = user ]; then
        dbus-daemon --session --address="unix:path=$work/runtime/bus" --nofork --nopidfile \
            >"$work/bus.log" 2>&1 &
        bus_pid=$!
        # No program runs yet: the one of the case before, long ended, must not
        # cut the wait short (await stops when the program it watches ends).
        pid='' await test -S "$work/runtime/bus" || fail "the test's bus did not start: $(cat "$work/bus.log")"
    fi
    launch_program env "${settings[@]}" "$app"

    if [ "$expected" = x ]; then
        await on_x || fail "no window on X"
        await centred_on_screen "$(x_window)" || fail "the window stands at $frame, not centred on 1024x768"
        ! grep -q 'wl_display' "$work/app.log" || fail "it talked to the Wayland compositor"
    else
        await on_wayland || fail "no window on Wayland"
        await shown_on_wayland || fail "its window was not shown"
        ! program_ended || fail "it did not stay up"
        ! on_x || fail "a window came up on X"
    fi
    if [ "$case" = "both sockets, ended by SIGTERM" ]; then
        xdotool windowfocus --sync "$(x_window)"
        xdotool key alt+h Return # Help > the manual
        await test -s "$work/xdg-open.env" || fail "Help did not start xdg-open"
        ! grep -q '^QT_QPA_PLATFORM=' "$work/xdg-open.env" || fail "xdg-open was given QT_QPA_PLATFORM"
        grep -q "^DISPLAY=$DISPLAY\$" "$work/xdg-open.env" || fail "xdg-open was not given the display"
        ! grep '^DBUS_SESSION_BUS_ADDRESS=' "$work/xdg-open.env" || fail "xdg-open was given a bus address"
    fi
    if [ "$bus" = user ]; then
        await joined_the_bus || fail "it did not join the user's bus"
    fi

    # The end is the signal sent: the program stayed up until then. (Bash's
    # note that its job was killed goes to /dev/null.)
    kill -"$signal" "$pid"
    wait_for_end "it did not end on SIG$signal" 2>/dev/null
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "it $(ending "$status"), not by the SIG$signal sent"
    if [ -n "$bus_pid" ]; then
        kill "$bus_pid"
        wait "$bus_pid" 2>/dev/null || true
        rm -f "$work/runtime/bus"
    fi
    if [ "$runtime" = unset ]; then
        ! grep 'XDG_RUNTIME_DIR' "$work/app.log" || fail "it passed on a warning about the runtime folder"
        # Qt makes the runtime folder that the XDG rules ask for, in the
        # temporary folder; the program keeps nothing in it.
        [ ! -e "$work/tmp/runtime-$(id -un)" ] || rmdir "$work/tmp/runtime-$(id -un)" ||
            fail "it kept something in the runtime folder: $(ls -A "$work/tmp/runtime-$(id -un)")"
    fi
    check_nothing_left
    echo "ok: $case"
done
