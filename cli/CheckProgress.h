// What quorvane-list says on standard error while it asks a server: on a
// terminal, one line that is redrawn at most ten times a second; elsewhere
// nothing but the lines of their own (an address not judged, a summary).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::cli {

struct CheckCounts {
    std::uint64_t checked = 0;
    std::uint64_t found = 0;
    std::uint64_t missing = 0;
    /// HTML pages in place of a file: missing, and counted apart.
    std::uint64_t htmlInPlaceOfFile = 0;
    std::uint64_t notJudged = 0;
};

class CheckProgress {
public:
    /// Standard error; the progress line only where it is a terminal.
    CheckProgress();
    /// `outputTerminal`: the list goes to the same terminal, below the line.
    CheckProgress(int fd, bool terminal, bool outputTerminal);
    ~CheckProgress();
    CheckProgress(const CheckProgress&) = delete;
    CheckProgress& operator=(const CheckProgress&) = delete;

    /// While the end of a series is looked for: the highest number known to
    /// exist, if one is, and the requests so far.
    void Searching(std::optional<std::int64_t> highestFound, std::uint64_t requests);
    /// While the addresses of the list are checked.
    void Checking(const CheckCounts& counts, std::optional<std::uint64_t> total);
    /// "quorvane-list: MESSAGE" on a line of its own, below the progress line.
    void Say(std::string_view message);
    /// The closing line of a check.
    void CheckSummary(const CheckCounts& counts, std::uint64_t requests);
    /// Before lines of the list go out: where they go to the terminal too,
    /// the progress line makes room for them and is drawn again later.
    void BeforeOutput();

private:
    void Show(const std::string& line);
    void Clear();
    void Write(std::string_view text) const;

    int fd_;
    bool terminal_;
    bool outputTerminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastShown_{};
};

} // namespace quorvane::cli
