// Modal dialogs that hand the focus back when they close.
#pragma once

class QDialog;

namespace platform {

/// Runs `dialog` modally (QDialog::exec) and then gives the focus back to
/// the window that was active before it (the main window when none was, as
/// right after another box), as the system's own dialogs do:
/// without a window manager, or with one that does not do it, nothing else
/// would, and keys typed next would go nowhere. Returns what exec returned.
int ExecModal(QDialog& dialog);

} // namespace platform
