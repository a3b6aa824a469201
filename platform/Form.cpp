#include "platform/Form.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <QWidget>
#include <QWindow>
#include <QtAlgorithms>

#include <algorithm>
#include <limits>

#include "platform/WindowSystem.h"

namespace platform {

QPoint CentredPosition(QSize screen, QSize window)
{
    const int x = (screen.width() - window.width()) / 2;
    const int y = (screen.height() - window.height()) / 2;
    return {x < 0 ? 0 : x, y < 0 ? 0 : y};
}

namespace {

// Centres a window again by its real frame once it is first shown: the
// frame is known only then (a window manager draws it when it maps the
// window, and says how wide it is before the window is first exposed).
class CentreByRealFrame final : public QObject {
public:
    explicit CentreByRealFrame(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle() != nullptr) {
            window_->removeEventFilter(this);
            shown_ = window_->windowHandle();
            shown_->installEventFilter(this);
        } else if (watched == shown_ && event->type() == QEvent::Expose && shown_->isExposed()) {
            shown_->removeEventFilter(this);
            Centre();
            deleteLater();
        }
        return false;
    }

private:
    void Centre() const
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr || CompositorPlacesWindows()) return;
        const QSize outer = window_->size().grownBy(shown_->frameMargins());
        const QPoint at = CentredPosition(screen->size(), outer);
        if (window_->frameGeometry().topLeft() != at) window_->move(at);
    }

    QWidget* window_;
    QWindow* shown_ = nullptr;
};

} // namespace

void CentreOnScreen(QWidget* window, QSize designOuterSize)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    window->move(CentredPosition(screen->size(), designOuterSize));
    new CentreByRealFrame(window);
}

TopPanelLayout::TopPanelLayout(QWidget* parent, QWidget* panel, int panelHeight, QWidget* pane)
    : QLayout(parent), panelHeight_(panelHeight)
{
    setContentsMargins(0, 0, 0, 0);
    addWidget(panel);
    addWidget(pane);
}

TopPanelLayout::~TopPanelLayout()
{
    // Straight from the list: a destructor calls no virtual function (takeAt).
    qDeleteAll(items_);
}

void TopPanelLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* TopPanelLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* TopPanelLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int TopPanelLayout::count() const { return static_cast<int>(items_.size()); }

QSize TopPanelLayout::sizeHint() const
{
    const QSize pane = items_.size() > 1 ? items_[1]->sizeHint() : QSize();
    return {pane.width(), panelHeight_ + pane.height()};
}

QSize TopPanelLayout::minimumSize() const { return {0, 0}; }

void TopPanelLayout::setGeometry(const QRect& area)
{
    QLayout::setGeometry(area);
    if (items_.size() > 0) items_[0]->setGeometry(QRect(area.x(), area.y(), area.width(), panelHeight_));
    if (items_.size() > 1) {
        const int paneHeight = std::max(0, area.height() - panelHeight_);
        items_[1]->setGeometry(QRect(area.x(), area.y() + panelHeight_, area.width(), paneHeight));
    }
}

namespace {

// Where the first line break of `text` stands, or -1.
qsizetype FirstLineBreak(const QString& text)
{
    const auto isBreak = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    };
    const auto found = std::find_if(text.cbegin(), text.cend(), isBreak);
    return found == text.cend() ? -1 : found - text.cbegin();
}

// The input rules of a one-line field, applied to every change of its text:
// a text that arrived with a line break is cut at its first one, and, with a
// limit, an edit that leaves more than `limit` characters is cut back to it.
class OneLineInput final : public QValidator {
public:
    OneLineInput(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}

    State validate(QString& input, int& pos) const override
    {
        CutAtLineBreak(input, pos);
        if (limit_ > 0) KeepToLimit(input, pos);
        return Acceptable;
    }

private:
    // The field held no line break before this change, so a break stands in
    // what has just arrived, which ends at the cursor: from the break to the
    // cursor goes, and the field keeps what it held on either side. A text
    // set by the program leaves the cursor at its end, so it is cut at its
    // first break as well.
    static void CutAtLineBreak(QString& input, int& pos)
    {
        for (qsizetype from = FirstLineBreak(input); from >= 0; from = FirstLineBreak(input)) {
            if (from < pos) {
                input.remove(from, pos - from);
                pos = static_cast<int>(from);
            } else {
                input.truncate(from);
            }
        }
    }

    // Cuts an edit that leaves more than `limit_` characters back to the
    // limit, by dropping the characters just before the cursor: those typed
    // or pasted last.
    void KeepToLimit(QString& input, int& pos) const
    {
        // Where each character begins, and where the last one ends.
        QList<qsizetype> bounds{0};
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, input);
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) bounds << at;
        const qsizetype excess = (bounds.size() - 1) - limit_;
        if (excess <= 0) return;

        qsizetype cursor = 0; // the last character boundary at or before pos
        while (cursor + 1 < bounds.size() && bounds[cursor + 1] <= pos) ++cursor;
        const qsizetype first = cursor >= excess ? cursor - excess : 0;
        const qsizetype from = bounds[first];
        input.remove(from, bounds[first + excess] - from);
        pos = static_cast<int>(from);
    }

    int limit_; // 0: none
};

} // namespace

void LiftLengthLimit(QLineEdit* edit) { edit->setMaxLength(std::numeric_limits<int>::max()); }

void KeepOnOneLine(QLineEdit* edit) { edit->setValidator(new OneLineInput(0, edit)); }

void LimitCharacters(QLineEdit* edit, int characters)
{
    edit->setValidator(new OneLineInput(characters, edit));
}

QFont WindowFont(const QString& family, int pixelSize)
{
    // Debian's Chinese faces, in order of preference; the set-up installs the first.
    QFont::insertSubstitutions(family,
                               {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Droid Sans Fallback")});
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace platform
