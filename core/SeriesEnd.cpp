#include "core/SeriesEnd.h"

#include <algorithm>
#include <limits>
#include <map>

namespace quorvane {

namespace {

// The search's state. Every number asked is at least the first and at most
// `highest`, so no sum below overflows.
class Search {
public:
    Search(std::int64_t highest, std::int64_t gap, int atOnce, SeriesQuestions& questions)
        : highest_(highest), gap_(std::max<std::int64_t>(gap, 0)), atOnce_(std::max(atOnce, 1)),
          questions_(questions)
    {
    }

    std::optional<std::int64_t> Run(std::int64_t first)
    {
        std::int64_t known = first;
        if (!Ask({first}).front()) {
            const std::optional<std::int64_t> next = FoundAfter(first, highest_);
            if (!next) return std::nullopt;
            known = *next;
        }
        std::int64_t step = 1;
        for (;;) {
            const std::optional<std::int64_t> outside = Forward(known, step);
            if (!outside) break; // every number up to the highest is in the series
            known = HalveBack(known, *outside);
            if (checked_) return known;
            // The boundary, with its missing number taken on trust: when
            // the gap after it holds a number, the series has holes, and
            // from now on no missing number is trusted.
            const std::optional<std::int64_t> after = FoundAfter(known + 1, highest_);
            if (!after) return known;
            checked_ = true;
            known = *after;
            if (*outside <= known) continue;
            if (const std::optional<std::int64_t> beyond = FoundAfter(*outside, highest_)) {
                known = std::max(known, *beyond);
                continue;
            }
            return HalveBack(known, *outside);
        }
        if (questions_.OutsiderExists()) throw EveryEntryExists();
        return highest_;
    }

private:
    // Whether each number exists; only those not answered before are asked.
    std::vector<bool> Ask(const std::vector<std::int64_t>& numbers)
    {
        std::vector<std::int64_t> unknown;
        for (std::int64_t n : numbers)
            if (!answers_.contains(n)) unknown.push_back(n);
        if (!unknown.empty()) {
            const std::vector<bool> exist = questions_.Exist(unknown);
            for (std::size_t i = 0; i < unknown.size(); ++i) answers_[unknown[i]] = exist[i];
        }
        std::vector<bool> exist;
        exist.reserve(numbers.size());
        for (std::int64_t n : numbers) exist.push_back(answers_.at(n));
        return exist;
    }

    // After a round of `points` (rising, each above `known`, `known`
    // exists), taken in order: `known` becomes the last number found, and
    // the result is the first point above it that is outside the series, if
    // one is. A point
    // that is missing is outside when it is taken on trust, or when the
    // numbers of the gap after it (up to `limit`) are missing too.
    std::optional<std::int64_t> Round(const std::vector<std::int64_t>& points, std::int64_t& known,
                                      std::int64_t limit)
    {
        const std::vector<bool> exist = Ask(points);
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i] <= known) continue;
            if (exist[i]) {
                known = points[i];
                continue;
            }
            if (!checked_) return points[i];
            const std::optional<std::int64_t> after = FoundAfter(points[i], limit);
            if (!after) return points[i];
            known = *after;
        }
        return std::nullopt;
    }

    // Steps of 1, 2, 4, ... from `known` until a number is outside the
    // series; `known` becomes the last number found before it. Returns that
    // number, or nothing when every number up to the highest is inside
    // (`known` is then the highest).
    std::optional<std::int64_t> Forward(std::int64_t& known, std::int64_t& step)
    {
        while (known < highest_) {
            std::vector<std::int64_t> points;
            std::int64_t at = known;
            while (static_cast<int>(points.size()) < atOnce_ && at < highest_) {
                at = highest_ - at < step ? highest_ : at + step;
                points.push_back(at);
                step = std::min(step, std::numeric_limits<std::int64_t>::max() / 2) * 2;
            }
            if (const std::optional<std::int64_t> outside = Round(points, known, highest_)) return outside;
        }
        return std::nullopt;
    }

    // Between `known` (exists) and `outside`, to the boundary: returns the
    // number that exists right before one outside the series.
    std::int64_t HalveBack(std::int64_t known, std::int64_t outside)
    {
        while (outside - known > 1) {
            const std::int64_t span = outside - known;
            const std::int64_t parts = atOnce_ + 1;
            std::vector<std::int64_t> points;
            for (std::int64_t i = 1; i < parts; ++i) {
                const std::int64_t point = known + span / parts * i + span % parts * i / parts;
                if (point > known && point < outside && (points.empty() || point > points.back()))
                    points.push_back(point);
            }
            // The numbers from `outside` on are known to be missing.
            if (const std::optional<std::int64_t> nearer = Round(points, known, outside - 1))
                outside = *nearer;
        }
        return known;
    }

    // After `missing`: the first of the next `gap` numbers, up to `limit`,
    // that exists, if one does.
    std::optional<std::int64_t> FoundAfter(std::int64_t missing, std::int64_t limit)
    {
        if (missing >= limit) return std::nullopt;
        const std::int64_t last = limit - missing < gap_ ? limit : missing + gap_;
        // The numbers not answered yet are asked in order, as many at once
        // as allowed; the first that exists wins.
        std::vector<std::int64_t> points;
        const auto askPoints = [&]() -> std::optional<std::int64_t> {
            const std::vector<bool> exist = Ask(points);
            for (std::size_t i = 0; i < points.size(); ++i)
                if (exist[i]) return points[i];
            points.clear();
            return std::nullopt;
        };
        for (std::int64_t n = missing; n < last;) {
            ++n;
            const auto answer = answers_.find(n);
            if (answer != answers_.end() && answer->second) {
                if (const std::optional<std::int64_t> before = askPoints()) return before;
                return n;
            }
            if (answer == answers_.end()) {
                points.push_back(n);
                if (static_cast<int>(points.size()) == atOnce_)
                    if (const std::optional<std::int64_t> found = askPoints()) return found;
            }
        }
        return askPoints();
    }

    std::int64_t highest_;
    std::int64_t gap_;
    int atOnce_;
    SeriesQuestions& questions_;
    // Every missing number must have its gap asked before it counts as
    // outside the series (a hole was met).
    bool checked_ = false;
    // The answers given: a few for each step of the search, never one for
    // each number of the series.
    std::map<std::int64_t, bool> answers_;
};

// The questions about a series upside down: number n is asked as -n, so
// that its start is found as an end. Nothing stands outside it: a start at
// the lowest number is ordinary.
class Mirrored final : public SeriesQuestions {
public:
    explicit Mirrored(SeriesQuestions& questions) : questions_(questions) {}

    std::vector<bool> Exist(std::span<const std::int64_t> numbers) override
    {
        std::vector<std::int64_t> mirrored(numbers.begin(), numbers.end());
        for (std::int64_t& n : mirrored) n = -n;
        return questions_.Exist(mirrored);
    }
    bool OutsiderExists() override { return false; }

private:
    SeriesQuestions& questions_;
};

} // namespace

std::optional<std::int64_t> FindSeriesEnd(const SeriesEndSearch& search, SeriesQuestions& questions)
{
    if (search.first > search.highest) return std::nullopt;
    return Search(search.highest, search.gap, search.atOnce, questions).Run(search.first);
}

std::optional<std::int64_t> FindSeriesStart(const SeriesStartSearch& search, SeriesQuestions& questions)
{
    const std::int64_t lowest = std::max(search.lowest, std::numeric_limits<std::int64_t>::min() + 1);
    if (search.from < lowest) return std::nullopt;
    Mirrored mirrored(questions);
    const std::optional<std::int64_t> start =
        Search(-lowest, search.gap, search.atOnce, mirrored).Run(-search.from);
    if (!start) return std::nullopt;
    return -*start;
}

} // namespace quorvane
