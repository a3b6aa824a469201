#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "platform/Application.h"
#include "platform/Modal.h"
#include "platform/WindowSystem.h"

namespace platform {

namespace {

QString WithLineBreaks(const std::string& text)
{
    QString result = QString::fromLocal8Bit(text);
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// Ties the box to the window it blocks. Where the compositor places windows,
// a box tied to none is a window of its own: it stands wherever the compositor
// puts it, and a click on the blocked window may raise that window over it,
// so the program looks frozen. Tied to it, the box stays above it. (Elsewhere
// the box is left free, so that it stands centred on the screen rather than
// on the window, and the window system keeps a modal box above the
// program's windows.)
void StayAbove(QMessageBox& box, QWidget* blocked)
{
    if (blocked == nullptr || blocked->window()->windowHandle() == nullptr) return;
    box.winId(); // gives the box its window now, so it can be tied before it is shown
    box.windowHandle()->setTransientParent(blocked->window()->windowHandle());
}

// A modal box centred on the screen (where the program places windows), with
// one "OK" button that Enter, Esc and a click all close.
void ShowBox(QMessageBox::Icon icon, const QString& caption, const std::string& text)
{
    QMessageBox box(icon, caption, WithLineBreaks(text), QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    if (CompositorPlacesWindows()) {
        QWidget* blocked = QApplication::activeWindow();
        StayAbove(box, blocked != nullptr ? blocked : Application.MainForm());
    }
    ExecModal(box);
}

} // namespace

void ShowErrorBox(const std::string& text) { ShowBox(QMessageBox::Critical, Application.Title(), text); }

void ShowMessage(const std::string& text) { ShowBox(QMessageBox::NoIcon, Application.Title(), text); }

void ShowInformation(const std::string& text)
{
    ShowBox(QMessageBox::Information, QStringLiteral("Information"), text);
}

} // namespace platform
