#include "cli/CheckProgress.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace quorvane::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBetweenUpdates = std::chrono::milliseconds(100);

std::string Duration(double seconds)
{
    const auto whole = static_cast<std::uint64_t>(std::llround(seconds));
    if (whole < 60) return std::to_string(whole) + " s";
    if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    return std::to_string(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
}

std::string Counted(std::uint64_t count, std::string_view one, std::string_view several)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : several);
}

std::string OneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

CheckProgress::CheckProgress() : CheckProgress(2, isatty(2) == 1, isatty(1) == 1) {}

CheckProgress::CheckProgress(int fd, bool terminal, bool outputTerminal)
    : fd_(fd), terminal_(terminal), outputTerminal_(outputTerminal), started_(Clock::now())
{
}

CheckProgress::~CheckProgress() { Clear(); }

void CheckProgress::Searching(std::optional<std::int64_t> highestFound, std::uint64_t requests)
{
    if (!terminal_) return;
    Show("looking for the end of the series" +
         (highestFound ? ": " + std::to_string(*highestFound) + " exists" : std::string()) + " (" +
         Counted(requests, "request", "requests") + ")");
}

void CheckProgress::Checking(const CheckCounts& counts, std::optional<std::uint64_t> total)
{
    if (!terminal_) return;
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    const double rate = seconds > 0 ? static_cast<double>(counts.checked) / seconds : 0;
    std::string line = "checked " + std::to_string(counts.checked);
    if (total) line += " of " + std::to_string(*total);
    line += ": " + std::to_string(counts.found) + " found, " +
            std::to_string(counts.missing + counts.htmlInPlaceOfFile) + " missing, " +
            std::to_string(counts.notJudged) + " not judged; " + OneDecimal(rate) + "/s";
    if (total && rate > 0 && *total >= counts.checked)
        line += ", " + Duration(static_cast<double>(*total - counts.checked) / rate) + " left";
    Show(line);
}

void CheckProgress::Say(std::string_view message)
{
    Clear();
    Write("quorvane-list: " + std::string(message) + "\n");
}

void CheckProgress::CheckSummary(const CheckCounts& counts, std::uint64_t requests)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    Say("checked " + Counted(counts.checked, "address", "addresses") + " in " + OneDecimal(seconds) +
        " s: " + std::to_string(counts.found) + " found, " + std::to_string(counts.missing) + " missing, " +
        Counted(counts.htmlInPlaceOfFile, "HTML page", "HTML pages") + " in place of a file, " +
        std::to_string(counts.notJudged) + " not judged (" + Counted(requests, "request", "requests") + ")");
}

void CheckProgress::BeforeOutput()
{
    if (outputTerminal_) Clear();
}

void CheckProgress::Show(const std::string& line)
{
    const Clock::time_point now = Clock::now();
    // Counted from the last drawing, also when a line of its own cleared it since.
    if (lastShown_ != Clock::time_point{} && now - lastShown_ < kBetweenUpdates) return;
    lastShown_ = now;
    shown_ = true;
    // Back to the start of the line, the new text, the rest of the old one cleared.
    Write("\r" + line + "\x1b[K");
}

void CheckProgress::Clear()
{
    if (!shown_) return;
    Write("\r\x1b[K");
    shown_ = false;
}

void CheckProgress::Write(std::string_view text) const
{
    while (!text.empty()) {
        const ssize_t written = write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return; // nothing to be done about a closed standard error
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace quorvane::cli
