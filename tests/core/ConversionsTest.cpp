// StrToInt and IntToStr: the accepted forms, the refused ones with the exact
// message the user sees, the message length limit, and a comparison of
// StrToInt with a separately written reader on many generated texts.

#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <regex.h>

#include "core/Conversions.h"

namespace {

using quorvane::ConvertError;
using quorvane::IntToStr;
using quorvane::StrToInt;

// The expected wording is written out here rather than taken from InvalidIntegerMessage, so a
// change of the library's text makes the tests fail.
std::string NotAnInteger(const std::string& text) { return "'" + text + "' is not a valid integer value"; }

// The message StrToInt fails with, or "(no error)".
std::string FailureOf(const std::string& text)
{
    // Only ConvertError is turned into text; another exception type passes through and fails the
    // test that called. If the text converts, "(no error)" comes back, which matches none of the
    // expected messages.
    try {
        StrToInt(text);
    } catch (const ConvertError& e) {
        return e.what();
    }
    return "(no error)";
}

// ---- Accepted texts ---------------------------------------------------------

struct Accepted {
    std::string text;
    std::int32_t value;
};

class StrToIntAccepts : public testing::TestWithParam<Accepted> {};

// These cases have no names of their own, so the text is added to the failure output to show which
// one went wrong.
TEST_P(StrToIntAccepts, GivesTheValue)
{
    const Accepted& c = GetParam();
    EXPECT_EQ(StrToInt(c.text), c.value) << "text: '" << c.text << "'";
}

// Limits apply to the value, not to the count of digits: $00000000FFFFFFFF has sixteen digits but
// eight that count, and gives -1. For "-2147483648" the digits alone are one more than INT32_MAX,
// so a reader that built the positive value in 32 signed bits first would overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntAccepts,
    testing::Values(
        // Plain and signed decimals.
        Accepted{"0", 0}, Accepted{"1", 1}, Accepted{"-1", -1}, Accepted{"12", 12}, Accepted{"+12", 12},
        Accepted{"-0", 0}, Accepted{"+0", 0},
        // Only blanks (code 32) in front are skipped, before the sign too.
        Accepted{" 12", 12}, Accepted{"     7", 7}, Accepted{"   -5", -5}, Accepted{"  +5", 5},
        // Leading zeros in any number.
        Accepted{"0007", 7}, Accepted{"-0000000000012", -12}, Accepted{"00000000002147483647", INT32_MAX},
        Accepted{"-000002147483648", INT32_MIN}, Accepted{"0000000000", 0}, Accepted{"-00", 0},
        // The ends of the range.
        Accepted{"2147483647", INT32_MAX}, Accepted{"-2147483648", INT32_MIN},
        Accepted{"+2147483647", INT32_MAX}, Accepted{"2147483646", 2147483646},
        Accepted{"-2147483647", -2147483647},
        // Hexadecimal: an unsigned 32-bit pattern taken as signed.
        Accepted{"$1F", 31}, Accepted{"$1f", 31}, Accepted{"$0", 0}, Accepted{"$FFFFFFFF", -1},
        Accepted{"$ffffffff", -1}, Accepted{"$80000000", INT32_MIN}, Accepted{"$7FFFFFFF", INT32_MAX},
        Accepted{"$000000001", 1}, Accepted{"$00000000FFFFFFFF", -1}, Accepted{"$aBcDeF", 0xABCDEF},
        Accepted{"  $10", 16}, Accepted{"$FFFFFFFE", -2}));

// ---- Refused texts ----------------------------------------------------------

struct Refused {
    // The test framework accepts only letters, digits and underscores in test names, so the
    // refused text cannot serve as the name itself.
    std::string name;
    std::string text;
};

class StrToIntRefuses : public testing::TestWithParam<Refused> {};

// The message must quote the text as given, leading blanks included, even though the reader skips
// those blanks.
TEST_P(StrToIntRefuses, NamesTheWholeText)
{
    const Refused& c = GetParam();
    EXPECT_EQ(FailureOf(c.text), NotAnInteger(c.text));
}

// Some literals are split after a hex escape because the escape would otherwise take the following
// digits too: "\xA0" and "12" written together would be read as \xA012. Among the range cases,
// 4294967296 and $100000000 would both wrap to 0 in 32 bits, so they show that overflow is refused
// and not cut off.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntRefuses,
    testing::Values(
        // Nothing to read.
        Refused{"Empty", ""}, Refused{"BlanksOnly", "   "}, Refused{"MinusAlone", "-"},
        Refused{"PlusAlone", "+"}, Refused{"DollarAlone", "$"}, Refused{"BlanksThenDollar", "  $"},
        // Anything after the digits, blanks included.
        Refused{"TrailingBlank", "12 "}, Refused{"BlankBetweenDigits", "1 2"}, Refused{"TrailingTab", "12\t"},
        Refused{"TrailingLineFeed", "12\n"}, Refused{"TrailingLetter", "12a"}, Refused{"TrailingSign", "5-"},
        Refused{"TrailingDollar", "12$"}, Refused{"TrailingControl", "12\x01"},
        // A sign must be followed at once by decimal digits.
        Refused{"SignBlankDigit", "- 5"}, Refused{"MinusDollar", "-$5"}, Refused{"PlusDollar", "+$1"},
        Refused{"TwoSigns", "--5"}, Refused{"MixedSigns", "+-5"}, Refused{"DollarMinus", "$-5"},
        Refused{"DollarPlus", "$+5"}, Refused{"DollarBlank", "$ 1"}, Refused{"DollarDollar", "$$1"},
        // Only code 32 is a blank.
        Refused{"LeadingTab", "\t12"}, Refused{"LeadingLineFeed", "\n12"},
        Refused{"LeadingNoBreakSpace", "\xC2\xA0"
                                       "12"},
        Refused{"LeadingFullWidthSpace", "\xE3\x80\x80"
                                         "12"},
        // Other number forms.
        Refused{"DecimalPoint", "1.0"}, Refused{"Grouping", "1,000"}, Refused{"CPrefixHex", "0x1F"},
        Refused{"Exponent", "1e3"}, Refused{"HexLetterWithoutDollar", "1F"}, Refused{"NotHex", "$G"},
        Refused{"Word", "abc"},
        // Characters outside ASCII, full-width digits (one, two) included.
        Refused{"FullWidthDigits", "\xEF\xBC\x91\xEF\xBC\x92"}, Refused{"ArabicIndicDigit", "\xD9\xA3"},
        Refused{"DigitThenFullWidth", "1\xEF\xBC\x92"},
        // Outside the 32-bit range.
        Refused{"AboveMax", "2147483648"}, Refused{"BelowMin", "-2147483649"},
        Refused{"PlusAboveMax", "+2147483648"}, Refused{"TwoToThe32", "4294967296"},
        Refused{"Beyond64Bits", "99999999999999999999999"}, Refused{"LeadingZerosAboveMax", "0002147483648"},
        Refused{"NineHexDigits", "$100000000"}, Refused{"NineHexDigitsAllF", "$FFFFFFFFF"},
        Refused{"ZerosThenNineHexDigits", "$000100000000"}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });

TEST(StrToIntMessage, EmptyTextLeavesNothingBetweenTheApostrophes)
{
    EXPECT_EQ(FailureOf(""), "'' is not a valid integer value");
    EXPECT_EQ(FailureOf("   "), "'   ' is not a valid integer value");
}

TEST(StrToIntMessage, ErrorIsAConvertErrorAndARuntimeError)
{
    // Both checks use the same text: callers may catch the specific type or the standard base
    // class.
    EXPECT_THROW(StrToInt("x"), ConvertError);
    EXPECT_THROW(StrToInt("x"), std::runtime_error);
}

// The message may hold 4096 characters: "'" + text + "' is not a valid
// integer value" reaches that with a text of 4065 bytes.
TEST(StrToIntMessage, TextOf4065BytesStillGetsTheUsualMessage)
{
    // The fixed part of the message is 31 characters, one apostrophe in front and 30 after the
    // text, so 4065 + 31 is exactly 4096, the longest that is still allowed.
    const std::string text(4065, 'x');
    const std::string message = FailureOf(text);
    EXPECT_EQ(message.size(), 4096u);
    EXPECT_EQ(message, NotAnInteger(text));
}

TEST(StrToIntMessage, TextOf4066BytesOrMoreGetsTheLengthMessage)
{
    // 4066 bytes would make a message of 4097, one over the limit. The text is then left out
    // altogether, not shortened, so all three sizes give the same message.
    for (std::size_t size : {4066u, 4067u, 10000u})
        EXPECT_EQ(FailureOf(std::string(size, 'x')), "Format result longer than 4096 characters") << size;
}

TEST(StrToIntMessage, LimitCountsBytesNotCharacters)
{
    std::string chinese; // 1355 three-byte characters: 4065 bytes
    // Counted in characters the message would have only 1355 + 31 = 1386, far below the limit, and
    // the added "x" would change nothing. Counted in bytes, that "x" makes 4066 and tips it over.
    for (int i = 0; i < 1355; ++i) chinese += "\xE4\xB8\xAD";
    EXPECT_EQ(FailureOf(chinese), NotAnInteger(chinese));
    EXPECT_EQ(FailureOf(chinese + "x"), "Format result longer than 4096 characters");
}

TEST(StrToIntMessage, LimitDoesNotApplyToTextsThatConvert)
{
    // The limit belongs to building the error message, and a text that converts never needs one.
    // All three texts are longer than 4065 bytes, so a length check made before reading would fail
    // here.
    EXPECT_EQ(StrToInt(std::string(5000, '0') + "1"), 1);
    EXPECT_EQ(StrToInt(std::string(5000, ' ') + "-42"), -42);
    EXPECT_EQ(StrToInt("$" + std::string(5000, '0') + "FFFFFFFF"), -1);
}

TEST(InvalidIntegerMessage, IsTheMessageStrToIntRaises)
{
    EXPECT_EQ(quorvane::InvalidIntegerMessage("1.0"), "'1.0' is not a valid integer value");
    EXPECT_EQ(quorvane::InvalidIntegerMessage(std::string(4066, 'x')), quorvane::kFormatTooLongMessage);
}

// ---- StrToInt against a reader written another way ---------------------------

// Matches the accepted forms with a regular expression (POSIX, which
// compiles in a fraction of the time <regex> takes) and reads the value with
// strtoll/strtoul on the digits with their leading zeros taken off.
std::optional<std::int32_t> ReferenceStrToInt(const std::string& text)
{
    // The pattern is compiled once, on the first call, and used by all later ones. Group 2 holds
    // the hex digits, group 3 the sign and group 4 the decimal digits. If it does not compile
    // there is nothing to compare with, so the program stops.
    static const regex_t form = [] {
        regex_t compiled;
        if (regcomp(&compiled, "^ *([$]([0-9A-Fa-f]+)|([+-]?)([0-9]+))$", REG_EXTENDED) != 0) std::abort();
        return compiled;
    }();
    // regexec reads up to the first NUL, which no accepted form holds.
    regmatch_t m[5];
    if (text.find('\0') != std::string::npos || regexec(&form, text.c_str(), 5, m, 0) != 0)
        return std::nullopt;
    // A group that took no part in the match has offset -1 and is read as empty. For "  -05" group
    // 3 is "-" and group 4 is "05", while group 2 is unset, which marks the text as decimal.
    const auto group = [&](int i) {
        return m[i].rm_so < 0 ? std::string()
                              : text.substr(static_cast<std::size_t>(m[i].rm_so),
                                            static_cast<std::size_t>(m[i].rm_eo - m[i].rm_so));
    };
    const bool hex = m[2].rm_so >= 0;
    std::string digits = hex ? group(2) : group(4);
    // If there are only zeros the search returns npos, and erasing that many characters empties
    // the string. "-00" and "$0" therefore leave nothing and give 0 on the next line.
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.empty()) return 0;
    if (hex) {
        // Without leading zeros, more than eight hex digits cannot fit in 32 bits. The check also
        // keeps strtoul within its range, as eight digits reach FFFFFFFF at most.
        if (digits.size() > 8) return std::nullopt;
        const unsigned long pattern = std::strtoul(digits.c_str(), nullptr, 16);
        // The pattern is taken as signed: FFFFFFFE is 4294967294 and becomes -2.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    }
    // Ten digits reach 9999999999 at most, which fits in long long, so strtoll cannot overflow and
    // the range check below decides the rest.
    if (digits.size() > 10) return std::nullopt;
    long long value = std::strtoll(digits.c_str(), nullptr, 10);
    // The sign must be applied before the range check, since 2147483648 is accepted only with a
    // minus in front.
    if (group(3) == "-") value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Texts near the accepted forms: optional blanks, a sign or "$", then pieces
// that are mostly digit runs (short, long, at the range ends) and now and
// then something that spoils them.
class TextMaker {
public:
    // A fixed seed makes a failure repeatable with the same build. Another compiler or standard
    // library may give other texts, because the distribution's method and the order of two draws
    // within one expression are left open.
    explicit TextMaker(std::uint32_t seed) : random_(seed) {}

    std::string Next()
    {
        std::string text;
        if (Chance(30)) text.append(Below(4) + 1, ' ');
        // About half the texts take this branch, which always has an accepted form, so only their
        // value can make them refused. The other half is put together from pieces and may still
        // turn out valid, for instance "-" followed by a single run of digits.
        if (Chance(50)) {
            // Well formed, yet perhaps out of range.
            if (Chance(30))
                return text + "$" + Zeros() + Pick({"FFFFFFFF", "80000000", "7FFFFFFF", "100000000"});
            if (Chance(40)) return text + "$" + Zeros() + Run("0123456789abcdefABCDEF", 1 + Below(10));
            text += Pick({"", "-", "+"});
            if (Chance(30))
                return text + Zeros() + Pick({"2147483647", "2147483648", "2147483649", "4294967296"});
            // One to eleven digits, so the length passes on both sides of the ten digits of
            // INT32_MAX.
            return text + Zeros() + Run("0123456789", 1 + Below(11));
        }
        if (Chance(60)) text += Pick({"-", "+", "$"});
        const int pieces = 1 + Below(3);
        for (int i = 0; i < pieces; ++i) text += Piece();
        if (Chance(10)) text += Pick({" ", "\t", "-", "$"});
        return text;
    }

private:
    std::string Zeros() { return Chance(30) ? std::string(Below(12), '0') : std::string(); }
    // Below(100) gives 0 to 99, so Chance(30) is true for exactly 30 of the 100 equally likely
    // values.
    bool Chance(int percent) { return Below(100) < percent; }
    // n must be at least 1, because the distribution needs a lower bound that is not above the
    // upper one.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    std::string Pick(std::initializer_list<const char*> choices)
    {
        // The list must not be empty, or Below would be called with 0.
        return *(choices.begin() + Below(static_cast<int>(choices.size())));
    }
    // A letter that stands twice in the alphabet is drawn twice as often. In the hex alphabet each
    // of a to f appears in both cases, so 12 of its 22 characters are letters.
    std::string Run(const char* alphabet, int length)
    {
        const std::string letters = alphabet;
        std::string run;
        for (int i = 0; i < length; ++i) run += letters[Below(static_cast<int>(letters.size()))];
        return run;
    }
    std::string Piece()
    {
        // Ten equal chances set the weights: three for plain digit runs, one each for cases 3 to
        // 7, and the remaining two for the default, a mix that usually breaks the form.
        switch (Below(10)) {
        case 0:
        case 1:
        case 2:
            return Run("0123456789", 1 + Below(12));
        case 3:
            return Run("0123456789abcdefABCDEF", 1 + Below(10));
        case 4:
            return std::string(Below(12), '0') + Run("0123456789", 1 + Below(11));
        case 5:
            return Pick({"2147483647", "2147483648", "2147483649", "4294967295", "4294967296", "FFFFFFFF",
                         "80000000", "7FFFFFFF", "100000000", "0FFFFFFFF"});
        case 6:
            // With 15 to 44 digits the value is nearly always beyond 64 bits or at least beyond
            // 32, so this piece tests overflow while the digits are being read.
            return Run("0123456789", 15 + Below(30));
        case 7:
            return Pick({" ", "\t", ".", ",", "x", "0x", "-", "+", "$", "g", "\xEF\xBC\x91", "\xC2\xA0"});
        default:
            return Run("0123456789 \t.,x-+$abcdefABCDEF", 1 + Below(6));
        }
    }

    // Each draw moves this state on, so a text depends on all draws before it. Adding or removing
    // one draw changes all later texts.
    std::mt19937 random_;
};

TEST(StrToIntProperty, AgreesWithAReferenceReaderOnGeneratedTexts)
{
    TextMaker maker(20240611u);
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < 50000; ++i) {
        const std::string text = maker.Next();
        // The reference decides which way the text should go. The ASSERT checks end the test at
        // the first disagreement, so one fault does not produce thousands of failures.
        const std::optional<std::int32_t> expected = ReferenceStrToInt(text);
        if (expected) {
            ++accepted;
            std::int32_t value = 0;
            ASSERT_NO_THROW(value = StrToInt(text)) << "text: '" << text << "'";
            ASSERT_EQ(value, *expected) << "text: '" << text << "'";
        } else {
            ++refused;
            // If StrToInt accepts what the reference refuses, FailureOf gives "(no error)" and the
            // comparison fails. Generated texts stay far below 4065 bytes, so the usual message is
            // the right one to expect.
            ASSERT_EQ(FailureOf(text), NotAnInteger(text));
        }
    }
    // The generator must feed both paths well, or the comparison says little.
    EXPECT_GT(accepted, 10000);
    // Each path must get more than a fifth of the 50000 texts. Changed weights in TextMaker that
    // starve one of them fail here.
    EXPECT_GT(refused, 10000);
}

TEST(StrToIntProperty, ReadsBackEveryDecimalAndHexTextOfANumber)
{
    std::mt19937 random(7u);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t n = any(random);
        char decimal[16];
        char hex[16];
        std::snprintf(decimal, sizeof decimal, "%" PRId32, n);
        // The cast gives the format the unsigned type it expects and turns a negative number into
        // its 32-bit pattern, so -1 is written as $FFFFFFFF and must be read back as -1. The
        // longest text here is the decimal one, 11 characters and the closing NUL, which fits in
        // 16.
        std::snprintf(hex, sizeof hex, "$%" PRIX32, static_cast<std::uint32_t>(n));
        ASSERT_EQ(StrToInt(decimal), n);
        ASSERT_EQ(StrToInt(hex), n);
    }
}

// ---- IntToStr ---------------------------------------------------------------

struct Written {
    std::int32_t value;
    std::string text;
};

class IntToStrWrites : public testing::TestWithParam<Written> {};

TEST_P(IntToStrWrites, TheShortestDecimalText) { EXPECT_EQ(IntToStr(GetParam().value), GetParam().text); }

// The values stand where the text changes length or sign, such as 9 and 10. INT32_MIN has no
// positive counterpart in 32 bits, so a writer that simply negates first would go wrong on it,
// while INT32_MIN + 1 is the lowest value that can be negated.
INSTANTIATE_TEST_SUITE_P(Table, IntToStrWrites,
                         testing::Values(Written{0, "0"}, Written{1, "1"}, Written{-1, "-1"}, Written{9, "9"},
                                         Written{10, "10"}, Written{-10, "-10"}, Written{100, "100"},
                                         Written{1000000, "1000000"}, Written{INT32_MAX, "2147483647"},
                                         Written{INT32_MIN, "-2147483648"},
                                         Written{INT32_MIN + 1, "-2147483647"}));

TEST(IntToStrProperty, MatchesPrintfOnRandomNumbers)
{
    std::mt19937 random(11u);
    // Both bounds are included, so the random numbers come from the whole range, negative and
    // positive alike.
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t n = any(random);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%" PRId32, n);
        // IntToStr gives a string, so this compares the characters with the buffer's content and
        // not two addresses.
        ASSERT_EQ(IntToStr(n), expected);
    }
}

} // namespace
