// How the values of a pattern are written: numbers (zero-padded), letters
// (a ... z, aa ...), dates in a layout, list items, and the shifts of linked
// values; and the addresses (or names) made of them at given values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Calendar.h"
#include "core/PatternModel.h"

namespace quorvane {

/// The date a value of a date segment stands for.
CivilDate DateOf(const DateValues& dates, std::int64_t value);

/// A date moved by a shift; nothing when it leaves the years 1 to 9999.
std::optional<CivilDate> ShiftDate(CivilDate date, Shift shift);

/// Whether every value of a segment from `value`, shifted, stays within its
/// kind (64-bit numbers, a to zzzzzzzzzzzzz, the years 1 to 9999).
bool ShiftFits(const RangeSegment& segment, std::int64_t value, Shift shift);

void AppendNumber(std::string& out, std::int64_t value, std::size_t width);
void AppendLetters(std::string& out, std::int64_t value, bool upper);

/// Appends a value of `segment`, shifted, a date in `layout`.
void AppendValue(std::string& out, const RangeSegment& segment, std::int64_t value, Shift shift,
                 std::string_view layout);

/// Appends the text of a piece for the value number `index` (0-based, over
/// all its segments) of its counter; a text piece appends its text.
void AppendPiece(std::string& out, const Pattern& pattern, const PatternPiece& piece, std::uint64_t index);

/// The text made of `pieces` (a pattern's, or a name template's) when each
/// counter c stands at its value number valueIndices[c].
std::string MakeText(const Pattern& pattern, const std::vector<PatternPiece>& pieces,
                     const std::vector<std::uint64_t>& valueIndices);

/// For a pattern with an open range: its address at the combination number
/// `combination` (0-based, below pattern.count) of the ranges and lists
/// before the (first) open range, and the open range's value number `index`
/// (below its count); the open ranges after it at their first values.
/// `afterValue` follows each value of the open range: "0" makes an address
/// that cannot be in the series (ten times past a number, no letter or
/// date).
std::string OpenRangeAddress(const Pattern& pattern, std::uint64_t combination, std::uint64_t index,
                             std::string_view afterValue = {});

/// The open range's value number `index` as its bracket writes it ("005",
/// "2024-02-29").
std::string OpenRangeValue(const Pattern& pattern, std::uint64_t index);

/// A pattern of `count` combinations (1 or more, at most the open range's
/// count): `pattern` with the ranges and lists before its (first) open range
/// held at the combination number `combination`, and the open range ending
/// after `count` values. The open ranges after it, if any, stay open (the
/// next is the result's open range); without them it is an ordinary
/// pattern of `count` addresses.
Pattern CloseOpenRange(const Pattern& pattern, std::uint64_t combination, std::uint64_t count);

} // namespace quorvane
