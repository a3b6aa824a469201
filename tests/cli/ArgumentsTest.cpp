// How quorvane-list reads its command line, run as a process: values as long
// as the system passes and holding any byte, in every form an option takes;
// switches given a value; a sample address with --like; and the usage
// errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/cli/ListRun.h"

namespace {

using namespace quorvane::testing;

// Where the addresses begin when neither --base nor --like is given. It is written out here, not
// taken from the program, so a changed default fails the tests: with --last=1 alone the one line
// is this text, then img1_qtr.jpg, a carriage return and a line feed.
const std::string kBase = "http://www.example.com/pic/gallery1/";

// Gives the whole of standard error for a refused command line: the program's name with the
// reason, then the hint, each ended by a line feed. Usage compares it in full, so an extra line, a
// missing one or other wording fails.
std::string UsageError(const std::string& message)
{
    return "quorvane-list: " + message + "\nTry 'quorvane-list --help'.\n";
}

// ---- Values of any length and any bytes ---------------------------------------------

// The kernel passes one argument of up to 128 KiB, its final NUL included.
constexpr std::size_t kLongestArgument = 128 * 1024 - 1;

// Every byte but NUL and "/", line breaks included, over and over.
std::string AnyBytes(std::size_t size)
{
    std::string text;
    // The loop ends on the length of the text, not on i, because a skipped byte uses up a turn
    // without adding anything. The result is exactly size bytes long, which the like case relies
    // on when it adds its own ending.
    for (std::size_t i = 0; text.size() < size; ++i) {
        // 1 + i % 255 runs from 1 to 255 and starts over: i = 0 gives 1, i = 254 gives 255 and i =
        // 255 gives 1 again. NUL must stay out, as it would end the argument early.
        const char c = static_cast<char>(1 + i % 255);
        // The slash is byte 47 and comes up at i = 46, so "." is followed directly by "0". Without
        // a slash the text cannot move the last slash of an address, after which --like looks for
        // the file name.
        if (c != '/') text += c;
    }
    return text;
}

// Joined passes the option and its value as one argument with "=" between them, Separate as two
// arguments in a row. The kernel's limit is on one argument, so the joined form has less room for
// the value.
enum class Form { Joined, Separate };

// One option under test. The value is built when the test runs, since the length that fits depends
// on the option's name, and expected is given that same value to build the output from, so the
// table itself holds no text of 128 KiB.
struct LongValueCase {
    // Without the two dashes: the test puts them in front, and the name of the test is made from
    // it as well.
    std::string option;
    // Put before the option under test. They keep the list to one line with --last=1, which the
    // case for last itself leaves out, and turn padding on for the two options that shape it.
    std::vector<std::string> otherArgs;
    // The value of the given size, and the lines it must give.
    std::function<std::string(std::size_t size)> value;
    // Must give the whole of standard output, line end included. None of the cases passes --lf, so
    // the line ends in a carriage return and a line feed.
    std::function<std::string(const std::string& value)> expected;
};

// Combine pairs each case with each form, so the eight options make sixteen tests, and the name of
// a failing one tells both the option and the form.
class LongValue : public testing::TestWithParam<std::tuple<LongValueCase, Form>> {};

// Both forms are given the same bytes and must give the same output. A buffer of fixed size, a
// stop at a line break or a byte above 127 taken wrongly would show as a difference from expected.
TEST_P(LongValue, IsTakenWholeInEitherForm)
{
    const auto& [c, form] = GetParam();
    // The same value in both forms: as long as the joined form allows.
    const std::string value = c.value(kLongestArgument - ("--" + c.option + "=").size());
    std::vector<std::string> args = c.otherArgs;
    // For base the joined argument is "--base=", 7 bytes, and a value of 131064, together the
    // 131071 bytes of kLongestArgument; with its final NUL it fills the 128 KiB. One byte more and
    // the kernel would refuse to start the program at all, so the test would say nothing about how
    // it reads arguments.
    if (form == Form::Joined) {
        args.push_back("--" + c.option + "=" + value);
    } else {
        args.insert(args.end(), {"--" + c.option, value});
    }
    const Outcome r = RunList(args);
    // Checked apart from the exit status, so that a run ended by a signal is told from one that
    // refused its arguments.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitStatus, 0);
    // Cut because a failing EXPECT_EQ prints its operands, and a message that quotes the value
    // could be 128 KiB long. An empty text stays empty when cut, so the check is as strict as one
    // on the whole.
    EXPECT_EQ(r.err.substr(0, 200), "");
    // EXPECT_TRUE on the comparison, not EXPECT_EQ, for the same reason: the whole texts are
    // compared, but a failure prints only the first 200 bytes.
    EXPECT_TRUE(r.out == c.expected(value)) << "the lines differ; they begin " << r.out.substr(0, 200);
}

// A number text: blanks in front of the digit, as many as fit.
std::string BlanksAndOne(std::size_t size) { return std::string(size - 1, ' ') + "1"; }

// Each value lands in its own place in the line, with nothing added around it: base comes before
// img1, prefix takes the place of img, and suffix that of _qtr.jpg. The padding width counts the
// pad texts in front of a one-digit number, not the digits in all: --pad-width=1 writes 1 as 01,
// and with --pad-text the long text stands there exactly once. The number options get blanks and a
// final 1, so they must give the same list as a plain 1.
INSTANTIATE_TEST_SUITE_P(
    EveryOption, LongValue,
    testing::Combine(
        testing::Values(
            LongValueCase{
                "base", {"--last=1"}, AnyBytes, [](const std::string& v) { return v + "img1_qtr.jpg\r\n"; }},
            LongValueCase{"prefix",
                          {"--last=1"},
                          AnyBytes,
                          [](const std::string& v) { return kBase + v + "1_qtr.jpg\r\n"; }},
            LongValueCase{"suffix",
                          {"--last=1"},
                          AnyBytes,
                          [](const std::string& v) { return kBase + "img1" + v + "\r\n"; }},
            LongValueCase{"pad-text",
                          {"--last=1", "--pad", "--pad-width=1"},
                          AnyBytes,
                          [](const std::string& v) { return kBase + "img" + v + "1_qtr.jpg\r\n"; }},
            LongValueCase{"first",
                          {"--last=1"},
                          BlanksAndOne,
                          [](const std::string&) { return kBase + "img1_qtr.jpg\r\n"; }},
            LongValueCase{
                "last", {}, BlanksAndOne, [](const std::string&) { return kBase + "img1_qtr.jpg\r\n"; }},
            LongValueCase{"pad-width",
                          {"--last=1", "--pad"},
                          BlanksAndOne,
                          [](const std::string&) { return kBase + "img01_qtr.jpg\r\n"; }},
            LongValueCase{
                "like",
                {"--last=1"},
                // "?" and "#" would begin the query and the fragment.
                [](std::size_t size) {
                    // "/page007.png" is 12 bytes long, so folder and ending together have exactly
                    // the size asked for. The size must be at least 12, or the unsigned
                    // subtraction would wrap; the test asks for over 131000.
                    std::string folder = AnyBytes(size - 12);
                    // Replaced, not removed, so that the length worked out above still holds.
                    std::replace_if(
                        folder.begin(), folder.end(), [](char c) { return c == '?' || c == '#'; }, '_');
                    // The expected line cuts off 11 bytes, "page007.png", and so keeps the slash.
                    // 007 has three digits, so the first number, 1 by default, is written 001;
                    // --last=1 ends the list there.
                    return folder + "/page007.png";
                },
                [](const std::string& v) { return v.substr(0, v.size() - 11) + "page001.png\r\n"; }}),
        testing::Values(Form::Joined, Form::Separate)),
    [](const testing::TestParamInfo<std::tuple<LongValueCase, Form>>& info) {
        std::string name;
        // Google Test takes only letters, digits and underscores in the name of a parameter, so
        // the dash is dropped: pad-width in the joined form becomes padwidth_Joined.
        for (char c : std::get<0>(info.param).option)
            if (c != '-') name += c;
        return name + (std::get<1>(info.param) == Form::Joined ? "_Joined" : "_Separate");
    });

// A name longer than any path: the same refusal in every form -o takes.
// After "--" every argument is a pattern, one that begins with "-" too.
TEST(EndOfOptions, MakesEveryArgumentAPattern)
{
    // --lf stands before the "--" and still acts as a switch, hence the bare line feeds.
    // "--last=3" has no range in it and gives itself as one line, "-p[1-2]" gives two, and the
    // lists follow each other in the order of the arguments.
    const Outcome r = RunList({"--lf", "--", "--last=3", "-p[1-2]"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "--last=3\n-p1\n-p2\n");
}

// Shows that a long file name reaches the system whole and comes back whole in the message. Each
// folder in the name is just ".", so no single part is too long; it is the path as a whole that
// the system refuses.
TEST(LongValue, OutputNameIsRefusedAlikeInEveryForm)
{
    // The loop adds two bytes at a time and stops at 131052, the first even length not below
    // 131051. With list.txt the name has 131060 bytes, and with "--output=" in front 131069, two
    // below kLongestArgument, so the longest of the four forms can still be passed.
    std::string name;
    while (name.size() < kLongestArgument - 20) name += "./";
    name += "list.txt";
    const std::string expected = "quorvane-list: cannot create " + name + ": File name too long\n";
    // The long and the short option, each with the value joined to it and as the next argument.
    // The short one is joined without "=", which would otherwise be the first byte of the name.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--output=" + name}, {"--output", name}, {"-o" + name}, {"-o", name}}) {
        const Outcome r = RunList(args);
        // The first ten bytes tell the forms apart in a failure without printing the name:
        // "--output=.", "--output", "-o././././" or "-o".
        EXPECT_EQ(r.signal, 0) << args[0].substr(0, 10);
        // Status 1, not the 2 of a usage error: the command line is well formed, and it is the
        // file that cannot be made.
        EXPECT_EQ(r.exitStatus, 1) << args[0].substr(0, 10);
        EXPECT_TRUE(r.err == expected) << r.err.substr(0, 200);
    }
}

// QuorvaneList is a fixture already and brings the folder dir_; WithParamInterface adds only the
// parameter. TestWithParam in its place would bring in testing::Test a second time. The parameter
// is the option in one of its forms, as a list of arguments.
class OutputForm : public QuorvaneList, public testing::WithParamInterface<std::vector<std::string>> {};

// The name looks like a cluster of short options, so a reader that tried it as options before
// giving it to -o would refuse it. --last=2 is added after the form, which also shows that reading
// goes on normally behind the value.
TEST_P(OutputForm, WritesTheNamedFile)
{
    Launch launch(GetParam());
    launch.args.push_back("--last=2");
    // The name is relative, so the run must start in dir_; otherwise the file would land wherever
    // the tests were started, and the check of the folder's entries would find nothing.
    launch.workingDirectory = dir_.string();
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Compares the whole folder, not just the one name: a temporary file left beside the list, or
    // a second file under a name without the dash, fails here.
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"-list.txt"});
    EXPECT_EQ(ReadAll(dir_ / "-list.txt"), DefaultLines(1, 2));
}

// A file name that begins with "-" is still the value of -o.
INSTANTIATE_TEST_SUITE_P(Forms, OutputForm,
                         testing::Values(std::vector<std::string>{"-o", "-list.txt"},
                                         std::vector<std::string>{"-o-list.txt"},
                                         std::vector<std::string>{"--output", "-list.txt"},
                                         std::vector<std::string>{"--output=-list.txt"}));

// "-" is standard output, as in curl -o - and wget -O -, in every form -o
// takes; "./-" is the file of that name.
class DashOutput : public QuorvaneList, public testing::WithParamInterface<std::vector<std::string>> {};

// For "-o-" the value is what follows the letter, a single dash, and it must mean the same as the
// dash given apart.
TEST_P(DashOutput, IsStandardOutput)
{
    Launch launch(GetParam());
    launch.args.push_back("--last=2");
    launch.workingDirectory = dir_.string();
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Both checks are needed: this one shows that the list came out on standard output, the next
    // that no file named "-" was made along the way.
    EXPECT_EQ(r.out, DefaultLines(1, 2));
    EXPECT_TRUE(Entries(dir_).empty());
}

// The same four forms as for a file name, so that the meaning of the dash does not hang on how the
// value was attached.
INSTANTIATE_TEST_SUITE_P(Forms, DashOutput,
                         testing::Values(std::vector<std::string>{"-o", "-"}, std::vector<std::string>{"-o-"},
                                         std::vector<std::string>{"--output", "-"},
                                         std::vector<std::string>{"--output=-"}));

// Only a value that is exactly "-" means standard output. With "./" in front it is a path like any
// other, which leaves a way to write a file of that name.
TEST_F(QuorvaneList, DotSlashDashIsAFileNamedDash)
{
    Launch launch({"-o", "./-", "--last=2"});
    launch.workingDirectory = dir_.string();
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Empty standard output shows that the list went to the file alone and not to both places.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadAll(dir_ / "-"), DefaultLines(1, 2));
}

// ---- Switches given a value ---------------------------------------------------------

struct SwitchCase {
    // The switches alone. The test adds --last=1, so the expected output is one line, in which
    // both the number and the line end can be seen.
    std::vector<std::string> args;
    // True where the 1 comes out as 000001, false where it stays 1.
    bool padded;
    // True where the line ends in a line feed alone, false where it keeps the default of a
    // carriage return and a line feed.
    bool lineFeeds;
};

class SwitchValue : public testing::TestWithParam<SwitchCase> {};

// Each case checks both switches, also the one it does not name, so a word given to one that
// changed the other would fail. "--lf=0" with "--pad=1" must give 000001 and still end in a
// carriage return and a line feed.
TEST_P(SwitchValue, MeansWhatItSays)
{
    std::vector<std::string> args = GetParam().args;
    args.push_back("--last=1");
    const Outcome r = RunList(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // With no --pad-width the padding puts five zeros in front of a one-digit number, hence six
    // characters for 1.
    const std::string number = GetParam().padded ? "000001" : "1";
    EXPECT_EQ(r.out, kBase + "img" + number + "_qtr.jpg" + (GetParam().lineFeeds ? "\n" : "\r\n"));
}

// A switch alone means yes, and its word may be in capitals, as Yes and FALSE show. Of several the
// last one counts: "--pad" and then "--pad=no" leaves the number as 1, the other way round it is
// 000001. A switch turned off explicitly gives the same output as one not given.
INSTANTIATE_TEST_SUITE_P(
    Words, SwitchValue,
    testing::Values(SwitchCase{{"--pad"}, true, false}, SwitchCase{{"--pad=true"}, true, false},
                    SwitchCase{{"--pad=1"}, true, false}, SwitchCase{{"--pad=yes"}, true, false},
                    SwitchCase{{"--pad=on"}, true, false}, SwitchCase{{"--pad=Yes"}, true, false},
                    SwitchCase{{"--pad=false"}, false, false}, SwitchCase{{"--pad=0"}, false, false},
                    SwitchCase{{"--pad=no"}, false, false}, SwitchCase{{"--pad=off"}, false, false},
                    SwitchCase{{"--pad=FALSE"}, false, false},
                    SwitchCase{{"--pad", "--pad=no"}, false, false},
                    SwitchCase{{"--pad=no", "--pad"}, true, false}, SwitchCase{{"--lf"}, false, true},
                    SwitchCase{{"--lf=yes"}, false, true}, SwitchCase{{"--lf=false"}, false, false},
                    SwitchCase{{"--lf=0", "--pad=1"}, true, false}));

// ---- Usage errors -------------------------------------------------------------------

struct UsageCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores only.
    std::string name;
    // The whole command line; the test adds nothing to it, since a further option could change
    // which error is found.
    std::vector<std::string> args;
    // The reason only. UsageError puts the program's name in front and the hint behind.
    std::string message;
};

class Usage : public testing::TestWithParam<UsageCase> {};

// The status is 2 for a command line that cannot be carried out as written, against 1 for a file
// that cannot be created, so a script can tell the two apart. Standard output must stay empty: the
// refusal comes before the first line of a list, so nothing half done reaches a pipe.
TEST_P(Usage, IsRefusedWithStatus2AndTheReason)
{
    const Outcome r = RunList(GetParam().args);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, UsageError(GetParam().message));
}

// Ranges are tried just outside their ends: 0 and 17 for --jobs, which takes 1 to 16, 86401 for
// --wait and 10001 for --gap. "+4" and "1e3" are refused as well, though common number readers
// accept them. An option that would have no effect is an error, not ignored: --timeout=5 after
// --check=no counts as given without --check. Of 40000 letters behind one dash only the first is
// named, so the message stays short. --first=auto and --last=auto together leave no number to
// start from.
INSTANTIATE_TEST_SUITE_P(
    Table, Usage,
    testing::Values(
        UsageCase{"SwitchWord",
                  {"--pad=maybe"},
                  "option '--pad' takes yes or no (true/false, 1/0, yes/no, on/off), not 'maybe'"},
        UsageCase{"SwitchEmptyWord",
                  {"--lf="},
                  "option '--lf' takes yes or no (true/false, 1/0, yes/no, on/off), not ''"},
        // A switch takes its word only joined to it: apart, the word is a
        // pattern, which no field option goes with.
        UsageCase{"SwitchWordApart",
                  {"--pad", "no"},
                  "option '--pad' cannot go with a pattern, which gives the whole address"},
        UsageCase{"FlagWithValue", {"--help=yes"}, "option '--help' takes no value"},
        UsageCase{"UnknownLong", {"--bogus=3"}, "unknown option '--bogus'"},
        UsageCase{"Abbreviated", {"--las=3"}, "unknown option '--las'"},
        UsageCase{"UnknownShort", {"-x"}, "unknown option '-x'"},
        UsageCase{"LongArgumentOfShortOptions", {"-" + std::string(40000, 'a')}, "unknown option '-a'"},
        UsageCase{"MissingValue", {"--last"}, "option '--last' needs a value"},
        UsageCase{"MissingFile", {"-o"}, "option '-o' needs a value"},
        UsageCase{"PatternWithAFieldOption",
                  {"--first=2", "http://h/[1-3]"},
                  "option '--first' cannot go with a pattern, which gives the whole address"},
        UsageCase{"PatternWithLike",
                  {"http://h/[1-3]", "--like=http://h/1"},
                  "option '--like' cannot go with a pattern, which gives the whole address"},
        UsageCase{"LoneDash", {"-"}, "unexpected argument '-'"},
        UsageCase{"NameWithoutPattern",
                  {"--name=#1"},
                  "option '--name' needs --format=aria2 or --format=curl: a plain list has no names"},
        UsageCase{"NameInAPlainList",
                  {"--name=#1", "h/[1-2]"},
                  "option '--name' needs --format=aria2 or --format=curl: a plain list has no names"},
        // The pattern that the options make must give their list.
        UsageCase{"PatternOfAnotherPadText",
                  {"--pad", "--pad-text=x", "--show-pattern"},
                  "a pattern pads with '0' only, and no negative number: this padding has no pattern"},
        UsageCase{"PatternOfAPaddedNegativeNumber",
                  {"--pad", "--first=-3", "--format=curl"},
                  "a pattern pads with '0' only, and no negative number: this padding has no pattern"},
        UsageCase{"PatternOfAVeryWidePadding",
                  {"--pad", "--pad-width=2147483647", "--show-pattern"},
                  "a pattern pads to at most 4097 digits: this padding has no pattern"},
        UsageCase{"PatternOfAnEmptyList",
                  {"--first=5", "--last=1", "--show-pattern"},
                  "the list is empty (--last is below --first): there is no pattern to write"},
        UsageCase{
            "ShowPatternOfAPattern",
            {"--show-pattern", "h/[1-2]"},
            "option '--show-pattern' shows the pattern that --like and the options make; a pattern given is "
            "shown as it is"},
        UsageCase{
            "ShowPatternWithCount",
            {"--show-pattern", "--count"},
            "option '--show-pattern' writes the pattern to standard output; it cannot go with '--count'"},
        UsageCase{"UnknownFormat",
                  {"--format=wget", "h/[1-2]"},
                  "option '--format' takes list, aria2 or curl, not 'wget'"},
        UsageCase{"CountToAFile",
                  {"--count", "-o", "x", "h/[1-2]"},
                  "option '--count' writes the count to standard output; it cannot go with '-o'"},
        UsageCase{"LikeWithoutDigits",
                  {"--like=https://h.example/scans/page.png"},
                  "no number in the file name or the query of the --like address "
                  "'https://h.example/scans/page.png'"},
        UsageCase{"LikeWithDigitsOnlyInTheFolder",
                  {"--like", "https://h.example/2024/"},
                  "no number in the file name or the query of the --like address 'https://h.example/2024/'"},
        UsageCase{"LikeOnlyInTheExtension",
                  {"--like", "https://h.example/clip.mp4#t=10"},
                  "no number in the file name or the query of the --like address "
                  "'https://h.example/clip.mp4#t=10'"},
        UsageCase{
            "LikeEmpty", {"--like="}, "no number in the file name or the query of the --like address ''"},
        // Asking the server: values in range, and only where something is asked.
        UsageCase{"CheckWord",
                  {"--check=perhaps"},
                  "option '--check' takes yes or no (true/false, 1/0, yes/no, on/off), not 'perhaps'"},
        UsageCase{"JobsZero",
                  {"--check", "--jobs=0"},
                  "option '--jobs' takes a whole number from 1 to 16, not '0'"},
        UsageCase{"JobsAboveSixteen",
                  {"--check", "--jobs", "17"},
                  "option '--jobs' takes a whole number from 1 to 16, not '17'"},
        UsageCase{"JobsSigned",
                  {"--check", "--jobs=+4"},
                  "option '--jobs' takes a whole number from 1 to 16, not '+4'"},
        UsageCase{"JobsWithoutCheck",
                  {"--jobs=4"},
                  "option '--jobs' applies only with --check, --last=auto or an open range ([1-])"},
        UsageCase{"JobsWithAClosedPattern",
                  {"--jobs=4", "h/p[1-3]"},
                  "option '--jobs' applies only with --check, --last=auto or an open range ([1-])"},
        UsageCase{"GapWithAClosedPattern",
                  {"--check", "--gap=4", "h/p[1-3]"},
                  "option '--gap' applies only with --last=auto, --first=auto or an open range ([1-])"},
        UsageCase{"LastAutoWithAPattern",
                  {"--last=auto", "h/p[1-3]"},
                  "option '--last=auto' cannot go with a pattern: end a range of it open instead ([1-])"},
        UsageCase{"WaitNegative",
                  {"--check", "--wait=-1"},
                  "option '--wait' takes seconds from 0 to 86400 (such as 2 or 0.5), not '-1'"},
        UsageCase{"WaitTooLong",
                  {"--check", "--wait=86401"},
                  "option '--wait' takes seconds from 0 to 86400 (such as 2 or 0.5), not '86401'"},
        UsageCase{"WaitExponent",
                  {"--check", "--wait=1e3"},
                  "option '--wait' takes seconds from 0 to 86400 (such as 2 or 0.5), not '1e3'"},
        UsageCase{"WaitWithoutCheck",
                  {"--wait=1"},
                  "option '--wait' applies only with --check, --last=auto or an open range ([1-])"},
        UsageCase{"TimeoutZero",
                  {"--last=auto", "--timeout=0"},
                  "option '--timeout' takes seconds from 0.001 to 86400 (such as 15 or 0.5), not '0'"},
        UsageCase{"TimeoutEmpty",
                  {"--check", "--timeout="},
                  "option '--timeout' takes seconds from 0.001 to 86400 (such as 15 or 0.5), not ''"},
        UsageCase{"TimeoutTwoDots",
                  {"--check", "--timeout=1.2.3"},
                  "option '--timeout' takes seconds from 0.001 to 86400 (such as 15 or 0.5), not '1.2.3'"},
        UsageCase{"TimeoutWithCheckOff",
                  {"--check=no", "--timeout=5"},
                  "option '--timeout' applies only with --check, --last=auto or an open range ([1-])"},
        UsageCase{"GapNegative",
                  {"--last=auto", "--gap=-1"},
                  "option '--gap' takes a whole number from 0 to 10000, not '-1'"},
        UsageCase{"GapTooWide",
                  {"--last=auto", "--gap=10001"},
                  "option '--gap' takes a whole number from 0 to 10000, not '10001'"},
        UsageCase{"FirstAutoWithNothingToSearchFrom",
                  {"--first=auto", "--last=auto"},
                  "option '--first=auto' needs a number to search down from: --like URL, or a --last number"},
        UsageCase{
            "FirstAutoWhereTheOptionsMakeAPattern",
            {"--first=auto", "--last=9", "--format=aria2"},
            "option '--first=auto' needs a plain list: with --format, --name or --show-pattern the options "
            "make a pattern, whose range starts where it is given"},
        UsageCase{"FirstAutoWithAPattern",
                  {"--first=auto", "h/p[1-]"},
                  "option '--first' cannot go with a pattern, which gives the whole address"},
        UsageCase{"GapWithCheckOnly",
                  {"--check", "--gap=5"},
                  "option '--gap' applies only with --last=auto, --first=auto or an open range ([1-])"},
        // What every request sends: one line each, a header "Name: value",
        // whose value no message shows; only where a request or a
        // downloader's file takes it.
        UsageCase{
            "HeaderWithoutAColon",
            {"--check", "--header=Cookie=s3cret"},
            "option '--header' takes 'Name: value' on one line, the name made of letters, digits and -_. "
            "(the value given is not shown)"},
        UsageCase{
            "HeaderWithABlankInItsName",
            {"--check", "--header=X Token: s3cret"},
            "option '--header' takes 'Name: value' on one line, the name made of letters, digits and -_. "
            "(the value given is not shown)"},
        UsageCase{
            "HeaderOnTwoLines",
            {"--check", "--header=X-A: 1\r\nX-B: s3cret"},
            "option '--header' takes 'Name: value' on one line, the name made of letters, digits and -_. "
            "(the value given is not shown)"},
        UsageCase{"RefererOnTwoLines",
                  {"--check", "--referer=http://h/\nX"},
                  "option '--referer' takes an address on one line"},
        UsageCase{
            "EmptyUserAgent", {"--check", "--user-agent="}, "option '--user-agent' takes a text on one line"},
        UsageCase{"RefererInAPlainList",
                  {"--referer=http://h/", "h/[1-2]"},
                  "option '--referer' applies only with --check, --last=auto, an open range ([1-]) or "
                  "--format=aria2 or curl"},
        UsageCase{"HeaderWithoutAServer",
                  {"--header=X-A: 1"},
                  "option '--header' applies only with --check, --last=auto, an open range ([1-]) or "
                  "--format=aria2 or curl"}),
    [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// ---- The pattern that --like and the options make ----------------------------------

struct MadePatternCase {
    // Becomes the last part of the test's name, under the same rules as in the other tables.
    std::string name;
    // The whole command line, run as it stands. Each case asks for --show-pattern or for a
    // downloader's format, and so never gives the plain list.
    std::vector<std::string> args;
    // The whole of standard output. A shown pattern and a downloader's file end their lines in a
    // line feed alone, though none of the cases passes --lf.
    std::string out;
};

class MadePattern : public testing::TestWithParam<MadePatternCase> {};

// The options are first made into one pattern, which is then either shown or carried out in the
// format asked for, so both kinds of output stand in one table.
TEST_P(MadePattern, IsShownOrWrittenInTheFormat)
{
    const Outcome r = RunList(GetParam().args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
}

// The start of the range carries the width. page007.png has three digits, so 1 to 120 becomes
// [001-120]; padding by default gives [000001-3], with the end left plain. Brackets and braces of
// the sample are text and get a backslash, or they would be read as ranges themselves. --last=auto
// leaves the end open, as in [3-]. In a --name, #1 stands for the number as the list writes it,
// zeros included, hence page001.png. The globoff line keeps curl from expanding brackets in the
// addresses again.
INSTANTIATE_TEST_SUITE_P(
    Table, MadePattern,
    testing::Values(
        MadePatternCase{"Shown",
                        {"--like", "https://h.example/scans/page007.png", "--last", "120", "--show-pattern"},
                        "https://h.example/scans/page[001-120].png\n"},
        MadePatternCase{
            "TheDefaults", {"--show-pattern"}, "http://www.example.com/pic/gallery1/img[1-200]_qtr.jpg\n"},
        MadePatternCase{"PaddedToTheWidth",
                        {"--pad", "--last=3", "--show-pattern"},
                        "http://www.example.com/pic/gallery1/img[000001-3]_qtr.jpg\n"},
        MadePatternCase{"BracketsAndBracesAsText",
                        {"--like=http://x/a[1]{b}_07.png?q=[x]", "--last=2", "--show-pattern"},
                        "http://x/a\\[1\\]\\{b\\}_[01-2].png?q=\\[x\\]\n"},
        MadePatternCase{"AnOpenEnd",
                        {"--like=http://x/p7.jpg", "--first=3", "--last=auto", "--show-pattern"},
                        "http://x/p[3-].jpg\n"},
        MadePatternCase{"Aria2",
                        {"--format=aria2", "--like=http://x/p007.png", "--last=2"},
                        "http://x/p001.png\nhttp://x/p002.png\n"},
        MadePatternCase{"CurlWithNames",
                        {"--format=curl", "--name=page#1.png", "--like=http://x/p007.png?s=1", "--last=2"},
                        "globoff\nurl = \"http://x/p001.png?s=1\"\noutput = \"page001.png\"\n"
                        "url = \"http://x/p002.png?s=1\"\noutput = \"page002.png\"\n"}),
    [](const testing::TestParamInfo<MadePatternCase>& info) { return info.param.name; });

// The pattern shown gives the very list of the options.
TEST(MadePatterns, GiveTheListOfTheOptions)
{
    // Each command line strains one thing: padded numbers that grow from two digits to four,
    // numbers that outgrow a three-digit sample (999, then 1000), negative numbers next to braces
    // that must be taken as text, and padding of width 0, which adds nothing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--pad", "--first=95", "--last=1005"},
          std::vector<std::string>{"--like=http://x/p007.png", "--first=0", "--last=1002"},
          std::vector<std::string>{"--first=-3", "--last=3", "--suffix=.{x}"},
          std::vector<std::string>{"--pad", "--pad-width=0", "--last=12"}}) {
        // A copy, because args is run once more below without --show-pattern.
        std::vector<std::string> shown = args;
        shown.push_back("--show-pattern");
        const Outcome pattern = RunList(shown);
        // ASSERT, not EXPECT: the lines after it use the output, and going on with an empty one
        // would make size() - 1 wrap.
        ASSERT_EQ(pattern.exitStatus, 0) << pattern.err;
        ASSERT_FALSE(pattern.out.empty());
        // Cuts off the final line feed, which would otherwise be part of the pattern and turn up
        // in each address. The rest is passed as a single argument with no shell in between, so
        // its backslashes arrive as they were written.
        const Outcome fromPattern = RunList({pattern.out.substr(0, pattern.out.size() - 1)});
        const Outcome fromOptions = RunList(args);
        // Needed beside the comparison: two runs that both failed without output would compare
        // equal.
        EXPECT_EQ(fromPattern.exitStatus, 0) << fromPattern.err;
        EXPECT_EQ(fromPattern.out, fromOptions.out) << pattern.out;
    }
}

// ---- A sample address ---------------------------------------------------------------

struct LikeCase {
    // Says which rule the case is about and becomes the last part of the test's name, so it must
    // be unique.
    std::string name;
    // The sample address and the options that go with it. The test adds --lf at the end.
    std::vector<std::string> args;
    // The addresses in order, without line ends, which the test adds.
    std::vector<std::string> lines;
};

// The cases pin down which number of the sample is the one that counts. The file name goes before
// the query, and in it the last number that is not part of an extension, an escape, a codec, a
// size or the like: clip3_h264.mp4 counts the 3. Such a number is taken when there is no other, so
// movie_1080p.mp4 can become movie_720p.mp4. In a query a position goes before an id: of
// id=12&page=007 the page counts. Folders and the fragment are left as they are.
class Like : public testing::TestWithParam<LikeCase> {};

// --like fills in the base, the prefix, the suffix and the padding, and an option given for one of
// them wins, whether it stands before or after. An empty value counts as given: --prefix= turns
// page007.png into 001.png. The numbers are not taken from the sample: without --first and --last
// the list still runs from 1 to 200.
TEST_P(Like, SetsTheFieldsThatTheOptionsGivenDoNot)
{
    std::vector<std::string> args = GetParam().args;
    // With --lf the expected text below needs just one line feed after each address.
    args.push_back("--lf");
    const Outcome r = RunList(args);
    std::string expected;
    // The last address gets its line feed too, so an output that stops without one fails.
    for (const std::string& line : GetParam().lines) expected += line + "\n";
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

// Holds no digit itself, so in the samples built on it the number can only come from what follows.
const std::string kScans = "https://h.example/scans/";

// A leading zero in the sample sets the width: page007.png pads to three digits, so 99 becomes 099
// and 100 stands as it is; 0042 gives 0001, 0120 and 1234. Without one there is no padding:
// img12.jpg gives img1.jpg, and a 0 alone gives 1. The padding options change one part each:
// --pad-width=4 puts four zeros before the 1, and --pad-text=x keeps the width of the sample and
// gives xx1. --pad on page7.png brings the default width, 000001. Of two --like the last one
// counts, with all its parts.
INSTANTIATE_TEST_SUITE_P(
    SampleAddresses, Like,
    testing::Values(
        LikeCase{"LeadingZeros",
                 {"--like", kScans + "page007.png", "--first=1", "--last=2"},
                 {kScans + "page001.png", kScans + "page002.png"}},
        LikeCase{
            "NumbersOutgrowTheSample",
            {"--like", kScans + "page007.png", "--first=99", "--last=120"},
            {kScans + "page099.png", kScans + "page100.png", kScans + "page101.png", kScans + "page102.png",
             kScans + "page103.png", kScans + "page104.png", kScans + "page105.png", kScans + "page106.png",
             kScans + "page107.png", kScans + "page108.png", kScans + "page109.png", kScans + "page110.png",
             kScans + "page111.png", kScans + "page112.png", kScans + "page113.png", kScans + "page114.png",
             kScans + "page115.png", kScans + "page116.png", kScans + "page117.png", kScans + "page118.png",
             kScans + "page119.png", kScans + "page120.png"}},
        LikeCase{"FourDigits", {"--like=http://x/0042", "--first=1", "--last=1"}, {"http://x/0001"}},
        LikeCase{"FourDigitsAtTheirLength",
                 {"--like=http://x/0042", "--first=120", "--last=120"},
                 {"http://x/0120"}},
        LikeCase{
            "FourDigitsLonger", {"--like=http://x/0042", "--first=1234", "--last=1234"}, {"http://x/1234"}},
        LikeCase{"TwoZeros",
                 {"--like=http://x/p00.jpg", "--first=9", "--last=10"},
                 {"http://x/p09.jpg", "http://x/p10.jpg"}},
        LikeCase{"NoLeadingZero",
                 {"--like=http://x/img12.jpg", "--first=1", "--last=2"},
                 {"http://x/img1.jpg", "http://x/img2.jpg"}},
        LikeCase{"ZeroAlone", {"--like=http://x/p0.jpg", "--first=1", "--last=1"}, {"http://x/p1.jpg"}},
        LikeCase{"FirstAndLastKeepTheirDefaults",
                 {"--like=http://x/p12.jpg"},
                 [] {
                     // Built by a function called on the spot, as 200 lines are too many to write
                     // out; its result becomes the lines of the case.
                     std::vector<std::string> lines;
                     // 1 and 200 are the defaults of --first and --last. The 12 of the sample sets
                     // neither of them, and as it has no leading zero the numbers are written
                     // plain.
                     for (int n = 1; n <= 200; ++n)
                         lines.push_back("http://x/p" + std::to_string(n) + ".jpg");
                     return lines;
                 }()},
        LikeCase{"LastRunOfDigitsAfterTheLastSlash",
                 {"--like=http://x/2023/05/pic12_v2.jpg", "--first=3", "--last=3"},
                 {"http://x/2023/05/pic12_v3.jpg"}},
        LikeCase{"NumberAtTheEnd",
                 {"--like=http://x/a/15", "--first=1", "--last=2"},
                 {"http://x/a/1", "http://x/a/2"}},
        LikeCase{"QueryString",
                 {"--like=https://h/view?id=0099", "--first=5", "--last=5"},
                 {"https://h/view?id=0005"}},
        LikeCase{"NoSlash", {"--like=page07.png", "--first=5", "--last=5"}, {"page05.png"}},
        // The number a person means in addresses copied from a browser.
        LikeCase{"NotTheQueryWhenTheNameHasOne",
                 {"--like=https://cdn.example/img007.png?w=800", "--last=2"},
                 {"https://cdn.example/img001.png?w=800", "https://cdn.example/img002.png?w=800"}},
        LikeCase{"NotAVersionInTheQuery",
                 {"--like=https://cdn.example/img007.png?v=2", "--last=1"},
                 {"https://cdn.example/img001.png?v=2"}},
        LikeCase{"NotInAPercentEscape",
                 {"--like=https://h.example/photo%20007.jpg", "--first=9", "--last=10"},
                 {"https://h.example/photo%20009.jpg", "https://h.example/photo%20010.jpg"}},
        LikeCase{"NotInEscapesAfterIt",
                 {"--like=https://h.example/img007%28a%29.jpg", "--last=1"},
                 {"https://h.example/img001%28a%29.jpg"}},
        LikeCase{"NotInTheExtensionMp4",
                 {"--like=https://h.example/clip007.mp4", "--last=1"},
                 {"https://h.example/clip001.mp4"}},
        LikeCase{"NotInTheExtensionMp3",
                 {"--like=https://h.example/track07.mp3", "--last=1"},
                 {"https://h.example/track01.mp3"}},
        LikeCase{"NotInTheExtensionM4a", {"--like=http://x/song3.m4a", "--last=1"}, {"http://x/song1.m4a"}},
        LikeCase{"NotInTheExtensionH264", {"--like=http://x/cam12.h264", "--last=1"}, {"http://x/cam1.h264"}},
        LikeCase{"NotInTheExtension7z", {"--like=http://x/part02.7z", "--last=1"}, {"http://x/part01.7z"}},
        LikeCase{"ANumberIsNoExtension",
                 {"--like=http://x/backup.tar.001", "--last=1"},
                 {"http://x/backup.tar.001"}},
        LikeCase{"SlashInTheQuery",
                 {"--like=https://h.example/img007.png?ref=/home", "--last=1"},
                 {"https://h.example/img001.png?ref=/home"}},
        LikeCase{"QueryWhenTheNameHasNone",
                 {"--like=https://forum.example/view.php?id=12&page=007", "--last=2"},
                 {"https://forum.example/view.php?id=12&page=001",
                  "https://forum.example/view.php?id=12&page=002"}},
        LikeCase{"NotTheFragment",
                 {"--like=https://h.example/scan05.jpg#page=3", "--last=1"},
                 {"https://h.example/scan01.jpg#page=3"}},
        LikeCase{"NotADigitOfTheFolder",
                 {"--like=https://h.example/2024/05/img_7.webp", "--last=1"},
                 {"https://h.example/2024/05/img_1.webp"}},
        // Read as a person reads them: words of their own passed over, a
        // position preferred in the query.
        LikeCase{"NotACodec", {"--like=http://x/clip3_h264.mp4", "--last=1"}, {"http://x/clip1_h264.mp4"}},
        LikeCase{"NotACodecBeforeIt",
                 {"--like=http://x/show.x265.e07.mkv", "--last=1"},
                 {"http://x/show.x265.e01.mkv"}},
        LikeCase{
            "NotAFormat", {"--like=http://x/track12_mp3.html", "--last=1"}, {"http://x/track1_mp3.html"}},
        LikeCase{
            "NotAResolution", {"--like=http://x/ep05_1080p.mp4", "--last=1"}, {"http://x/ep01_1080p.mp4"}},
        LikeCase{"Not4k", {"--like=http://x/scene12-4K.mp4", "--last=1"}, {"http://x/scene1-4K.mp4"}},
        LikeCase{
            "NotARate", {"--like=http://x/song7_320kbps.mp3", "--last=1"}, {"http://x/song1_320kbps.mp3"}},
        LikeCase{
            "NotAHexId", {"--like=http://x/img12_a1b2c3d4.jpg", "--last=1"}, {"http://x/img1_a1b2c3d4.jpg"}},
        LikeCase{"NotASize",
                 {"--like=http://x/wall12_1920x1080.jpg", "--last=1"},
                 {"http://x/wall1_1920x1080.jpg"}},
        LikeCase{"NotATimeStamp",
                 {"--like=http://x/a.php?page=5&t=1700000000", "--last=1"},
                 {"http://x/a.php?page=1&t=1700000000"}},
        LikeCase{"NotASessionId",
                 {"--like=http://x/view?id=5&sid=9f8e7", "--last=1"},
                 {"http://x/view?id=1&sid=9f8e7"}},
        LikeCase{"APositionBeforeAnotherParameter",
                 {"--like=http://x/read.php?p=3&ref=77", "--last=1"},
                 {"http://x/read.php?p=1&ref=77"}},
        LikeCase{"AnEpisodeAndItsSeason",
                 {"--like=http://x/My%20Show%20S01E05.mp4?token=ab12cd#t=30", "--last=1"},
                 {"http://x/My%20Show%20S01E01.mp4?token=ab12cd#t=30"}},
        LikeCase{"ThePageOfTwoPositions",
                 {"--like=http://x/view.php?id=12&page=007#p8", "--last=1"},
                 {"http://x/view.php?id=12&page=001#p8"}},
        LikeCase{"APartOfAnArchive",
                 {"--like=http://x/part1.7z.001", "--first=2", "--last=2"},
                 {"http://x/part1.7z.002"}},
        LikeCase{"AfterAnEscapedBlank",
                 {"--like=http://x/track%2001.flac", "--first=2", "--last=2"},
                 {"http://x/track%2002.flac"}},
        LikeCase{"AmongEscapedLetters",
                 {"--like=http://x/%E7%AC%AC12%E8%AF%9D.jpg", "--last=1"},
                 {"http://x/%E7%AC%AC1%E8%AF%9D.jpg"}},
        LikeCase{"NotTheSizeInTheQuery",
                 {"--like=http://x/IMG_0042.JPG?s=640x480", "--last=1"},
                 {"http://x/IMG_0001.JPG?s=640x480"}},
        LikeCase{"AResolutionWhereNothingElseIs",
                 {"--like=http://x/movie_1080p.mp4", "--first=720", "--last=720"},
                 {"http://x/movie_720p.mp4"}},
        LikeCase{"LastLikeWins",
                 {"--like=http://x/a1.png", "--like=http://y/b01.gif", "--last=1"},
                 {"http://y/b01.gif"}},
        // An option given explicitly wins over --like, before it or after it.
        LikeCase{"BaseGiven", {"--like", kScans + "page007.png", "--base=b/", "--last=1"}, {"b/page001.png"}},
        LikeCase{"SuffixGivenBefore",
                 {"--suffix=.gif", "--like", kScans + "page007.png", "--last=1"},
                 {kScans + "page001.gif"}},
        LikeCase{
            "PrefixGiven", {"--like", kScans + "page007.png", "--prefix=", "--last=1"}, {kScans + "001.png"}},
        LikeCase{"PaddingSwitchedOff",
                 {"--pad=no", "--like", kScans + "page007.png", "--last=1"},
                 {kScans + "page1.png"}},
        LikeCase{"PaddingSwitchedOn",
                 {"--like", kScans + "page7.png", "--pad", "--last=1"},
                 {kScans + "page000001.png"}},
        LikeCase{"PadWidthGiven",
                 {"--like", kScans + "page007.png", "--pad-width=4", "--last=1"},
                 {kScans + "page00001.png"}},
        LikeCase{"PadTextGiven",
                 {"--pad-text=x", "--like", kScans + "page007.png", "--last=1"},
                 {kScans + "pagexx1.png"}}),
    [](const testing::TestParamInfo<LikeCase>& info) { return info.param.name; });

} // namespace
