// The web server of tests/cli/check_server.py, started for one test on free
// ports of 127.0.0.1 and ended with it: what quorvane-list --check and
// --last=auto ask, and what the server saw.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/cli/ListRun.h"

namespace quorvane::testing {

struct ServedRequest {
    std::string method;
    std::string path;
    std::string range;
    std::string userAgent;
    double seconds = 0; // when it came, on the server's monotonic clock
};

class CheckServer {
public:
    /// With `tls`, also an HTTPS port whose certificate no client trusts.
    explicit CheckServer(bool tls = false);
    ~CheckServer();
    CheckServer(const CheckServer&) = delete;
    CheckServer& operator=(const CheckServer&) = delete;

    bool Running() const { return port_ != 0; }
    int Port() const { return port_; }
    /// "http://127.0.0.1:PORT/" + path
    std::string Address(const std::string& path) const;
    std::string TlsAddress(const std::string& path) const;

    /// The counts: requests, head, get, proxied, ftp, most-open, connections,
    /// most-connections, bodies-cut, bodies-sent.
    std::map<std::string, long> Stats();
    std::vector<ServedRequest> Log();
    void Reset();

private:
    std::string Ask(const std::string& command);

    pid_t pid_ = -1;
    int commands_ = -1; // the server's standard input
    int answers_ = -1;  // its standard output
    std::string pending_;
    int port_ = 0;
    int tlsPort_ = 0;
};

/// A launch of quorvane-list for a test against the local server: no proxy
/// from the test's environment, so that nothing leaves 127.0.0.1.
Launch ServerLaunch(std::vector<std::string> args);

/// The numbers whose addresses `base` + "img" + n + "_qtr.jpg" the output
/// lists, in order (LF line ends).
std::vector<long> NumbersListed(const std::string& out);

} // namespace quorvane::testing
