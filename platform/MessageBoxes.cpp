#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMargins>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include "platform/Application.h"
#include "platform/Form.h"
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

// The frame the window system will draw around a box, judged by the one
// around the main window: none on a bare X display; under a window manager
// the same title bar and side borders, and at the bottom a border as at the
// sides, since a box cannot be resized and so gets no grip for it there.
QMargins BoxFrame()
{
    const QWidget* main = Application.MainForm();
    if (main == nullptr || !main->isVisible()) return {};
    const QRect outer = main->frameGeometry();
    const QRect inner = main->geometry();
    const int side = inner.left() - outer.left();
    return {side, inner.top() - outer.top(), outer.right() - inner.right(), side};
}

// A message box that stands centred on the screen, frame included, where the
// program places its windows. Qt centres a box with a frame it guesses where
// the window system has drawn none yet, or draws none at all (10 pixels left
// of the middle and 40 above it on a bare X display). The box has its final
// size only once it is shown, and is placed then, before the window system
// maps it.
class CentredBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (CompositorPlacesWindows()) return;
        const QMargins frame = BoxFrame();
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return;
        // The box's own place, inside its frame: a frame position would be
        // taken with the frame the window system has not drawn yet.
        const QPoint outer = CentredPosition(screen->size(), size().grownBy(frame));
        setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), size()));
    }
};

// A modal box centred on the screen (where the program places windows), with
// one "OK" button that Enter, Esc and a click all close.
void ShowBox(QMessageBox::Icon icon, const QString& caption, const std::string& text)
{
    CentredBox box(icon, caption, WithLineBreaks(text), QMessageBox::NoButton);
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
