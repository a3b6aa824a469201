#include "net/HttpChecker.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <deque>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "core/TerminalText.h"

namespace quorvane::net {

namespace {

using Clock = std::chrono::steady_clock;

// The only schemes a request may use, from the list and after a redirect.
constexpr char kSchemes[] = "http,https";
constexpr long kMostRedirects = 5;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), LowerAscii);
    return lowered;
}

// Pictures, video, audio and archives: what a server never sends as a page.
constexpr std::array<std::string_view, 64> kMediaExtensions{
    // pictures
    "jpg", "jpeg", "jpe", "jfif", "png", "gif", "webp", "bmp", "tif", "tiff", "avif", "heic", "heif", "jxl",
    "ico", "svg",
    // video
    "mp4", "m4v", "mkv", "webm", "mov", "avi", "wmv", "flv", "mpg", "mpeg", "ts", "m2ts", "3gp", "ogv",
    // audio
    "mp3", "m4a", "aac", "flac", "wav", "ogg", "oga", "opus", "wma", "aif", "aiff", "mid", "midi", "amr",
    // archives
    "zip", "rar", "7z", "tar", "gz", "tgz", "bz2", "tbz2", "xz", "txz", "zst", "lz", "lzma", "cbz", "cbr",
    "cb7", "iso", "dmg", "cab", "arj"};

bool IsHtml(const char* contentType)
{
    if (contentType == nullptr) return false;
    const std::string type = Lowered(contentType);
    return type.starts_with("text/html") || type.starts_with("application/xhtml+xml");
}

Clock::duration Seconds(double seconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void SetUpCurl()
{
    // Once per process, before any handle; not safe to run on two threads
    // at once, which this program never does.
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) throw std::runtime_error(std::string("libcurl: ") + curl_easy_strerror(code));
}

std::string SchemeOf(std::string_view address)
{
    const std::size_t colon = address.find(':');
    return colon == std::string_view::npos ? std::string() : Lowered(address.substr(0, colon));
}

// The codes of an answer that sends the client to the address in its Location.
bool IsRedirect(long code)
{
    return code == 300 || code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// SIGPIPE ignored while libcurl works, restored after. libcurl is asked not
// to touch signals (CURLOPT_NOSIGNAL: it would otherwise use SIGALRM for the
// time limit of a name look-up, which this program handles itself), and so
// no longer ignores SIGPIPE around its own calls either; a write to a
// connection the server closed may then raise it in corner cases (its
// documentation says so), which would end the run in the middle of a list.
// Outside libcurl SIGPIPE keeps its effect: a reader of the list that stops
// early (| head) still ends the program quietly.
class PipeSignalIgnored {
public:
    PipeSignalIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~PipeSignalIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }
    PipeSignalIgnored(const PipeSignalIgnored&) = delete;
    PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// `reference` (a Location) read against `base`, as a browser reads a link:
// false when it is not an address of any scheme.
bool Resolved(const std::string& base, const std::string& reference, std::string& address)
{
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    char* text = nullptr;
    if (url == nullptr ||
        curl_url_set(url.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return false;
    address = text;
    curl_free(text);
    return true;
}

} // namespace

bool NamesMediaFile(std::string_view address)
{
    address = address.substr(0, address.find('#'));
    address = address.substr(0, address.find('?'));
    const std::size_t slash = address.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? address : address.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string extension = Lowered(name.substr(dot + 1));
    return std::find(kMediaExtensions.begin(), kMediaExtensions.end(), extension) != kMediaExtensions.end();
}

// One address on its way: asked first with HEAD, maybe again with GET, maybe
// again after a 429 or 503, maybe again on a connection of its own.
struct Request {
    std::uint64_t tag = 0;
    std::string address;
    int retriesLeft = 0;
    bool rangeGet = false;
    /// Where a GET is sent after a redirect it followed (empty: `address`),
    /// and how many it followed: a GET's redirects are followed here, so
    /// that no redirect's body is read.
    std::string redirectedTo;
    long redirects = 0;
    /// Sent at once, not counted as a request of its own: the next step of
    /// a GET's redirects.
    bool followsRedirect = false;
    /// On a new connection, closed after it: a kept one broke on the answer.
    bool freshConnection = false;
    Clock::time_point notBefore{};
};

struct Transfer {
    Request request;
    EasyHandle easy;
    std::uint64_t bodyBytes = 0;
    bool cutAfterHeaders = false;
    // Of the latest answer, where it has them: its Location, its
    // Content-Range and its Content-Length (-1: none).
    std::string location;
    std::string contentRange;
    std::int64_t contentLength = -1;
    // A GET's answer is a redirect to `location`, to be followed.
    bool redirect = false;
    std::array<char, CURL_ERROR_SIZE> error{};
};

struct HttpChecker::Impl {
    CheckSettings settings;
    CURLM* multi = nullptr;
    // The settings' headers, as libcurl takes them.
    curl_slist* headers = nullptr;
    std::deque<Request> queue;  // added, not started yet
    std::vector<Request> again; // to be sent again: with GET, after a wait, on a fresh connection
    // The requests under way, by the address libcurl hands back with each
    // (CURLOPT_PRIVATE).
    std::unordered_map<const Transfer*, std::unique_ptr<Transfer>> active;
    // Handles of finished requests for the next ones, reset: they point at
    // nothing of the requests they served.
    std::vector<EasyHandle> idle;
    std::vector<std::pair<std::uint64_t, Answer>> ready;
    // No request starts before this: --wait after the last start, and the
    // time a server asked for with Retry-After.
    Clock::time_point nextStart{};
    std::uint64_t requests = 0;
    std::size_t pending = 0;
    std::function<void(const Pause&)> onPause;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    ~Impl()
    {
        // Closing the kept connections writes to them (the end of a TLS session).
        const PipeSignalIgnored quiet;
        for (const auto& [key, transfer] : active) curl_multi_remove_handle(multi, transfer->easy.get());
        active.clear();
        idle.clear();
        if (multi != nullptr) curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }

    // The next request that may start now: the next step of a redirect,
    // else (once --wait and a server's pause are over) one to send again
    // whose time has come, else the next one added.
    bool TakeNext(Clock::time_point now, Request& next)
    {
        auto due = std::find_if(again.begin(), again.end(),
                                [](const Request& request) { return request.followsRedirect; });
        if (due == again.end() && now < nextStart) return false;
        if (due == again.end())
            due = std::find_if(again.begin(), again.end(),
                               [now](const Request& request) { return request.notBefore <= now; });
        if (due != again.end()) {
            next = std::move(*due);
            again.erase(due);
            return true;
        }
        if (queue.empty()) return false;
        next = std::move(queue.front());
        queue.pop_front();
        return true;
    }

    void StartWhatMay(Clock::time_point now)
    {
        Request next;
        while (static_cast<int>(active.size()) < settings.jobs && TakeNext(now, next)) {
            // A redirect's next step, as libcurl follows those of a HEAD.
            const bool ownRequest = !std::exchange(next.followsRedirect, false);
            Start(std::move(next));
            if (!ownRequest) continue;
            ++requests;
            nextStart = std::max(nextStart, now + Seconds(settings.waitSeconds));
        }
    }

    // How long the loop may sleep before something else may start.
    long PollMilliseconds(Clock::time_point now) const
    {
        constexpr long kLongest = 1000;
        if (static_cast<int>(active.size()) >= settings.jobs) return kLongest;
        Clock::time_point wake = now + std::chrono::milliseconds(kLongest);
        if (!queue.empty()) wake = now;
        for (const Request& request : again) wake = std::min(wake, request.notBefore);
        wake = std::max(wake, nextStart);
        for (const Request& request : again)
            if (request.followsRedirect) wake = now;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        return std::clamp<long>(static_cast<long>(left), 0, kLongest);
    }

    static std::size_t CutBody(char*, std::size_t size, std::size_t count, void* user)
    {
        auto* transfer = static_cast<Transfer*>(user);
        transfer->bodyBytes += size * count;
        // The one byte of a 206 is taken, so that the connection stays open;
        // a server that sends more than its headers said is cut off.
        if (transfer->bodyBytes <= 1) return size * count;
        transfer->cutAfterHeaders = true;
        return 0;
    }

    static std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* transfer = static_cast<Transfer*>(user);
        const std::string_view line(data, size * count);
        // Each answer (of each redirect) begins with its status line.
        if (line.starts_with("HTTP/")) {
            transfer->location.clear();
            transfer->contentRange.clear();
            transfer->contentLength = -1;
        }
        if (const auto value = FieldValue(line, "location:")) transfer->location = *value;
        if (const auto value = FieldValue(line, "content-range:")) transfer->contentRange = *value;
        if (const auto value = FieldValue(line, "content-length:")) {
            std::int64_t length = -1;
            const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
            transfer->contentLength =
                error == std::errc() && end == value->data() + value->size() ? length : -1;
        }
        // The blank line after an answer's headers.
        if (transfer->request.rangeGet && (line == "\r\n" || line == "\n") && !KeepsBody(*transfer)) return 0;
        return size * count;
    }

    // The value of a header line of the field `name` ("name:", lower case),
    // without the blanks around it.
    static std::optional<std::string_view> FieldValue(std::string_view line, std::string_view name)
    {
        if (line.size() < name.size() || Lowered(line.substr(0, name.size())) != name) return std::nullopt;
        std::string_view value = line.substr(name.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() &&
               (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        return value;
    }

    // Once the headers of a GET's answer are in, they say all that is
    // judged: the transfer goes on only for a body of at most the one byte
    // asked for (so that the connection stays open for the next request).
    // A redirect is followed from here (its body is never read), a body that
    // is longer or of no stated length is not waited for.
    static bool KeepsBody(Transfer& transfer)
    {
        long code = 0;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &code);
        if (code < 200) return true; // an interim answer: the real one follows
        const bool redirect = IsRedirect(code) && !transfer.location.empty();
        if (!redirect && transfer.contentLength >= 0 && transfer.contentLength <= 1) return true;
        transfer.cutAfterHeaders = true;
        transfer.redirect = redirect;
        return false;
    }

    EasyHandle TakeHandle()
    {
        if (!idle.empty()) {
            EasyHandle easy = std::move(idle.back());
            idle.pop_back();
            return easy;
        }
        EasyHandle easy(curl_easy_init());
        if (easy == nullptr) throw std::runtime_error("libcurl: cannot make a request");
        return easy;
    }

    void GiveBack(EasyHandle easy)
    {
        curl_easy_reset(easy.get());
        idle.push_back(std::move(easy));
    }

    void SetOptions(Transfer& t) const
    {
        CURL* easy = t.easy.get();
        // Without these two the program must not ask at all.
        if (curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kSchemes) != CURLE_OK ||
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kSchemes) != CURLE_OK)
            throw std::runtime_error("libcurl cannot be kept to http and https");
        const std::string& address =
            t.request.redirectedTo.empty() ? t.request.address : t.request.redirectedTo;
        curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error.data());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A proxy's answer to CONNECT is not the server's: ReadHeader sees only the server's.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        // A GET's redirects are followed by Judge.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t.request.rangeGet ? 0L : 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMostRedirects);
        // At least 1 ms: 0 would mean no limit at all.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, std::lround(settings.timeoutSeconds * 1000)));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str());
        if (!settings.referer.empty()) curl_easy_setopt(easy, CURLOPT_REFERER, settings.referer.c_str());
        if (headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CutBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
        if (t.request.rangeGet) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(easy, CURLOPT_RANGE, "0-0");
        } else {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        }
        if (t.request.freshConnection) {
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        }
    }

    // The request goes into the set of those under way only once its handle
    // is set up and in libcurl's hands; where a step fails, the handle goes
    // back to the idle ones.
    void Start(Request request)
    {
        auto transfer = std::make_unique<Transfer>();
        transfer->request = std::move(request);
        transfer->easy = TakeHandle();
        const Transfer* key = transfer.get();
        try {
            SetOptions(*transfer);
            active.emplace(key, std::move(transfer));
        } catch (...) {
            if (transfer != nullptr) GiveBack(std::move(transfer->easy));
            throw;
        }
        if (curl_multi_add_handle(multi, key->easy.get()) != CURLM_OK) {
            const auto failed = active.find(key);
            GiveBack(std::move(failed->second->easy));
            active.erase(failed);
            throw std::runtime_error("libcurl: cannot start a request");
        }
    }

    void Finish(const Request& request, Verdict verdict)
    {
        ready.emplace_back(request.tag, Answer{verdict, {}});
    }

    // Said on a terminal, so what the server sent in it is escaped.
    void NotJudged(const Request& request, std::string_view reason)
    {
        ready.emplace_back(request.tag, Answer{Verdict::NotJudged, EscapedForTerminal(reason)});
    }

    static bool RefusedRedirect(const Transfer& transfer, CURLcode result, long code)
    {
        return result == CURLE_UNSUPPORTED_PROTOCOL && IsRedirect(code) && !transfer.location.empty();
    }

    // A request on a kept connection that failed on what came back: the
    // bytes may be left over from the answer before it on that connection
    // (a server that sends a body after a HEAD answer), so the answer was
    // not this address's own.
    static bool BrokeOnAKeptConnection(const Transfer& transfer, CURLcode result, long code)
    {
        switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL: // "Received HTTP/0.9 when not allowed"
            if (RefusedRedirect(transfer, result, code)) return false;
            break;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            break;
        default:
            return false;
        }
        long connections = 0;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_NUM_CONNECTS, &connections);
        return connections == 0;
    }

    static std::string FailureReason(const Transfer& transfer, CURLcode result, long code)
    {
        if (result == CURLE_UNSUPPORTED_PROTOCOL) {
            const std::string scheme = SchemeOf(transfer.request.address);
            if (scheme != "http" && scheme != "https") return "not an http or https address: not asked";
            if (RefusedRedirect(transfer, result, code))
                return "redirected to " + transfer.location + ": only http and https are followed";
        }
        if (result == CURLE_TOO_MANY_REDIRECTS)
            return "more than " + std::to_string(kMostRedirects) + " redirects";
        if (result == CURLE_OUT_OF_MEMORY) {
            // libcurl's code for a header line longer than it takes, once
            // the request is out (too many lines have a message of their own).
            long sent = 0;
            curl_easy_getinfo(transfer.easy.get(), CURLINFO_REQUEST_SIZE, &sent);
            if (sent > 0)
                return "Too large response headers: a line longer than " +
                       std::to_string(CURL_MAX_HTTP_HEADER) + " bytes";
        }
        // libcurl's own reason, which names what went wrong in more words
        // than the code.
        if (transfer.error[0] != '\0') return transfer.error.data();
        return curl_easy_strerror(result);
    }

    void Judge(Transfer& transfer, CURLcode result, Clock::time_point now)
    {
        Request& request = transfer.request;
        CURL* easy = transfer.easy.get();
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        if (result == CURLE_WRITE_ERROR && transfer.cutAfterHeaders) result = CURLE_OK;
        if (result == CURLE_OK && transfer.redirect) return FollowRedirect(transfer, now);
        if (result != CURLE_OK) {
            if (!request.freshConnection && BrokeOnAKeptConnection(transfer, result, code)) {
                request.freshConnection = true;
                request.notBefore = now;
                again.push_back(std::move(request));
                return;
            }
            return NotJudged(request, FailureReason(transfer, result, code));
        }

        if (!request.rangeGet && (code == 405 || code == 501)) {
            // HEAD refused: the first byte with GET instead, in turn with the others.
            request.rangeGet = true;
            request.notBefore = now;
            again.push_back(std::move(request));
            return;
        }
        if (code >= 200 && code < 300) {
            char* type = nullptr;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
            const bool soft404 = IsHtml(type) && NamesMediaFile(request.address);
            return Finish(request, soft404 ? Verdict::HtmlInPlaceOfFile : Verdict::Exists);
        }
        if (code == 404 || code == 410) return Finish(request, Verdict::Missing);
        // The one byte of a file that has none: an empty file.
        if (request.rangeGet && code == 416 && Lowered(transfer.contentRange) == "bytes */0")
            return Finish(request, Verdict::Exists);
        const std::string status = "HTTP " + std::to_string(code);
        // A redirect that named an address was followed: this one named none.
        if (IsRedirect(code)) return NotJudged(request, status + ": the redirect names no address");
        if (code == 429 || code == 503) {
            curl_off_t after = 0;
            curl_easy_getinfo(easy, CURLINFO_RETRY_AFTER, &after);
            if (request.retriesLeft == 0)
                return NotJudged(request,
                                 status + " after asking " + std::to_string(settings.retries + 1) + " times");
            if (static_cast<double>(after) > settings.longestRetryAfter)
                return NotJudged(request,
                                 status + ", asked to come back after " + std::to_string(after) + " s");
            const double delay = after > 0 ? static_cast<double>(after) : settings.retryWithoutTime;
            if (onPause) onPause(Pause{request.address, code, delay, after > 0});
            // The server asked for a pause: none of the requests starts before it ends.
            request.notBefore = now + Seconds(delay);
            nextStart = std::max(nextStart, request.notBefore);
            --request.retriesLeft;
            again.push_back(std::move(request));
            return;
        }
        NotJudged(request, status);
    }

    // A GET's redirect, as libcurl follows those of a HEAD: to http and https
    // only, at most kMostRedirects in a row.
    void FollowRedirect(Transfer& transfer, Clock::time_point now)
    {
        Request& request = transfer.request;
        std::string target;
        if (!Resolved(request.redirectedTo.empty() ? request.address : request.redirectedTo,
                      transfer.location, target))
            return NotJudged(request, "redirected to " + transfer.location + ": not an address");
        const std::string scheme = SchemeOf(target);
        if (scheme != "http" && scheme != "https")
            return NotJudged(request,
                             "redirected to " + transfer.location + ": only http and https are followed");
        if (request.redirects == kMostRedirects)
            return NotJudged(request, "more than " + std::to_string(kMostRedirects) + " redirects");
        request.redirectedTo = std::move(target);
        ++request.redirects;
        request.followsRedirect = true;
        request.notBefore = now;
        again.push_back(std::move(request));
    }

    void ReadDone(Clock::time_point now)
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            void* mine = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &mine);
            const auto found = active.find(static_cast<const Transfer*>(mine));
            if (found == active.end()) continue;
            const std::unique_ptr<Transfer> transfer = std::move(found->second);
            active.erase(found);
            curl_multi_remove_handle(multi, easy);
            Judge(*transfer, result, now);
            GiveBack(std::move(transfer->easy));
        }
    }
};

HttpChecker::HttpChecker(CheckSettings settings) : impl_(std::make_unique<Impl>())
{
    SetUpCurl();
    impl_->settings = std::move(settings);
    impl_->multi = curl_multi_init();
    if (impl_->multi == nullptr) throw std::runtime_error("libcurl: cannot set up the requests");
    for (const std::string& header : impl_->settings.headers) {
        curl_slist* more = curl_slist_append(impl_->headers, header.c_str());
        if (more == nullptr) throw std::runtime_error("libcurl: cannot set up the requests");
        impl_->headers = more;
    }
    // At most `jobs` connections, kept open between requests.
    const long jobs = impl_->settings.jobs;
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, jobs);
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, jobs);
}

HttpChecker::~HttpChecker() = default;

void HttpChecker::Add(std::uint64_t tag, std::string address)
{
    Request request;
    request.tag = tag;
    request.address = std::move(address);
    request.retriesLeft = impl_->settings.retries;
    impl_->queue.push_back(std::move(request));
    ++impl_->pending;
}

std::size_t HttpChecker::Pending() const { return impl_->pending; }

std::uint64_t HttpChecker::Requests() const { return impl_->requests; }

void HttpChecker::OnPause(std::function<void(const Pause&)> listener)
{
    impl_->onPause = std::move(listener);
}

std::vector<std::pair<std::uint64_t, Answer>> HttpChecker::Collect()
{
    Impl& d = *impl_;
    const PipeSignalIgnored quiet;
    while (d.ready.empty() && d.pending > 0) {
        Clock::time_point now = Clock::now();
        d.StartWhatMay(now);
        int running = 0;
        // An error here does not pass by itself: asking again would only
        // spin, so the run stops and says why, as curl's own examples do.
        const CURLMcode performed = curl_multi_perform(d.multi, &running);
        if (performed != CURLM_OK)
            throw std::runtime_error(std::string("cannot go on asking the server: ") +
                                     curl_multi_strerror(performed));
        now = Clock::now();
        d.ReadDone(now);
        if (!d.ready.empty()) break;
        const CURLMcode waited =
            curl_multi_poll(d.multi, nullptr, 0, static_cast<int>(d.PollMilliseconds(now)), nullptr);
        if (waited != CURLM_OK)
            throw std::runtime_error(std::string("cannot wait for the server's answers: ") +
                                     curl_multi_strerror(waited));
    }
    d.pending -= d.ready.size();
    return std::exchange(d.ready, {});
}

} // namespace quorvane::net
