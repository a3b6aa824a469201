// What the rest of the program knows of the network: an AddressChecker asks
// web servers whether addresses exist and says what each answered. It is
// made by the network module (net/Loader.h), which is loaded only when a
// run first asks a server, so that a run that asks none never maps the HTTP
// library and what it pulls in. This header names no HTTP library.
//
// How an address is judged (HTTP, through libcurl, in net/HttpChecker.*):
// a HEAD request; where the server answers HEAD with 405 or 501, a GET of
// its first byte (Range: bytes=0-0), judged from its status and headers: its
// body is read only when they say it is at most that byte, else the transfer
// ends with the headers, and a redirect's body is never read. Redirects are
// followed, at most 5, and the final answer counts: 2xx exists, 404 and 410
// are missing, a 2xx HTML page in place of a picture, video, audio or
// archive file is missing too (a "soft 404"), a 416 to the GET that says the
// file has no byte at all (Content-Range: bytes */0) is an empty file that
// exists; 429 and 503
// are asked again, at most twice, after the time their Retry-After asks (up
// to a bound); anything else is not judged and says why. Only http and
// https are spoken, also after a redirect: a list cannot make the program
// read file: or other addresses. Certificates are verified. The proxy
// variables (http_proxy, https_proxy, no_proxy, ...) are honoured as curl
// honours them. Up to `jobs` requests are under way at once, over
// connections that are kept and reused; `wait` seconds pass between the
// start of one request and the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorvane::net {

enum class Verdict {
    Exists,
    Missing,
    /// A 2xx HTML page where the address names a file of another kind.
    HtmlInPlaceOfFile,
    /// No definite answer: Answer::reason says why.
    NotJudged,
};

struct Answer {
    Verdict verdict = Verdict::NotJudged;
    /// Why an address was not judged, ready for a terminal: what the server
    /// sent in it has passed through EscapedForTerminal (core/TerminalText.h).
    std::string reason;
};

struct CheckSettings {
    int jobs = 1;
    double waitSeconds = 0;
    double timeoutSeconds = 15;
    /// How often a 429 or 503 is asked again.
    int retries = 2;
    /// A Retry-After up to this long is waited for; a longer one leaves the
    /// address not judged rather than holding the run.
    double longestRetryAfter = 60;
    /// The wait before asking again when a 429 or 503 names no time.
    double retryWithoutTime = 1;
    std::string userAgent;
    /// Sent with every request where not empty.
    std::string referer;
    /// More headers of every request, each "Name: value".
    std::vector<std::string> headers;
};

/// A pause a server asked for with a 429 or 503: no request starts before
/// it ends.
struct Pause {
    /// The address whose answer asked for it, as it was added.
    std::string address;
    long status = 0;
    double seconds = 0;
    /// Whether the answer's Retry-After named the time; else the pause is
    /// CheckSettings::retryWithoutTime.
    bool asked = false;
};

class AddressChecker {
public:
    virtual ~AddressChecker() = default;

    /// Queues `address`; its answer comes back from Collect() with `tag`.
    /// Addresses are started in the order they were added.
    virtual void Add(std::uint64_t tag, std::string address) = 0;
    /// Added and not yet handed out by Collect().
    virtual std::size_t Pending() const = 0;
    /// Runs the requests until at least one answer is ready, and hands out
    /// every answer that is; empty only when nothing is pending. Throws
    /// std::runtime_error when the requests cannot go on at all (the
    /// system's wait for the network fails), with the reason in one line.
    virtual std::vector<std::pair<std::uint64_t, Answer>> Collect() = 0;
    /// The requests sent so far: each HEAD, each GET in its place and each
    /// time one is asked again (the redirects a request follows are part of it).
    virtual std::uint64_t Requests() const = 0;
    /// `listener` is told of each pause a server asks for, as it begins
    /// (from within Collect).
    virtual void OnPause(std::function<void(const Pause&)> listener) = 0;
};

} // namespace quorvane::net
