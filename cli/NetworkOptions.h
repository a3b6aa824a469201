// The options that make quorvane-list ask the server: --check, --last=auto,
// --gap, --jobs, --wait and --timeout, read from their texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane::cli {

struct NetworkOptions {
    /// Write only the addresses that exist.
    bool check = false;
    /// Find the last number by asking (--last=auto).
    bool findLast = false;
    std::int64_t gap = 3;
    int jobs = 1;
    double waitSeconds = 0;
    double timeoutSeconds = 15;

    bool AsksServer() const { return check || findLast; }
};

/// The texts given on the command line, each when given.
struct NetworkOptionTexts {
    std::optional<bool> check;
    bool lastIsAuto = false;
    std::optional<std::string> gap, jobs, wait, timeout;
};

/// Reads the options; throws UsageError for a value out of range or an
/// option that has no effect without --check or --last=auto.
NetworkOptions ReadNetworkOptions(const NetworkOptionTexts& given);

/// The value of --last that asks the server for the last number.
inline constexpr char kLastAuto[] = "auto";

} // namespace quorvane::cli
