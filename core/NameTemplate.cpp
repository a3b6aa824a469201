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

// Whether a piece can give a text made of dots alone (the empty text
// included), and the fewest dots of such a text.
std::optional<std::size_t> FewestDotsOnly(const Pattern& pattern, const PatternPiece& piece)
{
    const auto dots = [](std::string_view text) -> std::optional<std::size_t> {
        if (text.find_first_not_of('.') != std::string_view::npos) return std::nullopt;
        return text.size();
    };
    if (const std::string* text = piece.Text()) return dots(*text);
    const Counter& counter = pattern.counters[*piece.CounterIndex()];
    if (const List* list = counter.AsList()) {
        std::optional<std::size_t> fewest;
        for (const std::string& item : list->items) {
            const auto d = dots(item);
            if (d && (!fewest || *d < *fewest)) fewest = d;
        }
        return fewest;
    }
    if (!counter.IsDate()) return std::nullopt; // a digit or a letter in every value
    const LayoutShape shape = ShapeOf(LayoutOf(pattern, piece));
    if (shape.digits) return std::nullopt;
    return dots(shape.text);
}

// A "/" that the value of counter number `index` can put into a name.
bool ValueHasSlash(const Pattern& pattern, const PatternPiece& piece, std::size_t index)
{
    const Counter& counter = pattern.counters[index];
    if (const List* list = counter.AsList())
        return std::any_of(list->items.begin(), list->items.end(),
                           [](const std::string& item) { return item.find('/') != std::string::npos; });
    return counter.IsDate() && ShapeOf(LayoutOf(pattern, piece)).text.find('/') != std::string::npos;
}

void CheckNameStaysInside(const NameTemplate& name, const Pattern& pattern, std::size_t end)
{
    if (name.pieces.empty()) throw PatternError(0, "expected a name: the template is empty");
    for (const PatternPiece& piece : name.pieces) {
        const std::optional<std::size_t> counter = piece.CounterIndex();
        if (counter && ValueHasSlash(pattern, piece, *counter))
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
    const auto closePart = [&](std::size_t at) {
        if (!alwaysMore && fewest <= 2)
            throw PatternError(
                partStart, at == partStart ? "expected a name part here: an empty part or a leading '/' "
                                             "would leave the download folder"
                                           : "expected a name part that cannot be '.' or '..' (nor empty): "
                                             "it would leave the download folder");
        fewest = 0;
        alwaysMore = false;
    };
    for (const PatternPiece& piece : name.pieces) {
        const std::string* text = piece.Text();
        if (text == nullptr) {
            const auto d = FewestDotsOnly(pattern, piece);
            if (d) {
                fewest += *d;
            } else {
                alwaysMore = true;
            }
            continue;
        }
        std::size_t i = 0;
        while (i <= text->size()) {
            const std::size_t slash = text->find('/', i);
            const std::string_view run =
                std::string_view(*text).substr(i, slash == std::string::npos ? std::string::npos : slash - i);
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
    closePart(end);
}

} // namespace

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
    CheckNameStaysInside(name, pattern, text.size());
    return name;
}

} // namespace quorvane
