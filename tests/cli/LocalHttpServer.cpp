/*
 * Answers HTTP requests on the loopback address from a thread of its own, and runs other programs
 * while collecting what they print. The constructor opens the listening socket and starts the
 * thread, which takes one connection at a time, reads its request, records the target, replies and
 * closes. The targets are shared with the test's thread under a mutex, and an atomic flag asks the
 * loop to end before the destructor joins it. Running a command needs no server: it forks, reads
 * the child's output through a pipe, then reaps the child.
 */
#include "tests/cli/LocalHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane::testing {

namespace {

// Bounds of one server's life: requests served and seconds alive.
constexpr int kMostRequests = 5000;
constexpr auto kLongestLife = std::chrono::minutes(3);
// How long one connection may take to send its request.
constexpr int kRequestMilliseconds = 5000;

// A send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a client that hung up
// into an error return, where SIGPIPE would end the whole test program.
void WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The value of the header `name` (of any case) in a request, or nothing.
std::optional<std::string> HeaderOf(const std::string& request, const std::string& name)
{
    // Starting at the first line break skips the request line. The colon must stand exactly at the
    // name's length, so "Referer-X: a" does not match "Referer". The first match wins.
    for (std::size_t line = request.find("\r\n"); line != std::string::npos && line + 2 < request.size();
         line = request.find("\r\n", line + 2)) {
        const std::size_t start = line + 2;
        const std::size_t end = request.find("\r\n", start);
        const std::string header = request.substr(start, end - start);
        const std::size_t colon = header.find(':');
        if (colon == std::string::npos || colon != name.size() ||
            strncasecmp(header.c_str(), name.c_str(), name.size()) != 0)
            continue;
        std::string value = header.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        return value;
    }
    return std::nullopt;
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    // Started last, so the thread finds the listener and the port already set.
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    // The order matters: the thread still polls the listener until it is joined, so the descriptor
    // is closed only afterwards.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
}

std::string LocalHttpServer::Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LocalHttpServer::Targets()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
}

void LocalHttpServer::Serve()
{
    const auto end = std::chrono::steady_clock::now() + kLongestLife;
    for (int served = 0; served < kMostRequests && !stop_ && std::chrono::steady_clock::now() < end;) {
        pollfd waiting{listener_, POLLIN, 0};
        // The short wait bounds how long a stop goes unnoticed while idle: about 50 ms. A wait
        // without a connection does not count as served.
        if (poll(&waiting, 1, 50) <= 0) continue;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        close(connection);
        ++served;
    }
}

void LocalHttpServer::Answer(int connection)
{
    std::string request;
    char buffer[4096];
    // The blank line ends the headers; a body is not waited for. The size bound stops a request
    // that never sends one.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd readable{connection, POLLIN, 0};
        if (poll(&readable, 1, kRequestMilliseconds) <= 0) return;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t methodEnd = request.find(' ');
    const std::size_t targetEnd = request.find(' ', methodEnd + 1);
    if (methodEnd == std::string::npos || targetEnd == std::string::npos) return;
    const std::string method = request.substr(0, methodEnd);
    const std::string target = request.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    {
        // Recorded before the reply goes out, so a client that has its answer finds its target
        // listed, a refused one included. The lock is released before sending.
        const std::lock_guard<std::mutex> lock(mutex_);
        targets_.push_back(target);
    }
    const auto has = [&](const std::string& name, const std::string& value) {
        // A header that is absent gives an empty optional, which equals no string, so it counts as
        // a mismatch.
        return HeaderOf(request, name) == value;
    };
    bool allowed = true;
    if (target.starts_with("/need-referer/")) allowed = has("Referer", Origin() + "/gallery.html");
    if (target.starts_with("/need-header/")) allowed = has("X-Token", "s3cret") && has("Cookie", "id=42");
    if (target.starts_with("/need-agent/")) allowed = has("User-Agent", "Test Reader/1.0");
    const std::string body = allowed ? target + "\n" : "forbidden\n";
    std::string answer = std::string(allowed ? "HTTP/1.1 200 OK" : "HTTP/1.1 403 Forbidden") +
                         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n";
    // A HEAD reply keeps the Content-Length of the body it leaves out: "/a.jpg" announces 7, its
    // six characters and the line feed.
    if (method != "HEAD") answer += body;
    WriteAll(connection, answer);
}

CommandResult RunCommand(const std::vector<std::string>& args, const std::string& workingDirectory,
                         int seconds)
{
    CommandResult result;
    int out[2];
    // Both ends close on exec; only the copy that dup2 puts on descriptor 1 stays open in the
    // program.
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    // The argument array is built before the fork: another thread may hold the allocator's lock at
    // that moment, and the child could then wait for it for ever.
    std::vector<std::string> strings = args;
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (std::string& arg : strings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // Without this the parent would itself hold a write end, and read would never report the end
    // of the output.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
            // What was read so far is kept; a child ended this way leaves the exit status at -1.
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.out.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool HaveProgram(const std::string& name)
{
    // The name travels as the script's $0 and not as part of its text, so the shell does not
    // interpret blanks or quotes in it.
    return RunCommand({"sh", "-c", "command -v \"$0\" >/dev/null", name}).exitStatus == 0;
}

} // namespace quorvane::testing
