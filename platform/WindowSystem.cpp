#include "platform/WindowSystem.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Qt reads these; they are never changed.
char g_platformOption[] = "-platform";
char g_preferredPlatforms[] = "xcb;wayland";

QtMessageHandler g_passOn = nullptr;

constexpr char kBusAddress[] = "DBUS_SESSION_BUS_ADDRESS";
// The address given to Qt where there is no bus: one of no kind libdbus
// knows, so a connection fails at once, and libdbus starts no bus for it.
constexpr char kNoBus[] = "disabled:";
bool g_busAddressReplaced = false;
bool g_busAddressWasSet = false; // set, if empty, before it was replaced
QByteArray g_busAddressGiven;

// Whether the user's own bus is there, where libdbus looks for one when no
// address is given: a socket "bus" of the user's in XDG_RUNTIME_DIR.
bool UserBusFound()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    struct stat found {};
    return stat((runtime + "/bus").constData(), &found) == 0 && S_ISSOCK(found.st_mode) &&
           found.st_uid == getuid();
}

void DropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_passOn(type, context, message);
}

} // namespace

QtCommandLine::QtCommandLine(char* programName)
{
    arguments_.push_back(programName);
    // Qt's -platform overrides QT_QPA_PLATFORM, so it is given only when the
    // user has not chosen (Qt takes an empty value for none as well).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        arguments_.push_back(g_platformOption);
        arguments_.push_back(g_preferredPlatforms);
    }
    argc_ = static_cast<int>(arguments_.size());
    arguments_.push_back(nullptr);
}

std::string NoDisplayFound()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return {};
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return {};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/wayland-0")).exists()) return {};
    return "quorvane: no display found (DISPLAY and WAYLAND_DISPLAY are not set): start it in a desktop "
           "session, or give it one (ssh -X, DISPLAY=:0, xvfb-run quorvane)";
}

void StartNoSessionBus()
{
    if (!qEnvironmentVariableIsEmpty(kBusAddress) || UserBusFound()) return;
    g_busAddressWasSet = qEnvironmentVariableIsSet(kBusAddress);
    g_busAddressGiven = qgetenv(kBusAddress);
    qputenv(kBusAddress, kNoBus);
    g_busAddressReplaced = true;
}

QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (g_busAddressReplaced) {
        if (g_busAddressWasSet)
            environment.insert(QLatin1String(kBusAddress), QString::fromLocal8Bit(g_busAddressGiven));
        else
            environment.remove(QLatin1String(kBusAddress));
    }
    return environment;
}

void QuietRuntimeFolderWarning()
{
    if (g_passOn == nullptr) g_passOn = qInstallMessageHandler(DropRuntimeFolderWarning);
}

bool CompositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
