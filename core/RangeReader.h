// Reads the ranges of a bracket: numbers (7, 007, -5), letters (a, zz, A)
// and dates (2024-01-31), each as a single value, a range "first-last" (for
// dates "first..last"), upwards or down, with an optional ":step", or open
// ("1-", "2024-01-01..") to where the series ends; and the layout of dates.
#pragma once

#include <string>

#include "core/PatternModel.h"
#include "core/PatternScanner.h"

namespace quorvane {

/// Reads one segment at the scanner, up to what follows it (',', '|', ']').
/// `firstOfBracket` is the bracket's first segment, or null for the first.
RangeSegment ReadSegment(Scanner& scanner, const RangeSegment* firstOfBracket);

/// Reads a date layout up to the "]" (which it leaves); "\" makes any
/// character text.
std::string ReadLayout(Scanner& scanner);

} // namespace quorvane
