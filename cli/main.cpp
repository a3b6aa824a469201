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
#include "cli/CheckedRun.h"
#include "cli/FdWriter.h"
#include "cli/ListPipeline.h"
#include "cli/ListSinks.h"
#include "cli/NumberedSource.h"
#include "cli/OutputFile.h"
#include "cli/PatternOutput.h"
#include "cli/PatternSource.h"
#include "cli/Signals.h"
#include "core/Conversions.h"
#include "core/Messages.h"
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

// What the list is made from: the patterns, or the options and --like.
std::unique_ptr<quorvane::cli::ListSource> SourceOf(const quorvane::cli::Invocation& invocation,
                                                    quorvane::cli::PatternList* patterns)
{
    return patterns != nullptr ? quorvane::cli::PatternSource(*patterns)
                               : quorvane::cli::NumberedSource(invocation);
}

// Makes the list into `sink`, asking the server only where the list needs
// it: --check, or series whose ends are to be found.
ListOutcome MakeList(const quorvane::cli::Invocation& invocation, quorvane::cli::PatternList* patterns,
                     quorvane::cli::EntrySink& sink)
{
    const auto source = SourceOf(invocation, patterns);
    std::optional<quorvane::cli::CheckedRun> run;
    if (invocation.network.check || source->HasEndsToFind()) run.emplace(invocation.network);
    return quorvane::cli::MakeList(*source, run ? &*run : nullptr, sink, invocation.network.check);
}

// The list written by `writer`, to standard output or a file.
ListOutcome WriteList(const quorvane::cli::Invocation& invocation, quorvane::cli::PatternList* patterns,
                      quorvane::cli::FdWriter& writer)
{
    quorvane::cli::WritingSink sink(writer);
    const ListOutcome outcome = MakeList(invocation, patterns, sink);
    writer.Flush();
    return outcome;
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
            quorvane::cli::CountingSink sink;
            outcome = MakeList(invocation, patternList, sink);
            if (outcome != ListOutcome::NotMade) {
                quorvane::cli::FdWriter out(1, "standard output");
                out.Put(std::to_string(sink.Count()) + "\n");
                out.Flush();
            }
        } else if (invocation.action != Invocation::Action::WriteList) {
            quorvane::cli::FdWriter out(1, "standard output");
            out.Put(invocation.action == Invocation::Action::ShowHelp
                        ? quorvane::cli::HelpText()
                        : std::string("quorvane-list ") + quorvane::kVersion + "\n");
            out.Flush();
        } else if (invocation.output) {
            quorvane::cli::OutputFile file(*invocation.output);
            outcome = WriteList(invocation, patternList, file.Writer());
            // The old list stays when no new one could be made.
            if (outcome != ListOutcome::NotMade) file.Commit();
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
