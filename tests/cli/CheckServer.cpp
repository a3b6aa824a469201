/*
 * Runs a Python test server as a child process and talks to it over two pipes, a command line
 * going to its standard input and an answer line coming back from its standard output. The
 * constructor starts the child and takes its ports from the first line it prints; the destructor
 * kills it. Later exchanges share one reader, which keeps unread bytes between calls, so answers
 * must be taken in the order the commands were sent. Failures are reported through GoogleTest,
 * mostly with an empty result, and the test runs on.
 */
#include "tests/cli/CheckServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#if !defined(QUORVANE_CHECK_SERVER) || !defined(QUORVANE_PYTHON3)
#error "QUORVANE_CHECK_SERVER must name tests/cli/check_server.py, QUORVANE_PYTHON3 its interpreter"
#endif

namespace quorvane::testing {

namespace {

// Longest wait for one line from the server: it answers at once, but the
// machine may be busy.
constexpr int kAnswerMilliseconds = 30000;

// Keeps empty parts: "a||b" split at "|" gives "a", "" and "b", and an empty text gives one empty
// part. The separator must not be empty, or the search would never advance.
std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos) return parts;
        from = at + separator.size();
    }
}

} // namespace

CheckServer::CheckServer(bool tls)
{
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Close-on-exec keeps the pipe ends out of the started program; the copies dup2 makes on 0 and
    // 1 do not carry the flag and stay open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    std::vector<std::string> args{QUORVANE_PYTHON3, QUORVANE_CHECK_SERVER, "--lifetime", "600"};
    if (tls) args.emplace_back("--tls");
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers lead into the strings of args, which must stay unchanged until execvp.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        execvp(argv[0], argv.data());
        // Reached only if execvp failed. _exit skips the exit handlers and stdio buffers the child
        // copied from the test process.
        _exit(127);
    }
    // The parent gives up the child's ends; while it held the writing end of out, a dead server
    // would never show as end of file in Ask.
    close(in[0]);
    close(out[1]);
    commands_ = in[1];
    answers_ = out[0];

    // "http PORT ftp PORT [https PORT]"
    std::istringstream ports(Ask(""));
    std::string word;
    int value = 0;
    while (ports >> word >> value) {
        if (word == "http") port_ = value;
        if (word == "https") tlsPort_ = value;
    }
    if (port_ == 0) ADD_FAILURE() << "the test server did not start";
}

CheckServer::~CheckServer()
{
    if (commands_ >= 0) close(commands_);
    if (answers_ >= 0) close(answers_);
    // A failed fork leaves -1 here, and kill(-1) would signal every process the user may reach.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string CheckServer::Address(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::string CheckServer::TlsAddress(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(tlsPort_) + "/" + path;
}

// An empty command sends nothing and just waits for the next line, as the constructor does for the
// ports. The time limit applies to each wait for bytes, not to the whole answer.
std::string CheckServer::Ask(const std::string& command)
{
    if (!command.empty()) {
        const std::string line = command + "\n";
        if (write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            ADD_FAILURE() << "cannot write to the test server";
            return {};
        }
    }
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            // Bytes after the newline stay for the next call: "ab\ncd" returns "ab" and keeps
            // "cd".
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd fd{answers_, POLLIN, 0};
        const int ready = poll(&fd, 1, kAnswerMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        char buffer[65536];
        // A timeout, a poll error and end of file all end up as n <= 0 and are reported alike.
        const ssize_t n = ready > 0 ? read(answers_, buffer, sizeof buffer) : 0;
        if (n <= 0) {
            ADD_FAILURE() << "no answer from the test server to '" << command << "'";
            return {};
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::map<std::string, long> CheckServer::Stats()
{
    std::map<std::string, long> stats;
    std::istringstream words(Ask("stats"));
    std::string word;
    while (words >> word) {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos) stats[word.substr(0, equals)] = std::stol(word.substr(equals + 1));
    }
    return stats;
}

std::vector<ServedRequest> CheckServer::Log()
{
    std::vector<ServedRequest> log;
    const std::string text = Ask("log");
    // Split would turn an empty log into one empty entry, which fails the field count below.
    if (text.empty()) return log;
    for (const std::string& entry : Split(text, " ;; ")) {
        const std::vector<std::string> fields = Split(entry, "|");
        if (fields.size() != 4) {
            ADD_FAILURE() << "a log entry of the test server: " << entry;
            continue;
        }
        const std::size_t space = fields[0].find(' ');
        log.push_back({fields[0].substr(0, space), fields[0].substr(space + 1), fields[1], fields[2],
                       std::stod(fields[3])});
    }
    return log;
}

void CheckServer::Reset() { EXPECT_EQ(Ask("reset"), "ok"); }

Launch ServerLaunch(std::vector<std::string> args)
{
    Launch launch(std::move(args));
    launch.unsetEnvironment = {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                               "all_proxy",  "ALL_PROXY",   "no_proxy",   "NO_PROXY"};
    return launch;
}

std::vector<long> NumbersListed(const std::string& out)
{
    std::vector<long> numbers;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t img = line.rfind("/img");
        const std::size_t end = line.rfind("_qtr.jpg");
        // The positions are unsigned, so a suffix found before the number would make the length
        // below wrap around.
        if (img == std::string::npos || end == std::string::npos || end < img + 4) {
            ADD_FAILURE() << "not a line of the series: " << line;
            continue;
        }
        // Skips the four characters of "/img": "/img007_qtr.jpg" gives "007", listed as 7 without
        // its leading zeros.
        numbers.push_back(std::stol(line.substr(img + 4, end - img - 4)));
    }
    return numbers;
}

} // namespace quorvane::testing
