/*
 * Reads links in two steps. The readers take the syntax from the scanner and note where the
 * number, shift and layout stand; CheckLink then compares the link with the pattern's counters,
 * using those places for its errors. Until CheckLink has run, the piece's counter is not set, so a
 * link must pass through it before its piece is used.
 */
#include "core/LinkReader.h"

#include <limits>

#include "core/Ascii.h"
#include "core/PatternValues.h"
#include "core/RangeReader.h"

namespace quorvane {

namespace {

std::size_t CounterNumber(Scanner& s)
{
    const std::size_t at = s.At();
    if (!IsDigit(s.Peek())) s.Fail(at, "expected the number of a range or list after '#' (#1 is the first)");
    // Far more than a pattern's ranges and lists.
    constexpr std::uint64_t kLargest = 1000009;
    const std::optional<std::uint64_t> number = s.Digits(kLargest);
    if (!number) s.Fail(at, "expected the number of a range or list of this pattern");
    return static_cast<std::size_t>(*number);
}

std::string RangeOfKind(const RangeSegment& segment)
{
    if (std::holds_alternative<NumberValues>(segment.kind))
        return "-9223372036854775808 to 9223372036854775807";
    if (std::holds_alternative<LetterValues>(segment.kind)) return "a to " + std::string(kMostLetters, 'z');
    return "0001-01-01 to 9999-12-31";
}

} // namespace

LinkRead ReadShortLink(Scanner& s)
{
    // The shift and layout keep their defaults, so CheckLink has only the number to check.
    LinkRead link;
    link.piece = PatternPiece{LinkPiece{}, s.At()};
    s.Skip();
    link.numberAt = s.At();
    link.number = CounterNumber(s);
    return link;
}

LinkRead ReadLink(Scanner& s)
{
    const std::size_t open = s.At();
    LinkPiece piece;
    // Skips "[#" unchecked; the caller has to have seen both characters.
    s.Skip(2);
    LinkRead link;
    link.numberAt = s.At();
    link.number = CounterNumber(s);
    if (s.Peek() == '+' || s.Peek() == '-') {
        const bool minus = s.Peek() == '-';
        link.shiftAt = s.At();
        s.Skip();
        if (!IsDigit(s.Peek()))
            s.Fail(s.At(), "expected the amount of the shift after " + QuotedChar(minus ? '-' : '+'));
        // The limit is the largest signed value, so the amount can be negated below without
        // overflow.
        const std::optional<std::uint64_t> amount =
            s.Digits(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
        if (!amount)
            s.Fail(link.shiftAt + 1, "expected a shift from -9223372036854775807 to 9223372036854775807");
        auto shift = static_cast<std::int64_t>(*amount);
        const char unit = s.Peek();
        if (unit == 'd' || unit == 'w' || unit == 'm' || unit == 'y') {
            link.shiftHasUnit = true;
            s.Skip();
            // Checked before the multiplication, which could otherwise overflow: at most 10000000
            // * 12 is reached.
            if (*amount > 10000000)
                s.Fail(link.shiftAt + 1, "expected a shift within the years 0001 to 9999");
            // Weeks become days and years become months, so only two kinds of shift remain: "-2w"
            // ends as -14 days, "+1y" as 12 months.
            shift *= unit == 'w' ? 7 : unit == 'y' ? 12 : 1;
            piece.shift.months = unit == 'm' || unit == 'y';
        }
        piece.shift.amount = minus ? -shift : shift;
    }
    if (s.Peek() == '|') {
        link.layoutAt = s.At();
        s.Skip();
        piece.layout = ReadLayout(s);
    }
    s.ExpectClose(open, "'+', '-', '|' or ']'");
    link.piece = PatternPiece{std::move(piece), open};
    return link;
}

void CheckLink(const Pattern& pattern, LinkRead& link)
{
    const std::size_t counters = pattern.counters.size();
    if (link.number == 0 || link.number > counters)
        throw PatternError(link.numberAt,
                           counters == 0
                               ? std::string("expected a range or list in the pattern for '#' to name")
                               : "expected the number of a range or list of the pattern (1 to " +
                                     std::to_string(counters) + ")");
    // Both readers store a LinkPiece, which this get relies on. The number is at least 1 here, so
    // the subtraction cannot wrap: #1 becomes index 0.
    auto& piece = std::get<LinkPiece>(link.piece.what);
    piece.counter = link.number - 1;
    const Counter& counter = pattern.counters[piece.counter];
    const std::string name = "#" + std::to_string(link.number);
    // Stands before the return for links without a shift, since "[#1|%Y]" has a layout to check
    // too.
    if (piece.layout && !counter.IsDate())
        throw PatternError(link.layoutAt,
                           "expected ']': only a date takes a layout, and " + name + " is no date");
    // Zero can mean "no shift" because a sign comes after "[#" and a digit, so at position 3 or
    // later.
    if (link.shiftAt == 0) return;
    const Range* range = counter.AsRange();
    if (range == nullptr)
        throw PatternError(link.shiftAt,
                           "expected ']': " + name + " is a list, whose items cannot be shifted");
    // A date needs a unit and a number or letter range must have none: "[#1+2]" fails for a date,
    // "[#1+2d]" for a number.
    if (counter.IsDate() != link.shiftHasUnit)
        throw PatternError(link.shiftAt, counter.IsDate()
                                             ? "expected a shift with its unit: d, w, m or y (a date)"
                                             : "expected a shift without a unit (" + name + " is no date)");
    for (const RangeSegment& segment : range->segments) {
        // An open range's top is cut later to what the shift allows.
        const std::int64_t top = segment.ValueAt(segment.open ? 0 : segment.count - 1);
        // Only the two ends of each segment are tried, not the values between: with 10 values, the
        // first and ValueAt(9). An open segment tries its start alone.
        for (const std::int64_t value : {segment.first, top})
            if (!ShiftFits(segment, value, piece.shift))
                throw PatternError(link.shiftAt, "expected a shift that keeps every value of " + name +
                                                     " within " + RangeOfKind(segment));
    }
}

} // namespace quorvane
