// Making a request from the five start-of-run texts: the three number texts
// are converted in the order pad width, first, last, and the first failure
// is the one reported.

#include <gtest/gtest.h>

#include <string>

#include "core/Conversions.h"
#include "core/GenerationRequest.h"

namespace {

using quorvane::ConvertError;
using quorvane::GenerationRequest;
using quorvane::MakeRequest;

struct RequestCase {
    std::string name;
    std::string padWidth;
    std::string first;
    std::string last;
    std::string error; // empty: the request is made
    GenerationRequest expected;
};

class MakeRequestTable : public testing::TestWithParam<RequestCase> {};

TEST_P(MakeRequestTable, ConvertsInOrderAndReportsTheFirstFailure)
{
    const RequestCase& c = GetParam();
    try {
        const GenerationRequest r = MakeRequest(" http://a b/ ", " p ", c.padWidth, c.first, c.last);
        ASSERT_EQ(c.error, "") << "made a request where an error was expected";
        // Base address and prefix are taken as they are, blanks included.
        EXPECT_EQ(r.BaseAddress, " http://a b/ ");
        EXPECT_EQ(r.FilePrefix, " p ");
        EXPECT_EQ(r.PadWidth, c.expected.PadWidth);
        EXPECT_EQ(r.FirstNumber, c.expected.FirstNumber);
        EXPECT_EQ(r.LastNumber, c.expected.LastNumber);
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.what(), c.error);
    }
}

GenerationRequest Numbers(std::int32_t padWidth, std::int32_t first, std::int32_t last)
{
    return {"", "", padWidth, first, last};
}

INSTANTIATE_TEST_SUITE_P(
    Table, MakeRequestTable,
    testing::Values(
        RequestCase{"Defaults", "5", "1", "200", "", Numbers(5, 1, 200)},
        RequestCase{"AllForms", " 2", "-3", "$10", "", Numbers(2, -3, 16)},
        RequestCase{"LastBelowFirstIsNoError", "0", "10", "1", "", Numbers(0, 10, 1)},
        // The pad width is converted in every run, whether padding is used or not.
        RequestCase{"PadWidthBad", "abc", "1", "200", "'abc' is not a valid integer value", {}},
        RequestCase{"PadWidthEmpty", "", "1", "200", "'' is not a valid integer value", {}},
        RequestCase{"PadWidthAndFirstBad", "abc", "x", "200", "'abc' is not a valid integer value", {}},
        RequestCase{"AllThreeBad", "w", "x", "y", "'w' is not a valid integer value", {}},
        RequestCase{"FirstAndLastBad", "5", "x", "y", "'x' is not a valid integer value", {}},
        RequestCase{"LastBad", "5", "1", "2147483648", "'2147483648' is not a valid integer value", {}},
        RequestCase{"PadWidthTooLongBeforeBadFirst",
                    std::string(4066, '1'),
                    "x",
                    "1",
                    "Format result longer than 4096 characters",
                    {}}),
    [](const testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

} // namespace
