// The lines Build makes: the padding rule, the line format, the number
// ranges up to the ends of the 32-bit range, and the one loop shared with
// the streaming writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/FixedHooks.h"
#include "core/UrlListBuilder.h"
#include "tests/core/ScriptedHooks.h"

namespace {

using quorvane::GenerationRequest;
using quorvane::UrlListBuilder;
using quorvane::testing::Request;
using quorvane::testing::ScriptedHooks;

// Expected text for numbers written without padding, each line closed by CR LF as Build does.
// Lines({1, 2}) with prefix "B" and suffix "S" gives "BS"-style lines "B1S" and "B2S"; an empty
// list gives the empty text.
std::string Lines(const std::string& prefix, const std::vector<std::int32_t>& numbers,
                  const std::string& suffix)
{
    std::string text;
    for (std::int32_t n : numbers)
        text.append(prefix).append(std::to_string(n)).append(suffix).append("\r\n");
    return text;
}

// Picks the AfterLine entries out of the hook log in call order, so that a test can compare the
// reported numbers without depending on the other questions logged between them.
std::vector<std::string> AfterLineCalls(const ScriptedHooks& hooks)
{
    std::vector<std::string> calls;
    // rfind with position 0 can match at the start of the entry alone, which makes it a
    // starts-with test.
    for (const std::string& entry : hooks.log)
        if (entry.rfind("AfterLine", 0) == 0) calls.push_back(entry);
    return calls;
}

// The expected side of the overload above. The entries must be spelled exactly as
// ScriptedHooks::AfterLine logs them, or the comparison fails for the wrong reason.
std::vector<std::string> AfterLineCalls(const std::vector<std::int32_t>& numbers)
{
    std::vector<std::string> calls;
    calls.reserve(numbers.size());
    for (std::int32_t n : numbers) calls.push_back("AfterLine(" + std::to_string(n) + ")");
    return calls;
}

// ---- Padding ------------------------------------------------------------------

struct Padding {
    std::string name;
    std::string padText;
    // Compared with the length of the number's text, minus sign included: copies are padWidth -
    // length + 1 while the length is at most padWidth, otherwise none.
    std::int32_t padWidth;
    std::int32_t number;
    bool paddingOn;
    std::string expected; // the number as it stands in the line
    // Whether PadText is called at all. It can be true where the line shows no pad, as with an
    // empty pad text, so the text alone could not tell.
    bool padTextAsked;
};

class PaddingRule : public testing::TestWithParam<Padding> {};

// Width 5 and number 200: three characters, 5 - 3 + 1 = 3 copies, "000200". With 123456 the length
// 6 exceeds the width, so the number stands bare and the pad text is not asked for.
TEST_P(PaddingRule, PutsWidthMinusLengthPlusOneCopiesInFront)
{
    const Padding& c = GetParam();
    ScriptedHooks hooks;
    hooks.paddingOn = [&](int) { return c.paddingOn; };
    hooks.padText = [&](int) { return c.padText; };
    // First and last are the same number, so the build makes one line and the log holds the calls
    // of that line alone.
    const std::string text = UrlListBuilder::Build(Request("B/", "p", c.padWidth, c.number, c.number), hooks);
    EXPECT_EQ(text, "B/p" + c.expected + "S\r\n");
    const bool asked = std::find(hooks.log.begin(), hooks.log.end(), "PadText") != hooks.log.end();
    EXPECT_EQ(asked, c.padTextAsked);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores. For -7 at width 5 the two characters leave 5 - 2 + 1 = 4 copies, put before the
// minus sign: "0000-7". WidthMinimum covers a width from which subtracting a length would overflow
// 32 bits.
INSTANTIATE_TEST_SUITE_P(Table, PaddingRule,
                         testing::Values(
                             // Pad text "0", width 5: one wider than the width.
                             Padding{"One", "0", 5, 1, true, "000001", true},
                             Padding{"TwoHundred", "0", 5, 200, true, "000200", true},
                             Padding{"FiveDigits", "0", 5, 12345, true, "012345", true},
                             Padding{"SixDigits", "0", 5, 123456, true, "123456", false},
                             Padding{"Zero", "0", 5, 0, true, "000000", true},
                             Padding{"MinusCounts", "0", 5, -7, true, "0000-7", true},
                             Padding{"PaddingOff", "0", 5, 1, false, "1", false},
                             // Width 1 widens one-character numbers only.
                             Padding{"Width1Five", "0", 1, 5, true, "05", true},
                             Padding{"Width1Ten", "0", 1, 10, true, "10", false},
                             Padding{"Width1MinusOne", "0", 1, -1, true, "-1", false},
                             // Width 0 or below: no number is short enough.
                             Padding{"Width0", "0", 0, 5, true, "5", false},
                             Padding{"Width0Zero", "0", 0, 0, true, "0", false},
                             Padding{"WidthNegative", "0", -1, 5, true, "5", false},
                             Padding{"WidthMinimum", "0", INT32_MIN, 5, true, "5", false},
                             // The pad text is put in front whole, each time.
                             Padding{"EmptyPadText", "", 5, 7, true, "7", true},
                             Padding{"TwoCharPadText", "ab", 3, 7, true, "ababab7", true},
                             Padding{"TwoCharPadTextNegative", "ab", 3, -7, true, "abab-7", true},
                             Padding{"MultiBytePadText", "\xE4\xB8\xAD", 2, 7, true,
                                     "\xE4\xB8\xAD\xE4\xB8\xAD"
                                     "7",
                                     true},
                             Padding{"BlankPadText", " ", 2, 7, true, "  7", true},
                             // The longest number text, and a wide width.
                             Padding{"MinimumWidth11", "0", 11, INT32_MIN, true, "0-2147483648", true},
                             Padding{"MinimumWidth10", "0", 10, INT32_MIN, true, "-2147483648", false},
                             Padding{"Width99", "0", 99, 1, true, std::string(99, '0') + "1", true}),
                         [](const testing::TestParamInfo<Padding>& info) { return info.param.name; });

// The rule the other way round: a sample number written with its pad,
// PaddedLength characters wide, gives the width under which every number of
// fewer digits comes out that wide again, and longer ones stay as they are.
TEST(PaddingRule, PadWidthForIsTheInverse)
{
    // Starts at 2 because that gives width 1, the smallest width that pads anything. The upper
    // bound 12 is one more than the 11 characters of the longest 32-bit number, "-2147483648".
    for (std::size_t paddedLength = 2; paddedLength <= 12; ++paddedLength) {
        const std::int32_t width = quorvane::PadWidthFor(paddedLength);
        EXPECT_EQ(width, static_cast<std::int32_t>(paddedLength) - 1);
        // Padded length 6 gives width 5: a number of 3 digits gets 3 copies and one of 5 digits
        // gets 1, both 6 wide.
        for (std::size_t digits = 1; digits < paddedLength; ++digits)
            EXPECT_EQ(digits + quorvane::PadCopies(digits, width), paddedLength)
                << paddedLength << " " << digits;
        // From the padded length on, a number is longer than the width, so no copy is added: 6
        // digits against width 5.
        for (std::size_t digits = paddedLength; digits <= 12; ++digits)
            EXPECT_EQ(quorvane::PadCopies(digits, width), 0u) << paddedLength << " " << digits;
    }
}

// ---- Line format --------------------------------------------------------------

class DefaultFields : public testing::Test {
protected:
    // GoogleTest constructs the fixture anew for each test, so a hook replaced in one test does
    // not reach the next. Padding stays off, the default of ScriptedHooks, until a test turns it
    // on.
    DefaultFields()
    {
        hooks.suffix = [](int) { return std::string("_qtr.jpg"); };
        hooks.padText = [](int) { return std::string("0"); };
    }
    // The pad width of 5 has no effect while PaddingOn answers false.
    const GenerationRequest request = Request("http://www.example.com/pic/gallery1/", "img", 5, 1, 200);
    ScriptedHooks hooks;
};

TEST_F(DefaultFields, Make200LinesFromImg1ToImg200)
{
    const std::string text = UrlListBuilder::Build(request, hooks);
    std::vector<std::int32_t> numbers;
    for (int n = 1; n <= 200; ++n) numbers.push_back(n);
    EXPECT_EQ(text, Lines("http://www.example.com/pic/gallery1/img", numbers, "_qtr.jpg"));
    // Base 36, prefix 3, suffix 8 and CR LF 2 make the 49 bytes. The digits are 9 * 1 + 90 * 2 +
    // 101 * 3 = 492, so 9800 + 492 = 10292.
    EXPECT_EQ(text.size(), 10292u); // 200 lines of 49 bytes plus 492 digits
    EXPECT_EQ(text.substr(0, 50), "http://www.example.com/pic/gallery1/img1_qtr.jpg\r\n");
    EXPECT_EQ(text.substr(text.size() - 52), "http://www.example.com/pic/gallery1/img200_qtr.jpg\r\n");
}

TEST_F(DefaultFields, WithPaddingMakeImg000001ToImg000200)
{
    hooks.paddingOn = [](int) { return true; };
    const std::string text = UrlListBuilder::Build(request, hooks);
    // Width 5 makes each number from 1 to 200 six characters wide, so the lines are equally long:
    // 49 + 6 = 55.
    EXPECT_EQ(text.size(), 11000u); // 200 lines of 55 bytes
    EXPECT_EQ(text.substr(0, 55), "http://www.example.com/pic/gallery1/img000001_qtr.jpg\r\n");
    EXPECT_EQ(text.substr(text.size() - 55), "http://www.example.com/pic/gallery1/img000200_qtr.jpg\r\n");
}

TEST(LineFormat, EmptyPrefixAndSuffixLeaveBaseAndNumber)
{
    ScriptedHooks hooks;
    hooks.suffix = [](int) { return std::string(); };
    EXPECT_EQ(UrlListBuilder::Build(Request("http://h/", "", 0, 1, 3), hooks),
              "http://h/1\r\nhttp://h/2\r\nhttp://h/3\r\n");
}

// Blanks and tabs at the edges of the pieces survive: nothing is trimmed, and no separator is put
// between base, prefix, number and suffix.
TEST(LineFormat, PiecesAreJoinedAsTheyAre)
{
    ScriptedHooks hooks;
    hooks.suffix = [](int) { return std::string(" D\t"); };
    EXPECT_EQ(UrlListBuilder::Build(Request(" a B ", " C ", 0, 9, 9), hooks), " a B  C 9 D\t\r\n");
    EXPECT_EQ(UrlListBuilder::Build(Request("", "", 0, 9, 9), hooks), "9 D\t\r\n");
}

// ---- Ranges -------------------------------------------------------------------

struct NumberRange {
    std::string name;
    std::int32_t first;
    std::int32_t last;
    // The numbers from first to last written out by hand, so that the expectation does not rest on
    // a loop with the same edge cases as the one tested.
    std::vector<std::int32_t> numbers;
};

class Ranges : public testing::TestWithParam<NumberRange> {};

// Checks the text and the reports together: AfterLine must come once per line, in order, with the
// number of that line.
TEST_P(Ranges, OneLinePerNumberFromFirstToLast)
{
    const NumberRange& c = GetParam();
    ScriptedHooks hooks;
    const std::string text = UrlListBuilder::Build(Request("B", "", 0, c.first, c.last), hooks);
    EXPECT_EQ(text, Lines("B", c.numbers, "S"));
    EXPECT_EQ(AfterLineCalls(hooks), AfterLineCalls(c.numbers));
}

// The ranges ending at INT32_MAX matter most: a 32-bit counter stepped past the last number would
// overflow there instead of ending the loop.
INSTANTIATE_TEST_SUITE_P(
    Table, Ranges,
    testing::Values(NumberRange{"FirstEqualsLast", 5, 5, {5}},
                    NumberRange{"AcrossZero", -2, 2, {-2, -1, 0, 1, 2}},
                    NumberRange{"UpToMaximum", 2147483645, 2147483647, {2147483645, 2147483646, 2147483647}},
                    NumberRange{"FromMinimum", INT32_MIN, -2147483646, {INT32_MIN, -2147483647, -2147483646}},
                    NumberRange{"MaximumOnly", INT32_MAX, INT32_MAX, {INT32_MAX}},
                    NumberRange{"MinimumOnly", INT32_MIN, INT32_MIN, {INT32_MIN}}),
    [](const testing::TestParamInfo<NumberRange>& info) { return info.param.name; });

// The pair is first and last, with last the smaller.
class LastBelowFirst : public testing::TestWithParam<std::pair<std::int32_t, std::int32_t>> {};

TEST_P(LastBelowFirst, GivesTheEmptyTextWithoutAskingAnyHook)
{
    ScriptedHooks hooks;
    EXPECT_EQ(UrlListBuilder::Build(Request("B", "p", 5, GetParam().first, GetParam().second), hooks), "");
    // The log is empty, so even PaddingOn and ShouldStop stay uncalled when there is no line to
    // make.
    EXPECT_TRUE(hooks.log.empty());
}

// INT32_MAX to INT32_MIN is the sharp case: last - first taken in 32 bits wraps to 1 and would
// look like a range of two numbers.
INSTANTIATE_TEST_SUITE_P(Table, LastBelowFirst,
                         testing::Values(std::pair{2, 1}, std::pair{0, -1}, std::pair{INT32_MAX, INT32_MIN},
                                         std::pair{1, INT32_MIN}, std::pair{INT32_MAX, INT32_MAX - 1}));

// A range of 2^32 numbers: its count overflows 32 bits, yet it is walked from
// its first number on. The hook stops it after a few lines.
TEST(WideRange, WholeRangeIsWalkedFromItsFirstNumber)
{
    ScriptedHooks hooks;
    // ScriptedHooks hands over the number of the latest AfterLine call, so the answer depends on
    // AfterLine coming before ShouldStop. The line that triggers the stop is already made and
    // stays in the text, which gives four lines. Without the stop the build would go on for 2^32
    // numbers.
    hooks.shouldStop = [](std::int32_t n) { return n == INT32_MIN + 3; };
    const std::string text = UrlListBuilder::Build(Request("B", "", 0, INT32_MIN, INT32_MAX), hooks);
    const std::vector<std::int32_t> numbers{INT32_MIN, INT32_MIN + 1, INT32_MIN + 2, INT32_MIN + 3};
    EXPECT_EQ(text, Lines("B", numbers, "S"));
}

// From -1 to INT32_MAX the difference is 2^31, one more than a signed 32-bit value holds. The stop
// after number 1 leaves three lines.
TEST(WideRange, MoreThan2To31NumbersAcrossZero)
{
    ScriptedHooks hooks;
    hooks.shouldStop = [](std::int32_t n) { return n == 1; };
    const std::string text = UrlListBuilder::Build(Request("B", "", 0, -1, INT32_MAX), hooks);
    EXPECT_EQ(text, Lines("B", {-1, 0, 1}, "S"));
}

// ---- One loop for Build and for streaming ---------------------------------------

// Writes every piece it is handed to a log, and the text they make.
struct RecordingSink {
    // One entry per call, which shows how a line is split up and not just what it adds up to.
    std::vector<std::string> pieces;
    std::string text;
    void Put(std::string_view piece)
    {
        pieces.push_back("Put:" + std::string(piece));
        text += piece;
    }
    // Logs one entry with the count, so a test can tell a single repeated call from several Put
    // calls; the text still receives the copies.
    void PutRepeated(std::string_view piece, std::uint64_t count)
    {
        pieces.push_back("PutRepeated:" + std::string(piece) + "*" + std::to_string(count));
        for (std::uint64_t i = 0; i < count; ++i) text += piece;
    }
};

// Turns CR LF into LF, which makes Build's text comparable with a stream written with "\n".
std::string WithLineFeeds(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR just when an LF follows; a lone CR, or one at the very end, is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

struct Stream {
    std::string name;
    GenerationRequest request;
    bool paddingOn;
    std::string padText;
    std::string suffix;
};

class GenerateLinesMatchesBuild : public testing::TestWithParam<Stream> {};

// Runs the same request through Build and through GenerateLines, with hooks that give the same
// answers, and expects the same text apart from the line end.
TEST_P(GenerateLinesMatchesBuild, WithAnyLineEnd)
{
    const Stream& c = GetParam();
    ScriptedHooks hooks;
    hooks.paddingOn = [&](int) { return c.paddingOn; };
    hooks.padText = [&](int) { return c.padText; };
    hooks.suffix = [&](int) { return c.suffix; };
    const std::string built = UrlListBuilder::Build(c.request, hooks);

    quorvane::FixedHooks fixed(c.paddingOn, c.padText, c.suffix);
    RecordingSink sink;
    quorvane::GenerateLines(c.request, fixed, sink, "\n");
    EXPECT_EQ(sink.text, WithLineFeeds(built));

    RecordingSink crlf;
    // Without a line end argument the stream must equal Build's text byte for byte, so the default
    // is CR LF. The same FixedHooks object serves both runs.
    quorvane::GenerateLines(c.request, fixed, crlf);
    EXPECT_EQ(crlf.text, built);
}

// NegativeMultiCharPad passes through several pad counts at width 3: -120 gets none, 120 gets one
// "ab", -9 two and 7 three. EmptyFields crosses from two to three and from three to four digits
// with nothing around the numbers.
INSTANTIATE_TEST_SUITE_P(
    Table, GenerateLinesMatchesBuild,
    testing::Values(Stream{"Defaults", Request("http://www.example.com/pic/gallery1/", "img", 5, 1, 200),
                           false, "0", "_qtr.jpg"},
                    Stream{"Padded", Request("http://www.example.com/pic/gallery1/", "img", 5, 1, 200), true,
                           "0", "_qtr.jpg"},
                    Stream{"NegativeMultiCharPad", Request("b/", "", 3, -120, 120), true, "ab", ".png"},
                    Stream{"EmptyFields", Request("", "", 0, 98, 1002), true, "", ""},
                    Stream{"Empty", Request("b/", "p", 5, 2, 1), true, "0", "s"}),
    [](const testing::TestParamInfo<Stream>& info) { return info.param.name; });

TEST(GenerateLines, HandsTheSinkPrefixPadCopiesNumberSuffixAndLineEnd)
{
    quorvane::FixedHooks hooks(true, "0", ".jpg");
    RecordingSink sink;
    quorvane::GenerateLines(Request("b/", "p", 3, 9, 10), hooks, sink, "\n");
    // Base and prefix arrive joined in one piece, the pad as one repeated call, the line end on
    // its own. Width 3 gives 3 copies for 9 and 2 for 10. Splitting the pieces differently would
    // fail here even if the text stayed the same.
    const std::vector<std::string> expected{"Put:b/p", "PutRepeated:0*3", "Put:9",  "Put:.jpg", "Put:\n",
                                            "Put:b/p", "PutRepeated:0*2", "Put:10", "Put:.jpg", "Put:\n"};
    EXPECT_EQ(sink.pieces, expected);
}

} // namespace
