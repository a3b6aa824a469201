// Quorvane: start-up. Creates the main window and runs the message loop
// until it is closed.
#include <QApplication>

#include "app/Startup.h"
#include "platform/WindowSystem.h"

int main(int, char** argv)
{
    platform::QuietRuntimeFolderWarning();
    // The program reads no command line: Qt gets the program's name and the
    // window systems to try, so none of Qt's own options (-style,
    // -stylesheet FILE, ...) take effect.
    platform::QtCommandLine qtCommandLine(argv[0]);
    QApplication qtApplication(qtCommandLine.argc(), qtCommandLine.argv());
    return StartQuorvane();
}
