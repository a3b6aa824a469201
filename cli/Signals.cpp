#include "cli/Signals.h"

#include <csignal>

#include "files/Unfinished.h"

namespace quorvane::cli {

void SetUpSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    files::RemoveUnfinishedFileOn(
        {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU});
}

} // namespace quorvane::cli
