#include "files/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <unistd.h>

#include "files/Unfinished.h"

namespace quorvane::files {

namespace {

// The name under which the process can reach an open file, to link it.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool IsCurrentUser(uid_t owner) { return owner == ::geteuid(); }

// Reserves the room for `size` bytes of `fd`'s file. A file system that
// cannot reserve says so and is written regardless; a reservation that fails
// part-way may have lengthened the file, which is cut back.
void ReserveRoom(int fd, off_t size)
{
    if (size == 0) return;
    struct stat before {};
    if (::fstat(fd, &before) != 0) throw Error(Step::Reserve, errno);
    int result;
    do result = ::posix_fallocate(fd, 0, size);
    while (result == EINTR);
    switch (result) {
    case 0:
    case EOPNOTSUPP: // no way to reserve here: written regardless
    case EINVAL:
    case ENODEV:
    case EBADF: // the C library's emulation, where the file cannot be read back
        return;
    default:
        [[maybe_unused]] const int restored = ::ftruncate(fd, before.st_size);
        throw Error(Step::Reserve, result);
    }
}

} // namespace

ReplacingFile::ReplacingFile(std::string_view name, Waiting waiting) : waiting_(waiting)
{
    const Target target = FindTarget(name);
    switch (target.kind) {
    case Target::Kind::NewFile:
    case Target::Kind::RegularFile:
        OpenInFolder(target);
        return;
    case Target::Kind::Special:
    case Target::Kind::OwnDescriptor:
    case Target::Kind::OtherDescriptor:
        OpenThrough(target);
        return;
    }
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty() && folder_ >= 0) {
        ::unlinkat(folder_, temporary_.c_str(), 0);
        ForgetUnfinishedFile();
    }
    if (folder_ >= 0) ::close(folder_);
}

void ReplacingFile::OpenThrough(const Target& target)
{
    way_ = Way::Through;
    const bool regular = S_ISREG(target.info.st_mode);
    if (target.kind == Target::Kind::OwnDescriptor && (regular || S_ISSOCK(target.info.st_mode))) {
        // The descriptor itself, as standard output is written: at its
        // position, appending where it was opened to append, cutting nothing.
        const int flags = ::fcntl(target.descriptor, F_GETFL);
        if (flags < 0) throw Error(Step::Open, errno);
        if ((flags & O_ACCMODE) == O_RDONLY) throw Error(Step::Open, EBADF);
        fd_ = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) throw Error(Step::Open, errno);
        return;
    }
    // Opened anew. Never waiting in the open: a FIFO with no reader fails
    // with ENXIO. Another process's file is appended to, never cut.
    const int append = target.kind == Target::Kind::OtherDescriptor && regular ? O_APPEND : 0;
    fd_ = ::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | append);
    if (fd_ < 0) throw Error(Step::Open, errno);
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0) throw Error(Step::Open, errno);
    fifo_ = S_ISFIFO(opened.st_mode);
    if (!fifo_ || waiting_ == Waiting::ForReader) {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) throw Error(Step::Open, errno);
    }
}

void ReplacingFile::OpenInFolder(const Target& target)
{
    const std::string folder = FolderOf(target.path);
    lastPart_ = LastPartOf(target.path);
    // Read access, where the folder gives it, to flush it to disk after the
    // rename.
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folderSyncs_ = folder_ >= 0;
    if (folder_ < 0 && errno == EACCES) folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) throw Error(Step::Open, errno);

    struct stat existing {};
    if (::fstatat(folder_, lastPart_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(existing.st_mode)) throw Error(Step::Open, S_ISDIR(existing.st_mode) ? EISDIR : EEXIST);
        replacing_ = true;
        // A file the user may not write is refused, although a rename would
        // get past it; one that nobody may write even to the superuser.
        if (::faccessat(folder_, lastPart_.c_str(), W_OK, AT_EACCESS) != 0) throw Error(Step::Open, errno);
        if ((existing.st_mode & 0222) == 0) throw Error(Step::Open, EACCES);
    } else if (errno != ENOENT) {
        throw Error(Step::Open, errno);
    }

    if (OpenBeside(replacing_ ? &existing : nullptr)) {
        way_ = Way::Beside;
        if (replacing_) KeepOwnerAndMode(existing);
        return;
    }
    OpenInPlace();
}

// Opens the new file beside the target; false when the target's name cannot
// be given to a new file there but the target may be written in place.
bool ReplacingFile::OpenBeside(const struct stat* existing)
{
    if (existing != nullptr) {
        // In a sticky folder (as /tmp) only the owner of a file or of the
        // folder may replace it (or the superuser), so another user's file
        // can only be written where it is.
        struct stat folder {};
        if (::fstat(folder_, &folder) != 0) throw Error(Step::Open, errno);
        if ((folder.st_mode & S_ISVTX) != 0 && !IsCurrentUser(existing->st_uid) &&
            !IsCurrentUser(folder.st_uid) && ::geteuid() != 0)
            return false;
    }
    // A new file gets 0666 less the umask from the system; a replacing one
    // stays the user's alone until it has the old one's permissions.
    const mode_t mode = existing != nullptr ? 0600 : 0666;
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
        // Commit() names the file through /proc, which may be hidden.
        if (::access(ProcPath(fd_).c_str(), F_OK) == 0) {
            unnamed_ = true;
            return true;
        }
        ::close(fd_);
        fd_ = -1;
    } else if (errno == EACCES || errno == EPERM) {
        if (existing != nullptr) return false;
        throw Error(Step::Open, errno);
    } else if (errno != EOPNOTSUPP && errno != EISDIR) {
        // EISDIR: a kernel without O_TMPFILE opened the folder itself.
        throw Error(Step::Open, errno);
    }

    // A file system without unnamed files: a hidden name of its own.
    for (int attempt = 0;; ++attempt) {
        std::string name = FreshName();
        fd_ = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temporary_ = std::move(name);
            NoteUnfinishedFile(folder_, temporary_);
            return true;
        }
        if ((errno == EACCES || errno == EPERM) && existing != nullptr) return false;
        if (errno != EEXIST || attempt == 100) throw Error(Step::Open, errno);
    }
}

void ReplacingFile::OpenInPlace()
{
    way_ = Way::InPlace;
    // Read access as well where the file gives it, so that the C library
    // can emulate the reservation on a file system that has none.
    fd_ = ::openat(folder_, lastPart_.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 && errno == EACCES)
        fd_ = ::openat(folder_, lastPart_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw Error(Step::Open, errno);
}

void ReplacingFile::KeepOwnerAndMode(const struct stat& existing)
{
    struct stat now {};
    if (::fstat(fd_, &now) == 0 && (now.st_uid != existing.st_uid || now.st_gid != existing.st_gid)) {
        // Only the superuser may give a file away; anyone else keeps at
        // least the group where they belong to it.
        if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
            [[maybe_unused]] const int group = ::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid);
        }
    }
    // After the owner, whose change clears the set-user-ID bit. A file
    // system without permissions (FAT) refuses, and is written all the same.
    [[maybe_unused]] const int mode = ::fchmod(fd_, existing.st_mode & 07777);
}

std::string ReplacingFile::FreshName() const
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        throw Error(Step::Open, errno);
    // Short, so that a target whose name is as long as the file system
    // allows still gets one beside it; the program's name says whose it is.
    std::string name = std::string(".") + program_invocation_short_name + ".";
    for (unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
    return name;
}

void ReplacingFile::Reserve(std::uint64_t size)
{
    if (way_ == Way::InPlace) {
        if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            throw Error(Step::Reserve, EFBIG);
        ReserveRoom(fd_, static_cast<off_t>(size));
        reserved_ = true;
        return;
    }
    if (way_ == Way::Through && fifo_ && waiting_ == Waiting::Never && size > 0) {
        // Room in the pipe for all of it, beside what is waiting there.
        int queued = 0;
        if (::ioctl(fd_, FIONREAD, &queued) != 0) queued = 0;
        const std::uint64_t needed = size + static_cast<std::uint64_t>(std::max(queued, 0));
        int capacity = ::fcntl(fd_, F_GETPIPE_SZ);
        if (capacity >= 0 && static_cast<std::uint64_t>(capacity) < needed &&
            needed <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            capacity = std::max(capacity, ::fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(needed)));
        if (capacity < 0 || static_cast<std::uint64_t>(capacity) < needed) throw Error(Step::Reserve, EAGAIN);
    }
}

void ReplacingFile::Write(std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw Error(Step::Write, errno);
        }
        if (written == 0) throw Error(Step::Write, ENOSPC);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void ReplacingFile::Commit()
{
    switch (way_) {
    case Way::Through:
        Close(Step::Write);
        return;
    case Way::InPlace: {
        if (!reserved_)
            throw std::logic_error("ReplacingFile: a file written in place needs Reserve() first");
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(fd_, end) != 0) throw Error(Step::Write, errno);
        if (::fdatasync(fd_) != 0) throw Error(Step::Sync, errno);
        Close(Step::Write);
        return;
    }
    case Way::Beside:
        break;
    }

    if (::fdatasync(fd_) != 0) throw Error(Step::Sync, errno);
    if (unnamed_) NameTheUnnamedFile();
    Close(Step::Write);
    if (!temporary_.empty()) {
        if (::renameat(folder_, temporary_.c_str(), folder_, lastPart_.c_str()) != 0)
            throw Error(Step::Rename, errno);
        temporary_.clear();
        ForgetUnfinishedFile();
    }
    if (folderSyncs_ && ::fsync(folder_) != 0 && errno != EINVAL) throw Error(Step::Sync, errno);
}

// Gives the complete unnamed file a name: the target's own where there was
// none, at once; otherwise a fresh one, which is renamed over the target
// (a link never replaces a name).
void ReplacingFile::NameTheUnnamedFile()
{
    const std::string source = ProcPath(fd_);
    if (!replacing_) {
        if (::linkat(AT_FDCWD, source.c_str(), folder_, lastPart_.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
        if (errno != EEXIST) throw Error(Step::Rename, errno);
        // Another program made the file meanwhile: replaced like any other.
    }
    for (int attempt = 0;; ++attempt) {
        std::string name = FreshName();
        if (::linkat(AT_FDCWD, source.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = std::move(name);
            NoteUnfinishedFile(folder_, temporary_);
            return;
        }
        if (errno != EEXIST || attempt == 100) throw Error(Step::Rename, errno);
    }
}

void ReplacingFile::Close(Step step)
{
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw Error(step, errno);
}

void ReplaceFile(std::string_view name, std::string_view bytes)
{
    ReplacingFile file(name, Waiting::Never);
    file.Reserve(bytes.size());
    file.Write(bytes);
    file.Commit();
}

} // namespace quorvane::files
