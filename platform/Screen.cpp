/*
 * Maps the one setting onto Qt's stack of override cursors: busy replaces the top entry or pushes
 * the first, default pops until none is left, and CurrentCursor reads back whether one stands.
 */
#include "platform/Screen.h"

#include <QApplication>
#include <QCursor>

namespace platform::Screen {

void SetCursor(Cursor cursor)
{
    if (cursor == Cursor::HourGlass) {
        if (QApplication::overrideCursor() == nullptr)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::changeOverrideCursor(Qt::WaitCursor);
        return;
    }
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

Cursor CurrentCursor()
{
    return QApplication::overrideCursor() != nullptr ? Cursor::HourGlass : Cursor::Default;
}

} // namespace platform::Screen
