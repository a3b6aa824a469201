/*
 * Writes a date by a layout of plain text and % codes, and sums up what a layout writes: its text,
 * whether it has digits, and the characters at its two ends. Both walk the layout part by part,
 * with a code length of 0 marking plain text.
 */
#include "core/DateLayout.h"

#include "core/DecimalCounter.h"

namespace quorvane {

namespace {

void AppendPadded(std::string& out, unsigned value, std::size_t width)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* begin = DigitsBefore(end, value);
    // The width is a minimum: at width 2, 7 becomes 07 and 123 stays whole.
    for (auto length = static_cast<std::size_t>(end - begin); length < width; ++length) out += '0';
    out.append(begin, end);
}

} // namespace

// Returns 0 where the text does not begin with a code, as for a lone "%" or "%-Y".
std::size_t LayoutCodeLength(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '%') {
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

void AppendDate(std::string& out, CivilDate date, std::string_view layout)
{
    ForEachLayoutPart(layout, [&](std::size_t code, char what) {
        // The three-character codes carry "-" and get no padding: January 5 is 005 by %j and 5 by
        // %-j.
        const std::size_t width = code == 3 ? 0 : (what == 'j' ? 3 : 2);
        // Plain text is switched as '\0', so that a letter such as m in it is not written as the
        // month.
        switch (code == 0 ? '\0' : what) {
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
        default: // text, and "%%"
            out += what;
            break;
        }
    });
}

LayoutShape ShapeOf(std::string_view layout)
{
    LayoutShape shape;
    bool firstPart = true;
    ForEachLayoutPart(layout, [&](std::size_t code, char what) {
        const bool text = code == 0 || what == '%';
        if (text) {
            shape.text += what;
            shape.last = what;
        } else {
            shape.digits = true;
            shape.last.reset();
        }
        // Either branch has just set last for this part, so the first part's value is copied from
        // it: "a%d" gives first 'a' and an empty last.
        if (firstPart) shape.first = shape.last;
        firstPart = false;
    });
    return shape;
}

} // namespace quorvane
