#!/usr/bin/env bash
# The manual pages as man shows them: each carries the project's version in
# its header and formats without a warning; quorvane-list(1) names exactly
# the options of quorvane-list --help, every exit status that --help names,
# and examples with wget -i - and xargs curl; quorvane(1) has no options,
# since the window program reads no command line.
# Usage: manpages_test.sh VERSION QUORVANE_LIST QUORVANE_PAGE QUORVANE_LIST_PAGE
set -euo pipefail

version=$1
program=$2
window_page=$3
list_page=$4
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

command -v man >/dev/null || skip "man is not installed (package man-db)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for page in "$window_page" "$list_page"; do
    head -n 1 "$page" | grep -qF "\"Quorvane $version\"" || fail "$page: no version $version in the header"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
echo "ok: headers and formatting"

# section PAGE NAME: the roff source of section NAME, "\-" read as "-" and
# without font changes.
section() {
    sed -n "/^\\.SH \"\\?$2\"\\?\$/,/^\\.SH /p" "$1" | sed '1d;$d' | sed 's/\\-/-/g; s/\\f[BIRP]//g'
}

section "$window_page" OPTIONS | grep -q . && fail "$window_page has options; the window program reads no command line"

"$program" --help | grep -oE '^ +(-[a-zA-Z], )?--[a-z][a-z-]*' | grep -oE -- '--?[a-zA-Z][a-z-]*' | sort -u \
    >"$work/help"
[ -s "$work/help" ] || fail "found no options in quorvane-list --help"
# An option of the page is a tag: the line after ".TP".
section "$list_page" OPTIONS | sed -n '/^\.TP/{n;p}' | grep -oE -- '(^|[ "])--?[a-zA-Z][a-z-]*' |
    grep -oE -- '--?[a-zA-Z][a-z-]*' | sort -u >"$work/page"
diff -u "$work/help" "$work/page" || fail "$list_page names other options than --help"
echo "ok: the options of $(basename "$list_page") are those of --help"

statuses=$(section "$list_page" 'EXIT STATUS' | sed -n '/^\.TP/{n;p}' | grep -oE '[0-9]+')
for status in $("$program" --help | sed -n '/^Exit status/,$p' | grep -oE '\b[0-9]+\b'); do
    grep -qx "$status" <<<"$statuses" || fail "$list_page does not name exit status $status"
done
examples=$(section "$list_page" EXAMPLES)
for example in 'wget -i -' 'xargs curl'; do
    grep -qF -- "$example" <<<"$examples" || fail "$list_page has no example with $example"
done
echo "ok: exit statuses and examples"
