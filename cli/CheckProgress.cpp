#include "cli/CheckProgress.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "cli/Signals.h"
#include "cli/TerminalColumns.h"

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

std::string OneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// `head`, then the parts of each group that are there: "HEAD: A, B; C, D".
std::string Joined(std::string head, const std::vector<std::vector<std::string>>& groups)
{
    const char* before = ": ";
    for (const std::vector<std::string>& group : groups) {
        if (group.empty()) continue;
        head += before;
        for (std::size_t i = 0; i < group.size(); ++i) head += (i == 0 ? "" : ", ") + group[i];
        before = "; ";
    }
    return head;
}

// ---- The line as the signal handlers see it ---------------------------------------------
//
// A handler may only make async-signal-safe calls, and may run on another
// thread than the one that draws (libcurl's name resolver has threads of its
// own), so what it needs stands in fixed storage, owned by one side at a
// time through `g_owner`: the drawing thread takes it with the signals
// blocked on that thread (so that no handler runs there meanwhile), a
// handler on another thread waits for it.

constexpr std::size_t kMostForms = 8;
constexpr std::size_t kLongestForm = 1024;

enum Owner : int { kNobody = 0, kDrawing = 1, kHandler = 2 };
std::atomic<int> g_owner{kNobody};
static_assert(std::atomic<int>::is_always_lock_free);

struct DrawnLine {
    int fd = -1;
    int fallbackColumns = 80;
    bool shown = false;
    std::size_t count = 0;
    std::size_t lengths[kMostForms]{};
    char forms[kMostForms][kLongestForm]{};
    // The columns of the character that begins at each byte of a form (0
    // inside one), measured when the form is set: a handler cannot measure.
    unsigned char columns[kMostForms][kLongestForm]{};
};
DrawnLine g_line;

// The actions the handlers took the place of, put back when the line goes.
struct sigaction g_previous[NSIG];
bool g_replaced[NSIG]{};
bool g_installed = false;

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return; // nothing to be done about a closed standard error
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// The terminal's width, asked now; the fallback where it does not know.
int Columns(int fd, int fallback)
{
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return fallback;
}

// The columns form `form` of g_line takes on the terminal.
std::size_t Width(std::size_t form)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < g_line.lengths[form]; ++i) width += g_line.columns[form][i];
    return width;
}

// The bytes of the longest start of form `form` of g_line that takes at
// most `room` columns, ending between two characters.
std::size_t Fitting(std::size_t form, std::size_t room)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < g_line.lengths[form]; ++i) {
        const unsigned char columns = g_line.columns[form][i];
        if (columns > 0 && width + columns > room) return i;
        width += columns;
    }
    return g_line.lengths[form];
}

// Draws g_line, whose owner the caller is: back to the start of the line,
// the first form that fits, the rest of the old line cleared. The last
// column stays empty: a character there would leave the cursor waiting to
// wrap, and the clearing would take that character with it.
void DrawLine()
{
    if (g_line.count == 0) return;
    const auto room = static_cast<std::size_t>(Columns(g_line.fd, g_line.fallbackColumns) - 1);
    std::size_t form = 0;
    while (form + 1 < g_line.count && Width(form) > room) ++form;
    const std::size_t length = Fitting(form, room);
    // Erase in Line: from the cursor to the end of the line.
    constexpr char kClearRest[] = {'\x1b', '[', 'K'};
    char text[1 + kLongestForm + sizeof kClearRest];
    text[0] = '\r';
    std::memcpy(text + 1, g_line.forms[form], length);
    std::memcpy(text + 1 + length, kClearRest, sizeof kClearRest);
    WriteAll(g_line.fd, text, 1 + length + sizeof kClearRest);
    g_line.shown = true;
}

void ClearLine()
{
    if (!g_line.shown) return;
    WriteAll(g_line.fd, "\r\x1b[K", 4);
    g_line.shown = false;
}

// SIGWINCH: the line at the terminal's new width, at once. Where the
// drawing thread holds the line it is drawing it, and asks the width itself.
extern "C" void RedrawAtNewWidth(int)
{
    const int savedErrno = errno;
    int nobody = kNobody;
    if (g_owner.compare_exchange_strong(nobody, kHandler)) {
        if (g_line.shown) DrawLine();
        g_owner.store(kNobody);
    }
    errno = savedErrno;
}

// A signal that ends the run: the line cleared, then the signal's own
// action (which ends the process). The line stays held, so that nothing
// draws it again meanwhile.
extern "C" void ClearAndEnd(int signal)
{
    const int savedErrno = errno;
    // The drawing thread lets go within one write; a handler that holds it
    // already (another signal, on another thread) clears it itself.
    for (int tries = 0; tries < 100000; ++tries) {
        int nobody = kNobody;
        if (g_owner.compare_exchange_strong(nobody, kHandler)) {
            ClearLine();
            break;
        }
        if (nobody == kHandler) break;
        sched_yield();
    }
    sigaction(signal, &g_previous[signal], nullptr);
    raise(signal); // taken once this handler returns
    errno = savedErrno;
}

// The signals whose handlers read g_line.
sigset_t HandledSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

// Holds g_line for the drawing thread, as long as it lives.
class LineHeld {
public:
    LineHeld()
    {
        const sigset_t handled = HandledSignals();
        pthread_sigmask(SIG_BLOCK, &handled, &previousMask_);
        int nobody = kNobody;
        while (!g_owner.compare_exchange_weak(nobody, kDrawing)) {
            nobody = kNobody;
            sched_yield();
        }
    }
    ~LineHeld()
    {
        g_owner.store(kNobody);
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    }
    LineHeld(const LineHeld&) = delete;
    LineHeld& operator=(const LineHeld&) = delete;

private:
    sigset_t previousMask_{};
};

void Replace(int signal, void (*handler)(int))
{
    struct sigaction current {};
    // A signal the process ignores stays ignored (nohup, a background job).
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction mine {};
    mine.sa_handler = handler;
    mine.sa_mask = HandledSignals();
    mine.sa_flags = SA_RESTART;
    if (sigaction(signal, &mine, &g_previous[signal]) == 0) g_replaced[signal] = true;
}

// Where COLUMNS names a width, that one; else 80.
int ColumnsFromTheEnvironment()
{
    const char* text = std::getenv("COLUMNS");
    int columns = 0;
    if (text == nullptr) return 80;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, columns);
    return error == std::errc() && stop == end && columns > 0 ? columns : 80;
}

} // namespace

std::string Counted(std::uint64_t count, std::string_view one, std::string_view several)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : several);
}

CheckProgress::CheckProgress() : CheckProgress(2, isatty(2) == 1, isatty(1) == 1) {}

CheckProgress::CheckProgress(int fd, bool terminal, bool outputTerminal)
    : fd_(fd), terminal_(terminal && !g_installed), outputTerminal_(outputTerminal), started_(Clock::now())
{
    if (!terminal_) return;
    {
        const LineHeld held;
        g_line = DrawnLine{};
        g_line.fd = fd_;
        g_line.fallbackColumns = ColumnsFromTheEnvironment();
    }
    g_installed = true;
    Replace(SIGWINCH, RedrawAtNewWidth);
    for (const int signal : kEndingSignals) Replace(signal, ClearAndEnd);
}

CheckProgress::~CheckProgress()
{
    Clear();
    if (!terminal_) return;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!g_replaced[signal]) continue;
        sigaction(signal, &g_previous[signal], nullptr);
        g_replaced[signal] = false;
    }
    g_installed = false;
}

void CheckProgress::Searching(const std::optional<std::string>& found, std::uint64_t requests, bool start)
{
    if (!terminal_) return;
    const std::string looking =
        std::string("looking for the ") + (start ? "start" : "end") + " of the series";
    const std::string exists = found ? ": " + *found + " exists" : std::string();
    Show({looking + exists + " (" + Counted(requests, "request", "requests") + ")", looking + exists,
          looking});
}

void CheckProgress::Checking(const CheckCounts& counts, std::optional<std::uint64_t> total)
{
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    if (!checkingStarted_) {
        checkingStarted_ = now;
        checkedBefore_ = counts.checked;
    }
    const double seconds = std::chrono::duration<double>(now - *checkingStarted_).count();
    const double rate = seconds > 0 ? static_cast<double>(counts.checked - checkedBefore_) / seconds : 0;

    std::string checked = "checked " + std::to_string(counts.checked);
    if (total) checked += " of " + std::to_string(*total);
    std::vector<std::string> answers{std::to_string(counts.found) + " found",
                                     std::to_string(counts.missing + counts.htmlInPlaceOfFile) + " missing",
                                     std::to_string(counts.notJudged) + " not judged"};
    std::vector<std::string> time{OneDecimal(rate) + "/s"};
    if (total && rate > 0 && *total >= counts.checked)
        time.push_back(Duration(static_cast<double>(*total - counts.checked) / rate) + " left");

    // What matters least goes first: the rate (the time left says more),
    // the addresses not judged (each is said on a line of its own), the
    // missing ones, the time left, the found ones.
    std::vector<std::string> forms{Joined(checked, {answers, time})};
    time.erase(time.begin());
    forms.push_back(Joined(checked, {answers, time}));
    answers.pop_back();
    forms.push_back(Joined(checked, {answers, time}));
    answers.pop_back();
    forms.push_back(Joined(checked, {answers, time}));
    forms.push_back(Joined(checked, {answers}));
    forms.push_back(checked);
    Show(forms);
}

void CheckProgress::Say(std::string_view message)
{
    const std::string line = "quorvane-list: " + std::string(message) + "\n";
    if (!terminal_) return Write(line);
    const LineHeld held;
    ClearLine();
    shown_ = false;
    Write(line);
}

void CheckProgress::Paused(std::string_view address, int status, double seconds, bool asked)
{
    if (pauseSaid_) return;
    pauseSaid_ = true;
    const std::string code = "HTTP " + std::to_string(status);
    Say(std::string(address) + ": " + code +
        (asked ? ", asked to come back after " + Duration(seconds) + ": waiting"
               : " without a Retry-After: waiting " + Duration(seconds)) +
        " before the next request");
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

void CheckProgress::Show(const std::vector<std::string>& forms)
{
    const Clock::time_point now = Clock::now();
    // Counted from the last drawing, also when a line of its own cleared it since.
    if (lastShown_ != Clock::time_point{} && now - lastShown_ < kBetweenUpdates) return;
    lastShown_ = now;
    shown_ = true;
    // Each form ended between two characters, and measured before the line
    // is held.
    std::vector<std::string_view> kept;
    std::vector<std::vector<unsigned char>> columns;
    for (const std::string& form : forms) {
        if (kept.size() == kMostForms) break;
        std::size_t length = std::min(form.size(), kLongestForm);
        while (length < form.size() && length > 0 &&
               (static_cast<unsigned char>(form[length]) & 0xC0) == 0x80)
            --length;
        kept.emplace_back(form.data(), length);
        columns.push_back(CharacterColumns(kept.back()));
    }
    const LineHeld held;
    g_line.count = kept.size();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        std::memcpy(g_line.forms[i], kept[i].data(), kept[i].size());
        std::memcpy(g_line.columns[i], columns[i].data(), kept[i].size());
        g_line.lengths[i] = kept[i].size();
    }
    DrawLine();
}

void CheckProgress::Clear()
{
    if (!shown_) return;
    shown_ = false;
    const LineHeld held;
    ClearLine();
}

void CheckProgress::Write(std::string_view text) const { WriteAll(fd_, text.data(), text.size()); }

} // namespace quorvane::cli
