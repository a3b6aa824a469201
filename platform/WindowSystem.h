// Which window system the program runs on. Qt chooses it at start-up from the
// arguments the program hands it; the rest of the program asks what it got.
#pragma once

#include <vector>

namespace platform {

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
