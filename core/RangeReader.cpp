/*
 * Reads one range inside a bracket into a RangeSegment, and the layout that dates may be written
 * in. ReadSegment picks the kind from the characters ahead; ReadEnds then reads the shape that all
 * kinds share, asking a reader object for the parts that differ. Numbers, letters and dates
 * stepped in days become 64-bit values, from which Span works out direction and count. Dates
 * stepped in months or years are counted in ReadDates instead, since months differ in length. The
 * first fault throws through Scanner::Fail with the position it concerns.
 */
#include "core/RangeReader.h"

#include <algorithm>
#include <limits>

#include "core/Ascii.h"
#include "core/Calendar.h"
#include "core/DateLayout.h"
#include "core/PatternValues.h"

namespace quorvane {

namespace {

// Subtracts as unsigned, because the lowest and the highest 64-bit values lie 18446744073709551615
// apart, more than a signed result can hold.
std::uint64_t Distance(std::int64_t from, std::int64_t to)
{
    return to >= from ? static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from)
                      : static_cast<std::uint64_t>(from) - static_cast<std::uint64_t>(to);
}

// A range as written, whatever its kind: its first and last values, whether
// it was a range at all or is open, and its step.
struct Ends {
    std::int64_t first = 0;
    // Equals first for a single value, and is the highest value of the kind for an open range.
    std::int64_t last = 0;
    bool range = false;
    bool open = false;
    std::uint64_t step = 1;
    // True when step counts months; a step in years arrives as 12 months each.
    bool monthSteps = false;
    /// Where the step stands; 0 when none was given.
    std::size_t stepAt = 0;
};

// The shape every kind shares: the first value; the mark ("-" or "..") and
// the last value, or nothing after the mark for an open range; ":" and a
// step, which only a range takes. `Values` reads the values and the step of
// one kind.
template <class Values>
Ends ReadEnds(Scanner& s, Values& values)
{
    Ends ends;
    ends.first = ends.last = values.First(s);
    if (s.Take(Values::kMark)) {
        ends.range = true;
        values.AfterMark(s);
        // Tested after AfterMark, so blanks skipped there do not hide the closing bracket: [1- ]
        // is open.
        if (Values::kOpens && values.OpensAt(s.Peek())) {
            ends.open = true;
            ends.last = values.Highest();
        } else {
            ends.last = values.Last(s);
        }
    } else {
        values.WithoutMark(s);
    }
    // The colon is only looked at here; Step moves past it and records stepAt and, for dates,
    // monthSteps.
    if (s.Peek() == ':') {
        if (!ends.range)
            s.Fail(s.At(),
                   std::string("expected '") + Values::kMark + "' and the end of the range before a step");
        ends.step = values.Step(s, ends);
    }
    return ends;
}

// Count and step of a segment from its ends.
void Span(Scanner& s, RangeSegment& segment, const Ends& ends, std::size_t startAt,
          std::string_view unit = "")
{
    const std::uint64_t distance = Distance(ends.first, ends.last);
    segment.stepSize = ends.step;
    segment.down = ends.last < ends.first;
    // The cap is applied before 1 is added, so the count cannot wrap to 0 even from the lowest
    // number.
    if (ends.open) {
        // As many values as there are up to the highest.
        segment.count = std::min<std::uint64_t>(distance / ends.step, kMostAddresses - 1) + 1;
        return;
    }
    if (ends.stepAt != 0 && distance == 0 && ends.step != 1)
        s.Fail(ends.stepAt, "expected no step, or 1: the range holds one value");
    if (distance != 0 && ends.step > distance)
        s.Fail(ends.stepAt, "expected a step no larger than the range (" + std::to_string(distance) +
                                std::string(unit) + ")");
    // This distance means 2 to the 64th values, and adding 1 to it below would give 0.
    if (distance == UINT64_MAX && ends.step == 1)
        s.Fail(startAt, "expected a range of at most 18446744073709551615 values");
    // [1-10:4] has distance 9, so 9 / 4 + 1 = 3 values: 1, 5 and 9. The end need not be hit.
    segment.count = distance / ends.step + 1;
}

// ":STEP" of numbers and letters, as curl reads it: blanks and a "+" may
// come first.
std::uint64_t WholeStep(Scanner& s, Ends& ends)
{
    s.Skip();
    while (IsSpace(s.Peek())) s.Skip();
    s.Take("+");
    ends.stepAt = s.At();
    if (!IsDigit(s.Peek())) s.Fail(ends.stepAt, "expected a step: a whole number from 1");
    const std::optional<std::uint64_t> step = s.Digits(UINT64_MAX);
    if (!step) s.Fail(ends.stepAt, "expected a step no larger than the range");
    if (*step == 0) s.Fail(ends.stepAt, "expected a step of 1 or more");
    return *step;
}

// -5, 7, 007: an optional "-" and digits, the width of a leading zero kept.
class NumberReader {
public:
    static constexpr char kMark[] = "-";
    static constexpr bool kOpens = true;

    // Only the start sets the width: [001-10] is padded to three digits, [1-010] not at all.
    std::int64_t First(Scanner& s) { return Integer(s, &width_); }
    void AfterMark(Scanner& s)
    {
        while (s.Peek() == ' ' || s.Peek() == '\t') s.Skip();
    }
    // A comma counts as well, so [1-,5] is read here as an open range and not as a missing end.
    static bool OpensAt(char next) { return next == ']' || next == ':' || next == ','; }
    static std::int64_t Highest() { return std::numeric_limits<std::int64_t>::max(); }
    std::int64_t Last(Scanner& s)
    {
        // A minus needs a digit after it, which lets [-5--2] end at -2.
        if (!IsDigit(s.Peek()) && !(s.Peek() == '-' && IsDigit(s.Peek(1))))
            s.Fail(s.At(), "expected a number to end the range");
        return Integer(s, nullptr);
    }
    void WithoutMark(Scanner&) {}
    std::uint64_t Step(Scanner& s, Ends& ends) { return WholeStep(s, ends); }
    std::size_t Width() const { return width_; }

private:
    // `width` gets the digit count when the digits begin with 0.
    static std::int64_t Integer(Scanner& s, std::size_t* width)
    {
        const std::size_t at = s.At();
        const bool negative = s.Take("-");
        const std::size_t digitsAt = s.At();
        constexpr auto kMostPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        // The negative side reaches one further, to a magnitude of 9223372036854775808.
        const std::optional<std::uint64_t> magnitude = s.Digits(kMostPositive + (negative ? 1 : 0));
        if (!magnitude) s.Fail(at, "expected a number from -9223372036854775808 to 9223372036854775807");
        // The sign is left out: -05 has width 2, and a lone 0 has width 1.
        if (width != nullptr) *width = s.Text()[digitsAt] == '0' ? s.At() - digitsAt : 0;
        // Negating as unsigned first lets the lowest number through, whose magnitude has no
        // positive signed form.
        return negative ? static_cast<std::int64_t>(0 - *magnitude) : static_cast<std::int64_t>(*magnitude);
    }

    std::size_t width_ = 0;
};

// a, zz, AB: letters of one case, as a number (a = 1, z = 26, aa = 27).
class LetterReader {
public:
    static constexpr char kMark[] = "-";
    // With no open form, [a-] goes on to Last and fails there.
    static constexpr bool kOpens = false;

    explicit LetterReader(bool upper) : upper_(upper) {}
    std::int64_t First(Scanner& s) { return Letters(s); }
    void AfterMark(Scanner&) {}
    static bool OpensAt(char) { return false; }
    static std::int64_t Highest() { return kMostLettersValue; }
    std::int64_t Last(Scanner& s)
    {
        if (!IsLetter(s.Peek())) s.Fail(s.At(), "expected " + Case() + " letter to end the range");
        return Letters(s);
    }
    void WithoutMark(Scanner&) {}
    std::uint64_t Step(Scanner& s, Ends& ends) { return WholeStep(s, ends); }

private:
    std::string Case() const { return upper_ ? "an upper-case" : "a lower-case"; }

    std::int64_t Letters(Scanner& s) const
    {
        const std::size_t at = s.At();
        std::int64_t value = 0;
        while (IsLetter(s.Peek())) {
            if (IsUpper(s.Peek()) != upper_)
                s.Fail(s.At(), "expected " + Case() + " letter: a range of letters keeps to one case");
            // Checked before the letter is added, so value stays within kMostLettersValue.
            if (s.At() - at == static_cast<std::size_t>(kMostLetters))
                s.Fail(at, "expected at most " + std::to_string(kMostLetters) + " letters");
            // ab is 1 * 26 + 2 = 28, the numbering that AppendLetters undoes.
            value = value * 26 + (s.Peek() - (upper_ ? 'A' : 'a') + 1);
            s.Skip();
        }
        return value;
    }

    bool upper_;
};

// Whether a date (YYYY-MM-DD, no digit after it) stands at the scanner.
bool IsDateAt(const Scanner& s)
{
    static constexpr std::string_view kShape = "dddd-dd-dd";
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const char c = s.Peek(i);
        if (kShape[i] == 'd' ? !IsDigit(c) : c != '-') return false;
    }
    // One digit more makes it no date: 2024-01-311 falls to the number reader.
    return !IsDigit(s.Peek(kShape.size()));
}

// 2024-01-31: as days since 1970-01-01; the dates are kept for the steps in
// months.
class DateReader {
public:
    static constexpr char kMark[] = "..";
    static constexpr bool kOpens = true;

    std::int64_t First(Scanner& s)
    {
        first_ = Date(s);
        return DaysFromCivil(first_);
    }
    void AfterMark(Scanner&) {}
    // A layout may follow directly, as in [2024-01-01..|%Y%m%d]; a comma may not, and Last refuses
    // it.
    static bool OpensAt(char next) { return next == ']' || next == ':' || next == '|'; }
    std::int64_t Highest()
    {
        // Stored as well as returned, because steps in months measure to LastDate and not to the
        // day number.
        last_ = CivilDate{9999, 12, 31};
        return kLastDay;
    }
    std::int64_t Last(Scanner& s)
    {
        last_ = Date(s);
        return DaysFromCivil(last_);
    }
    void WithoutMark(Scanner& s)
    {
        last_ = first_;
        if (s.Peek() == '-') s.Fail(s.At(), "expected '..' between two dates");
    }
    // ":N" and a unit: d (days), w (weeks), m (months) or y (years).
    std::uint64_t Step(Scanner& s, Ends& ends)
    {
        s.Skip();
        ends.stepAt = s.At();
        if (!IsDigit(s.Peek())) s.Fail(s.At(), "expected a step: a whole number and d, w, m or y");
        // Larger than any range of dates, and small enough to be multiplied.
        constexpr std::uint64_t kLargest = 100000009;
        const std::optional<std::uint64_t> amount = s.Digits(kLargest);
        if (!amount) s.Fail(ends.stepAt, "expected a step no larger than the range");
        if (*amount == 0) s.Fail(ends.stepAt, "expected a step of 1 or more");
        const char unit = s.Peek();
        if (unit != 'd' && unit != 'w' && unit != 'm' && unit != 'y')
            s.Fail(s.At(), "expected the unit of the step: d (days), w (weeks), m (months) or y (years)");
        s.Skip();
        ends.monthSteps = unit == 'm' || unit == 'y';
        // Weeks become days and years become months, so 2w is 14 and 1y is 12.
        return *amount * (unit == 'w' ? 7 : unit == 'y' ? 12 : 1);
    }
    CivilDate FirstDate() const { return first_; }
    CivilDate LastDate() const { return last_; }

private:
    static CivilDate Date(Scanner& s)
    {
        const std::size_t at = s.At();
        if (!IsDateAt(s)) s.Fail(at, "expected a date: YYYY-MM-DD");
        CivilDate date;
        // IsDateAt has checked the shape, so each run has four or two digits, which fit these
        // limits, and the results are never empty.
        date.year = static_cast<int>(*s.Digits(9999));
        s.Skip();
        date.month = static_cast<int>(*s.Digits(99));
        s.Skip();
        date.day = static_cast<int>(*s.Digits(99));
        if (date.year < 1) s.Fail(at, "expected a year from 0001 to 9999");
        // The month is checked before DaysInMonth is asked about it; 5 and 8 are the offsets of
        // month and day in the text.
        if (date.month < 1 || date.month > 12) s.Fail(at + 5, "expected a month from 01 to 12");
        if (date.day < 1 || date.day > DaysInMonth(date.year, date.month))
            s.Fail(at + 8, "expected a day that " + std::string(s.Text().substr(at, 7)) + " has (01 to " +
                               std::to_string(DaysInMonth(date.year, date.month)) + ")");
        return date;
    }

    CivilDate first_;
    CivilDate last_;
};

RangeSegment ReadNumbers(Scanner& s)
{
    const std::size_t at = s.At();
    NumberReader reader;
    const Ends ends = ReadEnds(s, reader);
    RangeSegment segment{NumberValues{reader.Width()}, ends.first};
    segment.open = ends.open;
    Span(s, segment, ends, at);
    return segment;
}

RangeSegment ReadLetters(Scanner& s)
{
    const std::size_t at = s.At();
    // The first letter fixes the case for the whole range, its end included.
    LetterReader reader(IsUpper(s.Peek()));
    const Ends ends = ReadEnds(s, reader);
    RangeSegment segment{LetterValues{IsUpper(s.Text()[at])}, ends.first};
    Span(s, segment, ends, at);
    return segment;
}

RangeSegment ReadDates(Scanner& s)
{
    const std::size_t at = s.At();
    DateReader reader;
    const Ends ends = ReadEnds(s, reader);
    RangeSegment segment;
    segment.open = ends.open;
    if (!ends.monthSteps) {
        segment.kind = DateValues{};
        segment.first = ends.first;
        Span(s, segment, ends, at, " days");
        return segment;
    }
    // Months: the k-th date is k steps of months on, on the start's day or
    // the last day of a shorter month; it must not pass the end.
    const CivilDate first = reader.FirstDate();
    const DateValues months{true, first.day};
    segment.kind = months;
    segment.first = MonthIndex(first);
    // Start, direction and step are set before passes is called, since it asks this segment for
    // ValueAt.
    segment.down = ends.last < ends.first;
    segment.stepSize = ends.step;
    // From 2024-01-31 to 2024-04-15 by 1m the months differ by 3, but the third step lands on
    // 2024-04-30, past the end, so 2 steps and 3 dates remain.
    std::uint64_t steps = Distance(segment.first, MonthIndex(reader.LastDate())) / ends.step;
    const auto passes = [&](std::uint64_t k) {
        const std::int64_t days = DaysFromCivil(DateOf(months, segment.ValueAt(k)));
        return segment.down ? days < ends.last : days > ends.last;
    };
    // One step back is enough: only a date in the end's own month can pass the end, and the one
    // before it lies in another month.
    if (steps > 0 && passes(steps)) --steps;
    if (!ends.open) {
        // [2024-01-01..2024-01-20:1m] fails here, while an open range may hold its start alone.
        if (ends.first != ends.last && steps == 0)
            s.Fail(ends.stepAt, "expected a step no larger than the range (" +
                                    std::to_string(Distance(ends.first, ends.last)) + " days)");
        if (ends.first == ends.last && ends.stepAt != 0 && ends.step != 1)
            s.Fail(ends.stepAt, "expected no step, or 1: the range holds one value");
    }
    segment.count = steps + 1;
    return segment;
}

} // namespace

RangeSegment ReadSegment(Scanner& s, const RangeSegment* firstOfBracket)
{
    const std::size_t at = s.At();
    RangeSegment segment;
    // Dates are tried first, because 2024-01-31 would otherwise be taken as the number 2024 with
    // 01 as its end.
    if (IsDateAt(s)) {
        segment = ReadDates(s);
    } else if (IsDigit(s.Peek()) || (s.Peek() == '-' && IsDigit(s.Peek(1)))) {
        segment = ReadNumbers(s);
    } else if (IsLetter(s.Peek())) {
        segment = ReadLetters(s);
    } else {
        s.Fail(at, firstOfBracket == nullptr
                       ? "expected a number, a letter, a date (2024-01-31) or '#' and the number of a range"
                       : "expected a number, a letter or a date after ','");
    }
    // Numbers and letters may share a bracket; a date may join only dates, so comparing with the
    // first segment settles it.
    if (firstOfBracket != nullptr && segment.IsDate() != firstOfBracket->IsDate())
        s.Fail(at, "expected " + std::string(segment.IsDate() ? "no date" : "a date") +
                       ": dates and other values do not share a bracket");
    return segment;
}

std::string ReadLayout(Scanner& s)
{
    std::string layout;
    const std::size_t at = s.At();
    // The closing ']' is left for the caller; an escaped one is taken below and does not end the
    // layout.
    while (!s.AtEnd() && s.Peek() != ']') {
        if (s.TakeEscape(layout, [](char) { return true; })) continue;
        const char c = s.Peek();
        if (c == '[' || c == '{' || c == '}')
            s.Fail(s.At(),
                   "expected ']' or the layout: " + QuotedChar(c) + " is written \\" + c + " in a layout");
        if (c == '%') {
            // A code is copied whole and undecoded; a length of 0 means that no code stands here.
            const std::size_t length = LayoutCodeLength(s.Rest());
            if (length == 0)
                s.Fail(s.At(), std::string("expected one of ") + kLayoutCodes + " after '%' in a layout");
            layout += s.Rest().substr(0, length);
            s.Skip(length);
            continue;
        }
        layout += c;
        s.Skip();
    }
    if (layout.empty()) s.Fail(at, "expected a layout after '|', such as %Y%m%d");
    return layout;
}

} // namespace quorvane
