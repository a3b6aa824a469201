// A save-file chooser that answers the save dialog from a script, in place of
// the real dialog, and records what the dialog was opened with.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/SaveDialog.h"

namespace testing_support {

class ScriptedChooser : public platform::SaveFileChooser {
public:
    /// The answers, in order: a choice, or nothing for a cancelled dialog.
    /// When they run out, the dialog is cancelled.
    std::deque<std::optional<platform::SaveDialogChoice>> answers;
    /// What each opening was given, in order.
    std::vector<platform::SaveDialogSettings> asked;
    std::vector<QWidget*> parents;
    /// Runs while the dialog is "open", before it answers.
    std::function<void()> whileOpen;

    std::optional<platform::SaveDialogChoice> Choose(const platform::SaveDialogSettings& settings,
                                                     QWidget* parent) override;
};

} // namespace testing_support
