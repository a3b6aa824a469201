// The one way every list of quorvane-list takes: a source (the numbered
// lines of the options or --like, or patterns) finds the ends of its series
// where it has open ones, its entries are checked against the server where
// --check asks for it, and what is kept goes to the sink main() chose once:
// standard output, a file, or a count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::cli {

class CheckedRun;
class CheckProgress;
class FdWriter;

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

enum class ListOutcome {
    /// Every address asked about got a definite answer.
    Complete,
    /// Made, but some addresses could not be judged and were left out.
    SomeNotJudged,
    /// Nothing may replace an old list: the end of a series was not found.
    NotMade,
};

/// What a list is made from: the options or --like, or patterns. Once the
/// ends of its series are found, it hands out its entries, and counts them
/// by arithmetic, never by walking them.
class ListSource {
public:
    virtual ~ListSource() = default;
    /// Whether it has series whose start or end only the server can tell.
    virtual bool HasEndsToFind() const = 0;
    /// Finds those ends, asking the server. NotMade when one cannot be found
    /// (said on standard error).
    virtual ListOutcome FindEnds(CheckedRun& run) = 0;
    /// Whether its search found that no address of it exists: then there is
    /// nothing to check or write, not even the format's header.
    virtual bool FoundNone() const { return false; }
    /// What the format writes before the first entry.
    virtual std::string Header() const { return {}; }
    /// The entries, in the list's order; the source must outlive them.
    virtual std::unique_ptr<EntrySource> Entries() const = 0;
    /// Writes the text of every entry, header left out, by the quickest way
    /// there is; errors of the writer leave as they come.
    virtual void PutAll(FdWriter& writer) const = 0;
    /// How many entries there are. Throws std::overflow_error past
    /// 18446744073709551615.
    virtual std::uint64_t Count() const = 0;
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
    /// Keeps every entry of `source`, unchecked.
    virtual void KeepAll(const ListSource& source);
    /// After a round of answers: what is kept so far may go out.
    virtual void Flush() {}
};

/// Makes the list of `source` into `sink`: the ends of its series found
/// first, then each address checked (`check`), or every entry kept. `run`
/// asks the server; it may be null only when neither is needed.
ListOutcome MakeList(ListSource& source, CheckedRun* run, EntrySink& sink, bool check);

} // namespace quorvane::cli
