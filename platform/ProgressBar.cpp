/*
 * Sets up a textless 0-to-100 bar and checks each maximum given to SetMax.
 */
#include "platform/ProgressBar.h"

#include "platform/Errors.h"

namespace platform {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
}

void ProgressBar::SetMax(int max)
{
    // Unchecked, setMaximum(-1) would drag the minimum down to -1 too.
    if (max < minimum()) throw Error("TProgressBar property out of range");
    setMaximum(max);
}

} // namespace platform
