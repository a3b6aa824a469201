// What the results pane takes of an assigned text: the line breaks, the line
// limit, the capacity, the first refusal and nothing after it; the same
// whether the text comes whole or in pieces of any size, and the same for a
// run's lines handed over one by one as for the whole list made first.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/PaneAssignment.h"
#include "core/UrlListBuilder.h"
#include "tests/core/ScriptedHooks.h"

namespace {

using quorvane::PaneAssignment;
using quorvane::testing::Request;
using quorvane::testing::ScriptedHooks;

// Both texts must match Refusal() byte for byte, because Outcome compares the whole message. A
// line of 4095 bytes gives this one; a line that no longer fits together with its break gives the
// one below.
constexpr const char* kLongLine = "Format result longer than 4096 characters";
constexpr const char* kOutOfCapacity = "RichEdit line insertion error";

std::string Repeat(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

// A line at the length limit has 4094 bytes and takes 4096 with its break, so sixteen of them fill
// exactly 65536 bytes and even a single "y" after them is refused.
std::string FullLine(char c) { return std::string(PaneAssignment::MaxLine, c) + "\r\n"; }

struct Outcome {
    std::string lines;
    std::string refusal; // empty: none
    bool operator==(const Outcome&) const = default;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of Outcome.
// Without it a failed comparison would print up to 65536 bytes of text.
void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << outcome.lines.size() << " bytes, refusal \"" << outcome.refusal << "\"";
}

// Finish comes first because a last line without a break is still pending until then: "a\r\nb"
// gives its "b\r\n" here. Refusal() is null when nothing was refused, and a std::string must not
// be made from null, hence the empty text.
Outcome Finished(PaneAssignment& assignment)
{
    assignment.Finish();
    return {std::string(assignment.Lines()), assignment.Refusal() ? assignment.Refusal() : ""};
}

// The text handed over in pieces of `piece` bytes (0: whole).
Outcome Assign(const std::string& text, std::size_t piece)
{
    PaneAssignment assignment;
    // The whole text needs its own branch: with a step of 0 the loop below would stay at position
    // 0 for good.
    if (piece == 0) {
        assignment.Put(text);
    } else {
        // The last piece may be shorter, as substr stops at the end of the text. An empty text
        // makes no call to Put, so its outcome comes from Finish alone.
        for (std::size_t pos = 0; pos < text.size(); pos += piece)
            assignment.Put(std::string_view(text).substr(pos, piece));
    }
    return Finished(assignment);
}

struct Case {
    const char* name;
    std::string text;
    // Kept lines end in CR LF whatever ended them in the text: "a\rb\nc\r\nd" becomes four lines
    // with "\r\n" after each.
    std::string lines;
    // Where a line is both too long and without room, the length decides: after sixteen full
    // lines, 5000 bytes of "y" give kLongLine and not kOutOfCapacity.
    const char* refusal;
};

class Rule : public testing::TestWithParam<Case> {};

TEST_P(Rule, WholeOrInPiecesOfAnySize)
{
    const Case& c = GetParam();
    const Outcome expected{c.lines, c.refusal};
    // Pieces of 1 byte part every CR from its LF, which must still count as one break; 4095 puts
    // more than a whole line's limit into one piece.
    for (std::size_t piece : {0, 1, 2, 3, 7, 4095})
        EXPECT_EQ(Assign(c.text, piece), expected) << "pieces of " << piece;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Rule,
    testing::Values(
        Case{"ListOfARun", "a\r\nb\r\n", "a\r\nb\r\n", ""},
        Case{"LastLineWithoutABreak", "a\r\nb", "a\r\nb\r\n", ""},
        Case{"LoneCrAndLoneLfEndLines", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n", ""},
        Case{"LfThenCrAreTwoBreaks", "a\n\rb", "a\r\n\r\nb\r\n", ""},
        Case{"CrCrLfAreTwoBreaks", "a\r\r\nb", "a\r\n\r\nb\r\n", ""}, Case{"FinalLoneCr", "a\r", "a\r\n", ""},
        Case{"EmptyText", "", "", ""}, Case{"ABreakAloneIsOneEmptyLine", "\r\n", "\r\n", ""},
        Case{"EmptyLinesAreKept", "\r\n\nx", "\r\n\r\nx\r\n", ""},
        Case{"EightBitTextAsItIs", "图片一\r\n", "图片一\r\n", ""},
        Case{"LineOf4094Bytes", FullLine('x'), FullLine('x'), ""},
        Case{"LineOf4095Bytes", "a\r\n" + std::string(4095, 'x') + "\r\nb\r\n", "a\r\n", kLongLine},
        Case{"LongLastLineWithoutABreak", "a\r\n" + std::string(4095, 'x'), "a\r\n", kLongLine},
        Case{"LongFirstLineLeavesNothing", std::string(5000, 'x') + "\r\nb\r\n", "", kLongLine},
        Case{"Exactly65536Bytes", Repeat(FullLine('x'), 16), Repeat(FullLine('x'), 16), ""},
        Case{"OneLineMore", Repeat(FullLine('x'), 16) + "y", Repeat(FullLine('x'), 16), kOutOfCapacity},
        Case{"ALineThatDoesNotFitIsLeftOutWhole", "a\r\n" + Repeat(FullLine('x'), 16),
             "a\r\n" + Repeat(FullLine('x'), 15), kOutOfCapacity},
        Case{"AnEmptyLineStillTakesItsBreak", Repeat(FullLine('x'), 16) + "\r\n", Repeat(FullLine('x'), 16),
             kOutOfCapacity},
        Case{"LengthIsRefusedBeforeRoom", Repeat(FullLine('x'), 16) + std::string(5000, 'y'),
             Repeat(FullLine('x'), 16), kLongLine},
        Case{"NothingAfterTheFirstRefusal",
             "a\r\n" + std::string(5000, 'x') + "\r\nb\r\n" + std::string(70000, 'y'), "a\r\n", kLongLine}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(PaneAssignment, RepeatedPiecesFollowTheSameRule)
{
    PaneAssignment repeated;
    repeated.Put("a");
    // The "a" put before and 4093 zeros share one line of 4094 bytes, just within the limit. Of
    // the two breaks that follow, the first ends this line and the second makes an empty one.
    repeated.PutRepeated("0", 4093);
    repeated.PutRepeated("\r\n", 2);
    EXPECT_EQ(Finished(repeated), (Outcome{"a" + std::string(4093, '0') + "\r\n\r\n", ""}));

    PaneAssignment tooLong;
    // One byte over the limit and no break at all: the line is refused and nothing of it is kept.
    tooLong.PutRepeated("0", 4095);
    EXPECT_EQ(Finished(tooLong), (Outcome{"", kLongLine}));
}

TEST(PaneAssignment, AHugeRepeatCountEndsAtTheFirstRefusal)
{
    // Would take hours if every copy were looked at.
    for (const char* text : {"0", "ab", "\n", ""}) {
        PaneAssignment assignment;
        // The texts reach an end in different ways: "0" and "ab" outgrow the line limit, "\n"
        // fills the pane with empty lines of 2 bytes, and "" adds nothing, so no refusal ever
        // stops it. The 1 must be 64 bits wide before it is shifted by 40.
        assignment.PutRepeated(text, std::uint64_t{1} << 40);
        assignment.Finish();
        EXPECT_LE(assignment.Lines().size(), PaneAssignment::Capacity) << text;
    }
}

TEST(PaneAssignment, NothingIsTakenAfterFinish)
{
    PaneAssignment assignment;
    assignment.Put("a");
    assignment.Finish();
    assignment.Put("b\r\n");
    // Finish is called again here and a third time inside Finished; neither call may add a line or
    // another break.
    assignment.Finish();
    EXPECT_EQ(Finished(assignment), (Outcome{"a\r\n", ""}));
}

// ---- A run's lines, handed over one by one ---------------------------------------

struct RunCase {
    const char* name;
    std::int32_t last;
    std::string suffix;
    std::int32_t stopAt; // 0: never
};

class RunLines : public testing::TestWithParam<RunCase> {};

TEST_P(RunLines, TakeWhatTheWholeListWouldGive)
{
    const RunCase& c = GetParam();
    ScriptedHooks hooks;
    hooks.suffix = [&](int) { return c.suffix; };
    hooks.shouldStop = [&](std::int32_t n) { return n == c.stopAt; };
    const auto request = Request("http://www.example.com/pic/gallery1/", "img", 5, 1, c.last);
    const std::string whole = quorvane::UrlListBuilder::Build(request, hooks);

    // The second run gets the same scripts but its own hooks, so that the two logs can be
    // compared.
    ScriptedHooks streamed;
    streamed.suffix = hooks.suffix;
    streamed.shouldStop = hooks.shouldStop;
    PaneAssignment assignment;
    quorvane::GenerateLines(request, streamed, assignment);

    EXPECT_EQ(Finished(assignment), Assign(whole, 0));
    // The log must be equal even after the pane has refused a line: in PastTheCapacity the pane is
    // full long before number 20000, yet the run goes on asking and reporting to its end. With
    // StoppedPastTheCapacity it must still stop at 5000.
    EXPECT_EQ(streamed.log, hooks.log); // every number asked and reported as before
}

INSTANTIATE_TEST_SUITE_P(Table, RunLines,
                         testing::Values(RunCase{"WithinTheCapacity", 200, "_qtr.jpg", 0},
                                         RunCase{"PastTheCapacity", 20000, "_qtr.jpg", 0},
                                         RunCase{"OverLongLines", 300, std::string(32767, 's'), 0},
                                         RunCase{"StoppedEarly", 20000, "_qtr.jpg", 17},
                                         RunCase{"StoppedPastTheCapacity", 20000, "_qtr.jpg", 5000},
                                         RunCase{"BreaksInTheSuffix", 20000, "\rx\ny\r", 0}),
                         [](const testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
