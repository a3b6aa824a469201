// Character classes and small texts of plain ASCII, whatever the locale: the
// readers of patterns, options and addresses take bytes, never characters of
// the system's encoding.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLetter(char c) { return IsLower(c) || IsUpper(c); }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
/// What strtoul skips before a number.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char LowerAscii(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered) c = LowerAscii(c);
    return lowered;
}

/// The text between single quotes, as messages show what was given.
inline std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

} // namespace quorvane
