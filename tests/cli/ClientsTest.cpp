// quorvane-list's patterns and formats against the real programs, all
// talking only to a server the test starts on 127.0.0.1:
//   - curl's own globbing: for a table of patterns curl accepts, curl
//     7.88 prints the addresses it expands (-w '%{url_effective}'), and
//     quorvane-list must write the same, byte for byte; the forms that go
//     beyond curl's are refused by curl;
//   - wget -i with a plain list, aria2c -i with an aria2 input file, curl -K
//     with a curl config file: every file arrives, under its name, holding
//     what its own address served.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/cli/ListRun.h"
#include "tests/cli/LocalHttpServer.h"

namespace {

using namespace quorvane::testing;

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The files under `dir`, by their path relative to it, with their content.
std::map<std::string, std::string> FilesUnder(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadAll(entry.path());
    return files;
}

// ---- curl's globbing, as curl itself expands it -------------------------------------------

struct GlobCase {
    std::string name;
    std::string address; // after the origin; or a whole address, sent on to the server
};

class SameAsCurl : public testing::TestWithParam<GlobCase> {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveProgram("curl")) GTEST_SKIP() << "curl is not installed";
    }
};

// A whole address (an IPv6 host) reaches the test's server through
// --connect-to, which sends every connection there.
std::vector<std::string> CurlCommand(const LocalHttpServer& server, const std::string& pattern)
{
    return {"curl",         "-s",
            "-o",           "/dev/null",
            "--max-time",   "20",
            "--connect-to", "::127.0.0.1:" + std::to_string(server.Port()),
            "-w",           "%{url_effective}\\n",
            pattern};
}

std::string PatternOf(const LocalHttpServer& server, const GlobCase& c)
{
    return c.address.rfind("http://[", 0) == 0 ? c.address : server.Origin() + c.address;
}

TEST_P(SameAsCurl, SameAddressesInTheSameOrder)
{
    LocalHttpServer server;
    ASSERT_NE(server.Port(), 0);
    const std::string pattern = PatternOf(server, GetParam());
    const CommandResult curl = RunCommand(CurlCommand(server, pattern));
    ASSERT_EQ(curl.exitStatus, 0) << "curl refuses " << pattern;
    const Outcome list = RunList({"--lf", pattern});
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_EQ(list.out, curl.out);
    EXPECT_FALSE(curl.out.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, SameAsCurl,
    testing::Values(
        GlobCase{"Range", "/p[1-3].jpg"},
        GlobCase{"PaddedByTheStart", "/p[001-012]"},
        GlobCase{"NotPaddedByTheEnd", "/p[1-010:3]"},
        GlobCase{"ZeroAloneDoesNotPad", "/p[0-10:5]"},
        GlobCase{"TwoZeros", "/p[00-3]"},
        GlobCase{"PaddedWithAStep", "/p[01-100:33]"},
        GlobCase{"PaddingKeptPastThePower", "/p[098-101]"},
        GlobCase{"Carry", "/p[9-11]"},
        GlobCase{"StepReachingTheEnd", "/p[1-5:4]"},
        GlobCase{"OneNumber", "/p[1-1]"},
        GlobCase{"Zero", "/p[0-0]"},
        GlobCase{"BlankBeforeTheEnd", "/p[1- 3]"},
        GlobCase{"BlankBeforeTheStep", "/p[1-3: 2]"},
        GlobCase{"PlusBeforeTheStep", "/p[1-3:+2]"},
        GlobCase{"StepWithALeadingZero", "/p[1-3:02]"},
        GlobCase{"Large64BitStep", "/[0-9223372036854775807:4611686018427387904]"},
        GlobCase{"LargestSigned", "/[9223372036854775806-9223372036854775807]"},
        GlobCase{"Letters", "/p[a-e]"},
        GlobCase{"LettersWithAStep", "/p[a-z:5]"},
        GlobCase{"LettersLargestStep", "/p[a-z:25]"},
        GlobCase{"OneLetter", "/p[a-a]"},
        GlobCase{"UpperLetters", "/p[A-D]"},
        GlobCase{"LetterStepAfterABlank", "/p[a-e: 2]"},
        GlobCase{"List", "/{one,two,three}.png"},
        GlobCase{"EmptyItemLast", "/p{a,}"},
        GlobCase{"TwoEmptyItems", "/p{,}"},
        GlobCase{"OneItem", "/p{a}"},
        GlobCase{"EscapedBrackets", "/p\\[x\\]"},
        GlobCase{"EscapedBraces", "/p\\{x\\}"},
        GlobCase{"EscapedCommaInAList", "/p{a\\,b,c}"},
        GlobCase{"EscapedBraceInAList", "/p{a\\}b}"},
        GlobCase{"AnyEscapeInAList", "/p{x\\a}"},
        GlobCase{"BackslashAtTheEndOfAnItem", "/p{a\\\\,b}"},
        GlobCase{"EmptyBracketsAreText", "/p[]"},
        GlobCase{"BackslashBeforeOtherText", "/p\\a"},
        GlobCase{"BackslashAtTheEnd", "/p[1-2]\\"},
        GlobCase{"LastChangesFastest", "/[1-2]/[a-b]/{x,y}.jpg"},
        GlobCase{"InTheQuery", "/view?a=[1-2]&b={x,y}"},
        GlobCase{"Ipv6Host", "http://[::1]:8080/p[1-2].png"},
        GlobCase{"Ipv6HostWithList", "http://[2001:db8::1]/{a,b}"},
        GlobCase{"Ipv6WithZone", "http://[fe80::1%25eth0]/[1-2]"},
        GlobCase{"Ipv6InThePath", "http://[::1]/a[::1]/p[1-2]"}),
    [](const testing::TestParamInfo<GlobCase>& info) { return info.param.name; });
// clang-format on

// The forms beyond curl's: curl refuses each (so none of them can mean
// something else to curl), quorvane-list writes its list. And faults that
// both refuse.
struct BeyondCase {
    std::string name;
    std::string address;
    int listStatus; // 0: quorvane-list writes it; 2: it refuses it too
};

class BeyondCurl : public testing::TestWithParam<BeyondCase> {
protected:
    static void SetUpTestSuite()
    {
        if (!HaveProgram("curl")) GTEST_SKIP() << "curl is not installed";
    }
};

TEST_P(BeyondCurl, CurlRefusesIt)
{
    LocalHttpServer server;
    ASSERT_NE(server.Port(), 0);
    const std::string pattern = server.Origin() + GetParam().address;
    const CommandResult curl = RunCommand(CurlCommand(server, pattern));
    EXPECT_EQ(curl.exitStatus, 3) << "curl's malformed-address status; it wrote " << curl.out;
    EXPECT_TRUE(server.Targets().empty());
    const Outcome list = RunList({"--lf", pattern});
    EXPECT_EQ(list.exitStatus, GetParam().listStatus) << list.err;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, BeyondCurl,
    testing::Values(
        BeyondCase{"Downward", "/p[10-1]", 0},
        BeyondCase{"Negative", "/p[-5-5]", 0},
        BeyondCase{"SeveralRanges", "/p[1-5,16,20-25]", 0},
        BeyondCase{"OneNumber", "/p[7]", 0},
        BeyondCase{"MultiLetter", "/p[aa-zz]", 0},
        BeyondCase{"Linked", "/c[1-2]/p[#1]", 0},
        BeyondCase{"LinkedShifted", "/p[1-2]_[#1+1]", 0},
        BeyondCase{"LinkedDate", "/[2024-01-01..2024-01-02]/[#1|%Y%m%d]", 0},
        BeyondCase{"Dates", "/[2024-02-27..2024-03-01]", 0},
        BeyondCase{"DatesWithLayout", "/[2024-01-01..2024-03-01:1m|%Y%m]", 0},
        BeyondCase{"StepZero", "/p[1-5:0]", 2},
        BeyondCase{"StepLargerThanTheRange", "/p[1-5:5]", 2},
        BeyondCase{"StepOnOneNumber", "/p[1-1:2]", 2},
        BeyondCase{"EmptyList", "/p{}", 2},
        BeyondCase{"StrayBracket", "/p]", 2},
        BeyondCase{"BracketInAList", "/p{a]b}", 2},
        BeyondCase{"UnclosedList", "/p{a", 2},
        BeyondCase{"UnclosedRange", "/p[1-2", 2}),
    [](const testing::TestParamInfo<BeyondCase>& info) { return info.param.name; });
// clang-format on

// ---- The downloaders read the formats ---------------------------------------------------

class Downloaders : public QuorvaneList {
protected:
    // Writes quorvane-list's output for `args` to list.txt in the test's
    // folder; the downloads go to its folder "got".
    fs::path MakeList(const std::vector<std::string>& args)
    {
        fs::path list = dir_ / "list.txt";
        const Outcome r = RunList(args);
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        WriteFile(list, r.out);
        fs::create_directory(dir_ / "got");
        return list;
    }
    fs::path Got() const { return dir_ / "got"; }
};

TEST_F(Downloaders, WgetFetchesEveryAddressOfAPlainList)
{
    if (!HaveProgram("wget")) GTEST_SKIP() << "wget is not installed";
    LocalHttpServer server;
    ASSERT_NE(server.Port(), 0);
    // The default list, CR LF and all, as wget -i reads it from a pipe.
    const fs::path list = MakeList({server.Origin() + "/g/[1-2]/img[08-10].jpg"});
    const CommandResult wget = RunCommand(
        {"wget", "-q", "--tries=1", "--timeout=20", "-x", "-nH", "-i", list.string(), "-P", Got().string()});
    EXPECT_EQ(wget.exitStatus, 0);
    std::map<std::string, std::string> expected;
    for (const std::string folder : {"1", "2"})
        for (const std::string number : {"08", "09", "10"}) {
            std::string path = "g/";
            path.append(folder).append("/img").append(number).append(".jpg");
            expected[path] = "/" + path + "\n";
        }
    EXPECT_EQ(FilesUnder(Got()), expected);
}

TEST_F(Downloaders, Aria2FetchesEveryAddressUnderItsName)
{
    if (!HaveProgram("aria2c")) GTEST_SKIP() << "aria2c is not installed";
    LocalHttpServer server;
    ASSERT_NE(server.Port(), 0);
    // A chapter folder, a date in another layout, the page after the one
    // in the address, and a name with blanks, quotes and a backslash.
    const fs::path list = MakeList({"--format=aria2", "--name", "c#1/[#2|%Y%m%d] p[#3+1] \"q\\\".txt",
                                    server.Origin() + "/c[1-2]/[2024-02-28..2024-03-01]/p[0-1]"});
    const CommandResult aria2 =
        RunCommand({"aria2c", "-q", "--no-conf", "--max-tries=1", "--timeout=20",
                    "--max-connection-per-server=1", "--split=1", "--file-allocation=none",
                    "--auto-file-renaming=false", "-i", list.string(), "-d", Got().string()});
    EXPECT_EQ(aria2.exitStatus, 0);
    std::map<std::string, std::string> expected;
    for (const int chapter : {1, 2})
        for (const std::string date : {"2024-02-28", "2024-02-29", "2024-03-01"})
            for (const int page : {0, 1}) {
                const std::string compact = date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2);
                const std::string name = "c" + std::to_string(chapter) + "/" + compact + " p" +
                                         std::to_string(page + 1) + " \"q\\\".txt";
                expected[name] =
                    "/c" + std::to_string(chapter) + "/" + date + "/p" + std::to_string(page) + "\n";
            }
    EXPECT_EQ(FilesUnder(Got()), expected);
}

TEST_F(Downloaders, CurlFetchesEveryAddressUnderItsName)
{
    if (!HaveProgram("curl")) GTEST_SKIP() << "curl is not installed";
    LocalHttpServer server;
    ASSERT_NE(server.Port(), 0);
    // Quotes, backslashes, a tab, a "#" and non-ASCII letters in the names,
    // a folder made by the name; quotes in the address too.
    const fs::path list = MakeList({"--format=curl", "--name", "d\\#/#1 \"\\\\\" \t é [#2-1].txt",
                                    server.Origin() + "/{a,b%22c}/p[1-2]"});
    const CommandResult curl =
        RunCommand({"curl", "-s", "--max-time", "20", "-K", list.string()}, Got().string());
    EXPECT_EQ(curl.exitStatus, 0);
    std::map<std::string, std::string> expected;
    for (const std::string item : {"a", "b%22c"})
        for (const int page : {1, 2})
            expected["d#/" + item + " \"\\\" \t é " + std::to_string(page - 1) + ".txt"] =
                "/" + item + "/p" + std::to_string(page) + "\n";
    EXPECT_EQ(FilesUnder(Got()), expected);
}

// Runs `client` (curl or aria2c) over a list of its format, into `into`.
CommandResult Fetch(const std::string& client, const fs::path& list, const fs::path& into)
{
    if (client == "curl")
        return RunCommand({"curl", "-s", "--max-time", "20", "-K", list.string()}, into.string());
    return RunCommand({"aria2c", "-q", "--no-conf", "--max-tries=1", "--timeout=20",
                       "--max-connection-per-server=1", "--split=1", "--file-allocation=none",
                       "--auto-file-renaming=false", "-i", list.string(), "-d", into.string()});
}

class EachClient : public Downloaders, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        Downloaders::SetUp();
        if (!HaveProgram(GetParam() == "curl" ? "curl" : "aria2c"))
            GTEST_SKIP() << GetParam() << " is not installed";
    }
    std::string Format() const { return "--format=" + GetParam(); }
};

// Brackets and braces that stand in the address as text are fetched as
// they are: curl must not glob them again.
TEST_P(EachClient, FetchesLiteralBracketsAndBracesAsListed)
{
    LocalHttpServer server;
    ASSERT_NE(server.Port(), 0);
    const struct {
        std::string pattern, name;
        std::map<std::string, std::string> files;
    } cases[] = {
        {"/lit/set\\{a,b\\}_[1-2].jpg",
         "s#1.jpg",
         {{"s1.jpg", "/lit/set{a,b}_1.jpg\n"}, {"s2.jpg", "/lit/set{a,b}_2.jpg\n"}}},
        {"/lit/photo\\[[1-3]\\].jpg",
         "p#1.jpg",
         {{"p1.jpg", "/lit/photo[1].jpg\n"},
          {"p2.jpg", "/lit/photo[2].jpg\n"},
          {"p3.jpg", "/lit/photo[3].jpg\n"}}},
    };
    for (const auto& c : cases) {
        const fs::path list = MakeList({Format(), "--name=" + c.name, server.Origin() + c.pattern});
        const CommandResult fetched = Fetch(GetParam(), list, Got());
        EXPECT_EQ(fetched.exitStatus, 0) << c.pattern;
        EXPECT_EQ(FilesUnder(Got()), c.files) << c.pattern;
        fs::remove_all(Got());
    }
}

// The "/" of a date's layout makes folders, as the template's does.
TEST_P(EachClient, ADateLayoutMakesFolders)
{
    LocalHttpServer server;
    ASSERT_NE(server.Port(), 0);
    const fs::path list = MakeList(
        {Format(), "--name=[#1|%Y/%m]/p#2.txt", server.Origin() + "/d/[2024-01-31..2024-02-01]/p[1-2]"});
    EXPECT_EQ(Fetch(GetParam(), list, Got()).exitStatus, 0);
    const std::map<std::string, std::string> expected{{"2024/01/p1.txt", "/d/2024-01-31/p1\n"},
                                                      {"2024/01/p2.txt", "/d/2024-01-31/p2\n"},
                                                      {"2024/02/p1.txt", "/d/2024-02-01/p1\n"},
                                                      {"2024/02/p2.txt", "/d/2024-02-01/p2\n"}};
    EXPECT_EQ(FilesUnder(Got()), expected);
}

// A host that answers 403 without the gallery's page as Referer, a token
// and a cookie, or a User-Agent of its liking gets them from every download.
TEST_P(EachClient, SendsTheRefererHeadersAndUserAgentAsked)
{
    LocalHttpServer server;
    ASSERT_NE(server.Port(), 0);
    const fs::path list =
        MakeList({Format(), "--referer=" + server.Origin() + "/gallery.html", "--header=X-Token: s3cret",
                  "--header=Cookie: id=42", "--user-agent=Test Reader/1.0", "--name=#1_#2",
                  server.Origin() + "/need-{referer,header,agent}/p[1-2]"});
    EXPECT_EQ(Fetch(GetParam(), list, Got()).exitStatus, 0);
    std::map<std::string, std::string> expected;
    for (const std::string what : {"referer", "header", "agent"})
        for (const std::string page : {"1", "2"})
            expected[what + "_" + page] = "/need-" + what + "/p" + page + "\n";
    EXPECT_EQ(FilesUnder(Got()), expected);
}

INSTANTIATE_TEST_SUITE_P(Clients, EachClient, testing::Values("curl", "aria2"));

// Without --name, curl saves each download under the file name of its
// address, as aria2 and wget do, never on standard output.
TEST_F(Downloaders, CurlWithoutNamesSavesUnderTheAddressFileName)
{
    if (!HaveProgram("curl")) GTEST_SKIP() << "curl is not installed";
    LocalHttpServer server;
    ASSERT_NE(server.Port(), 0);
    const fs::path list = MakeList({"--format=curl", server.Origin() + "/g/img[08-10]\\[x\\].jpg?s=1"});
    const CommandResult curl = Fetch("curl", list, Got());
    EXPECT_EQ(curl.exitStatus, 0);
    EXPECT_EQ(curl.out, "");
    std::map<std::string, std::string> expected;
    for (const std::string number : {"08", "09", "10"})
        expected["img" + number + "[x].jpg"] = "/g/img" + number + "[x].jpg?s=1\n";
    EXPECT_EQ(FilesUnder(Got()), expected);
}

// What the formats look like, line by line.
TEST(Formats, Aria2AndCurlFilesLineByLine)
{
    const Outcome aria2 = RunList({"--format=aria2", "--name=#1.txt", "http://h/{a,b}"});
    EXPECT_EQ(aria2.exitStatus, 0) << aria2.err;
    EXPECT_EQ(aria2.out, Lines({"http://h/a", "  out=a.txt", "http://h/b", "  out=b.txt"}));

    const Outcome plainAria2 = RunList({"--format=aria2", "http://h/[1-2]"});
    EXPECT_EQ(plainAria2.out, Lines({"http://h/1", "http://h/2"}));

    const Outcome curl = RunList({"--format=curl", "--name=x/#1\"\\\n\r\v.txt", "http://h/{a\"\\\\,b}"});
    EXPECT_EQ(curl.exitStatus, 0) << curl.err;
    EXPECT_EQ(curl.out, Lines({"globoff", "create-dirs", "url = \"http://h/a\\\"\\\\\"",
                               "output = \"x/a\\\"\\\\\\\"\\\\\\n\\r\\v.txt\"", "url = \"http://h/b\"",
                               "output = \"x/b\\\"\\\\\\n\\r\\v.txt\""}));

    const std::vector<std::string> sent{"--referer=http://g/\"a\"", "--header=X-A: 1",
                                        "--header=Cookie: b=\\2", "--user-agent=R/1"};
    std::vector<std::string> args = sent;
    args.insert(args.end(), {"--format=aria2", "--name=#1", "http://h/[1-2]"});
    const Outcome aria2Sent = RunList(args);
    EXPECT_EQ(aria2Sent.out, Lines({"http://h/1", "  out=1", "  referer=http://g/\"a\"", "  header=X-A: 1",
                                    "  header=Cookie: b=\\2", "  user-agent=R/1", "http://h/2", "  out=2",
                                    "  referer=http://g/\"a\"", "  header=X-A: 1", "  header=Cookie: b=\\2",
                                    "  user-agent=R/1"}));
    args = sent;
    args.insert(args.end(), {"--format=curl", "http://h/[1-2]"});
    const Outcome curlSent = RunList(args);
    EXPECT_EQ(curlSent.out, Lines({"globoff", "referer = \"http://g/\\\"a\\\"\"", "header = \"X-A: 1\"",
                                   "header = \"Cookie: b=\\\\2\"", "user-agent = \"R/1\"", "remote-name-all",
                                   "url = \"http://h/1\"", "url = \"http://h/2\""}));

    const Outcome plainCurl = RunList({"--format=curl", "--lf=no", "http://h/[1-2]"});
    EXPECT_EQ(plainCurl.out,
              Lines({"globoff", "remote-name-all", "url = \"http://h/1\"", "url = \"http://h/2\""}));
}

} // namespace
