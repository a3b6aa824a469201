/*
 * Keeps one checker and one map of answers for a whole run, so that what the search for a series'
 * ends has learned serves the check of the list too. The searches hand a ServerQuestions to the
 * algorithms of core/SeriesEnd.h; it asks in batches and stores the answers by address.
 * KeepExisting looks in that map before it queues a request. Search and check give tags of
 * different meaning to the same checker, so each has to collect what it queued before the other
 * starts.
 */
#include "cli/CheckedRun.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/SeriesEnd.h"
#include "core/Version.h"
#include "net/Loader.h"

namespace quorvane::cli {

namespace {

using net::Answer;
using net::Verdict;

// Entries read ahead of the first one not yet answered: enough to keep 16
// requests busy behind a slow one, and a bound on memory.
constexpr std::size_t kReadAhead = 4096;

// Asks the server about the numbers of a series for the search of its ends.
class ServerQuestions final : public SeriesQuestions {
public:
    /// `downwards`: the start is looked for.
    ServerQuestions(const NumberSeries& series, net::AddressChecker& checker, CheckProgress& progress,
                    std::unordered_map<std::string, Answer>& known, bool downwards = false)
        : series_(series), checker_(checker), progress_(progress), known_(known), downwards_(downwards)
    {
    }

    // The result matches `numbers` one for one. An address not judged makes Ask throw before
    // farthest_ or the progress changes, so false is a definite no, an HTML page in place of a
    // file included.
    std::vector<bool> Exist(std::span<const std::int64_t> numbers) override
    {
        std::vector<std::string> addresses;
        addresses.reserve(numbers.size());
        for (const std::int64_t n : numbers) addresses.push_back(series_.address(n));
        const std::vector<const Answer*> answers = Ask(addresses);
        std::vector<bool> exist;
        exist.reserve(numbers.size());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            exist.push_back(answers[i]->verdict == Verdict::Exists);
            // The mark moves only in the search's direction: with 8 known to exist, a later 6
            // leaves it at 8 going up, but takes it to 6 going down.
            if (exist.back() &&
                (!farthest_ || (downwards_ ? numbers[i] < *farthest_ : numbers[i] > *farthest_)))
                farthest_ = numbers[i];
        }
        progress_.Searching(farthest_ ? std::optional(series_.value(*farthest_)) : std::nullopt,
                            checker_.Requests(), downwards_);
        return exist;
    }

    bool OutsiderExists() override
    {
        // Kept before it is asked about, because FindLastNumber names it when the search ends in
        // EveryEntryExists.
        outsider_ = series_.outsider();
        return Ask({outsider_}).front()->verdict == Verdict::Exists;
    }

    /// The address that cannot be in the series, once asked.
    const std::string& Outsider() const { return outsider_; }

private:
    // The answers for `addresses`, each asked unless it was before in this
    // run. Throws SeriesEndError for one that is not judged.
    std::vector<const Answer*> Ask(const std::vector<std::string>& addresses)
    {
        // The tag is the index in `addresses`, by which the loop below files each answer under its
        // address.
        for (std::size_t i = 0; i < addresses.size(); ++i)
            if (!known_.contains(addresses[i])) checker_.Add(i, addresses[i]);
        // The whole batch must be in before at() reads it. Answers not judged are stored as well,
        // so asking for such an address again throws without a new request.
        while (checker_.Pending() > 0)
            for (auto& [tag, answer] : checker_.Collect()) known_[addresses[tag]] = std::move(answer);
        std::vector<const Answer*> answers;
        answers.reserve(addresses.size());
        for (const std::string& address : addresses) {
            const Answer& answer = known_.at(address);
            if (answer.verdict == Verdict::NotJudged)
                throw SeriesEndError(std::string("cannot find the ") + (downwards_ ? "start" : "end") +
                                     " of the series: " + address + ": " + answer.reason);
            // A pointer into known_ outlives later insertions, since unordered_map never moves its
            // elements; erasing one would leave it dangling.
            answers.push_back(&answer);
        }
        return answers;
    }

    const NumberSeries& series_;
    net::AddressChecker& checker_;
    CheckProgress& progress_;
    std::unordered_map<std::string, Answer>& known_;
    bool downwards_;
    // The number farthest in the search's direction known to exist.
    std::optional<std::int64_t> farthest_;
    std::string outsider_;
};

// One entry of the list on its way: read, asked about, answered.
struct Slot {
    ListEntry entry;
    std::optional<Answer> answer;
};

} // namespace

net::CheckSettings SettingsFor(const NetworkOptions& options)
{
    net::CheckSettings settings = options.settings;
    // Only an absent user agent gets the default; one given as an empty text stays empty.
    settings.userAgent = options.request.userAgent.value_or(std::string("quorvane-list/") + kVersion);
    settings.referer = options.request.referer.value_or("");
    settings.headers = options.request.headers;
    return settings;
}

CheckedRun::CheckedRun(const NetworkOptions& options)
    : options_(options), checker_(net::OpenAddressChecker(SettingsFor(options)))
{
    // The callback holds `this`, so the run must stay where it was built. The CheckProgress
    // member, which can be neither copied nor moved, makes sure of it.
    checker_->OnPause([this](const net::Pause& pause) {
        progress_.Paused(pause.address, static_cast<int>(pause.status), pause.seconds, pause.asked);
    });
}

std::optional<std::int64_t> CheckedRun::FindLastNumber(const NumberSeries& series, std::int64_t first,
                                                       std::int64_t highest)
{
    ServerQuestions questions(series, *checker_, progress_, known_);
    // Requests() counts for the whole run; the difference is this search's share: 12 before and 19
    // after are said as "7 requests".
    const std::uint64_t before = checker_->Requests();
    std::optional<std::int64_t> last;
    try {
        last =
            FindSeriesEnd(SeriesEndSearch{first, highest, options_.gap, options_.settings.jobs}, questions);
    } catch (const EveryEntryExists&) {
        throw SeriesEndError("cannot tell where the series ends: the server answers every address, even " +
                             questions.Outsider() + ", which cannot be in the series");
    }
    const std::string requests = " (" + Counted(checker_->Requests() - before, "request", "requests") + ")";
    if (last) {
        progress_.Say("the series ends at " + series.shown(*last) + requests);
    } else {
        // The gap is cut to the range before it is added: from 1 with a gap of 10 the message ends
        // at 11, but at 5 when `highest` is 5.
        progress_.Say("no address of the series exists from " + series.shown(first) + " to " +
                      series.shown(first + std::min<std::int64_t>(options_.gap, highest - first)) + requests);
    }
    return last;
}

std::optional<std::int64_t> CheckedRun::FindFirstNumber(const NumberSeries& series, std::int64_t from,
                                                        std::int64_t lowest)
{
    ServerQuestions questions(series, *checker_, progress_, known_, true);
    const std::uint64_t before = checker_->Requests();
    const std::optional<std::int64_t> start =
        FindSeriesStart(SeriesStartSearch{from, lowest, options_.gap, options_.settings.jobs}, questions);
    const std::string requests = " (" + Counted(checker_->Requests() - before, "request", "requests") + ")";
    if (start) {
        progress_.Say("the series starts at " + series.shown(*start) + requests);
    } else {
        // The lower number is said first, though the search went down: from 50 with a gap of 10 it
        // reads 40 to 50, and from 5 with `lowest` 1 it reads 1 to 5.
        progress_.Say("no address of the series exists from " +
                      series.shown(from - std::min<std::int64_t>(options_.gap, from - lowest)) + " to " +
                      series.shown(from) + requests);
    }
    return start;
}

// Reads the stored answers and asks nothing: an address never asked about gives false, just as a
// missing one does.
bool CheckedRun::FoundToExist(const std::string& address) const
{
    const auto answer = known_.find(address);
    return answer != known_.end() && answer->second.verdict == Verdict::Exists;
}

// Slides a window of slots over the list: fill it, hand on the answered entries at its front, then
// wait for more answers. An empty list still gets its summary and counts as Complete.
ListOutcome CheckedRun::KeepExisting(EntrySource& entries, EntrySink& sink)
{
    const std::optional<std::uint64_t> total = entries.Count();
    CheckCounts counts;
    std::deque<Slot> slots; // from the first entry not yet handed on
    std::uint64_t head = 0; // the tag of slots.front()
    bool more = true;
    for (;;) {
        while (more && slots.size() < kReadAhead) {
            Slot slot;
            if (!entries.Next(slot.entry)) {
                more = false;
                break;
            }
            const auto answer = known_.find(slot.entry.address);
            if (answer != known_.end()) {
                slot.answer = answer->second;
            } else {
                // The tag is the entry's position in the list, taken before the slot is pushed:
                // with head 100 and three slots it is 103.
                checker_->Add(head + slots.size(), slot.entry.address);
            }
            slots.push_back(std::move(slot));
        }

        bool kept = false;
        // Stops at the first entry without an answer, even if later ones have theirs; this keeps
        // the list's order.
        while (!slots.empty() && slots.front().answer) {
            const Slot& slot = slots.front();
            ++counts.checked;
            switch (slot.answer->verdict) {
            case Verdict::Exists:
                ++counts.found;
                sink.Keep(slot.entry);
                kept = true;
                break;
            case Verdict::Missing:
                ++counts.missing;
                break;
            case Verdict::HtmlInPlaceOfFile:
                ++counts.htmlInPlaceOfFile;
                break;
            case Verdict::NotJudged:
                ++counts.notJudged;
                progress_.Say(slot.entry.address + ": " + slot.answer->reason);
                break;
            }
            // Ends the life of `slot`. head must rise with each pop, or later answers would land
            // in the wrong slots.
            slots.pop_front();
            ++head;
        }
        // What is found goes out at once, to a downloader reading the list.
        if (kept) sink.Flush();
        // The first call comes before any Collect, so its counts hold just the leading entries
        // answered by an earlier search. Coming after Flush, it can also redraw the line that made
        // room for output.
        progress_.Checking(counts, total);
        // An empty window alone is not the end: 4096 entries with stored answers can empty it
        // while more are still to be read.
        if (slots.empty() && !more) break;

        // Tag 103 goes to index 1 once head is 102. A slot leaves only when answered, so a tag
        // still awaited is never below head.
        for (auto& [tag, answer] : checker_->Collect()) slots[tag - head].answer = std::move(answer);
    }
    // The requests of the whole run: those of the search for a series' end too.
    progress_.CheckSummary(counts, checker_->Requests());
    return counts.notJudged == 0 ? ListOutcome::Complete : ListOutcome::SomeNotJudged;
}

} // namespace quorvane::cli
