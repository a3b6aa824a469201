#include "cli/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::cli {

namespace {

// The temporary file a signal handler must remove; empty when none has a
// name. Fixed storage, since the handler may only make async-signal-safe
// calls.
char g_pendingTemp[4096];

void RemovePendingTemp(int signal)
{
    if (g_pendingTemp[0] != '\0') unlink(g_pendingTemp);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void SetPendingTemp(const std::string& path)
{
    const std::size_t n = path.size() < sizeof g_pendingTemp ? path.size() : 0;
    std::memcpy(g_pendingTemp, path.data(), n);
    g_pendingTemp[n] = '\0';
}

std::string ErrnoText(int error) { return std::strerror(error); }

mode_t CurrentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The name under which the process itself can reach an open file.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

} // namespace

void FdWriter::Flush()
{
    WriteAll(buffer_.get(), used_);
    used_ = 0;
}

void FdWriter::WriteAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw OutputError("cannot write " + name_ + ": " + ErrnoText(errno));
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void FdWriter::PutCopies(std::string_view text, std::uint64_t count)
{
    if (text.empty()) return;
    if (text.size() > kSize) {
        for (std::uint64_t i = 0; i < count; ++i) Put(text);
        return;
    }
    count -= FillWithCopies(text, count);
    if (count == 0) return;
    Flush();
    // A buffer of whole copies, made once and written as often as it fits.
    const std::uint64_t perBuffer = kSize / text.size();
    if (count >= perBuffer) {
        FillWithCopies(text, perBuffer);
        for (std::uint64_t i = count / perBuffer; i > 0; --i) WriteAll(buffer_.get(), used_);
        used_ = 0;
        count %= perBuffer;
    }
    FillWithCopies(text, count);
}

std::uint64_t FdWriter::FillWithCopies(std::string_view text, std::uint64_t count)
{
    const std::uint64_t copies = std::min<std::uint64_t>(count, (kSize - used_) / text.size());
    if (copies == 0) return 0;
    char* start = buffer_.get() + used_;
    const std::size_t total = static_cast<std::size_t>(copies) * text.size();
    std::memcpy(start, text.data(), text.size());
    for (std::size_t done = text.size(); done < total;) {
        const std::size_t piece = std::min(done, total - done);
        std::memcpy(start + done, start, piece);
        done += piece;
    }
    used_ += total;
    return copies;
}

ReplacingFile::ReplacingFile(std::string path) : name_(std::move(path))
{
    if (name_.empty()) Throw("create", ENOENT);

    struct stat existing {};
    const bool exists = stat(name_.c_str(), &existing) == 0;
    // A name too long, a folder that is a file, no way through a folder:
    // known now rather than once the list is written.
    if (!exists && errno != ENOENT) Throw("create", errno);
    if (exists && S_ISDIR(existing.st_mode)) Throw("create", EISDIR);

    struct stat entry {};
    const bool dangling = !exists && lstat(name_.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    if ((exists && !S_ISREG(existing.st_mode)) || dangling) {
        // A device, a pipe or a link to nowhere: nothing there can be kept
        // whole, so write through it in place instead of renaming over it.
        fd_ = open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) Throw("create", errno);
        return;
    }
    // A name that ends in "/" names a folder, and none is there.
    if (!exists && name_.back() == '/') Throw("create", EISDIR);

    // Refuse up front what the rename would otherwise silently get past.
    if (exists && access(name_.c_str(), W_OK) != 0) Throw("create", errno);

    // Through a symbolic link, replace the file it points to, not the link.
    targetPath_ = name_;
    if (exists) {
        if (char* real = realpath(name_.c_str(), nullptr)) {
            targetPath_ = real;
            std::free(real);
        }
    }
    const std::size_t slash = targetPath_.rfind('/');
    dir_ = slash == std::string::npos ? std::string() : targetPath_.substr(0, slash + 1);

    OpenBeside();
    KeepOwnerAndMode(exists ? &existing : nullptr);
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) close(fd_);
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        SetPendingTemp({});
    }
}

void ReplacingFile::OpenBeside()
{
    fd_ = open(dir_.empty() ? "." : dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        // Commit() links the file through its /proc name.
        if (access(ProcPath(fd_).c_str(), F_OK) == 0) {
            unnamed_ = true;
            return;
        }
        close(fd_);
        fd_ = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR) {
        // EISDIR: a kernel that does not know O_TMPFILE opened the folder.
        Throw("create", errno);
    }

    // A short name of its own, so that a target whose name is as long as
    // the file system allows still gets a temporary file beside it.
    std::string temp = dir_ + ".quorvane-list.XXXXXX";
    fd_ = mkostemp(temp.data(), O_CLOEXEC);
    if (fd_ < 0) Throw("create", errno);
    tempPath_ = std::move(temp);
    SetPendingTemp(tempPath_);
}

void ReplacingFile::KeepOwnerAndMode(const struct stat* existing)
{
    if (existing != nullptr) {
        // Only the superuser may give a file away; anyone else keeps at
        // least the group where they belong to it.
        struct stat now {};
        if (fstat(fd_, &now) == 0 && (now.st_uid != existing->st_uid || now.st_gid != existing->st_gid)) {
            if (fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
                [[maybe_unused]] const int ignored = fchown(fd_, static_cast<uid_t>(-1), existing->st_gid);
            }
        }
    }
    // After the owner: a change of owner clears the set-user-ID bit.
    fchmod(fd_, existing != nullptr ? (existing->st_mode & 07777) : (0666 & ~CurrentUmask()));
}

void ReplacingFile::LinkUnderTemporaryName()
{
    // link() never replaces a file, so the complete file gets a fresh name
    // of its own first and is renamed over the target after.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    const std::string source = ProcPath(fd_);
    for (int attempt = 0;; ++attempt) {
        std::string temp = dir_ + ".quorvane-list.";
        for (int i = 0; i < 6; ++i) temp += kLetters[pick(random)];
        if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            tempPath_ = std::move(temp);
            SetPendingTemp(tempPath_);
            return;
        }
        if (errno != EEXIST || attempt == 100) Throw("create", errno);
    }
}

void ReplacingFile::Commit()
{
    if (unnamed_) LinkUnderTemporaryName();
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Throw("write", errno);
    if (tempPath_.empty()) return; // written in place
    if (rename(tempPath_.c_str(), targetPath_.c_str()) != 0) Throw("create", errno);
    tempPath_.clear();
    SetPendingTemp({});
}

void ReplacingFile::Throw(const char* what, int error) const
{
    throw OutputError(std::string("cannot ") + what + " " + (name_.empty() ? "''" : name_) + ": " +
                      ErrnoText(error));
}

void SetUpSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    for (int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
        // A signal the caller has us ignore (nohup, a background job) stays ignored.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        std::signal(signal, RemovePendingTemp);
    }
}

} // namespace quorvane::cli
