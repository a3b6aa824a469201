// Quorvane: start-up. Creates the main window and runs the message loop
// until it is closed.
#include <QApplication>

#include "Application.h"
#include "Unit1.h"

int main(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    auto& Application = platform::Application;

    Application.Initialize();
    Application.SetTitle(QStringLiteral("Quorvane"));
    Application.CreateForm(Form1);
    return Application.Run();
}
