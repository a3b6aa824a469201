// Where quorvane-list writes its lines: standard output, or a file that is
// replaced only once the whole list is on disk.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace quorvane::cli {

/// An output that could not be opened, written or finished; what() says why.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Buffered writer on a file descriptor, shaped as a GenerateLines sink.
class FdWriter {
public:
    explicit FdWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    FdWriter(const FdWriter&) = delete;
    FdWriter& operator=(const FdWriter&) = delete;

    void Put(std::string_view text)
    {
        if (text.size() > kSize - used_) {
            Flush();
            if (text.size() > kSize) {
                WriteAll(text.data(), text.size());
                return;
            }
        }
        CopyShort(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }

    /// `count` copies of `text`. A long run of padding is made once in the
    /// buffer and written out in whole buffers; copies of an empty text cost
    /// nothing.
    void PutRepeated(std::string_view text, std::uint64_t count)
    {
        if (text.size() == 1 && count <= kSize - used_) {
            std::memset(buffer_.get() + used_, text.front(), static_cast<std::size_t>(count));
            used_ += static_cast<std::size_t>(count);
            return;
        }
        PutCopies(text, count);
    }

    /// Writes out what is buffered; throws OutputError on failure.
    void Flush();

private:
    // memcpy without a call for the short pieces a line is made of, in
    // moves of 16, 8, 4 or single bytes that may overlap.
    static void CopyShort(char* to, const char* from, std::size_t size)
    {
        if (size >= 16) {
            if (size > 64) {
                std::memcpy(to, from, size);
                return;
            }
            for (std::size_t i = 0; i + 16 < size; i += 16) std::memcpy(to + i, from + i, 16);
            std::memcpy(to + size - 16, from + size - 16, 16);
        } else if (size >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else if (size > 0) {
            to[0] = from[0];
            to[size / 2] = from[size / 2];
            to[size - 1] = from[size - 1];
        }
    }

    void WriteAll(const char* data, std::size_t size);
    void PutCopies(std::string_view text, std::uint64_t count);
    std::uint64_t FillWithCopies(std::string_view text, std::uint64_t count);

    // One write per MiB keeps the system calls out of the cost of a line.
    static constexpr std::size_t kSize = std::size_t{1024} * 1024;
    int fd_;
    std::string name_;
    std::size_t used_ = 0;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kSize);
};

/// A new file that takes the place of `path` only when Commit() is reached.
///
/// The list is written to a file with no name in the target's folder
/// (O_TMPFILE), which Commit() links under a temporary name and renames over
/// `path`: whatever ends the process before, even SIGKILL, leaves nothing.
/// Where the file system has no unnamed files, the file is made under a
/// temporary name at once, removed by the destructor and by the signals that
/// SetUpSignals() catches.
///
/// The name is checked before anything is written: an empty name, a name
/// longer than the file system allows, a missing or unwritable folder or a
/// directory fail at once, with the reason. An existing file's permissions,
/// owner and group are kept (the owner only where the process may give
/// files away); a new file gets 0666 less the umask. Through a symbolic link
/// the file it points to is replaced and the link stays; a device or a pipe
/// is written in place.
class ReplacingFile {
public:
    explicit ReplacingFile(std::string path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    int Fd() const { return fd_; }
    /// The name as given, for messages.
    const std::string& Name() const { return name_; }
    /// Gives the complete file its name and closes it.
    void Commit();

private:
    void OpenBeside();
    void KeepOwnerAndMode(const struct stat* existing);
    void LinkUnderTemporaryName();
    [[noreturn]] void Throw(const char* what, int error) const;

    std::string name_;
    std::string targetPath_;
    std::string dir_;      // the target's folder, with its final "/", or empty
    std::string tempPath_; // a named temporary file, while one exists
    bool unnamed_ = false; // written through O_TMPFILE
    int fd_ = -1;
};

/// Signals for writing files: a file-size limit makes a write fail with
/// EFBIG (reported like a full disk) instead of killing the process, and the
/// signals that end the process remove a pending temporary file first. A
/// closed pipe keeps its usual effect, a quiet end by SIGPIPE, as for any
/// other program in a pipeline.
void SetUpSignals();

} // namespace quorvane::cli
