/*
 * Turns the text of an address pattern into literal, counter and link pieces, does the same for a
 * name template, and builds the text that a set of value indices selects. Parsing a pattern is one
 * pass by a Reader, followed by checks that need every counter to be known; a name template is
 * read against a pattern already parsed. Pieces name their counter by index, so the order of the
 * counters must stay as read. If the last counter is an open range, its addresses are made one by
 * one until a length is chosen, and CloseOpenRange then yields an ordinary pattern. Malformed text
 * throws PatternError with a position.
 */
#include "core/Pattern.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/PatternValues.h"

namespace quorvane {

namespace {

// Plain comparisons do not depend on the locale and accept a negative char, which std::isdigit
// must not be given.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// What strtoul skips before a number, as curl reads a step.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The characters that "\" turns into text outside a list.
bool IsSpecial(char c) { return c == '[' || c == ']' || c == '{' || c == '}'; }

std::string Quoted(char c) { return std::string("'") + c + "'"; }

// Subtracting as unsigned gives the right distance even where the signed difference would
// overflow: from INT64_MIN to INT64_MAX it is 2^64 - 1, and from -3 to 4 the wrapped subtraction
// gives 7.
std::uint64_t Distance(std::int64_t from, std::int64_t to)
{
    return to >= from ? static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from)
                      : static_cast<std::uint64_t>(from) - static_cast<std::uint64_t>(to);
}

// a + b, or nothing when it leaves the 64-bit range.
std::optional<std::int64_t> Add(std::int64_t a, std::int64_t b)
{
    // The limit is moved to the other side of the comparison, so the test itself cannot overflow.
    // With b = 1 only the maximum a is refused.
    if ((b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) ||
        (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b))
        return std::nullopt;
    return a + b;
}

// ---- IPv6 addresses, which curl takes as text in brackets --------------------------------

bool IsIpv4(std::string_view text)
{
    // Four groups of one to three digits, each at most 255, with single dots between them. Leading
    // zeros are accepted.
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t digits = 0;
        unsigned value = 0;
        // Reading stops after a fourth digit: enough to see that the group is too long, and it
        // keeps `value` small however many digits follow.
        while (i < text.size() && IsDigit(text[i]) && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (i == text.size()) return parts == 4;
        // A dot after the fourth part is refused here; a dot at the very end is caught on the next
        // turn, where no digit follows.
        if (text[i] != '.' || parts == 4) return false;
        ++i;
    }
}

bool IsIpv6Address(std::string_view text)
{
    int groups = 0;
    bool compressed = false;
    std::size_t i = 0;
    if (text.substr(0, 2) == "::") {
        compressed = true;
        i = 2;
        if (i == text.size()) return true;
    } else if (!text.empty() && text[0] == ':') {
        return false;
    }
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && text[end] != ':') ++end;
        const std::string_view group = text.substr(i, end - i);
        // Only the last group may be dotted. Elsewhere the dot fails the hex test below.
        if (end == text.size() && group.find('.') != std::string_view::npos) {
            if (!IsIpv4(group)) return false;
            groups += 2;
            break;
        }
        if (group.empty() || group.size() > 4 || !std::all_of(group.begin(), group.end(), IsHex))
            return false;
        ++groups;
        if (end == text.size()) break;
        // Steps over the second ':' of a "::". In "fe80::1" the first group ends at 4, `end` moves
        // to 5 and the next group starts at 6. A second "::" would leave the number of missing
        // groups ambiguous, so it is refused.
        if (end + 1 < text.size() && text[end + 1] == ':') {
            if (compressed) return false;
            compressed = true;
            end += 1;
            if (end + 1 == text.size()) break;
        } else if (end + 1 == text.size()) {
            return false; // a single ':' at the end
        }
        i = end + 1;
    }
    // "::" has to stand for at least one group, so at most 7 may be written beside it; without it
    // all 8 are needed.
    return compressed ? groups < 8 : groups == 8;
}

// "[...]" at the start of `text` holding an IPv6 address (a zone allowed):
// its length, or 0.
std::size_t Ipv6LiteralLength(std::string_view text)
{
    // Expects text[0] to be '['. For "[::1]" the ']' is at 4 and the result is 5. A range such as
    // "[1-9:2]" gives 0, because '-' is no hex digit, and the caller then reads it as a range.
    const std::size_t close = text.find(']');
    // The longest a bracketed address with a zone may be.
    if (close == std::string_view::npos || close + 1 >= 128) return 0;
    std::string_view inside = text.substr(1, close - 1);
    const std::size_t percent = inside.find('%');
    if (percent != std::string_view::npos) {
        std::string_view zone = inside.substr(percent + 1);
        // In a URL the '%' before a zone is itself written "%25", so "%25eth0" and "%eth0" both
        // have the zone "eth0". A bare "%25" keeps "25" as the zone, since dropping it would leave
        // nothing.
        if (zone.substr(0, 2) == "25" && zone.size() > 2) zone.remove_prefix(2);
        const auto zoneChar = [](char c) {
            return IsDigit(c) || IsLower(c) || IsUpper(c) || c == '-' || c == '.' || c == '_' || c == '~';
        };
        if (zone.empty() || !std::all_of(zone.begin(), zone.end(), zoneChar)) return 0;
        inside = inside.substr(0, percent);
    }
    return IsIpv6Address(inside) ? close + 1 : 0;
}

// ---- Reading ------------------------------------------------------------------------------------

// A link [#N+S|LAYOUT] as read, checked once the counters are known.
struct Link {
    // An index rather than a pointer, because the vector of pieces still grows after the link is
    // read.
    std::size_t piece = 0;
    std::size_t numberAt = 0;
    std::size_t number = 0; // 1-based
    // 0 means that no shift was given. A real shift can't stand at 0, as "[#" and a number come
    // before it.
    std::size_t shiftAt = 0;
    bool shiftHasUnit = false;
    std::size_t layoutAt = 0;
};

// Reads one text with a cursor, `p_`, that all the Read methods share: each starts at the cursor
// and leaves it just past what it took. Any mistake ends the reading through Fail, so no method
// returns a partial result. The text is held as a view and must outlive the Reader.
class Reader {
public:
    explicit Reader(std::string_view text) : t_(text) {}

    // Collects plain characters in `literal` and flushes them before each bracket or list, so that
    // the pieces keep the order of the text. Links are only noted while reading, since [#2] may
    // stand before the second counter; they are checked after the loop.
    Pattern ReadPattern()
    {
        if (t_.empty()) Fail(0, "expected an address: the pattern is empty");
        std::string literal;
        std::size_t literalAt = 0;
        const auto flush = [&] {
            if (!literal.empty()) AddLiteral(std::move(literal), literalAt);
            literal.clear();
        };
        while (p_ < t_.size()) {
            const char c = t_[p_];
            if (literal.empty()) literalAt = p_;
            // Only the four brackets and braces are escaped here. A "\" before any other
            // character, or at the end, is text and stays in the address.
            if (c == '\\' && p_ + 1 < t_.size() && IsSpecial(t_[p_ + 1])) {
                literal += t_[p_ + 1];
                p_ += 2;
            } else if (c == '[') {
                // This test has to come before ReadBracket, which would take the address for a
                // malformed range.
                std::size_t skip = Ipv6LiteralLength(t_.substr(p_));
                if (skip == 0 && Peek(1) == ']') skip = 2; // "[]" is text, as in curl
                if (skip != 0) {
                    literal += t_.substr(p_, skip);
                    p_ += skip;
                    continue;
                }
                flush();
                ReadBracket();
            } else if (c == '{') {
                flush();
                ReadList();
            } else if (c == ']' || c == '}') {
                Fail(p_, std::string("a ") + Quoted(c) + " with nothing open before it (write \\" + c +
                             " for the character itself)");
            } else {
                literal += c;
                ++p_;
            }
        }
        flush();
        // The order of these steps matters. CheckLink fills in each link's counter and proves that
        // the first value of an open range can be shifted, and KeepLinksInRange relies on both.
        FindOpenRange();
        for (const Link& link : links_) CheckLink(pattern_, pattern_.pieces[link.piece], link);
        if (pattern_.openCounter) KeepLinksInRange(pattern_.counters[*pattern_.openCounter]);
        CountAddresses();
        // Moves the result out of the member, so a Reader serves for one pattern only.
        return std::move(pattern_);
    }

    // Works like ReadPattern, but the counters are known already, so each link is checked as soon
    // as it is read. Braces, and a '[' without '#' after it, are ordinary text in a name and
    // create no counters.
    NameTemplate ReadName(const Pattern& pattern)
    {
        NameTemplate name;
        std::string literal;
        std::size_t literalAt = 0;
        const auto flush = [&] {
            if (!literal.empty()) {
                PatternPiece piece;
                piece.text = std::move(literal);
                piece.position = literalAt;
                name.pieces.push_back(std::move(piece));
            }
            literal.clear();
        };
        while (p_ < t_.size()) {
            const char c = t_[p_];
            if (literal.empty()) literalAt = p_;
            // Peek(1) gives '\0' at the end of the text, so a final "\" falls through and stays as
            // text.
            if (c == '\\' && (Peek(1) == '#' || Peek(1) == '[' || Peek(1) == ']' || Peek(1) == '\\')) {
                literal += t_[p_ + 1];
                p_ += 2;
            } else if (c == '#' && IsDigit(Peek(1))) {
                // The short form takes all the digits that follow: "#12" is counter 12. Counter 1
                // followed by a 2 has to be written "[#1]2".
                flush();
                PatternPiece piece;
                piece.position = p_;
                piece.link = true;
                Link link;
                link.numberAt = ++p_;
                link.number = ReadCounterNumber();
                link.piece = name.pieces.size();
                CheckLink(pattern, piece, link);
                piece.counter = link.number - 1;
                name.pieces.push_back(std::move(piece));
            } else if (c == '[' && Peek(1) == '#') {
                flush();
                PatternPiece piece;
                const Link link = ReadLinkBody(piece);
                CheckLink(pattern, piece, link);
                name.pieces.push_back(std::move(piece));
            } else {
                literal += c;
                ++p_;
            }
        }
        flush();
        // Runs last because one part of the name can be spread over several pieces.
        CheckNameStaysInside(name, pattern);
        return name;
    }

private:
    // Past the end it gives '\0', which matches none of the characters the reader looks for, so
    // callers can test ahead without a bounds check of their own.
    char Peek(std::size_t ahead = 0) const { return p_ + ahead < t_.size() ? t_[p_ + ahead] : '\0'; }
    // `at` is a byte offset into the text being read. As it does not return, callers need no
    // branch for what follows a failure.
    [[noreturn]] void Fail(std::size_t at, const std::string& expected) const
    {
        throw PatternError(at, expected);
    }

    void AddLiteral(std::string text, std::size_t at)
    {
        PatternPiece piece;
        piece.text = std::move(text);
        piece.position = at;
        pattern_.pieces.push_back(std::move(piece));
    }

    // Counters are appended in the order they stand in the text, and that order is what #1, #2 and
    // so on refer to.
    void AddCounter(Counter counter)
    {
        PatternPiece piece;
        piece.counter = pattern_.counters.size();
        piece.position = counter.position;
        pattern_.counters.push_back(std::move(counter));
        pattern_.pieces.push_back(std::move(piece));
    }

    // {a,b,,c}: "\" makes any character text; no bracket or brace inside.
    void ReadList()
    {
        Counter counter;
        counter.isList = true;
        counter.position = p_++;
        std::string item;
        for (;;) {
            if (p_ >= t_.size()) Fail(counter.position, "expected a '}' to close this list");
            const char c = t_[p_];
            // This comes before the tests for ',' and '}', so that an escaped one becomes part of
            // the item and does not end it.
            if (c == '\\' && p_ + 1 < t_.size()) {
                item += t_[p_ + 1];
                p_ += 2;
                continue;
            }
            if (c == '{' || c == '[' || c == ']')
                Fail(p_, "expected an item, ',' or '}': a list cannot hold " + Quoted(c) + " (write \\" + c +
                             " for the character itself)");
            ++p_;
            // Both ',' and '}' finish the current item, even an empty one: {a,b,,c} gives "a",
            // "b", "" and "c", a count of 4.
            if (c == ',' || c == '}') {
                counter.items.push_back(std::move(item));
                item.clear();
                if (c == '}') break;
            } else {
                item += c;
            }
        }
        // The closing '}' pushes whatever was collected, so "{}" arrives here as a single empty
        // item.
        if (counter.items.size() == 1 && counter.items.front().empty())
            Fail(counter.position + 1, "expected an item: '{}' holds none (write {,} for one empty item)");
        counter.count = counter.items.size();
        AddCounter(std::move(counter));
    }

    // [...]: a link, or one or more ranges separated by commas, and for dates
    // a layout.
    void ReadBracket()
    {
        const std::size_t open = p_++;
        if (Peek() == '#') {
            // Steps back onto the '[', because ReadLinkBody starts at the bracket and skips "[#"
            // itself.
            --p_;
            PatternPiece piece;
            Link link = ReadLinkBody(piece);
            link.piece = pattern_.pieces.size();
            pattern_.pieces.push_back(std::move(piece));
            links_.push_back(link);
            return;
        }
        Counter counter;
        counter.position = open;
        for (;;) {
            const std::size_t segmentAt = p_;
            // The pointer to the first segment is used only while ReadSegment runs. The push_back
            // that may move the segments happens after the call has returned.
            counter.segments.push_back(
                ReadSegment(counter.segments.empty() ? nullptr : &counter.segments.front()));
            // Catches both orders: an open range after another segment is reported where it
            // starts, and a ',' after a leading open range is reported at the comma.
            if ((counter.segments.back().open && counter.segments.size() > 1) ||
                (counter.segments.front().open && Peek() == ','))
                Fail(counter.segments.size() > 1 ? segmentAt : p_,
                     "expected ']': an open range ([1-]) stands alone in its bracket");
            // The segments of one bracket follow each other, so their counts add up: [1-3,7-9] has
            // 6 values. Counts of different counters are multiplied later, in CountAddresses.
            counter.count = SumCounts(counter.count, counter.segments.back().count, open);
            if (Peek() != ',') break;
            ++p_;
        }
        // The first segment speaks for all of them, as ReadSegment refuses a bracket that mixes
        // dates with other values.
        const bool dates = counter.segments.front().kind == RangeSegment::Kind::Date;
        if (Peek() == '|') {
            if (!dates) Fail(p_, "expected ',' or ']': only dates take a layout after '|'");
            ++p_;
            counter.layout = ReadLayout();
        } else if (dates) {
            counter.layout = "%Y-%m-%d";
        }
        ExpectClose(open, dates ? "',', ':', '|' or ']'" : "',', ':' or ']'");
        AddCounter(std::move(counter));
    }

    // If the text ends, the error points at the opening bracket, since there is no character at
    // the cursor to blame.
    void ExpectClose(std::size_t open, const std::string& choices)
    {
        if (p_ >= t_.size()) Fail(open, "expected a ']' to close this bracket");
        if (Peek() != ']') Fail(p_, "expected " + choices);
        ++p_;
    }

    std::uint64_t SumCounts(std::uint64_t a, std::uint64_t b, std::size_t at) const
    {
        // Comparing with the room that is left avoids the overflow that testing a + b would risk.
        if (a > kMostAddresses - b) Fail(at, "expected at most 18446744073709551615 values in one bracket");
        return a + b;
    }

    RangeSegment ReadSegment(const RangeSegment* firstOfBracket)
    {
        const std::size_t at = p_;
        RangeSegment segment;
        // Dates are tried first, because "2024-01-31" also begins like the number range 2024-01.
        if (IsDateAt(p_)) {
            segment = ReadDateRange();
        } else if (IsDigit(Peek()) || (Peek() == '-' && IsDigit(Peek(1)))) {
            segment = ReadNumberRange();
        } else if (IsLower(Peek()) || IsUpper(Peek())) {
            segment = ReadLetterRange();
        } else {
            Fail(p_, firstOfBracket == nullptr
                         ? "expected a number, a letter, a date (2024-01-31) or '#' and the number of a range"
                         : "expected a number, a letter or a date after ','");
        }
        const bool dates = segment.kind == RangeSegment::Kind::Date;
        if (firstOfBracket != nullptr && dates != (firstOfBracket->kind == RangeSegment::Kind::Date))
            Fail(at, "expected " + std::string(dates ? "no date" : "a date") +
                         ": dates and other values do not share a bracket");
        return segment;
    }

    // An integer: an optional "-" and digits. `width` gets the digit count
    // when the digits begin with 0.
    std::int64_t ReadInteger(std::size_t& width)
    {
        const std::size_t at = p_;
        const bool negative = Peek() == '-';
        if (negative) ++p_;
        const std::size_t digitsAt = p_;
        std::uint64_t magnitude = 0;
        bool tooBig = false;
        // Reads on through all the digits even once the number is too big. The test is exact:
        // magnitude * 10 + digit fits in 64 bits just when magnitude is at most (UINT64_MAX -
        // digit) / 10. Callers make sure that a digit follows the optional "-".
        while (IsDigit(Peek())) {
            const auto digit = static_cast<std::uint64_t>(Peek() - '0');
            if (magnitude > (UINT64_MAX - digit) / 10) tooBig = true;
            if (!tooBig) magnitude = magnitude * 10 + digit;
            ++p_;
        }
        constexpr std::uint64_t kMostPositive = static_cast<std::uint64_t>(INT64_MAX);
        // The negative side reaches one further than the positive: 2^63 is allowed after "-", but
        // not without it.
        if (tooBig || magnitude > kMostPositive + (negative ? 1 : 0))
            Fail(at, "expected a number from -9223372036854775808 to 9223372036854775807");
        // The sign is not counted: "007" gives 3, "-05" gives 2 and "7" gives 0. A lone "0" gives
        // 1.
        width = t_[digitsAt] == '0' ? p_ - digitsAt : 0;
        // -2^63 is returned directly, as its magnitude does not fit a signed 64-bit number and so
        // could not be negated.
        if (negative)
            return magnitude == kMostPositive + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
        return static_cast<std::int64_t>(magnitude);
    }

    // ":STEP" as curl reads it: blanks and a "+" may come first.
    std::uint64_t ReadStep(std::size_t& at)
    {
        ++p_;
        while (IsSpace(Peek())) ++p_;
        if (Peek() == '+') ++p_;
        // `at` is set after the blanks and the sign, so errors about the step point at its first
        // digit. It can't be 0, which Span takes to mean that no step was given.
        at = p_;
        if (!IsDigit(Peek())) Fail(at, "expected a step: a whole number from 1");
        std::uint64_t step = 0;
        while (IsDigit(Peek())) {
            const auto digit = static_cast<std::uint64_t>(Peek() - '0');
            // A step too big for 64 bits is larger than any distance between two 64-bit ends, so
            // the message holds without knowing the range.
            if (step > (UINT64_MAX - digit) / 10) Fail(at, "expected a step no larger than the range");
            step = step * 10 + digit;
            ++p_;
        }
        if (step == 0) Fail(at, "expected a step of 1 or more");
        return step;
    }

    // Sets count, direction and step of a segment from its ends; `stepAt` is
    // where the step stands (0: none given).
    void Span(RangeSegment& segment, std::uint64_t distance, std::uint64_t step, std::size_t stepAt,
              std::size_t startAt, std::string_view unit = "") const
    {
        // A range of one value, such as [5-5], accepts ":1" but no other step.
        if (stepAt != 0 && distance == 0 && step != 1)
            Fail(stepAt, "expected no step, or 1: the range holds one value");
        // The default step of 1 never gets here, since a distance other than 0 is at least 1. A
        // failure therefore always has a written step to point at.
        if (distance != 0 && step > distance)
            Fail(stepAt, "expected a step no larger than the range (" + std::to_string(distance) +
                             std::string(unit) + ")");
        // The full 64-bit range in steps of 1 has 2^64 values, and the count below would wrap to
        // 0.
        if (distance == UINT64_MAX && step == 1)
            Fail(startAt, "expected a range of at most 18446744073709551615 values");
        // The start counts as a value and the end is reached only if the step divides the
        // distance: [1-10:3] has distance 9 and 9 / 3 + 1 = 4 values (1, 4, 7, 10), while [1-10:4]
        // has 9 / 4 + 1 = 3 (1, 5, 9).
        segment.stepSize = step;
        segment.count = distance / step + 1;
    }

    // An open range: as many values as there are up to the highest.
    static void OpenSpan(RangeSegment& segment, std::uint64_t distance, std::uint64_t step)
    {
        segment.stepSize = step;
        // Limited before the 1 is added, so that [-9223372036854775808-] can't wrap its count to
        // 0. Where a closed range would be refused, an open one is cut.
        segment.count = std::min<std::uint64_t>(distance / step, kMostAddresses - 1) + 1;
    }

    // Reads N, N-M or N-, with an optional step. Both ends may be negative: in "1--5" the first
    // '-' joins the ends and the second is the sign of -5, which makes the range run down.
    RangeSegment ReadNumberRange()
    {
        const std::size_t at = p_;
        RangeSegment segment;
        segment.first = ReadInteger(segment.width);
        std::int64_t last = segment.first;
        bool range = false;
        if (Peek() == '-') {
            range = true;
            ++p_;
            while (Peek() == ' ' || Peek() == '\t') ++p_;
            if (Peek() == ']' || Peek() == ':' || Peek() == ',') {
                // [1-]: upwards, up to where the series ends.
                segment.open = true;
                last = std::numeric_limits<std::int64_t>::max();
            } else {
                if (!IsDigit(Peek()) && !(Peek() == '-' && IsDigit(Peek(1))))
                    Fail(p_, "expected a number to end the range");
                // Zero padding follows the start alone: the width of the end is read and dropped,
                // so 1-010 isn't padded.
                std::size_t ignored = 0;
                last = ReadInteger(ignored);
            }
        }
        std::uint64_t step = 1;
        std::size_t stepAt = 0;
        if (Peek() == ':') {
            // A step needs a written range, so [5:2] is refused, while the open form [1-:2] is
            // allowed.
            if (!range) Fail(p_, "expected '-' and the end of the range before a step");
            step = ReadStep(stepAt);
        }
        segment.down = last < segment.first;
        if (segment.open) {
            OpenSpan(segment, Distance(segment.first, last), step);
        } else {
            Span(segment, Distance(segment.first, last), step, stepAt, at);
        }
        return segment;
    }

    // A run of letters of one case, as a number: a = 1, z = 26, aa = 27.
    std::int64_t ReadLetters(bool upper)
    {
        const std::size_t at = p_;
        std::int64_t value = 0;
        while (IsLower(Peek()) || IsUpper(Peek())) {
            if (IsUpper(Peek()) != upper)
                Fail(p_, std::string("expected ") + (upper ? "an upper-case" : "a lower-case") +
                             " letter: a range of letters keeps to one case");
            // Tested before the 14th letter is added. Thirteen letters come to at most about 2.6 *
            // 10^18, which fits in 64 bits; fourteen z would not.
            if (p_ - at == kMostLetters) Fail(at, "expected at most 13 letters");
            // The digits run from 1 to 26 with no zero, so "z" (26) is followed by "aa": 1 * 26 +
            // 1 = 27. "zz" is 26 * 26 + 26 = 702.
            value = value * 26 + (Peek() - (upper ? 'A' : 'a') + 1);
            ++p_;
        }
        return value;
    }

    // The first letter fixes the case for both ends. The ends may differ in length: [y-ab] runs
    // from 25 to 28 and has 4 values. Unlike numbers and dates, letters have no open form.
    RangeSegment ReadLetterRange()
    {
        const std::size_t at = p_;
        RangeSegment segment;
        segment.kind = RangeSegment::Kind::Letters;
        segment.upper = IsUpper(Peek());
        segment.first = ReadLetters(segment.upper);
        std::int64_t last = segment.first;
        bool range = false;
        if (Peek() == '-') {
            range = true;
            ++p_;
            if (!IsLower(Peek()) && !IsUpper(Peek()))
                Fail(p_, std::string("expected ") + (segment.upper ? "an upper-case" : "a lower-case") +
                             " letter to end the range");
            last = ReadLetters(segment.upper);
        }
        std::uint64_t step = 1;
        std::size_t stepAt = 0;
        if (Peek() == ':') {
            if (!range) Fail(p_, "expected '-' and the end of the range before a step");
            step = ReadStep(stepAt);
        }
        segment.down = last < segment.first;
        Span(segment, Distance(segment.first, last), step, stepAt, at);
        return segment;
    }

    bool IsDateAt(std::size_t at) const
    {
        static constexpr std::string_view kShape = "dddd-dd-dd";
        if (at + kShape.size() > t_.size()) return false;
        for (std::size_t i = 0; i < kShape.size(); ++i) {
            const char c = t_[at + i];
            if (kShape[i] == 'd' ? !IsDigit(c) : c != '-') return false;
        }
        // A further digit means that this is no date, and the text is then read as a number.
        return at + kShape.size() == t_.size() || !IsDigit(t_[at + kShape.size()]);
    }

    // Checks year, month and day separately, so that the error points at the wrong field: offset
    // 0, 5 or 8 within the date.
    CivilDate ReadDate()
    {
        const std::size_t at = p_;
        if (!IsDateAt(p_)) Fail(p_, "expected a date: YYYY-MM-DD");
        const auto number = [&](std::size_t offset, std::size_t size) {
            int value = 0;
            for (std::size_t i = 0; i < size; ++i) value = value * 10 + (t_[at + offset + i] - '0');
            return value;
        };
        const CivilDate date{number(0, 4), number(5, 2), number(8, 2)};
        if (date.year < 1) Fail(at, "expected a year from 0001 to 9999");
        if (date.month < 1 || date.month > 12) Fail(at + 5, "expected a month from 01 to 12");
        // The month is known to be valid by now, which matters because DaysInMonth is asked about
        // it. It also depends on the year: 2023-02-29 is refused and 2024-02-29 is not.
        if (date.day < 1 || date.day > DaysInMonth(date.year, date.month))
            Fail(at + 8, "expected a day that " + std::string(t_.substr(at, 7)) + " has (01 to " +
                             std::to_string(DaysInMonth(date.year, date.month)) + ")");
        p_ += 10;
        return date;
    }

    // Reads one date or FIRST..LAST, with a step in days, weeks, months or years. Weeks become
    // days and years become months, so only two cases remain: steps over day numbers, which Span
    // handles as it does for numbers, and steps over month indices, which are worked out at the
    // end of the method.
    RangeSegment ReadDateRange()
    {
        const std::size_t at = p_;
        RangeSegment segment;
        segment.kind = RangeSegment::Kind::Date;
        const CivilDate first = ReadDate();
        CivilDate last = first;
        bool range = false;
        if (Peek() == '.' && Peek(1) == '.') {
            range = true;
            p_ += 2;
            if (Peek() == ']' || Peek() == ':' || Peek() == '|') {
                // [2024-01-01..]: upwards, up to where the series ends.
                segment.open = true;
                // The last date with a four-digit year, so an open date range always runs upwards.
                last = CivilDate{9999, 12, 31};
            } else {
                last = ReadDate();
            }
        } else if (Peek() == '-') {
            Fail(p_, "expected '..' between two dates");
        }
        std::uint64_t step = 1;
        std::size_t stepAt = 0;
        if (Peek() == ':') {
            if (!range) Fail(p_, "expected '..' and the end of the range before a step");
            ++p_;
            stepAt = p_;
            if (!IsDigit(Peek())) Fail(p_, "expected a step: a whole number and d, w, m or y");
            std::uint64_t amount = 0;
            while (IsDigit(Peek())) {
                // Stops before the number grows past nine digits, so that the factors 7 and 12
                // below can't overflow.
                if (amount > 10000000) Fail(stepAt, "expected a step no larger than the range");
                amount = amount * 10 + static_cast<std::uint64_t>(Peek() - '0');
                ++p_;
            }
            if (amount == 0) Fail(stepAt, "expected a step of 1 or more");
            switch (Peek()) {
            case 'd':
                step = amount;
                break;
            case 'w':
                step = amount * 7;
                break;
            case 'm':
                step = amount;
                segment.months = true;
                break;
            case 'y':
                step = amount * 12;
                segment.months = true;
                break;
            default:
                Fail(p_, "expected the unit of the step: d (days), w (weeks), m (months) or y (years)");
            }
            ++p_;
        }
        const std::int64_t firstDays = DaysFromCivil(first);
        const std::int64_t lastDays = DaysFromCivil(last);
        segment.down = lastDays < firstDays;
        if (!segment.months) {
            segment.first = firstDays;
            if (segment.open) {
                OpenSpan(segment, Distance(firstDays, lastDays), step);
            } else {
                Span(segment, Distance(firstDays, lastDays), step, stepAt, at, " days");
            }
            return segment;
        }
        // Months: the k-th date is k steps of months on, on the start's day
        // or the last day of a shorter month; it must not pass the end.
        segment.first = MonthIndex(first);
        // The start's day is kept beside the month index, so a short month does not change the
        // dates after it: from 2024-01-31 monthly come 02-29 and then 03-31, not 03-29.
        segment.day = first.day;
        const std::uint64_t months = Distance(segment.first, MonthIndex(last));
        // Counts whole steps by month alone, which can be one too many if the last date lies
        // beyond the end within its month.
        std::uint64_t steps = months / step;
        const auto passes = [&](std::uint64_t k) {
            const std::int64_t index = segment.down ? segment.first - static_cast<std::int64_t>(k * step)
                                                    : segment.first + static_cast<std::int64_t>(k * step);
            const std::int64_t days = DaysFromCivil(DateOfMonth(index, segment.day));
            return segment.down ? days < lastDays : days > lastDays;
        };
        // One step back is enough, since the date before it lies in an earlier month than the end
        // (a later one when running down). For 2024-01-31..2024-03-30:1m the months differ by 2,
        // but step 2 gives 03-31, past the end, so steps becomes 1 and the count 2: 01-31 and
        // 02-29.
        if (steps > 0 && passes(steps)) --steps;
        // Leaves before the checks below: an open range keeps its start even if no further step
        // fits before the end of 9999.
        if (segment.open) {
            segment.stepSize = step;
            segment.count = steps + 1;
            return segment;
        }
        // Differing ends with no step between them are refused, not shortened to one value:
        // 2024-01-01..2024-01-20:1m fails and reports 19 days.
        if (firstDays != lastDays && steps == 0)
            Fail(stepAt, "expected a step no larger than the range (" +
                             std::to_string(Distance(firstDays, lastDays)) + " days)");
        if (firstDays == lastDays && stepAt != 0 && step != 1)
            Fail(stepAt, "expected no step, or 1: the range holds one value");
        segment.stepSize = step;
        segment.count = steps + 1;
        return segment;
    }

    // A date layout, up to the "]" (not consumed); "\" makes any character text.
    std::string ReadLayout()
    {
        std::string layout;
        const std::size_t at = p_;
        while (p_ < t_.size() && t_[p_] != ']') {
            const char c = t_[p_];
            if (c == '\\' && p_ + 1 < t_.size()) {
                layout += t_[p_ + 1];
                p_ += 2;
                continue;
            }
            if (c == '[' || c == '{' || c == '}')
                Fail(p_, "expected ']' or the layout: " + Quoted(c) + " is written \\" + c + " in a layout");
            if (c == '%') {
                // The code is copied as it stands and expanded only when a value is written. An
                // unknown code is refused here, where its position is still known.
                const std::size_t length = LayoutCodeLength(t_.substr(p_));
                if (length == 0)
                    Fail(p_, "expected one of %Y %y %m %-m %d %-d %j %-j %% after '%' in a layout");
                layout += t_.substr(p_, length);
                p_ += length;
                continue;
            }
            layout += c;
            ++p_;
        }
        if (layout.empty()) Fail(at, "expected a layout after '|', such as %Y%m%d");
        return layout;
    }

    std::size_t ReadCounterNumber()
    {
        const std::size_t at = p_;
        if (!IsDigit(Peek())) Fail(at, "expected the number of a range or list after '#' (#1 is the first)");
        std::size_t number = 0;
        while (IsDigit(Peek())) {
            // Bounds the number before it is multiplied, so it stays small; whether such a counter
            // exists is left to CheckLink.
            if (number > 100000) Fail(at, "expected the number of a range or list of this pattern");
            number = number * 10 + static_cast<std::size_t>(Peek() - '0');
            ++p_;
        }
        return number;
    }

    // [#N], [#N+S], [#N-S], a unit after S for dates, and "|LAYOUT".
    Link ReadLinkBody(PatternPiece& piece)
    {
        // Starts at the '[' of "[#" and ends past the ']'. What the link does (shift, layout) goes
        // into the piece; what later checks need for their messages (positions, the number as
        // written) goes into the returned Link. Nothing is compared with the counters here.
        const std::size_t open = p_;
        piece.position = open;
        piece.link = true;
        p_ += 2;
        Link link;
        link.numberAt = p_;
        link.number = ReadCounterNumber();
        if (Peek() == '+' || Peek() == '-') {
            const bool minus = Peek() == '-';
            link.shiftAt = p_++;
            if (!IsDigit(Peek()))
                Fail(p_, "expected the amount of the shift after " + Quoted(minus ? '-' : '+'));
            std::uint64_t amount = 0;
            while (IsDigit(Peek())) {
                const auto digit = static_cast<std::uint64_t>(Peek() - '0');
                // The amount is held to 2^63 - 1, so that it can be negated below for a "-" shift.
                if (amount > (static_cast<std::uint64_t>(INT64_MAX) - digit) / 10)
                    Fail(link.shiftAt + 1,
                         "expected a shift from -9223372036854775807 to 9223372036854775807");
                amount = amount * 10 + digit;
                ++p_;
            }
            std::int64_t shift = static_cast<std::int64_t>(amount);
            if (Peek() == 'd' || Peek() == 'w' || Peek() == 'm' || Peek() == 'y') {
                link.shiftHasUnit = true;
                const char unit = Peek();
                ++p_;
                const std::int64_t factor = unit == 'w' ? 7 : unit == 'y' ? 12 : 1;
                // Checked before the factor is applied, so the multiplication can't overflow.
                // Whether each shifted date is valid is decided in CheckLink.
                if (amount > 10000000)
                    Fail(link.shiftAt + 1, "expected a shift within the years 0001 to 9999");
                shift *= factor;
                // Weeks have become days and years months, so this flag and the number are all
                // that is needed to apply the shift.
                piece.shiftMonths = unit == 'm' || unit == 'y';
            }
            piece.shift = minus ? -shift : shift;
        }
        if (Peek() == '|') {
            link.layoutAt = p_++;
            piece.layout = ReadLayout();
        }
        ExpectClose(open, "'+', '-', '|' or ']'");
        return link;
    }

    // Checks a link against the counters and fills in its counter.
    void CheckLink(const Pattern& pattern, PatternPiece& piece, const Link& link) const
    {
        const std::size_t counters = pattern.counters.size();
        // 0 must be caught before 1 is subtracted, as the unsigned result would wrap to a huge
        // index.
        if (link.number == 0 || link.number > counters)
            Fail(link.numberAt, counters == 0
                                    ? std::string("expected a range or list in the pattern for '#' to name")
                                    : "expected the number of a range or list of the pattern (1 to " +
                                          std::to_string(counters) + ")");
        piece.counter = link.number - 1;
        const Counter& counter = pattern.counters[piece.counter];
        if (piece.layout && !counter.IsDate())
            Fail(link.layoutAt, "expected ']': only a date takes a layout, and #" +
                                    std::to_string(link.number) + " is no date");
        if (link.shiftAt == 0) return;
        if (counter.isList)
            Fail(link.shiftAt, "expected ']': #" + std::to_string(link.number) +
                                   " is a list, whose items cannot be shifted");
        // A date needs a unit and anything else must have none, so a mismatch is an error either
        // way round.
        if (counter.IsDate() != link.shiftHasUnit)
            Fail(link.shiftAt, counter.IsDate() ? "expected a shift with its unit: d, w, m or y (a date)"
                                                : "expected a shift without a unit (#" +
                                                      std::to_string(link.number) + " is no date)");
        // The values of a segment run in one direction, so if both ends can be shifted, those
        // between can too. For [a-c] the link [#1-1] fails: "a" is 1, and 1 - 1 = 0 is no letter.
        for (const RangeSegment& segment : counter.segments) {
            // An open range's top is cut later to what the shift allows.
            const std::int64_t top = segment.ValueAt(segment.open ? 0 : segment.count - 1);
            for (const std::int64_t value : {segment.first, top}) {
                if (!ShiftFits(segment, value, piece))
                    Fail(link.shiftAt, "expected a shift that keeps every value of #" +
                                           std::to_string(link.number) + " within " +
                                           RangeOfKind(segment.kind));
            }
        }
    }

    static std::string RangeOfKind(RangeSegment::Kind kind)
    {
        switch (kind) {
        case RangeSegment::Kind::Number:
            return "-9223372036854775808 to 9223372036854775807";
        case RangeSegment::Kind::Letters:
            return "a to zzzzzzzzzzzzz";
        case RangeSegment::Kind::Date:
            return "0001-01-01 to 9999-12-31";
        }
        return {};
    }

    static bool ShiftFits(const RangeSegment& segment, std::int64_t value, const PatternPiece& piece)
    {
        switch (segment.kind) {
        case RangeSegment::Kind::Number:
            return Add(value, piece.shift).has_value();
        case RangeSegment::Kind::Letters: {
            // Letters have a lower bound of 1, as no text stands for 0, and an upper bound at
            // thirteen z. Add guards against 64-bit overflow first.
            const auto shifted = Add(value, piece.shift);
            return shifted && *shifted >= 1 && *shifted <= kMostLettersValue;
        }
        case RangeSegment::Kind::Date:
            return ShiftDate(DateOf(segment, value), piece).has_value();
        }
        return false;
    }

    // An open range must be the last range or list: its end is looked for at
    // each combination of the ones before it.
    void FindOpenRange()
    {
        for (std::size_t c = 0; c < pattern_.counters.size(); ++c) {
            const Counter& counter = pattern_.counters[c];
            if (counter.isList || !counter.segments.front().open) continue;
            // Reports the counter that follows, since the open range itself is allowed. Links
            // after an open range are fine, as they are pieces and not counters.
            if (c + 1 < pattern_.counters.size())
                Fail(pattern_.counters[c + 1].position,
                     "expected no range or list after an open range ([1-]): its end is looked for at each "
                     "value of the ones before it");
            pattern_.openCounter = c;
        }
    }

    // Cuts an open range's top to the highest value at which every link to
    // it, shifted, still stands within its kind.
    void KeepLinksInRange(Counter& counter) const
    {
        RangeSegment& segment = counter.segments.front();
        // True if every link to the open range can be shifted at this value. Links to other
        // counters were checked at both ends by CheckLink and are passed over.
        const auto fits = [&](std::uint64_t index) {
            for (const PatternPiece& piece : pattern_.pieces)
                if (piece.link && piece.counter == *pattern_.openCounter &&
                    !ShiftFits(segment, segment.ValueAt(index), piece))
                    return false;
            return true;
        };
        // When the top value fits, nothing is cut. When it doesn't, the count is above 1, as value
        // 0 fits, so the search below starts with `low` less than `high`.
        if (fits(segment.count - 1)) return;
        // Value 0 fits (CheckLink saw to it); the highest that fits is found by halving.
        std::uint64_t low = 0;
        // Throughout the loop `low` fits and `high` does not. An open range only goes up, so once
        // a shift fails it fails for all later values. With [2024-01-01..] and [#1+1d] the search
        // ends at 9999-12-30.
        std::uint64_t high = segment.count - 1;
        while (high - low > 1) {
            const std::uint64_t middle = low + (high - low) / 2;
            (fits(middle) ? low : high) = middle;
        }
        segment.count = low + 1;
        counter.count = segment.count;
    }

    // The product of the counts, refused past 2^64 - 1 at the counter that
    // makes it too many. An open range's count is not known yet.
    void CountAddresses()
    {
        std::uint64_t total = 1;
        for (const Counter& counter : pattern_.counters) {
            if (!counter.isList && counter.segments.front().open) continue;
            // Dividing first keeps the product from overflowing. No count is 0 here: a list has at
            // least one item and a range at least its start.
            if (total > kMostAddresses / counter.count)
                Fail(counter.position, "expected at most 18446744073709551615 addresses: with this one, the "
                                       "ranges and lists make more");
            total *= counter.count;
        }
        // With an open range this is the number of combinations of the counters before it, or 1 if
        // there are none.
        pattern_.count = total;
    }

    // Whether a piece can give a text made of dots alone (the empty text
    // included), and the fewest dots of such a text.
    static std::optional<std::size_t> FewestDotsOnly(const Pattern& pattern, const PatternPiece& piece)
    {
        // Empty text has no character other than a dot, so it counts as zero dots and not as "no
        // such text".
        const auto dots = [](std::string_view text) -> std::optional<std::size_t> {
            if (text.find_first_not_of('.') != std::string_view::npos) return std::nullopt;
            return text.size();
        };
        if (piece.IsLiteral()) return dots(piece.text);
        const Counter& counter = pattern.counters[piece.counter];
        if (counter.isList) {
            // Items with another character are skipped, since it is enough that one item could be
            // dots alone: {..,a,...} gives 2.
            std::optional<std::size_t> fewest;
            for (const std::string& item : counter.items) {
                const auto d = dots(item);
                if (d && (!fewest || *d < *fewest)) fewest = d;
            }
            return fewest;
        }
        if (!counter.IsDate()) return std::nullopt; // a digit or a letter in every value
        const std::string& layout = piece.layout ? *piece.layout : counter.layout;
        // A code writes digits; without one the layout is the text.
        for (std::size_t i = 0; i < layout.size(); ++i)
            if (layout[i] == '%' && layout.substr(i, 2) != "%%") return std::nullopt;
        std::string text;
        for (std::size_t i = 0; i < layout.size(); ++i) {
            text += layout[i];
            if (layout[i] == '%') ++i;
        }
        return dots(text);
    }

    // A "/" that a value can put into a name.
    static bool ValueHasSlash(const Pattern& pattern, const PatternPiece& piece)
    {
        const Counter& counter = pattern.counters[piece.counter];
        if (counter.isList)
            return std::any_of(counter.items.begin(), counter.items.end(),
                               [](const std::string& item) { return item.find('/') != std::string::npos; });
        if (!counter.IsDate()) return false;
        // A link's own layout replaces that of the counter, so only the one in use is searched.
        return (piece.layout ? *piece.layout : counter.layout).find('/') != std::string::npos;
    }

    // Splits the name at each '/' and works out, for each part, the shortest text of dots it could
    // become. With the list {.,a}, the name ".#1" can be "..": the literal adds 1 and the list
    // adds 1, and a total of 2 is refused. One piece that always has another character settles the
    // part.
    void CheckNameStaysInside(const NameTemplate& name, const Pattern& pattern) const
    {
        if (name.pieces.empty()) Fail(0, "expected a name: the template is empty");
        for (const PatternPiece& piece : name.pieces) {
            // Once this loop is through, only literals hold a '/', so the split below sees every
            // boundary between parts.
            if (!piece.IsLiteral() && ValueHasSlash(pattern, piece))
                Fail(piece.position,
                     "expected a value without '/': #" + std::to_string(piece.counter + 1) +
                         " can hold a '/', which would make the name climb out of the download "
                         "folder or into another");
        }
        // Each part between two "/" must hold something other than dots, or
        // three dots at least: never empty, "." or "..".
        std::size_t partStart = 0; // position where the part begins
        std::size_t fewest = 0;    // fewest dots the part can be made of
        bool alwaysMore = false;   // the part always has another character
        const auto closePart = [&](std::size_t at) {
            if (!alwaysMore && fewest <= 2)
                Fail(partStart,
                     at == partStart
                         ? std::string("expected a name part here: an empty part or a leading '/' "
                                       "would leave the download folder")
                         : std::string("expected a name part that cannot be '.' or '..' (nor empty): "
                                       "it would leave the download folder"));
            fewest = 0;
            alwaysMore = false;
        };
        for (const PatternPiece& piece : name.pieces) {
            if (!piece.IsLiteral()) {
                const auto d = FewestDotsOnly(pattern, piece);
                if (d) {
                    fewest += *d;
                } else {
                    alwaysMore = true;
                }
                continue;
            }
            std::size_t i = 0;
            // `i` may equal the size when a literal ends in '/'. The run is then empty, adds no
            // dots, and the new part goes on in the next piece.
            while (i <= piece.text.size()) {
                const std::size_t slash = piece.text.find('/', i);
                const std::string_view run =
                    std::string_view(piece.text)
                        .substr(i, slash == std::string::npos ? std::string::npos : slash - i);
                if (run.find_first_not_of('.') != std::string_view::npos) {
                    alwaysMore = true;
                } else {
                    fewest += run.size();
                }
                if (slash == std::string::npos) break;
                closePart(piece.position + slash);
                partStart = piece.position + slash + 1;
                i = slash + 1;
            }
        }
        // The last part has no '/' after it. A name that ends in '/' fails here, because its last
        // part is empty.
        closePart(t_.size());
    }

    static constexpr std::size_t kMostLetters = 13;

    std::string_view t_;
    // Offset of the next character to be read; it is also where most errors are reported.
    std::size_t p_ = 0;
    Pattern pattern_;
    // Links met while reading a pattern, in text order, held until all counters are known.
    std::vector<Link> links_;
};

} // namespace

Pattern ParsePattern(std::string_view text) { return Reader(text).ReadPattern(); }

NameTemplate ParseNameTemplate(std::string_view text, const Pattern& pattern)
{
    return Reader(text).ReadName(pattern);
}

// Adds one piece to `out`. `index` is the number of a value within the piece's counter and is
// ignored for a literal; a link looks up the same counter and differs only in its shift and
// layout.
void AppendPiece(std::string& out, const Pattern& pattern, const PatternPiece& piece, std::uint64_t index)
{
    if (piece.IsLiteral()) {
        out += piece.text;
        return;
    }
    const Counter& counter = pattern.counters[piece.counter];
    if (counter.isList) {
        out += counter.items[static_cast<std::size_t>(index)];
        return;
    }
    // Finds the segment that holds the index by taking off the counts of those before it. For
    // [1-3,7-9] index 4 passes the first segment (4 - 3 = 1) and gives 8, the second value of the
    // second.
    for (const RangeSegment& segment : counter.segments) {
        if (index < segment.count) {
            AppendValue(out, segment, segment.ValueAt(index), piece, counter.layout);
            return;
        }
        index -= segment.count;
    }
}

// `valueIndices` has one entry per counter, not per piece, so a counter and all links to it move
// together. The pieces may come from the pattern or from a name template read against it.
std::string MakeText(const Pattern& pattern, const std::vector<PatternPiece>& pieces,
                     const std::vector<std::uint64_t>& valueIndices)
{
    std::string text;
    for (const PatternPiece& piece : pieces)
        AppendPiece(text, pattern, piece, piece.IsLiteral() ? 0 : valueIndices[piece.counter]);
    return text;
}

namespace {

// The value numbers of the counters before the open range at a combination
// (mixed radix: the last of them is the lowest digit).
std::vector<std::uint64_t> CombinationIndices(const Pattern& pattern, std::uint64_t combination)
{
    // Needs a pattern with an open range. The open range's own entry stays 0 for the caller to
    // set.
    std::vector<std::uint64_t> indices(pattern.counters.size());
    // Starts just before the open range and goes down to 0. With counts 2 and 3, combination 4
    // gives 4 % 3 = 1 for the second counter and 4 / 3 = 1 for the first.
    for (std::size_t c = *pattern.openCounter; c-- > 0;) {
        const std::uint64_t count = pattern.counters[c].count;
        indices[c] = combination % count;
        combination /= count;
    }
    return indices;
}

} // namespace

std::string OpenRangeAddress(const Pattern& pattern, std::uint64_t combination, std::uint64_t index)
{
    std::vector<std::uint64_t> indices = CombinationIndices(pattern, combination);
    indices[*pattern.openCounter] = index;
    return MakeText(pattern, pattern.pieces, indices);
}

// Makes a copy in which each counter before the open range holds just its value at this
// combination, and the open range has `count` values. The counters keep their number and order, so
// links, and names read against the original, still refer to the right ones.
Pattern CloseOpenRange(const Pattern& pattern, std::uint64_t combination, std::uint64_t count)
{
    Pattern closed = pattern;
    const std::vector<std::uint64_t> indices = CombinationIndices(pattern, combination);
    for (std::size_t c = 0; c < *pattern.openCounter; ++c) {
        Counter& counter = closed.counters[c];
        std::uint64_t index = indices[c];
        counter.count = 1;
        if (counter.isList) {
            counter.items = {counter.items[static_cast<std::size_t>(index)]};
            continue;
        }
        // The index is below the counter's count, being a remainder of it, so this search ends
        // within the segments.
        std::size_t s = 0;
        while (index >= counter.segments[s].count) index -= counter.segments[s++].count;
        RangeSegment held = counter.segments[s];
        // Moves the start to the chosen value and keeps the rest of the segment, so zero padding,
        // letter case and the day of a monthly date come out as before.
        held.first = held.ValueAt(index);
        held.count = 1;
        counter.segments = {held};
    }
    Counter& open = closed.counters[*pattern.openCounter];
    open.segments.front().open = false;
    open.segments.front().count = count;
    open.count = count;
    closed.openCounter.reset();
    // All the counters before have a count of 1, so the product of the counts is that of the
    // former open range.
    closed.count = count;
    return closed;
}

} // namespace quorvane
