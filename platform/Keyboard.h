// The window's keyboard rules that Qt leaves to dialogs:
// - Enter presses the default button: the focused push button, else the
//   window's default button; Esc presses the cancel button.
// - Neither key does so with Shift, Ctrl or Alt held, nor in a widget that
//   keeps those keys for itself (the results pane), nor when the button to
//   press is hidden or disabled.
// - With the focus on a push button or a check box, a button's accelerator
//   letter alone presses that button, as Alt+letter does from anywhere.
// - Alt with a letter that presses nothing types nothing either.
// - The default-button frame follows the focused push button.
// - Any key press puts away a shown hint (tooltip).
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

class QAbstractButton;
class QKeyEvent;
class QPushButton;
class QWidget;

namespace platform {

class WindowKeyboard : public QObject {
public:
    WindowKeyboard(QWidget* window, QPushButton* defaultButton, QPushButton* cancelButton);

    /// Enter and Esc typed in `widget` are left to it.
    void KeepEnterAndEscIn(QWidget* widget);

    /// The accelerator letter of a caption ("开始(&S)" gives 'S'), or 0.
    static QChar AcceleratorOf(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QKeyEvent* key);
    QPushButton* ButtonForLetter(QChar letter) const;
    QPushButton* CurrentDefault() const;
    void UpdateDefaultFrame();
    static bool Press(QAbstractButton* button);

    QWidget* window_;
    QPushButton* defaultButton_;
    QPushButton* cancelButton_;
    QSet<QWidget*> keepers_;
};

} // namespace platform
