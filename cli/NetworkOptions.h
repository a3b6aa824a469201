// The options that make quorvane-list ask the server: --check, --last=auto,
// --gap, --jobs, --wait and --timeout, read from their texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Checker.h"

namespace quorvane::cli {

/// What every request says of itself (--referer, --header, --user-agent):
/// sent with each question to the server and written into the downloader's
/// file. Each text is one line; a header is "Name: value".
struct RequestHeaders {
    std::optional<std::string> referer;
    std::vector<std::string> headers;
    std::optional<std::string> userAgent;

    bool Empty() const { return !referer && headers.empty() && !userAgent; }
};

struct NetworkOptions {
    /// Write only the addresses that exist.
    bool check = false;
    /// Find the last number by asking (--last=auto).
    bool findLast = false;
    /// Find the first number by asking, downwards from a number of the
    /// series (--first=auto, or --like with --last=auto).
    bool findFirst = false;
    std::int64_t gap = 3;
    /// --jobs, --wait and --timeout; the checker's defaults where not given.
    net::CheckSettings settings;
    /// What was given, for RefuseUnusedNetworkOptions: --gap, and the first
    /// of --jobs, --wait and --timeout ("jobs"), or empty.
    bool gapGiven = false;
    std::string settingGiven;
    RequestHeaders request;
    /// An aria2 or curl file, into which `request` is written.
    bool writesDownloaderFile = false;

    /// --check, --last=auto or --first=auto (an open range in a pattern
    /// asks as well).
    bool AsksServer() const { return check || findLast || findFirst; }
};

/// The texts given on the command line, each when given.
struct NetworkOptionTexts {
    std::optional<bool> check;
    bool lastIsAuto = false;
    std::optional<std::string> gap, jobs, wait, timeout;
    std::optional<std::string> referer;
    std::vector<std::string> headers;
    std::optional<std::string> userAgent;
};

/// Reads the options; throws UsageError for a value out of range.
NetworkOptions ReadNetworkOptions(const NetworkOptionTexts& given);

/// Throws UsageError for an option that has no effect: --gap without
/// --last=auto, --first=auto or an open range, --jobs, --wait or --timeout without any of
/// --check, --last=auto or an open range; --referer, --header or
/// --user-agent without those nor an aria2 or curl file.
void RefuseUnusedNetworkOptions(const NetworkOptions& options, bool openRanges);

/// The value of --last that asks the server for the last number.
inline constexpr char kLastAuto[] = "auto";

} // namespace quorvane::cli
