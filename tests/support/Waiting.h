// Acting from inside an event loop that blocks the test: the one a modal box
// or a dialog runs, or the program's own message loop. Set up before the
// call that blocks; the action runs on a timer once what it waits for is
// there.
#pragma once

#include <QApplication>
#include <QWidget>

#include <functional>
#include <utility>

namespace testing_support {

/// Calls `act` once, from the event loop, as soon as `ready` holds (looked at
/// every 10 ms). Gives up after ten seconds, so that a wait for something
/// that never came cannot act in a later test.
void WhenReady(std::function<bool()> ready, std::function<void()> act);

/// Calls `act` with the modal box or dialog of type T that opens next, as
/// soon as it is shown.
template <class T>
void WhenShown(std::function<void(T*)> act)
{
    const auto shown = [] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        return modal != nullptr && modal->isVisible() ? modal : nullptr;
    };
    WhenReady([shown] { return shown() != nullptr; }, [shown, act = std::move(act)] { act(shown()); });
}

/// Calls `check` with the modal box or dialog that opens next, as soon as it
/// is shown, then closes it with `close`.
void WhenModalOpens(std::function<void(QWidget* modal)> check, std::function<void(QWidget* modal)> close);

} // namespace testing_support
