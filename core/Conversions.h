// Number conversions used by every list: the text of a number field to a
// 32-bit signed integer, and an integer to the decimal text in each line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvane {

/// Raised when a number text does not convert. what() is the message the
/// user sees.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Longest message a formatted error may carry; a longer one is replaced by
/// kFormatTooLongMessage.
inline constexpr std::size_t kMaxFormatResult = 4096;
inline constexpr const char* kFormatTooLongMessage = "Format result longer than 4096 characters";

/// Converts a number text to a 32-bit signed integer.
///
/// Accepted: leading blanks (0x20 only), then either "$" and 1+ hexadecimal
/// digits read as an unsigned 32-bit pattern taken as signed, or an optional
/// "+"/"-" followed at once by 1+ decimal digits whose value fits in 32 bits.
/// Leading zeros are allowed; nothing may follow the digits.
/// Throws ConvertError("'<text>' is not a valid integer value"), or
/// ConvertError(kFormatTooLongMessage) when that message would exceed
/// kMaxFormatResult characters (a text of 4066 bytes or more).
std::int32_t StrToInt(std::string_view text);

/// The shortest decimal text of n, with "-" in front of a negative number.
std::string IntToStr(std::int32_t n);

/// The message StrToInt raises for a text that does not convert.
std::string InvalidIntegerMessage(std::string_view text);

} // namespace quorvane
