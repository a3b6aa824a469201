#include "cli/PatternSource.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cli/CheckedRun.h"
#include "core/PatternValues.h"

namespace quorvane::cli {

namespace {

// The ends of the (first) open range of `pattern`, at each combination of
// the ranges and lists before it, the open ranges after it at their first
// values: for each combination where its series has addresses, how many
// values it takes. Throws SeriesEndError.
std::vector<std::pair<std::uint64_t, std::uint64_t>> FindEnds(const Pattern& pattern, CheckedRun& run)
{
    const RangeSegment& open = pattern.counters[*pattern.openCounter].AsRange()->segments.front();
    const auto highest = static_cast<std::int64_t>(std::min<std::uint64_t>(open.count - 1, INT64_MAX));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ends;
    for (std::uint64_t combination = 0; combination < pattern.count; ++combination) {
        const auto addressOf = [&](std::int64_t index) {
            return OpenRangeAddress(pattern, combination, static_cast<std::uint64_t>(index));
        };
        const auto value = [&](std::int64_t index) {
            return OpenRangeValue(pattern, static_cast<std::uint64_t>(index));
        };
        const NumberSeries series{
            addressOf, addressOf, value,
            [&] { return OpenRangeAddress(pattern, combination, static_cast<std::uint64_t>(highest), "0"); }};
        if (const std::optional<std::int64_t> last = run.FindLastNumber(series, 0, highest))
            ends.emplace_back(combination, static_cast<std::uint64_t>(*last) + 1);
    }
    return ends;
}

// Appends to `out` the entries that `entry` stands for once its open ranges
// end: with open ranges inside others (ch[01-]/p[001-]), the outer ones end
// first, each inner one is then looked for at each of their values.
void ResolveOpenRanges(const PatternList::Entry& entry, CheckedRun& run, std::vector<PatternList::Entry>& out)
{
    const Pattern& pattern = entry.pattern;
    if (!pattern.openCounter) {
        out.push_back(entry);
        return;
    }
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> ends = FindEnds(pattern, run);
    if (*pattern.openCounter + 1 == pattern.counters.size()) {
        out.push_back(entry);
        out.back().ends = ends;
        return;
    }
    for (const auto& [combination, count] : ends) {
        PatternList::Entry inner{CloseOpenRange(pattern, combination, count), entry.name, {}};
        ResolveOpenRanges(inner, run, out);
    }
}

// Finds where the open ranges of `list` end, each at every combination of
// the ranges and lists before it; NotMade when one cannot be found (said on
// standard error).
ListOutcome FindOpenEnds(PatternList& list, CheckedRun& run)
{
    std::vector<PatternList::Entry> resolved;
    try {
        for (const PatternList::Entry& entry : list.entries) ResolveOpenRanges(entry, run, resolved);
    } catch (const SeriesEndError& error) {
        run.Progress().Say(error.what());
        return ListOutcome::NotMade;
    }
    list.entries = std::move(resolved);
    return ListOutcome::Complete;
}

// The patterns as the source of a list.
class PatternListSource final : public ListSource {
public:
    explicit PatternListSource(PatternList& list) : list_(list) {}
    bool HasEndsToFind() const override { return list_.HasOpenRanges(); }
    ListOutcome FindEnds(CheckedRun& run) override { return FindOpenEnds(list_, run); }
    std::string Header() const override { return ListHeader(list_); }
    std::unique_ptr<EntrySource> Entries() const override { return std::make_unique<PatternEntries>(list_); }
    void PutAll(FdWriter& writer) const override { PutPatternEntries(list_, writer); }
    std::uint64_t Count() const override { return list_.Count(); }

private:
    PatternList& list_;
};

} // namespace

std::unique_ptr<ListSource> PatternSource(PatternList& list)
{
    return std::make_unique<PatternListSource>(list);
}

} // namespace quorvane::cli
