#include "Keyboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolTip>

namespace platform {

WindowKeyboard::WindowKeyboard(QWidget* window, QPushButton* defaultButton, QPushButton* cancelButton)
    : QObject(window), window_(window), defaultButton_(defaultButton), cancelButton_(cancelButton)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateDefaultFrame(); });
    UpdateDefaultFrame();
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
    const auto buttons = window_->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->isVisible() && button->isEnabled() && AcceleratorOf(button->text()) == letter) return button;
    }
    return nullptr;
}

QPushButton* WindowKeyboard::CurrentDefault() const
{
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused != nullptr && focused->window() == window_) return focused;
    return defaultButton_;
}

void WindowKeyboard::UpdateDefaultFrame()
{
    QPushButton* current = CurrentDefault();
    const auto buttons = window_->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) button->setDefault(button == current);
}

bool WindowKeyboard::Press(QAbstractButton* button)
{
    if (button == nullptr || !button->isVisible() || !button->isEnabled()) return false;
    button->click();
    return true;
}

} // namespace platform
