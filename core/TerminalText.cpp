/*
 * Copies the text one decoded character at a time, replacing what a terminal would act on with
 * ASCII escapes. Each turn decodes at the front of the remaining view, picks one form of output
 * and removes the bytes it used, at least one, so the loop ends on any input. No state outlasts a
 * call.
 */
#include "core/TerminalText.h"

#include <cstdint>

namespace quorvane {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The length of the well-formed UTF-8 sequence at the start of `text` and
// its code point; 0 when the first byte does not begin one (a stray
// continuation byte, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t DecodeOne(std::string_view text, char32_t& codePoint)
{
    // Unsigned, because a plain char may be negative from 0x80 up. The lead byte is read
    // unchecked, so `text` must not be empty.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        codePoint = lead & 0x1fU;
        least = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        codePoint = lead & 0x0fU;
        least = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        codePoint = lead & 0x07U;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0U) != 0x80) return 0;
        codePoint = (codePoint << 6U) | (byte(i) & 0x3fU);
    }
    // `least` catches overlong forms: e0 9f bf decodes to 0x7ff, below 0x800.
    if (codePoint < least || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)) return 0;
    return length;
}

bool ActsOnTheTerminal(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string EscapedForTerminal(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t length = DecodeOne(text, c);
        if (length == 0) {
            const auto b = static_cast<std::uint8_t>(text.front());
            shown += "\\x";
            shown += kHexDigits[b >> 4U];
            shown += kHexDigits[b & 0x0fU];
            // Only the bad byte goes, so what follows is still decoded: c3 41 gives "\xc3", then
            // "A".
            text.remove_prefix(1);
            continue;
        }
        if (c == '\\') {
            shown += "\\\\";
        } else if (ActsOnTheTerminal(c)) {
            shown += "\\u";
            // Four digits are enough, since ActsOnTheTerminal accepts nothing above U+2069. Zero
            // is tested before subtracting because the unsigned shift would wrap.
            for (unsigned shift = 12;; shift -= 4) {
                shown += kHexDigits[(c >> shift) & 0x0fU];
                if (shift == 0) break;
            }
        } else {
            shown.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return shown;
}

} // namespace quorvane
