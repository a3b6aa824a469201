// Walks the addresses of a pattern in order, one at a time, in constant
// memory: its ranges and lists are stepped like the wheels of an odometer,
// the last one fastest, and only the texts of the values that changed are
// made again. A number stepped by one is changed in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/DecimalCounter.h"
#include "core/PatternModel.h"

namespace quorvane {

class AddressWalker {
public:
    /// At the first address. The pattern must outlive the walker. A
    /// `trailer` (a line end) follows every address, in Put and Address.
    explicit AddressWalker(const Pattern& pattern, std::string_view trailer = {});
    // Its views point into its own texts.
    AddressWalker(const AddressWalker&) = delete;
    AddressWalker& operator=(const AddressWalker&) = delete;

    /// Moves to the address at `index` (0-based) of the pattern's list;
    /// `index` must be below pattern.count.
    void Seek(std::uint64_t index);

    /// Moves to the next address; false, and no move, after the last.
    bool Next()
    {
        if (!states_.empty()) {
            State& s = states_.back();
            if (s.inPlace && s.inSegment + 1 < s.segmentCount) {
                ++s.inSegment;
                ++s.index;
                if (s.down) {
                    s.number.Down();
                } else {
                    s.number.Up();
                }
                views_[s.piece] = s.number.Text();
                if (s.links.empty()) return true;
                ShowLinks(s);
                return true;
            }
        }
        return NextCarrying();
    }

    /// Hands the pieces of the address to `sink` in order (sink.Put(text)).
    template <class Sink>
    void Put(Sink& sink) const
    {
        for (const std::string_view piece : views_) sink.Put(piece);
    }

    /// The address as one text.
    std::string Address() const;

    /// The index (0-based, over all its segments) of the present value of
    /// counter `counter` (0-based: #1 is 0).
    std::uint64_t ValueIndex(std::size_t counter) const { return states_[counter].index; }

    /// The text of a piece of the address at present.
    std::string_view PieceText(std::size_t piece) const { return views_[piece]; }

private:
    struct State {
        std::size_t counter = 0;
        std::size_t piece = 0;          // where the counter stands in the address
        std::vector<std::size_t> links; // the pieces that link to it
        std::size_t segment = 0;
        std::uint64_t inSegment = 0;
        std::uint64_t segmentCount = 1;
        std::uint64_t index = 0;
        // A number range stepped by one: its text kept in `number`.
        bool inPlace = false;
        bool down = false;
        DecimalCounter number;
    };

    bool NextCarrying();
    void Place(State& s, std::size_t segment, std::uint64_t inSegment);
    void Show(State& s);
    void ShowLinks(const State& s);
    void MakeText(std::size_t piece, const State& s);

    const Pattern& pattern_;
    std::vector<State> states_;
    std::vector<std::string_view> views_;
    std::vector<std::string> texts_; // per piece, for values made afresh
};

/// Writes every address of `pattern`, each followed by `lineEnd`, to `sink`
/// (sink.Put(text)).
template <class Sink>
void WriteAddresses(const Pattern& pattern, Sink& sink, std::string_view lineEnd)
{
    AddressWalker walker(pattern, lineEnd);
    do {
        walker.Put(sink);
    } while (walker.Next());
}

} // namespace quorvane
