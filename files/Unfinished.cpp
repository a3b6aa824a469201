#include "files/Unfinished.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace quorvane::files {

namespace {

// Fixed storage, since the handler may only make async-signal-safe calls.
volatile std::sig_atomic_t g_noted = 0;
int g_folder = -1;
char g_name[NAME_MAX + 1];

void RemoveAndEnd(int signal)
{
    if (g_noted != 0) ::unlinkat(g_folder, g_name, 0);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void RemoveUnfinishedFileOn(std::initializer_list<int> endingSignals)
{
    for (int signal : endingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        std::signal(signal, RemoveAndEnd);
    }
}

void NoteUnfinishedFile(int folder, const std::string& name)
{
    g_noted = 0;
    if (name.size() >= sizeof g_name) return;
    std::memcpy(g_name, name.c_str(), name.size() + 1);
    g_folder = folder;
    // The name is in place before a handler can see that there is one.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_noted = 1;
}

void ForgetUnfinishedFile() { g_noted = 0; }

} // namespace quorvane::files
