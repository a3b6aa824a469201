// The three modal message boxes of the program, modal over every window of
// the application: centred on the screen where the program places windows,
// and on Wayland, where the compositor places them, kept above the window
// they block. In every text a bare CR starts a new line, as does CR LF or LF,
// and a value too wide for a line of the box (a run of characters without a
// blank: a number of thousands of digits, a long path) is shown with "…" in
// place of its middle.
#pragma once

#include <string>

namespace platform {

/// The error box: caption = application title, error icon, one "OK".
void ShowErrorBox(const std::string& text);

/// A plain message: caption = application title, no icon, one "OK".
void ShowMessage(const std::string& text);

/// An information box: caption "Information", information icon, one "OK".
void ShowInformation(const std::string& text);

} // namespace platform
