// The list with the server's answers in it: --last=auto finds where a series
// ends, --check keeps only the addresses that exist. Whatever makes the
// addresses (the options, --like, patterns) hands them over as entries: the
// address to ask about and the text to write for it in the chosen format;
// what is kept goes to a sink, which writes it or only counts it (--count).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cli/Arguments.h"
#include "cli/CheckProgress.h"
#include "cli/FdWriter.h"
#include "cli/NetworkOptions.h"
#include "net/Checker.h"

namespace quorvane::cli {

struct ListEntry {
    std::string address;
    /// Written when the address is kept: its line (or lines) in the format,
    /// line ends included.
    std::string text;
};

class EntrySource {
public:
    virtual ~EntrySource() = default;
    /// The next entry, or false at the end of the list.
    virtual bool Next(ListEntry& entry) = 0;
    /// How many entries there are, when that is known.
    virtual std::optional<std::uint64_t> Count() const = 0;
};

class EntrySink {
public:
    virtual ~EntrySink() = default;
    /// The progress line of the run, which the sink may have to make room
    /// for; null when the run is over (see Watching).
    virtual void Watch(CheckProgress*) {}
    /// What the format writes before the first entry, once the list will be made.
    virtual void Begin(std::string_view) {}
    virtual void Keep(const ListEntry& entry) = 0;
    /// After a round of answers: what is kept so far may go out.
    virtual void Flush() {}
};

/// Writes what is kept, each round at once, to a downloader that reads the
/// list as it comes; makes room on a terminal that shows the progress too.
class WritingSink final : public EntrySink {
public:
    explicit WritingSink(FdWriter& out) : out_(out) {}
    void Watch(CheckProgress* progress) override { progress_ = progress; }
    void Begin(std::string_view header) override { out_.Put(header); }
    void Keep(const ListEntry& entry) override { out_.Put(entry.text); }
    void Flush() override
    {
        if (progress_ != nullptr) progress_->BeforeOutput();
        out_.Flush();
    }

private:
    FdWriter& out_;
    CheckProgress* progress_ = nullptr;
};

/// Shows a sink the progress line of a run for as long as it lives: the run
/// (and its line) ends before the sink, which must then forget it.
class Watching {
public:
    Watching(EntrySink& sink, CheckProgress& progress) : sink_(sink) { sink_.Watch(&progress); }
    ~Watching() { sink_.Watch(nullptr); }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

private:
    EntrySink& sink_;
};

/// Counts what is kept (--count).
class CountingSink final : public EntrySink {
public:
    void Keep(const ListEntry&) override { ++count_; }
    std::uint64_t Count() const { return count_; }

private:
    std::uint64_t count_ = 0;
};

/// Where a series starts or ends cannot be found: an address could not be
/// judged, or the server answers every address.
class SeriesEndError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A series whose entries are made from one number.
struct NumberSeries {
    /// The address of the entry with number n.
    std::function<std::string(std::int64_t)> address;
    /// The entry with number n, for what is said of the outcome.
    std::function<std::string(std::int64_t)> shown;
    /// Number n as the series writes it, for the progress ("005").
    std::function<std::string(std::int64_t)> value;
    /// An address that cannot be in the series: past the highest number it
    /// may have, or with a name none of its entries has.
    std::function<std::string()> outsider;
};

enum class ListOutcome {
    /// Every address asked about got a definite answer.
    Complete,
    /// Made, but some addresses could not be judged and were left out.
    SomeNotJudged,
    /// Nothing may replace an old list: the end of a series was not found.
    NotMade,
};

/// One run that asks the server: the checker, what it said so far, and the
/// progress on standard error.
class CheckedRun {
public:
    /// Loads the network module on first use; throws std::runtime_error
    /// with one line naming what is missing when it cannot.
    explicit CheckedRun(const NetworkOptions& options);

    /// The last number of `series`, from `first` to at most `highest`: empty
    /// when neither `first` nor any of the `gap` numbers after it exists.
    /// Says the outcome in one line. Throws SeriesEndError when an address
    /// gets no definite answer, or the server answers every address.
    std::optional<std::int64_t> FindLastNumber(const NumberSeries& series, std::int64_t first,
                                               std::int64_t highest);
    /// The first number of `series`, searched downwards from `from` (asked
    /// first) to at least `lowest`: empty when neither `from` nor any of the
    /// `gap` numbers below it exists. Says the outcome in one line. Throws
    /// SeriesEndError when an address gets no definite answer.
    std::optional<std::int64_t> FindFirstNumber(const NumberSeries& series, std::int64_t from,
                                                std::int64_t lowest);
    /// Whether `address` was found to exist in this run.
    bool FoundToExist(const std::string& address) const;

    /// Hands the entries whose addresses exist to `sink`, in the order of
    /// the list, each as soon as every entry before it is answered; says
    /// each address not judged, and closes with a summary. Addresses asked
    /// before in this run are not asked again.
    ListOutcome KeepExisting(EntrySource& entries, EntrySink& sink);

    /// The list of the options or --like: from the first number to the last,
    /// or to the end found with --last=auto; checked with --check.
    ListOutcome Numbered(const Invocation& invocation, std::string_view lineEnd, EntrySink& sink);

    CheckProgress& Progress() { return progress_; }

private:
    NetworkOptions options_;
    std::unique_ptr<net::AddressChecker> checker_;
    CheckProgress progress_;
    // Answers already given, by address.
    std::unordered_map<std::string, net::Answer> known_;
};

/// What a list is made from: the options or --like, or patterns. Once the
/// ends of its series are found, it hands out its entries, and counts them
/// by arithmetic, never by walking them.
class ListSource {
public:
    virtual ~ListSource() = default;
    /// Finds the ends its series still need, asking the server. NotMade when
    /// one cannot be found (said on standard error).
    virtual ListOutcome FindEnds(CheckedRun& run) = 0;
    /// Whether its search found that no address of it exists: then there is
    /// nothing to check either.
    virtual bool FoundNone() const { return false; }
    /// What the format writes before the first entry.
    virtual std::string Header() const { return {}; }
    /// The entries, in the list's order; the source must outlive them.
    virtual std::unique_ptr<EntrySource> Entries() const = 0;
    /// How many entries there are. Throws std::overflow_error past
    /// 18446744073709551615.
    virtual std::uint64_t Count() const = 0;
};

/// The list of the options or --like: from the first number, or the start
/// that --first=auto finds, to the last, or to the end that --last=auto
/// finds.
std::unique_ptr<ListSource> NumberedSource(const Invocation& invocation);

/// The list of `source` made with the server's answers, into `sink`: the
/// ends of its series found first, then each address checked (`check`), or
/// every entry handed on.
ListOutcome MakeList(ListSource& source, CheckedRun& run, EntrySink& sink, bool check);

/// The settings of the checker for these options.
net::CheckSettings SettingsFor(const NetworkOptions& options);

} // namespace quorvane::cli
