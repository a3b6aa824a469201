// The application's one cursor setting: busy over all its windows, or each
// control's own. One setting, not a stack: however often busy was set, one
// return to the default ends it.
#pragma once

namespace platform::Screen {

enum class Cursor { Default, HourGlass };

void SetCursor(Cursor cursor);
Cursor CurrentCursor();

} // namespace platform::Screen
