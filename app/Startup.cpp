#include "app/Startup.h"

#include <QString>

#include <string>

#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/MessageBoxes.h"
#include "ui/Unit1.h"

int StartQuorvane()
{
    auto& Application = platform::Application;
    Application.Initialize();
    // An error that leaves a handler is shown in the error box.
    platform::SetErrorDisplay([](const std::string& text) { platform::ShowErrorBox(text); });
    Application.SetTitle(QStringLiteral("Quorvane"));
    Application.CreateForm(Form1);
    return Application.Run();
}
