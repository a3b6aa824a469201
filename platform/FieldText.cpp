#include "platform/FieldText.h"

#include <QLineEdit>

#include <utility>

namespace platform {

const std::string& FieldText::Read()
{
    QString now = edit_->text();
    // Holding `seen_` keeps its characters: a change to the field's text
    // makes the field a string of its own, never changes these in place.
    if (!now.isSharedWith(seen_)) {
        bytes_ = now.toLocal8Bit().toStdString();
        seen_ = std::move(now);
    }
    return bytes_;
}

} // namespace platform
