/*
 * Finds where an index over a whole range falls among its segments, and which layout a piece's
 * date is written in.
 */
#include "core/PatternModel.h"

namespace quorvane {

// In [1-5,16,20-65], index 6 loses 5, then 1: segment 2, step 0.
SegmentStep Locate(const Range& range, std::uint64_t index)
{
    std::size_t segment = 0;
    while (index >= range.segments[segment].count) index -= range.segments[segment++].count;
    return {segment, index};
}

std::string_view LayoutOf(const Pattern& pattern, const PatternPiece& piece)
{
    if (const LinkPiece* link = piece.Link(); link != nullptr && link->layout) return *link->layout;
    const std::optional<std::size_t> counter = piece.CounterIndex();
    if (!counter) return {};
    const Range* range = pattern.counters[*counter].AsRange();
    return range != nullptr ? std::string_view(range->layout) : std::string_view();
}

} // namespace quorvane
