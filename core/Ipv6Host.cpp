/*
 * Finds the closing bracket, splits off a zone at the first '%' and checks the rest as an IPv6
 * address, group by group, with a dotted last group handed to the IPv4 check. Only the syntax is
 * judged. The length counts both brackets, so "[::1]" gives 5.
 */
#include "core/Ipv6Host.h"

#include <algorithm>

#include "core/Ascii.h"

namespace quorvane {

namespace {

bool IsIpv4(std::string_view text)
{
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t digits = 0;
        unsigned value = 0;
        // A fourth digit is read only so that the count check below refuses it; stopping there
        // also keeps the value from overflowing.
        while (i < text.size() && IsDigit(text[i]) && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

bool IsIpv6Address(std::string_view text)
{
    int groups = 0;
    bool compressed = false;
    std::size_t i = 0;
    if (text.substr(0, 2) == "::") {
        compressed = true;
        i = 2;
        if (i == text.size()) return true;
    } else if (!text.empty() && text[0] == ':') {
        return false;
    }
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && text[end] != ':') ++end;
        const std::string_view group = text.substr(i, end - i);
        if (end == text.size() && group.find('.') != std::string_view::npos) {
            if (!IsIpv4(group)) return false;
            groups += 2;
            break;
        }
        if (group.empty() || group.size() > 4 || !std::all_of(group.begin(), group.end(), IsHexDigit))
            return false;
        ++groups;
        if (end == text.size()) break;
        if (end + 1 < text.size() && text[end + 1] == ':') {
            if (compressed) return false;
            compressed = true;
            // Moves to the second colon, so that the next group of "1::2" starts at the 2.
            end += 1;
            if (end + 1 == text.size()) break;
        } else if (end + 1 == text.size()) {
            return false; // a single ':' at the end
        }
        i = end + 1;
    }
    // "::" stands for at least one group, so at most seven may be written beside it.
    return compressed ? groups < 8 : groups == 8;
}

} // namespace

std::size_t Ipv6LiteralLength(std::string_view text)
{
    const std::size_t close = text.find(']');
    // The longest a bracketed address with a zone may be.
    if (close == std::string_view::npos || close + 1 >= 128) return 0;
    // The first character is dropped unchecked: the text must begin with '['.
    std::string_view inside = text.substr(1, close - 1);
    const std::size_t percent = inside.find('%');
    if (percent != std::string_view::npos) {
        std::string_view zone = inside.substr(percent + 1);
        // "%25eth0" gives the zone eth0, but "%25" alone keeps 25 as its zone.
        if (zone.substr(0, 2) == "25" && zone.size() > 2) zone.remove_prefix(2);
        const auto zoneChar = [](char c) {
            return IsDigit(c) || IsLetter(c) || c == '-' || c == '.' || c == '_' || c == '~';
        };
        if (zone.empty() || !std::all_of(zone.begin(), zone.end(), zoneChar)) return 0;
        inside = inside.substr(0, percent);
    }
    return IsIpv6Address(inside) ? close + 1 : 0;
}

} // namespace quorvane
