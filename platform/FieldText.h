// The text of an edit field in the program's 8-bit encoding, for code that
// asks for it again and again: a run asks for the suffix and the pad text
// after every line, and the user may change them at any moment.
#pragma once

#include <QString>

#include <string>

class QLineEdit;

namespace platform {

class FieldText {
public:
    explicit FieldText(const QLineEdit* edit) : edit_(edit) {}

    /// The field's text at this moment. It is read from the field every
    /// time, and converted again only when it has changed since the last
    /// time: an unchanged text is the very string the field holds, shared.
    const std::string& Read();

private:
    const QLineEdit* edit_;
    QString seen_;      // the text last converted, shared with the field's while unchanged
    std::string bytes_; // its conversion
};

} // namespace platform
