// What a pattern is once read: its pieces (text, the values of its ranges and
// lists, and values used again), its counters (ranges of numbers, letters or
// dates, and lists of texts) and how many addresses they make. The reader
// (PatternReader.h) makes it, PatternValues.h writes its values, and
// PatternWalker.h walks its addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvane {

/// A pattern (or a name template) that cannot be read or used: where, and
/// what was expected there.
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

/// A letter value has at most this many letters (zzzzzzzzzzzzz).
inline constexpr int kMostLetters = 13;
/// Letters as a number: a = 1, ..., z = 26, aa = 27, ...; the highest.
inline constexpr std::int64_t kMostLettersValue = [] {
    std::int64_t value = 0;
    for (int i = 0; i < kMostLetters; ++i) value = value * 26 + 26;
    return value;
}();

/// Numbers, their digits padded with zeros to `width` (a start written with
/// a leading zero: its digit count).
struct NumberValues {
    std::size_t width = 0;
};

/// Letters of one case, as numbers (kMostLettersValue).
struct LetterValues {
    bool upper = false;
};

/// Dates: a value is a day (days since 1970-01-01), or, stepped in months,
/// a month (year * 12 + month - 1) whose day is `day`, or the last of the
/// month where it has fewer.
struct DateValues {
    bool months = false;
    int day = 1;
};

/// One run of values in a bracket. The value of the i-th step is
/// first + i * step (wrapping arithmetic in 64 bits, exact for every i below
/// count); what a value means depends on the kind.
struct RangeSegment {
    std::variant<NumberValues, LetterValues, DateValues> kind;
    std::int64_t first = 0;
    /// Between two values, with its direction; never 0.
    std::uint64_t stepSize = 1;
    bool down = false;
    std::uint64_t count = 1;
    /// An open range ([1-], [2024-01-01..]): upwards without an end given;
    /// `count` reaches the highest value there may be (9223372036854775807,
    /// 9999-12-31, less what a link's shift needs) until the end is found.
    bool open = false;

    bool IsDate() const { return std::holds_alternative<DateValues>(kind); }

    std::int64_t ValueAt(std::uint64_t i) const
    {
        const std::uint64_t offset = i * stepSize;
        const auto base = static_cast<std::uint64_t>(first);
        return static_cast<std::int64_t>(down ? base - offset : base + offset);
    }
};

/// A range: one bracket of one or more segments, all dates or none.
struct Range {
    std::vector<RangeSegment> segments;
    /// Dates: how a value is written (%Y %y %m %-m %d %-d %j %-j %%).
    std::string layout;
};

/// A list: one brace of texts.
struct List {
    std::vector<std::string> items;
};

/// Where a value stands in a range: its segment, and its step in it.
struct SegmentStep {
    std::size_t segment = 0;
    std::uint64_t step = 0;
};

/// The segment and step of the value number `index` (0-based, over all the
/// segments, below the range's count).
SegmentStep Locate(const Range& range, std::uint64_t index);

/// A range or a list, which an address steps through.
struct Counter {
    std::variant<Range, List> values;
    std::uint64_t count = 0;
    /// Where its bracket or brace opens in the pattern.
    std::size_t position = 0;

    const Range* AsRange() const { return std::get_if<Range>(&values); }
    const List* AsList() const { return std::get_if<List>(&values); }
    bool IsDate() const
    {
        const Range* range = AsRange();
        return range != nullptr && range->segments.front().IsDate();
    }
    bool IsOpen() const
    {
        const Range* range = AsRange();
        return range != nullptr && range->segments.front().open;
    }
};

/// Text that stands as it is, escapes resolved.
struct TextPiece {
    std::string text;
};

/// The value of a counter, where its bracket or brace stands.
struct ValuePiece {
    std::size_t counter = 0;
};

/// What a linked value adds: numbers and letters add to the value, dates
/// move by days, or by months keeping the day where the month has it.
struct Shift {
    std::int64_t amount = 0;
    bool months = false;
};

/// A counter's value used again: [#N+S|LAYOUT] in a pattern, #N or
/// [#N+S|LAYOUT] in a name.
struct LinkPiece {
    std::size_t counter = 0;
    Shift shift;
    /// A date's own layout.
    std::optional<std::string> layout;
};

/// A piece of an address or a name.
struct PatternPiece {
    std::variant<TextPiece, ValuePiece, LinkPiece> what;
    /// Where the piece stands in the text read (for messages).
    std::size_t position = 0;

    /// Its text, when it is text.
    const std::string* Text() const
    {
        const auto* text = std::get_if<TextPiece>(&what);
        return text != nullptr ? &text->text : nullptr;
    }
    /// The counter whose value it writes, when it writes one.
    std::optional<std::size_t> CounterIndex() const
    {
        if (const auto* value = std::get_if<ValuePiece>(&what)) return value->counter;
        if (const auto* link = std::get_if<LinkPiece>(&what)) return link->counter;
        return std::nullopt;
    }
    const LinkPiece* Link() const { return std::get_if<LinkPiece>(&what); }
};

struct Pattern {
    std::vector<PatternPiece> pieces;
    std::vector<Counter> counters;
    /// How many addresses it makes: the product of the counters' counts, at
    /// least 1 and at most kMostAddresses. With open ranges, whose counts
    /// are not known: the product of the others' (the combinations of the
    /// ranges and lists before the first).
    std::uint64_t count = 1;
    /// The first open range, when there is one: the counters after it are
    /// open too (ch[01-]/p[001-]), and a value of it is in its series when
    /// the address with it and the ranges after it at their first values
    /// (its first page) exists.
    std::optional<std::size_t> openCounter;
};

/// The layout in which a piece writes a date: a link's own, or its range's.
/// Empty for a piece that writes no date.
std::string_view LayoutOf(const Pattern& pattern, const PatternPiece& piece);

/// A file name for each address: text and values of the pattern's counters
/// (LinkPiece only).
struct NameTemplate {
    std::vector<PatternPiece> pieces;
};

} // namespace quorvane
