/*
 * Sets signal handling for the whole process, which main does before opening an output file.
 */
#include "cli/Signals.h"

#include <csignal>

#include "files/Unfinished.h"

namespace quorvane::cli {

void SetUpSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int signal : kEndingSignals) files::RemoveUnfinishedFileOn({signal});
}

} // namespace quorvane::cli
