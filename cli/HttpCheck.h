// Asks web servers whether addresses exist (quorvane-list --check and
// --last=auto), through libcurl's multi interface.
//
// An address is judged by a HEAD request; where the server answers HEAD
// with 405 or 501, by a GET of its first byte (Range: bytes=0-0) that is
// ended once the headers are in. Redirects are followed, at most 5, and the
// final answer counts: 2xx exists, 404 and 410 are missing, a 2xx HTML page
// in place of a picture, video, audio or archive file is missing too (a
// "soft 404"); 429 and 503 are asked again, at most twice, after the time
// their Retry-After asks (up to a bound); anything else is not judged and
// says why. Only http and https are spoken, also after a redirect: libcurl
// refuses any other scheme, so a list cannot make the program read file: or
// other addresses. Certificates are verified. The proxy variables
// (http_proxy, https_proxy, no_proxy, ...) are honoured as curl honours them.
//
// Up to `jobs` requests are under way at once, over connections that are
// kept and reused; `wait` seconds pass between the start of one request and
// the next.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane::cli {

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
};

/// Whether the file name of `address` (its last path segment, without query
/// and fragment) ends in the extension of a picture, video, audio or archive
/// file, of any case.
bool NamesMediaFile(std::string_view address);

class HttpChecker {
public:
    /// Throws std::runtime_error when libcurl cannot be set up.
    explicit HttpChecker(CheckSettings settings);
    ~HttpChecker();
    HttpChecker(const HttpChecker&) = delete;
    HttpChecker& operator=(const HttpChecker&) = delete;

    /// Queues `address`; its answer comes back from Collect() with `tag`.
    /// Addresses are started in the order they were added.
    void Add(std::uint64_t tag, std::string address);
    /// Added and not yet handed out by Collect().
    std::size_t Pending() const;
    /// Runs the requests until at least one answer is ready, and hands out
    /// every answer that is; empty only when nothing is pending.
    std::vector<std::pair<std::uint64_t, Answer>> Collect();
    /// The requests sent so far: each HEAD, each GET in its place and each
    /// time one is asked again (the redirects a request follows are part of it).
    std::uint64_t Requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace quorvane::cli
