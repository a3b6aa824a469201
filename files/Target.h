// What a name given to be written stands for: its symbolic links followed
// one at a time, so that a link to one of the process's descriptors
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is known as such and never taken
// for a path to rename a file over.
#pragma once

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace quorvane::files {

struct Target {
    enum class Kind {
        /// Nothing is there: a file is made under `path`.
        NewFile,
        /// A regular file at `path`, which is no link.
        RegularFile,
        /// Anything else at `path` that can be written: a device, a FIFO, a
        /// terminal.
        Special,
        /// A link to descriptor `descriptor` of this process, by the name
        /// `path` of the link.
        OwnDescriptor,
        /// A link to a descriptor of another process, by the name `path`.
        OtherDescriptor,
    };

    Kind kind = Kind::NewFile;
    std::string path;
    int descriptor = -1;
    /// What is there (followed through a descriptor link); not for NewFile.
    struct stat info {};
};

/// Follows `name` link by link (a relative link from the folder that holds
/// it) up to a name that is no link, or to a link to a descriptor. Throws
/// Error with Step::Open and the reason when the name cannot be followed:
/// ENOENT for an empty name or a missing folder on the way, ENOTDIR,
/// ENAMETOOLONG, EACCES, ELOOP; EISDIR for a folder, and for a name that ends
/// in "/" where nothing is; EBADF for a descriptor that is not open.
Target FindTarget(std::string_view name);

/// The folder part of `path` ("." when it has none) and its last part.
std::string FolderOf(const std::string& path);
std::string LastPartOf(const std::string& path);

} // namespace quorvane::files
