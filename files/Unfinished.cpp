#include "files/Unfinished.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace quorvane::files {

namespace {

// What the handler reads: lock-free atomics, since it may only make
// async-signal-safe calls. The name is written before g_noted says that
// there is one (release) and read after the handler has seen it (acquire).
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<off_t>::is_always_lock_free);
std::atomic<bool> g_noted{false};
std::atomic<int> g_folder{-1};
char g_name[NAME_MAX + 1];
std::atomic<int> g_overwritten{-1};
std::atomic<off_t> g_keep{0};

// The ending signals, set once before any file is written; read by
// EndingSignalsHeld only, never by the handler.
sigset_t g_ending;
bool g_endingSet = false;

void MendAndEnd(int signal)
{
    if (g_noted.load(std::memory_order_acquire))
        ::unlinkat(g_folder.load(std::memory_order_relaxed), g_name, 0);
    if (const int fd = g_overwritten.load(std::memory_order_acquire); fd >= 0) [[maybe_unused]]
        const int cut = ::ftruncate(fd, g_keep.load(std::memory_order_acquire));
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void RemoveUnfinishedFileOn(std::initializer_list<int> endingSignals)
{
    sigemptyset(&g_ending);
    for (int signal : endingSignals) sigaddset(&g_ending, signal);
    g_endingSet = true;
    for (int signal : endingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        // Each ending signal holds back the others while the handler runs,
        // so that it runs once. SA_RESTART: a signal that does not end the
        // process never fails a call on its way.
        struct sigaction action {};
        action.sa_handler = MendAndEnd;
        action.sa_mask = g_ending;
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

void NoteUnfinishedFile(int folder, const std::string& name)
{
    g_noted.store(false, std::memory_order_relaxed);
    if (name.size() >= sizeof g_name) return;
    std::memcpy(g_name, name.c_str(), name.size() + 1);
    g_folder.store(folder, std::memory_order_relaxed);
    g_noted.store(true, std::memory_order_release);
}

void ForgetUnfinishedFile() { g_noted.store(false, std::memory_order_release); }

void NoteOverwrittenFile(int fd, off_t length)
{
    g_keep.store(length, std::memory_order_relaxed);
    g_overwritten.store(fd, std::memory_order_release);
}

void KeepOfOverwrittenFile(off_t length) { g_keep.store(length, std::memory_order_release); }

void ForgetOverwrittenFile() { g_overwritten.store(-1, std::memory_order_release); }

EndingSignalsHeld::EndingSignalsHeld()
{
    sigemptyset(&previous_);
    if (g_endingSet) ::pthread_sigmask(SIG_BLOCK, &g_ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld()
{
    if (g_endingSet) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace quorvane::files
