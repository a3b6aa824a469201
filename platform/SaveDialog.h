// The save-file dialog of the window.
#pragma once

#include <QObject>

namespace platform {

class SaveDialog : public QObject {
public:
    using QObject::QObject;
};

} // namespace platform
