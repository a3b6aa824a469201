#include "platform/ResultsPane.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>

#include "platform/Errors.h"
#include "platform/TextFile.h"

namespace platform {

namespace {

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c == QChar::LineSeparator;
}

// The size in bytes of the character at `text[i]` in the 8-bit text, a line
// break counting as the two bytes of CR LF; `step` receives how many QChars
// it spans (a CR LF pair and a surrogate pair are one unit each).
std::size_t UnitSize(QStringView text, qsizetype i, qsizetype& step)
{
    const QChar c = text[i];
    step = 1;
    if (IsLineBreak(c)) {
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) step = 2;
        return 2;
    }
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        step = 2;
        return 4;
    }
    const char16_t u = c.unicode();
    if (u < 0x80) return 1;
    if (u < 0x800) return 2;
    return 3; // a lone surrogate is written as U+FFFD, also three bytes
}

std::size_t ByteSize(QStringView text)
{
    std::size_t size = 0;
    for (qsizetype i = 0, step = 1; i < text.size(); i += step) size += UnitSize(text, i, step);
    return size;
}

std::string WithCrLf(const QString& text)
{
    // The document separates paragraphs with U+2029 and Shift+Enter puts a
    // U+2028 inside one; each is a line break of the pane's text.
    QString normalised = text;
    normalised.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    normalised.replace(QChar::LineSeparator, QLatin1Char('\n'));
    const QByteArray bytes = normalised.toLocal8Bit();
    std::string result;
    result.reserve(static_cast<std::size_t>(bytes.size()) + static_cast<std::size_t>(bytes.count('\n')));
    for (char c : bytes) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

} // namespace

ResultsPane::ResultsPane(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    ShowSelectionUnfocused(false);
}

void ResultsPane::ShowSelectionUnfocused(bool show)
{
    // The text edit paints the selection of an unfocused pane with the
    // Inactive colours; painted as plain text there, it disappears until the
    // pane has the focus again.
    QPalette colours = palette();
    const QPalette::ColorGroup from = show ? QPalette::Active : QPalette::Inactive;
    colours.setBrush(QPalette::Inactive, QPalette::Highlight,
                     colours.brush(from, show ? QPalette::Highlight : QPalette::Base));
    colours.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     colours.brush(from, show ? QPalette::HighlightedText : QPalette::Text));
    setPalette(colours);
}

void ResultsPane::focusOutEvent(QFocusEvent* event)
{
    // A pop-up menu (the pane's own context menu) takes the focus only for
    // as long as it is open: the selection it acts on stays in sight.
    ShowSelectionUnfocused(event->reason() == Qt::PopupFocusReason);
    QPlainTextEdit::focusOutEvent(event);
}

std::string ResultsPane::Text() const { return WithCrLf(document()->toRawText()); }

std::size_t ResultsPane::TextSize() const
{
    std::size_t size = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin()) size += 2;
        size += ByteSize(block.text());
    }
    return size;
}

void ResultsPane::CopyToClipboard()
{
    // QPlainTextEdit::copy() leaves the clipboard alone when nothing is selected.
    copy();
}

QMimeData* ResultsPane::createMimeDataFromSelection() const
{
    // Every way text leaves the pane (copy, cut, drag, the X11 selection)
    // carries CR LF line breaks, as plain text only.
    auto* data = new QMimeData;
    data->setText(QString::fromLocal8Bit(WithCrLf(textCursor().selectedText())));
    return data;
}

void ResultsPane::BeginUpdate()
{
    if (updateCount_++ == 0) setUpdatesEnabled(false);
}

void ResultsPane::EndUpdate()
{
    // Enabling updates again schedules one repaint of the whole pane.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0) setUpdatesEnabled(true);
}

void ResultsPane::AssignLines(std::string_view text)
{
    quorvane::PaneAssignment assignment;
    assignment.Put(text);
    AssignLines(assignment);
}

void ResultsPane::AssignLines(quorvane::PaneAssignment& assignment)
{
    // The lines taken are placed in one step, so the document is built and
    // laid out once, not once per line. A line that would take the pane past
    // its capacity is left out whole: the pane then holds whole lines only,
    // each with its CR LF, so what is saved afterwards is a clean, shorter
    // list. The lines are converted once, each CR LF becoming the
    // document's "\n".
    assignment.Finish();
    const std::string_view lines = assignment.Lines();
    QString content = QString::fromLocal8Bit(lines.data(), static_cast<qsizetype>(lines.size()));
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    setPlainText(content);
    moveCursor(QTextCursor::End);
    if (assignment.Refusal() != nullptr) throw Error(assignment.Refusal());
}

void ResultsPane::SaveToFile(const QString& fileName) const { WriteTextFile(fileName, Text()); }

void ResultsPane::SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

void ResultsPane::ShowPopupMenu(const QPoint& globalPos)
{
    if (popupMenu_ != nullptr) {
        popupMenu_->exec(globalPos);
    } else if (!actions().isEmpty()) {
        QMenu::exec(actions(), globalPos, nullptr, this);
    }
}

QString ResultsPane::FittingPart(const QString& inserted) const
{
    const QTextCursor cursor = textCursor();
    const std::size_t replaced = cursor.hasSelection() ? ByteSize(cursor.selectedText()) : 0;
    const std::size_t kept = TextSize() - replaced;
    const std::size_t room = kept < Capacity ? Capacity - kept : 0;

    std::size_t used = 0;
    qsizetype fits = 0;
    for (qsizetype i = 0, step = 1; i < inserted.size(); i += step) {
        used += UnitSize(inserted, i, step);
        if (used > room) break;
        fits = i + step;
    }
    return inserted.left(fits);
}

bool ResultsPane::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The pane's own actions (copy, select all) carry shortcuts; let them
        // have those keys before the text edit's built-in handling does.
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : actions()) {
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
        break;
    }
    case QEvent::ContextMenu:
        // The menu opens on the right button's release and on the menu key
        // (below); the platform's own requests, which come on the press or
        // at the text cursor, are dropped so it never opens twice.
        event->accept();
        return true;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

bool ResultsPane::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        event->accept();
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (mouse->button() == Qt::RightButton && viewport()->rect().contains(at)) {
            ShowPopupMenu(viewport()->mapToGlobal(at));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QPlainTextEdit::viewportEvent(event);
}

void ResultsPane::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);

    // The menu key, or Shift+F10, the other key desktops give the context menu.
    const bool menuKey = (event->key() == Qt::Key_Menu && held == Qt::NoModifier) ||
                         (event->key() == Qt::Key_F10 && held == Qt::ShiftModifier);
    if (menuKey) {
        event->accept();
        ShowPopupMenu(mapToGlobal(QPoint(0, 0)));
        return;
    }
    if (event->key() == Qt::Key_Escape && held == Qt::NoModifier) {
        event->accept(); // the pane's key, and it does nothing
        return;
    }

    if (!isReadOnly()) {
        // A key that would insert text is dropped when it does not fit.
        QString typed;
        const bool breaksLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (breaksLine && (held & ~Qt::ShiftModifier) == Qt::NoModifier) {
            typed = QStringLiteral("\n");
        } else if (!event->text().isEmpty() && event->text().front().isPrint()) {
            typed = event->text();
        }
        if (!typed.isEmpty() && FittingPart(typed).size() != typed.size()) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ResultsPane::inputMethodEvent(QInputMethodEvent* event)
{
    const QString fitting = FittingPart(event->commitString());
    if (fitting.size() == event->commitString().size()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fitting, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
    event->accept();
}

void ResultsPane::insertFromMimeData(const QMimeData* source)
{
    // Pasted or dropped text is cut to what fits.
    if (source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    const QString fitting = FittingPart(text);
    if (fitting.size() == text.size()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    if (fitting.isEmpty()) return;
    QMimeData cut;
    cut.setText(fitting);
    QPlainTextEdit::insertFromMimeData(&cut);
}

} // namespace platform
