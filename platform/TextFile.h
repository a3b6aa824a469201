// Writing a list file: the text exactly as given, and an existing file
// replaced only by a complete new one.
#pragma once

#include <QString>

#include <string_view>

namespace platform {

/// Writes `bytes` to `fileName`, exactly: nothing before the first byte and
/// nothing after the last. An existing file is replaced only once the whole
/// new content has been written beside it, so a failed save leaves it as it
/// was and leaves no partial file behind; the new file keeps the old one's
/// permissions, owner and group where they can be kept, and a new file gets
/// the usual permissions.
///
/// Two cases write in place instead. An existing file in a folder in which
/// no new file can be made but whose file may be written: the room for the
/// whole new content is reserved first, so a full disk, a quota or a
/// file-size limit fails before the old content is touched; what can still
/// leave a mix of new and old content is a failure while the bytes are being
/// overwritten (an input/output error, the program killed, the power lost),
/// or a file system that cannot reserve room or needs fresh room to overwrite
/// (copy-on-write, compressed). And a target that is not a regular file,
/// such as a device, which has no content to keep and must not be renamed
/// over.
///
/// Raises platform::Error "Cannot create file <full name>" when the file
/// cannot be made or opened (a missing folder, a folder given as the name, no
/// permission, a read-only file: one with no write permission for anybody is
/// refused even to the superuser), and "Failed to Save Stream" when writing
/// or completing the file fails.
void WriteTextFile(const QString& fileName, std::string_view bytes);

} // namespace platform
