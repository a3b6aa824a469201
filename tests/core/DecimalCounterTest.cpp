// DecimalCounter keeps the text of a number up to date as it steps by one;
// every step must give the same text as IntToStr.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "core/Conversions.h"
#include "core/DecimalCounter.h"
#include "core/PatternValues.h"

namespace {

using quorvane::DecimalCounter;
using quorvane::IntToStr;

struct Range {
    std::int32_t first;
    std::int32_t last;
};

class DecimalCounterSteps : public testing::TestWithParam<Range> {};

TEST_P(DecimalCounterSteps, TextEqualsIntToStrOnEveryStep)
{
    const Range range = GetParam();
    DecimalCounter counter(range.first);
    std::int64_t expected = range.first;
    for (;;) {
        ASSERT_EQ(counter.Value(), expected);
        ASSERT_EQ(counter.Text(), IntToStr(static_cast<std::int32_t>(counter.Value())));
        if (expected == range.last) break;
        counter.Up();
        ++expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, DecimalCounterSteps,
                         testing::Values(Range{-10, 10}, // through -1 -> 0 -> 1
                                         Range{0, 12},   // 9 -> 10
                                         Range{95, 105}, // 99 -> 100
                                         Range{-2000, 2000},
                                         Range{-100005, -99995}, // negative lengths shrink
                                         Range{99990, 100010}, Range{999999990, 1000000010},
                                         Range{INT32_MAX - 1000, INT32_MAX}, // up to the last number
                                         Range{INT32_MIN, INT32_MIN + 1000}, // from the first number
                                         Range{INT32_MAX, INT32_MAX}, Range{INT32_MIN, INT32_MIN}));

// Downwards, and padded with zeros to a width: the same text as a number
// written afresh.
struct PaddedRange {
    std::int64_t first;
    std::int64_t last;
    std::size_t width;
};

class DecimalCounterPadded : public testing::TestWithParam<PaddedRange> {};

TEST_P(DecimalCounterPadded, TextEqualsAFreshTextOnEveryStep)
{
    const PaddedRange range = GetParam();
    DecimalCounter counter(0, range.width);
    counter.Set(range.first, range.width);
    for (std::int64_t expected = range.first;; expected += range.last < range.first ? -1 : 1) {
        std::string fresh;
        quorvane::AppendNumber(fresh, expected, range.width);
        ASSERT_EQ(counter.Value(), expected);
        ASSERT_EQ(counter.Text(), fresh);
        if (expected == range.last) break;
        if (range.last < range.first) {
            counter.Down();
        } else {
            counter.Up();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, DecimalCounterPadded,
                         testing::Values(PaddedRange{12, -12, 0},   // 10 -> 9, through 0 to negatives
                                         PaddedRange{1001, 990, 3}, // 1000 -> 999 within the width
                                         PaddedRange{-5, 5, 3},     // -005 ... 005
                                         PaddedRange{95, 105, 5},   // 00099 -> 00100
                                         PaddedRange{10, 0, 40},    // wider than any 64-bit number
                                         PaddedRange{INT64_MAX - 3, INT64_MAX, 0},
                                         PaddedRange{INT64_MIN + 3, INT64_MIN, 0}));

} // namespace
