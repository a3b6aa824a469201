#include "core/NameTemplate.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/Ascii.h"
#include "core/DateLayout.h"
#include "core/LinkReader.h"
#include "core/PatternScanner.h"

namespace quorvane {

namespace {

// What a backslash makes text in a name.
bool IsNameSpecial(char c) { return c == '#' || c == '[' || c == ']' || c == '\\'; }

// Whether a piece that is not text nor a date can give a text made of dots
// alone (the empty text included), and the fewest dots of such a text.
std::optional<std::size_t> FewestDotsOnly(const Pattern& pattern, const PatternPiece& piece)
{
    const Counter& counter = pattern.counters[*piece.CounterIndex()];
    const List* list = counter.AsList();
    if (list == nullptr) return std::nullopt; // a digit or a letter in every value
    std::optional<std::size_t> fewest;
    for (const std::string& item : list->items) {
        if (item.find_first_not_of('.') != std::string::npos) continue;
        if (!fewest || item.size() < *fewest) fewest = item.size();
    }
    return fewest;
}

// A "/" that an item of a list can put into a name: the list's own text,
// not the template's, so it could stand anywhere.
bool ItemHasSlash(const Pattern& pattern, std::size_t index)
{
    const List* list = pattern.counters[index].AsList();
    return list != nullptr &&
           std::any_of(list->items.begin(), list->items.end(),
                       [](const std::string& item) { return item.find('/') != std::string::npos; });
}

void CheckNameStaysInside(const NameTemplate& name, const Pattern& pattern)
{
    if (name.pieces.empty()) throw PatternError(0, "expected a name: the template is empty");
    for (const PatternPiece& piece : name.pieces) {
        const std::optional<std::size_t> counter = piece.CounterIndex();
        if (counter && ItemHasSlash(pattern, *counter))
            throw PatternError(piece.position, "expected a value without '/': #" +
                                                   std::to_string(*counter + 1) +
                                                   " can hold a '/', which would make the name climb out of "
                                                   "the download folder or into another");
    }
    // Each part between two "/" must hold something other than dots, or
    // three dots at least: never empty, "." or "..".
    std::size_t partStart = 0; // position where the part begins
    std::size_t fewest = 0;    // fewest dots the part can be made of
    bool alwaysMore = false;   // the part always has another character
    bool written = false;      // the template writes something in the part
    const auto closePart = [&] {
        if (!alwaysMore && fewest <= 2)
            throw PatternError(partStart,
                               !written ? "expected a name part here: an empty part or a leading '/' "
                                          "would leave the download folder"
                                        : "expected a name part that cannot be '.' or '..' (nor empty): "
                                          "it would leave the download folder");
        fewest = 0;
        alwaysMore = false;
        written = false;
    };
    // The text of the template and of a date's layout, one character at a
    // time: a "/" closes a part; a layout's "/" makes folders as the
    // template's does.
    const auto character = [&](char c, std::size_t next) {
        if (c == '/') {
            closePart();
            partStart = next;
            return;
        }
        written = true;
        if (c == '.') {
            ++fewest;
        } else {
            alwaysMore = true;
        }
    };
    for (const PatternPiece& piece : name.pieces) {
        if (const std::string* text = piece.Text()) {
            for (std::size_t i = 0; i < text->size(); ++i) character((*text)[i], piece.position + i + 1);
            continue;
        }
        if (pattern.counters[*piece.CounterIndex()].IsDate()) {
            ForEachLayoutPart(LayoutOf(pattern, piece), [&](std::size_t code, char what) {
                if (code != 0 && what != '%') {
                    written = alwaysMore = true; // a code's digits
                } else {
                    character(what, piece.position);
                }
            });
            continue;
        }
        written = true;
        const auto d = FewestDotsOnly(pattern, piece);
        if (d) {
            fewest += *d;
        } else {
            alwaysMore = true;
        }
    }
    closePart();
}

// Where the whole name can be "-", which curl takes for standard output:
// one piece gives "-" and every other one can give nothing.
std::optional<std::size_t> PlaceOfDashName(const NameTemplate& name, const Pattern& pattern)
{
    const auto gives = [&](const PatternPiece& piece, std::string_view what) {
        if (const std::string* text = piece.Text()) return *text == what;
        const Counter& counter = pattern.counters[*piece.CounterIndex()];
        if (const List* list = counter.AsList())
            return std::find(list->items.begin(), list->items.end(), what) != list->items.end();
        if (!counter.IsDate()) return false; // digits or letters in every value
        const LayoutShape shape = ShapeOf(LayoutOf(pattern, piece));
        return !shape.digits && shape.text == what;
    };
    for (const PatternPiece& dash : name.pieces) {
        if (!gives(dash, "-")) continue;
        if (std::all_of(name.pieces.begin(), name.pieces.end(),
                        [&](const PatternPiece& piece) { return &piece == &dash || gives(piece, ""); }))
            return dash.position;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::size_t> CountersLeftOut(const NameTemplate& name, const Pattern& pattern)
{
    std::vector<bool> used(pattern.counters.size());
    for (const PatternPiece& piece : name.pieces)
        if (const auto counter = piece.CounterIndex()) used[*counter] = true;
    std::vector<std::size_t> left;
    for (std::size_t c = 0; c < used.size(); ++c)
        if (!used[c] && pattern.counters[c].count > 1) left.push_back(c);
    return left;
}

bool MakesFolders(const NameTemplate& name, const Pattern& pattern)
{
    return std::any_of(name.pieces.begin(), name.pieces.end(), [&](const PatternPiece& piece) {
        if (const std::string* text = piece.Text()) return text->find('/') != std::string::npos;
        return pattern.counters[*piece.CounterIndex()].IsDate() &&
               ShapeOf(LayoutOf(pattern, piece)).text.find('/') != std::string::npos;
    });
}

NameTemplate ParseNameTemplate(std::string_view text, const Pattern& pattern)
{
    Scanner s(text);
    NameTemplate name;
    std::string literal;
    std::size_t literalAt = 0;
    const auto endText = [&] {
        if (!literal.empty()) name.pieces.push_back(PatternPiece{TextPiece{std::move(literal)}, literalAt});
        literal.clear();
    };
    while (!s.AtEnd()) {
        const char c = s.Peek();
        if (literal.empty()) literalAt = s.At();
        if (s.TakeEscape(literal, IsNameSpecial)) continue;
        if ((c == '#' && IsDigit(s.Peek(1))) || (c == '[' && s.Peek(1) == '#')) {
            endText();
            LinkRead link = c == '#' ? ReadShortLink(s) : ReadLink(s);
            CheckLink(pattern, link);
            name.pieces.push_back(std::move(link.piece));
            continue;
        }
        literal += c;
        s.Skip();
    }
    endText();
    CheckNameStaysInside(name, pattern);
    if (const auto at = PlaceOfDashName(name, pattern))
        throw PatternError(*at, "expected a name other than '-', which curl takes for standard output");
    return name;
}

} // namespace quorvane
