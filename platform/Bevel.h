// A grooved vertical line at the right edge of its box: a 1-pixel line in
// the shadow colour with a 1-pixel line in the highlight colour to its right.
#pragma once

#include <QWidget>

namespace platform {

class RightLineBevel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform
