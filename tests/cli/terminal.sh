#!/usr/bin/env bash
# quorvane-list --check on a real terminal of 60 columns (a tmux window, read
# back as its screen shows it): the progress line never wraps, so that its
# drawings leave no copy of themselves behind, and Ctrl+C clears it before
# the run ends by the interrupt (status 130 in the shell). The server is the
# tests' own (check_server.py), on 127.0.0.1.
# Usage: terminal.sh QUORVANE_LIST CHECK_SERVER
set -euo pipefail

list=$(realpath "$1")
check_server=$(realpath "$2")
if ! command -v tmux >/dev/null; then
    echo "tmux is not installed"
    exit 77
fi
work=$(mktemp -d)
socket=$work/tmux
coproc server { exec python3 "$check_server" --lifetime 300; }
# shellcheck disable=SC2154 # server_PID is set by coproc
server_pid=$server_PID
cleanup() {
    tmux -S "$socket" kill-server 2>/dev/null || true
    kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# "http PORT ftp PORT"
read -r _ port _ <&"${server[0]}"
origin=http://127.0.0.1:$port

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
shown() { tmux -S "$socket" capture-pane -p -t test; }
# enter TEXT: TEXT typed into the shell of the window, and Enter.
enter() {
    tmux -S "$socket" send-keys -t test -l "$1"
    tmux -S "$socket" send-keys -t test Enter
}
# wait_for PATTERN: until a line of the screen matches PATTERN (grep -E), for
# at most a minute.
wait_for() {
    local tries
    for ((tries = 0; tries < 600; tries++)); do
        if shown | grep -qE -- "$1"; then return 0; fi
        sleep 0.1
    done
    fail "the screen never showed /$1/:"
    shown
    return 1
}
# A run as the shell of the window starts it, asking only the test's server.
cat >"$work/list" <<EOF
#!/bin/sh
exec env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY -u all_proxy -u ALL_PROXY \
    -u no_proxy -u NO_PROXY "$list" --check --lf -o "$work/list.txt" "\$@"
EOF
chmod +x "$work/list"

tmux -S "$socket" -f /dev/null new-session -d -x 60 -y 40 -s test \
    "env PS1='$ ' bash --norc --noprofile -i"
enter "cd $work && clear"
wait_for '^\$ ?$'

# Thirty addresses, a drawing after each answer or so: were one line wider
# than the window, it would wrap, and each drawing after it would leave the
# first rows of the one before on the screen.
enter "./list --base=$origin/slow/0.05/series/25/3/ --last=30 --jobs=2; echo status=\$?"
if wait_for '^status='; then
    shown | grep -q '^status=0$' || fail "the run did not succeed"
    if shown | grep -qE 'checked [0-9]+ of 30'; then
        fail "a drawing of the progress line is left on the screen:"
        shown
    fi
fi

# Ctrl+C while the line is shown.
enter "clear"
wait_for '^\$ ?$'
enter "./list --base=$origin/slow/60/series/9/-/ --last=3"
if wait_for '^checked 0 of 3'; then
    tmux -S "$socket" send-keys -t test C-c
    enter "echo status=\$?"
    if wait_for '^status='; then
        shown | grep -q '^status=130$' || fail "the run did not end by the interrupt (status 130)"
        if shown | grep -qE 'checked 0 of 3'; then
            fail "the progress line is left on the screen after Ctrl+C:"
            shown
        fi
    fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "the progress line fits a terminal of 60 columns and goes with Ctrl+C"
