// How a date is written: a layout of text and codes, %Y (year, 4 digits), %y
// (2 digits), %m, %d (2 digits), %j (day of the year, 3 digits), %-m %-d %-j
// (no leading zeros) and %% (a percent sign).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/Calendar.h"

namespace quorvane {

/// The length of the layout code at the start of `text` ("%Y", "%-d", "%%"),
/// 0 when there is none.
std::size_t LayoutCodeLength(std::string_view text);

/// The codes, as a message lists them.
inline constexpr char kLayoutCodes[] = "%Y %y %m %-m %d %-d %j %-j %%";

/// Hands each part of a layout to `visit` in order: a code's length and its
/// last letter ('%' for "%%"), or text (length 0 and the character).
template <class Visit>
void ForEachLayoutPart(std::string_view layout, Visit visit)
{
    for (std::size_t i = 0; i < layout.size();) {
        const std::size_t code = layout[i] == '%' ? LayoutCodeLength(layout.substr(i)) : 0;
        if (code == 0) {
            visit(std::size_t{0}, layout[i]);
            ++i;
            continue;
        }
        visit(code, layout[i + code - 1]);
        i += code;
    }
}

void AppendDate(std::string& out, CivilDate date, std::string_view layout);

/// What a layout writes besides the digits of its codes, the same for every
/// date.
struct LayoutShape {
    /// Its text characters in order ("%%" gives "%").
    std::string text;
    /// Whether a code writes digits.
    bool digits = false;
    /// The first and the last character written, where that is text and not
    /// a code's digit.
    std::optional<char> first;
    std::optional<char> last;
};

LayoutShape ShapeOf(std::string_view layout);

} // namespace quorvane
