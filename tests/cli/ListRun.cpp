/*
 * Runs a program as a child process for the tests, collects its output and exit, and offers
 * helpers for files, terminals and waiting. A Launch describes the run: Start sets up the
 * descriptors, arguments and environment, forks, applies the limits, signals and identity asked
 * for, and executes the program. Finish then drains both streams and reaps the child. RunList
 * joins the two, while a test that must act on a running program calls Start itself, polls with
 * WaitUntil, and hands the same pid and descriptors to Finish.
 */
#include "tests/cli/ListRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#ifndef QUORVANE_LIST_PATH
#error "QUORVANE_LIST_PATH must name the quorvane-list executable"
#endif

namespace quorvane::testing {

namespace {

#if defined(__x86_64__) || defined(__aarch64__)
// Makes every open with O_TMPFILE fail with EOPNOTSUPP from here on, as on a
// file system that has no unnamed files (a seccomp filter, kept across exec).
bool RefuseUnnamedFiles()
{
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#else
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif
    // The flag bit of O_TMPFILE without the O_DIRECTORY it carries.
    constexpr std::uint32_t kTmpfileBit = O_TMPFILE & ~O_DIRECTORY;
    // Jump counts are relative to the next instruction. A matching architecture skips the kill; a
    // call other than openat skips three instructions, to ALLOW; an openat without the flag skips
    // one, past the EOPNOTSUPP. BPF_JSET is true when any bit is shared, so leaving O_DIRECTORY in
    // the mask would make ordinary directory opens fail too.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        // The low half of the flags argument (little-endian).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // The kernel takes a filter from an unprivileged process only once no_new_privs is set, so
    // that call comes first.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}
#else
// Elsewhere the request cannot be met, and Start's child exits with 126 rather than run without
// the filter.
bool RefuseUnnamedFiles() { return false; }
#endif

} // namespace

std::string ReadAll(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // Keeps the set-user-ID, set-group-ID and sticky bits beside the nine permission bits. After a
    // failed stat the zeroed struct gives 0.
    return st.st_mode & 07777;
}

std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The environment the program gets: the test's own, less the names to
// unset, plus the settings.
std::vector<std::string> EnvironmentFor(const Launch& launch)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (std::find(launch.unsetEnvironment.begin(), launch.unsetEnvironment.end(), name) ==
            launch.unsetEnvironment.end())
            environment.push_back(text);
    }
    // The settings are appended without a search for an earlier entry: to replace an inherited
    // variable, name it in unsetEnvironment as well.
    environment.insert(environment.end(), launch.setEnvironment.begin(), launch.setEnvironment.end());
    return environment;
}

// A pseudo-terminal of `columns` columns, as stty cols sets them: the read
// end for the test in `pair[0]`, the terminal for the program in `pair[1]`.
bool OpenTerminal(int pair[2], unsigned short columns)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    const char* name = ptsname(master);
    const int terminal = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) return false;
    // Bytes pass as written: no CR put before each LF.
    termios mode{};
    if (tcgetattr(terminal, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(terminal, TCSANOW, &mode);
    }
    const winsize size{24, columns, 0, 0};
    // A column count of 0 leaves the terminal's size as the system made it.
    if (columns != 0 && ioctl(terminal, TIOCSWINSZ, &size) != 0) return false;
    pair[0] = master;
    pair[1] = terminal;
    return true;
}

pid_t Start(const Launch& launch, int& outFd, int& errFd)
{
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (launch.errorOnTerminal) {
        if (!OpenTerminal(err, launch.terminalColumns))
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    } else if (pipe(err) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
    }
    if (launch.output == Output::Captured || launch.output == Output::ClosedPipe) {
        if (pipe(out) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
        if (launch.output == Output::ClosedPipe) {
            // With the read end closed before the fork no reader exists, so the program's first
            // write meets SIGPIPE, or EPIPE if that signal is ignored.
            close(out[0]);
            out[0] = -1;
        }
    } else {
        out[1] = open(launch.output == Output::DevFull ? "/dev/full" : "/dev/null", O_WRONLY);
    }

    // Everything that allocates is done before the fork. argv and envp point into these strings,
    // which must stay unchanged until execve.
    std::vector<std::string> argStrings = launch.command;
    if (argStrings.empty()) argStrings.emplace_back(QUORVANE_LIST_PATH);
    argStrings.insert(argStrings.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    argv.reserve(argStrings.size() + 1);
    for (std::string& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = EnvironmentFor(launch);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (out[0] >= 0) close(out[0]);
        close(err[0]);
        close(out[1]);
        close(err[1]);
        ::umask(launch.umask);
        const rlimit fileSize{launch.fileSizeLimit, launch.fileSizeLimit};
        // The soft limit sends SIGXCPU and the hard one kills: with cpuSeconds at 10, at 10 and 15
        // seconds of processor time.
        const rlimit cpu{launch.cpuSeconds, launch.cpuSeconds + 5};
        const rlimit noCore{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0 ||
            setrlimit(RLIMIT_CORE, &noCore) != 0)
            _exit(126);
        // Every signal as a shell's foreground job has it, whatever this
        // test runs under (a background job ignores SIGINT and SIGQUIT).
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
        // Must follow the loop, which would set SIGPIPE back to its default. An ignored signal
        // stays ignored across execve.
        if (launch.pipeSignalIgnored) ::signal(SIGPIPE, SIG_IGN);
        if (launch.withoutUnnamedFiles && !RefuseUnnamedFiles()) _exit(126);
        // Groups go before the user: after setuid the process no longer has the right to change
        // them.
        if (launch.asNobody && (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0))
            _exit(126);
        // Entered under the final identity, so that user needs access to the folder.
        if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(127);
        // execve does not search PATH, so the command's first word must be a path; a relative one
        // is resolved from the new working directory.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, Finish would never see the end of that stream.
    close(out[1]);
    close(err[1]);
    // Stays -1 unless the output is captured, which tells Finish to poll the error stream alone.
    outFd = out[0];
    errFd = err[0];
    return pid;
}

// Reads both streams as they fill: draining one first could leave the child blocked on the other's
// full pipe. Closes both descriptors at their end, then reaps the pid.
Outcome Finish(pid_t pid, int outFd, int errFd)
{
    Outcome outcome;
    std::vector<pollfd> fds;
    if (outFd >= 0) fds.push_back({outFd, POLLIN, 0});
    fds.push_back({errFd, POLLIN, 0});
    while (!fds.empty()) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            break;
        }
        for (auto it = fds.begin(); it != fds.end();) {
            if (it->revents == 0) {
                ++it;
                continue;
            }
            char buffer[65536];
            const ssize_t n = read(it->fd, buffer, sizeof buffer);
            if (n > 0) {
                (it->fd == outFd ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(n));
                ++it;
            } else {
                // A pipe ends with 0, but a pseudo-terminal whose last user has closed it gives -1
                // with EIO, so both count as the end.
                close(it->fd);
                it = fds.erase(it);
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

Outcome RunList(const Launch& launch)
{
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(launch, outFd, errFd);
    return Finish(pid, outFd, errFd);
}

Outcome RunList(std::vector<std::string> args) { return RunList(Launch(std::move(args))); }

std::string DefaultLines(int first, int last, const std::string& lineEnd)
{
    std::string text;
    for (int n = first; n <= last; ++n)
        text += "http://www.example.com/pic/gallery1/img" + std::to_string(n) + "_qtr.jpg" + lineEnd;
    return text;
}

bool IsWritingAFile(pid_t pid, const fs::path& dir)
{
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    // The closing slash keeps a sibling such as "/tmp/ab" from matching "/tmp/a".
    const std::string inDir = dir.string() + "/";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fds, ec)) {
        // An unnamed file shows as "<dir>/#<inode> (deleted)".
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (ec || target.string().rfind(inDir, 0) != 0) continue;
        struct stat st {};
        // stat goes through the /proc link to the open file itself, so it works for a file without
        // a name. Size 0 does not count: something must have been written.
        if (stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return true;
    }
    return false;
}

bool IsWaitingForAReader(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(in, where);
    // The kernel function in which opening a FIFO sleeps until its other end is opened. If the
    // process is gone the line is empty and the answer is false.
    return where == "wait_for_partner";
}

bool WaitUntil(const std::function<bool()>& ready, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the deadline, so it is tried at least once even with 0
    // seconds.
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void QuorvaneList::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "quorvane-list-test.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

void QuorvaneList::TearDown()
{
    // The error_code overload does not throw, so a failed removal does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

} // namespace quorvane::testing
