// Address patterns: what each form expands to (the forms curl's globbing
// does not have: downward and negative ranges, several ranges in a bracket,
// letters beyond z, linked values, dates), where a fault is reported, the
// exact count and its limit, moving to any address, and the names made
// for downloads with what they refuse.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/NameTemplate.h"
#include "core/PatternReader.h"
#include "core/PatternValues.h"
#include "core/PatternWalker.h"

namespace {

using quorvane::AddressWalker;
using quorvane::ParseNameTemplate;
using quorvane::ParsePattern;
using quorvane::Pattern;
using quorvane::PatternError;

// Collects the pieces of each address into lines.
class Lines {
public:
    // An address arrives as several pieces, so the text is appended and becomes a line only at
    // End.
    void Put(std::string_view text) { current_ += text; }
    // Moves the lines out, so it is meant for the end of the collection; Expand calls it once,
    // after the last address.
    std::vector<std::string> Take() { return std::move(lines_); }
    void End()
    {
        lines_.push_back(current_);
        current_.clear();
    }

private:
    // The address under construction; End must empty it, or the next line would begin with the
    // previous address.
    std::string current_;
    std::vector<std::string> lines_;
};

std::vector<std::string> Expand(const Pattern& pattern)
{
    Lines lines;
    AddressWalker walker(pattern);
    do {
        walker.Put(lines);
        lines.End();
    } while (walker.Next());
    return lines.Take();
}

// ---- What a pattern expands to ----------------------------------------------------

struct ExpansionCase {
    std::string name;
    // Brackets hold ranges and braces hold lists. "#1" names the first of them, counted from 1 in
    // written order, and may stand before it: "[#1]/[1-2]" gives "1/1" and "2/2".
    std::string pattern;
    // The order matters as much as the texts: the counter written last changes fastest, so
    // "[1-2]/{a,b}" runs 1/a, 1/b, 2/a, 2/b. Links do not multiply the lines; they repeat the
    // value of their counter, shifted if asked.
    std::vector<std::string> lines;
};

// Steps of months and years are measured from the first date, not from the date before. From
// 2024-01-31 by one month come 0131, 0229 and 0331; stepping on from 0229 would give 0329.
// Likewise 2020-02-29 by two years gives 220228 and then 240229.
class Expansion : public testing::TestWithParam<ExpansionCase> {};

// Stepping must not overflow near the ends of 64 bits. From -9223372036854775808 a step of
// 9223372036854775807 gives -1, then 9223372036854775806; a third step would pass the end, so the
// range has three values. Letters carry as numbers do, with "aa" after "z": "[y-z][#1+2]" gives
// "yaa" and "zab".
TEST_P(Expansion, GivesTheAddressesInOrder)
{
    const Pattern pattern = ParsePattern(GetParam().pattern);
    EXPECT_EQ(Expand(pattern), GetParam().lines);
    // The count is worked out by the parser without walking, so this holds it against the number
    // of addresses the walker really made.
    EXPECT_EQ(pattern.count, GetParam().lines.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Expansion,
    testing::Values(
        ExpansionCase{"NoRange", "http://h/a.jpg", {"http://h/a.jpg"}},
        ExpansionCase{"CarriesInPlace", "p[8-11]", {"p8", "p9", "p10", "p11"}},
        ExpansionCase{"PaddedCarry", "p[098-101]", {"p098", "p099", "p100", "p101"}},
        // Downward: the bounds give the direction; a step stays positive.
        ExpansionCase{"Downward", "p[11-8]", {"p11", "p10", "p9", "p8"}},
        ExpansionCase{"DownwardPadded", "p[0101-0099]", {"p0101", "p0100", "p0099"}},
        ExpansionCase{"DownwardPastAPower", "p[1001-999]", {"p1001", "p1000", "p999"}},
        ExpansionCase{"DownwardWithAStep", "p[10-1:3]", {"p10", "p7", "p4", "p1"}},
        ExpansionCase{"Negative", "p[-2-2]", {"p-2", "p-1", "p0", "p1", "p2"}},
        ExpansionCase{"NegativeBothEnds", "p[-10--8]", {"p-10", "p-9", "p-8"}},
        ExpansionCase{"NegativeDownward", "p[1--1]", {"p1", "p0", "p-1"}},
        // The digits are padded; the sign stands in front of them.
        ExpansionCase{"NegativePadded", "p[-05-05:5]", {"p-05", "p00", "p05"}},
        ExpansionCase{"EndsOf64Bits", "[9223372036854775806-9223372036854775807]",
                      {"9223372036854775806", "9223372036854775807"}},
        ExpansionCase{"LowestOf64Bits", "[-9223372036854775808--9223372036854775807]",
                      {"-9223372036854775808", "-9223372036854775807"}},
        ExpansionCase{"StepOverTheWhole64Bits", "[-9223372036854775808-9223372036854775807:9223372036854775807]",
                      {"-9223372036854775808", "-1", "9223372036854775806"}},
        ExpansionCase{"SeveralRangesInOneBracket", "p[1-3,16,20-18]", {"p1", "p2", "p3", "p16", "p20", "p19", "p18"}},
        ExpansionCase{"EachRangeItsOwnPadding", "p[008-009,100-101]", {"p008", "p009", "p100", "p101"}},
        ExpansionCase{"OneValue", "p[7]", {"p7"}},
        ExpansionCase{"LettersPastZ", "p[y-ab]", {"py", "pz", "paa", "pab"}},
        ExpansionCase{"UpperLettersPastZ", "p[ZY-AAB]", {"pZY", "pZZ", "pAAA", "pAAB"}},
        ExpansionCase{"LettersDownward", "p[bb-az:2]", {"pbb", "paz"}},
        ExpansionCase{"TwoLetters", "[aa-az:12]", {"aa", "am", "ay"}},
        ExpansionCase{"LettersAndNumbersInOneBracket", "p[a-b,1-2]", {"pa", "pb", "p1", "p2"}},
        ExpansionCase{"LastChangesFastest", "[1-2]/{a,b}", {"1/a", "1/b", "2/a", "2/b"}},
        ExpansionCase{"ThreeWheels", "[0-1][0-1][0-1]", {"000", "001", "010", "011", "100", "101", "110", "111"}},
        // A chapter in the folder and again in the name; a page and the next.
        ExpansionCase{"LinkedAsWritten", "c[01-02]/p[1-2]_c[#1]", {"c01/p1_c01", "c01/p2_c01", "c02/p1_c02", "c02/p2_c02"}},
        ExpansionCase{"LinkedShifted", "p[9-10]+[#1+1]", {"p9+10", "p10+11"}},
        ExpansionCase{"LinkedShiftedDownKeepsPadding", "p[010-011]-[#1-2]", {"p010-008", "p011-009"}},
        ExpansionCase{"LinkedBeforeItsRange", "[#1]/[1-2]", {"1/1", "2/2"}},
        ExpansionCase{"LinkedList", "{x,y}/[#1].jpg", {"x/x.jpg", "y/y.jpg"}},
        ExpansionCase{"LinkedLetters", "[y-z][#1+2]", {"yaa", "zab"}},
        ExpansionCase{"LinkedAcrossSegments", "[1-2,10][#1+1]", {"12", "23", "1011"}},
        ExpansionCase{"LinkedOuterCounter", "[1-2][a-b][#1]", {"1a1", "1b1", "2a2", "2b2"}},
        // Dates: leap years, months of every length, steps, layouts.
        ExpansionCase{"LeapYear", "[2024-02-28..2024-03-01]", {"2024-02-28", "2024-02-29", "2024-03-01"}},
        ExpansionCase{"NoLeapYear", "[2023-02-28..2023-03-01]", {"2023-02-28", "2023-03-01"}},
        ExpansionCase{"CenturyWithoutLeapDay", "[1900-02-28..1900-03-01|%Y%m%d]", {"19000228", "19000301"}},
        ExpansionCase{"FourHundredsHaveIt", "[2000-02-28..2000-03-01|%Y%m%d]", {"20000228", "20000229", "20000301"}},
        ExpansionCase{"AcrossTheYear", "[2024-12-31..2025-01-01|%Y/%m/%d]", {"2024/12/31", "2025/01/01"}},
        ExpansionCase{"Weeks", "[2024-01-01..2024-01-31:2w|%-m-%-d]", {"1-1", "1-15", "1-29"}},
        ExpansionCase{"MonthsKeepTheDayWhereItExists", "[2024-01-31..2024-05-31:1m|%m%d]",
                      {"0131", "0229", "0331", "0430", "0531"}},
        ExpansionCase{"MonthsStopBeforeTheEnd", "[2024-01-31..2024-03-30:1m]", {"2024-01-31", "2024-02-29"}},
        ExpansionCase{"Years", "[2020-02-29..2024-03-01:2y|%y%m%d]", {"200229", "220228", "240229"}},
        ExpansionCase{"DatesDownward", "[2024-03-01..2024-02-28|%d]", {"01", "29", "28"}},
        ExpansionCase{"DaysOfTheYear", "[2024-12-30..2025-01-01|%j %-j]", {"365 365", "366 366", "001 1"}},
        ExpansionCase{"PercentAndEscapes", "[2024-01-01|%%\\]%Y]", {"%]2024"}},
        ExpansionCase{"EarliestAndLatestDates", "[0001-01-01,9999-12-31]", {"0001-01-01", "9999-12-31"}},
        ExpansionCase{"DateLinkedInAnotherLayout", "[2024-02-28..2024-03-01|%Y/%m]/[#1|%Y%m%d]",
                      {"2024/02/20240228", "2024/02/20240229", "2024/03/20240301"}},
        ExpansionCase{"DateLinkedNextDay", "[2024-02-28..2024-02-29|%d]-[#1+1d|%d]", {"28-29", "29-01"}},
        ExpansionCase{"DateLinkedMonthBefore", "[2024-03-31|%m%d]<[#1-1m|%m%d]", {"0331<0229"}},
        // An IPv6 host is text, wherever a bracket holds an address.
        ExpansionCase{"Ipv6Host", "http://[::1]:8080/p[1-2].png", {"http://[::1]:8080/p1.png", "http://[::1]:8080/p2.png"}},
        ExpansionCase{"Ipv6WithZone", "http://[fe80::1%25eth0]/[1-2]", {"http://[fe80::1%25eth0]/1", "http://[fe80::1%25eth0]/2"}},
        ExpansionCase{"Ipv6WithIpv4", "http://[2001:db8::1.2.3.4]/x", {"http://[2001:db8::1.2.3.4]/x"}},
        ExpansionCase{"Ipv6Full", "http://[2001:db8:0:0:0:0:0:1]/", {"http://[2001:db8:0:0:0:0:0:1]/"}},
        ExpansionCase{"EmptyBrackets", "p[]", {"p[]"}},
        ExpansionCase{"Escapes", "p\\[1\\]\\{a\\}\\x", {"p[1]{a}\\x"}},
        ExpansionCase{"ListEscapes", "{a\\,b,c\\}d,\\\\}", {"a,b", "c}d", "\\"}},
        ExpansionCase{"EmptyItems", "p{a,,}", {"pa", "p", "p"}}),
    [](const testing::TestParamInfo<ExpansionCase>& info) { return info.param.name; });
// clang-format on

// ---- Faults: where, and what was expected ------------------------------------------

struct FaultCase {
    std::string name;
    std::string pattern;
    // A byte offset from 0 into the pattern. It marks the faulty part itself: in "p[1-5:0]" the
    // step is at 6. Where something is missing it marks the place where that should stand, as 5 in
    // "[1-5:]", but an unclosed bracket is reported at its opening, as 1 in "p[1-2".
    std::size_t position;
    // A part is enough, so the wording around it may change. It often holds the limit worked out
    // for the pattern: "p[1-5:5]" must name 4, the distance from 1 to 5.
    std::string expected; // a part of the message
};

// Limits are checked on the values a range would reach, not just on what is written.
// "[9223372036854775800-9223372036854775807][#1+8]" is refused at the "+", because the link would
// leave 64 bits. In "h/[0-4294967295][0-4294967295]" the second bracket, at 16, is the one that
// brings the count to 2^64, one more than fits.
class Fault : public testing::TestWithParam<FaultCase> {};

TEST_P(Fault, IsReportedAtItsPlace)
{
    try {
        // The result is dropped, as only the exception matters here. Another type of exception is
        // not caught below and so fails the test as well.
        ParsePattern(GetParam().pattern);
        // Without this line a pattern that is read without complaint would pass, since the checks
        // stand in the catch block.
        ADD_FAILURE() << "read without a fault";
    } catch (const PatternError& e) {
        EXPECT_EQ(e.Position(), GetParam().position) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Fault,
    testing::Values(
        FaultCase{"Empty", "", 0, "empty"},
        FaultCase{"UnclosedBracket", "p[1-2", 1, "']' to close"},
        FaultCase{"UnclosedList", "p{a,b", 1, "'}' to close"},
        FaultCase{"StrayClose", "p1]", 2, "\\]"},
        FaultCase{"StrayBrace", "p}", 1, "\\}"},
        FaultCase{"EmptyList", "p{}", 2, "{,}"},
        FaultCase{"NestedList", "{a{b}", 2, "cannot hold '{'"},
        FaultCase{"BracketInList", "{a]b}", 2, "cannot hold ']'"},
        FaultCase{"NotARange", "p[x-1]", 4, "letter to end"},
        FaultCase{"Blank", "p[ 1-2]", 2, "a number, a letter, a date"},
        FaultCase{"NoEnd", "p[1-x]", 4, "number to end"},
        FaultCase{"OpenRangeNotLast", "p[1-]/[1-3]", 6, "no range or list after an open range"},
        FaultCase{"OpenRangeBeforeOthersInItsBracket", "p[1-,5]", 4, "stands alone in its bracket"},
        FaultCase{"OpenRangeAfterOthersInItsBracket", "p[3,1-]", 4, "stands alone in its bracket"},
        FaultCase{"OpenLetters", "p[a-]", 4, "letter to end"},
        FaultCase{"OpenRangeAtTheTopShifted", "[9223372036854775807-][#1+1]", 25, "9223372036854775807"},
        FaultCase{"JunkAfterRange", "p[1-2x]", 5, "',', ':' or ']'"},
        FaultCase{"StepZero", "p[1-5:0]", 6, "step of 1 or more"},
        FaultCase{"StepZeroLetters", "[a-e:0]", 5, "step of 1 or more"},
        FaultCase{"StepMissing", "[1-5:]", 5, "a step"},
        FaultCase{"StepLargerThanRange", "p[1-5:5]", 6, "no larger than the range (4)"},
        FaultCase{"StepLargerThanDownwardRange", "p[5-1:9]", 6, "no larger than the range (4)"},
        FaultCase{"StepOnOneValue", "p[1-1:2]", 6, "one value"},
        FaultCase{"StepWithoutRange", "p[5:1]", 3, "'-' and the end"},
        FaultCase{"NumberTooBig", "[0-9223372036854775808]", 3, "9223372036854775807"},
        FaultCase{"NumberTooSmall", "[-9223372036854775809-0]", 1, "-9223372036854775808"},
        FaultCase{"RangeOf2To64Values", "[-9223372036854775808-9223372036854775807]", 1, "18446744073709551615 values"},
        FaultCase{"MixedCase", "[a-Z]", 3, "one case"},
        FaultCase{"MixedCaseInOneRun", "[aB-c]", 2, "one case"},
        FaultCase{"FourteenLetters", "[a-aaaaaaaaaaaaaa]", 3, "13 letters"},
        FaultCase{"NoSuchDay", "[2023-02-29..2023-03-01]", 9, "01 to 28"},
        FaultCase{"NoSuchMonth", "[2024-13-01]", 6, "01 to 12"},
        FaultCase{"YearZero", "[0000-01-01]", 1, "0001"},
        FaultCase{"DateDashRange", "[2024-01-01-2024-02-01]", 11, "'..'"},
        FaultCase{"DateStepWithoutUnit", "[2024-01-01..2024-02-01:2]", 25, "d (days)"},
        FaultCase{"DateStepTooLarge", "[2024-01-01..2024-01-05:1w]", 24, "no larger than the range (4 days)"},
        FaultCase{"MonthStepTooLarge", "[2024-01-31..2024-02-28:1m]", 24, "no larger than the range"},
        FaultCase{"DateAndNumber", "[2024-01-01,5]", 12, "do not share"},
        FaultCase{"BadLayoutCode", "[2024-01-01|%Y%q]", 14, "%Y %y"},
        FaultCase{"EmptyLayout", "[2024-01-01|]", 12, "layout after '|'"},
        FaultCase{"LayoutOnNumbers", "[1-2|%Y]", 4, "only dates"},
        FaultCase{"LinkWithoutCounters", "p[#1]", 3, "a range or list in the pattern"},
        FaultCase{"LinkToNothing", "[1-2][#2]", 7, "(1 to 1)"},
        FaultCase{"LinkToZero", "[1-2][#0]", 7, "(1 to 1)"},
        FaultCase{"LinkWithoutNumber", "[1-2][#]", 7, "after '#'"},
        FaultCase{"ShiftedList", "{a,b}[#1+1]", 8, "cannot be shifted"},
        FaultCase{"ShiftOutOfLetters", "[a-c][#1-1]", 8, "a to zzzzzzzzzzzzz"},
        FaultCase{"ShiftOutOf64Bits", "[9223372036854775800-9223372036854775807][#1+8]", 44, "9223372036854775807"},
        FaultCase{"ShiftOutOfTheCalendar", "[9999-12-31][#1+1d]", 15, "0001-01-01 to 9999-12-31"},
        FaultCase{"ShiftOfADateWithoutUnit", "[2024-01-01][#1+1]", 15, "with its unit"},
        FaultCase{"ShiftOfANumberWithUnit", "[1-2][#1+1d]", 8, "without a unit"},
        FaultCase{"LayoutOnALinkedNumber", "[1-2][#1|%Y]", 8, "only a date"},
        FaultCase{"UnclosedLink", "[1-2][#1", 5, "']' to close"},
        FaultCase{"TooManyAddresses", "h/[0-4294967295][0-4294967295]", 16, "18446744073709551615 addresses"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });
// clang-format on

TEST(PatternCount, IsTheExactProductUpToTheLimit)
{
    // Two ranges of 2^31 values each: the product passes 32 bits, so it has to be formed in 64.
    EXPECT_EQ(ParsePattern("h/[0-2147483647]/[0-2147483647].jpg").count, std::uint64_t{1} << 62);
    // 2^64 - 1 = 3 * 5 * 17 * 257 * 641 * 65537 * 6700417.
    EXPECT_EQ(ParsePattern("[1-3][1-5][1-17][1-257][1-641][1-65537][1-6700417]").count, UINT64_MAX);
    // This single range holds 2^64 - 1 values, the highest count there is. Its bounds lie further
    // apart than a signed 64-bit number can hold, so their distance must be taken unsigned.
    EXPECT_EQ(ParsePattern("[-9223372036854775808-9223372036854775806]").count, UINT64_MAX);
    // 9999 years of 365 days are 3649635, and the 2424 leap days among them make 3652059.
    EXPECT_EQ(ParsePattern("[0001-01-01..9999-12-31]").count, 3652059u);
    // The sum of 26^1 to 26^13, as runs of one to thirteen letters follow one another in a single
    // range. With fourteen letters the sum would pass 64 bits.
    EXPECT_EQ(ParsePattern("[a-zzzzzzzzzzzzz]").count, 2580398988131886038u);
    // The seven ranges already give the highest count, so a list of two must be refused; a product
    // that wrapped round would look like a valid, smaller count.
    EXPECT_THROW(ParsePattern("[1-3][1-5][1-17][1-257][1-641][1-65537][1-6700417]{a,b}"), PatternError);
}

// ---- Open ranges ------------------------------------------------------------------------

// [N-] and [DATE..]: the last counter, counted up to the highest value there
// may be; the pattern's count is that of the combinations before it. An
// address is made at any combination and value, and the range closed at a
// count is an ordinary pattern.
TEST(OpenRange, IsMadeAtEachCombinationAndClosedAtItsEnd)
{
    // The link "#2" counts from 1 and means the open range, while openCounter below counts from 0
    // and gives 1 for the same counter.
    const Pattern pattern = ParsePattern("h/{a,b}/p[007-:2]-[#2+1].jpg");
    ASSERT_EQ(pattern.openCounter, std::optional<std::size_t>(1));
    // Just "a" and "b": the open range itself has no part in the count.
    EXPECT_EQ(pattern.count, 2u);
    // 7, 9, ... as long as the link's value, one more, fits in 64 bits; the
    // link is written as the range is, padded.
    EXPECT_EQ(pattern.counters[1].count, (std::uint64_t{INT64_MAX} - 1 - 7) / 2 + 1);
    // The second argument picks the combination and the third the value, both from 0: combination
    // 1 is "b", and value 3 is 7 + 3 * 2 = 13, with 14 in the link.
    EXPECT_EQ(quorvane::OpenRangeAddress(pattern, 1, 3), "h/b/p013-014.jpg");
    EXPECT_EQ(quorvane::OpenRangeAddress(pattern, 0, 0), "h/a/p007-008.jpg");

    // Here the last argument is a number of values, not an index: 3 keeps 7, 9 and 11 and leaves
    // out 13, which is value 3 above. The list is held at "b", so the closed pattern counts 3
    // addresses and not 6.
    const Pattern closed = quorvane::CloseOpenRange(pattern, 1, 3);
    EXPECT_FALSE(closed.openCounter.has_value());
    EXPECT_EQ(closed.count, 3u);
    EXPECT_EQ(Expand(closed),
              (std::vector<std::string>{"h/b/p007-008.jpg", "h/b/p009-010.jpg", "h/b/p011-012.jpg"}));
}

// Open ranges inside open ranges: the first page of a chapter is the
// address with the ranges after it at their first values; closing the
// chapters leaves the pages open, one combination for each chapter.
TEST(OpenRange, InsideAnotherIsClosedInTurn)
{
    // Of two open ranges the first one written is the current open counter. With nothing before it
    // there is one combination, the empty one, so the count is 1 and not 0.
    const Pattern pattern = ParsePattern("h/ch[01-]/p[001-:2].jpg");
    ASSERT_EQ(pattern.openCounter, std::optional<std::size_t>(0));
    EXPECT_EQ(pattern.count, 1u);
    EXPECT_EQ(quorvane::OpenRangeAddress(pattern, 0, 4), "h/ch05/p001.jpg");
    // The last argument is put directly after the value of the open range: value 11 is "12", and
    // "0" makes it "120". The page after it stays at its first value.
    EXPECT_EQ(quorvane::OpenRangeAddress(pattern, 0, 11, "0"), "h/ch120/p001.jpg");
    // The text of the value alone, padded as in the address: 1 + 6 gives "07".
    EXPECT_EQ(quorvane::OpenRangeValue(pattern, 6), "07");

    // Closing the chapters at 3 makes them an ordinary range of 01 to 03. The pages become the
    // open counter, and the three chapters are now their combinations.
    const Pattern chapters = quorvane::CloseOpenRange(pattern, 0, 3);
    ASSERT_EQ(chapters.openCounter, std::optional<std::size_t>(1));
    EXPECT_EQ(chapters.count, 3u);
    // Combination 2 is the third chapter, and value 3 of the pages is 1 + 3 * 2 = 7.
    EXPECT_EQ(quorvane::OpenRangeAddress(chapters, 2, 3), "h/ch03/p007.jpg");
    // Closing the pages takes combination 1, so only chapter 02 is left, with the two pages 001
    // and 003.
    EXPECT_EQ(Expand(quorvane::CloseOpenRange(chapters, 1, 2)),
              (std::vector<std::string>{"h/ch02/p001.jpg", "h/ch02/p003.jpg"}));
}

TEST(OpenRange, OfDatesGoesOnToTheLastDayThereIs)
{
    const Pattern months = ParsePattern("d/[2024-01-31..:1m|%Y%m%d].pdf");
    ASSERT_TRUE(months.openCounter.has_value());
    EXPECT_EQ(months.count, 1u);
    // The twelve months of 2024 from January on, and twelve for each of the 7975 years up to 9999.
    EXPECT_EQ(months.counters[0].count, (9999 - 2024) * 12 + 12u);
    EXPECT_EQ(quorvane::OpenRangeAddress(months, 0, 1), "d/20240229.pdf");
    // The last index is the count less one. December has a 31st, so the day of the first date is
    // back, although shorter months before it ended earlier.
    EXPECT_EQ(quorvane::OpenRangeAddress(months, 0, months.counters[0].count - 1), "d/99991231.pdf");

    const Pattern days = ParsePattern("d/[2024-02-27..|%m%d]-[#1+1d|%d]");
    // Four days across the leap day. The link goes one day ahead of its range, so it shows 01
    // while the range is still at 0229.
    EXPECT_EQ(Expand(quorvane::CloseOpenRange(days, 0, 4)),
              (std::vector<std::string>{"d/0227-28", "d/0228-29", "d/0229-01", "d/0301-02"}));
    // The link's day after must stay within the calendar: up to 9999-12-30.
    EXPECT_EQ(quorvane::OpenRangeAddress(days, 0, days.counters[0].count - 1), "d/1230-31");
}

TEST(OpenRange, HoldsTheRangesBeforeItAtOneCombination)
{
    const Pattern pattern = ParsePattern("[1-2,9]/[x-y]/{u,v}/[2024-03-01..2024-03-02]/n[1-]");
    // "[1-2,9]" is one counter of three values, though written as two ranges. The 24 combinations
    // are numbered from 0, so the last one is 23.
    EXPECT_EQ(pattern.count, 3u * 2 * 2 * 2);
    // The last combination: 9, y, v, 2024-03-02.
    EXPECT_EQ(Expand(quorvane::CloseOpenRange(pattern, pattern.count - 1, 2)),
              (std::vector<std::string>{"9/y/v/2024-03-02/n1", "9/y/v/2024-03-02/n2"}));
    // Combination 5 = 0 1 0 1 in the counts 3 2 2 2: 1, y, u, 2024-03-02.
    EXPECT_EQ(quorvane::OpenRangeAddress(pattern, 5, 0), "1/y/u/2024-03-02/n1");
}

// Seek lands where stepping lands, across segments and carries, and the
// last address stays put after it.
TEST(AddressWalker, SeekAgreesWithStepping)
{
    // The first counter runs 1, 2, 9, 8, upwards and then downwards, so a seek must find the right
    // segment as well as the place in it. With three list items and three dates there are 4 * 3 *
    // 3 = 36 addresses.
    const Pattern pattern = ParsePattern("[1-2,9-8]/{a,b,c}/[2024-02-28..2024-03-01|%d]-[#1+1]");
    AddressWalker stepping(pattern);
    for (std::uint64_t i = 0; i < pattern.count; ++i) {
        // A new walker for every index, so that each seek starts from the first address and cannot
        // lean on an earlier one.
        AddressWalker seeking(pattern);
        seeking.Seek(i);
        EXPECT_EQ(seeking.Address(), stepping.Address()) << i;
        EXPECT_EQ(seeking.ValueIndex(1), stepping.ValueIndex(1)) << i;
        // Next is called after the comparison because it moves the stepping walker on to the
        // address of the next round. At i = 35 it must return false and leave the walker where it
        // is.
        EXPECT_EQ(stepping.Next(), i + 1 < pattern.count);
    }
    EXPECT_EQ(stepping.Address(), "8/c/01-9");
    // Asking again after the end must neither wrap round to the first address nor move on.
    EXPECT_FALSE(stepping.Next());
    EXPECT_EQ(stepping.Address(), "8/c/01-9");
}

TEST(AddressWalker, ValueIndexCountsOverAllSegments)
{
    const Pattern pattern = ParsePattern("[1-2,7][a-b]");
    AddressWalker walker(pattern);
    // Index 5 is the last of 3 * 2 addresses: 5 = 2 * 2 + 1, so the first counter is at value 2
    // and the second at value 1. Value 2 is the 7 of the second segment; the index does not begin
    // again at 0 there.
    walker.Seek(5);
    EXPECT_EQ(walker.Address(), "7b");
    EXPECT_EQ(walker.ValueIndex(0), 2u);
    EXPECT_EQ(walker.ValueIndex(1), 1u);
    // MakeText needs no walker: it takes one value index for each counter, in the order they are
    // written, and gives the same text as the walker did.
    EXPECT_EQ(quorvane::MakeText(pattern, pattern.pieces, {2, 1}), "7b");
    EXPECT_EQ(quorvane::MakeText(pattern, pattern.pieces, {1, 0}), "2a");
}

// ---- Names for downloads ---------------------------------------------------------------

struct NameCase {
    std::string name;
    std::string pattern;
    // "#1" and "[#1+1]" take the values of the pattern's counters; a "#" with no number after it
    // is plain text, and a backslash makes "#" or a bracket plain. Text of the address outside its
    // counters does not come into the name.
    std::string nameTemplate;
    // One name for each address, in the same order, even where names could repeat.
    std::vector<std::string> names;
};

class Names : public testing::TestWithParam<NameCase> {};

TEST_P(Names, AreMadeFromTheValues)
{
    const Pattern pattern = ParsePattern(GetParam().pattern);
    // The template is read against the pattern, which must therefore be parsed first: its links
    // are checked with the pattern's counters and take over their padding.
    const quorvane::NameTemplate name = ParseNameTemplate(GetParam().nameTemplate, pattern);
    std::vector<std::string> names;
    AddressWalker walker(pattern);
    do {
        // One index for each counter, whether the template uses it or not, since MakeText looks
        // counters up by their place in the pattern.
        std::vector<std::uint64_t> indices(pattern.counters.size());
        for (std::size_t c = 0; c < indices.size(); ++c) indices[c] = walker.ValueIndex(c);
        // The pieces come from the template and the values from the pattern. For "c#1_p#2.jpg" the
        // third address has the indices 1 and 0, which give "c02_p9.jpg".
        names.push_back(quorvane::MakeText(pattern, name.pieces, indices));
    } while (walker.Next());
    EXPECT_EQ(names, GetParam().names);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Names,
    testing::Values(
        NameCase{"AsWritten", "h/c[01-02]/p[9-10].jpg", "c#1_p#2.jpg", {"c01_p9.jpg", "c01_p10.jpg", "c02_p9.jpg", "c02_p10.jpg"}},
        NameCase{"Shifted", "h/p[0-1]", "page[#1+1].png", {"page1.png", "page2.png"}},
        NameCase{"DateLayout", "h/[2024-02-28..2024-02-29]", "[#1|%Y%m%d].jpg", {"20240228.jpg", "20240229.jpg"}},
        NameCase{"Folders", "h/{a,b}/[1-1]", "#1/#2", {"a/1", "b/1"}},
        NameCase{"Escapes", "h/[1-1]", "\\#1 \\[x\\] \\\\ # #x", {"#1 [x] \\ # #x"}},
        NameCase{"DotsWithOtherText", "h/{a,.}", "#1.x", {"a.x", "..x"}},
        NameCase{"ThreeDots", "h/{...,....}", "#1", {"...", "...."}},
        NameCase{"EmptyItemBesideText", "h/{a,}", "x#1.jpg", {"xa.jpg", "x.jpg"}},
        // The "/" of a date's layout makes folders, as the template's does.
        NameCase{"SlashesOfADateLayout", "h/[2024-01-31|%Y/%m]", "#1.jpg", {"2024/01.jpg"}},
        NameCase{"SlashesOfALinkedLayout", "h/[2024-01-31]", "x[#1|/%Y/%-m]/[#1|%%...]", {"x/2024/1/%..."}},
        NameCase{"DashBesideText", "h/{-,a}", "#1-", {"--", "a-"}}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });
// clang-format on

struct RefusedNameCase {
    std::string name;
    std::string pattern;
    std::string nameTemplate;
    // An offset into the template, not into the pattern. A bad folder or file part is reported at
    // its start, even when a value makes it bad: "x/#1" with the value ".." gives 2. A faulty link
    // is reported inside itself, as 3 for the "+" of "[#1+1]".
    std::size_t position;
};

// A template is refused as soon as one combination of values would make a bad part. "#1#2" with
// {.,a} and {.,b} can give "..", and with {a,-} and {,b} it can give "-" alone, though neither
// stands in the template. Three dots or a dash beside other text are accepted in the table of
// names above.
class RefusedName : public testing::TestWithParam<RefusedNameCase> {};

TEST_P(RefusedName, CannotLeaveTheDownloadFolder)
{
    // Read outside the try block, so that a fault in the pattern itself is not taken for a refused
    // name.
    const Pattern pattern = ParsePattern(GetParam().pattern);
    try {
        // The refusal must come while the template is read, before any name is made from it.
        ParseNameTemplate(GetParam().nameTemplate, pattern);
        ADD_FAILURE() << "accepted";
    } catch (const PatternError& e) {
        EXPECT_EQ(e.Position(), GetParam().position) << e.what();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedName,
    testing::Values(
        RefusedNameCase{"Empty", "h/[1-2]", "", 0},
        RefusedNameCase{"Absolute", "h/[1-2]", "/tmp/#1", 0},
        RefusedNameCase{"DotDotInTheTemplate", "h/[1-2]", "../#1", 0},
        RefusedNameCase{"DotDotAfterAFolder", "h/[1-2]", "a/../#1", 2},
        RefusedNameCase{"EmptyPart", "h/[1-2]", "a//#1", 2},
        RefusedNameCase{"TrailingSlash", "h/[1-2]", "#1/", 3},
        RefusedNameCase{"ValueDotDot", "h/{a,..}", "x/#1", 2},
        RefusedNameCase{"ValueDotBesideADot", "h/{a,.}", "#1.", 0},
        RefusedNameCase{"EmptyValueAlone", "h/{a,}", "d/#1", 2},
        RefusedNameCase{"TwoValuesMakingDotDot", "h/{.,a}{.,b}", "#1#2", 0},
        RefusedNameCase{"SlashInAValue", "h/{a,b/c}", "#1.jpg", 0},
        RefusedNameCase{"DotDotInADateLayout", "h/[2024-01-01]", "[#1|%Y/../%m]", 0},
        RefusedNameCase{"DateLayoutLeadingSlash", "h/[2024-01-01]", "[#1|/%Y]", 0},
        RefusedNameCase{"DateLayoutEmptyPart", "h/[2024-01-01|%Y//%m]", "a/#1", 2},
        RefusedNameCase{"DateLayoutTrailingSlash", "h/[2024-01-01]", "[#1|%Y/]", 0},
        RefusedNameCase{"StandardOutput", "h/[1-1]", "-", 0},
        RefusedNameCase{"StandardOutputFromAList", "h/{a,-}{,b}", "#1#2", 0},
        RefusedNameCase{"NoSuchCounter", "h/[1-2]", "#2", 1},
        RefusedNameCase{"ShiftedList", "h/{a,b}", "[#1+1]", 3}),
    [](const testing::TestParamInfo<RefusedNameCase>& info) { return info.param.name; });
// clang-format on

} // namespace
