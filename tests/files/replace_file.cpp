// Replaces a file with what comes on standard input, through
// files::ReplacingFile, as a process of its own, so that a test can start it
// as another user (setpriv), under a file-size limit (ulimit -f) or in a
// mount namespace of its own. As both programs do, it ignores SIGXFSZ, so
// that a write past the limit fails with EFBIG.
//   replace_file [--wait] NAME
// --wait: a FIFO's reader may make the writes wait (as quorvane-list);
// without it nothing waits (as the window). Exit status 0 when the file was
// replaced; 1 with "STEP: REASON" on standard error when it was not.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "files/ReplacingFile.h"

namespace {

const char* StepName(quorvane::files::Step step)
{
    switch (step) {
    case quorvane::files::Step::Open:
        return "open";
    case quorvane::files::Step::Reserve:
        return "reserve";
    case quorvane::files::Step::Write:
        return "write";
    case quorvane::files::Step::Sync:
        return "sync";
    case quorvane::files::Step::Rename:
        return "rename";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quorvane::files;
    const bool wait = argc == 3 && std::string_view(argv[1]) == "--wait";
    if (argc != 2 && !wait) {
        std::fputs("usage: replace_file [--wait] NAME < CONTENT\n", stderr);
        return 2;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string content(std::istreambuf_iterator<char>(std::cin), {});
    try {
        ReplacingFile file(argv[argc - 1], wait ? Waiting::ForReader : Waiting::Never);
        file.Reserve(content.size());
        file.Write(content);
        file.Commit();
    } catch (const Error& error) {
        std::fprintf(stderr, "%s: %s\n", StepName(error.step()), error.what());
        return 1;
    }
    return 0;
}
