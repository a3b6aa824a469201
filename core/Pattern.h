// An address pattern: an address with ranges and lists in it, read once into
// what makes its list, and the values its ranges and lists take.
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
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

/// A pattern (or a name template) that cannot be read: where, and what was
/// expected there.
class PatternError : public std::runtime_error {
public:
    PatternError(std::size_t position, const std::string& expected)
        : std::runtime_error(expected), position_(position)
    {
    }
    /// Byte offset in the text read.
    std::size_t Position() const { return position_; }

private:
    std::size_t position_;
};

/// The most addresses a list can count: 2^64 - 1.
inline constexpr std::uint64_t kMostAddresses = UINT64_MAX;

/// One run of values in a bracket. The value of the i-th step is
/// first + i * step (wrapping arithmetic in 64 bits, exact for every i below
/// count); what a value means depends on the kind.
struct RangeSegment {
    enum class Kind { Number, Letters, Date };
    Kind kind = Kind::Number;
    /// Number: the number. Letters: a = 1, ..., z = 26, aa = 27, ... Date:
    /// days since 1970-01-01, or with `months` the month (year * 12 + month
    /// - 1) whose day is `day`, or the last of the month where it has fewer.
    std::int64_t first = 0;
    /// Between two values, with its direction; never 0.
    std::uint64_t stepSize = 1;
    bool down = false;
    std::uint64_t count = 1;
    /// Numbers: digits padded with zeros to this many (a start written with
    /// a leading zero: its digit count).
    std::size_t width = 0;
    /// Letters in upper case.
    bool upper = false;
    /// Dates stepped in months; `day` is the start's day of the month.
    bool months = false;
    int day = 1;
    /// An open range ([1-], [2024-01-01..]): upwards without an end given;
    /// `count` reaches the highest value there may be (9223372036854775807,
    /// 9999-12-31, less what a link's shift needs) until the end is found.
    bool open = false;

    std::int64_t ValueAt(std::uint64_t i) const
    {
        const std::uint64_t offset = i * stepSize;
        const auto base = static_cast<std::uint64_t>(first);
        return static_cast<std::int64_t>(down ? base - offset : base + offset);
    }
};

/// A range (one bracket, one or more segments) or a list (one brace).
struct Counter {
    bool isList = false;
    std::vector<RangeSegment> segments; // a range
    std::vector<std::string> items;     // a list
    /// Dates: how a value is written (%Y %y %m %-m %d %-d %j %-j %%).
    std::string layout;
    std::uint64_t count = 0;
    /// Where its bracket or brace opens in the pattern.
    std::size_t position = 0;
    bool IsDate() const { return !isList && segments.front().kind == RangeSegment::Kind::Date; }
};

/// A piece of an address: literal text, or the value of a counter, as the
/// counter writes it or linked ([#N+S|LAYOUT]).
struct PatternPiece {
    static constexpr std::size_t kLiteral = static_cast<std::size_t>(-1);
    std::size_t counter = kLiteral;
    std::string text; // literal text, escapes resolved
    /// Linked values: added to the value (numbers and letters: the value;
    /// dates: days, or months with shiftMonths).
    std::int64_t shift = 0;
    bool shiftMonths = false;
    /// Linked dates: a layout of their own.
    std::optional<std::string> layout;
    /// Where the piece stands in the text read (for messages).
    std::size_t position = 0;
    /// A value used again ([#N...], or #N in a name), not the bracket or
    /// brace that makes the counter.
    bool link = false;

    bool IsLiteral() const { return counter == kLiteral; }
};

struct Pattern {
    std::vector<PatternPiece> pieces;
    std::vector<Counter> counters;
    /// How many addresses it makes: the product of the counters' counts, at
    /// least 1 and at most kMostAddresses. With an open range, whose count is
    /// not known: the product of the others' (the combinations of the ranges
    /// and lists before it).
    std::uint64_t count = 1;
    /// The open range, the last counter, when there is one.
    std::optional<std::size_t> openCounter;
};

/// Reads a pattern; throws PatternError at the first fault.
Pattern ParsePattern(std::string_view text);

/// A file name for each address: literal text and values of the pattern's
/// counters. #N is the N-th range or list's value as written in the
/// address, [#N+S|LAYOUT] a linked value as in a pattern; a backslash
/// before #, [, ] or a backslash makes that character text.
struct NameTemplate {
    std::vector<PatternPiece> pieces;
};

/// Reads a name template against a pattern and checks that no name it makes
/// can leave the download folder: no part of it (between "/") can be empty,
/// "." or "..", it does not begin with "/", and no value puts in a "/".
/// Throws PatternError with a position in `text`.
NameTemplate ParseNameTemplate(std::string_view text, const Pattern& pattern);

/// Appends the text of a piece for the value number `index` (0-based, over
/// all its segments) of its counter; a literal piece appends its text.
void AppendPiece(std::string& out, const Pattern& pattern, const PatternPiece& piece, std::uint64_t index);

/// The address made of `pieces` (a pattern's, or a name template's) when
/// each counter c stands at its value number valueIndices[c].
std::string MakeText(const Pattern& pattern, const std::vector<PatternPiece>& pieces,
                     const std::vector<std::uint64_t>& valueIndices);

/// For a pattern with an open range: its address at the combination number
/// `combination` (0-based, below pattern.count) of the ranges and lists
/// before the open range, and the open range's value number `index` (below
/// its count).
std::string OpenRangeAddress(const Pattern& pattern, std::uint64_t combination, std::uint64_t index);

/// An ordinary pattern of `count` addresses (1 or more, at most the open
/// range's count): `pattern` with the ranges and lists before its open range
/// held at the combination number `combination`, and the open range ending
/// after `count` values.
Pattern CloseOpenRange(const Pattern& pattern, std::uint64_t combination, std::uint64_t count);

} // namespace quorvane
