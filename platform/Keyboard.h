// The window's keyboard rules that Qt leaves to dialogs:
// - Enter presses the default button: the focused push button, else the
//   window's default button; Esc presses the cancel button.
// - Neither key does so with Shift, Ctrl or Alt held, nor in a widget that
//   keeps those keys for itself (the results pane), nor when the button to
//   press is hidden or disabled, nor while the menu bar holds the keyboard
//   (after Alt alone): there every key is the menu bar's.
// - With the focus on a push button or a check box, a button's accelerator
//   letter alone presses that button, as Alt+letter does from anywhere.
// - Alt with a letter that presses nothing types nothing either.
// - When the focused button is disabled or hidden (Start as a run begins,
//   Stop as it ends), no control keeps the focus: the window itself holds
//   the keyboard, so Enter and Esc follow the rule for no focused control.
//   Qt would pass the focus on to the next control instead. As the window
//   is then Qt's focus widget, Qt gives the keys back to it, not to the
//   first control, when the menu bar lets them go (after Alt, or an entry
//   chosen with the keys) and when a box closes.
// - The default-button frame follows the focused push button.
// - Any key press puts away a shown hint (tooltip).
#pragma once

#include <QList>
#include <QObject>
#include <QSet>

#include <initializer_list>

class QAbstractButton;
class QKeyEvent;
class QMenuBar;
class QPushButton;
class QWidget;

namespace platform {

/// While `bar` holds the keyboard with no menu open (after Alt alone, or a
/// menu closed with Esc), draws its current entry as the entry of an open
/// menu is drawn, so the menu that Enter opens (and that Left and Right
/// change) is in sight. Qt's styles mark the entry only once its menu is
/// open. The pointer resting on an entry is drawn as the style has it.
void ShowEntryUnderTheKeys(QMenuBar* bar);

class WindowKeyboard : public QObject {
public:
    /// `buttons` are the window's push buttons, among them `defaultButton`
    /// (Enter) and `cancelButton` (Esc). They live as long as the window.
    WindowKeyboard(QWidget* window, std::initializer_list<QPushButton*> buttons, QPushButton* defaultButton,
                   QPushButton* cancelButton);

    /// Enter and Esc typed in `widget` are left to it.
    void KeepEnterAndEscIn(QWidget* widget);

    /// The accelerator letter of a caption ("开始(&S)" gives 'S'), or 0.
    static QChar AcceleratorOf(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QKeyEvent* key);
    QPushButton* ButtonForLetter(QChar letter) const;
    QPushButton* ButtonOf(const QWidget* widget) const;
    QPushButton* CurrentDefault() const;
    void FocusChanged(QWidget* old, QWidget* now);
    void SetDefaultFrame(const QPushButton* framed);
    static bool Press(QAbstractButton* button);

    QWidget* window_;
    QList<QPushButton*> buttons_;
    QPushButton* defaultButton_;
    QPushButton* cancelButton_;
    QSet<QWidget*> keepers_;
};

} // namespace platform
