// The command line of quorvane-list, read into what one run does.
//
// GNU-style options: --name=VALUE and --name VALUE mean the same for every
// option that takes a value, whatever bytes the value holds (a value may
// begin with "-", as in --first -5); -o takes FILE as the next argument or
// joined to it (-oFILE); "--" ends the options. Names are matched whole, not
// by abbreviation. The switches --pad and --lf may be given a value:
// --pad=no turns padding off. Reading is a single pass over each argument,
// so an argument as long as the system allows (128 KiB) costs nothing more.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Errors.h"
#include "cli/NetworkOptions.h"
#include "core/GenerationRequest.h"

namespace quorvane::cli {

/// The shapes of list quorvane-list writes.
enum class ListFormat {
    List,  // one address a line
    Aria2, // an input file for aria2c -i
    Curl,  // a config file for curl -K
};

/// What one run of quorvane-list does.
struct Invocation {
    enum class Action { WriteList, ShowHelp, ShowVersion };
    Action action = Action::WriteList;
    /// The rest is set only for WriteList.
    /// The patterns, as given; when there is none, the list is built from
    /// `request` and the fields below it.
    std::vector<std::string> patterns;
    ListFormat format = ListFormat::List;
    std::optional<std::string> name; // --name TEMPLATE, with patterns only
    bool countOnly = false;          // --count: the number of addresses, not the list
    bool showPattern = false;        // --show-pattern: the pattern, not the list
    GenerationRequest request;
    /// With --first=auto (or --like and --last=auto without --first): the
    /// number the search for the first number starts from, downwards (the
    /// --like address's, or --last). request.FirstNumber holds it until the
    /// first number is found.
    std::optional<std::int32_t> firstSearchedFrom;
    bool paddingOn = false;
    std::string padText;
    std::string suffix;
    bool lineFeeds = false;
    /// The file of -o; none for standard output (also for "-o -").
    std::optional<std::string> output;
    /// --check, --last=auto and how the server is asked.
    NetworkOptions network;
};

/// Reads the arguments after the program name. Throws UsageError for an
/// unknown option, a missing or refused value or a stray argument, and the
/// ConvertError of MakeRequest for a number text that does not convert (the
/// window's message). --help and --version win over everything but a
/// command line that cannot be read.
Invocation ParseArguments(std::span<const std::string_view> args);

/// The text --help prints.
std::string HelpText();

} // namespace quorvane::cli
