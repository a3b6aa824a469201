#include "cli/SampleAddress.h"

#include <algorithm>

#include "core/UrlListBuilder.h"

namespace quorvane::cli {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The last run of digits in [from, to), none of them in a percent escape
// ("%20" holds no number).
std::optional<Run> LastDigits(std::string_view text, std::size_t from, std::size_t to)
{
    std::optional<Run> last;
    for (std::size_t i = from; i < to;) {
        if (text[i] == '%' && i + 2 < to && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            i += 3;
        } else if (IsDigit(text[i])) {
            Run run{i, i};
            while (run.end < to && IsDigit(text[run.end])) ++run.end;
            last = run;
            i = run.end;
        } else {
            ++i;
        }
    }
    return last;
}

// Where the file name's extension begins (its "."), or `end` when it has
// none: a short run of letters and digits with a letter in it ("mp4",
// "h264", "7z"); "001" is a number, not an extension.
std::size_t ExtensionStart(std::string_view text, std::size_t begin, std::size_t end)
{
    const std::size_t dot = text.substr(begin, end - begin).rfind('.');
    if (dot == std::string_view::npos) return end;
    const std::size_t start = begin + dot;
    const std::string_view extension = text.substr(start + 1, end - start - 1);
    if (extension.empty() || extension.size() > 5) return end;
    bool letter = false;
    for (const char c : extension) {
        if (!IsDigit(c) && !IsLetter(c)) return end;
        letter = letter || IsLetter(c);
    }
    return letter ? start : end;
}

} // namespace

std::optional<SampleShape> ShapeOfSample(std::string_view address)
{
    // The fragment is never searched; the query only when the file name
    // (the last segment of the path) holds no number.
    const std::size_t fragment = std::min(address.find('#'), address.size());
    const std::size_t query = std::min(address.substr(0, fragment).find('?'), fragment);
    const std::size_t slash = address.substr(0, query).rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;

    std::optional<Run> number = LastDigits(address, nameStart, ExtensionStart(address, nameStart, query));
    if (!number && query < fragment) number = LastDigits(address, query + 1, fragment);
    if (!number) return std::nullopt;
    const std::size_t begin = number->begin;
    const std::size_t end = number->end;

    SampleShape shape;
    shape.base = address.substr(0, nameStart);
    shape.prefix = address.substr(nameStart, begin - nameStart);
    shape.suffix = address.substr(end);
    const std::size_t length = end - begin;
    if (length > 1 && address[begin] == '0') {
        shape.padded = true;
        shape.padWidth = PadWidthFor(length);
    }
    return shape;
}

} // namespace quorvane::cli
