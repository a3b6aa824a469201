// DecimalCounter keeps the text of a number up to date as it steps by one;
// every step must give the same text as IntToStr.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "core/Conversions.h"
#include "core/DecimalCounter.h"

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
        ASSERT_EQ(counter.Text(), IntToStr(counter.Value()));
        if (expected == range.last) break;
        counter.Next();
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

} // namespace
