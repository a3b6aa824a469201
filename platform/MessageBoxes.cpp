#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMargins>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Modal.h"
#include "platform/WindowSystem.h"

#include <algorithm>

namespace platform {

namespace {

QString WithLineBreaks(const std::string& text)
{
    QString result = QString::fromLocal8Bit(text);
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// How wide a value may stand in a box: Qt makes a box no wider than half
// the screen (500 pixels at most) while its words fit, less the icon and
// the margins beside the text.
int WidestValue()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int half = screen != nullptr ? screen->availableGeometry().width() / 2 : 500;
    return std::max(std::min(half, 500) - 100, 100);
}

// A value too wide for a line of the box (a number of 4,000 digits, a long
// path) keeps its beginning and its end, with "…" in place of its middle;
// the rest of the text stays as it is, and the box wraps its lines as it
// would. Every run of characters without a blank counts as a value. Qt
// would instead widen the box to the screen and cut the line at its edge.
QString ElideLongValues(const QString& text, const QFontMetrics& metrics)
{
    const int widest = WidestValue();
    static const QRegularExpression value(QStringLiteral("\\S+"));
    QString result;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = value.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (metrics.horizontalAdvance(match.captured()) <= widest) continue;
        result += QStringView(text).mid(done, match.capturedStart() - done);
        result += metrics.elidedText(match.captured(), Qt::ElideMiddle, widest);
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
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
    CentredBox box(icon, caption, QString(), QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    box.setText(ElideLongValues(WithLineBreaks(text), box.fontMetrics()));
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
