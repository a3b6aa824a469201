// quorvane-list: the window's list on standard output or in a file, for
// scripts and pipelines (quorvane-list --last 50 | wget -i -). The same
// conversions, padding rule and lines as the window; the defaults are the
// window's stored defaults.

#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CheckedList.h"
#include "cli/FdWriter.h"
#include "cli/OutputFile.h"
#include "cli/PatternOutput.h"
#include "cli/Signals.h"
#include "core/Conversions.h"
#include "core/FixedHooks.h"
#include "core/Messages.h"
#include "core/UrlListBuilder.h"
#include "core/Version.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Says why the program fails and gives its exit status. Allocates nothing,
// so that it can report running out of memory.
int Fail(int status, std::string_view message)
{
    std::cerr << "quorvane-list: " << message << '\n';
    return status;
}

using quorvane::cli::ListOutcome;

std::string_view LineEnd(const quorvane::cli::Invocation& invocation)
{
    return invocation.lineFeeds ? std::string_view("\n") : quorvane::kCrLf;
}

// Whether making the list asks the server: --check, --last=auto, or a
// pattern with an open range.
bool AsksServer(const quorvane::cli::Invocation& invocation, const quorvane::cli::PatternList* patterns)
{
    return invocation.network.AsksServer() || (patterns != nullptr && patterns->HasOpenRanges());
}

// Hands the lines of a list that asks no server to `writer`.
void PutList(const quorvane::cli::Invocation& invocation, const quorvane::cli::PatternList* patterns,
             quorvane::cli::FdWriter& writer)
{
    if (patterns != nullptr) {
        quorvane::cli::WritePatternList(*patterns, writer);
        return;
    }
    const quorvane::FixedHooks hooks(invocation.paddingOn, invocation.padText, invocation.suffix);
    quorvane::GenerateLines(invocation.request, hooks, writer, LineEnd(invocation));
}

// What the list is made from, when it asks the server.
std::unique_ptr<quorvane::cli::ListSource> SourceOf(const quorvane::cli::Invocation& invocation,
                                                    quorvane::cli::PatternList* patterns)
{
    return patterns != nullptr ? quorvane::cli::PatternSource(*patterns)
                               : quorvane::cli::NumberedSource(invocation);
}

// The list made with the server's answers, into `sink`.
ListOutcome MakeWithServer(const quorvane::cli::Invocation& invocation, quorvane::cli::PatternList* patterns,
                           quorvane::cli::EntrySink& sink)
{
    quorvane::cli::CheckedRun run(invocation.network);
    const auto source = SourceOf(invocation, patterns);
    return quorvane::cli::MakeList(*source, run, sink, invocation.network.check);
}

// Writes the list, asking the server where the options or patterns ask for it.
ListOutcome WriteList(const quorvane::cli::Invocation& invocation, quorvane::cli::PatternList* patterns,
                      quorvane::cli::FdWriter& writer)
{
    ListOutcome outcome = ListOutcome::Complete;
    if (AsksServer(invocation, patterns)) {
        quorvane::cli::WritingSink sink(writer);
        outcome = MakeWithServer(invocation, patterns, sink);
    } else {
        PutList(invocation, patterns, writer);
    }
    writer.Flush();
    return outcome;
}

ListOutcome WriteListToFile(const quorvane::cli::Invocation& invocation, quorvane::cli::PatternList* patterns,
                            const std::string& name)
{
    quorvane::cli::OutputFile file(name);
    const ListOutcome outcome = WriteList(invocation, patterns, file.Writer());
    // The old list stays when no new one could be made.
    if (outcome != ListOutcome::NotMade) file.Commit();
    return outcome;
}

// The number of lines the list would have; empty when it cannot be known.
std::optional<std::uint64_t> CountList(const quorvane::cli::Invocation& invocation,
                                       quorvane::cli::PatternList* patterns, ListOutcome& outcome)
{
    if (invocation.network.check) {
        quorvane::cli::CountingSink sink;
        outcome = MakeWithServer(invocation, patterns, sink);
        if (outcome == ListOutcome::NotMade) return std::nullopt;
        return sink.Count();
    }
    if (AsksServer(invocation, patterns)) {
        // Once the ends are known, the count is arithmetic.
        quorvane::cli::CheckedRun run(invocation.network);
        const auto source = SourceOf(invocation, patterns);
        outcome = source->FindEnds(run);
        if (outcome == ListOutcome::NotMade) return std::nullopt;
        return source->Count();
    }
    if (patterns != nullptr) return patterns->Count();
    const auto& r = invocation.request;
    return r.LastNumber < r.FirstNumber
               ? 0
               : static_cast<std::uint64_t>(std::int64_t{r.LastNumber} - r.FirstNumber) + 1;
}

int Run(int argc, char** argv)
{
    using quorvane::cli::Invocation;
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    Invocation invocation;
    try {
        invocation = quorvane::cli::ParseArguments(args);
    } catch (const quorvane::cli::UsageError& e) {
        return Fail(kExitUsage, std::string(e.what()) + "\nTry 'quorvane-list --help'.");
    } catch (const quorvane::ConvertError& e) {
        return Fail(kExitUsage, quorvane::WithFullStop(e.what()));
    }

    // --show-pattern: the pattern that --like and the options make.
    if (invocation.action == Invocation::Action::WriteList && invocation.showPattern) {
        quorvane::cli::FdWriter out(1, "standard output");
        out.Put(invocation.patterns.front() + "\n");
        out.Flush();
        return 0;
    }

    // Patterns are read and checked before anything is written.
    std::optional<quorvane::cli::PatternList> patterns;
    if (invocation.action == Invocation::Action::WriteList && !invocation.patterns.empty()) {
        try {
            patterns = quorvane::cli::ReadPatterns(invocation);
        } catch (const quorvane::cli::PatternUsageError& e) {
            return Fail(kExitUsage, e.Report() + "Try 'quorvane-list --help'.");
        }
        try {
            quorvane::cli::RefuseUnusedNetworkOptions(invocation.network, patterns->HasOpenRanges());
        } catch (const quorvane::cli::UsageError& e) {
            return Fail(kExitUsage, std::string(e.what()) + "\nTry 'quorvane-list --help'.");
        }
    }

    quorvane::cli::SetUpSignals();
    ListOutcome outcome = ListOutcome::Complete;
    quorvane::cli::PatternList* patternList = patterns ? &*patterns : nullptr;
    try {
        if (invocation.action == Invocation::Action::WriteList && invocation.countOnly) {
            const std::optional<std::uint64_t> count = CountList(invocation, patternList, outcome);
            if (count) {
                quorvane::cli::FdWriter out(1, "standard output");
                out.Put(std::to_string(*count) + "\n");
                out.Flush();
            }
        } else if (invocation.action != Invocation::Action::WriteList) {
            quorvane::cli::FdWriter out(1, "standard output");
            out.Put(invocation.action == Invocation::Action::ShowHelp
                        ? quorvane::cli::HelpText()
                        : std::string("quorvane-list ") + quorvane::kVersion + "\n");
            out.Flush();
        } else if (invocation.output) {
            outcome = WriteListToFile(invocation, patternList, *invocation.output);
        } else {
            quorvane::cli::FdWriter out(1, "standard output");
            outcome = WriteList(invocation, patternList, out);
        }
    } catch (const quorvane::cli::OutputError& e) {
        return Fail(kExitFailure, e.what());
    }
    return outcome == ListOutcome::Complete ? 0 : kExitFailure;
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing leaves main: an error that Run does not expect is said like
    // any other failure instead of ending the program by std::terminate.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail(kExitFailure, "Out of memory.");
    } catch (const std::exception& error) {
        return Fail(kExitFailure, error.what());
    } catch (...) {
        return Fail(kExitFailure, "unknown error");
    }
}
