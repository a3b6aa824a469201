/*
 * Turns a name into a Target by looking at one link at a time with lstat, so that the kernel does
 * not follow the last part unseen. Each round of FindTarget either settles the kind, throws, or
 * puts the link's text in place of the path and goes round again. Before a link's text is used,
 * the link is tested for being a descriptor's entry in /proc, which ends the walk there. No state
 * is kept between calls.
 */
#include "files/Target.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "files/Error.h"

namespace quorvane::files {

namespace {

// As the kernel allows before it gives up with ELOOP.
constexpr int kMostLinks = 40;

bool AllDigits(std::string_view text)
{
    // Ten digits are the length of the largest 32-bit int, 2147483647.
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string LinkText(const std::string& path, std::size_t size)
{
    // readlink cuts a long text without saying so, hence only a length below the buffer's size
    // proves it whole: a text of 11 bytes fills a buffer of 11 and is read again into 22. Links in
    // /proc may report size 0, so those start at 256.
    std::string text(size > 0 ? size : 256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length < 0) throw Error(Step::Open, errno);
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return text;
        }
        text.resize(text.size() * 2); // the link changed since it was looked at
    }
}

std::string Canonical(const std::string& folder)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    if (!real) throw Error(Step::Open, errno);
    return real.get();
}

struct DescriptorLink {
    pid_t process;
    int descriptor;
};

// When `path` names an entry of a process's descriptor folder in /proc
// (PID/fd or PID/task/TID/fd, wherever the proc file system is mounted):
// whose descriptor it is, open or not.
std::optional<DescriptorLink> AsDescriptorLink(const std::string& path)
{
    const std::string number = LastPartOf(path);
    if (!AllDigits(number)) return std::nullopt;
    const std::string folder = FolderOf(path);
    struct statfs system {};
    if (::statfs(folder.c_str(), &system) != 0 || system.f_type != PROC_SUPER_MAGIC) return std::nullopt;

    // Resolving the folder turns /dev/fd or /proc/self/fd into a path with the process's number,
    // such as /proc/70/fd.
    std::string real = Canonical(folder);
    if (LastPartOf(real) != "fd") return std::nullopt;
    real = FolderOf(real);
    // For a thread's folder, /proc/70/task/71/fd, `real` is /proc/70/task/71 by now; two steps up
    // give /proc/70, so the process is 70 and not 71.
    if (LastPartOf(FolderOf(real)) == "task") real = FolderOf(FolderOf(real));
    const std::string process = LastPartOf(real);
    if (!AllDigits(process)) return std::nullopt;
    return DescriptorLink{static_cast<pid_t>(std::stol(process)), static_cast<int>(std::stol(number))};
}

} // namespace

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string LastPartOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Target FindTarget(std::string_view name)
{
    if (name.empty()) throw Error(Step::Open, ENOENT);
    Target target;
    target.path = name;
    for (int links = 0;; ++links) {
        struct stat entry {};
        if (::lstat(target.path.c_str(), &entry) != 0) {
            if (errno != ENOENT) throw Error(Step::Open, errno);
            // Nothing there: a new file, unless the name asks for a folder
            // or for a descriptor that is not open (/dev/stdout, closed).
            if (target.path.back() == '/') throw Error(Step::Open, EISDIR);
            // Without this test a closed descriptor would pass for a new file to be made in /proc.
            if (AsDescriptorLink(target.path)) throw Error(Step::Open, EBADF);
            target.kind = Target::Kind::NewFile;
            return target;
        }
        if (S_ISDIR(entry.st_mode)) throw Error(Step::Open, EISDIR);
        if (!S_ISLNK(entry.st_mode)) {
            target.kind = S_ISREG(entry.st_mode) ? Target::Kind::RegularFile : Target::Kind::Special;
            target.info = entry;
            return target;
        }

        // Must come before LinkText: a descriptor's link may read "pipe:[123]", which is no path,
        // while stat still reaches the open file.
        if (const std::optional<DescriptorLink> link = AsDescriptorLink(target.path)) {
            // What the descriptor stands for, as it is now.
            if (::stat(target.path.c_str(), &target.info) != 0) throw Error(Step::Open, errno);
            if (S_ISDIR(target.info.st_mode)) throw Error(Step::Open, EISDIR);
            if (link->process == ::getpid()) {
                target.kind = Target::Kind::OwnDescriptor;
                target.descriptor = link->descriptor;
            } else {
                target.kind = Target::Kind::OtherDescriptor;
            }
            return target;
        }

        // Forty links are followed; the forty-first fails, which also ends a loop of links.
        if (links == kMostLinks) throw Error(Step::Open, ELOOP);
        const std::string text = LinkText(target.path, static_cast<std::size_t>(entry.st_size));
        if (text.empty()) throw Error(Step::Open, ENOENT);
        if (text.front() == '/') {
            target.path = text;
        } else {
            // A link /a/b reading "../c" becomes /a/../c, with ".." left for the kernel to
            // resolve, since /a may be a link itself.
            std::string path = FolderOf(target.path);
            if (path != "/") path += '/';
            path += text;
            target.path = std::move(path);
        }
    }
}

} // namespace quorvane::files
