#include "tests/ui/FormFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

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
    previousDisplay_ = platform::SetErrorDisplay([this](const std::string& text) { errors_.push_back(text); });
    Application.CreateForm(Form1);
    Form1->show();
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1)) qWarning("main window did not become active");
}

FormFixture::~FormFixture()
{
    platform::SetErrorDisplay(previousDisplay_);
    delete Form1;
    Form1 = nullptr;
    platform::Application.ResetMainForm();
}

void FormFixture::useRealErrorBox()
{
    platform::SetErrorDisplay([](const std::string& text) { platform::ShowErrorBox(text); });
}

void WhenModalOpens(std::function<void(QWidget* modal)> check, std::function<void(QWidget* modal)> close)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, elapsed, check, close] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            if (elapsed->elapsed() > 10000) timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        check(modal);
        close(modal);
    });
    timer->start();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

} // namespace testing_support
