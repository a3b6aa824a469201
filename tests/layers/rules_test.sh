#!/usr/bin/env bash
# The include check on small trees of one file each: every rule refuses what
# it is there to refuse and lets the rest pass.
# Usage: rules_test.sh CHECK_INCLUDES
set -euo pipefail

check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# FILE | LINE | expected outcome
cases=(
    'core/A.cpp|#include <string>|pass'
    'core/A.cpp|#include <cstdint>|pass'
    'core/A.cpp|#include "core/Conversions.h"|pass'
    'core/A.cpp|#include <QString>|fail'
    'core/A.h|#include <QtCore/qglobal.h>|fail'
    'core/A.cpp|#include <unistd.h>|fail'
    'core/A.cpp|#include <gtest/gtest.h>|fail'
    'core/A.cpp|#include "platform/Errors.h"|fail'
    'core/A.cpp|#include "ui/Unit1.h"|fail'
    'core/A.cpp|#include "Conversions.h"|fail'
    'core/A.cpp|#include "files/ReplacingFile.h"|fail'
    'files/A.cpp|#include <unistd.h>|pass'
    'files/A.cpp|#include "core/Messages.h"|pass'
    'files/A.cpp|#include <QFile>|fail'
    'files/A.h|#include <qglobal.h>|fail'
    'files/A.cpp|#include "platform/Errors.h"|fail'
    'files/A.cpp|#include "cli/OutputFile.h"|fail'
    'cli/A.cpp|#include <unistd.h>|pass'
    'cli/A.cpp|#include "files/ReplacingFile.h"|pass'
    'cli/A.cpp|#include "core/Conversions.h"|pass'
    'cli/A.cpp|#include <QFile>|fail'
    'cli/A.cpp|#include <qglobal.h>|fail'
    'cli/A.cpp|#include "platform/Errors.h"|fail'
    'cli/A.cpp|#include "ui/Unit1.h"|fail'
    'cli/A.cpp|#include "net/Checker.h"|pass'
    'cli/A.cpp|#include "net/Loader.h"|pass'
    'cli/A.cpp|#include "net/HttpChecker.h"|fail'
    'cli/A.h|#include "net/Module.h"|fail'
    'cli/HttpCheck.cpp|#include <curl/curl.h>|fail'
    'cli/A.cpp|#include <curl/curl.h>|fail'
    'net/A.cpp|#include <curl/curl.h>|pass'
    'net/A.cpp|#include <dlfcn.h>|pass'
    'net/A.cpp|#include "core/TerminalText.h"|pass'
    'net/A.cpp|#include "net/Checker.h"|pass'
    'net/A.cpp|#include "cli/CheckedRun.h"|fail'
    'net/A.cpp|#include "files/ReplacingFile.h"|fail'
    'net/A.cpp|#include "platform/Errors.h"|fail'
    'net/A.cpp|#include <QNetworkAccessManager>|fail'
    'files/A.cpp|#include "net/Checker.h"|fail'
    'core/A.cpp|#include "net/Checker.h"|fail'
    'core/SeriesEnd.cpp|#include "cli/CheckedRun.h"|fail'
    'cli/CheckedRun.cpp|#include "core/SeriesEnd.h"|pass'
    'cli/CheckedRun.h|#include "cli/Arguments.h"|fail'
    'cli/ListPipeline.cpp|#include "cli/Arguments.h"|fail'
    'cli/NumberedSource.cpp|#include "cli/Arguments.h"|pass'
    'ui/A.cpp|#include "net/Loader.h"|fail'
    'files/A.cpp|#include <curl/curl.h>|fail'
    'core/A.cpp|#include <curl/curl.h>|fail'
    'platform/A.cpp|#include <curl/curl.h>|fail'
    'platform/A.cpp|#include <QString>|pass'
    'platform/A.cpp|#include "core/Messages.h"|pass'
    'platform/A.cpp|#include "files/ReplacingFile.h"|pass'
    'platform/A.cpp|#include "ui/Unit1.h"|fail'
    'platform/A.h|#  include "ui/Unit1.h"|fail'
    'platform/A.cpp|#include "cli/Arguments.h"|fail'
    'ui/A.cpp|#include "platform/Errors.h"|pass'
    'ui/A.cpp|#include "files/ReplacingFile.h"|fail'
    'ui/A.cpp|#include "app/Startup.h"|fail'
    'app/A.cpp|#include "ui/Unit1.h"|pass'
    'tests/ui/A.cpp|#include "ui/Unit1.h"|pass'
    'tests/ui/A.cpp|#include "A.moc"|pass'
    'tests/ui/A.cpp|#include "FormFixture.h"|fail'
)

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$file")"
    printf '// one include\n%s\n' "$line" >"$tree/$file"
    outcome=pass
    "$check" "$tree" >"$work/said" || outcome=fail
    if [ "$outcome" != "$expected" ]; then
        echo "FAIL: $file with '$line': expected $expected, got $outcome"
        cat "$work/said"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "${#cases[@]} cases as expected"
