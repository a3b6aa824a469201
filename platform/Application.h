// The application object the window code talks to: start-up, the message
// loop, the main window, and closing it only once no handler is running.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace platform {

class ApplicationObject {
public:
    /// The platform's start-up hook: loads the program's icon, and points
    /// Qt's own per-user settings (where its file dialog keeps a history and
    /// its last folder) at a folder that cannot exist, so nothing is read
    /// from an earlier run and nothing is written, however the program ends.
    /// Sets the signals a save meets: a file-size limit fails the write
    /// instead of ending the program, and a signal that ends it removes an
    /// unfinished file that has a temporary name.
    void Initialize();

    const QString& Title() const { return title_; }
    void SetTitle(const QString& title);

    /// Creates the main window; the first window created becomes MainForm().
    template <class Form>
    void CreateForm(Form*& reference)
    {
        reference = new Form();
        if (mainForm_ == nullptr) AdoptMainForm(reference, [&reference] { reference = nullptr; });
    }

    /// Shows the main window and runs the message loop until it is closed;
    /// then destroys the main window and clears the reference CreateForm
    /// set. Returns the process's exit code, 0.
    int Run();

    /// Handles every waiting event, then returns; never waits for one.
    void ProcessMessages();

    /// The full path of the running executable, symbolic links resolved.
    std::string ExeName() const;

    QWidget* MainForm() const { return mainForm_; }

    /// Closes the main window: at once when no handler is running, otherwise
    /// once the outermost handler returns (so a running list is finished and
    /// placed first). The request cannot be taken back.
    void CloseMainForm();

    /// True once closing the main window has been asked for.
    bool Terminating() const { return terminating_; }

    /// Forgets the main window (tests that make a fresh one each time).
    void ResetMainForm();

private:
    void AdoptMainForm(QWidget* form, std::function<void()> forgetReference);

    QString title_;
    QWidget* mainForm_ = nullptr;
    std::function<void()> forgetMainFormReference_;
    bool terminating_ = false;
};

extern ApplicationObject Application;

} // namespace platform
