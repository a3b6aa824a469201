#include "Startup.h"

#include <QString>

#include "Application.h"
#include "Unit1.h"

int StartQuorvane()
{
    auto& Application = platform::Application;
    Application.Initialize();
    Application.SetTitle(QStringLiteral("Quorvane"));
    Application.CreateForm(Form1);
    return Application.Run();
}
