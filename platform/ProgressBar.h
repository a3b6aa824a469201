// A progress bar that refuses a maximum below its minimum, as the window's
// runs rely on: the range is then left as it was.
#pragma once

#include <QProgressBar>

namespace platform {

class ProgressBar : public QProgressBar {
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    /// Sets the maximum; throws Error("TProgressBar property out of range")
    /// and keeps the old range when `max` is below the minimum.
    void SetMax(int max);
};

} // namespace platform
