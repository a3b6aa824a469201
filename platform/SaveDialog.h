// The save-file dialog of the window: it remembers the full path and the
// filter entry of the last confirmed choice and opens on them next time.
//
// Execute() hands the dialog's settings to a SaveFileChooser, which shows the
// real dialog (QFileDialog, Qt's own rather than the desktop's, so that it
// behaves alike everywhere and can be driven in tests). Tests put a chooser
// of their own in its place.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace platform {

/// One entry of a dialog's filter: the text shown and the patterns it
/// selects, separated by ";" ("*.txt" or "*.txt;*.text"). The pattern "*.*"
/// means every file, those without a dot in their name included.
struct FileFilter {
    QString description;
    QString patterns;

    bool operator==(const FileFilter&) const = default;
};

/// What the dialog is opened with.
struct SaveDialogSettings {
    QString fileName;            ///< preset: the last chosen full path, or empty
    QList<FileFilter> filters;   ///< in the order shown
    int filterIndex = 1;         ///< 1-based entry selected at first
    bool overwritePrompt = true; ///< ask before an existing file is replaced
    QString defaultExt;          ///< appended to a name without one; empty: nothing
    QString title;               ///< empty: the dialog's own title
    QString initialDir;          ///< empty: the dialog's own starting folder
};

/// What the user confirmed.
struct SaveDialogChoice {
    QString fileName; ///< full path, exactly as the dialog returned it
    int filterIndex;  ///< 1-based entry selected at the end
};

/// Asks the user for a file name; nothing when the user cancelled.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    virtual std::optional<SaveDialogChoice> Choose(const SaveDialogSettings& settings, QWidget* parent) = 0;
};

/// The real dialog: a modal QFileDialog over `parent`.
class QtSaveFileChooser : public SaveFileChooser {
public:
    std::optional<SaveDialogChoice> Choose(const SaveDialogSettings& settings, QWidget* parent) override;

    /// The name filters handed to QFileDialog: each entry's text as shown,
    /// with its patterns for Qt to match ("*.*" becoming "*").
    static QStringList NameFilters(const QList<FileFilter>& filters);
};

class SaveDialog : public QObject {
public:
    /// A dialog with no filter, entry 1, no file name, the overwrite
    /// question on, no default extension, no title, no starting folder; the
    /// window sets its own filter. The dialog opens over `owner` when it is
    /// a widget.
    explicit SaveDialog(QObject* owner = nullptr);

    /// The filter in its stored form: "text|patterns|text|patterns...".
    /// An odd piece at the end stands for an entry with no patterns.
    void SetFilter(const QString& filter);
    QString Filter() const;
    const QList<FileFilter>& Filters() const { return settings_.filters; }

    int FilterIndex() const { return settings_.filterIndex; }
    void SetFilterIndex(int index) { settings_.filterIndex = index; }

    const QString& FileName() const { return settings_.fileName; }
    void SetFileName(const QString& fileName) { settings_.fileName = fileName; }

    bool OverwritePrompt() const { return settings_.overwritePrompt; }
    void SetOverwritePrompt(bool on) { settings_.overwritePrompt = on; }

    const SaveDialogSettings& Settings() const { return settings_; }

    /// Shows the dialog, modal. True when the user confirmed a name: then
    /// FileName() and FilterIndex() hold the choice. False when the user
    /// cancelled, and nothing changes.
    bool Execute();

    /// Replaces the chooser (nullptr: the real dialog again).
    void SetChooser(std::shared_ptr<SaveFileChooser> chooser);

private:
    SaveDialogSettings settings_;
    std::shared_ptr<SaveFileChooser> chooser_;
};

} // namespace platform
