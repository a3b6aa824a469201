#include "platform/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QSettings>
#include <QWidget>

#include "files/Unfinished.h"
#include "platform/Dispatch.h"

#include <csignal>
#include <utility>

namespace platform {

ApplicationObject Application;

namespace {

// Keeps the main window open while a handler is running: the close is
// remembered and carried out when the outermost handler returns.
class CloseWhenIdle : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && HandlersRunning() > 0) {
            event->ignore();
            Application.CloseMainForm();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ApplicationObject::Initialize()
{
    // Under a file-size limit (ulimit -f) the kernel would end the program
    // with SIGXFSZ in the middle of a save; ignored, the write fails and the
    // save reports it like any other failed write. A signal that ends the
    // program during a save removes the unfinished file, where it has a
    // temporary name.
    std::signal(SIGXFSZ, SIG_IGN);
    quorvane::files::RemoveUnfinishedFileOn({SIGINT, SIGTERM, SIGHUP, SIGQUIT});

    QIcon icon;
    icon.addFile(QStringLiteral(":/quorvane/icon-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/quorvane/icon-32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);

    // "/dev/null" is no folder, so no file can ever be made below it, not even
    // by the superuser: settings read from there are empty, and writing them
    // fails quietly. Nothing is made at start-up either, so no way out (a
    // signal, a crash) can leave anything behind.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

void ApplicationObject::SetTitle(const QString& title)
{
    title_ = title;
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(title);
}

void ApplicationObject::AdoptMainForm(QWidget* form, std::function<void()> forgetReference)
{
    mainForm_ = form;
    forgetMainFormReference_ = std::move(forgetReference);
    form->installEventFilter(new CloseWhenIdle(form));
}

void ApplicationObject::ResetMainForm()
{
    mainForm_ = nullptr;
    forgetMainFormReference_ = nullptr;
    terminating_ = false;
}

int ApplicationObject::Run()
{
    if (mainForm_ != nullptr) {
        mainForm_->show();
        QApplication::exec();
        delete mainForm_;
        mainForm_ = nullptr;
        if (forgetMainFormReference_) std::exchange(forgetMainFormReference_, nullptr)();
    }
    return 0;
}

void ApplicationObject::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

std::string ApplicationObject::ExeName() const
{
    return QCoreApplication::applicationFilePath().toLocal8Bit().toStdString();
}

void ApplicationObject::CloseMainForm()
{
    if (terminating_ || mainForm_ == nullptr) return;
    terminating_ = true;
    QWidget* form = mainForm_;
    WhenHandlersDone([form] { form->close(); });
}

} // namespace platform
