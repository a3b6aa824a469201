// Reads an address pattern: an address with ranges and lists in it.
//
//   [1-200]            numbers, [001-120] zero-padded to the start's length,
//                      [1-100:5] with a step, [10-1] downwards, [-5-5]
//   [a-z] [A-Z] [aa-zz] letters (more than one: a, ..., z, aa, ab, ...)
//   [1-5,16,20-65]     several ranges in one bracket, in the order written
//   [2024-01-01..2024-12-31:1d|%Y%m%d]
//                      dates, a step in days, weeks, months or years, and
//                      the layout of the date
//   {small,large,}     a list of texts (an empty one too)
//   [#2] [#2+1] [#1|%Y] the value of the second range or list again, shifted
//                      or, for a date, in another layout (a linked counter)
//   [1-] [001-:2] [2024-01-01..]
//                      an open range: numbers or dates upwards from the start,
//                      up to where the series ends, which the list's maker
//                      looks for (it must be the last range or list, and
//                      alone in its bracket)
//   \[ \] \{ \}        the characters themselves
//
// The ranges and lists are numbered from 1 in the order they stand; the last
// one changes fastest. Every pattern that curl's URL globbing accepts reads
// the same here, apart from numbers above 9223372036854775807 and letter
// ranges from an upper-case to a lower-case letter, which are refused. An
// IPv6 address in brackets ("http://[::1]/") is text, as curl takes it.
//
// The ranges themselves are read by RangeReader.h, the links by
// LinkReader.h.
#pragma once

#include <string_view>

#include "core/PatternModel.h"

namespace quorvane {

/// Reads a pattern; throws PatternError at the first fault.
Pattern ParsePattern(std::string_view text);

} // namespace quorvane
