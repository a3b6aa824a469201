// A fresh main window for each window test, made the way start-up makes it:
// created through the application object, shown, active, the focus where the
// window puts it. Errors that leave a handler are recorded instead of shown
// in a modal box, unless a test asks for the real box.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "ui/Unit1.h"

class QWidget;

// QCOMPARE of std::string shows the texts when they differ.
namespace QTest {
template <>
inline char* toString(const std::string& text)
{
    return toString(QByteArray::fromStdString(text));
}
} // namespace QTest

namespace testing_support {

class FormFixture {
public:
    FormFixture();
    ~FormFixture();
    FormFixture(const FormFixture&) = delete;
    FormFixture& operator=(const FormFixture&) = delete;

    TForm1* form() const { return Form1; }

    /// Texts the error display was given, full stops included, in order.
    const std::vector<std::string>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }

    /// Shows errors in the real error box again (for tests of the box).
    void useRealErrorBox();

private:
    std::vector<std::string> errors_;
    platform::ErrorDisplay previousDisplay_;
};

/// Calls `check` with the modal box or dialog that opens next (as soon as it
/// is shown), then closes it with `close`. Use before the action that opens
/// it; the wait happens on a timer inside the modal loop.
void WhenModalOpens(std::function<void(QWidget* modal)> check, std::function<void(QWidget* modal)> close);

/// Waits (processing events) until `condition` holds or `timeoutMs` passes.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

} // namespace testing_support
