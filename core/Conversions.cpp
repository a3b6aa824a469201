/*
 * Turns number text into a 32-bit integer and back. StrToInt hands the text to Parse, which skips
 * blanks and passes the digits to the hexadecimal or the decimal reader. Both report failure by
 * returning false, and StrToInt turns that into the exception.
 */
#include "core/Conversions.h"

#include <charconv>

namespace quorvane {

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "$" followed by hexadecimal digits; the pattern must fit in 32 bits.
bool ParseHex(std::string_view digits, std::int32_t& out)
{
    if (digits.empty()) return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0) return false;
        value = value * 16 + static_cast<unsigned>(d);
        // Tested at each digit, so the value stays below 2^36 and cannot wrap, however long the
        // text is.
        if (value > 0xFFFFFFFFu) return false;
    }
    // The bits are kept as they are: $FFFFFFFF becomes -1.
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
}

// Reads decimal digits with the sign already taken off; the signed value
// must lie in the 32-bit range.
bool ParseDecimal(std::string_view digits, bool negative, std::int32_t& out)
{
    if (digits.empty()) return false;
    // The negative side reaches one further, so -2147483648 is read and 2147483648 is refused.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (!IsDecimalDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > limit) return false;
    }
    // Negated in 64 bits, because 2147483648 does not fit in 32 signed bits before its sign is
    // applied.
    out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                   : static_cast<std::int32_t>(value);
    return true;
}

bool Parse(std::string_view text, std::int32_t& out)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return false;
    if (text[i] == '$') return ParseHex(text.substr(i + 1), out);
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    }
    // What follows the sign must be digits: "- 5", "+-5" and "-$5" all fail here.
    return ParseDecimal(text.substr(i), negative, out);
}

} // namespace

std::string InvalidIntegerMessage(std::string_view text)
{
    static constexpr std::string_view kTail = "' is not a valid integer value";
    if (1 + text.size() + kTail.size() > kMaxFormatResult) return kFormatTooLongMessage;
    std::string message;
    message.reserve(1 + text.size() + kTail.size());
    message += '\'';
    message += text;
    message += kTail;
    return message;
}

std::int32_t StrToInt(std::string_view text)
{
    std::int32_t value = 0;
    if (!Parse(text, value)) throw ConvertError(InvalidIntegerMessage(text));
    return value;
}

std::string IntToStr(std::int32_t n)
{
    // The longest text, -2147483648, takes 11 characters, so to_chars has room for every value.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}

} // namespace quorvane
