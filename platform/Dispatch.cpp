#include "platform/Dispatch.h"

#include <cstdio>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "core/Messages.h"

namespace platform {

namespace {

// Until start-up installs the window's display: standard error.
ErrorDisplay& CurrentDisplay()
{
    static ErrorDisplay display = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    return display;
}

int g_running = 0;
std::vector<std::function<void()>> g_whenDone;

std::string MessageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

void RunWhenDoneActions()
{
    while (g_running == 0 && !g_whenDone.empty()) {
        auto action = std::move(g_whenDone.front());
        g_whenDone.erase(g_whenDone.begin());
        action();
    }
}

} // namespace

ErrorDisplay SetErrorDisplay(ErrorDisplay display)
{
    return std::exchange(CurrentDisplay(), std::move(display));
}

void Dispatch(const std::function<void()>& handler)
{
    ++g_running;
    std::exception_ptr error;
    try {
        handler();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        try {
            CurrentDisplay()(quorvane::WithFullStop(MessageOf(error)));
        } catch (...) { // NOLINT(bugprone-empty-catch): nothing is left to do
            // The display itself failed (out of memory while showing a box):
            // nothing more can be shown, and Qt must not see the error.
        }
    }
    --g_running;
    RunWhenDoneActions();
}

int HandlersRunning() { return g_running; }

void WhenHandlersDone(std::function<void()> action)
{
    g_whenDone.push_back(std::move(action));
    RunWhenDoneActions();
}

} // namespace platform
