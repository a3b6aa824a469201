// A fresh main window for each window test, made the way start-up makes it:
// created through the application object, shown, active, the focus where the
// window puts it. Errors that leave a handler are recorded instead of shown
// in a modal box, unless a test asks for the real box.
//
// The window's controls, menus and actions carry their member names as
// object names: a test finds them by name (named("btnStart")) and names
// what it finds (NameOf).
#pragma once

#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "tests/support/StringCompare.h"
#include "ui/Unit1.h"

namespace testing_support {

class FormFixture {
public:
    FormFixture();
    ~FormFixture();
    FormFixture(const FormFixture&) = delete;
    FormFixture& operator=(const FormFixture&) = delete;

    TForm1* form() const { return Form1; }

    /// The window's member of that name (a control, a menu, an action), or
    /// nullptr when it has none of that name and type.
    template <class T = QWidget>
    T* named(const QString& name) const
    {
        return Form1->findChild<T*>(name);
    }

    /// Texts the error display was given, full stops included, in order.
    const std::vector<std::string>& errors() const { return errors_; }

    /// Shows errors in the real error box again (for tests of the box).
    void useRealErrorBox();

private:
    std::vector<std::string> errors_;
    platform::ErrorDisplay previousDisplay_;
};

/// The member name of a control ("(none)" for no control: nothing, or the
/// main window itself), or its class for one without a name.
QString NameOf(const QObject* object);

} // namespace testing_support
