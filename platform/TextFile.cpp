#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Errors.h"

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
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t piece = std::min(kPiece, bytes.size() - done);
        if (file.write(bytes.data() + done, static_cast<qint64>(piece)) != static_cast<qint64>(piece)) return false;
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
    file.setDirectWriteFallback(true);
    // Unbuffered, so that every failing write is seen here and not lost in a
    // flush at the end, which the direct-write mode would not report.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw CannotCreate(fileName);

    if (existing.isFile()) KeepOwner(file.handle(), existing);

    const bool written = WriteAll(file, bytes);
    if (!written) file.cancelWriting();
    // commit() also on failure: it removes the temporary file and keeps the
    // old one. (Destroying an uncommitted QSaveFile removes the file it has
    // open, which in the direct-write mode is the user's own file.) In that
    // mode commit() reports success whatever happened, so the writes are
    // judged by WriteAll alone.
    const bool committed = file.commit();
    if (!written || !committed) throw FailedToSave();
}

} // namespace platform
