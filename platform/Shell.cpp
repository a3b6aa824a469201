#include "platform/Shell.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/Application.h"
#include "platform/WindowSystem.h"

namespace platform {

namespace {

// Opens the target with xdg-open, the desktop's own "open with the associated
// program" (a text viewer for the manual, the web browser for an address).
//
// xdg-open is started detached, with the target as its one argument and no
// shell in between, in the environment the program was given: the call returns as soon as the process is
// started, and a viewer or browser that keeps running is not our child. This is preferred to
// QDesktopServices::openUrl, which does nothing on platforms without desktop
// services (offscreen), may block while it asks a desktop portal, and needs
// the target turned into a URL first.
//
// xdg-open opens exactly one target and takes no parameters of its own; the
// window passes the target again as the parameters, which the desktop's
// default action for a document or an address has no use for, so they are
// not passed on. The show mode and the owner have no counterpart either.
class XdgOpen final : public ShellRequests {
public:
    void Open(const ShellRequest& request) override
    {
        QProcess xdgOpen;
        xdgOpen.setProgram(QStringLiteral("xdg-open"));
        xdgOpen.setArguments(QStringList{QString::fromLocal8Bit(request.file)});
        xdgOpen.setWorkingDirectory(QString::fromLocal8Bit(request.directory));
        xdgOpen.setProcessEnvironment(ProgramEnvironment());
        xdgOpen.startDetached();
    }
};

XdgOpen g_xdgOpen;
ShellRequests* g_requests = &g_xdgOpen;

std::string FirstBytes(const std::string& text) { return text.substr(0, kShellTextLimit); }

} // namespace

ShellRequests* SetShellRequests(ShellRequests* requests)
{
    ShellRequests* previous = g_requests;
    g_requests = requests != nullptr ? requests : &g_xdgOpen;
    return previous;
}

void ShellOpen(const std::string& file, const std::string& parameters, const std::string& directory,
               int showMode)
{
    ShellRequest request;
    request.file = FirstBytes(file);
    request.parameters = FirstBytes(parameters);
    request.directory = FirstBytes(directory);
    request.showMode = showMode;
    request.owner = Application.MainForm();
    g_requests->Open(request);
}

} // namespace platform
