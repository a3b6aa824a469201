#include "platform/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "platform/Application.h"

namespace platform {

int ExecModal(QDialog& dialog)
{
    // No window is active for a moment after another box has closed, until
    // the window system has given the keys back: that window is the main one.
    QWidget* active = QApplication::activeWindow();
    const QPointer<QWidget> previous = active != nullptr ? active : Application.MainForm();
    const int result = dialog.exec();
    if (previous != nullptr && previous->isVisible()) previous->activateWindow();
    return result;
}

} // namespace platform
