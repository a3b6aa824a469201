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
