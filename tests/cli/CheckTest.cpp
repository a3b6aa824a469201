// quorvane-list --check, --last=auto and open ranges in patterns against a
// web server of the test's own on 127.0.0.1 (tests/cli/check_server.py):
// which addresses are kept, in every format; how the server is asked (HEAD,
// GET of one byte, redirects, retries, the number at once, the pause between
// requests, proxies); the schemes that are never asked; where a series ends
// and with how many requests; what is said on standard error, the exit
// status, and Ctrl+C.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/cli/CheckServer.h"
#include "tests/cli/ListRun.h"
#include "tests/cli/LocalHttpServer.h"

namespace {

using namespace quorvane::testing;

std::vector<long> Range(long first, long last, const std::vector<long>& without = {})
{
    std::vector<long> numbers;
    for (long n = first; n <= last; ++n)
        if (std::find(without.begin(), without.end(), n) == without.end()) numbers.push_back(n);
    return numbers;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The counts of the summary line.
std::string Summary(long found, long missing, long html, long notJudged)
{
    return " s: " + std::to_string(found) + " found, " + std::to_string(missing) + " missing, " +
           std::to_string(html) + " HTML page" + (html == 1 ? "" : "s") + " in place of a file, " +
           std::to_string(notJudged) + " not judged (";
}

// ---- Which addresses are kept ----------------------------------------------------------

struct KeptCase {
    std::string name;
    std::string path; // the folder of the series on the server, before img<n>_qtr.jpg
    long last;
    std::vector<long> kept;
    int exitStatus;
    std::string said; // a part of standard error
    std::vector<std::string> args = {};
};

class Kept : public testing::TestWithParam<KeptCase> {};

TEST_P(Kept, AreTheAddressesThatExistInTheListsOrder)
{
    const KeptCase& c = GetParam();
    CheckServer server(Contains(c.name, "Certificate"));
    ASSERT_TRUE(server.Running());
    const std::string base = c.path.starts_with("https:")  ? server.TlsAddress(c.path.substr(6))
                             : c.path.starts_with("file:") ? c.path
                                                           : server.Address(c.path);
    std::vector<std::string> args{"--base=" + base, "--last=" + std::to_string(c.last), "--check", "--lf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = RunList(ServerLaunch(args));
    EXPECT_EQ(r.exitStatus, c.exitStatus) << r.err;
    EXPECT_EQ(NumbersListed(r.out), c.kept) << r.out;
    EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
    // Nothing spoke anything but HTTP to the server, nor anything at all to its FTP port.
    EXPECT_EQ(server.Stats()["ftp"], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Kept,
    testing::Values(
        KeptCase{"Holes", "series/20/3,7-8/", 12, Range(1, 12, {3, 7, 8}), 0, Summary(9, 3, 0, 0)},
        KeptCase{"PastTheEnd", "series/4/-/", 6, Range(1, 4), 0, Summary(4, 2, 0, 0)},
        KeptCase{"HeadRefusedWith405", "nohead/series/6/2/", 8, Range(1, 6, {2}), 0, Summary(5, 3, 0, 0)},
        KeptCase{"HeadRefusedWith501", "head501/series/6/2/", 8, Range(1, 6, {2}), 0, Summary(5, 3, 0, 0)},
        KeptCase{"RedirectFollowed", "redirect/series/3/-/", 4, Range(1, 3), 0, Summary(3, 1, 0, 0)},
        KeptCase{"FiveRedirectsFollowed", "redirects/5/series/3/-/", 4, Range(1, 3), 0, Summary(3, 1, 0, 0)},
        KeptCase{"SixRedirectsNotJudged",
                 "redirects/6/series/3/-/",
                 2,
                 {},
                 1,
                 "img1_qtr.jpg: more than 5 redirects"},
        KeptCase{"HtmlPageInPlaceOfAPicture", "soft404/series/3/2/", 4, {1, 3}, 0, Summary(2, 0, 2, 0)},
        KeptCase{"ForbiddenNotJudged", "status/403/series/3/-/", 2, {}, 1, "img2_qtr.jpg: HTTP 403"},
        KeptCase{"ServerErrorNotJudged", "status/500/series/3/-/", 1, {}, 1, "img1_qtr.jpg: HTTP 500"},
        KeptCase{"TooManyRequestsThenAnswered", "busy/429/1/1/series/3/-/", 1, {1}, 0, Summary(1, 0, 0, 0)},
        KeptCase{"UnavailableWithoutRetryAfterThenAnswered",
                 "busy/503/2/-/series/3/-/",
                 1,
                 {1},
                 0,
                 Summary(1, 0, 0, 0)},
        KeptCase{"TooManyRequestsThreeTimes",
                 "busy/429/3/1/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: HTTP 429 after asking 3 times"},
        KeptCase{"RetryAfterBeyondTheBound",
                 "busy/429/1/3600/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: HTTP 429, asked to come back after 3600 s"},
        KeptCase{"SlowerThanTheTimeout",
                 "slow/5/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: Operation timed out",
                 {"--timeout=0.5"}},
        KeptCase{
            "UntrustedCertificate", "https:series/3/-/", 1, {}, 1, "img1_qtr.jpg: SSL certificate problem"},
        // The safety rows: no scheme but http and https is asked, from the
        // list or after a redirect.
        KeptCase{"RedirectToAFile",
                 "to-file/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: redirected to file:///etc/hostname: only http and https are followed"},
        KeptCase{
            "RedirectToFtp", "to-ftp/series/3/-/", 1, {}, 1, "img1_qtr.jpg: redirected to ftp://127.0.0.1:"},
        KeptCase{"FileInTheList",
                 "file:///etc/",
                 1,
                 {},
                 1,
                 "file:///etc/img1_qtr.jpg: not an http or https address: not asked"},
        // Answers that are not HTTP/1.x are said with libcurl's own reason:
        // nothing was redirected.
        KeptCase{"StatusLineNotHttp",
                 "raw/foo/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: Received HTTP/0.9 when not allowed\n"},
        KeptCase{"StatusCodeNotANumber",
                 "raw/version/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: Unsupported HTTP version in response\n"},
        KeptCase{"IcyStatusLine",
                 "raw/icy/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: Received HTTP/0.9 when not allowed\n"},
        KeptCase{"Http09Answer",
                 "raw/http09/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: Received HTTP/0.9 when not allowed\n"},
        KeptCase{"RedirectWithoutLocation",
                 "status/302/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: HTTP 302: the redirect names no address\n"},
        // Where HEAD is refused, the GET of one byte is judged from its
        // status and headers: no body is waited for, and a redirect's is
        // never read.
        KeptCase{"GetRedirectedWithABodyThatNeverEnds",
                 "nohead/endless-redirect/series/3/-/",
                 4,
                 Range(1, 3),
                 0,
                 Summary(3, 1, 0, 0),
                 {"--timeout=5"}},
        KeptCase{"GetOfAPartThatStallsAfterItsFirstByte",
                 "nohead/stalled/series/3/-/",
                 4,
                 Range(1, 3),
                 0,
                 Summary(3, 1, 0, 0),
                 {"--timeout=5"}},
        KeptCase{"GetOfAnEmptyFile", "nohead/empty/series/3/-/", 4, Range(1, 3), 0, Summary(3, 1, 0, 0)},
        KeptCase{"GetRedirectFollowed", "nohead/redirect/series/3/-/", 4, Range(1, 3), 0,
                 Summary(3, 1, 0, 0)},
        KeptCase{"GetFiveRedirectsFollowed", "nohead/redirects/5/series/3/-/", 4, Range(1, 3), 0,
                 Summary(3, 1, 0, 0)},
        KeptCase{"GetSixRedirectsNotJudged",
                 "nohead/redirects/6/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: more than 5 redirects\n"},
        KeptCase{"GetRedirectToAFile",
                 "nohead/to-file/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: redirected to file:///etc/hostname: only http and https are followed"},
        KeptCase{"GetRedirectToFtp",
                 "nohead/to-ftp/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: redirected to ftp://127.0.0.1:"},
        KeptCase{"GetRedirectToNoAddress",
                 "nohead/location/687474703a2f2f5b3a3a31/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: redirected to http://[::1: not an address\n"},
        KeptCase{"GetRedirectWithoutLocation",
                 "nohead/status/302/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: HTTP 302: the redirect names no address\n"},
        KeptCase{"HeaderLineOfOneMebibyte",
                 "bigheader/series/3/-/",
                 1,
                 {},
                 1,
                 "img1_qtr.jpg: Too large response headers: a line longer than 102400 bytes\n"}),
    [](const testing::TestParamInfo<KeptCase>& info) { return info.param.name; });

// A file: address of a file that is there: read, it would count as found.
TEST_F(QuorvaneList, AFileAddressIsNeverRead)
{
    WriteFile(dir_ / "img1_qtr.jpg", "a picture");
    const Outcome r = RunList(ServerLaunch({"--base=file://" + dir_.string() + "/", "--last=1", "--check"}));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "img1_qtr.jpg: not an http or https address: not asked")) << r.err;
}

// A server that takes FTP and says every file is there: a redirect to it
// must be refused before a word is sent.
TEST(CheckSchemes, ARedirectToFtpSendsNothingThere)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r =
        RunList(ServerLaunch({"--base=" + server.Address("to-ftp/series/3/-/"), "--last=2", "--check"}));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(server.Stats()["ftp"], 0) << r.err;
}

// What a server sends reaches the terminal written out: a Location with a
// right-to-left override and a CSI, as a C1 control and as a lone byte
// (libcurl itself refuses a Location with ASCII controls in it).
TEST(CheckSchemes, TheServersTextIsShownEscaped)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const std::string location = "ftp://h.example/\xE2\x80\xAEgpj.exe\xC2\x9B"
                                 "2J\x9B"
                                 "31m";
    std::string hex;
    for (const char c : location) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15];
    }
    const std::string base = server.Address("location/" + hex + "/series/3/-/");
    const Outcome r = RunList(ServerLaunch({"--base=" + base, "--last=1", "--check"}));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_TRUE(Contains(r.err, base + "img1_qtr.jpg: redirected to ftp://h.example/\\u202egpj.exe\\u009b2J"
                                       "\\x9b31m: only http and https are followed\n"))
        << r.err;
    for (const std::string raw : {"\xE2\x80\xAE", "\x9B"}) EXPECT_FALSE(Contains(r.err, raw)) << r.err;
}

// ---- How the server is asked -----------------------------------------------------------

TEST(CheckRequests, HeadFirstThenOneByteWithGetWhereHeadIsRefused)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunList(
        ServerLaunch({"--base=" + server.Address("nohead/series/3/-/"), "--last=1", "--check", "--lf"}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<ServedRequest> log = server.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "HEAD");
    EXPECT_EQ(log[0].range, "");
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].range, "bytes=0-0");
    for (const ServedRequest& request : log) EXPECT_EQ(request.userAgent, "quorvane-list/" QUORVANE_VERSION);
}

// A server that ignores the range and sends a long body slowly: the GET is
// ended once the headers are in, and the body is never read to its end.
TEST(CheckRequests, AGetEndsOnceTheHeadersAreIn)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunList(ServerLaunch(
        {"--base=" + server.Address("nohead/norange/series/3/-/"), "--last=1", "--check", "--lf"}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(NumbersListed(r.out), std::vector<long>{1});
    // The server notices the closed connection at its next write.
    std::map<std::string, long> stats = server.Stats();
    for (int i = 0; i < 200 && stats["bodies-cut"] + stats["bodies-sent"] == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stats = server.Stats();
    }
    EXPECT_EQ(stats["bodies-cut"], 1);
    EXPECT_EQ(stats["bodies-sent"], 0);
}

TEST(CheckRequests, RetryAfterIsWaitedFor)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunList(ServerLaunch(
        {"--base=" + server.Address("busy/429/1/2/series/3/-/"), "--last=1", "--check", "--lf"}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<ServedRequest> log = server.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_GE(log[1].seconds - log[0].seconds, 2.0 - 0.01) << "asked again before Retry-After: 2";
}

// The pause a server asks for is said once, also where standard error is
// no terminal, with how long it is; the later ones are waited for without a
// word.
TEST(CheckRequests, APauseIsSaidOnce)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    for (const auto& [path, said] :
         {std::pair<std::string, std::string>{"busy/429/1/1/series/3/-/",
                                              "img1_qtr.jpg: HTTP 429, asked to come back after 1 s: waiting "
                                              "before the next request\n"},
          {"busy/503/1/-/series/3/-/",
           "img1_qtr.jpg: HTTP 503 without a Retry-After: waiting 1 s before the next request\n"}}) {
        const Outcome r =
            RunList(ServerLaunch({"--base=" + server.Address(path), "--last=2", "--check", "--lf"}));
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(NumbersListed(r.out), Range(1, 2)) << path;
        EXPECT_TRUE(r.err.starts_with("quorvane-list: " + server.Address(path) + said)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    }
}

TEST(CheckRequests, WaitPassesBetweenRequests)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunList(ServerLaunch(
        {"--base=" + server.Address("series/9/-/"), "--last=5", "--check", "--wait=1", "--jobs=2", "--lf"}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::vector<ServedRequest> log = server.Log();
    ASSERT_EQ(log.size(), 5u);
    // The server notes a request when it has read it, a little after it was
    // sent and by a time that varies on a busy machine (a quarter of a
    // second seen under a load of 17 on 2 cores, and more for a new
    // connection): what it sees is the wait less that. Without --wait the
    // requests come milliseconds apart.
    for (std::size_t i = 1; i < log.size(); ++i) EXPECT_GE(log[i].seconds - log[i - 1].seconds, 0.5) << i;
}

// Answers that come back in another order than asked (each address takes
// a time of its own) are written in the list's order, whatever --jobs.
class JobsAtOnce : public testing::TestWithParam<int> {};

TEST_P(JobsAtOnce, KeepTheOrderAndAreNeverExceeded)
{
    const int jobs = GetParam();
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunList(ServerLaunch({"--base=" + server.Address("jitter/150/series/99/7,20-22/"),
                                            "--last=" + std::to_string(3 * jobs + 2), "--check",
                                            "--jobs=" + std::to_string(jobs), "--lf"}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(NumbersListed(r.out), Range(1, 3 * jobs + 2, {7, 20, 21, 22}));

    // Now requests that each take long enough that all of them overlap.
    server.Reset();
    const Outcome slow = RunList(ServerLaunch({"--base=" + server.Address("slow/0.5/series/99/-/"),
                                               "--last=" + std::to_string(2 * jobs + 1), "--check",
                                               "--jobs=" + std::to_string(jobs), "--lf"}));
    EXPECT_EQ(slow.exitStatus, 0) << slow.err;
    std::map<std::string, long> stats = server.Stats();
    EXPECT_EQ(stats["most-open"], jobs);
    // Over connections kept open: never more than the jobs.
    EXPECT_LE(stats["connections"], jobs);
}

INSTANTIATE_TEST_SUITE_P(Table, JobsAtOnce, testing::Values(1, 4, 16));

// A server that sends a body after its HEAD answers: the bytes left on a kept
// connection break the next answer on it. Each address is judged on an
// answer of its own, asked again on a fresh connection.
TEST(CheckRequests, ABrokenKeptConnectionIsAskedAgainOnAFreshOne)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r =
        RunList(ServerLaunch({"--check", "--lf", server.Address("headbody/series/5/-/p[1-6].jpg")}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    std::string expected;
    for (int n = 1; n <= 5; ++n)
        expected += server.Address("headbody/series/5/-/p" + std::to_string(n) + ".jpg\n");
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(Contains(r.err, " s: 5 found, 1 missing, 0 HTML pages in place of a file, 0 not judged ("))
        << r.err;
    // At most once more each, never twice on the same answer.
    EXPECT_LE(server.Stats()["requests"], 12);
}

// A connection the server resets before it answers: that address is not
// judged, and the run goes on to the next one and ends as usual.
TEST(CheckRequests, AResetConnectionEndsOnlyItsRequest)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunList(ServerLaunch(
        {"--check", "--lf", server.Address("reset/p1.jpg"), server.Address("series/3/-/p[1-2].jpg")}));
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, server.Address("series/3/-/p1.jpg\n") + server.Address("series/3/-/p2.jpg\n"));
    EXPECT_TRUE(Contains(r.err, server.Address("reset/p1.jpg") + ": ")) << r.err;
    EXPECT_TRUE(Contains(r.err, " s: 2 found, 0 missing, 0 HTML pages in place of a file, 1 not judged ("))
        << r.err;
}

// The pipe signal is ignored only while libcurl works: a reader of a checked
// list that stops early still ends the program as it ends cat, by SIGPIPE and
// without a word; a caller that ignores SIGPIPE gets the error.
TEST(CheckRequests, AReaderThatStopsEndsTheRunAsItEndsAPlainOne)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    for (const bool ignored : {false, true}) {
        Launch launch = ServerLaunch({"--base=" + server.Address("series/5/-/"), "--last=5", "--check"});
        launch.output = Output::ClosedPipe;
        launch.pipeSignalIgnored = ignored;
        const Outcome r = RunList(launch);
        EXPECT_EQ(r.signal, ignored ? 0 : SIGPIPE) << ignored;
        EXPECT_EQ(r.exitStatus, ignored ? 1 : -1) << ignored;
        EXPECT_EQ(r.err, ignored ? "quorvane-list: cannot write standard output: Broken pipe\n" : "")
            << ignored;
    }
}

// http_proxy is honoured as curl honours it: an address is asked through the
// proxy (here the test server itself, for a host name that never resolves),
// and not through it where no_proxy names the host.
TEST(CheckRequests, ProxyVariablesAreHonoured)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const std::string proxy = "http_proxy=http://127.0.0.1:" + std::to_string(server.Port());

    Launch through =
        ServerLaunch({"--base=http://series.invalid/series/3/-/", "--last=4", "--check", "--lf"});
    through.setEnvironment = {proxy};
    const Outcome r = RunList(through);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(NumbersListed(r.out), Range(1, 3));
    EXPECT_EQ(server.Stats()["proxied"], 4);

    server.Reset();
    Launch direct = ServerLaunch({"--base=" + server.Address("series/3/-/"), "--last=4", "--check", "--lf"});
    direct.setEnvironment = {proxy, "no_proxy=127.0.0.1"};
    const Outcome d = RunList(direct);
    EXPECT_EQ(d.exitStatus, 0) << d.err;
    EXPECT_EQ(NumbersListed(d.out), Range(1, 3));
    std::map<std::string, long> stats = server.Stats();
    EXPECT_EQ(stats["proxied"], 0);
    EXPECT_EQ(stats["requests"], 4);
}

// A header's value can be a secret: what goes wrong never shows it.
TEST_F(QuorvaneList, AHeadersValueIsNeverShown)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome denied =
        RunList(ServerLaunch({"--base=" + server.Address("needs/582d546f6b656e3a20733363726574/series/3/-/"),
                              "--last=auto", "--header=X-Token: not-the-s3cret"}));
    EXPECT_EQ(denied.exitStatus, 1);
    EXPECT_TRUE(Contains(denied.err, "HTTP 403")) << denied.err;
    const Outcome refused = RunList(ServerLaunch({"--check", "--header=X Token: s3cret", "h/p.jpg"}));
    EXPECT_EQ(refused.exitStatus, 2);
    for (const Outcome& r : {denied, refused}) EXPECT_FALSE(Contains(r.err, "s3cret")) << r.err;
}

// ---- Patterns and the formats -------------------------------------------------------------

// "{S}" stands for the server's origin (http://127.0.0.1:PORT).
std::string WithServer(std::string text, const std::string& origin)
{
    for (std::size_t at = text.find("{S}"); at != std::string::npos;
         at = text.find("{S}", at + origin.size()))
        text.replace(at, 3, origin);
    return text;
}

struct PatternCase {
    std::string name;
    std::vector<std::string> args;
    std::string out;
};

class CheckedPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(CheckedPattern, KeepsWhatExistsInEveryFormat)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const std::string origin = server.Address("").substr(0, server.Address("").size() - 1);
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) args.push_back(WithServer(arg, origin));
    const Outcome r = RunList(ServerLaunch(args));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, WithServer(GetParam().out, origin));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CheckedPattern,
    testing::Values(
        PatternCase{"List",
                    {"--check", "{S}/series/9/3/p[1-5].jpg"},
                    "{S}/series/9/3/p1.jpg\r\n{S}/series/9/3/p2.jpg\r\n{S}/series/9/3/p4.jpg\r\n"
                    "{S}/series/9/3/p5.jpg\r\n"},
        PatternCase{
            "SeveralPatternsAndLineFeeds",
            {"--check", "--lf", "--jobs=3", "{S}/series/4/-/a[3-6].png", "{S}/series/9/1-7/b[07-09].png"},
            "{S}/series/4/-/a3.png\n{S}/series/4/-/a4.png\n{S}/series/9/1-7/b08.png\n"
            "{S}/series/9/1-7/b09.png\n"},
        PatternCase{"Aria2WithNames",
                    {"--check", "--format=aria2", "--name=page#1#2.jpg", "{S}/series/3/2/{x,y}[1-4].jpg"},
                    "{S}/series/3/2/x1.jpg\n  out=pagex1.jpg\n{S}/series/3/2/x3.jpg\n  out=pagex3.jpg\n"
                    "{S}/series/3/2/y1.jpg\n  out=pagey1.jpg\n{S}/series/3/2/y3.jpg\n  out=pagey3.jpg\n"},
        PatternCase{"CurlWithNamesInFolders",
                    {"--check", "--format=curl", "--name=d#1/#2.jpg", "{S}/series/2/-/{a,b}/p[1-3].jpg"},
                    "globoff\ncreate-dirs\n"
                    "url = \"{S}/series/2/-/a/p1.jpg\"\noutput = \"da/1.jpg\"\n"
                    "url = \"{S}/series/2/-/a/p2.jpg\"\noutput = \"da/2.jpg\"\n"
                    "url = \"{S}/series/2/-/b/p1.jpg\"\noutput = \"db/1.jpg\"\n"
                    "url = \"{S}/series/2/-/b/p2.jpg\"\noutput = \"db/2.jpg\"\n"},
        PatternCase{"CurlWithoutNames",
                    {"--check", "--format=curl", "{S}/series/1/-/p[1-2].jpg"},
                    "globoff\nremote-name-all\nurl = \"{S}/series/1/-/p1.jpg\"\n"},
        // Each needs/ answers 403 without its header: the Referer, X-Token
        // and the User-Agent given.
        PatternCase{
            "WithRefererHeaderAndUserAgent",
            {"--check", "--referer=http://g.example/gallery.html", "--header=X-Token: s3cret",
             "--user-agent=Reader/2", "--lf",
             "{S}/needs/526566657265723a20687474703a2f2f672e6578616d706c652f67616c6c6572792e68746d6c/needs/"
             "582d546f6b656e3a20733363726574/needs/557365722d4167656e743a205265616465722f32/series/2/-/"
             "p[1-3].jpg"},
            "{S}/needs/526566657265723a20687474703a2f2f672e6578616d706c652f67616c6c6572792e68746d6c/needs/"
            "582d546f6b656e3a20733363726574/needs/557365722d4167656e743a205265616465722f32/series/2/-/"
            "p1.jpg\n"
            "{S}/needs/526566657265723a20687474703a2f2f672e6578616d706c652f67616c6c6572792e68746d6c/needs/"
            "582d546f6b656e3a20733363726574/needs/557365722d4167656e743a205265616465722f32/series/2/-/"
            "p2.jpg\n"},
        PatternCase{
            "CountOfThoseThatExist", {"--check", "--count", "{S}/series/50/10-19/p[1-99].jpg"}, "40\n"},
        PatternCase{"NothingExists", {"--check", "{S}/series/0/-/p[1-3].jpg"}, ""}),
    [](const testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

// An open range ([1-], [DATE..]) ends where the series ends, found as
// --last=auto finds it, at each value of the ranges and lists before it.
class OpenRange : public testing::TestWithParam<PatternCase> {};

TEST_P(OpenRange, EndsWhereTheSeriesEnds)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const std::string origin = server.Address("").substr(0, server.Address("").size() - 1);
    std::vector<std::string> args{"--lf"};
    for (const std::string& arg : GetParam().args) args.push_back(WithServer(arg, origin));
    const Outcome r = RunList(ServerLaunch(args));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, WithServer(GetParam().out, origin));
}

// LF lines before + n + after for n from first to last.
std::string Lines(const std::string& before, long first, long last, const std::string& after)
{
    std::string text;
    for (long n = first; n <= last; ++n) {
        text += before;
        text += std::to_string(n);
        text += after;
        text += '\n';
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenRange,
    testing::Values(
        PatternCase{"Numbers", {"{S}/series/37/-/p[1-].jpg"}, Lines("{S}/series/37/-/p", 1, 37, ".jpg")},
        PatternCase{"PaddedWithAStep",
                    {"{S}/series/12/-/p[001-:5].jpg"},
                    "{S}/series/12/-/p001.jpg\n{S}/series/12/-/p006.jpg\n{S}/series/12/-/p011.jpg\n"},
        PatternCase{"FromAnotherNumber",
                    {"--jobs=4", "{S}/series/40/-/p[30-].jpg"},
                    Lines("{S}/series/40/-/p", 30, 40, ".jpg")},
        PatternCase{"HolesUpToTheGapListed",
                    {"{S}/series/20/5,11-13/p[1-].jpg"},
                    Lines("{S}/series/20/5,11-13/p", 1, 20, ".jpg")},
        PatternCase{"HolesLeftOutWithCheck",
                    {"--check", "{S}/series/9/2-4/p[1-].jpg"},
                    "{S}/series/9/2-4/p1.jpg\n" + Lines("{S}/series/9/2-4/p", 5, 9, ".jpg")},
        PatternCase{"WiderGap",
                    {"--gap=5", "{S}/series/30/3-7/p[1-].jpg"},
                    Lines("{S}/series/30/3-7/p", 1, 30, ".jpg")},
        PatternCase{
            "GapOfZeroStopsAtAHole", {"--gap=0", "{S}/series/30/2/p[1-].jpg"}, "{S}/series/30/2/p1.jpg\n"},
        PatternCase{"AtEachValueBefore",
                    {"{S}/series/2/-/{a,b}/[1-2]/p[1-].jpg"},
                    "{S}/series/2/-/a/1/p1.jpg\n{S}/series/2/-/a/1/p2.jpg\n{S}/series/2/-/a/2/p1.jpg\n"
                    "{S}/series/2/-/a/2/p2.jpg\n{S}/series/2/-/b/1/p1.jpg\n{S}/series/2/-/b/1/p2.jpg\n"
                    "{S}/series/2/-/b/2/p1.jpg\n{S}/series/2/-/b/2/p2.jpg\n"},
        PatternCase{"BeforeAndAfterOtherPatterns",
                    {"{S}/x/[1-2].jpg", "{S}/series/3/-/p[1-].jpg", "{S}/y.jpg"},
                    "{S}/x/1.jpg\n{S}/x/2.jpg\n" + Lines("{S}/series/3/-/p", 1, 3, ".jpg") + "{S}/y.jpg\n"},
        PatternCase{"Dates",
                    {"{S}/series/20240302/-/d[2024-02-27..|%Y%m%d].jpg"},
                    "{S}/series/20240302/-/d20240227.jpg\n{S}/series/20240302/-/d20240228.jpg\n"
                    "{S}/series/20240302/-/d20240229.jpg\n{S}/series/20240302/-/d20240301.jpg\n"
                    "{S}/series/20240302/-/d20240302.jpg\n"},
        PatternCase{"LinkedToTheOpenRange",
                    {"{S}/series/4/-/s[1-:2]-[#1+1].jpg"},
                    "{S}/series/4/-/s1-2.jpg\n{S}/series/4/-/s3-4.jpg\n"},
        PatternCase{"Aria2WithNames",
                    {"--format=aria2", "--name=#1.jpg", "{S}/series/2/-/p[1-].jpg"},
                    "{S}/series/2/-/p1.jpg\n  out=1.jpg\n{S}/series/2/-/p2.jpg\n  out=2.jpg\n"},
        PatternCase{"CurlWithNamesChecked",
                    {"--check", "--format=curl", "--name=#1/p#2.jpg", "{S}/series/3/2/{a,b}/p[1-].jpg"},
                    "globoff\ncreate-dirs\nurl = \"{S}/series/3/2/a/p1.jpg\"\noutput = \"a/p1.jpg\"\n"
                    "url = \"{S}/series/3/2/a/p3.jpg\"\noutput = \"a/p3.jpg\"\n"
                    "url = \"{S}/series/3/2/b/p1.jpg\"\noutput = \"b/p1.jpg\"\n"
                    "url = \"{S}/series/3/2/b/p3.jpg\"\noutput = \"b/p3.jpg\"\n"},
        PatternCase{"Count", {"--count", "{S}/series/77/-/p[1-].jpg", "{S}/series/5/-/q[1-].jpg"}, "82\n"},
        PatternCase{"WithAHeader",
                    {"--count", "--header=X-Token: s3cret",
                     "{S}/needs/582d546f6b656e3a20733363726574/series/9/-/p[1-].jpg"},
                    "9\n"},
        PatternCase{"NothingThere", {"{S}/series/0/-/p[1-].jpg"}, ""},
        // --like and --last=auto make an open range.
        PatternCase{"FromLike",
                    {"--format=aria2", "--name=n#1.jpg", "--like={S}/series/3/-/p1.jpg", "--last=auto"},
                    "{S}/series/3/-/p1.jpg\n  out=n1.jpg\n{S}/series/3/-/p2.jpg\n  out=n2.jpg\n"
                    "{S}/series/3/-/p3.jpg\n  out=n3.jpg\n"}),
    [](const testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

// An open range is a form that curl's globbing refuses, so it can mean
// nothing else to curl.
TEST(OpenRangeSyntax, IsRefusedByCurl)
{
    if (!HaveProgram("curl")) GTEST_SKIP() << "curl is not installed";
    CheckServer server;
    ASSERT_TRUE(server.Running());
    for (const std::string path :
         {"series/9/-/p[1-].jpg", "series/9/-/p[001-:2].jpg", "series/9/-/[2024-01-01..]"}) {
        const CommandResult curl = RunCommand({"curl", "--noproxy", "*", "-s", "-o", "/dev/null", "-w",
                                               "%{url_effective}\n", server.Address(path)});
        EXPECT_EQ(curl.exitStatus, 3) << path << ": " << curl.out;
    }
    EXPECT_EQ(server.Stats()["requests"], 0);
}

// 1..5000 as an open range: the requests of --last=auto, and what is said.
TEST(OpenRangeRequests, AreAboutTwiceTheLogarithmPlusTheGap)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const std::string pattern = server.Address("series/5000/-/p[1-].jpg");
    const Outcome r = RunList(ServerLaunch({"--count", pattern}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "5000\n");
    const long requests = server.Stats()["requests"];
    EXPECT_LE(requests, static_cast<long>(2 * std::log2(5000.0) + 3 + 3));
    EXPECT_EQ(r.err, "quorvane-list: the series ends at " + server.Address("series/5000/-/p5000.jpg") + " (" +
                         std::to_string(requests) + " requests)\n");
}

TEST_F(QuorvaneList, AnOpenRangeWhoseEndCannotBeFoundLeavesTheOldList)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const fs::path file = dir_ / "list.txt";
    WriteFile(file, "old\n");
    const Outcome r = RunList(ServerLaunch({server.Address("series/3/-/{a,b}/p[1-].jpg"),
                                            server.Address("status/403/p[1-].jpg"), "-o", file.string()}));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_TRUE(r.err.ends_with("quorvane-list: cannot find the end of the series: " +
                                server.Address("status/403/p1.jpg") + ": HTTP 403\n"))
        << r.err;
    EXPECT_EQ(ReadAll(file), "old\n");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

// The search that could not be finished is named: the start's (--first=auto)
// or the end's.
TEST_F(QuorvaneList, ASearchThatCannotBeFinishedIsNamed)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const fs::path file = dir_ / "list.txt";
    for (const auto& [args, said] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--first=auto", "--last=5"}, "cannot find the start of the series: "},
             {{"--first=5", "--last=auto"}, "cannot find the end of the series: "}}) {
        WriteFile(file, "old\n");
        std::vector<std::string> all = {"--base=" + server.Address("status/403/"), "-o", file.string()};
        all.insert(all.end(), args.begin(), args.end());
        const Outcome r = RunList(ServerLaunch(all));
        EXPECT_EQ(r.exitStatus, 1) << args[0];
        EXPECT_TRUE(r.err.ends_with("quorvane-list: " + said + server.Address("status/403/img5_qtr.jpg") +
                                    ": HTTP 403\n"))
            << r.err;
        EXPECT_EQ(ReadAll(file), "old\n") << args[0];
    }
}

// --count with --last=auto: the number of lines the list would have.
TEST(CheckCount, OfASeriesWhoseEndIsLookedFor)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunList(
        ServerLaunch({"--base=" + server.Address("series/77/-/"), "--first=5", "--last=auto", "--count"}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "73\n");
    EXPECT_TRUE(Contains(r.err, "the series ends at 77")) << r.err;
}

// ---- Where a series ends ----------------------------------------------------------------

struct EndCase {
    std::string name;
    std::string series; // LAST/HOLES on the server
    long first;
    long end; // the last number found; below first: none
    std::vector<std::string> args = {};
};

class SeriesEnd : public testing::TestWithParam<std::tuple<EndCase, int>> {};

TEST_P(SeriesEnd, IsFoundWithHolesUpToTheGap)
{
    const auto& [c, jobs] = GetParam();
    CheckServer server;
    ASSERT_TRUE(server.Running());
    std::vector<std::string> args{"--base=" + server.Address("series/" + c.series + "/"),
                                  "--first=" + std::to_string(c.first), "--last=auto",
                                  "--jobs=" + std::to_string(jobs), "--lf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = RunList(ServerLaunch(args));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(NumbersListed(r.out), c.end < c.first ? std::vector<long>{} : Range(c.first, c.end));
    if (c.end >= c.first) {
        EXPECT_TRUE(Contains(r.err, "the series ends at " + std::to_string(c.end))) << r.err;
    } else {
        EXPECT_TRUE(Contains(r.err, "no address of the series exists from ")) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeriesEnd,
    testing::Combine(testing::Values(EndCase{"NoHoles", "1000/-", 1, 1000}, EndCase{"OneNumber", "1/-", 1, 1},
                                     EndCase{"HoleOfOne", "300/150", 1, 300},
                                     EndCase{"HolesAsLongAsTheGap", "300/2-4,64-66,129-131", 1, 300},
                                     EndCase{"HolesRightBeforeTheEnd", "77/74-76", 1, 77},
                                     EndCase{"HoleAtTheEndIsNotASeries", "77/77", 1, 76},
                                     EndCase{"FirstNumberMissing", "50/1-3", 1, 50},
                                     EndCase{"FromAFirstNumberOtherThanOne", "1000/-", 990, 1000},
                                     EndCase{"GapOfSix", "200/10-15,100-105", 1, 200, {"--gap=6"}},
                                     // A hole longer than the gap where the search looks:
                                     // the series ends before it.
                                     EndCase{"HoleLongerThanTheGap", "100/2-9", 1, 1},
                                     EndCase{"GapOfZero", "100/2", 1, 1, {"--gap=0"}},
                                     EndCase{"UpToTheHighestNumber", "2147483647/-", 2147483640, 2147483647},
                                     EndCase{"NothingThere", "0/-", 1, 0}),
                     testing::Values(1, 3)),
    [](const testing::TestParamInfo<std::tuple<EndCase, int>>& info) {
        return std::get<0>(info.param).name + "_Jobs" + std::to_string(std::get<1>(info.param));
    });

// A long series is counted by arithmetic once its end is found, never by
// walking its entries: 2,000,000,000 in under 100 requests, as an open range
// and with --last=auto (a walk would take minutes; the CPU guard is short).
TEST(CheckCount, OfALongSeriesIsArithmetic)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    struct Case {
        std::vector<std::string> args;
        std::string count;
        long requests;
    };
    for (const Case& c : std::vector<Case>{
             {{server.Address("series/2000000000/-/p[1-].png")}, "2000000000\n", 100},
             {{"--base=" + server.Address("series/2000000000/-/"), "--last=auto"}, "2000000000\n", 100},
             {{"--jobs=16", server.Address("series/2000000000/-/{a,b}/p[1-].png")},
              "4000000000\n",
              2 * 300}}) {
        server.Reset();
        std::vector<std::string> args = c.args;
        args.push_back("--count");
        Launch launch = ServerLaunch(args);
        launch.cpuSeconds = 5;
        const Outcome r = RunList(launch);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, c.count);
        EXPECT_LT(server.Stats()["requests"], c.requests) << c.args.back();
    }
}

// A server that answers every address (a page for each, with status 200):
// the search asks one address that cannot be in the series, and when that
// exists too, nothing is written and the run fails, in a bounded number of
// requests, whatever the list and its output.
TEST_F(QuorvaneList, AServerThatAnswersEveryAddressHasNoEnd)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const fs::path file = dir_ / "list.txt";
    const std::string base = server.Address("soft404/series/5/-/");
    struct Case {
        std::vector<std::string> args;
        std::string outsider;
    };
    for (const Case& c : std::vector<Case>{
             {{"--base=" + base, "--suffix=.html", "--last=auto"}, base + "img21474836470.html"},
             {{"--base=" + base, "--suffix=.html", "--last=auto", "--check", "--count"},
              base + "img21474836470.html"},
             {{base + "p[1-].html"}, base + "p92233720368547758070.html"},
             {{"--count", base + "p[001-].html"}, base + "p92233720368547758070.html"},
             {{"--jobs=8", "--check", base + "[2024-01-01..|%Y%m%d].html"}, base + "999912310.html"},
             {{base + "{a,b}/p[1-].html"}, base + "a/p92233720368547758070.html"}}) {
        server.Reset();
        WriteFile(file, "old\n");
        std::vector<std::string> args = c.args;
        if (std::find(args.begin(), args.end(), "--count") == args.end()) {
            args.push_back("-o");
            args.push_back(file.string());
        }
        Launch launch = ServerLaunch(args);
        launch.cpuSeconds = 5;
        const Outcome r = RunList(launch);
        EXPECT_EQ(r.exitStatus, 1) << c.args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
                  "quorvane-list: cannot tell where the series ends: the server answers every address, "
                  "even " +
                      c.outsider + ", which cannot be in the series\n");
        EXPECT_EQ(ReadAll(file), "old\n");
        EXPECT_LE(server.Stats()["requests"], 64 + 8 + 1) << c.args.back();
    }
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

// Odd numbers to 9999 (every second number missing) with --gap 3: the steps
// keep doubling over the holes, so the search stays about
// (gap + 1) log2(9999) requests, one at a time and 16 at once, instead of
// one or more for each number.
TEST(SeriesEndRequests, OverHolesStayAboutGapPlusOneTimesTheLogarithm)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const double rounds = (3 + 1) * std::log2(9999.0);
    for (const int jobs : {1, 16}) {
        server.Reset();
        const Outcome r =
            RunList(ServerLaunch({"--base=" + server.Address("series/9999/every-2/"), "--last=auto",
                                  "--gap=3", "--jobs=" + std::to_string(jobs), "--count"}));
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, "9999\n");
        EXPECT_LE(server.Stats()["requests"], rounds * (jobs == 1 ? 1.5 : 4)) << jobs;
    }
}

// The series around a sample: pictures 100 to 130, --like one of them and
// --last=auto (or --first=auto): the start is found downwards from the
// sample's number, which is asked first, and no address is asked twice.
TEST(SeriesAroundASample, IsFoundBothWays)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const std::string base = server.Address("series/130/1-99,120-121/");
    struct Case {
        std::vector<std::string> args;
        std::string first; // the address asked first
        std::vector<long> listed;
    };
    for (const Case& c : std::vector<Case>{
             {{"--like=" + base + "img112_qtr.jpg", "--last=auto"}, "img112_qtr.jpg", Range(100, 130)},
             {{"--like=" + base + "img112_qtr.jpg", "--last=auto", "--jobs=4"},
              "img112_qtr.jpg",
              Range(100, 130)},
             {{"--like=" + base + "img112_qtr.jpg", "--last=auto", "--check"},
              "img112_qtr.jpg",
              Range(100, 130, {120, 121})},
             {{"--like=" + base + "img112_qtr.jpg", "--first=auto", "--last=125"},
              "img112_qtr.jpg",
              Range(100, 125)},
             {{"--base=" + base, "--first=auto", "--last=128"}, "img128_qtr.jpg", Range(100, 128)},
             // In a hole: the numbers below it.
             {{"--like=" + base + "img121_qtr.jpg", "--last=auto"}, "img121_qtr.jpg", Range(100, 130)},
             // A --first of its own wins.
             {{"--like=" + base + "img112_qtr.jpg", "--first=110", "--last=auto"},
              "img110_qtr.jpg",
              Range(110, 130)}}) {
        server.Reset();
        std::vector<std::string> args = c.args;
        args.push_back("--lf");
        const Outcome r = RunList(ServerLaunch(args));
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(NumbersListed(r.out), c.listed) << c.args.back();
        const std::vector<ServedRequest> log = server.Log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().path, "/series/130/1-99,120-121/" + c.first);
        std::map<std::string, int> asked;
        for (const ServedRequest& request : log) ++asked[request.path];
        for (const auto& [path, times] : asked) EXPECT_EQ(times, 1) << path;
        EXPECT_LE(log.size(), 40U + (c.args.back() == "--check" ? 31 : 0)) << c.args.back();
        if (c.listed.front() == 100) {
            EXPECT_TRUE(Contains(r.err, "the series starts at 100 (")) << r.err;
        }
    }
}

// Chapters of pages, both open (ch[01-]/p[001-]): each chapter's pages end
// where its series ends, and the chapters end where a chapter's first page
// and the --gap after it are missing. The lengths 3, 5, 1, 0, 2: chapter 4
// has no page, a hole that a gap of 3 steps over and a gap of 0 does not.
TEST(NestedOpenRanges, EndTheChaptersWhereNoFirstPageIs)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const std::string base = server.Address("chapters/3,5,1,0,2/");
    const auto pages = [&](int chapter, int last) {
        std::string out;
        for (int page = 1; page <= last; ++page)
            out += base + "ch0" + std::to_string(chapter) + "/p00" + std::to_string(page) + ".jpg\n";
        return out;
    };
    const std::string five = pages(1, 3) + pages(2, 5) + pages(3, 1) + pages(5, 2);
    for (const auto& [args, out] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--lf", base + "ch[01-]/p[001-].jpg"}, five},
             {{"--lf", "--jobs=4", base + "ch[01-]/p[001-].jpg"}, five},
             {{"--lf", "--gap=0", base + "ch[01-]/p[001-].jpg"}, pages(1, 3) + pages(2, 5) + pages(3, 1)},
             {{"--count", base + "ch[01-]/p[001-].jpg"}, "11\n"},
             {{"--lf", "--format=aria2", "--name=c#1_#2.jpg", base + "ch[03-]/p[001-].jpg"},
              base + "ch03/p001.jpg\n  out=c03_001.jpg\n" + base + "ch05/p001.jpg\n  out=c05_001.jpg\n" +
                  base + "ch05/p002.jpg\n  out=c05_002.jpg\n"}}) {
        server.Reset();
        const Outcome r = RunList(ServerLaunch(args));
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, out) << args.back();
        EXPECT_LE(server.Stats()["requests"], 150) << args.back();
    }
}

// 1..5000 without holes: about 2 log2(5000) + gap requests, not 5000.
TEST(SeriesEndRequests, AreAboutTwiceTheLogarithmPlusTheGap)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r =
        RunList(ServerLaunch({"--base=" + server.Address("series/5000/-/"), "--last=auto", "--lf"}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(NumbersListed(r.out), Range(1, 5000));
    const long requests = server.Stats()["requests"];
    EXPECT_LE(requests, static_cast<long>(2 * std::log2(5000.0) + 3 + 3));
    EXPECT_EQ(r.err, "quorvane-list: the series ends at 5000 (" + std::to_string(requests) + " requests)\n");
}

// With --check, the summary counts the requests of the whole run, those of
// the search included; one request is "1 request".
TEST(SeriesEndRequests, AreCountedInTheSummaryAndSaidInTheSingular)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunList(
        ServerLaunch({"--base=" + server.Address("series/60/5,30-31/"), "--last=auto", "--check", "--lf"}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(r.err.ends_with("(" + std::to_string(server.Stats()["requests"]) + " requests)\n")) << r.err;

    const Outcome one = RunList(ServerLaunch(
        {"--base=" + server.Address("series/0/-/"), "--last=auto", "--gap=0", "--check", "--lf"}));
    EXPECT_EQ(one.exitStatus, 0) << one.err;
    EXPECT_EQ(one.err, "quorvane-list: no address of the series exists from 1 to 1 (1 request)\n");
}

// With --check as well, the addresses asked while searching are not asked
// again, and only those that exist are written.
TEST(SeriesEndRequests, CheckAsksNoAddressTwice)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunList(ServerLaunch(
        {"--base=" + server.Address("series/60/5,30-31/"), "--last=auto", "--check", "--jobs=2", "--lf"}));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(NumbersListed(r.out), Range(1, 60, {5, 30, 31}));
    std::map<std::string, int> asked;
    for (const ServedRequest& request : server.Log()) ++asked[request.path];
    for (const auto& [path, times] : asked) EXPECT_EQ(times, 1) << path;
}

TEST_F(QuorvaneList, AnAddressNotJudgedWhileSearchingLeavesTheOldListAndStatus1)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const fs::path file = dir_ / "list.txt";
    WriteFile(file, "old\n");
    const Outcome r = RunList(ServerLaunch(
        {"--base=" + server.Address("status/403/series/9/-/"), "--last=auto", "-o", file.string()}));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "quorvane-list: cannot find the end of the series: " +
                         server.Address("status/403/series/9/-/img1_qtr.jpg") + ": HTTP 403\n");
    EXPECT_EQ(ReadAll(file), "old\n");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

// Addresses not judged are left out and said, each on its line; the found
// ones are written, to a file too, and the status says that the list is not
// complete.
TEST_F(QuorvaneList, AddressesNotJudgedAreLeftOutAndTheFoundOnesWritten)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const fs::path file = dir_ / "list.txt";
    WriteFile(file, "old\n");
    const std::string base = server.Address("deny/2,4/series/5/3/");
    const Outcome r = RunList(
        ServerLaunch({"--base=" + base, "--last=6", "--check", "--jobs=3", "--lf", "-o", file.string()}));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(NumbersListed(ReadAll(file)), (std::vector<long>{1, 5}));
    EXPECT_TRUE(r.err.starts_with("quorvane-list: " + base + "img2_qtr.jpg: HTTP 403\nquorvane-list: " +
                                  base + "img4_qtr.jpg: HTTP 403\nquorvane-list: checked 6 addresses in "))
        << r.err;
    EXPECT_TRUE(Contains(r.err, Summary(2, 2, 0, 2))) << r.err;
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

// A file the user nobody may write in a folder nobody may not: written in
// place, after the room for the whole list is reserved. The list made with
// the server's answers is made once, so its size is known before the first
// byte: a file-size limit of that size lets it through, one byte less fails
// with the old list untouched, and so does a search that fails.
TEST_F(QuorvaneList, ACheckedListWrittenInPlaceReservesItsExactSize)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const fs::path folder = dir_ / "folder";
    const fs::path file = folder / "list.txt";
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const auto run = [&](const std::string& base, rlim_t limit) {
        Launch launch =
            ServerLaunch({"--base=" + base, "--last=auto", "--check", "--lf", "-o", "folder/list.txt"});
        launch.workingDirectory = dir_.string();
        launch.asNobody = true;
        launch.fileSizeLimit = limit;
        return RunList(launch);
    };
    const std::string base = server.Address("series/60/7,30/");
    std::string expected;
    for (const long n : Range(1, 60, {7, 30})) expected += base + "img" + std::to_string(n) + "_qtr.jpg\n";

    for (const rlim_t limit : {rlim_t{expected.size()}, rlim_t{expected.size() - 1}}) {
        WriteFile(file, "old list\n");
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        const Outcome r = run(base, limit);
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written in place";
        if (limit == expected.size()) {
            EXPECT_EQ(r.exitStatus, 0) << r.err;
            EXPECT_EQ(ReadAll(file), expected);
        } else {
            EXPECT_EQ(r.exitStatus, 1);
            EXPECT_TRUE(r.err.ends_with("quorvane-list: cannot write folder/list.txt: File too large\n"))
                << r.err;
            EXPECT_EQ(ReadAll(file), "old list\n");
        }
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }

    WriteFile(file, "old list\n");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const Outcome failed = run(server.Address("status/403/series/9/-/"), RLIM_INFINITY);
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_EQ(ReadAll(file), "old list\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"list.txt"});
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

// ---- Standard error -----------------------------------------------------------------------

TEST(CheckProgress, OffATerminalOnlyTheSummary)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r =
        RunList(ServerLaunch({"--base=" + server.Address("series/5/2/"), "--last=6", "--check", "--lf"}));
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_TRUE(r.err.starts_with("quorvane-list: checked 6 addresses in ")) << r.err;
    EXPECT_TRUE(r.err.ends_with(
        " s: 4 found, 2 missing, 0 HTML pages in place of a file, 0 not judged (6 requests)\n"))
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Contains(r.err, "\r")) << r.err;
}

// On a terminal: one line, drawn again in place at most ten times a second,
// cleared for a line of its own, and the summary at the end.
TEST(CheckProgress, OnATerminalOneLineRedrawnAtMostTenTimesASecond)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    Launch launch = ServerLaunch(
        {"--base=" + server.Address("slow/0.05/series/25/3/"), "--last=30", "--check", "--jobs=2", "--lf"});
    launch.errorOnTerminal = true;
    const auto started = std::chrono::steady_clock::now();
    const Outcome r = RunList(launch);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r.exitStatus, 0) << r.err;

    const std::string draw = "\rchecked ";
    std::size_t draws = 0;
    for (std::size_t at = r.err.find(draw); at != std::string::npos; at = r.err.find(draw, at + 1)) ++draws;
    EXPECT_GE(draws, 2u) << r.err;
    EXPECT_LE(static_cast<double>(draws), 10 * seconds + 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "\rchecked 0 of 30: 0 found, 0 missing, 0 not judged; ")) << r.err;
    EXPECT_TRUE(Contains(r.err, "\r\x1b[Kquorvane-list: checked 30 addresses in ")) << r.err;
    EXPECT_TRUE(r.err.ends_with(Summary(24, 6, 0, 0) + "30 requests)\n")) << r.err;
}

// Each drawing of the line (from "\r" to "\x1b[K", which clears the rest of
// the old one) takes at most the terminal's width less one column, so that
// it never wraps and leaves no copy behind.
TEST(CheckProgress, OnATerminalOf60ColumnsEachDrawingFits)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    Launch launch = ServerLaunch(
        {"--base=" + server.Address("slow/0.05/series/25/3/"), "--last=30", "--check", "--jobs=2", "--lf"});
    launch.errorOnTerminal = true;
    launch.terminalColumns = 60;
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    std::size_t draws = 0;
    for (std::size_t at = r.err.find("\rchecked "); at != std::string::npos;
         at = r.err.find("\rchecked ", at + 1)) {
        const std::size_t end = r.err.find("\x1b[K", at);
        ASSERT_NE(end, std::string::npos) << r.err;
        EXPECT_LE(end - at - 1, 59u) << r.err.substr(at + 1, end - at - 1);
        ++draws;
    }
    EXPECT_GE(draws, 2u) << r.err;
    EXPECT_TRUE(r.err.ends_with(Summary(24, 6, 0, 0) + "30 requests)\n")) << r.err;
}

// A run ended by SIGINT once its first request is at the server.
struct InterruptedRun {
    bool asked = false; // whether a request came within 30 s; SIGKILL ended the run if not
    Outcome outcome;
};

InterruptedRun InterruptAtFirstRequest(CheckServer& server, const Launch& launch)
{
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(launch, outFd, errFd);
    InterruptedRun run;
    for (int i = 0; i < 600 && !run.asked; ++i) {
        run.asked = server.Stats()["requests"] > 0;
        if (!run.asked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, run.asked ? SIGINT : SIGKILL);
    run.outcome = Finish(pid, outFd, errFd);
    return run;
}

// Ctrl+C while the line is shown: it is cleared before the run ends by the
// signal, so that the shell's prompt starts on a clean line.
TEST(CheckProgress, CtrlCClearsTheLine)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    Launch launch =
        ServerLaunch({"--base=" + server.Address("slow/60/series/9/-/"), "--last=3", "--check", "--lf"});
    launch.errorOnTerminal = true;
    // The line is drawn before the first request.
    const auto [asked, r] = InterruptAtFirstRequest(server, launch);
    ASSERT_TRUE(asked) << r.err;
    EXPECT_EQ(r.signal, SIGINT);
    EXPECT_TRUE(r.err.starts_with("\rchecked 0 of 3: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\x1b[K\r\x1b[K")) << r.err;
}

// While an open range is searched, the progress names the values as the
// pattern writes them (005, 2024-02-29), not their places in the range.
TEST(CheckProgress, WhileSearchingShowsTheValuesAsWritten)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    struct Case {
        std::string pattern;
        std::set<std::string> values; // those that may be shown
        std::string last;
    };
    std::set<std::string> pages;
    for (int n = 5; n <= 40; ++n) pages.insert((n < 10 ? "00" : "0") + std::to_string(n));
    std::set<std::string> days;
    for (int day = 25; day <= 29; ++day) days.insert("2024-02-" + std::to_string(day));
    for (const char* day : {"2024-03-01", "2024-03-02", "2024-03-03", "2024-03-04", "2024-03-05"})
        days.insert(day);
    for (const Case& c : std::vector<Case>{
             {"slow/0.05/series/20/-/p[005-].jpg", pages, "020"},
             // The server reads the last digits of the name: the day, then
             // the whole date for the series' number.
             {"slow/0.05/series/20240305/-/d[2024-02-25..|%Y-%m-%d]_[#1|%Y%m%d].jpg", days, "2024-03-05"}}) {
        Launch launch = ServerLaunch({"--count", server.Address(c.pattern)});
        launch.errorOnTerminal = true;
        const Outcome r = RunList(launch);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        const std::string draw = "looking for the end of the series: ";
        std::size_t draws = 0;
        for (std::size_t at = r.err.find(draw); at != std::string::npos; at = r.err.find(draw, at + 1)) {
            const std::size_t begin = at + draw.size();
            const std::string value = r.err.substr(begin, r.err.find(' ', begin) - begin);
            EXPECT_TRUE(c.values.contains(value)) << value << " in " << r.err;
            ++draws;
        }
        EXPECT_GE(draws, 1u) << r.err;
    }
}

// ---- When the network cannot be waited for ------------------------------------------------

// The wait for the answers fails for good (here: more connections to wait on
// than the process may now have files open, which makes poll fail with
// EINVAL): the run stops with one line saying why, at once, instead of
// trying again in a loop at full speed.
TEST(CheckFailures, AWaitThatCannotGoOnEndsTheRun)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    constexpr int kJobs = 16;
    Launch launch = ServerLaunch({"--base=" + server.Address("slow/4/series/99/-/"), "--last=30", "--check",
                                  "--jobs=" + std::to_string(kJobs), "--lf"});
    // The leak check at the end of a sanitizer build's run would need more files.
    launch.setEnvironment = {"ASAN_OPTIONS=detect_leaks=0"};
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(launch, outFd, errFd);
    // Until every connection is open and waiting at the server (bounded).
    bool waiting = false;
    for (int i = 0; i < 600 && !waiting; ++i) {
        waiting = server.Stats()["most-open"] >= kJobs;
        if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Fewer than the connections, but room for the few files the program
    // (and a sanitizer build's checks) may open once they are closed.
    const rlimit fewFiles{8, 8};
    const bool limited = waiting && prlimit(pid, RLIMIT_NOFILE, &fewFiles, nullptr) == 0;
    const auto limitedAt = std::chrono::steady_clock::now();
    if (!limited) kill(pid, SIGKILL);
    const Outcome r = Finish(pid, outFd, errFd);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - limitedAt).count();
    ASSERT_TRUE(limited) << (waiting ? "prlimit failed" : "the requests never reached the server") << r.err;
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "quorvane-list: cannot wait for the server's answers: Unrecoverable error in select/poll\n");
    // Before the server's 4 s are over.
    EXPECT_LT(seconds, 3.0);
}

// ---- Ctrl+C -----------------------------------------------------------------------------

// Interrupted while it waits for the server: the program ends by SIGINT at
// once (status 130 in a shell), and the old list stays as it was.
class Interrupt : public QuorvaneList, public testing::WithParamInterface<std::string> {};

TEST_P(Interrupt, EndsTheRunAndLeavesTheOldList)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const fs::path file = dir_ / "list.txt";
    WriteFile(file, "old\n");
    const auto [asked, r] =
        InterruptAtFirstRequest(server, ServerLaunch({"--base=" + server.Address("slow/60/series/9/-/"),
                                                      GetParam(), "--jobs=2", "-o", file.string()}));
    ASSERT_TRUE(asked) << r.err;
    EXPECT_EQ(r.signal, SIGINT);
    EXPECT_EQ(ReadAll(file), "old\n");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

INSTANTIATE_TEST_SUITE_P(Runs, Interrupt, testing::Values("--check", "--last=auto"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return std::string(info.param == "--check" ? "Check" : "LastAuto");
                         });

} // namespace
