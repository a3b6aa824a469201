// Where quorvane-list writes its lines: standard output, or a file that is
// replaced only once the whole list is on disk.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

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
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
    }

    void PutRepeated(std::string_view text, std::uint64_t count)
    {
        for (std::uint64_t i = 0; i < count; ++i) Put(text);
    }

    /// Writes out what is buffered; throws OutputError on failure.
    void Flush();

private:
    void WriteAll(const char* data, std::size_t size);

    static constexpr std::size_t kSize = 64 * 1024;
    int fd_;
    std::string name_;
    std::size_t used_ = 0;
    char buffer_[kSize];
};

/// A new file written beside `path` under a temporary name and moved over
/// `path` by Commit(). Until then `path` is untouched; if Commit() is never
/// reached, the destructor removes the temporary file. An existing file's
/// permissions are kept; a new file gets 0666 less the umask. Through a
/// symbolic link the file it points to is replaced and the link stays; a
/// device or a pipe is written in place.
class ReplacingFile {
public:
    explicit ReplacingFile(std::string path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    /// Closes the temporary file and renames it to the final name.
    void Commit();

private:
    std::string path_;
    std::string targetPath_;
    std::string tempPath_;
    int fd_ = -1;
};

/// Removes a pending temporary file when the process is ended by a signal,
/// and turns a closed pipe into a write error instead of a silent death.
void InstallInterruptCleanup();

} // namespace quorvane::cli
