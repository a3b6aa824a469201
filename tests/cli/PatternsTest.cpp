// Patterns on quorvane-list's command line: how a fault is shown, --count,
// several patterns, a file, streaming a list too long to hold, and what an
// aria2 input file cannot hold.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/cli/ListRun.h"

namespace {

using namespace quorvane::testing;

// Closes the expected text of every case in the fault table, so the exact comparison covers this
// hint too.
const std::string kTry = "Try 'quorvane-list --help'.\n";

// ---- A fault: the message, the text, a caret under the place -----------------------------

struct ReportCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique there and made of characters GoogleTest accepts.
    std::string name;
    // Given without "-o", which the test adds itself.
    std::vector<std::string> args;
    std::string err;
};

// The fixture supplies the folder and already derives from testing::Test, so only the parameter
// interface is added; TestWithParam would bring in a second Test base.
class Report : public QuorvaneList, public testing::WithParamInterface<ReportCase> {};

// Covers faults found in one pattern, across patterns, in a name and in what an output format can
// hold. Two limits show the arithmetic: two ranges of 2^32 values make 2^64 addresses, one more
// than the largest count, while a first pattern of 2^64 - 1 addresses is accepted alone and the
// fault falls on the second pattern, which adds 2.
TEST_P(Report, ShowsThePlaceOfTheFaultAndWritesNothing)
{
    std::vector<std::string> args = GetParam().args;
    // Put after the case's own arguments, so that their order stays as written. The output file
    // gives a faulty run something it could wrongly create.
    args.insert(args.end(), {"-o", (dir_ / "list.txt").string()});
    const Outcome r = RunList(args);
    // Status 2 stands for a command line that is refused; the network module's tests expect 1 when
    // a server cannot be asked.
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    // Compared as a whole, so a second message, a missing line or a caret one column off fails the
    // case.
    EXPECT_EQ(r.err, GetParam().err);
    // Looks at the entire folder and not just at list.txt, so a leftover file under another name
    // fails as well.
    EXPECT_TRUE(Entries(dir_).empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Report,
    testing::Values(
        ReportCase{"Step", {"http://h/p[1-5:5]"},
                   "quorvane-list: expected a step no larger than the range (4)\n"
                   "  http://h/p[1-5:5]\n"
                   "                 ^\n" + kTry},
        ReportCase{"UnclosedBracketAtItsOpening", {"http://h/p[1-5"},
                   "quorvane-list: expected a ']' to close this bracket\n"
                   "  http://h/p[1-5\n"
                   "            ^\n" + kTry},
        // A character of several bytes takes one column; a tab stays a tab.
        ReportCase{"AfterUtf8AndATab", {"é\t[1-x]"},
                   "quorvane-list: expected a number to end the range\n"
                   "  é\t[1-x]\n"
                   "   \t   ^\n" + kTry},
        // A wide character takes two columns, a combining mark none, as a
        // terminal shows them.
        ReportCase{"AfterWideCharacters", {"http://h/图片/第[1-3"},
                   "quorvane-list: expected a ']' to close this bracket\n"
                   "  http://h/图片/第[1-3\n"
                   "                  ^\n" + kTry},
        ReportCase{"AfterACombiningMark", {"e\u0301[1-x]"},
                   "quorvane-list: expected a number to end the range\n"
                   "  e\u0301[1-x]\n"
                   "      ^\n" + kTry},
        ReportCase{"TheSecondPattern", {"h/[1-2]", "h/{a"},
                   "quorvane-list: expected a '}' to close this list\n"
                   "  h/{a\n"
                   "    ^\n" + kTry},
        ReportCase{"TooManyAddresses", {"h/[0-4294967295]/[0-4294967295]"},
                   "quorvane-list: expected at most 18446744073709551615 addresses: with this one, the ranges and "
                   "lists make more\n"
                   "  h/[0-4294967295]/[0-4294967295]\n"
                   "                   ^\n" + kTry},
        ReportCase{"TooManyTogether", {"h/[-9223372036854775808-9223372036854775806]", "h/[1-2]"},
                   "quorvane-list: the patterns make more than 18446744073709551615 addresses together\n"
                   "  h/[1-2]\n"
                   "  ^\n" + kTry},
        ReportCase{"Name", {"--format=curl", "--name=a/../#1", "h/[1-2]"},
                   "quorvane-list: --name: expected a name part that cannot be '.' or '..' (nor empty): it would "
                   "leave the download folder\n"
                   "  a/../#1\n"
                   "    ^\n" + kTry},
        ReportCase{"Aria2Tab", {"--format=aria2", "h/{a,b\tc}"},
                   "quorvane-list: an aria2 input file cannot hold an address with a line break or a tab (a tab "
                   "parts the addresses of one download there)\n"
                   "  h/{a,b\tc}\n"
                   "    ^\n" + kTry},
        ReportCase{"Aria2Comment", {"--format=aria2", "{#,h}/x"},
                   "quorvane-list: an aria2 input file cannot hold an address that begins with a blank or '#' (an "
                   "option line or a comment there)\n"
                   "  {#,h}/x\n"
                   "  ^\n" + kTry},
        ReportCase{"Aria2BlankAtTheEndOfAName", {"--format=aria2", "--name=#1", "h/{a,b }"},
                   "quorvane-list: --name: an aria2 input file cannot hold a name that ends with a blank (aria2 "
                   "drops it)\n"
                   "  #1\n"
                   "  ^\n" + kTry},
        // "%%" writes a percent sign: the blank after it ends the name.
        ReportCase{"Aria2BlankAfterAPercentSignInALayout",
                   {"--format=aria2", "--name=#1_[#1|%Y%% ]", "h/[2024-01-01..2024-01-02]"},
                   "quorvane-list: --name: an aria2 input file cannot hold a name that ends with a blank (aria2 "
                   "drops it)\n"
                   "  #1_[#1|%Y%% ]\n"
                   "     ^\n" + kTry},
        ReportCase{"Aria2LineBreakInAName", {"--format=aria2", "--name=a\nb#1", "h/[1-2]"},
                   "quorvane-list: --name: an aria2 input file cannot hold a name with a line break\n"
                   "  a\nb#1\n"
                   "  ^\n" + kTry},
        // In every format a line break would split the address's line.
        ReportCase{"LineBreakInAPlainList", {"h/{a,b\nc}"},
                   "quorvane-list: an address cannot hold a line break: it would split its line in two\n"
                   "  h/{a,b\nc}\n"
                   "    ^\n" + kTry},
        ReportCase{"LineBreakInACurlFile", {"--format=curl", "--name=#1", "h/{a,b\rc}"},
                   "quorvane-list: an address cannot hold a line break: it would split its line in two\n"
                   "  h/{a,b\rc}\n"
                   "    ^\n" + kTry},
        // Names that repeat would overwrite one another.
        ReportCase{"NameLeavesOutARange", {"--format=curl", "--name=p#2.jpg", "h/ch[01-03]/p[001-003].jpg"},
                   "quorvane-list: --name would give 'p001.jpg' to 3 addresses: '#1' is not used\n"
                   "  h/ch[01-03]/p[001-003].jpg\n"
                   "      ^\n" + kTry},
        ReportCase{"NameWithoutValues", {"--format=aria2", "--name=p.jpg", "h/{a,b}/[1-3].jpg"},
                   "quorvane-list: --name would give 'p.jpg' to 6 addresses: '#1' and '#2' are not used\n"
                   "  h/{a,b}/[1-3].jpg\n"
                   "    ^\n" + kTry},
        ReportCase{"NameLeavesOutAnOpenRange", {"--format=aria2", "--name=c#1.jpg", "h/c[1-2]/p[1-].jpg"},
                   "quorvane-list: --name would give 'c1.jpg' to every address of the open range: '#2' is not "
                   "used\n"
                   "  h/c[1-2]/p[1-].jpg\n"
                   "            ^\n" + kTry},
        ReportCase{"CurlFileNamesRepeat", {"--format=curl", "h/ch[1-3]/p[1-3].jpg"},
                   "quorvane-list: curl would save 3 addresses as 'p1.jpg': '#1' is not in the file name; tell "
                   "them apart with --name, such as --name='ch#1/p#2.jpg'\n"
                   "  h/ch[1-3]/p[1-3].jpg\n"
                   "      ^\n" + kTry},
        ReportCase{"CurlFileNamesRepeatByTheQuery", {"--format=curl", "h/s[1-2]/view.php?page=[1-9]&x={a,b}"},
                   "quorvane-list: curl would save 36 addresses as 'view.php': '#1', '#2' and '#3' are not in "
                   "the file name; tell them apart with --name, such as --name='s#1/#2/#3/view.php'\n"
                   "  h/s[1-2]/view.php?page=[1-9]&x={a,b}\n"
                   "     ^\n" + kTry},
        // A name "-" is curl's standard output.
        ReportCase{"NameIsADash", {"--format=curl", "--name=-", "h/p.jpg"},
                   "quorvane-list: --name: expected a name other than '-', which curl takes for standard "
                   "output\n"
                   "  -\n"
                   "  ^\n" + kTry},
        ReportCase{"NameIsADashFromAList", {"--format=aria2", "--name=#1", "h/{a,-}"},
                   "quorvane-list: --name: expected a name other than '-', which curl takes for standard "
                   "output\n"
                   "  #1\n"
                   "  ^\n" + kTry},
        // A date's layout makes folders, but never climbs out.
        ReportCase{"LayoutClimbsOut", {"--format=curl", "--name=[#1|%Y/../%m].pdf", "h/[2024-01-01..2024-03-01:1m]"},
                   "quorvane-list: --name: expected a name part that cannot be '.' or '..' (nor empty): it would "
                   "leave the download folder\n"
                   "  [#1|%Y/../%m].pdf\n"
                   "  ^\n" + kTry},
        ReportCase{"LayoutBeginsWithASlash", {"--format=curl", "--name=[#1|/%Y%m%d]", "h/[2024-01-01..2024-01-02]"},
                   "quorvane-list: --name: expected a name part here: an empty part or a leading '/' would leave "
                   "the download folder\n"
                   "  [#1|/%Y%m%d]\n"
                   "  ^\n" + kTry}),
    [](const testing::TestParamInfo<ReportCase>& info) { return info.param.name; });
// clang-format on

// ---- --count ---------------------------------------------------------------------------------

struct CountCase {
    // Used as the test's name suffix, under the same rules as in the fault table.
    std::string name;
    std::vector<std::string> args;
    // Kept as decimal text, since the largest expected value, 18446744073709551615, fills an
    // unsigned 64-bit integer; comparing text also shows a wrapped or rounded number.
    std::string count;
};

// Needs no folder, because these runs write only to standard output.
class Count : public testing::TestWithParam<CountCase> {};

// Ranges and lists inside a pattern multiply, and patterns add up: "h/[1-10]{a,b}" with "x[1-5]"
// gives 10 * 2 + 5 = 25. In LargestTogether the range with step 2 gives 2^63 values and the other
// 2^63 - 1, together exactly the limit of 2^64 - 1. The seven factors of TheLargest reach the same
// limit by multiplication alone.
TEST_P(Count, IsExactAndWritesNoList)
{
    std::vector<std::string> args = GetParam().args;
    args.push_back("--count");
    const Outcome r = RunList(args);
    // An empty range is not a fault: "--first=5 --last=1" counts 0 and still ends with status 0.
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Exactly the number and one line feed, so any address written beside it fails the case. The
    // line ends of a plain list, CR LF, do not apply here.
    EXPECT_EQ(r.out, GetParam().count + "\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Count,
    testing::Values(
        CountCase{"Defaults", {}, "200"},
        CountCase{"LastBelowFirst", {"--first=5", "--last=1"}, "0"},
        CountCase{"Whole32BitRange", {"--first=-2147483648", "--last=2147483647"}, "4294967296"},
        CountCase{"SeveralPatterns", {"h/[1-10]{a,b}", "x[1-5]"}, "25"},
        CountCase{"TwoHugeRanges", {"http://h/[0-2147483647]/[0-2147483647].jpg"}, "4611686018427387904"},
        CountCase{"TheLargest", {"[1-3][1-5][1-17][1-257][1-641][1-65537][1-6700417]"}, "18446744073709551615"},
        CountCase{"LargestTogether", {"h/[-9223372036854775808-9223372036854775807:2]", "h/[0-9223372036854775806]"},
                  "18446744073709551615"}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });
// clang-format on

// ---- Writing ---------------------------------------------------------------------------------

TEST_F(QuorvaneList, SeveralPatternsFollowOneAnotherInAFile)
{
    const fs::path file = dir_ / "list.txt";
    // The option stands between the two patterns on purpose: "x{a,b}" after it must still be taken
    // as a pattern, and the file name must not be.
    const Outcome r = RunList({"h/[1-2]", "-o", file.string(), "x{a,b}"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Patterns are written out one after the other and not combined with each other: 2 + 2 lines,
    // in command line order.
    EXPECT_EQ(ReadAll(file), "h/1\r\nh/2\r\nxa\r\nxb\r\n");
}

TEST_F(QuorvaneList, TheDefaultListAsAPatternIsTheSameList)
{
    // The range is the default one, 1 to 200, spelled out as a pattern; a change to the default
    // address or numbers must be made here too.
    const Outcome pattern = RunList({"http://www.example.com/pic/gallery1/img[1-200]_qtr.jpg"});
    EXPECT_EQ(pattern.exitStatus, 0) << pattern.err;
    // DefaultLines ends its lines with CR LF unless told otherwise, so the line ends are compared
    // along with the addresses.
    EXPECT_EQ(pattern.out, DefaultLines(1, 200));
}

// A date's layout makes folders as the template's "/" does.
TEST(Names, TheSlashesOfADateLayoutMakeFolders)
{
    // The two days straddle the end of a month, so both the month's folder and the day's file name
    // must change from one address to the next.
    const Outcome curl =
        RunList({"--format=curl", "--name=[#1|%Y/%m/%d].pdf", "http://h/[2024-01-31..2024-02-01]"});
    EXPECT_EQ(curl.exitStatus, 0) << curl.err;
    // The layout shapes only the name; the address keeps the date as its range writes it. The
    // "create-dirs" line is what makes curl create 2024/01 before saving 31.pdf, and "globoff"
    // stops it from expanding brackets or braces in an address.
    EXPECT_EQ(curl.out, "globoff\ncreate-dirs\nurl = \"http://h/2024-01-31\"\noutput = \"2024/01/31.pdf\"\n"
                        "url = \"http://h/2024-02-01\"\noutput = \"2024/02/01.pdf\"\n");
    // Here the layout itself begins and ends with a slash. That is accepted because "x" comes
    // before it; the fault table has the refused case, where such a layout opens the name. The
    // plain "#1" after it writes the same value in the range's own form.
    const Outcome aria2 =
        RunList({"--format=aria2", "--name=x[#1|/%m/]#1", "http://h/[2024-01-31..2024-02-01]"});
    EXPECT_EQ(aria2.exitStatus, 0) << aria2.err;
    // For the first address, "x", "/01/" and "2024-01-31" join to x/01/2024-01-31. The indent
    // marks "out=" as an option of the address above it.
    EXPECT_EQ(aria2.out,
              "http://h/2024-01-31\n  out=x/01/2024-01-31\nhttp://h/2024-02-01\n  out=x/02/2024-02-01\n");
}

// A list of 2^63 addresses streams at once: a reader that stops early
// ends it by SIGPIPE, as for any list.
TEST_F(QuorvaneList, AListTooLongToHoldStreams)
{
    // The range holds 2^63 - 1 numbers and the list doubles them: 2^64 - 2 addresses, one below
    // the largest count accepted. No machine could hold them, so the program has to write while it
    // generates.
    Launch launch({"http://h/[0-9223372036854775806]/[a-b].jpg"});
    // The read end is closed before the program writes, so the first write to reach the pipe
    // raises SIGPIPE. Launch leaves that signal at its default action unless told otherwise.
    launch.output = Output::ClosedPipe;
    const Outcome r = RunList(launch);
    // The signal is the proof of streaming: a run that tried to build the list first would end in
    // another way, by running out of memory or by SIGXCPU at the 60 second guard.
    EXPECT_EQ(r.signal, SIGPIPE) << r.err;
}

} // namespace
