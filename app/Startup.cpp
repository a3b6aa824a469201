#include "app/Startup.h"

#include <QString>

#include "platform/Application.h"
#include "ui/Unit1.h"

int StartQuorvane()
{
    auto& Application = platform::Application;
    Application.Initialize();
    Application.SetTitle(QStringLiteral("Quorvane"));
    Application.CreateForm(Form1);
    return Application.Run();
}
