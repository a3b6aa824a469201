#include "cli/SampleAddress.h"

#include <algorithm>
#include <array>

#include "core/UrlListBuilder.h"

namespace quorvane::cli {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view text, std::string_view lowerWord)
{
    return text.size() == lowerWord.size() && std::equal(text.begin(), text.end(), lowerWord.begin(),
                                                         [](char a, char b) { return Lower(a) == b; });
}

template <std::size_t N>
bool OneOf(std::string_view text, const std::array<std::string_view, N>& words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return SameWord(text, word); });
}

// Codecs and formats whose digits belong to their name.
constexpr std::array<std::string_view, 30> kFormatWords{
    "h261", "h262", "h263", "h264", "h265",  "h266",  "x264",  "x265", "x266", "mp1",
    "mp2",  "mp3",  "mp4",  "m4a",  "m4b",   "m4v",   "ac3",   "eac3", "ec3",  "av1",
    "vp8",  "vp9",  "3gp",  "3g2",  "mpeg1", "mpeg2", "mpeg4", "7z",   "utf8", "md5"};

// What follows the digits of a resolution, a rate or a size.
constexpr std::array<std::string_view, 18> kUnits{"p",    "i",   "k",  "kbps", "kbit", "mbps",
                                                  "mbit", "fps", "hz", "khz",  "mhz",  "bit",
                                                  "bits", "kb",  "mb", "gb",   "hdr",  "ch"};

// Query parameters that name a position in a series.
constexpr std::array<std::string_view, 28> kPositionNames{
    "page",  "p",   "pg",    "id",      "n",   "no",   "nr",      "num",  "number", "idx",
    "index", "i",   "ep",    "episode", "ch",  "chap", "chapter", "part", "pt",     "img",
    "image", "pic", "photo", "item",    "seq", "vol",  "issue",   "track"};

struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Whether a word of letters and digits is of a kind whose digits are no
// number of a series: a codec or format (h264, mp3), a resolution, rate
// or size (1080p, 4k, 320kbps), or an id that mixes digits and letters
// (9f8e7, a1b2c3, 1920x1080): digits after letters after digits, or
// hexadecimal digits changing between letters and digits more than once.
bool IsWordOfItsOwn(std::string_view token)
{
    if (OneOf(token, kFormatWords)) return true;
    std::size_t digits = 0;
    while (digits < token.size() && IsDigit(token[digits])) ++digits;
    if (digits > 0 && digits < token.size() && OneOf(token.substr(digits), kUnits)) return true;
    int changes = 0;
    for (std::size_t i = 1; i < token.size(); ++i)
        if (IsDigit(token[i]) != IsDigit(token[i - 1])) ++changes;
    const bool hex = std::all_of(token.begin(), token.end(), IsHex);
    return (digits > 0 && changes >= 2) || (hex && changes >= 2);
}

// The runs of digits in [from, to), none of them in a percent escape
// ("%20" holds no number): the last of all, and the last that a person
// means (not in a word of its own kind, not ten digits or more: a time
// stamp).
struct Found {
    std::optional<Run> any;
    std::optional<Run> meant;
};

Found FindDigits(std::string_view text, std::size_t from, std::size_t to)
{
    Found found;
    for (std::size_t i = from; i < to;) {
        if (text[i] == '%' && i + 2 < to && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            i += 3;
            continue;
        }
        if (!IsDigit(text[i]) && !IsLetter(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < to && (IsDigit(text[end]) || IsLetter(text[end]))) ++end;
        const std::string_view token = text.substr(i, end - i);
        const bool own = IsWordOfItsOwn(token);
        for (std::size_t d = i; d < end;) {
            if (!IsDigit(text[d])) {
                ++d;
                continue;
            }
            Run run{d, d};
            while (run.end < end && IsDigit(text[run.end])) ++run.end;
            found.any = run;
            if (!own && run.end - run.begin < 10) found.meant = run;
            d = run.end;
        }
        i = end;
    }
    return found;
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

// The runs of digits in the values of the query [from, to), and the last
// meant one in a parameter that names a position (page=, id=, ...).
struct QueryFound {
    Found all;
    std::optional<Run> position;
};

QueryFound FindInQuery(std::string_view text, std::size_t from, std::size_t to)
{
    QueryFound found;
    for (std::size_t start = from; start < to;) {
        const std::size_t end = std::min(text.substr(0, to).find('&', start), to);
        const std::size_t equals = std::min(text.substr(0, end).find('=', start), end);
        const std::size_t valueStart = equals < end ? equals + 1 : start;
        const Found value = FindDigits(text, valueStart, end);
        if (value.any) found.all.any = value.any;
        if (value.meant) {
            found.all.meant = value.meant;
            if (equals < end && OneOf(text.substr(start, equals - start), kPositionNames))
                found.position = value.meant;
        }
        start = end + 1;
    }
    return found;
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

    const Found name = FindDigits(address, nameStart, ExtensionStart(address, nameStart, query));
    QueryFound inQuery;
    if (query < fragment) inQuery = FindInQuery(address, query + 1, fragment);
    // What a person means first; where nothing is, the last run of all.
    std::optional<Run> number = name.meant;
    if (!number) number = inQuery.position;
    if (!number) number = inQuery.all.meant;
    if (!number) number = name.any;
    if (!number) number = inQuery.all.any;
    if (!number) return std::nullopt;
    const std::size_t begin = number->begin;
    const std::size_t end = number->end;

    SampleShape shape;
    shape.base = address.substr(0, nameStart);
    shape.prefix = address.substr(nameStart, begin - nameStart);
    shape.suffix = address.substr(end);
    shape.number = address.substr(begin, end - begin);
    const std::size_t length = end - begin;
    if (length > 1 && address[begin] == '0') {
        shape.padded = true;
        shape.padWidth = PadWidthFor(length);
    }
    return shape;
}

} // namespace quorvane::cli
