// libFuzzer target for the whole command line of quorvane-list, read through
// to the request.
//
// The input is cut at NUL bytes into arguments, as the kernel hands them
// over. Reading must end in an Invocation or in one of the two errors the
// program reports (UsageError, ConvertError); anything else escapes and
// aborts. When the input starts with "=", the arguments are also taken as
// (option, value) pairs and given once as --name=VALUE and once as
// --name VALUE: both must read alike.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "core/Conversions.h"

namespace {

using quorvane::cli::Invocation;

std::string Joined(const std::vector<std::string>& patterns)
{
    std::string text;
    for (const std::string& pattern : patterns) text += pattern + '\0';
    return text;
}

std::string Network(const quorvane::cli::NetworkOptions& n)
{
    return std::string(n.check ? "check" : "") + (n.findLast ? " auto" : "") + " " + std::to_string(n.gap) +
           " " + std::to_string(n.settings.jobs) + " " + std::to_string(n.settings.waitSeconds) + " " +
           std::to_string(n.settings.timeoutSeconds);
}

// Outcome of one reading, compared as text.
std::string Read(const std::vector<std::string>& args)
{
    const std::vector<std::string_view> views(args.begin(), args.end());
    try {
        const Invocation i = quorvane::cli::ParseArguments(views);
        const auto& r = i.request;
        return "ok " + std::to_string(static_cast<int>(i.action)) + "|" + r.BaseAddress + "|" + r.FilePrefix +
               "|" + std::to_string(r.PadWidth) + "|" + std::to_string(r.FirstNumber) + "|" +
               std::to_string(r.LastNumber) + "|" + (i.paddingOn ? "pad" : "") + "|" + i.padText + "|" +
               i.suffix + "|" + (i.lineFeeds ? "lf" : "") + "|" + (i.output ? "o:" + *i.output : "") + "|" +
               std::to_string(static_cast<int>(i.format)) + "|" + (i.name ? "n:" + *i.name : "") + "|" +
               (i.countOnly ? "count" : "") + "|" + Joined(i.patterns) + "|" + Network(i.network);
    } catch (const quorvane::cli::UsageError& e) {
        return std::string("usage ") + e.what();
    } catch (const quorvane::ConvertError& e) {
        return std::string("convert ") + e.what();
    }
}

constexpr std::string_view kValueOptions[] = {"base",     "prefix",    "first", "last",   "suffix",
                                              "pad-text", "pad-width", "like",  "output", "format",
                                              "name",     "gap",       "jobs",  "wait",   "timeout"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        args.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    Read(args);

    if (input.empty() || input.front() != '=') return 0;
    // Pairs: the first byte of each odd argument picks the option.
    std::vector<std::string> joined;
    std::vector<std::string> separate;
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
        const std::string name(kValueOptions[args[i].empty() ? 0
                                                             : static_cast<unsigned char>(args[i][0]) %
                                                                   std::size(kValueOptions)]);
        joined.push_back("--" + name + "=" + args[i + 1]);
        separate.push_back("--" + name);
        separate.push_back(args[i + 1]);
    }
    if (Read(joined) != Read(separate)) {
        std::fprintf(stderr, "--name=VALUE and --name VALUE read differently\n");
        std::abort();
    }
    return 0;
}
