// Quorvane: start-up. Creates the main window and runs the message loop
// until it is closed.
#include <QApplication>

#include <cstdio>
#include <string>

#include "app/Startup.h"
#include "platform/WindowSystem.h"

int main(int, char** argv)
{
    // Without a display there is no window to show: say so and how to give
    // one, and end with status 1.
    if (const std::string none = platform::NoDisplayFound(); !none.empty()) {
        std::fprintf(stderr, "%s\n", none.c_str());
        return 1;
    }
    platform::QuietRuntimeFolderWarning();
    platform::StartNoSessionBus();
    // The program reads no command line: Qt gets the program's name and the
    // window systems to try, so none of Qt's own options (-style,
    // -stylesheet FILE, ...) take effect.
    platform::QtCommandLine qtCommandLine(argv[0]);
    QApplication qtApplication(qtCommandLine.argc(), qtCommandLine.argv());
    return StartQuorvane();
}
