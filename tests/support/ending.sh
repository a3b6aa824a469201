# shellcheck shell=bash
# How a program that a test ran came to its end, in words, so that a failure
# says whether the program exited, was ended by a signal (its own fault, the
# test's kill, or something else on the machine), or never ended, and when.

# ending STATUS: "exited with status N", or "ended by SIGNAME" for a status
# above 128 that names a signal, as `wait` and `$?` give a signal's end
# (128 + its number; a program that exits with such a number reads the same).
ending() {
    local name
    if [ "$1" -gt 128 ] && name=$(kill -l "$(($1 - 128))" 2>/dev/null); then
        echo "ended by SIG$name"
    else
        echo "exited with status $1"
    fi
}

# seconds_since START [END]: the time from START to END (or to now), both
# as $EPOCHREALTIME gives them, in seconds to a tenth: "2.1 s".
seconds_since() {
    local start=${1//[.,]/} end=${2:-$EPOCHREALTIME}
    local micro=$((${end//[.,]/} - start))
    printf '%d.%d s\n' $((micro / 1000000)) $((micro / 100000 % 10))
}
