// Text that came from outside (a web server's Location, its reasons) made
// safe to show on a terminal: it can neither move the cursor, clear the
// screen, set a window title nor turn the rest of the line around.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

/// `text` with every character that a terminal would act on written out:
/// a code point that is a control (U+0000 to U+001F, U+007F to U+009F) or a
/// bidirectional formatting character (U+061C, U+200E, U+200F, U+202A to
/// U+202E, U+2066 to U+2069) as \uXXXX ("\u202e", "\u009b"), a byte that
/// is not part of well-formed UTF-8 as \xHH ("\x9b"), and the backslash as
/// "\\", so that what is shown reads back unambiguously. Everything else,
/// other scripts included, stays as it is.
std::string EscapedForTerminal(std::string_view text);

} // namespace quorvane
