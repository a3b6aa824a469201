/*
 * Answers each call with the next entry of a queue, after noting the call's arguments.
 */
#include "tests/support/ScriptedChooser.h"

namespace testing_support {

std::optional<platform::SaveDialogChoice>
ScriptedChooser::Choose(const platform::SaveDialogSettings& settings, QWidget* parent)
{
    asked.push_back(settings);
    parents.push_back(parent);
    // Runs before the queue is looked at, so the hook can still supply this call's answer.
    if (whileOpen) whileOpen();
    if (answers.empty()) return std::nullopt;
    const bool confirmed = answers.front().has_value();
    platform::SaveDialogChoice choice = confirmed ? *answers.front() : platform::SaveDialogChoice{};
    answers.pop_front();
    if (!confirmed) return std::nullopt;
    return choice;
}

} // namespace testing_support
