// Replacing a file with new content, the one way both programs do it (the
// window's Save and quorvane-list -o): nothing of the old content is touched
// until the new content is complete, every reason the name cannot be used is
// found before anything is written, and nothing is waited for without end
// but a FIFO's reader, where the caller asks for it.
//
// Usage: make a ReplacingFile, Reserve() the size where it is known (a FIFO
// that must not make the writer wait needs it), write to Fd() or through
// Write(), then Commit(). A ReplacingFile destroyed before Commit() leaves
// the old file as it was. ReplaceFile() does all of it for content held in
// memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/Error.h"
#include "files/Target.h"

namespace quorvane::files {

/// Whether writing may wait for a program that reads what is written.
enum class Waiting {
    /// A FIFO and a device are written as a shell's redirection writes
    /// them: the open waits for a FIFO's reader, and a write waits while the
    /// reader is slower (quorvane-list). A signal that ends the process
    /// ends the wait.
    ForReader,
    /// Nothing waits (the window, which saves on its only thread): a FIFO
    /// must have a reader already and hold the whole content at once, or
    /// the save fails.
    Never,
};

/// The new content of one name, on its way there. See the steps in the
/// header comment; every failure throws Error with its step and reason.
class ReplacingFile {
public:
    /// How the content reaches the name.
    enum class Way {
        /// A new file with no name in the target's folder (O_TMPFILE), or a
        /// hidden one where the file system has none, is flushed to disk
        /// when complete, named and renamed over the target; the folder is
        /// flushed after. A regular file, through any symbolic links: the
        /// links stay and the file they point to is replaced.
        Beside,
        /// An existing file whose name cannot be given to another (a folder
        /// the user may not write, a sticky folder where the file is another
        /// user's) but which may be written. The content is made first in a
        /// temporary file with no name in $TMPDIR (or /tmp where $TMPDIR
        /// cannot take one), so that it costs no memory and the old file
        /// stays whole while it is made. Commit() then reserves the room for
        /// all of it in the old file (a full disk or a file-size limit fails
        /// there, the old content whole), and in one short step cuts the
        /// old file to the new size, copies the content in and flushes it to
        /// disk. A signal that ends the process in that step (see
        /// RemoveUnfinishedFileOn), or a failed write, leaves the file cut
        /// after the last whole line copied: the start of the new content,
        /// never a byte of the old nor one that was not written.
        InPlace,
        /// Not a regular file: a device, a FIFO, a terminal, a descriptor of
        /// the process by its name (/dev/stdout, /dev/fd/N). Written as it
        /// is, never renamed over: a regular file or a socket behind a
        /// descriptor of this process through that descriptor (at its
        /// position, appending where it appends), anything else opened
        /// anew. A FIFO by its name that nobody reads is waited for with
        /// Waiting::ForReader; otherwise it fails to open (ENXIO).
        Through,
    };

    /// Follows the name and opens where the content goes. Checks before
    /// anything is written: the name (FindTarget), an existing file that
    /// the user may not write or that nobody may write (a file with no
    /// write permission at all is refused even to the superuser, EACCES),
    /// a folder that cannot take a new file nor the file be written there,
    /// and for InPlace a temporary file that cannot be made (Error names
    /// $TMPDIR, or /tmp where $TMPDIR is not set).
    /// A new file gets 0666 less the umask (and the folder's default ACL);
    /// a replaced one its old permissions and, where the user may give it,
    /// its owner and group (the superuser keeps both; another user keeps
    /// the group where they belong to it, and becomes the owner).
    ReplacingFile(std::string_view name, Waiting waiting);
    /// An unfinished replacement is dropped: the new file goes and the old
    /// one stays.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    Way way() const noexcept { return way_; }
    /// Where the content goes, from the start (for InPlace, the temporary
    /// file).
    int Fd() const noexcept { return way_ == Way::InPlace ? temporaryFile_ : fd_; }
    /// Where a failure to write Fd() is, when it is not the target: for
    /// InPlace "temporary file in FOLDER", for Reason(); otherwise empty.
    const std::string& FdPlace() const noexcept { return temporaryPlace_; }

    /// Makes room for `size` bytes before any is written: a FIFO that must
    /// not make the writer wait gets a buffer that holds them all, or fails
    /// (EAGAIN). Nothing for the other targets (InPlace reserves the room in
    /// Commit(), when the size is known).
    void Reserve(std::uint64_t size);

    /// Writes every byte to Fd().
    void Write(std::string_view bytes);

    /// Completes the replacement (see Way). Once it has returned, the new
    /// content has the name.
    void Commit();

private:
    void OpenThrough(const Target& target);
    void OpenInFolder(const Target& target);
    bool OpenBeside(const struct stat* existing);
    void OpenInPlace();
    void OpenTemporaryFile();
    void CopyInPlace();
    [[noreturn]] void FailCopy(off_t kept, Step step, int number, const std::string& place = {});
    void KeepOwnerAndMode(const struct stat& existing);
    std::string FreshName() const;
    void NameTheUnnamedFile();
    void Close(Step step);

    Way way_ = Way::Through;
    Waiting waiting_;
    int fd_ = -1;
    int folder_ = -1; // the target's folder (Beside, InPlace)
    bool folderSyncs_ = false;
    std::string lastPart_;   // the target's name in that folder
    bool replacing_ = false; // an existing file is replaced
    bool unnamed_ = false;   // written through O_TMPFILE
    std::string temporary_;  // a temporary name in the folder, while it exists
    bool fifo_ = false;
    int temporaryFile_ = -1;     // InPlace: where the content is made
    std::string temporaryPlace_; // InPlace: "temporary file in FOLDER"
};

/// Replaces `name` with `bytes`, without waiting for anything (Waiting::Never).
void ReplaceFile(std::string_view name, std::string_view bytes);

} // namespace quorvane::files
