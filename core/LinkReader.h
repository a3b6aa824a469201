// Reads the values used again in patterns and names: [#N], [#N+S] and
// [#N-S] (a unit d, w, m or y after S for dates), [#N|LAYOUT] for a date in
// a layout of its own, and in a name #N; and checks them against the
// pattern's counters.
#pragma once

#include <cstddef>

#include "core/PatternModel.h"
#include "core/PatternScanner.h"

namespace quorvane {

/// A link as read, before it is checked against the counters.
struct LinkRead {
    /// A LinkPiece.
    PatternPiece piece;
    /// N as written: 1 for the first range or list.
    std::size_t number = 0;
    std::size_t numberAt = 0;
    /// Where a shift's sign stands; 0 without one.
    std::size_t shiftAt = 0;
    bool shiftHasUnit = false;
    std::size_t layoutAt = 0;
};

/// Reads "[#...]" at the scanner.
LinkRead ReadLink(Scanner& scanner);

/// Reads "#N" at the scanner.
LinkRead ReadShortLink(Scanner& scanner);

/// Checks that the link names a counter of `pattern` that takes its shift
/// and layout, and sets the piece's counter. Throws PatternError.
void CheckLink(const Pattern& pattern, LinkRead& link);

} // namespace quorvane
