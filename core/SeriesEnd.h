// Where a numbered series starts and ends, found without asking about every
// number (quorvane-list --last=auto, --first=auto, open ranges). It knows
// nothing of addresses or of servers: it asks SeriesQuestions whether
// numbers exist, so that it serves any list whose entries are made from one
// number.
//
// A number counts as inside the series when it exists or one of the `gap`
// numbers after it does: a hole of up to `gap` missing numbers is stepped
// over, and the end is a number that exists followed by `gap` + 1 missing
// ones. The search, from the first number:
//   1. forward in doubling steps (1, 2, 4, ... past the last number found)
//      until a number is outside the series;
//   2. halving back between the last number found and that one, to the
//      boundary: a number that exists followed by one that is outside.
// As long as no missing number has been met with an existing one within the
// gap after it, a missing number is taken as outside at once, so that a
// series without holes takes about 2 log2(n) + gap questions. Once a hole
// is met, each missing number is outside only when the `gap` numbers after
// it are missing too (asked until one exists): about (gap + 1) log2(n)
// questions, whatever the holes, and the answers kept are only those asked.
// A hole longer than `gap` may end the search before it, unless a step
// happens to land beyond it.
//
// Where every number up to the highest seems to exist, an entry that cannot
// be in the series is asked about as well: when it exists too, whoever
// answers says yes to everything and the end cannot be told.
//
// With more than one question allowed at a time, each round asks several
// at once: the next doubling steps, points that split the range into equal
// parts, the numbers of the gap. The answer is the same whatever the number
// at once, as long as no hole is longer than `gap`.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace quorvane {

class SeriesQuestions {
public:
    virtual ~SeriesQuestions() = default;
    /// Whether each of `numbers` exists, in their order. Throws when one
    /// cannot be judged, which ends the search.
    virtual std::vector<bool> Exist(std::span<const std::int64_t> numbers) = 0;
    /// Whether an entry that cannot be in the series exists: one past the
    /// highest number it may have, or with a name no entry of it has.
    virtual bool OutsiderExists() = 0;
};

/// Every number up to the highest exists, and so does an entry that cannot
/// be in the series: where the series ends cannot be told.
class EveryEntryExists : public std::runtime_error {
public:
    EveryEntryExists() : std::runtime_error("every entry asked about exists, even one outside the series") {}
};

struct SeriesEndSearch {
    /// Where the search starts: the first number of the series, or one
    /// known to be in it.
    std::int64_t first = 1;
    /// The highest number a series may have.
    std::int64_t highest = INT32_MAX;
    /// The longest hole stepped over.
    std::int64_t gap = 3;
    /// Numbers asked about at once, at least 1.
    int atOnce = 1;
};

/// The last number of the series that begins at or after `first`: empty when
/// neither `first` nor any of the `gap` numbers after it exists. Throws
/// EveryEntryExists, and whatever the questions throw.
std::optional<std::int64_t> FindSeriesEnd(const SeriesEndSearch& search, SeriesQuestions& questions);

struct SeriesStartSearch {
    /// Where the search starts (asked first): a number of the series.
    std::int64_t from = 1;
    /// The lowest number a series may have; above INT64_MIN.
    std::int64_t lowest = 0;
    std::int64_t gap = 3;
    int atOnce = 1;
};

/// The first number of the series that reaches `from`, found downwards as
/// the end is found upwards: empty when neither `from` nor any of the `gap`
/// numbers below it exists. A start at the lowest number is an ordinary
/// one: nothing outside the series is asked about.
std::optional<std::int64_t> FindSeriesStart(const SeriesStartSearch& search, SeriesQuestions& questions);

} // namespace quorvane
