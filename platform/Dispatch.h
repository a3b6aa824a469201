// Every event handler of the window runs through Dispatch: an error that
// leaves a handler is caught here, after the handler's own clean-up has run,
// and shown by the installed error display; the application then goes on.
// Qt must never see an exception leave a slot.
#pragma once

#include <QObject>

#include <functional>
#include <string>

namespace platform {

/// Shows an error's text (already given its full stop) to the user.
using ErrorDisplay = std::function<void(const std::string& text)>;

/// Replaces the error display; returns the previous one. Start-up installs
/// the window's error box; until then the text goes to standard error.
/// Tests install a recorder.
ErrorDisplay SetErrorDisplay(ErrorDisplay display);

/// Runs `handler`, catching any error it raises: std::bad_alloc is shown as
/// "Out of memory", any other std::exception by its what(). The shown text
/// follows the full-stop rule (WithFullStop).
void Dispatch(const std::function<void()>& handler);

/// How many dispatched handlers are running right now (nested handlers run
/// inside a handler that pumps messages or shows a modal box).
int HandlersRunning();

/// Runs `action` once no handler is running any more: at once when none is,
/// otherwise right after the outermost one returns.
void WhenHandlersDone(std::function<void()> action);

/// Connects `signal` of `sender` to `handler` of `form` through Dispatch.
/// The handler receives the sender, as every window handler does.
template <class Sender, class Signal, class Form>
void Bind(Sender* sender, Signal signal, Form* form, void (Form::*handler)(QObject*))
{
    QObject::connect(sender, signal, form,
                     [sender, form, handler] { Dispatch([&] { (form->*handler)(sender); }); });
}

} // namespace platform
