// A small HTTP server on 127.0.0.1 for the tests that hand quorvane-list's
// lists to real downloaders: every GET is answered 200 with the request
// target (as sent, query included) and a line feed as its body, so a file
// that arrives shows which address filled it. Three folders answer 403
// unless the request carries what a picture host may ask for:
// /need-referer/ "Referer: ORIGIN/gallery.html", /need-header/
// "X-Token: s3cret" and "Cookie: id=42", /need-agent/ "User-Agent: Test
// Reader/1.0". One connection at a time,
// "Connection: close". It serves a bounded number of requests for a bounded
// time, and stops with the object.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::testing {

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    /// The port it listens on; 0 when it could not start.
    std::uint16_t Port() const { return port_; }
    /// "http://127.0.0.1:PORT"
    std::string Origin() const;
    /// The request targets served so far, in order.
    std::vector<std::string> Targets();

private:
    void Serve();
    void Answer(int connection);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> targets_;
    std::thread thread_;
};

/// What a command wrote to standard output and how it ended.
struct CommandResult {
    int exitStatus = -1; // -1 when ended by a signal
    std::string out;
};

/// Runs a program found in PATH with `args` (the first is the program) in
/// `workingDirectory` (empty: the test's own); standard error goes to the
/// test's. Ended by SIGKILL after `seconds` of wall time.
CommandResult RunCommand(const std::vector<std::string>& args, const std::string& workingDirectory = {},
                         int seconds = 60);

/// Whether a program is found in PATH.
bool HaveProgram(const std::string& name);

} // namespace quorvane::testing
