/*
 * Turns the text of an address pattern into pieces and counters in one pass from left to right,
 * then settles what needs the whole pattern. During the pass, literal text gathers until a bracket
 * or brace ends it, and links are set aside because their counters must all be known first. The
 * steps after the pass build on each other: open ranges are found, links are checked and put in
 * place, open ranges are cut to what those links allow, and the addresses are counted.
 */
#include "core/PatternReader.h"

#include <utility>
#include <vector>

#include "core/Ipv6Host.h"
#include "core/LinkReader.h"
#include "core/PatternScanner.h"
#include "core/PatternValues.h"
#include "core/RangeReader.h"

namespace quorvane {

namespace {

// What "\" makes text outside a list.
bool IsSpecial(char c) { return c == '[' || c == ']' || c == '{' || c == '}'; }

// Holds the state of one reading. Read moves the pattern out at its end, so a reader serves for a
// single call.
class PatternReader {
public:
    explicit PatternReader(std::string_view text) : s_(text) {}

    Pattern Read()
    {
        if (s_.AtEnd()) s_.Fail(0, "expected an address: the pattern is empty");
        std::string text;
        std::size_t textAt = 0;
        // Ends the literal run gathered so far. It runs before a bracket or brace is read, so that
        // pieces keep the order of the text, and adds nothing when two counters touch.
        const auto endText = [&] {
            if (!text.empty()) pattern_.pieces.push_back(PatternPiece{TextPiece{std::move(text)}, textAt});
            // A moved-from string has no certain content, so it is emptied before the next run.
            text.clear();
        };
        while (!s_.AtEnd()) {
            const char c = s_.Peek();
            // Set before an escape is taken, so a run that starts with one is placed at its
            // backslash.
            if (text.empty()) textAt = s_.At();
            if (s_.TakeEscape(text, IsSpecial)) continue;
            if (c == '[') {
                std::size_t skip = Ipv6LiteralLength(s_.Rest());
                if (skip == 0 && s_.Peek(1) == ']') skip = 2; // "[]" is text, as in curl
                if (skip != 0) {
                    text += s_.Rest().substr(0, skip);
                    s_.Skip(skip);
                    continue;
                }
                endText();
                ReadBracket();
            } else if (c == '{') {
                endText();
                ReadList();
            } else if (c == ']' || c == '}') {
                s_.Fail(s_.At(), "a " + QuotedChar(c) + " with nothing open before it (write \\" + c +
                                     " for the character itself)");
            } else {
                text += c;
                s_.Skip();
            }
        }
        endText();
        FindOpenRange();
        // Each link goes into the slot ReadBracket kept for it, so the order of the pieces does
        // not change.
        for (auto& [index, link] : links_) {
            CheckLink(pattern_, link);
            pattern_.pieces[index] = std::move(link.piece);
        }
        // Reads the shifts from the pieces, so the links must be in place by now.
        if (pattern_.openCounter) KeepLinksInRange();
        CountAddresses();
        return std::move(pattern_);
    }

private:
    void AddCounter(Counter counter)
    {
        // The size before the push below is the index the counter is about to get; with the two
        // lines swapped, the piece would point one too far.
        pattern_.pieces.push_back(PatternPiece{ValuePiece{pattern_.counters.size()}, counter.position});
        pattern_.counters.push_back(std::move(counter));
    }

    // {a,b,,c}: "\" makes any character text; no bracket or brace inside.
    void ReadList()
    {
        Counter counter;
        counter.position = s_.At();
        s_.Skip();
        List list;
        std::string item;
        for (;;) {
            if (s_.AtEnd()) s_.Fail(counter.position, "expected a '}' to close this list");
            if (s_.TakeEscape(item, [](char) { return true; })) continue;
            const char c = s_.Peek();
            if (c == '{' || c == '[' || c == ']')
                s_.Fail(s_.At(), "expected an item, ',' or '}': a list cannot hold " + QuotedChar(c) +
                                     " (write \\" + c + " for the character itself)");
            s_.Skip();
            if (c != ',' && c != '}') {
                item += c;
                continue;
            }
            // An empty item counts too: {small,large,} gives three, the last one empty.
            list.items.push_back(std::move(item));
            item.clear();
            if (c == '}') break;
        }
        if (list.items.size() == 1 && list.items.front().empty())
            s_.Fail(counter.position + 1, "expected an item: '{}' holds none (write {,} for one empty item)");
        counter.count = list.items.size();
        counter.values = std::move(list);
        AddCounter(std::move(counter));
    }

    // [...]: a link, or one or more ranges separated by commas, and for
    // dates a layout.
    void ReadBracket()
    {
        const std::size_t open = s_.At();
        if (s_.Peek(1) == '#') {
            // The index is taken before the piece is pushed, so it names the slot that piece gets.
            // A link adds a piece but no counter.
            links_.emplace_back(pattern_.pieces.size(), ReadLink(s_));
            pattern_.pieces.push_back(links_.back().second.piece);
            return;
        }
        s_.Skip();
        Counter counter;
        counter.position = open;
        Range range;
        for (;;) {
            const std::size_t segmentAt = s_.At();
            // Segments after the first are read with the first at hand. The pointer is good only
            // during the call, as push_back may move the segments.
            range.segments.push_back(
                ReadSegment(s_, range.segments.empty() ? nullptr : &range.segments.front()));
            // Two cases: in [1-5,7-] the open range comes later and the fault is placed at its
            // start; in [1-,5] it comes first and the fault is at the comma.
            if ((range.segments.back().open && range.segments.size() > 1) ||
                (range.segments.front().open && s_.Peek() == ','))
                s_.Fail(range.segments.size() > 1 ? segmentAt : s_.At(),
                        "expected ']': an open range ([1-]) stands alone in its bracket");
            const std::uint64_t count = range.segments.back().count;
            // Compared by subtraction, because the sum itself could wrap past 2^64 - 1 and look
            // small.
            if (counter.count > kMostAddresses - count)
                s_.Fail(open, "expected at most 18446744073709551615 values in one bracket");
            counter.count += count;
            if (!s_.Take(",")) break;
        }
        const bool dates = range.segments.front().IsDate();
        if (s_.Peek() == '|') {
            if (!dates) s_.Fail(s_.At(), "expected ',' or ']': only dates take a layout after '|'");
            s_.Skip();
            range.layout = ReadLayout(s_);
        } else if (dates) {
            range.layout = "%Y-%m-%d";
        }
        s_.ExpectClose(open, dates ? "',', ':', '|' or ']'" : "',', ':' or ']'");
        counter.values = std::move(range);
        AddCounter(std::move(counter));
    }

    // Open ranges stand last: after the first one, every range is open too.
    // The end of each is looked for at each value of the ones before it,
    // those after it at their first values.
    void FindOpenRange()
    {
        // In ch[01-]/p[001-], openCounter becomes 0 and the second range passes; in [1-]{a,b} the
        // brace is refused.
        for (std::size_t c = 0; c < pattern_.counters.size(); ++c) {
            if (!pattern_.counters[c].IsOpen()) {
                if (pattern_.openCounter)
                    s_.Fail(pattern_.counters[c].position,
                            "expected no range or list after an open range ([1-]) but another open one: its "
                            "end is looked for at each value of the ones before it");
                continue;
            }
            if (!pattern_.openCounter) pattern_.openCounter = c;
        }
    }

    // Cuts each open range's top to the highest value at which every link
    // to it, shifted, still stands within its kind.
    void KeepLinksInRange()
    {
        for (std::size_t c = *pattern_.openCounter; c < pattern_.counters.size(); ++c) KeepLinksInRange(c);
    }

    // Works on the one segment an open bracket has. Its values only rise, so once a shifted value
    // leaves its kind, the higher ones do too, which is what makes halving valid.
    void KeepLinksInRange(std::size_t open)
    {
        Counter& counter = pattern_.counters[open];
        RangeSegment& segment = std::get<Range>(counter.values).segments.front();
        const auto fits = [&](std::uint64_t index) {
            for (const PatternPiece& piece : pattern_.pieces) {
                const LinkPiece* link = piece.Link();
                if (link != nullptr && link->counter == open &&
                    !ShiftFits(segment, segment.ValueAt(index), link->shift))
                    return false;
            }
            return true;
        };
        // When the top value fits, nothing is cut; otherwise the search below starts from a high
        // that is known not to fit.
        if (fits(segment.count - 1)) return;
        // Value 0 fits (CheckLink saw to it); the highest that fits is found by halving.
        std::uint64_t low = 0;
        // Throughout, low fits and high does not, until they are neighbours. With a count of 10
        // and 6 the highest that fits: 0 and 9, 4 and 9, 6 and 9, 6 and 7, so the count becomes 7.
        std::uint64_t high = segment.count - 1;
        while (high - low > 1) {
            const std::uint64_t middle = low + (high - low) / 2;
            (fits(middle) ? low : high) = middle;
        }
        segment.count = low + 1;
        // The counter's count is the sum over its segments, so both must change together.
        counter.count = segment.count;
    }

    // The product of the counts, refused past 2^64 - 1 at the counter that
    // makes it too many. An open range's count is not known yet.
    void CountAddresses()
    {
        std::uint64_t total = 1;
        for (const Counter& counter : pattern_.counters) {
            if (counter.IsOpen()) continue;
            // Dividing avoids a product that wraps: with a total of 2^32 and a count of 2^32, the
            // quotient is 2^32 - 1, so the counter is refused.
            if (total > kMostAddresses / counter.count)
                s_.Fail(counter.position,
                        "expected at most 18446744073709551615 addresses: with this one, the "
                        "ranges and lists make more");
            total *= counter.count;
        }
        // Stays 1 when there are no counters, or only open ones.
        pattern_.count = total;
    }

    Scanner s_;
    Pattern pattern_;
    // Links to check once every counter is known, with their places among the pieces.
    std::vector<std::pair<std::size_t, LinkRead>> links_;
};

} // namespace

Pattern ParsePattern(std::string_view text) { return PatternReader(text).Read(); }

} // namespace quorvane
