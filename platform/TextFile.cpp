#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"

namespace platform {

namespace {

Error CannotCreate(const QString& fileName)
{
    return Error("Cannot create file " + QFileInfo(fileName).absoluteFilePath().toLocal8Bit().toStdString());
}

Error FailedToSave() { return Error("Failed to Save Stream"); }

// Writes every byte, in pieces, and says whether all of them were taken: a
// short write (a full disk, a file size limit) counts as a failure.
bool WriteAll(QFileDevice& file, std::string_view bytes)
{
    constexpr std::size_t kPiece = std::size_t{64} * 1024;
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t piece = std::min(kPiece, bytes.size() - done);
        if (file.write(bytes.data() + done, static_cast<qint64>(piece)) != static_cast<qint64>(piece))
            return false;
        done += piece;
    }
    return file.error() == QFileDevice::NoError;
}

// A file nobody may write, as the read-only attribute elsewhere: refused to
// every user, the superuser included, whom the permission bits do not stop.
bool IsReadOnly(const QFileInfo& file)
{
    const auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !file.isWritable() || (file.permissions() & anyWrite) == 0;
}

// The new file takes the owner and group of the one it replaces where they
// differ (only the superuser can give a file away; anyone else keeps the new
// file as their own, as with any file they write).
void KeepOwner(int handle, const QFileInfo& existing)
{
    struct stat now {};
    if (::fstat(handle, &now) != 0) return;
    if (now.st_uid == existing.ownerId() && now.st_gid == existing.groupId()) return;
    [[maybe_unused]] const int ignored = ::fchown(handle, existing.ownerId(), existing.groupId());
}

// Devices, pipes and the like: opened and written where they are.
void WriteInPlace(const QString& fileName, std::string_view bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw CannotCreate(fileName);
    const bool written = WriteAll(file, bytes);
    file.close();
    if (!written || file.error() != QFileDevice::NoError) throw FailedToSave();
}

// Reserves the room for `size` bytes of `handle`'s file, so that writing
// them cannot run out of space. Returns false when there is not enough room
// (a full disk, a quota, a file-size limit) or the file system fails; a file
// system that cannot reserve space says nothing and is written regardless.
bool ReserveRoom(int handle, off_t size)
{
    if (size == 0) return true;
    struct stat before {};
    if (::fstat(handle, &before) != 0) return false;
    int result;
    do result = ::posix_fallocate(handle, 0, size);
    while (result == EINTR);
    switch (result) {
    case 0:          // reserved
    case EOPNOTSUPP: // no way to reserve here: written regardless
    case EINVAL:
    case ENODEV:
    case EBADF: // the emulation, where the file cannot be read back
        return true;
    default:
        // A reservation that failed part-way may have lengthened the file.
        [[maybe_unused]] const int restored = ::ftruncate(handle, before.st_size);
        return false;
    }
}

bool WriteAllAt(int handle, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written =
            ::pwrite(handle, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// An existing file in a folder where no file can be made beside it: the
// file is written where it is. The room for the whole new content is
// reserved before the first byte is overwritten, so that a full disk or a
// file-size limit fails with the old content intact; the new content is then
// written from the start, the file cut to its length and flushed to disk.
void OverwriteInPlace(const QString& fileName, std::string_view bytes)
{
    const QByteArray path = QFile::encodeName(fileName);
    // Read access as well where the file allows it, so that the C library
    // can emulate the reservation on a file system that has none.
    int handle = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (handle < 0 && errno == EACCES) handle = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) throw CannotCreate(fileName);

    const off_t size = static_cast<off_t>(bytes.size());
    const bool written = ReserveRoom(handle, size) && WriteAllAt(handle, bytes) &&
                         ::ftruncate(handle, size) == 0 && ::fsync(handle) == 0;
    const bool closed = ::close(handle) == 0;
    if (!written || !closed) throw FailedToSave();
}

} // namespace

void WriteTextFile(const QString& fileName, std::string_view bytes)
{
    const QFileInfo existing(fileName); // follows symbolic links
    if (existing.exists() && !existing.isFile() && !existing.isDir()) {
        WriteInPlace(fileName, bytes);
        return;
    }
    if (existing.isFile() && IsReadOnly(existing)) throw CannotCreate(fileName);

    QSaveFile file(fileName);
    // Unbuffered, so that every failing write is seen here and not lost in a
    // flush at the end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // No new file can be made beside the old one (a folder the user may
        // not write): the old one is written where it is.
        if (existing.isFile()) {
            OverwriteInPlace(fileName, bytes);
            return;
        }
        throw CannotCreate(fileName);
    }

    if (existing.isFile()) KeepOwner(file.handle(), existing);

    const bool written = WriteAll(file, bytes);
    if (!written) file.cancelWriting();
    // commit() also on failure: it removes the temporary file and keeps the
    // old one.
    const bool committed = file.commit();
    if (!written || !committed) throw FailedToSave();
}

} // namespace platform
