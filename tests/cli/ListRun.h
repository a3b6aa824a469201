// Runs the built quorvane-list as a process, in the conditions a test sets
// up (where its output goes, limits, signals, the user it runs as), and
// collects what it writes and how it ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace quorvane::testing {

namespace fs = std::filesystem;

// Where the program's standard output goes.
enum class Output {
    Captured,   // a pipe the test reads to the end
    DevFull,    // /dev/full: every write fails with ENOSPC
    ClosedPipe, // a pipe whose read end is already closed
    DevNull,
};

struct Launch {
    explicit Launch(std::vector<std::string> arguments) : args(std::move(arguments)) {}
    std::vector<std::string> args;
    /// Run in place of the built quorvane-list, with `args` after it: a copy
    /// of the program elsewhere, or a command that starts it (an absolute
    /// path first).
    std::vector<std::string> command;
    Output output = Output::Captured;
    std::string workingDirectory; // empty: the test's own
    /// As `ulimit -f` sets it: past it the kernel sends SIGXFSZ.
    rlim_t fileSizeLimit = RLIM_INFINITY;
    /// A guard, not a measure: a run that loops for ever ends with SIGXCPU.
    rlim_t cpuSeconds = 60;
    mode_t umask = 022;
    /// Started with SIGPIPE ignored, as some callers leave it.
    bool pipeSignalIgnored = false;
    /// On a file system without unnamed files: opening with O_TMPFILE
    /// fails with EOPNOTSUPP.
    bool withoutUnnamedFiles = false;
    /// Run as the user nobody (needs root to switch).
    bool asNobody = false;
    /// Standard error on a terminal (a pseudo-terminal the test reads), of
    /// this many columns (0: one that does not know its width).
    bool errorOnTerminal = false;
    unsigned short terminalColumns = 0;
    /// Taken out of the environment, then added ("NAME=VALUE").
    std::vector<std::string> unsetEnvironment;
    std::vector<std::string> setEnvironment;
};

struct Outcome {
    int exitStatus = -1; // -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

/// The user and group ids of nobody.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

std::string ReadAll(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& content);
mode_t ModeOf(const fs::path& path);
std::vector<std::string> Entries(const fs::path& dir);

/// Starts quorvane-list; `outFd`/`errFd` receive the read ends of captured
/// streams, or -1.
pid_t Start(const Launch& launch, int& outFd, int& errFd);
/// Reads both captured streams to their end, then waits for the process.
Outcome Finish(pid_t pid, int outFd, int errFd);
Outcome RunList(const Launch& launch);
Outcome RunList(std::vector<std::string> args);

/// Whether the running process has a file in `dir` open whose size is above
/// zero (through /proc): the list is being written there, named or not.
bool IsWritingAFile(pid_t pid, const fs::path& dir);

/// Whether the running process waits in the open of a FIFO for its reader
/// (through /proc: the kernel's "wait_for_partner").
bool IsWaitingForAReader(pid_t pid);

/// Waits up to `seconds` for `ready` to hold; whether it came to hold.
bool WaitUntil(const std::function<bool()>& ready, int seconds = 10);

/// The default lines for the numbers first to last.
std::string DefaultLines(int first, int last, const std::string& lineEnd = "\r\n");

// Each test gets an empty folder of its own for the files it writes.
class QuorvaneList : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    fs::path dir_;
};

} // namespace quorvane::testing
