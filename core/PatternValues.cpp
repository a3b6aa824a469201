/*
 * Turns value numbers into text. A value number is split into a segment and a step, the step gives
 * the segment's 64-bit value, and that value, shifted for a link, is written as a number, letters
 * or a date. MakeText joins the pieces for one set of value numbers; the functions that take a
 * combination number work out such a set first. The functions for open ranges read
 * pattern.openCounter without a test, so the pattern must have one.
 */
#include "core/PatternValues.h"

#include <limits>
#include <type_traits>

#include "core/DateLayout.h"
#include "core/DecimalCounter.h"

namespace quorvane {

namespace {

// a + b, or nothing when it leaves the 64-bit range.
std::optional<std::int64_t> Add(std::int64_t a, std::int64_t b)
{
    // The limits are tested by subtracting from them, since the signed sum itself must not
    // overflow.
    if ((b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) ||
        (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b))
        return std::nullopt;
    return a + b;
}

// The value numbers of the counters before the open range at a combination
// (mixed radix: the last of them is the lowest digit).
std::vector<std::uint64_t> CombinationIndices(const Pattern& pattern, std::uint64_t combination)
{
    std::vector<std::uint64_t> indices(pattern.counters.size());
    // With counts 3 and 4, combination 7 gives 7 % 4 = 3 for the second and 7 / 4 = 1 for the
    // first. Entries from the open range onwards stay 0, their first values.
    for (std::size_t c = *pattern.openCounter; c-- > 0;) {
        const std::uint64_t count = pattern.counters[c].count;
        indices[c] = combination % count;
        combination /= count;
    }
    return indices;
}

} // namespace

CivilDate DateOf(const DateValues& dates, std::int64_t value)
{
    // A segment stepped in months holds month indices, and its fixed day is applied afresh to
    // each, so a short month does not shorten the dates after it.
    return dates.months ? DateOfMonth(value, dates.day) : CivilFromDays(value);
}

std::optional<CivilDate> ShiftDate(CivilDate date, Shift shift)
{
    if (shift.months) {
        const std::int64_t index = MonthIndex(date) + shift.amount;
        // Month indices count from year 0, so 12 is January of year 1 and 9999 * 12 + 11 is
        // December of 9999.
        if (index < 12 || index > 9999 * 12 + 11) return std::nullopt;
        return DateOfMonth(index, date.day);
    }
    const std::int64_t days = DaysFromCivil(date) + shift.amount;
    if (days < kFirstDay || days > kLastDay) return std::nullopt;
    return CivilFromDays(days);
}

bool ShiftFits(const RangeSegment& segment, std::int64_t value, Shift shift)
{
    return std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, NumberValues>) {
                return Add(value, shift.amount).has_value();
            } else if constexpr (std::is_same_v<Kind, LetterValues>) {
                // The letter a is 1, so a shift down to 0 has no letters to show and is refused.
                const auto shifted = Add(value, shift.amount);
                return shifted && *shifted >= 1 && *shifted <= kMostLettersValue;
            } else {
                return ShiftDate(DateOf(kind, value), shift).has_value();
            }
        },
        segment.kind);
}

void AppendNumber(std::string& out, std::int64_t value, std::size_t width)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* begin = DigitsBefore(end, Magnitude(value));
    // The sign stands outside the width: -5 at width 3 becomes -005.
    if (value < 0) out += '-';
    const auto length = static_cast<std::size_t>(end - begin);
    if (length < width) out.append(width - length, '0');
    out.append(begin, end);
}

void AppendLetters(std::string& out, std::int64_t value, bool upper)
{
    char letters[kMostLetters];
    char* end = letters + sizeof letters;
    char* begin = end;
    const char a = upper ? 'A' : 'a';
    while (value > 0 && begin != letters) {
        // These digits have no zero, so 1 is taken off before each division: 28 becomes 27, which
        // gives b and leaves 1; that becomes 0, which gives a, so the text is ab.
        --value;
        *--begin = static_cast<char>(a + value % 26);
        value /= 26;
    }
    out.append(begin, end);
}

void AppendValue(std::string& out, const RangeSegment& segment, std::int64_t value, Shift shift,
                 std::string_view layout)
{
    std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, NumberValues>) {
                // The sum must fit in 64 bits, which ShiftFits can tell beforehand.
                AppendNumber(out, value + shift.amount, kind.width);
            } else if constexpr (std::is_same_v<Kind, LetterValues>) {
                AppendLetters(out, value + shift.amount, kind.upper);
            } else {
                CivilDate date = DateOf(kind, value);
                if (shift.amount != 0) date = ShiftDate(date, shift).value_or(date);
                AppendDate(out, date, layout);
            }
        },
        segment.kind);
}

void AppendPiece(std::string& out, const Pattern& pattern, const PatternPiece& piece, std::uint64_t index)
{
    if (const std::string* text = piece.Text()) {
        out += *text;
        return;
    }
    const Counter& counter = pattern.counters[*piece.CounterIndex()];
    if (const List* list = counter.AsList()) {
        // A link to a list repeats the item; its shift and layout play no part.
        out += list->items[static_cast<std::size_t>(index)];
        return;
    }
    const Range& range = *counter.AsRange();
    const auto [segment, step] = Locate(range, index);
    const LinkPiece* link = piece.Link();
    AppendValue(out, range.segments[segment], range.segments[segment].ValueAt(step),
                link != nullptr ? link->shift : Shift{}, LayoutOf(pattern, piece));
}

std::string MakeText(const Pattern& pattern, const std::vector<PatternPiece>& pieces,
                     const std::vector<std::uint64_t>& valueIndices)
{
    std::string text;
    for (const PatternPiece& piece : pieces) {
        const std::optional<std::size_t> counter = piece.CounterIndex();
        AppendPiece(text, pattern, piece, counter ? valueIndices[*counter] : 0);
    }
    return text;
}

std::string OpenRangeAddress(const Pattern& pattern, std::uint64_t combination, std::uint64_t index,
                             std::string_view afterValue)
{
    std::vector<std::uint64_t> indices = CombinationIndices(pattern, combination);
    indices[*pattern.openCounter] = index;
    if (afterValue.empty()) return MakeText(pattern, pattern.pieces, indices);
    std::string text;
    for (const PatternPiece& piece : pattern.pieces) {
        const std::optional<std::size_t> counter = piece.CounterIndex();
        AppendPiece(text, pattern, piece, counter ? indices[*counter] : 0);
        // Linked copies of the open range's value get the suffix too, while a text piece has no
        // counter and never matches.
        if (counter == pattern.openCounter) text += afterValue;
    }
    return text;
}

std::string OpenRangeValue(const Pattern& pattern, std::uint64_t index)
{
    std::string text;
    for (const PatternPiece& piece : pattern.pieces) {
        const auto* value = std::get_if<ValuePiece>(&piece.what);
        // Links are passed over, since they may shift the value or use another layout.
        if (value != nullptr && value->counter == *pattern.openCounter) {
            AppendPiece(text, pattern, piece, index);
            break;
        }
    }
    return text;
}

Pattern CloseOpenRange(const Pattern& pattern, std::uint64_t combination, std::uint64_t count)
{
    Pattern closed = pattern;
    const std::vector<std::uint64_t> indices = CombinationIndices(pattern, combination);
    for (std::size_t c = 0; c < *pattern.openCounter; ++c) {
        Counter& counter = closed.counters[c];
        counter.count = 1;
        if (auto* list = std::get_if<List>(&counter.values)) {
            list->items = {list->items[static_cast<std::size_t>(indices[c])]};
            continue;
        }
        auto& range = std::get<Range>(counter.values);
        const auto [segment, step] = Locate(range, indices[c]);
        RangeSegment held = range.segments[segment];
        // The chosen value becomes the segment's start, so with a count of 1 its only step is 0:
        // 20 held from [10-30:5] leaves 20 alone.
        held.first = held.ValueAt(step);
        held.count = 1;
        range.segments = {held};
    }
    Counter& open = closed.counters[*pattern.openCounter];
    RangeSegment& segment = std::get<Range>(open.values).segments.front();
    segment.open = false;
    segment.count = count;
    open.count = count;
    closed.openCounter.reset();
    // Open ranges come last, so a counter that follows this one is open too.
    if (*pattern.openCounter + 1 < pattern.counters.size()) closed.openCounter = *pattern.openCounter + 1;
    // The counters before it now count 1 each, so the product up to here is count alone.
    closed.count = count;
    return closed;
}

} // namespace quorvane
