// The progress line of quorvane-list on a terminal of the test's own (a
// pseudo-terminal of a given width, as stty cols sets it): what it leaves
// out to fit, how it follows a resize, and what its rate counts.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "cli/CheckProgress.h"

namespace {

using quorvane::cli::CheckCounts;
using quorvane::cli::CheckProgress;

// A pseudo-terminal of `columns` columns (0: one that does not know its
// width): the program's side, and what was written to it.
class Terminal {
public:
    explicit Terminal(unsigned short columns)
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const char* name = ptsname(master_);
        terminal_ = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal_ < 0) return;
        // Bytes pass as written.
        termios mode{};
        tcgetattr(terminal_, &mode);
        cfmakeraw(&mode);
        tcsetattr(terminal_, TCSANOW, &mode);
        Resize(columns);
    }
    ~Terminal()
    {
        if (terminal_ >= 0) close(terminal_);
        if (master_ >= 0) close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Open() const { return terminal_ >= 0; }
    int Fd() const { return terminal_; }
    void Resize(unsigned short columns) const
    {
        const winsize size{24, columns, 0, 0};
        ioctl(terminal_, TIOCSWINSZ, &size);
    }
    // What was written since the last call.
    std::string Read() const
    {
        std::string text;
        pollfd fd{master_, POLLIN, 0};
        while (poll(&fd, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    int master_ = -1;
    int terminal_ = -1;
};

// 971 of 200000 checked: 32 found, 939 missing, none not judged.
constexpr CheckCounts kCounts{971, 32, 939, 0, 0};

struct FitCase {
    unsigned short columns;
    std::string line;
};

class NarrowTerminal : public testing::TestWithParam<FitCase> {};

// The first drawing (rate 0.0/s, no time left yet): the first form that
// leaves the last column empty, what matters least left out first.
TEST_P(NarrowTerminal, LeavesOutWhatMattersLeastFirst)
{
    const FitCase& c = GetParam();
    const Terminal terminal(c.columns);
    ASSERT_TRUE(terminal.Open());
    {
        CheckProgress progress(terminal.Fd(), true, false);
        progress.Checking(kCounts, 200000);
    }
    EXPECT_EQ(terminal.Read(), "\r" + c.line + "\x1b[K\r\x1b[K");
}

INSTANTIATE_TEST_SUITE_P(
    Table, NarrowTerminal,
    testing::Values(FitCase{100, "checked 971 of 200000: 32 found, 939 missing, 0 not judged; 0.0/s"},
                    FitCase{66, "checked 971 of 200000: 32 found, 939 missing, 0 not judged; 0.0/s"},
                    FitCase{65, "checked 971 of 200000: 32 found, 939 missing, 0 not judged"},
                    FitCase{60, "checked 971 of 200000: 32 found, 939 missing, 0 not judged"},
                    FitCase{50, "checked 971 of 200000: 32 found, 939 missing"},
                    FitCase{40, "checked 971 of 200000: 32 found"}, FitCase{25, "checked 971 of 200000"},
                    FitCase{12, "checked 971"}, FitCase{1, ""}),
    [](const testing::TestParamInfo<FitCase>& info) {
        return std::to_string(info.param.columns) + "Columns";
    });

// A terminal that does not know its width: COLUMNS, else 80.
TEST(NarrowTerminalOfUnknownWidth, TakesColumnsFromTheEnvironment)
{
    const char* before = std::getenv("COLUMNS");
    const std::string saved = before != nullptr ? before : "";
    for (const char* columns : {static_cast<const char*>("40"), static_cast<const char*>(nullptr)}) {
        if (columns != nullptr) {
            setenv("COLUMNS", columns, 1);
        } else {
            unsetenv("COLUMNS");
        }
        const Terminal terminal(0);
        ASSERT_TRUE(terminal.Open());
        {
            CheckProgress progress(terminal.Fd(), true, false);
            progress.Checking(kCounts, 200000);
        }
        EXPECT_EQ(terminal.Read(), columns != nullptr
                                       ? "\rchecked 971 of 200000: 32 found\x1b[K\r\x1b[K"
                                       : "\rchecked 971 of 200000: 32 found, 939 missing, 0 not judged; "
                                         "0.0/s\x1b[K\r\x1b[K");
    }
    if (before != nullptr) {
        setenv("COLUMNS", saved.c_str(), 1);
    } else {
        unsetenv("COLUMNS");
    }
}

TEST(NarrowTerminal, TheSearchLeavesOutTheRequestsFirst)
{
    const Terminal terminal(50);
    ASSERT_TRUE(terminal.Open());
    {
        CheckProgress progress(terminal.Fd(), true, false);
        progress.Searching(std::string("15"), 12);
    }
    EXPECT_EQ(terminal.Read(), "\rlooking for the end of the series: 15 exists\x1b[K\r\x1b[K");
}

// A value written with wide characters (a date laid out as 2024年03月05日)
// takes two columns for each of them: the form drawn still leaves the last
// column empty.
TEST(NarrowTerminal, AWideCharacterTakesTwoColumns)
{
    const std::string looking = "looking for the end of the series";
    const std::string exists = looking + ": 2024年03月05日 exists"; // 56 columns
    const std::string counted = exists + " (12 requests)";
    const std::vector<std::pair<unsigned short, std::string>> widths{
        {71, counted}, {70, exists}, {57, exists}, {56, looking}};
    for (const auto& [columns, line] : widths) {
        const Terminal terminal(columns);
        ASSERT_TRUE(terminal.Open());
        {
            CheckProgress progress(terminal.Fd(), true, false);
            progress.Searching(std::string("2024年03月05日"), 12);
        }
        EXPECT_EQ(terminal.Read(), "\r" + line + "\x1b[K\r\x1b[K") << columns << " columns";
    }
}

// A resized terminal (SIGWINCH) gets the line again at once, at its new
// width, without waiting for the next answer.
TEST(NarrowTerminal, AResizeDrawsTheLineAgainAtOnce)
{
    const Terminal terminal(100);
    ASSERT_TRUE(terminal.Open());
    CheckProgress progress(terminal.Fd(), true, false);
    progress.Checking(kCounts, 200000);
    EXPECT_EQ(terminal.Read(), "\rchecked 971 of 200000: 32 found, 939 missing, 0 not judged; 0.0/s\x1b[K");
    terminal.Resize(40);
    raise(SIGWINCH);
    EXPECT_EQ(terminal.Read(), "\rchecked 971 of 200000: 32 found\x1b[K");
    // Once the line is cleared for a line of its own, a resize draws nothing.
    progress.Say("a line of its own");
    EXPECT_EQ(terminal.Read(), "\r\x1b[Kquorvane-list: a line of its own\n");
    terminal.Resize(30);
    raise(SIGWINCH);
    EXPECT_EQ(terminal.Read(), "");
}

// The rate counts from the first address checked: the search for a series'
// end before it (here a second and a half) takes no part. Measured against
// the test's own clock around the calls, which holds the time the line
// counts.
TEST(ProgressRate, LeavesOutTheSearchBeforeTheChecking)
{
    const Terminal terminal(200);
    ASSERT_TRUE(terminal.Open());
    CheckProgress progress(terminal.Fd(), true, false);
    progress.Searching(std::nullopt, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto first = std::chrono::steady_clock::now();
    progress.Checking(CheckCounts{}, 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    progress.Checking(CheckCounts{100, 100, 0, 0, 0}, 1000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
    const std::string text = terminal.Read();
    const std::size_t draw = text.rfind("\rchecked 100 of 1000: 100 found, 0 missing, 0 not judged; ");
    ASSERT_NE(draw, std::string::npos) << text;
    const double rate = std::stod(text.substr(text.find("; ", draw) + 2));
    EXPECT_GE(rate, 100 / seconds - 0.05) << text;
}

} // namespace
