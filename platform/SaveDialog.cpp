#include "platform/SaveDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QStringList>
#include <QWidget>

#include <algorithm>

#include "platform/Modal.h"

namespace platform {

QStringList QtSaveFileChooser::NameFilters(const QList<FileFilter>& filters)
{
    // QFileDialog takes the patterns from the last parenthesis of each entry
    // and, told to hide those details, shows the text before it. So every
    // entry gets its patterns appended in Qt's form, and the text, which may
    // hold a parenthesis of its own such as "(*.*)", is shown as it is
    // (ShowCaptionsAsStored undoes QFileDialog's collapsing of blanks).
    QStringList nameFilters;
    for (const FileFilter& filter : filters) {
        QStringList patterns = filter.patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*"); // "*.*" would hide "README"
        }
        patterns.removeAll(QString());
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        nameFilters << filter.description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                           QLatin1Char(')');
    }
    return nameFilters;
}

namespace {

// QFileDialog collapses every run of blanks in the entries it shows
// ("文本文件  (*.txt)" would read "文本文件 (*.txt)"); its list of entries is
// given the texts back as they are stored. It keeps the entries in its own
// form for matching, so the patterns and the chosen entry are unaffected.
void ShowCaptionsAsStored(QFileDialog& dialog, const QList<FileFilter>& filters)
{
    auto* entries = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (entries == nullptr || entries->count() != filters.size()) return;
    for (int i = 0; i < entries->count(); ++i) entries->setItemText(i, filters[i].description);
}

} // namespace

std::optional<SaveDialogChoice> QtSaveFileChooser::Choose(const SaveDialogSettings& settings, QWidget* parent)
{
    QFileDialog dialog(parent, settings.title, settings.initialDir);
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails;
    if (!settings.overwritePrompt) options |= QFileDialog::DontConfirmOverwrite;
    dialog.setOptions(options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(settings.defaultExt);

    const QStringList nameFilters = NameFilters(settings.filters);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        const int index = std::clamp(settings.filterIndex, 1, static_cast<int>(nameFilters.size())) - 1;
        dialog.selectNameFilter(dialog.nameFilters().at(index));
        ShowCaptionsAsStored(dialog, settings.filters);
    }
    // A full path opens the dialog on its folder with its name filled in.
    if (!settings.fileName.isEmpty()) dialog.selectFile(settings.fileName);

    if (ExecModal(dialog) != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    // Depending on the Qt version, the selected entry comes back in full or
    // as the text shown for it.
    const QString selected = dialog.selectedNameFilter();
    int chosen = static_cast<int>(dialog.nameFilters().indexOf(selected));
    for (int i = 0; chosen < 0 && i < settings.filters.size(); ++i) {
        const QString& shown = settings.filters[i].description;
        if (shown == selected || shown.simplified() == selected) chosen = i;
    }
    return SaveDialogChoice{files.front(), chosen >= 0 ? chosen + 1 : settings.filterIndex};
}

SaveDialog::SaveDialog(QObject* owner) : QObject(owner) {}

void SaveDialog::SetFilter(const QString& filter)
{
    settings_.filters.clear();
    if (filter.isEmpty()) return;
    const QStringList pieces = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < pieces.size(); i += 2) {
        settings_.filters.append({pieces[i], i + 1 < pieces.size() ? pieces[i + 1] : QString()});
    }
}

QString SaveDialog::Filter() const
{
    QStringList pieces;
    for (const FileFilter& filter : settings_.filters) pieces << filter.description << filter.patterns;
    return pieces.join(QLatin1Char('|'));
}

bool SaveDialog::Execute()
{
    QtSaveFileChooser real;
    SaveFileChooser& chooser = chooser_ != nullptr ? *chooser_ : real;
    const std::optional<SaveDialogChoice> choice =
        chooser.Choose(settings_, qobject_cast<QWidget*>(parent()));
    if (!choice) return false;
    settings_.fileName = choice->fileName;
    settings_.filterIndex = choice->filterIndex;
    return true;
}

void SaveDialog::SetChooser(std::shared_ptr<SaveFileChooser> chooser) { chooser_ = std::move(chooser); }

} // namespace platform
