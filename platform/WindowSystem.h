// Which window system the program runs on. Qt chooses it at start-up from the
// arguments the program hands it; the rest of the program asks what it got.
#pragma once

#include <QProcessEnvironment>

#include <string>
#include <vector>

namespace platform {

/// Why the program has no display to open its window on, in one line for
/// standard error, or an empty text when it has one. It has none when the
/// user chose no window system of Qt's (QT_QPA_PLATFORM) and neither X nor
/// Wayland can be reached: no DISPLAY, no WAYLAND_DISPLAY (nor WAYLAND_SOCKET),
/// and no socket "wayland-0" in XDG_RUNTIME_DIR, where a Wayland client looks
/// without one. Over ssh without X forwarding, from cron, in a container,
/// Qt would otherwise end the program with SIGABRT after lines that point at
/// a broken installation. Call it before the application object is made.
std::string NoDisplayFound();

/// The command line the program hands Qt in place of its own, which it does
/// not read: the program's name and, unless the user chose a platform in Qt's
/// own QT_QPA_PLATFORM, the window systems in order of preference: X first
/// (on a Wayland desktop that is XWayland, where the program places its
/// window and boxes itself), then Wayland where no X server answers. The
/// choice goes to Qt alone: the environment, which programs started from the
/// window inherit, stays as it was.
///
/// Qt keeps references to the count and the arguments, so this object must
/// outlive the application object made from them.
class QtCommandLine {
public:
    explicit QtCommandLine(char* programName);
    QtCommandLine(const QtCommandLine&) = delete;
    QtCommandLine& operator=(const QtCommandLine&) = delete;

    int& argc() { return argc_; }
    char** argv() { return arguments_.data(); }

private:
    std::vector<char*> arguments_; // ends in a null pointer, as main's argv does
    int argc_ = 0;
};

/// Keeps Qt from starting a D-Bus session bus where there is none to join.
/// Qt's accessibility bridge asks for the session bus at start-up; with no
/// DBUS_SESSION_BUS_ADDRESS and no bus of the user's in XDG_RUNTIME_DIR,
/// libdbus would start one through dbus-launch on the X display, which
/// writes under ~/.dbus and, with its dbus-daemon, outlives the program until
/// the X server ends. There Qt is given an address that joins nothing, so
/// its requests for the bus fail at once and start nothing (with no bus,
/// the bridge has no screen reader to serve). A bus that is there is joined
/// as before. Programs started from the window get the environment as the
/// program was given it (ProgramEnvironment). Call it before the
/// application object is made.
void StartNoSessionBus();

/// The environment for the programs the window starts (xdg-open): the
/// program's own as it was given, without what it set for Qt.
QProcessEnvironment ProgramEnvironment();

/// Keeps Qt from warning, at every start without XDG_RUNTIME_DIR (root at a
/// console, a CI job), that it falls back to a runtime folder of its own in
/// /tmp: the program keeps nothing there, and the fallback is what the XDG
/// rules ask for. Every other message of Qt is passed on as before. Call it
/// before the application object is made.
void QuietRuntimeFolderWarning();

/// True where the compositor, not the program, places windows and decides
/// which one is active (Wayland): a window cannot be centred there, and a box
/// stays above the window it blocks only when it is tied to it.
bool CompositorPlacesWindows();

} // namespace platform
