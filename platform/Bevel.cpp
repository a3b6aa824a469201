/*
 * Draws the groove afresh from the widget's current size and palette.
 */
#include "platform/Bevel.h"

#include <QPainter>

namespace platform {

void RightLineBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Columns count from 0: width 50 puts light at 49, dark at 48.
    const int right = width() - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(right - 1, 0, right - 1, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(right, 0, right, height() - 1);
}

} // namespace platform
