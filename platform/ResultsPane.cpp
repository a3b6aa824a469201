#include "ResultsPane.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>

namespace platform {

namespace {

std::string WithCrLf(const QString& text)
{
    // QPlainTextEdit separates paragraphs with U+2029 in selections and with
    // "\n" in toPlainText(); either becomes CR LF.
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
}

std::string ResultsPane::Text() const { return WithCrLf(toPlainText()); }

void ResultsPane::Clear() { QPlainTextEdit::clear(); }

void ResultsPane::CopyToClipboard()
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return;
    QApplication::clipboard()->setText(QString::fromLocal8Bit(WithCrLf(cursor.selectedText())));
}

void ResultsPane::SelectAll() { QPlainTextEdit::selectAll(); }

void ResultsPane::BeginUpdate()
{
    if (updateCount_++ == 0) setUpdatesEnabled(false);
}

void ResultsPane::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0) setUpdatesEnabled(true);
}

void ResultsPane::AssignLines(std::string_view text)
{
    QString content = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!content.isEmpty() && !content.endsWith(QLatin1Char('\n'))) content += QLatin1Char('\n');
    setPlainText(content);
    moveCursor(QTextCursor::End);
}

bool ResultsPane::event(QEvent* event)
{
    // The pane's own actions (copy, select all) carry shortcuts; let them
    // have those keys before the text edit's built-in handling does.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : actions()) {
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    }
    return QPlainTextEdit::event(event);
}

} // namespace platform
