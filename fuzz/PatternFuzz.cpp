// libFuzzer target for address patterns and download names.
//
// The input is a pattern, and after a NUL byte, if there is one, a name
// template. A pattern that cannot be read must say where, within the text.
// For a pattern of up to kSmall addresses (an open range closed after a
// few values first, which must give the open pattern's addresses), the
// walker's list must hold exactly `count` addresses, each equal to the
// address made the slow way: the value of every range found by counting
// steps from its start, dates walked day by day, texts made with the
// plainest code; and moving to any address directly must land on the same
// one. A name template that is
// accepted must make no name that leaves the download folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/NameTemplate.h"
#include "core/PatternReader.h"
#include "core/PatternValues.h"
#include "core/PatternWalker.h"

namespace {

using quorvane::Counter;
using quorvane::DateValues;
using quorvane::Pattern;
using quorvane::PatternPiece;
using quorvane::RangeSegment;

constexpr std::uint64_t kSmall = 1000;
// Longer walks through the calendar than this are left out of the slow way
// (a date's first value is walked to from 1970-01-01).
constexpr std::uint64_t kLongestWalk = 60000;

[[noreturn]] void Fault(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// ---- The slow way ----------------------------------------------------------------------------

struct Date {
    int year, month, day;
};

bool Leap(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int MonthLength(int year, int month)
{
    if (month == 2) return Leap(year) ? 29 : 28;
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

Date NextDay(Date d)
{
    if (++d.day > MonthLength(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    }
    return d;
}

Date PreviousDay(Date d)
{
    if (--d.day < 1) {
        if (--d.month < 1) {
            d.month = 12;
            --d.year;
        }
        d.day = MonthLength(d.year, d.month);
    }
    return d;
}

// Months moved one at a time, the day kept where the month has it.
Date MoveMonths(Date d, std::int64_t months, int day)
{
    for (; months > 0; --months)
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    for (; months < 0; ++months)
        if (--d.month < 1) {
            d.month = 12;
            --d.year;
        }
    d.day = day < MonthLength(d.year, d.month) ? day : MonthLength(d.year, d.month);
    return d;
}

Date MoveDays(Date d, std::int64_t days)
{
    for (; days > 0; --days) d = NextDay(d);
    for (; days < 0; ++days) d = PreviousDay(d);
    return d;
}

// The date of a segment's first value, found by walking from 1970-01-01.
Date FirstDate(const RangeSegment& segment, const DateValues& dates)
{
    if (dates.months) {
        const auto year = static_cast<int>(segment.first / 12);
        const auto month = static_cast<int>(segment.first % 12) + 1;
        return {year, month, dates.day < MonthLength(year, month) ? dates.day : MonthLength(year, month)};
    }
    return MoveDays(Date{1970, 1, 1}, segment.first);
}

std::string Digits(unsigned value, int width)
{
    std::string text = std::to_string(value);
    while (static_cast<int>(text.size()) < width) text.insert(0, "0");
    return text;
}

int DayOfYear(Date d)
{
    int days = d.day;
    for (int m = 1; m < d.month; ++m) days += MonthLength(d.year, m);
    return days;
}

std::string Layout(Date d, const std::string& layout)
{
    std::string out;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] != '%') {
            out += layout[i];
            continue;
        }
        const bool bare = layout[i + 1] == '-';
        const char code = layout[i + (bare ? 2 : 1)];
        i += bare ? 2 : 1;
        switch (code) {
        case 'Y':
            out += Digits(static_cast<unsigned>(d.year), 4);
            break;
        case 'y':
            out += Digits(static_cast<unsigned>(d.year % 100), 2);
            break;
        case 'm':
            out += Digits(static_cast<unsigned>(d.month), bare ? 0 : 2);
            break;
        case 'd':
            out += Digits(static_cast<unsigned>(d.day), bare ? 0 : 2);
            break;
        case 'j':
            out += Digits(static_cast<unsigned>(DayOfYear(d)), bare ? 0 : 3);
            break;
        default:
            out += '%';
            break;
        }
    }
    return out;
}

std::string Letters(std::int64_t value, bool upper)
{
    std::string text;
    while (value > 0) {
        --value;
        text.insert(text.begin(), static_cast<char>((upper ? 'A' : 'a') + value % 26));
        value /= 26;
    }
    return text;
}

std::string Number(std::int64_t value, std::size_t width)
{
    const bool negative = value < 0;
    std::string digits = std::to_string(value);
    if (negative) digits.erase(0, 1);
    while (digits.size() < width) digits.insert(0, "0");
    return negative ? "-" + digits : digits;
}

// The text of a piece for value `index` of its counter; false when the
// slow way would take too long.
bool SlowPiece(const Pattern& pattern, const PatternPiece& piece, std::uint64_t index, std::string& out)
{
    if (const std::string* text = piece.Text()) {
        out += *text;
        return true;
    }
    const Counter& counter = pattern.counters[*piece.CounterIndex()];
    if (const quorvane::List* list = counter.AsList()) {
        out += list->items[index];
        return true;
    }
    const quorvane::Range& range = *counter.AsRange();
    const quorvane::LinkPiece* link = piece.Link();
    const quorvane::Shift shift = link != nullptr ? link->shift : quorvane::Shift{};
    std::size_t s = 0;
    while (index >= range.segments[s].count) index -= range.segments[s++].count;
    const RangeSegment& segment = range.segments[s];
    if (const auto* dates = std::get_if<DateValues>(&segment.kind)) {
        const std::uint64_t walk = index * segment.stepSize;
        const std::uint64_t moves = shift.amount < 0 ? 0 - static_cast<std::uint64_t>(shift.amount)
                                                     : static_cast<std::uint64_t>(shift.amount);
        if (walk > kLongestWalk || moves > kLongestWalk ||
            std::llabs(segment.first) > static_cast<long long>(kLongestWalk))
            return false;
        Date d = FirstDate(segment, *dates);
        const auto moved = static_cast<std::int64_t>(walk) * (segment.down ? -1 : 1);
        d = dates->months ? MoveMonths(d, moved, dates->day) : MoveDays(d, moved);
        if (shift.amount != 0)
            d = shift.months ? MoveMonths(d, shift.amount, d.day) : MoveDays(d, shift.amount);
        out += Layout(d, link != nullptr && link->layout ? *link->layout : range.layout);
        return true;
    }
    // Numbers and letters: step by step from the start.
    std::int64_t value = segment.first;
    for (std::uint64_t i = 0; i < index; ++i) {
        const auto step = static_cast<std::uint64_t>(segment.stepSize);
        value = static_cast<std::int64_t>(segment.down ? static_cast<std::uint64_t>(value) - step
                                                       : static_cast<std::uint64_t>(value) + step);
    }
    value += shift.amount;
    if (const auto* numbers = std::get_if<quorvane::NumberValues>(&segment.kind)) {
        out += Number(value, numbers->width);
    } else {
        out += Letters(value, std::get<quorvane::LetterValues>(segment.kind).upper);
    }
    return true;
}

// The value index of every counter for address `n`: mixed radix, the last
// counter lowest.
std::vector<std::uint64_t> Indices(const Pattern& pattern, std::uint64_t n)
{
    std::vector<std::uint64_t> indices(pattern.counters.size());
    for (std::size_t c = pattern.counters.size(); c-- > 0;) {
        indices[c] = n % pattern.counters[c].count;
        n /= pattern.counters[c].count;
    }
    return indices;
}

bool Slow(const Pattern& pattern, const std::vector<PatternPiece>& pieces,
          const std::vector<std::uint64_t>& indices, std::string& out)
{
    for (const PatternPiece& piece : pieces) {
        const std::optional<std::size_t> counter = piece.CounterIndex();
        if (!SlowPiece(pattern, piece, counter ? indices[*counter] : 0, out)) return false;
    }
    return true;
}

void CheckName(const std::string& name)
{
    if (name.empty() || name.front() == '/') Fault("a name that leaves the folder: '" + name + "'");
    if (name == "-") Fault("a name that is standard output to curl");
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string part =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            Fault("a name that leaves the folder: '" + name + "'");
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view text = input.substr(0, nul);

    Pattern pattern;
    try {
        pattern = quorvane::ParsePattern(text);
    } catch (const quorvane::PatternError& e) {
        if (e.Position() > text.size()) Fault("a fault reported past the end of the pattern");
        return 0;
    }
    if (pattern.count == 0) Fault("a pattern of no address");

    std::optional<quorvane::NameTemplate> name;
    if (nul != std::string_view::npos) {
        const std::string_view nameText = input.substr(nul + 1);
        try {
            name = quorvane::ParseNameTemplate(nameText, pattern);
        } catch (const quorvane::PatternError& e) {
            if (e.Position() > nameText.size()) Fault("a name fault reported past the end of the template");
        }
    }
    while (pattern.openCounter) {
        // An open range closed after a few values at the last combination of
        // the ones before it: the addresses of the open pattern there. Open
        // ranges after it stay open, and are closed in turn.
        const std::uint64_t combination = pattern.count - 1;
        const std::uint64_t count = std::min<std::uint64_t>(pattern.counters[*pattern.openCounter].count, 3);
        Pattern closed = quorvane::CloseOpenRange(pattern, combination, count);
        if (closed.count != count) Fault("a closed open range has another count");
        if (closed.openCounter) {
            pattern = std::move(closed);
            continue;
        }
        quorvane::AddressWalker walker(closed);
        std::uint64_t i = 0;
        do {
            if (walker.Address() != quorvane::OpenRangeAddress(pattern, combination, i))
                Fault("a closed open range differs from the open one at value " + std::to_string(i));
            ++i;
        } while (walker.Next());
        if (i != count || closed.count != count) Fault("a closed open range has another count");
        pattern = std::move(closed);
    }
    if (pattern.count > kSmall) return 0;

    quorvane::AddressWalker walker(pattern);
    std::uint64_t written = 0;
    bool more = true;
    for (; more; more = walker.Next()) {
        if (written == pattern.count) Fault("more addresses than the count");
        const std::vector<std::uint64_t> indices = Indices(pattern, written);
        std::string slow;
        if (Slow(pattern, pattern.pieces, indices, slow) && walker.Address() != slow)
            Fault("address " + std::to_string(written) + " is '" + walker.Address() + "', not '" + slow +
                  "'");
        for (std::size_t c = 0; c < indices.size(); ++c)
            if (walker.ValueIndex(c) != indices[c]) Fault("a value index differs");
        if (name) {
            std::string made;
            if (Slow(pattern, name->pieces, indices, made)) CheckName(made);
        }
        ++written;
    }
    if (written != pattern.count) Fault("fewer addresses than the count");

    // Straight to an address: the same as stepping there.
    for (const std::uint64_t n : {std::uint64_t{0}, pattern.count / 2, pattern.count - 1}) {
        quorvane::AddressWalker seeking(pattern);
        seeking.Seek(n);
        std::string slow;
        if (Slow(pattern, pattern.pieces, Indices(pattern, n), slow) && seeking.Address() != slow)
            Fault("seeking address " + std::to_string(n) + " gives '" + seeking.Address() + "'");
    }
    return 0;
}
