#include "cli/SeriesEnd.h"

#include <algorithm>
#include <limits>
#include <map>

namespace quorvane::cli {

namespace {

// The search's state: `known` exists; every number asked is above it and at
// most `highest`, so no sum below overflows.
class Search {
public:
    Search(const SeriesEndSearch& search, NumberJudge& judge)
        : highest_(search.highest), gap_(std::max<std::int64_t>(search.gap, 0)),
          atOnce_(std::max(search.atOnce, 1)), judge_(judge)
    {
    }

    std::optional<std::int64_t> Run(std::int64_t first)
    {
        std::int64_t known = first;
        if (!Ask({first}).front()) {
            const std::optional<std::int64_t> next = AfterHole(first);
            if (!next) return std::nullopt;
            known = *next;
        }
        for (;;) {
            if (known == highest_) return known;
            const std::int64_t missing = Forward(known);
            if (known == highest_) return known; // every number up to the highest exists
            known = HalveBack(known, missing);
            const std::optional<std::int64_t> next = AfterHole(known + 1);
            if (!next) return known;
            known = *next;
        }
    }

private:
    // Whether each number exists; the judge is asked only about those not
    // answered before.
    std::vector<bool> Ask(const std::vector<std::int64_t>& numbers)
    {
        std::vector<std::int64_t> unknown;
        for (std::int64_t n : numbers)
            if (!answers_.contains(n)) unknown.push_back(n);
        if (!unknown.empty()) {
            const std::vector<bool> exist = judge_.Exist(unknown);
            for (std::size_t i = 0; i < unknown.size(); ++i) answers_[unknown[i]] = exist[i];
        }
        std::vector<bool> exist;
        exist.reserve(numbers.size());
        for (std::int64_t n : numbers) exist.push_back(answers_.at(n));
        return exist;
    }

    // Steps of 1, 2, 4, ... from `known` until a number is missing; `known`
    // becomes the last number found before it. Returns the missing number.
    std::int64_t Forward(std::int64_t& known)
    {
        std::int64_t step = 1;
        for (;;) {
            std::vector<std::int64_t> points;
            std::int64_t at = known;
            while (static_cast<int>(points.size()) < atOnce_ && at < highest_) {
                at = highest_ - at < step ? highest_ : at + step;
                points.push_back(at);
                step = std::min(step, std::numeric_limits<std::int64_t>::max() / 2) * 2;
            }
            const std::vector<bool> exist = Ask(points);
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (!exist[i]) return points[i];
                known = points[i];
            }
            // Every point exists, up to the highest number there may be.
            if (known == highest_) return highest_;
        }
    }

    // Between `known` (exists) and `missing`, to the boundary: returns the
    // number that exists right before a missing one.
    std::int64_t HalveBack(std::int64_t known, std::int64_t missing)
    {
        while (missing - known > 1) {
            const std::int64_t span = missing - known;
            const std::int64_t parts = atOnce_ + 1;
            std::vector<std::int64_t> points;
            for (std::int64_t i = 1; i < parts; ++i) {
                const std::int64_t point = known + span / parts * i + span % parts * i / parts;
                if (point > known && point < missing && (points.empty() || point > points.back()))
                    points.push_back(point);
            }
            const std::vector<bool> exist = Ask(points);
            std::int64_t newMissing = missing;
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (!exist[i]) {
                    newMissing = points[i];
                    break;
                }
                known = points[i];
            }
            missing = newMissing;
        }
        return known;
    }

    // After `missing`: the first number of the next `gap` that exists, if
    // one does.
    std::optional<std::int64_t> AfterHole(std::int64_t missing)
    {
        if (missing >= highest_) return std::nullopt;
        const std::int64_t last = highest_ - missing < gap_ ? highest_ : missing + gap_;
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
            const auto known = answers_.find(n);
            if (known != answers_.end() && known->second) {
                if (const std::optional<std::int64_t> before = askPoints()) return before;
                return n;
            }
            if (known == answers_.end()) {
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
    NumberJudge& judge_;
    std::map<std::int64_t, bool> answers_;
};

} // namespace

std::optional<std::int64_t> FindSeriesEnd(const SeriesEndSearch& search, NumberJudge& judge)
{
    if (search.first > search.highest) return std::nullopt;
    return Search(search, judge).Run(search.first);
}

} // namespace quorvane::cli
