#include "core/PatternWalker.h"

#include <algorithm>

namespace quorvane {

AddressWalker::AddressWalker(const Pattern& pattern, std::string_view trailer)
    : pattern_(pattern), views_(pattern.pieces.size()), texts_(pattern.pieces.size() + 1)
{
    states_.resize(pattern.counters.size());
    for (std::size_t i = 0; i < pattern.pieces.size(); ++i) {
        const PatternPiece& piece = pattern.pieces[i];
        if (piece.IsLiteral()) {
            views_[i] = piece.text;
        } else if (!piece.link) {
            states_[piece.counter].piece = i;
        } else {
            states_[piece.counter].links.push_back(i);
        }
    }
    // The trailer goes with the last piece when that is text: one piece
    // less to hand over per address.
    if (!trailer.empty()) {
        std::string& last = texts_.back();
        if (!pattern.pieces.empty() && pattern.pieces.back().IsLiteral()) {
            last = pattern.pieces.back().text;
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
        for (const RangeSegment& segment : pattern.counters[c].segments)
            widest = std::max(widest, segment.width);
        s.number = NumberText(widest);
        Place(s, 0, 0);
    }
}

void AddressWalker::Seek(std::uint64_t index)
{
    // Mixed radix: the last counter is the lowest digit.
    for (std::size_t c = states_.size(); c-- > 0;) {
        const Counter& counter = pattern_.counters[c];
        std::uint64_t within = index % counter.count;
        index /= counter.count;
        std::size_t segment = 0;
        if (!counter.isList) {
            while (within >= counter.segments[segment].count) within -= counter.segments[segment++].count;
        }
        Place(states_[c], segment, within);
    }
}

bool AddressWalker::NextCarrying()
{
    for (std::size_t c = states_.size(); c-- > 0;) {
        State& s = states_[c];
        const Counter& counter = pattern_.counters[c];
        if (s.inSegment + 1 < s.segmentCount) {
            Place(s, s.segment, s.inSegment + 1);
            return true;
        }
        if (!counter.isList && s.segment + 1 < counter.segments.size()) {
            Place(s, s.segment + 1, 0);
            return true;
        }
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
    if (counter.isList) {
        s.segmentCount = counter.items.size();
        s.inPlace = false;
    } else {
        for (std::size_t i = 0; i < segment; ++i) s.index += counter.segments[i].count;
        const RangeSegment& range = counter.segments[segment];
        s.segmentCount = range.count;
        s.inPlace = range.kind == RangeSegment::Kind::Number && range.stepSize == 1;
        if (s.inPlace) {
            s.down = range.down;
            s.number.Set(range.ValueAt(inSegment), range.width);
        }
    }
    Show(s);
}

void AddressWalker::Show(State& s)
{
    const Counter& counter = pattern_.counters[s.counter];
    if (counter.isList) {
        views_[s.piece] = counter.items[s.inSegment];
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
    AppendPiece(text, pattern_, pattern_.pieces[piece], s.index);
    views_[piece] = text;
}

std::string AddressWalker::Address() const
{
    std::string address;
    for (const std::string_view piece : views_) address += piece;
    return address;
}

} // namespace quorvane
