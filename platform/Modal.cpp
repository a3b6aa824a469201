#include "platform/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace platform {

int ExecModal(QDialog& dialog)
{
    const QPointer<QWidget> previous = QApplication::activeWindow();
    const int result = dialog.exec();
    if (previous != nullptr && previous->isVisible()) previous->activateWindow();
    return result;
}

} // namespace platform
