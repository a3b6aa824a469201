// One run that asks the server: --last=auto and open ranges find where a
// series ends (the search itself is core/SeriesEnd's), --check keeps only
// the addresses that exist. It knows addresses and answers, not the command
// line that asked for them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "cli/CheckProgress.h"
#include "cli/ListPipeline.h"
#include "cli/NetworkOptions.h"
#include "net/Checker.h"

namespace quorvane::cli {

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

/// The checker, what it said so far, and the progress on standard error.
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

    CheckProgress& Progress() { return progress_; }

private:
    NetworkOptions options_;
    std::unique_ptr<net::AddressChecker> checker_;
    CheckProgress progress_;
    // Answers already given, by address.
    std::unordered_map<std::string, net::Answer> known_;
};

/// The settings of the checker for these options.
net::CheckSettings SettingsFor(const NetworkOptions& options);

} // namespace quorvane::cli
