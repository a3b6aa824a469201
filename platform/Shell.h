// Handing a file or a web address to the program the desktop associates with
// it: the manual to the text viewer, the home page to the web browser.
//
// ShellOpen builds one ShellRequest and passes it to the installed
// ShellRequests. The default opens the target with xdg-open, started as a
// process of its own with the target as its one argument: no text ever
// reaches a shell command line. Tests install a recorder instead and see
// exactly what was asked.
#pragma once

#include <cstddef>
#include <string>

class QWidget;

namespace platform {

/// Show mode: activate the opened window and show it at its normal size and place.
inline constexpr int SW_SHOWNORMAL = 1;

/// ShellOpen hands on at most this many bytes of each text.
inline constexpr std::size_t kShellTextLimit = 255;

/// What is asked of the desktop: open `file` with its associated program.
struct ShellRequest {
    std::string file;         ///< the file or address to open
    std::string parameters;   ///< parameters for the program that opens it
    std::string directory;    ///< working folder; empty for none
    int showMode = 0;         ///< how to show the opened window (SW_SHOWNORMAL)
    QWidget* owner = nullptr; ///< the window that owns anything the request shows

    friend bool operator==(const ShellRequest&, const ShellRequest&) = default;
};

/// Carries out shell requests.
class ShellRequests {
public:
    virtual ~ShellRequests() = default;
    /// Starts opening the target and returns at once; reports nothing.
    virtual void Open(const ShellRequest& request) = 0;
};

/// Installs `requests` (not owned; it must outlive its installation) and
/// returns the one installed before. nullptr installs the default again.
ShellRequests* SetShellRequests(ShellRequests* requests);

/// Asks the desktop to open `file` with its associated program, owned by the
/// main window (Application.MainForm()), with the default action of the
/// target (there is no verb). Each text is cut to its first kShellTextLimit
/// bytes; a cut may fall inside a multi-byte character, and a longer path
/// then names something else, which the request will fail to open. Whether
/// the target could be opened is not looked at.
void ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
               int showMode);

} // namespace platform
