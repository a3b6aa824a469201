// Where a numbered series ends, found without asking about every number
// (quorvane-list --last=auto). It knows nothing of addresses or of HTTP: it
// asks a judge whether numbers exist, so that it serves any list whose
// addresses are made from one number.
//
// The search, from a number known to exist:
//   1. forward in doubling steps (1, 2, 4, ... past it) until a number is
//      missing;
//   2. halving back between the last number found and that missing one, to
//      the boundary: a number that exists followed by one that is missing;
//   3. confirming that the `gap` numbers after that missing one are missing
//      too. Where one of them exists, the search goes on from it with steps
//      of 1 again.
// So a hole of up to `gap` missing numbers is stepped over, and the end is a
// number that exists followed by `gap` + 1 missing ones. A longer hole may
// end the search before it, unless a step happens to land beyond it. In a
// series without holes this takes about 2 log2(n) + gap questions.
//
// With more than one question allowed at a time, each round asks several
// at once: the next doubling steps, points that split the range into equal
// parts, the numbers of the gap. The answer is the same whatever the number
// at once, as long as no hole is longer than `gap`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvane::cli {

class NumberJudge {
public:
    virtual ~NumberJudge() = default;
    /// Whether each of `numbers` exists, in their order. Throws when one
    /// cannot be judged, which ends the search.
    virtual std::vector<bool> Exist(std::span<const std::int64_t> numbers) = 0;
};

struct SeriesEndSearch {
    std::int64_t first = 1;
    /// The highest number a series may have.
    std::int64_t highest = INT32_MAX;
    /// The longest hole stepped over.
    std::int64_t gap = 3;
    /// Numbers asked about at once, at least 1.
    int atOnce = 1;
};

/// The last number of the series that begins at or after `first`: empty when
/// neither `first` nor any of the `gap` numbers after it exists.
std::optional<std::int64_t> FindSeriesEnd(const SeriesEndSearch& search, NumberJudge& judge);

} // namespace quorvane::cli
