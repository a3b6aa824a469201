#include "net/HttpChecker.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <stdexcept>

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
// again after a 429 or 503.
struct Request {
    std::uint64_t tag = 0;
    std::string address;
    int retriesLeft = 0;
    bool rangeGet = false;
    Clock::time_point notBefore{};
};

struct Transfer {
    Request request;
    CURL* easy = nullptr;
    std::uint64_t bodyBytes = 0;
    bool cutAfterHeaders = false;
    std::string location; // of the last redirect
    std::array<char, CURL_ERROR_SIZE> error{};
};

struct HttpChecker::Impl {
    CheckSettings settings;
    CURLM* multi = nullptr;
    std::deque<Request> queue;  // added, not started yet
    std::vector<Request> again; // to be sent again: with GET, or after a wait
    std::vector<std::unique_ptr<Transfer>> active;
    std::vector<CURL*> idle;
    std::vector<std::pair<std::uint64_t, Answer>> ready;
    // No request starts before this: --wait after the last start, and the
    // time a server asked for with Retry-After.
    Clock::time_point nextStart{};
    std::uint64_t requests = 0;
    std::size_t pending = 0;

    ~Impl()
    {
        for (const auto& transfer : active) {
            curl_multi_remove_handle(multi, transfer->easy);
            curl_easy_cleanup(transfer->easy);
        }
        for (CURL* easy : idle) curl_easy_cleanup(easy);
        if (multi != nullptr) curl_multi_cleanup(multi);
    }

    // The next request that may start now: one to send again whose time has
    // come, else the next one added.
    bool TakeNext(Clock::time_point now, Request& next)
    {
        const auto due = std::find_if(again.begin(), again.end(),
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
        while (static_cast<int>(active.size()) < settings.jobs && now >= nextStart && TakeNext(now, next)) {
            Start(std::move(next));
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
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        return std::clamp<long>(static_cast<long>(left), 0, kLongest);
    }

    static std::size_t CutBody(char*, std::size_t size, std::size_t count, void* user)
    {
        auto* transfer = static_cast<Transfer*>(user);
        transfer->bodyBytes += size * count;
        // The one byte of a 206 is taken, so that the connection stays open;
        // a server that sends more is cut off once the headers are in.
        if (transfer->bodyBytes <= 1) return size * count;
        transfer->cutAfterHeaders = true;
        return 0;
    }

    static std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user)
    {
        constexpr std::string_view kLocation = "location:";
        const std::string_view line(data, size * count);
        if (line.size() > kLocation.size() && Lowered(line.substr(0, kLocation.size())) == kLocation) {
            std::string_view value = line.substr(kLocation.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.remove_suffix(1);
            static_cast<Transfer*>(user)->location = value;
        }
        return size * count;
    }

    void Start(Request request)
    {
        auto transfer = std::make_unique<Transfer>();
        transfer->request = std::move(request);
        CURL* easy = nullptr;
        if (!idle.empty()) {
            easy = idle.back();
            idle.pop_back();
            curl_easy_reset(easy);
        } else {
            easy = curl_easy_init();
            if (easy == nullptr) throw std::runtime_error("libcurl: cannot make a request");
        }
        transfer->easy = easy;
        Transfer* t = transfer.get();
        active.push_back(std::move(transfer));

        // Without these two the program must not ask at all.
        if (curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kSchemes) != CURLE_OK ||
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kSchemes) != CURLE_OK)
            throw std::runtime_error("libcurl cannot be kept to http and https");
        curl_easy_setopt(easy, CURLOPT_URL, t->request.address.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error.data());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMostRedirects);
        // At least 1 ms: 0 would mean no limit at all.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, std::lround(settings.timeoutSeconds * 1000)));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.userAgent.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CutBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
        if (t->request.rangeGet) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(easy, CURLOPT_RANGE, "0-0");
        } else {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            throw std::runtime_error("libcurl: cannot start a request");
    }

    void Finish(const Request& request, Verdict verdict, std::string reason = {})
    {
        ready.emplace_back(request.tag, Answer{verdict, std::move(reason)});
    }

    static std::string FailureReason(const Transfer& transfer, CURLcode result)
    {
        if (result == CURLE_UNSUPPORTED_PROTOCOL) {
            const std::string scheme = SchemeOf(transfer.request.address);
            if (scheme != "http" && scheme != "https") return "not an http or https address: not asked";
            return "redirected to " + (transfer.location.empty() ? "another scheme" : transfer.location) +
                   ": only http and https are followed";
        }
        if (result == CURLE_TOO_MANY_REDIRECTS)
            return "more than " + std::to_string(kMostRedirects) + " redirects";
        if (transfer.error[0] != '\0') return transfer.error.data();
        return curl_easy_strerror(result);
    }

    void Judge(Transfer& transfer, CURLcode result, Clock::time_point now)
    {
        Request& request = transfer.request;
        if (result == CURLE_WRITE_ERROR && transfer.cutAfterHeaders) result = CURLE_OK;
        if (result != CURLE_OK) return Finish(request, Verdict::NotJudged, FailureReason(transfer, result));

        long code = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
        if (!request.rangeGet && (code == 405 || code == 501)) {
            // HEAD refused: the first byte with GET instead, in turn with the others.
            request.rangeGet = true;
            request.notBefore = now;
            again.push_back(std::move(request));
            return;
        }
        if (code >= 200 && code < 300) {
            char* type = nullptr;
            curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_TYPE, &type);
            const bool soft404 = IsHtml(type) && NamesMediaFile(request.address);
            return Finish(request, soft404 ? Verdict::HtmlInPlaceOfFile : Verdict::Exists);
        }
        if (code == 404 || code == 410) return Finish(request, Verdict::Missing);
        const std::string status = "HTTP " + std::to_string(code);
        if (code == 429 || code == 503) {
            curl_off_t after = 0;
            curl_easy_getinfo(transfer.easy, CURLINFO_RETRY_AFTER, &after);
            if (request.retriesLeft == 0)
                return Finish(request, Verdict::NotJudged,
                              status + " after asking " + std::to_string(settings.retries + 1) + " times");
            if (static_cast<double>(after) > settings.longestRetryAfter)
                return Finish(request, Verdict::NotJudged,
                              status + ", asked to come back after " + std::to_string(after) + " s");
            const double delay = after > 0 ? static_cast<double>(after) : settings.retryWithoutTime;
            // The server asked for a pause: none of the requests starts before it ends.
            request.notBefore = now + Seconds(delay);
            nextStart = std::max(nextStart, request.notBefore);
            --request.retriesLeft;
            again.push_back(std::move(request));
            return;
        }
        Finish(request, Verdict::NotJudged, status);
    }

    void ReadDone(Clock::time_point now)
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(multi, easy);
            const auto it = std::find_if(active.begin(), active.end(),
                                         [easy](const auto& transfer) { return transfer->easy == easy; });
            if (it == active.end()) continue;
            const std::unique_ptr<Transfer> transfer = std::move(*it);
            active.erase(it);
            idle.push_back(easy);
            Judge(*transfer, result, now);
        }
    }
};

HttpChecker::HttpChecker(CheckSettings settings) : impl_(std::make_unique<Impl>())
{
    SetUpCurl();
    impl_->settings = std::move(settings);
    impl_->multi = curl_multi_init();
    if (impl_->multi == nullptr) throw std::runtime_error("libcurl: cannot set up the requests");
    // At most `jobs` connections, kept open between requests.
    const long jobs = impl_->settings.jobs;
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, jobs);
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, jobs);
}

HttpChecker::~HttpChecker() = default;

void HttpChecker::Add(std::uint64_t tag, std::string address)
{
    impl_->queue.push_back(Request{tag, std::move(address), impl_->settings.retries});
    ++impl_->pending;
}

std::size_t HttpChecker::Pending() const { return impl_->pending; }

std::uint64_t HttpChecker::Requests() const { return impl_->requests; }

std::vector<std::pair<std::uint64_t, Answer>> HttpChecker::Collect()
{
    Impl& d = *impl_;
    while (d.ready.empty() && d.pending > 0) {
        Clock::time_point now = Clock::now();
        d.StartWhatMay(now);
        int running = 0;
        curl_multi_perform(d.multi, &running);
        now = Clock::now();
        d.ReadDone(now);
        if (!d.ready.empty()) break;
        curl_multi_poll(d.multi, nullptr, 0, static_cast<int>(d.PollMilliseconds(now)), nullptr);
    }
    d.pending -= d.ready.size();
    return std::exchange(d.ready, {});
}

} // namespace quorvane::net
