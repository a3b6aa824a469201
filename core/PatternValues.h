// How the values of a pattern's ranges are written: numbers (zero-padded),
// letters (a ... z, aa ...), dates in a layout, and the shifts of linked
// values; and the calendar under them (the proleptic Gregorian calendar,
// years 1 to 9999). Shared by the pattern reader and the address walker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Pattern.h"

namespace quorvane {

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

inline bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

inline int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

/// Days since 1970-01-01 (negative before it).
std::int64_t DaysFromCivil(CivilDate date);
CivilDate CivilFromDays(std::int64_t days);

/// year * 12 + month - 1.
inline std::int64_t MonthIndex(CivilDate date) { return std::int64_t{date.year} * 12 + date.month - 1; }

/// The `day` of the month at `monthIndex`, or its last day when it has fewer.
CivilDate DateOfMonth(std::int64_t monthIndex, int day);

/// The date a value of a date segment stands for.
CivilDate DateOf(const RangeSegment& segment, std::int64_t value);

/// A date moved by a linked value's shift (days, or months keeping the day
/// where the month has it); nothing when it leaves the years 1 to 9999.
std::optional<CivilDate> ShiftDate(CivilDate date, const PatternPiece& piece);

/// The length of the layout code at the start of `text` ("%Y", "%-d", ...),
/// 0 when there is none.
std::size_t LayoutCodeLength(std::string_view text);

/// The value z = 26, zz = 702, ... with 13 letters: the most a letter range holds.
inline constexpr std::int64_t kMostLettersValue = [] {
    std::int64_t value = 0;
    for (int i = 0; i < 13; ++i) value = value * 26 + 26;
    return value;
}();

void AppendNumber(std::string& out, std::int64_t value, std::size_t width);
void AppendLetters(std::string& out, std::int64_t value, bool upper);
void AppendDate(std::string& out, CivilDate date, std::string_view layout);

/// Appends a value of `segment` as `piece` writes it: shifted, and for
/// dates in the piece's layout or else `counterLayout`.
void AppendValue(std::string& out, const RangeSegment& segment, std::int64_t value, const PatternPiece& piece,
                 std::string_view counterLayout);

/// The text of a number that steps by one, kept in place: a step changes
/// the last digits only, save where the text changes length or the number
/// is negative, which re-make it.
class NumberText {
public:
    NumberText() = default;
    /// Room for numbers padded to `widest` digits.
    explicit NumberText(std::size_t widest)
        : size_(widest + 24), buffer_(std::make_unique_for_overwrite<char[]>(size_))
    {
    }

    /// Sets the number, its digits padded with zeros to `width` (no more
    /// than the widest given at construction).
    void Set(std::int64_t value, std::size_t width);
    std::int64_t Value() const { return value_; }
    std::string_view Text() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }

    void Up()
    {
        if (value_ < 0) {
            Set(value_ + 1, width_);
            return;
        }
        ++value_;
        char* p = end_;
        while (p != begin_) {
            --p;
            if (*p != '9') {
                ++*p;
                return;
            }
            *p = '0';
        }
        *--begin_ = '1';
    }

    void Down()
    {
        if (value_ <= 0) {
            Set(value_ - 1, width_);
            return;
        }
        --value_;
        char* p = end_;
        while (p != begin_) {
            --p;
            if (*p != '0') {
                --*p;
                break;
            }
            *p = '9';
        }
        // 10 -> 09 -> 9: a leading zero beyond the width goes.
        if (*begin_ == '0' && end_ - begin_ > 1 && static_cast<std::size_t>(end_ - begin_) > width_) ++begin_;
    }

private:
    std::size_t size_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t width_ = 0;
    char* begin_ = nullptr;
    char* end_ = nullptr;
    std::int64_t value_ = 0;
};

} // namespace quorvane
