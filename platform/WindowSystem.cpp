#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

namespace platform {

namespace {

// Qt reads these; they are never changed.
char g_platformOption[] = "-platform";
char g_preferredPlatforms[] = "xcb;wayland";

QtMessageHandler g_passOn = nullptr;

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

void QuietRuntimeFolderWarning()
{
    if (g_passOn == nullptr) g_passOn = qInstallMessageHandler(DropRuntimeFolderWarning);
}

bool CompositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
