// The full-stop rule of shown messages: a "." is appended when the last byte
// sorts after ".".

#include <gtest/gtest.h>

#include <string>

#include "core/Messages.h"

namespace {

struct Shown {
    std::string name;
    std::string message;
    std::string expected;
};

class WithFullStopTable : public testing::TestWithParam<Shown> {};

TEST_P(WithFullStopTable, AppendsAFullStopOnlyAfterBytesAboveTheDot)
{
    EXPECT_EQ(quorvane::WithFullStop(GetParam().message), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WithFullStopTable,
    testing::Values(
        // Kept as they are: empty, and last bytes up to "." itself.
        Shown{"Empty", "", ""}, Shown{"FullStop", "Done.", "Done."}, Shown{"Exclamation", "Stop!", "Stop!"},
        Shown{"ClosingParen", "(x)", "(x)"}, Shown{"Apostrophe", "'x'", "'x'"},
        Shown{"DoubleQuote", "\"x\"", "\"x\""}, Shown{"Hyphen", "x-", "x-"}, Shown{"Comma", "x,", "x,"},
        Shown{"Blank", "x ", "x "}, Shown{"LineFeed", "x\n", "x\n"}, Shown{"CarriageReturn", "x\r", "x\r"},
        Shown{"DotAlone", ".", "."},
        // Given one: "/" is the first byte after ".".
        Shown{"Slash", "a/b/", "a/b/."}, Shown{"Question", "Why?", "Why?."}, Shown{"Colon", "x:", "x:."},
        Shown{"Digit", "x 7", "x 7."}, Shown{"Zero", "0", "0."}, Shown{"UpperCase", "ABC", "ABC."},
        Shown{"LowerCase", "abc", "abc."}, Shown{"Tilde", "~", "~."},
        Shown{"ConversionError", "'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        // The last byte of a multi-byte character is above 0x7F.
        Shown{"Chinese", "\xE5\xAE\x8C\xE6\x88\x90", "\xE5\xAE\x8C\xE6\x88\x90."},
        Shown{"Accented", "caf\xC3\xA9", "caf\xC3\xA9."}),
    [](const testing::TestParamInfo<Shown>& info) { return info.param.name; });

} // namespace
