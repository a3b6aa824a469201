#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "Application.h"

namespace platform {

namespace {

QString WithLineBreaks(const std::string& text)
{
    QString result = QString::fromLocal8Bit(text);
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// A modal box centred on the screen, with one "OK" button that Enter, Esc and
// a click all close.
void ShowBox(QMessageBox::Icon icon, const QString& caption, const std::string& text)
{
    QMessageBox box(icon, caption, WithLineBreaks(text), QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // The window that was active gets the focus back when the box goes, as
    // it would from the system's own message box; without a window manager
    // (or with one that does not do it) nothing else would give it back.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    box.exec();
    if (previous != nullptr && previous->isVisible()) previous->activateWindow();
}

} // namespace

void ShowErrorBox(const std::string& text)
{
    ShowBox(QMessageBox::Critical, Application.Title(), text);
}

void ShowMessage(const std::string& text)
{
    ShowBox(QMessageBox::NoIcon, Application.Title(), text);
}

void ShowInformation(const std::string& text)
{
    ShowBox(QMessageBox::Information, QStringLiteral("Information"), text);
}

} // namespace platform
