#include "files/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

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
    if (temporaryFile_ >= 0) ::close(temporaryFile_);
    if (!temporary_.empty() && folder_ >= 0) {
        const EndingSignalsHeld held;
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
    // Opened anew. A FIFO by its name waits for its reader where the writer
    // may wait, as a shell's redirection does (a signal that ends the
    // process ends the wait); nothing else waits in the open: a FIFO with no
    // reader fails with ENXIO. A pipe behind a descriptor's name is never
    // waited for: whoever could read it has it open already, or never
    // will. Another process's file is appended to, never cut.
    const bool waitForReader = waiting_ == Waiting::ForReader && target.kind == Target::Kind::Special &&
                               S_ISFIFO(target.info.st_mode);
    const int append = target.kind == Target::Kind::OtherDescriptor && regular ? O_APPEND : 0;
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | append | (waitForReader ? 0 : O_NONBLOCK);
    do fd_ = ::open(target.path.c_str(), flags);
    while (fd_ < 0 && errno == EINTR);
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
        const EndingSignalsHeld held; // no signal between making the file and noting it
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
    OpenTemporaryFile();
}

// The file the content is made in before it goes in place: one with no
// name in $TMPDIR, or in /tmp where $TMPDIR is not set or cannot take one.
// Where the file system has no unnamed files, a file made there and removed
// at once, with the ending signals held between the two.
void ReplacingFile::OpenTemporaryFile()
{
    std::vector<std::string> folders;
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0')
        folders.emplace_back(tmpdir);
    if (folders.empty() || folders.front() != "/tmp") folders.emplace_back("/tmp");
    int firstError = 0;
    for (const std::string& folder : folders) {
        int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
            std::string name = folder + "/." + program_invocation_short_name + ".XXXXXX";
            const EndingSignalsHeld held;
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0 && ::unlink(name.c_str()) != 0) {
                const int error = errno;
                ::close(fd);
                fd = -1;
                errno = error;
            }
        }
        if (fd >= 0) {
            temporaryFile_ = fd;
            temporaryPlace_ = "temporary file in " + folder;
            return;
        }
        if (firstError == 0) firstError = errno;
    }
    throw Error(Step::Open, firstError, "temporary file in " + folders.front());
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
        const ssize_t written = ::write(Fd(), data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw Error(Step::Write, errno, temporaryPlace_);
        }
        if (written == 0) throw Error(Step::Write, ENOSPC, temporaryPlace_);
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
    case Way::InPlace:
        CopyInPlace();
        return;
    case Way::Beside:
        break;
    }

    if (::fdatasync(fd_) != 0) throw Error(Step::Sync, errno);
    if (unnamed_) NameTheUnnamedFile();
    Close(Step::Write);
    if (!temporary_.empty()) {
        const EndingSignalsHeld held; // no signal between the rename and forgetting the name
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
        const EndingSignalsHeld held; // no signal between naming the file and noting the name
        if (::linkat(AT_FDCWD, source.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = std::move(name);
            NoteUnfinishedFile(folder_, temporary_);
            return;
        }
        if (errno != EEXIST || attempt == 100) throw Error(Step::Rename, errno);
    }
}

// The short step of InPlace: the room reserved, the old file cut to the new
// size, the content copied from the temporary file and flushed. Until the
// copy begins, a signal cuts the file back to its old length (a reservation
// may have lengthened it), so the old content stays whole; from then on, to
// the last whole line copied.
void ReplacingFile::CopyInPlace()
{
    struct stat content {};
    struct stat old {};
    if (::fstat(temporaryFile_, &content) != 0) throw Error(Step::Write, errno, temporaryPlace_);
    if (::fstat(fd_, &old) != 0) throw Error(Step::Reserve, errno);
    const off_t size = content.st_size;

    NoteOverwrittenFile(fd_, old.st_size);
    try {
        ReserveRoom(fd_, size);
    } catch (const Error&) {
        ForgetOverwrittenFile();
        throw;
    }

    off_t kept = 0; // what the file holds whole of the new content: whole lines
    KeepOfOverwrittenFile(kept);
    if (::ftruncate(fd_, size) != 0) FailCopy(kept, Step::Write, errno);
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    for (off_t done = 0; done < size;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(size - done, kPiece));
        const ssize_t got = ::pread(temporaryFile_, buffer.get(), want, done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) FailCopy(kept, Step::Write, got < 0 ? errno : EIO, temporaryPlace_);
        for (ssize_t put = 0; put < got;) {
            const ssize_t written =
                ::pwrite(fd_, buffer.get() + put, static_cast<std::size_t>(got - put), done + put);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) FailCopy(kept, Step::Write, written < 0 ? errno : ENOSPC);
            put += written;
        }
        const void* lineEnd = ::memrchr(buffer.get(), '\n', static_cast<std::size_t>(got));
        if (lineEnd != nullptr) {
            kept = done + (static_cast<const char*>(lineEnd) - buffer.get()) + 1;
            KeepOfOverwrittenFile(kept);
        }
        done += got;
    }
    KeepOfOverwrittenFile(size); // all of it, whatever its last byte
    if (::fdatasync(fd_) != 0) FailCopy(size, Step::Sync, errno);
    ForgetOverwrittenFile();
    Close(Step::Write);
}

// A failure in the short step: the file is cut to `kept`, as a signal
// would cut it.
void ReplacingFile::FailCopy(off_t kept, Step step, int number, const std::string& place)
{
    [[maybe_unused]] const int cut = ::ftruncate(fd_, kept);
    ForgetOverwrittenFile();
    throw Error(step, number, place);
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
