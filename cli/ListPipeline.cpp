#include "cli/ListPipeline.h"

#include "cli/CheckedRun.h"

namespace quorvane::cli {

namespace {

// Shows a sink the progress line of a run for as long as it lives: the run
// (and its line) ends before the sink, which must then forget it.
class Watching {
public:
    Watching(EntrySink& sink, CheckedRun* run) : sink_(sink)
    {
        if (run != nullptr) sink_.Watch(&run->Progress());
    }
    ~Watching() { sink_.Watch(nullptr); }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

private:
    EntrySink& sink_;
};

} // namespace

void EntrySink::KeepAll(const ListSource& source)
{
    const std::unique_ptr<EntrySource> entries = source.Entries();
    ListEntry entry;
    while (entries->Next(entry)) Keep(entry);
}

ListOutcome MakeList(ListSource& source, CheckedRun* run, EntrySink& sink, bool check)
{
    const Watching watching(sink, run);
    if (source.HasEndsToFind()) {
        if (source.FindEnds(*run) == ListOutcome::NotMade) return ListOutcome::NotMade;
        if (source.FoundNone()) return ListOutcome::Complete;
    }
    sink.Begin(source.Header());
    if (check) {
        const std::unique_ptr<EntrySource> entries = source.Entries();
        return run->KeepExisting(*entries, sink);
    }
    sink.KeepAll(source);
    return ListOutcome::Complete;
}

} // namespace quorvane::cli
