#include "platform/Keyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QToolTip>

namespace platform {

namespace {

// The application's style, but for a menu bar entry that is current while
// the menu bar has the focus and its menu is closed: that one is drawn as
// the entry of an open menu ("sunken").
class EntryUnderTheKeysStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* entry = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && entry != nullptr && widget != nullptr && widget->hasFocus() &&
            (entry->state & State_Selected) && !(entry->state & State_Sunken)) {
            QStyleOptionMenuItem current = *entry;
            current.state |= State_Sunken;
            QProxyStyle::drawControl(element, &current, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

void ShowEntryUnderTheKeys(QMenuBar* bar)
{
    // A style of the menu bar's own, over a fresh instance of the
    // application's style (a proxy owns the style it stands over).
    auto* style = new EntryUnderTheKeysStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(bar);
    bar->setStyle(style);
}

WindowKeyboard::WindowKeyboard(QWidget* window, std::initializer_list<QPushButton*> buttons,
                               QPushButton* defaultButton, QPushButton* cancelButton)
    : QObject(window), window_(window), buttons_(buttons), defaultButton_(defaultButton),
      cancelButton_(cancelButton)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &WindowKeyboard::FocusChanged);
    SetDefaultFrame(defaultButton_);
}

void WindowKeyboard::KeepEnterAndEscIn(QWidget* widget) { keepers_.insert(widget); }

QChar WindowKeyboard::AcceleratorOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
        ++i; // "&&" is a literal ampersand
    }
    return {};
}

bool WindowKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    // A key goes first to the focus widget (the window when none has it);
    // look at it there only, not again as it travels up to the parents.
    QWidget* focus = QApplication::focusWidget();
    QWidget* first = focus != nullptr ? focus : QApplication::activeWindow();
    if (watched != first || first == nullptr || first->window() != window_) return false;
    // Any key press puts away a shown hint (Qt does so only on macOS).
    if (QToolTip::isVisible()) QToolTip::hideText();
    return HandleKey(static_cast<QKeyEvent*>(event));
}

bool WindowKeyboard::HandleKey(QKeyEvent* key)
{
    QWidget* focus = QApplication::focusWidget();
    // After Alt alone the menu bar holds the keyboard: Enter opens the
    // highlighted menu, Esc leaves the menu bar, letters choose a menu.
    if (qobject_cast<QMenuBar*>(focus) != nullptr) return false;
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);

    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        if (keepers_.contains(focus)) return false;
        // With a modifier held the key presses nothing; it is kept from the
        // focused widget too, since a default push button clicks itself on
        // Enter whatever the modifiers.
        if (held == Qt::NoModifier) Press(key->key() == Qt::Key_Escape ? cancelButton_ : CurrentDefault());
        return true;
    default:
        break;
    }

    // Alt with a character that no accelerator took (a hidden or disabled
    // button's letter, or none at all) is no typing: Qt's edit fields would
    // insert the character.
    if ((held & Qt::AltModifier) && !(held & Qt::ControlModifier) && !key->text().isEmpty() &&
        key->text().front().isPrint())
        return true;

    // The accelerator letter alone, on controls that take no typed text.
    if (qobject_cast<QAbstractButton*>(focus) == nullptr) return false;
    if (held != Qt::NoModifier && held != Qt::ShiftModifier) return false;
    if (key->text().size() != 1) return false;
    QPushButton* target = ButtonForLetter(key->text().front().toUpper());
    if (target == nullptr) return false;
    Press(target);
    return true;
}

QPushButton* WindowKeyboard::ButtonForLetter(QChar letter) const
{
    for (QPushButton* button : buttons_) {
        if (button->isVisible() && button->isEnabled() && AcceleratorOf(button->text()) == letter)
            return button;
    }
    return nullptr;
}

QPushButton* WindowKeyboard::ButtonOf(const QWidget* widget) const
{
    for (QPushButton* button : buttons_) {
        if (button == widget) return button;
    }
    return nullptr;
}

QPushButton* WindowKeyboard::CurrentDefault() const
{
    QPushButton* focused = ButtonOf(QApplication::focusWidget());
    return focused != nullptr ? focused : defaultButton_;
}

void WindowKeyboard::FocusChanged(QWidget* old, QWidget* now)
{
    // The focus changes while a window is torn down: the focused control's
    // destructor gives the focus up, and a dialog of the window (the save
    // dialog, its overwrite question) gives it up from its children's
    // destructors. Then `old` and the window's controls may be half
    // destroyed. So `old` is only ever compared with the window's own
    // buttons, never used, and a hidden window (one being torn down is
    // hidden first) is left alone: it draws no frame and takes no keys.
    if (!window_->isVisible()) return;

    // Qt passes the focus on from a control that is disabled or hidden
    // while it has it. Here no control gets it: the window itself takes the
    // keyboard, as when Start is disabled by the run it started (so that Esc
    // reaches Stop), or Stop is hidden by the end of the run. The window, not
    // nothing, holds it, so that Qt gives it back there when the menu bar
    // lets the keys go and when a box closes and the window is active again;
    // with nothing focused Qt would give them to the first control, the pane.
    const QPushButton* left = ButtonOf(old);
    const bool stillHere = now != nullptr ? now->window() == window_ : window_->isActiveWindow();
    if (left != nullptr && (!left->isEnabled() || left->isHidden()) && stillHere) {
        window_->setFocus(Qt::OtherFocusReason); // comes back here with the window focused
        return;
    }
    const QPushButton* focused = ButtonOf(now);
    SetDefaultFrame(focused != nullptr ? focused : defaultButton_);
}

void WindowKeyboard::SetDefaultFrame(const QPushButton* framed)
{
    for (QPushButton* button : buttons_) button->setDefault(button == framed);
}

bool WindowKeyboard::Press(QAbstractButton* button)
{
    if (button == nullptr || !button->isVisible() || !button->isEnabled()) return false;
    button->click();
    return true;
}

} // namespace platform
