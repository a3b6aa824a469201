// Writing a list file: the text exactly as given, and an existing file
// replaced only by a complete new one (files::ReplaceFile, the way
// quorvane-list replaces its files too), with the window's messages.
#pragma once

#include <QString>

#include <string_view>

namespace platform {

/// Writes `bytes` to `fileName`, exactly: nothing before the first byte and
/// nothing after the last, as files::ReplaceFile does it: an existing file
/// is replaced only once the whole new content is on disk beside it, or,
/// where no new file can take its name but it may be written, overwritten
/// in place once the room for all of it is reserved; a device, a FIFO or a
/// descriptor (/dev/stdout) is written as it is; nothing ever waits.
///
/// Raises platform::Error "Cannot create file <full name>" when the name
/// cannot be used, found before anything is written (a missing folder, a
/// folder given as the name, no permission, a read-only file: one with no
/// write permission for anybody is refused even to the superuser; a FIFO
/// that no program reads), and "Failed to Save Stream" when writing or
/// completing the file fails (a full disk, a file-size limit, a FIFO that
/// cannot take the whole list at once).
void WriteTextFile(const QString& fileName, std::string_view bytes);

} // namespace platform
