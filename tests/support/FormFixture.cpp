/*
 * Sets up the global main window for one test and takes it down again, collecting error texts
 * meanwhile. The constructor keeps the earlier error display, which the destructor puts back.
 */
#include "tests/support/FormFixture.h"

#include <QTest>

#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/MessageBoxes.h"

namespace testing_support {

FormFixture::FormFixture()
{
    auto& Application = platform::Application;
    Application.Initialize();
    Application.SetTitle(QStringLiteral("Quorvane"));
    Application.ResetMainForm();
    // Set before the form is created, so that errors displayed while it is built or shown are
    // recorded too.
    previousDisplay_ =
        platform::SetErrorDisplay([this](const std::string& text) { errors_.push_back(text); });
    Application.CreateForm(Form1);
    Form1->show();
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1)) qWarning("main window did not become active");
}

FormFixture::~FormFixture()
{
    // The recorder holds a pointer to this fixture, so it must not outlive it.
    platform::SetErrorDisplay(previousDisplay_);
    delete Form1;
    Form1 = nullptr;
    platform::Application.ResetMainForm();
}

void FormFixture::useRealErrorBox()
{
    platform::SetErrorDisplay([](const std::string& text) { platform::ShowErrorBox(text); });
}

QString NameOf(const QObject* object)
{
    // With no control focused, the window itself holds the keys.
    if (object == nullptr || object == Form1) return QStringLiteral("(none)");
    if (!object->objectName().isEmpty()) return object->objectName();
    return QStringLiteral("(unnamed %1)").arg(QLatin1String(object->metaObject()->className()));
}

} // namespace testing_support
