/*
 * Turns the raw option texts into NetworkOptions in two passes. ReadNetworkOptions judges each
 * text by itself and throws UsageError at the first one it cannot take. RefuseUnusedNetworkOptions
 * then looks at the options together and refuses those that would do nothing. The first pass
 * leaves findFirst and writesDownloaderFile at false, and the second reads both, so a caller has
 * to fill them in between the two calls.
 */
#include "cli/NetworkOptions.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "cli/Errors.h"

namespace quorvane::cli {

namespace {

constexpr int kMostJobs = 16;
constexpr std::int64_t kLongestGap = 10000;
// Unlike the two limits above, this one is also spelled out as 86400 in the messages for --wait
// and --timeout, which must change with it.
constexpr double kLongestSeconds = 86400;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Decimal digits only, no sign and no blanks, within [least, most].
std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t least, std::int64_t most)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars would take a leading minus, so the first character is tested here; this also
    // refuses an empty text.
    if (text.empty() || !IsDigit(text.front())) return std::nullopt;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // A number too large for 64 bits comes back as an error, and "12x" stops at the "x" short of
    // the end. With limits 0 and 10000, "10001" parses but is out of range.
    if (error != std::errc() || stop != end || value < least || value > most) return std::nullopt;
    return value;
}

// Seconds as digits with an optional fraction ("15", "0.5", ".5"), no sign
// and no exponent.
std::optional<double> Seconds(const std::string& text)
{
    // The scan comes before from_chars because that also reads "1e3", "inf", "nan" and "-1". A
    // second dot ends the scan, and a lone "." fails for want of a digit.
    bool digit = false;
    bool dot = false;
    for (char c : text) {
        if (IsDigit(c)) {
            digit = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // No lower limit is tested: without a sign the value cannot be negative. Zero passes, which
    // --wait accepts and --timeout refuses for itself.
    if (error != std::errc() || stop != text.data() + text.size() || value > kLongestSeconds)
        return std::nullopt;
    return value;
}

// Whether a text can stand in a request's header: one line, no control
// character but a tab.
bool IsOneLine(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a byte of 0x80 or more is negative and would count as a control
        // character; the cast lets UTF-8 text through.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

// A header's name: the token characters of HTTP.
bool IsHeaderName(std::string_view name)
{
    // all_of is true for an empty range, so the empty name of ":value" needs its own test.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) ||
               std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// Reads --referer, --header and --user-agent. A header's value may be a
// secret (a cookie, a token): no message shows it.
RequestHeaders ReadRequestHeaders(const NetworkOptionTexts& given)
{
    RequestHeaders request;
    if (given.referer) {
        if (given.referer->empty() || !IsOneLine(*given.referer))
            throw UsageError("option '--referer' takes an address on one line");
        request.referer = given.referer;
    }
    if (given.userAgent) {
        if (given.userAgent->empty() || !IsOneLine(*given.userAgent))
            throw UsageError("option '--user-agent' takes a text on one line");
        request.userAgent = given.userAgent;
    }
    for (const std::string& header : given.headers) {
        const std::size_t colon = header.find(':');
        // The first colon parts name and value, so "Cookie: a:b" has the name "Cookie" and the
        // value may hold more colons. "Name : x" is refused, since a blank is no token character.
        if (colon == std::string::npos || !IsHeaderName(std::string_view(header).substr(0, colon)) ||
            !IsOneLine(header))
            throw UsageError("option '--header' takes 'Name: value' on one line, the name made of letters, "
                             "digits and -_. (the value given is not shown)");
        request.headers.push_back(header);
    }
    return request;
}

} // namespace

NetworkOptions ReadNetworkOptions(const NetworkOptionTexts& given)
{
    NetworkOptions options;
    options.check = given.check.value_or(false);
    options.findLast = given.lastIsAuto;
    options.request = ReadRequestHeaders(given);

    if (given.gap) {
        // Recorded apart from the value, because --gap=3 equals the default and could not be told
        // from an option left out.
        options.gapGiven = true;
        const std::optional<std::int64_t> gap = WholeNumber(*given.gap, 0, kLongestGap);
        if (!gap)
            throw UsageError("option '--gap' takes a whole number from 0 to " + std::to_string(kLongestGap) +
                             ", not " + Quoted(*given.gap));
        options.gap = *gap;
    }

    // Keeps only the first name it is called with. The blocks below run in a fixed order, so
    // "--timeout=5 --jobs=2" records "jobs", whatever the order on the command line.
    const auto needsServer = [&](const char* name) {
        if (options.settingGiven.empty()) options.settingGiven = name;
    };
    if (given.jobs) {
        needsServer("jobs");
        const std::optional<std::int64_t> jobs = WholeNumber(*given.jobs, 1, kMostJobs);
        if (!jobs)
            throw UsageError("option '--jobs' takes a whole number from 1 to " + std::to_string(kMostJobs) +
                             ", not " + Quoted(*given.jobs));
        options.settings.jobs = static_cast<int>(*jobs);
    }
    if (given.wait) {
        needsServer("wait");
        const std::optional<double> wait = Seconds(*given.wait);
        if (!wait)
            throw UsageError("option '--wait' takes seconds from 0 to 86400 (such as 2 or 0.5), not " +
                             Quoted(*given.wait));
        options.settings.waitSeconds = *wait;
    }
    if (given.timeout) {
        needsServer("timeout");
        const std::optional<double> timeout = Seconds(*given.timeout);
        // libcurl counts in milliseconds: less than one would mean no limit.
        if (!timeout || *timeout < 0.001)
            throw UsageError(
                "option '--timeout' takes seconds from 0.001 to 86400 (such as 15 or 0.5), not " +
                Quoted(*given.timeout));
        options.settings.timeoutSeconds = *timeout;
    }
    return options;
}

void RefuseUnusedNetworkOptions(const NetworkOptions& options, bool openRanges)
{
    // AsksServer() would be too wide a test here: --check alone asks the server but searches for
    // no end, so a gap would have no effect.
    if (options.gapGiven && !options.findLast && !options.findFirst && !openRanges)
        throw UsageError(
            "option '--gap' applies only with --last=auto, --first=auto or an open range ([1-])");
    if (!options.settingGiven.empty() && !options.AsksServer() && !openRanges)
        throw UsageError("option '--" + options.settingGiven +
                         "' applies only with --check, --last=auto or an open range ([1-])");
    // A downloader's file is enough to give these a use, as they are written into it even when the
    // server is never asked.
    if (!options.request.Empty() && !options.AsksServer() && !openRanges && !options.writesDownloaderFile) {
        // Names one option even when several were given. Empty() was false, so with neither a
        // referer nor a user agent there is at least one header.
        const char* given = options.request.referer     ? "referer"
                            : options.request.userAgent ? "user-agent"
                                                        : "header";
        throw UsageError(std::string("option '--") + given +
                         "' applies only with --check, --last=auto, an open range ([1-]) or "
                         "--format=aria2 or curl");
    }
}

} // namespace quorvane::cli
