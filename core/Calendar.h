// The calendar under date ranges: the proleptic Gregorian calendar, years 1
// to 9999, and days counted from 1970-01-01 (negative before it).
#pragma once

#include <cstdint>

namespace quorvane {

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

/// 0001-01-01 and 9999-12-31, in days since 1970-01-01.
inline constexpr std::int64_t kFirstDay = -719162;
inline constexpr std::int64_t kLastDay = 2932896;

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int DaysInMonth(int year, int month)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

/// Days since 1970-01-01 (negative before it).
std::int64_t DaysFromCivil(CivilDate date);
CivilDate CivilFromDays(std::int64_t days);

/// year * 12 + month - 1.
constexpr std::int64_t MonthIndex(CivilDate date) { return std::int64_t{date.year} * 12 + date.month - 1; }

/// The `day` of the month at `monthIndex`, or its last day when it has fewer.
CivilDate DateOfMonth(std::int64_t monthIndex, int day);

/// 1 for the first of January.
int DayOfYear(CivilDate date);

} // namespace quorvane
