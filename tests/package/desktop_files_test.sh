#!/usr/bin/env bash
# The desktop entry and the AppStream metadata as menus and software centres
# read them: desktop-file-validate and appstreamcli validate --no-net
# --pedantic say nothing about either (no hint, no info), the entry has
# keywords in English and Simplified Chinese, and the metadata's id is the
# entry's name.
# Usage: desktop_files_test.sh DESKTOP_ENTRY METAINFO
set -euo pipefail

desktop=$1
metainfo=$2
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

command -v desktop-file-validate >/dev/null || skip "desktop-file-validate missing (package desktop-file-utils)"
command -v appstreamcli >/dev/null || skip "appstreamcli missing (package appstream)"

said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
for key in 'Keywords' 'Keywords\[zh_CN\]' 'Comment' 'Comment\[zh_CN\]'; do
    grep -q "^$key=." "$desktop" || fail "the desktop entry has no $key"
done
echo "desktop entry: clean"

said=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) || fail "appstreamcli: $said"
if grep -E '^\s*[EWIP]: ' <<<"$said"; then fail "appstreamcli has remarks"; fi
for tag in summary p caption; do
    grep -q "<$tag xml:lang=\"zh_CN\">" "$metainfo" || fail "no Simplified Chinese <$tag> in the metadata"
done
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$id.desktop" = "$(basename "$desktop")" ] || fail "metadata id $id does not name the desktop entry $(basename "$desktop")"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata launches no $id.desktop"
echo "AppStream metadata: clean"
