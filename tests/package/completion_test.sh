#!/usr/bin/env bash
# Completion of quorvane-list as an interactive bash does it: the completion
# file is found by bash-completion's own loader in a folder of XDG_DATA_DIRS
# (as it is once installed), and a table of command lines gives the expected
# candidates: every option of quorvane-list --help after "-", file names
# after -o and --output, the formats after --format, auto after --first and --last,
# nothing for the other options' values. The zsh completion is checked by zsh
# itself for syntax, and names the same options.
# Usage: completion_test.sh BASH_COMPLETION ZSH_COMPLETION QUORVANE_LIST
set -euo pipefail

bash_completion=$1
zsh_completion=$2
program=$3
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

loader=/usr/share/bash-completion/bash_completion
[ -f "$loader" ] || skip "bash-completion is not installed"
command -v zsh >/dev/null || skip "zsh is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/share/bash-completion/completions" "$work/files/sub"
cp "$bash_completion" "$work/share/bash-completion/completions/quorvane-list"
touch "$work/files/list.txt" "$work/files/other.txt"

# The options that --help names, one a line, sorted; and as completion offers
# them: "--base=" for an option that takes a value ("--base=TEXT"), "--pad"
# for one whose value may be left out ("--pad[=WHEN]").
"$program" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z][a-z-]*=?' >"$work/help-options"
grep -oE -- '--?[a-zA-Z][a-z-]*' "$work/help-options" | sort -u >"$work/options"
grep -oE -- '--?[a-zA-Z][a-z-]*=?' "$work/help-options" | sort -u >"$work/candidates"
[ -s "$work/options" ] || fail "found no options in quorvane-list --help"

# complete LINE: the candidates bash offers for LINE (cursor at its end), one
# a line, sorted; the words are split as bash splits them, "=" on its own.
cat >"$work/rc" <<EOF
export XDG_DATA_DIRS="$work/share:/usr/share"
source "$loader"
EOF
cat >>"$work/rc" <<'EOF'
_complete() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    COMP_WORDS=()
    local word
    for word in $COMP_LINE; do
        while [[ $word == *=* ]]; do
            COMP_WORDS+=("${word%%=*}" "=")
            word=${word#*=}
        done
        [[ -z $word ]] || COMP_WORDS+=("$word")
    done
    [[ $COMP_LINE != *" " ]] || COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _completion_loader quorvane-list
    local function
    function=$(complete -p quorvane-list | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
    "$function" quorvane-list "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}
EOF

complete_line() {
    (cd "$work/files" && bash --noprofile --rcfile "$work/rc" -i -c '_complete "$1"' _ "$1" 2>/dev/null)
}

# LINE | expected candidates, one a line ("\n" between them)
cases=(
    "quorvane-list -|$(cat "$work/candidates")"
    "quorvane-list --pad|--pad\n--pad-text=\n--pad-width="
    "quorvane-list --fi|--first="
    "quorvane-list -o |list.txt\nother.txt\nsub"
    "quorvane-list --output l|list.txt"
    "quorvane-list --output=o|other.txt"
    "quorvane-list --first |auto"
    "quorvane-list --base |"
    "quorvane-list --pad=|no\nyes"
    "quorvane-list --lf=y|yes"
    "quorvane-list --format=|aria2\ncurl\nlist"
    "quorvane-list --format c|curl"
    "quorvane-list --name |"
    "quorvane-list --co|--count"
    "quorvane-list --last |auto"
    "quorvane-list --last=a|auto"
    "quorvane-list --check=n|no"
    "quorvane-list --jobs |"
    "quorvane-list --ch|--check"
)
status=0
for case in "${cases[@]}"; do
    line=${case%%|*}
    expected=$(printf '%b' "${case#*|}" | sort)
    actual=$(complete_line "$line")
    if [ "$actual" = "$expected" ]; then
        echo "ok: '$line'"
    else
        echo "FAIL: '$line' gives [${actual//$'\n'/ }], not [${expected//$'\n'/ }]"
        status=1
    fi
done

# zsh: the file parses, and names exactly the options of --help.
zsh -n "$zsh_completion" || fail "zsh cannot parse $zsh_completion"
# An option spec of _arguments begins an argument ('--base=[...]'), follows
# an exclusion list ('(- *)--version[...]') or stands in braces ({-o+,--output=});
# a '*' before it makes it repeatable ('*--header=[...]').
grep -oE -- "(^ *'\*?|[{,)])--?[a-zA-Z][a-z-]*" "$zsh_completion" | grep -oE -- '--?[a-zA-Z][a-z-]*' | sort -u \
    >"$work/zsh-options"
diff -u "$work/options" "$work/zsh-options" || fail "the zsh completion names other options than --help"
echo "ok: zsh completion"
exit "$status"
