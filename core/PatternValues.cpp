#include "core/PatternValues.h"

#include <charconv>

namespace quorvane {

namespace {

constexpr std::int64_t kFirstDay = -719162; // 0001-01-01
constexpr std::int64_t kLastDay = 2932896;  // 9999-12-31

// Writes the digits of `magnitude` right-aligned so that they end at `end`;
// returns where they begin.
char* DigitsBefore(char* end, std::uint64_t magnitude)
{
    do {
        *--end = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return end;
}

std::uint64_t Magnitude(std::int64_t value)
{
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

void AppendPadded(std::string& out, unsigned value, std::size_t width)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* begin = DigitsBefore(end, value);
    for (std::size_t length = static_cast<std::size_t>(end - begin); length < width; ++length) out += '0';
    out.append(begin, end);
}

int DayOfYear(CivilDate date)
{
    return static_cast<int>(DaysFromCivil(date) - DaysFromCivil(CivilDate{date.year, 1, 1})) + 1;
}

} // namespace

// Days from civil and back, after the well-known era-based method: a year
// counted from March, so that the leap day ends it.
std::int64_t DaysFromCivil(CivilDate date)
{
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t month = date.month > 2 ? date.month - 3 : date.month + 9;
    const std::int64_t dayOfYear = (153 * month + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

CivilDate DateOfMonth(std::int64_t monthIndex, int day)
{
    const int year = static_cast<int>(monthIndex / 12);
    const int month = static_cast<int>(monthIndex % 12) + 1;
    const int last = DaysInMonth(year, month);
    return {year, month, day < last ? day : last};
}

CivilDate DateOf(const RangeSegment& segment, std::int64_t value)
{
    return segment.months ? DateOfMonth(value, segment.day) : CivilFromDays(value);
}

std::optional<CivilDate> ShiftDate(CivilDate date, const PatternPiece& piece)
{
    if (piece.shiftMonths) {
        const std::int64_t index = MonthIndex(date) + piece.shift;
        if (index < 12 || index > 9999 * 12 + 11) return std::nullopt;
        return DateOfMonth(index, date.day);
    }
    const std::int64_t days = DaysFromCivil(date) + piece.shift;
    if (days < kFirstDay || days > kLastDay) return std::nullopt;
    return CivilFromDays(days);
}

std::size_t LayoutCodeLength(std::string_view text)
{
    if (text.size() >= 2) {
        switch (text[1]) {
        case 'Y':
        case 'y':
        case 'm':
        case 'd':
        case 'j':
        case '%':
            return 2;
        case '-':
            if (text.size() >= 3 && (text[2] == 'm' || text[2] == 'd' || text[2] == 'j')) return 3;
            break;
        default:
            break;
        }
    }
    return 0;
}

void AppendNumber(std::string& out, std::int64_t value, std::size_t width)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* begin = DigitsBefore(end, Magnitude(value));
    if (value < 0) out += '-';
    const auto length = static_cast<std::size_t>(end - begin);
    if (length < width) out.append(width - length, '0');
    out.append(begin, end);
}

void AppendLetters(std::string& out, std::int64_t value, bool upper)
{
    char letters[16];
    char* end = letters + sizeof letters;
    char* begin = end;
    const char a = upper ? 'A' : 'a';
    while (value > 0) {
        --value;
        *--begin = static_cast<char>(a + value % 26);
        value /= 26;
    }
    out.append(begin, end);
}

void AppendDate(std::string& out, CivilDate date, std::string_view layout)
{
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const std::size_t code = layout[i] == '%' ? LayoutCodeLength(layout.substr(i)) : 0;
        if (code == 0) {
            out += layout[i];
            continue;
        }
        const char what = layout[i + code - 1];
        const std::size_t width = code == 3 ? 0 : (what == 'j' ? 3 : 2);
        switch (what) {
        case 'Y':
            AppendPadded(out, static_cast<unsigned>(date.year), 4);
            break;
        case 'y':
            AppendPadded(out, static_cast<unsigned>(date.year % 100), 2);
            break;
        case 'm':
            AppendPadded(out, static_cast<unsigned>(date.month), width);
            break;
        case 'd':
            AppendPadded(out, static_cast<unsigned>(date.day), width);
            break;
        case 'j':
            AppendPadded(out, static_cast<unsigned>(DayOfYear(date)), width);
            break;
        default:
            out += '%';
            break;
        }
        i += code - 1;
    }
}

void AppendValue(std::string& out, const RangeSegment& segment, std::int64_t value, const PatternPiece& piece,
                 std::string_view counterLayout)
{
    switch (segment.kind) {
    case RangeSegment::Kind::Number:
        AppendNumber(out, value + piece.shift, segment.width);
        break;
    case RangeSegment::Kind::Letters:
        AppendLetters(out, value + piece.shift, segment.upper);
        break;
    case RangeSegment::Kind::Date: {
        CivilDate date = DateOf(segment, value);
        if (piece.shift != 0) date = ShiftDate(date, piece).value_or(date);
        AppendDate(out, date, piece.layout ? std::string_view(*piece.layout) : counterLayout);
        break;
    }
    }
}

void NumberText::Set(std::int64_t value, std::size_t width)
{
    value_ = value;
    width_ = width;
    end_ = buffer_.get() + size_;
    begin_ = DigitsBefore(end_, Magnitude(value));
    while (static_cast<std::size_t>(end_ - begin_) < width_) *--begin_ = '0';
    if (value < 0) *--begin_ = '-';
}

} // namespace quorvane
