// The lists that quorvane-list writes from patterns: plain, one address a
// line; an input file for aria2c -i; a config file for curl -K; with a file
// name for each address (--name) in the last two.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "core/Pattern.h"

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
    };
    std::vector<Entry> entries;
    ListFormat format = ListFormat::List;
    bool lineFeeds = false;
    bool namesMakeFolders = false; // a name template holds a "/"

    /// The number of addresses of all the patterns.
    std::uint64_t Count() const;
};

/// Reads the patterns and the name template of an invocation, and checks
/// that the chosen format can hold every address and name they make.
/// Throws PatternUsageError.
PatternList ReadPatterns(const Invocation& invocation);

/// Writes the list; errors of the writer leave as they come.
void WritePatternList(const PatternList& list, FdWriter& writer);

/// Writes `text` as curl's config reader reads a quoted value: a backslash
/// before backslash and quote, and \t \n \r \v for those characters.
void PutCurlQuoted(FdWriter& writer, std::string_view text);

} // namespace quorvane::cli
