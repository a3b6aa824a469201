/*
 * Reads a run of decimal digits into a number no larger than the caller's limit.
 */
#include "core/PatternScanner.h"

#include "core/Ascii.h"

namespace quorvane {

std::optional<std::uint64_t> Scanner::Digits(std::uint64_t most)
{
    std::uint64_t value = 0;
    bool tooBig = false;
    while (IsDigit(Peek())) {
        const auto digit = static_cast<std::uint64_t>(Peek() - '0');
        // Tested before multiplying, so the sum cannot wrap: with a limit of 255, 25 followed by 6
        // is refused.
        if (value > (most - digit) / 10 || digit > most) tooBig = true;
        if (!tooBig) value = value * 10 + digit;
        ++at_;
    }
    if (tooBig) return std::nullopt;
    return value;
}

} // namespace quorvane
