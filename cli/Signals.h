// quorvane-list's signals while it writes.
#pragma once

#include <csignal>

namespace quorvane::cli {

/// The signals that end the process, which it makes a clean end of: an
/// unfinished file removed, the progress line cleared.
inline constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                         SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

/// A file-size limit makes a write fail with EFBIG (reported like a full
/// disk) instead of killing the process, and the signals that end the
/// process remove an unfinished file that has a temporary name first. A
/// closed pipe keeps its usual effect, a quiet end by SIGPIPE, as for any
/// other program in a pipeline.
void SetUpSignals();

} // namespace quorvane::cli
