#include "OutputFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::cli {

namespace {

// The temporary file a signal handler must remove; empty when none is open.
// Fixed storage, since the handler may only make async-signal-safe calls.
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

} // namespace

void FdWriter::Flush()
{
    WriteAll(buffer_, used_);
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

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path))
{
    struct stat existing {};
    const bool exists = stat(path_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw OutputError("cannot create " + path_ + ": " + ErrnoText(EISDIR));

    struct stat entry {};
    const bool dangling = !exists && lstat(path_.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    if ((exists && !S_ISREG(existing.st_mode)) || dangling) {
        // A device, a pipe or a link to nowhere: nothing there can be kept
        // whole, so write through it in place instead of renaming over it.
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) throw OutputError("cannot create " + path_ + ": " + ErrnoText(errno));
        return;
    }

    // Refuse up front what the rename would otherwise silently get past.
    if (exists && access(path_.c_str(), W_OK) != 0)
        throw OutputError("cannot create " + path_ + ": " + ErrnoText(errno));

    // Through a symbolic link, replace the file it points to, not the link.
    std::string target = path_;
    if (exists) {
        if (char* real = realpath(path_.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    // A short name of its own, so that a target whose name is as long as
    // the file system allows still gets a temporary file beside it.
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    targetPath_ = target;
    tempPath_ = dir + ".quorvane-list.XXXXXX";

    fd_ = mkstemp(tempPath_.data());
    if (fd_ < 0) throw OutputError("cannot create " + path_ + ": " + ErrnoText(errno));
    SetPendingTemp(tempPath_);

    const mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~CurrentUmask());
    fchmod(fd_, mode);
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) close(fd_);
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        SetPendingTemp({});
    }
}

void ReplacingFile::Commit()
{
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw OutputError("cannot write " + path_ + ": " + ErrnoText(errno));
    if (tempPath_.empty()) return; // written in place
    if (rename(tempPath_.c_str(), targetPath_.c_str()) != 0)
        throw OutputError("cannot create " + path_ + ": " + ErrnoText(errno));
    tempPath_.clear();
    SetPendingTemp({});
}

void InstallInterruptCleanup()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemovePendingTemp);
    // A closed pipe shows up as EPIPE from write(), reported like any write error.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace quorvane::cli
