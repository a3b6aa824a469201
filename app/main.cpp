// Quorvane: start-up. Creates the main window and runs the message loop
// until it is closed.
#include <QApplication>

#include "Application.h"
#include "Unit1.h"

int main(int, char** argv)
{
    // The program reads no command line: Qt gets the program's name only, so
    // none of Qt's own options (-style, -stylesheet FILE, ...) take effect.
    int qtArgc = 1;
    QApplication qtApplication(qtArgc, argv);
    auto& Application = platform::Application;

    Application.Initialize();
    Application.SetTitle(QStringLiteral("Quorvane"));
    Application.CreateForm(Form1);
    return Application.Run();
}
