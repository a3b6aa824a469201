// The lists that quorvane-list writes from patterns: plain, one address a
// line; an input file for aria2c -i; a config file for curl -K; with a file
// name for each address (--name) in the last two.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "cli/ListPipeline.h"
#include "core/PatternModel.h"

namespace quorvane::cli {

class FdWriter;

/// A pattern or name template that cannot be used: the message, the text
/// and the place in it.
class PatternUsageError : public std::runtime_error {
public:
    PatternUsageError(const std::string& message, std::string text, std::size_t position)
        : std::runtime_error(message), text_(std::move(text)), position_(position)
    {
    }
    /// The message, then the text with a caret under the place, each line
    /// ended with "\n".
    std::string Report() const;

private:
    std::string text_;
    std::size_t position_;
};

/// Patterns read and checked for one list.
struct PatternList {
    struct Entry {
        Pattern pattern;
        std::optional<NameTemplate> name;
        /// With an open range, once its ends are found: for each combination
        /// of the ranges and lists before it (its number, 0-based) where the
        /// series has addresses, how many values the open range takes.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ends;
    };
    std::vector<Entry> entries;
    ListFormat format = ListFormat::List;
    bool lineFeeds = false;
    bool namesMakeFolders = false; // a name holds a "/" (of the template or a layout)
    /// What each download sends (--referer, --header, --user-agent).
    RequestHeaders request;

    /// The number of addresses of all the patterns, open ranges counted
    /// as far as their ends are found. Throws std::overflow_error past
    /// 18446744073709551615.
    std::uint64_t Count() const;
    bool HasOpenRanges() const;
};

/// Reads the patterns and the name template of an invocation, and checks
/// that the chosen format can hold every address and name they make, and
/// that no two addresses get the same name (from --name, or for curl
/// without it, from the file name of the address). Throws PatternUsageError.
PatternList ReadPatterns(const Invocation& invocation);

/// Writes the text of every address of the list, the header left out;
/// errors of the writer leave as they come.
void PutPatternEntries(const PatternList& list, FdWriter& writer);

/// What the format writes before the first address: for curl, globoff
/// (the addresses are not globbed again), what every download sends, then
/// remote-name-all without --name, create-dirs when the names make
/// folders; otherwise nothing.
std::string ListHeader(const PatternList& list);

/// The addresses of the patterns one at a time, each with the text its
/// format writes for it (for --check). The list must outlive it.
class PatternEntries final : public EntrySource {
public:
    explicit PatternEntries(const PatternList& list);
    ~PatternEntries() override;
    PatternEntries(const PatternEntries&) = delete;
    PatternEntries& operator=(const PatternEntries&) = delete;

    bool Next(ListEntry& entry) override;
    std::optional<std::uint64_t> Count() const override;

private:
    struct Walk;
    bool Start();

    const PatternList& list_;
    std::size_t pattern_ = 0;
    std::size_t end_ = 0; // of an open range's ends
    std::unique_ptr<Walk> walk_;
};

} // namespace quorvane::cli
