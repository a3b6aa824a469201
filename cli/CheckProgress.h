// What quorvane-list says on standard error while it asks a server: on a
// terminal, one line that is redrawn at most ten times a second; elsewhere
// nothing but the lines of their own (an address not judged, the first pause
// a server asks for, a summary).
//
// The line never wraps: it is kept within the terminal's width, asked at
// each drawing, by leaving out what matters least first (the rate, then the
// addresses not judged, the missing ones, the time left, the found ones),
// and cut as a last resort; a resized terminal (SIGWINCH) gets it drawn again
// at once at its new width. A signal that ends the run (Ctrl+C) clears it
// first, so that the shell's prompt starts on a clean line.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::cli {

struct CheckCounts {
    std::uint64_t checked = 0;
    std::uint64_t found = 0;
    std::uint64_t missing = 0;
    /// HTML pages in place of a file: missing, and counted apart.
    std::uint64_t htmlInPlaceOfFile = 0;
    std::uint64_t notJudged = 0;
};

/// `count` and the noun that goes with it: "1 request", "2 requests".
std::string Counted(std::uint64_t count, std::string_view one, std::string_view several);

class CheckProgress {
public:
    /// Standard error; the progress line only where it is a terminal.
    CheckProgress();
    /// `outputTerminal`: the list goes to the same terminal, below the line.
    CheckProgress(int fd, bool terminal, bool outputTerminal);
    ~CheckProgress();
    CheckProgress(const CheckProgress&) = delete;
    CheckProgress& operator=(const CheckProgress&) = delete;

    /// While the end (or the `start`) of a series is looked for: the value
    /// nearest to it known to exist, as the series writes it, if one is, and
    /// the requests so far.
    void Searching(const std::optional<std::string>& found, std::uint64_t requests, bool start = false);
    /// While the addresses of the list are checked. The rate and the time
    /// left count from the first call: the search for a series' end before
    /// it is not part of them.
    void Checking(const CheckCounts& counts, std::optional<std::uint64_t> total);
    /// "quorvane-list: MESSAGE" on a line of its own, below the progress line.
    void Say(std::string_view message);
    /// A server answered `status` (429 or 503) for `address` and is left
    /// alone for `seconds`, as its Retry-After asked (`asked`) or for want of
    /// one. Said once in a run, on a terminal or not: the later pauses are
    /// waited for without a word.
    void Paused(std::string_view address, int status, double seconds, bool asked);
    /// The closing line of a check: the time and `requests` are those of the
    /// whole run, the search for a series' end included.
    void CheckSummary(const CheckCounts& counts, std::uint64_t requests);
    /// Before lines of the list go out: where they go to the terminal too,
    /// the progress line makes room for them and is drawn again later.
    void BeforeOutput();

private:
    /// Draws the first of `forms` (the line, then ever shorter forms of it)
    /// that fits the terminal, or the last one cut to fit.
    void Show(const std::vector<std::string>& forms);
    void Clear();
    void Write(std::string_view text) const;

    int fd_;
    bool terminal_;
    bool outputTerminal_;
    bool shown_ = false;
    bool pauseSaid_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastShown_{};
    // When the checking began (the first Checking), and how many were
    // checked then: those known from the search, answered without a request.
    std::optional<std::chrono::steady_clock::time_point> checkingStarted_;
    std::uint64_t checkedBefore_ = 0;
};

} // namespace quorvane::cli
