/*
 * Keeps one view per piece of the current address and replaces only those that a move changes. The
 * constructor sets each counter to its first value; after that Next handles a plain number step
 * inline and leaves the rest to NextCarrying. The constructor, Seek and NextCarrying all go
 * through Place, which sets a counter's position and then refreshes its own piece and its links.
 * Views point into the pattern, the texts kept per piece or a counter's digits, so the strings
 * behind them must stay put.
 */
#include "core/PatternWalker.h"

#include <algorithm>

#include "core/PatternValues.h"

namespace quorvane {

// texts_ gets its full size, with one slot over for the trailer, before any view is taken, as
// growing it later could leave views dangling.
AddressWalker::AddressWalker(const Pattern& pattern, std::string_view trailer)
    : pattern_(pattern), views_(pattern.pieces.size()), texts_(pattern.pieces.size() + 1)
{
    states_.resize(pattern.counters.size());
    for (std::size_t i = 0; i < pattern.pieces.size(); ++i) {
        const PatternPiece& piece = pattern.pieces[i];
        if (const std::string* text = piece.Text()) {
            views_[i] = *text;
        } else if (const LinkPiece* link = piece.Link()) {
            states_[link->counter].links.push_back(i);
        } else {
            states_[*piece.CounterIndex()].piece = i;
        }
    }
    // The trailer goes with the last piece when that is text: one piece
    // less to hand over per address.
    if (!trailer.empty()) {
        std::string& last = texts_.back();
        if (!pattern.pieces.empty() && pattern.pieces.back().Text() != nullptr) {
            last = *pattern.pieces.back().Text();
            last += trailer;
            views_.back() = last;
        } else {
            last = trailer;
            views_.push_back(last);
        }
    }
    for (std::size_t c = 0; c < states_.size(); ++c) {
        State& s = states_[c];
        s.counter = c;
        std::size_t widest = 0;
        if (const Range* range = pattern.counters[c].AsRange())
            for (const RangeSegment& segment : range->segments)
                if (const auto* numbers = std::get_if<NumberValues>(&segment.kind))
                    widest = std::max(widest, numbers->width);
        s.number = DecimalCounter(0, widest);
        Place(s, 0, 0);
    }
}

void AddressWalker::Seek(std::uint64_t index)
{
    // Mixed radix: the last counter is the lowest digit.
    for (std::size_t c = states_.size(); c-- > 0;) {
        const Counter& counter = pattern_.counters[c];
        // For [1-3][1-5], index 8 gives 8 % 5 = 3 and then 8 / 5 = 1, which is the address 24.
        const std::uint64_t within = index % counter.count;
        index /= counter.count;
        const Range* range = counter.AsRange();
        const SegmentStep place = range != nullptr ? Locate(*range, within) : SegmentStep{0, within};
        Place(states_[c], place.segment, place.step);
    }
}

bool AddressWalker::NextCarrying()
{
    for (std::size_t c = states_.size(); c-- > 0;) {
        State& s = states_[c];
        const Range* range = pattern_.counters[c].AsRange();
        if (s.inSegment + 1 < s.segmentCount) {
            Place(s, s.segment, s.inSegment + 1);
            return true;
        }
        // A bracket runs through all its segments before it carries: in [1-5,16], 16 follows 5.
        if (range != nullptr && s.segment + 1 < range->segments.size()) {
            Place(s, s.segment + 1, 0);
            return true;
        }
        // In [1-2][8-9], moving on from 19 puts the last counter back to 8, and the loop then
        // moves the first to 2, giving 28.
        Place(s, 0, 0); // back to the first value, and carry
    }
    // Past the last address: back to it, as promised.
    if (!states_.empty()) Seek(pattern_.count - 1);
    return false;
}

void AddressWalker::Place(State& s, std::size_t segment, std::uint64_t inSegment)
{
    const Counter& counter = pattern_.counters[s.counter];
    s.segment = segment;
    s.inSegment = inSegment;
    s.index = inSegment;
    if (const List* list = counter.AsList()) {
        s.segmentCount = list->items.size();
        s.inPlace = false;
    } else {
        const Range& range = *counter.AsRange();
        // The index counts over the whole bracket: step 3 of 20-65 in [1-5,16,20-65] is 5 + 1 + 3
        // = 9.
        for (std::size_t i = 0; i < segment; ++i) s.index += range.segments[i].count;
        const RangeSegment& values = range.segments[segment];
        s.segmentCount = values.count;
        const auto* numbers = std::get_if<NumberValues>(&values.kind);
        // Up and Down move by one, so a number with a wider step has its text remade each time, as
        // letters and dates do.
        s.inPlace = numbers != nullptr && values.stepSize == 1;
        if (s.inPlace) {
            s.down = values.down;
            s.number.Set(values.ValueAt(inSegment), numbers->width);
        }
    }
    Show(s);
}

void AddressWalker::Show(State& s)
{
    if (const List* list = pattern_.counters[s.counter].AsList()) {
        views_[s.piece] = list->items[s.inSegment];
    } else if (s.inPlace) {
        views_[s.piece] = s.number.Text();
    } else {
        MakeText(s.piece, s);
    }
    ShowLinks(s);
}

void AddressWalker::ShowLinks(const State& s)
{
    for (const std::size_t piece : s.links) MakeText(piece, s);
}

void AddressWalker::MakeText(std::size_t piece, const State& s)
{
    std::string& text = texts_[piece];
    text.clear();
    // AppendPiece finds the segment itself, so it needs the index over the whole bracket, not
    // inSegment.
    AppendPiece(text, pattern_, pattern_.pieces[piece], s.index);
    // Appending may move the string's buffer, so the view is renewed after it.
    views_[piece] = text;
}

std::string AddressWalker::Address() const
{
    std::string address;
    for (const std::string_view piece : views_) address += piece;
    return address;
}

} // namespace quorvane
