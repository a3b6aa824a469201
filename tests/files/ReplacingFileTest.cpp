// Replacing a file, the one way of both programs: exact bytes, the old file
// replaced only by a complete new one, permissions, owner and group, links
// followed, what a hard link sees, names that cannot be used, and the
// targets that are not a regular file (devices, FIFOs, descriptors). The
// faults are real: a file-size limit (ulimit -f) and another user (setpriv)
// in a child process, a small tmpfs that fills up, a folder the user may not
// write, a sticky folder, /tmp read-only in a mount namespace of its own.
// (With /proc hidden: proc_hidden.sh.)
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/ReplacingFile.h"
#include "tests/support/FileSizeLimit.h"

#ifndef REPLACE_FILE_PATH
#error "REPLACE_FILE_PATH must name the replace_file tool"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using quorvane::files::Error;
using quorvane::files::ReplaceFile;
using quorvane::files::ReplacingFile;
using quorvane::files::Step;
using quorvane::files::Waiting;
using Way = ReplacingFile::Way;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(unreadable)";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat StatOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// "STEP: REASON" of the failure, or "" when the file was replaced.
std::string Failure(const std::function<void()>& replace)
{
    try {
        replace();
    } catch (const Error& error) {
        static constexpr const char* kSteps[] = {"open", "reserve", "write", "sync", "rename"};
        return std::string(kSteps[static_cast<int>(error.step())]) + ": " + error.what();
    }
    return {};
}

std::string ReplaceError(const fs::path& name, const std::string& bytes)
{
    return Failure([&] { ReplaceFile(name.string(), bytes); });
}

// How the tool runs: as nobody, under a file-size limit, with a TMPDIR of
// its own, with /tmp a read-only file system. (With /proc hidden it runs in
// proc_hidden.sh, in the normal build: the sanitizers cannot start so.)
struct As {
    bool nobody = false;
    long fileSizeKiB = -1; // as `ulimit -f` takes it
    bool wait = false;
    std::string tmpdir{}; // unset when empty
    bool tmpReadOnly = false;
};

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs replace_file on `name` with `content` on its standard input.
Outcome RunTool(const fs::path& name, const std::string& content, const As& as = {})
{
    std::vector<std::string> args;
    if (as.fileSizeKiB >= 0)
        args.insert(args.end(), {"bash", "-c",
                                 "ulimit -f " + std::to_string(as.fileSizeKiB) + " && exec \"$@\"", "bash"});
    if (as.tmpReadOnly)
        args.insert(args.end(),
                    {"unshare", "--mount", "--propagation", "private", "bash", "-c",
                     "mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && exec \"$@\"", "bash"});
    if (as.nobody)
        args.insert(args.end(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    if (!as.tmpdir.empty()) args.insert(args.end(), {"env", "TMPDIR=" + as.tmpdir});
    args.push_back(REPLACE_FILE_PATH);
    if (as.wait) args.push_back("--wait");
    args.push_back(name.string());

    Outcome outcome;
    const int input = ::memfd_create("content", MFD_CLOEXEC);
    int err[2] = {-1, -1};
    if (input < 0 || ::write(input, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
        ::lseek(input, 0, SEEK_SET) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot set up the tool's input: " << std::strerror(errno);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input);
    ::close(err[1]);
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
            outcome.err.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        ::waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(spawned);
    }
    ::close(err[0]);
    if (!outcome.err.empty() && outcome.err.back() == '\n') outcome.err.pop_back();
    return outcome;
}

// A small disk of its own (a tmpfs mounted on `path`) which a file then
// fills up: the superuser only, elsewhere the tests are skipped.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& path) : path_(path)
    {
        if (::geteuid() != 0) {
            whyNot_ = "mounting a file system takes the superuser";
            return;
        }
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    "size=64k,mode=0755") != 0) {
            whyNot_ = std::string("the tmpfs mount was refused: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    /// Why the disk is not there, or "".
    const std::string& WhyNot() const { return whyNot_; }

    /// Takes every free byte with a file of its own.
    void Fill() const
    {
        const int fd = ::open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(error, ENOSPC);
    }

private:
    fs::path path_;
    bool mounted_ = false;
    std::string whyNot_;
};

// Each test gets a folder of its own that every user may enter, in the
// temporary folder, or in `Under()`.
class Replacing : public ::testing::Test {
protected:
    virtual fs::path Under() const { return fs::temp_directory_path(); }
    void SetUp() override
    {
        std::string pattern = (Under() / "replacing-test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    }
    void TearDown() override
    {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored))
            if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0755);
        fs::remove_all(dir_, ignored);
    }

    static bool IsRoot() { return ::geteuid() == 0; }

    fs::path dir_;
};

// ---- Content, permissions, owner -------------------------------------------------------

struct Content {
    const char* name;
    std::string bytes;
};

class WritesExactly : public Replacing, public ::testing::WithParamInterface<Content> {};

TEST_P(WritesExactly, AsANewFile)
{
    EXPECT_EQ(ReplaceError(dir_ / "list.txt", GetParam().bytes), "");
    EXPECT_TRUE(ReadAll(dir_ / "list.txt") == GetParam().bytes);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

TEST_P(WritesExactly, OverALongerFile)
{
    WriteFile(dir_ / "list.txt", std::string(300000, 'o'));
    EXPECT_EQ(ReplaceError(dir_ / "list.txt", GetParam().bytes), "");
    EXPECT_TRUE(ReadAll(dir_ / "list.txt") == GetParam().bytes);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

std::string EveryByte()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Contents, WritesExactly,
    ::testing::Values(Content{"Empty", ""}, Content{"List", "img1_qtr.jpg\r\nimg2_qtr.jpg\r\n"},
                      Content{"NoFinalBreak", "a\r\nb"}, Content{"EveryByte", EveryByte()},
                      Content{"Large", std::string(3000001, 'x')}),
    [](const ::testing::TestParamInfo<Content>& info) { return std::string(info.param.name); });

TEST_F(Replacing, ANewFileGetsTheUsualPermissions)
{
    const mode_t previous = ::umask(022);
    EXPECT_EQ(ReplaceError(dir_ / "a.txt", "a"), "");
    ::umask(027);
    EXPECT_EQ(ReplaceError(dir_ / "b.txt", "b"), "");
    ::umask(previous);
    EXPECT_EQ(StatOf(dir_ / "a.txt").st_mode & 07777, 0644u);
    EXPECT_EQ(StatOf(dir_ / "b.txt").st_mode & 07777, 0640u);
}

TEST_F(Replacing, AReplacedFileKeepsItsPermissions)
{
    for (const mode_t mode : {0600u, 0640u, 0664u, 0606u, 0666u}) {
        WriteFile(dir_ / "list.txt", "old");
        ASSERT_EQ(::chmod((dir_ / "list.txt").c_str(), mode), 0);
        EXPECT_EQ(ReplaceError(dir_ / "list.txt", "new"), "") << std::oct << mode;
        EXPECT_EQ(StatOf(dir_ / "list.txt").st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(ReadAll(dir_ / "list.txt"), "new");
    }
}

TEST_F(Replacing, TheSuperuserKeepsTheOwnerAndGroup)
{
    if (!IsRoot()) GTEST_SKIP() << "needs the superuser, to run as nobody, give files away or mount";
    WriteFile(dir_ / "list.txt", "old");
    ASSERT_EQ(::chown((dir_ / "list.txt").c_str(), kNobody, kNogroup), 0);
    EXPECT_EQ(ReplaceError(dir_ / "list.txt", "new"), "");
    EXPECT_EQ(StatOf(dir_ / "list.txt").st_uid, kNobody);
    EXPECT_EQ(StatOf(dir_ / "list.txt").st_gid, kNogroup);
    EXPECT_EQ(ReadAll(dir_ / "list.txt"), "new");
}

// The system lets nobody else give a file away: an ordinary user who
// replaces another user's file (in a folder they may write) becomes its
// owner, with their own group where they do not belong to the old one.
TEST_F(Replacing, AnOrdinaryUserBecomesTheOwner)
{
    if (!IsRoot()) GTEST_SKIP() << "needs the superuser, to run as nobody, give files away or mount";
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    WriteFile(dir_ / "list.txt", "root's old list");
    ASSERT_EQ(::chmod((dir_ / "list.txt").c_str(), 0666), 0);
    const Outcome r = RunTool(dir_ / "list.txt", "nobody's list", As{.nobody = true});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(dir_ / "list.txt"), "nobody's list");
    EXPECT_EQ(StatOf(dir_ / "list.txt").st_uid, kNobody);
    EXPECT_EQ(StatOf(dir_ / "list.txt").st_gid, kNogroup);
    EXPECT_EQ(StatOf(dir_ / "list.txt").st_mode & 07777, 0666u);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

// ---- Links ------------------------------------------------------------------------------

// Every link on the way stays a link; the file at the end is replaced.
struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // name -> what it points to
    std::string given;
    std::string replaced;
};

class FollowsLinks : public Replacing, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FollowsLinks, TheLinksStayAndTheFileIsReplaced)
{
    fs::create_directory(dir_ / "lists");
    WriteFile(dir_ / "lists/list.txt", "old");
    for (const auto& [name, target] : GetParam().links)
        fs::create_symlink(target == "ABSOLUTE" ? (dir_ / "lists/list.txt").string() : target, dir_ / name);
    const auto before = Entries(dir_);

    EXPECT_EQ(ReplaceError(dir_ / GetParam().given, "new"), "");
    EXPECT_EQ(ReadAll(dir_ / GetParam().replaced), "new");
    for (const auto& link : GetParam().links) EXPECT_TRUE(fs::is_symlink(dir_ / link.first)) << link.first;
    EXPECT_EQ(Entries(dir_), before);
    const std::vector<std::string> lists = Entries(dir_ / "lists");
    EXPECT_TRUE(lists == std::vector<std::string>{"list.txt"} ||
                lists == (std::vector<std::string>{"list.txt", "new.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FollowsLinks,
    ::testing::Values(LinkCase{"RelativeIntoAFolder", {{"link", "lists/list.txt"}}, "link", "lists/list.txt"},
                      LinkCase{"Absolute", {{"link", "ABSOLUTE"}}, "link", "lists/list.txt"},
                      LinkCase{"AChainOfTwo",
                               {{"first", "second"}, {"second", "lists/list.txt"}},
                               "first",
                               "lists/list.txt"},
                      LinkCase{"ToAFolder", {{"folder", "lists"}}, "folder/list.txt", "lists/list.txt"},
                      LinkCase{"ToNothingYet", {{"link", "lists/new.txt"}}, "link", "lists/new.txt"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// A hard link is a second name of the old file: replaced beside it, the file
// gets a new one and the other name keeps the old content; written in place,
// both names see the new content.
TEST_F(Replacing, AHardLinkKeepsTheOldContent)
{
    WriteFile(dir_ / "list.txt", "old");
    ASSERT_EQ(::link((dir_ / "list.txt").c_str(), (dir_ / "other-name.txt").c_str()), 0);
    EXPECT_EQ(ReplaceError(dir_ / "list.txt", "new"), "");
    EXPECT_EQ(ReadAll(dir_ / "list.txt"), "new");
    EXPECT_EQ(ReadAll(dir_ / "other-name.txt"), "old");
}

TEST_F(Replacing, AHardLinkSeesTheContentWrittenInPlace)
{
    if (!IsRoot()) GTEST_SKIP() << "needs the superuser, to run as nobody, give files away or mount";
    fs::create_directory(dir_ / "locked");
    WriteFile(dir_ / "locked/list.txt", "old");
    ASSERT_EQ(::chmod((dir_ / "locked/list.txt").c_str(), 0666), 0);
    ASSERT_EQ(::link((dir_ / "locked/list.txt").c_str(), (dir_ / "other-name.txt").c_str()), 0);
    ASSERT_EQ(::chmod((dir_ / "locked").c_str(), 0555), 0);
    const Outcome r = RunTool(dir_ / "locked/list.txt", "new", As{.nobody = true});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(dir_ / "other-name.txt"), "new");
}

// ---- Names that cannot be used ----------------------------------------------------------

// Found before anything is written, with the reason; nothing changes.
struct BadName {
    const char* name;
    std::string given; // within the test folder, or "" for an empty name
    std::string failure;
};

class CannotBeUsed : public Replacing, public ::testing::WithParamInterface<BadName> {};

TEST_P(CannotBeUsed, ChangesNothing)
{
    WriteFile(dir_ / "old.txt", "old");
    WriteFile(dir_ / "readonly.txt", "kept");
    ASSERT_EQ(::chmod((dir_ / "readonly.txt").c_str(), 0444), 0);
    fs::create_directory(dir_ / "folder");
    fs::create_symlink("loop-b", dir_ / "loop-a");
    fs::create_symlink("loop-a", dir_ / "loop-b");
    fs::create_symlink("missing/list.txt", dir_ / "into-nowhere");
    const auto before = Entries(dir_);

    const fs::path name = GetParam().given.empty() ? fs::path() : dir_ / GetParam().given;
    EXPECT_EQ(ReplaceError(name, "new"), GetParam().failure);
    EXPECT_EQ(Entries(dir_), before);
    EXPECT_EQ(ReadAll(dir_ / "old.txt"), "old");
    EXPECT_EQ(ReadAll(dir_ / "readonly.txt"), "kept");
    EXPECT_TRUE(Entries(dir_ / "folder").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CannotBeUsed,
    ::testing::Values(BadName{"Empty", "", "open: No such file or directory"},
                      BadName{"MissingFolder", "missing/list.txt", "open: No such file or directory"},
                      BadName{"FileAsFolder", "old.txt/list.txt", "open: Not a directory"},
                      BadName{"FolderAsName", "folder", "open: Is a directory"},
                      BadName{"FolderThatIsNotThere", "new/", "open: Is a directory"},
                      BadName{"LongerThanTheFileSystemAllows", std::string(256, 'n'),
                              "open: File name too long"},
                      // Refused even to the superuser, whom the permission bits do not stop.
                      BadName{"FileNobodyMayWrite", "readonly.txt", "open: Permission denied"},
                      BadName{"LinkLoop", "loop-a", "open: Too many levels of symbolic links"},
                      BadName{"LinkIntoAMissingFolder", "into-nowhere", "open: No such file or directory"}),
    [](const ::testing::TestParamInfo<BadName>& info) { return std::string(info.param.name); });

// ---- Real faults: a file-size limit, a full disk ----------------------------------------

TEST_F(Replacing, AFileSizeLimitKeepsTheOldFileAndLeavesNothingElse)
{
    WriteFile(dir_ / "list.txt", "old list\r\n");
    const Outcome r = RunTool(dir_ / "list.txt", std::string(5000, 'n'), As{.fileSizeKiB = 1});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "write: File too large");
    EXPECT_EQ(ReadAll(dir_ / "list.txt"), "old list\r\n");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

TEST_F(Replacing, AFileSizeLimitLeavesNoNewFile)
{
    const Outcome r = RunTool(dir_ / "list.txt", std::string(5000, 'n'), As{.fileSizeKiB = 1});
    EXPECT_EQ(r.err, "write: File too large");
    EXPECT_TRUE(Entries(dir_).empty());
}

// A 3,001-byte list to be replaced by a 28,672-byte one on a disk with no
// room left, beside it and in place (as nobody, in a folder nobody may not
// write): the old list stays whole and nothing else is left behind.
struct DiskFull {
    const char* name;
    mode_t folderMode;
    std::string failure;
};

class FullDisk : public Replacing, public ::testing::WithParamInterface<DiskFull> {};

TEST_P(FullDisk, KeepsTheOldFileWhole)
{
    if (!IsRoot()) GTEST_SKIP() << "needs the superuser, to run as nobody, give files away or mount";
    fs::create_directory(dir_ / "disk");
    SmallDisk disk(dir_ / "disk");
    if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();

    const fs::path folder = dir_ / "disk/lists";
    fs::create_directory(folder);
    const std::string old(3001, 'o');
    WriteFile(folder / "list.txt", old);
    ASSERT_EQ(::chmod((folder / "list.txt").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), GetParam().folderMode), 0);
    disk.Fill();

    const Outcome r = RunTool(folder / "list.txt", std::string(28672, 'n'), As{.nobody = true});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, GetParam().failure);
    EXPECT_TRUE(ReadAll(folder / "list.txt") == old);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"list.txt"});
    ::chmod(folder.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Folders, FullDisk,
                         ::testing::Values(DiskFull{"Beside", 0777, "write: No space left on device"},
                                           DiskFull{"InPlace", 0555, "reserve: No space left on device"}),
                         [](const ::testing::TestParamInfo<DiskFull>& info) {
                             return std::string(info.param.name);
                         });

// ---- Folders where the name cannot go to a new file -------------------------------------

// As nobody: a folder nobody may not write, and a sticky folder (as /tmp)
// where only the owner of a file or of the folder may replace the file.
class LockedFolders : public Replacing {
protected:
    void SetUp() override
    {
        Replacing::SetUp();
        if (!IsRoot()) GTEST_SKIP() << "needs the superuser, to run as nobody";
        for (const char* name : {"locked", "sticky"}) {
            fs::create_directory(dir_ / name);
            WriteFile(dir_ / name / "list.txt", "root's old list, longer than the new one\r\n");
            ASSERT_EQ(::chmod((dir_ / name / "list.txt").c_str(), 0666), 0);
            WriteFile(dir_ / name / "private.txt", "root's own");
            ASSERT_EQ(::chmod((dir_ / name / "private.txt").c_str(), 0644), 0);
        }
        WriteFile(dir_ / "sticky/nobody.txt", "nobody's old list");
        ASSERT_EQ(::chown((dir_ / "sticky/nobody.txt").c_str(), kNobody, kNogroup), 0);
        ASSERT_EQ(::chmod((dir_ / "locked").c_str(), 0555), 0);
        ASSERT_EQ(::chmod((dir_ / "sticky").c_str(), 01777), 0);
    }
};

TEST_F(LockedFolders, AFileNobodyMayWriteIsWrittenInPlace)
{
    for (const char* folder : {"locked", "sticky"}) {
        const fs::path file = dir_ / folder / "list.txt";
        const ino_t before = StatOf(file).st_ino;
        const std::string list(300000, 'n');
        const Outcome r = RunTool(file, list, As{.nobody = true});
        EXPECT_EQ(r.status, 0) << folder << ": " << r.err;
        EXPECT_TRUE(ReadAll(file) == list) << folder;
        EXPECT_EQ(StatOf(file).st_ino, before) << folder << ": replaced, not written in place";
        EXPECT_EQ(StatOf(file).st_uid, 0u) << folder;
        EXPECT_EQ(StatOf(file).st_mode & 07777, 0666u) << folder;
    }
    EXPECT_EQ(Entries(dir_ / "locked"), (std::vector<std::string>{"list.txt", "private.txt"}));
    EXPECT_EQ(Entries(dir_ / "sticky"), (std::vector<std::string>{"list.txt", "nobody.txt", "private.txt"}));
}

TEST_F(LockedFolders, ShorterContentInPlaceCutsTheRest)
{
    const Outcome r = RunTool(dir_ / "locked/list.txt", "new\r\n", As{.nobody = true});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(dir_ / "locked/list.txt"), "new\r\n");
}

// A file-size limit is the process's: the temporary file the content is
// made in meets it first, said as for the target itself.
TEST_F(LockedFolders, ContentThatDoesNotFitLeavesTheOldOneInPlace)
{
    const Outcome r =
        RunTool(dir_ / "locked/list.txt", std::string(5000, 'n'), As{.nobody = true, .fileSizeKiB = 1});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "write: File too large");
    EXPECT_EQ(ReadAll(dir_ / "locked/list.txt"), "root's old list, longer than the new one\r\n");
}

// Written in place, the content is made first in a temporary file in
// $TMPDIR: where that folder is full, the failure says so, and the old
// content is whole (it was never touched).
TEST_F(LockedFolders, TheContentIsMadeInTheTemporaryFolderFirst)
{
    fs::create_directory(dir_ / "disk");
    SmallDisk disk(dir_ / "disk");
    if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
    ASSERT_EQ(::chmod((dir_ / "disk").c_str(), 01777), 0);
    disk.Fill();
    const std::string tmpdir = (dir_ / "disk").string();
    for (const char* folder : {"locked", "sticky"}) {
        const Outcome r = RunTool(dir_ / folder / "list.txt", std::string(200000, 'n'),
                                  As{.nobody = true, .tmpdir = tmpdir});
        EXPECT_EQ(r.status, 1) << folder;
        EXPECT_EQ(r.err, "write: temporary file in " + tmpdir + ": No space left on device") << folder;
        EXPECT_EQ(ReadAll(dir_ / folder / "list.txt"), "root's old list, longer than the new one\r\n")
            << folder;
    }
    EXPECT_EQ(Entries(dir_ / "disk"), std::vector<std::string>{"filler"});
}

// A $TMPDIR that cannot take the temporary file: /tmp takes it.
TEST_F(LockedFolders, WithoutAUsableTmpdirTmpIsTaken)
{
    for (const std::string& tmpdir : std::vector<std::string>{"/nonexistent", (dir_ / "locked").string()}) {
        const Outcome r = RunTool(dir_ / "sticky/list.txt", "new\n", As{.nobody = true, .tmpdir = tmpdir});
        EXPECT_EQ(r.status, 0) << tmpdir << ": " << r.err;
        EXPECT_EQ(ReadAll(dir_ / "sticky/list.txt"), "new\n") << tmpdir;
    }
}

TEST_F(LockedFolders, NamesThatCannotBeUsed)
{
    for (const char* name : {"locked/new.txt", "locked/private.txt", "sticky/private.txt"}) {
        const Outcome r = RunTool(dir_ / name, "new", As{.nobody = true});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, "open: Permission denied") << name;
    }
    EXPECT_EQ(ReadAll(dir_ / "locked/private.txt"), "root's own");
    EXPECT_EQ(ReadAll(dir_ / "sticky/private.txt"), "root's own");
    EXPECT_EQ(Entries(dir_ / "locked"), (std::vector<std::string>{"list.txt", "private.txt"}));
}

TEST_F(LockedFolders, TheOwnerReplacesTheirFileInAStickyFolder)
{
    const ino_t before = StatOf(dir_ / "sticky/nobody.txt").st_ino;
    const Outcome r = RunTool(dir_ / "sticky/nobody.txt", "nobody's new list", As{.nobody = true});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(dir_ / "sticky/nobody.txt"), "nobody's new list");
    EXPECT_NE(StatOf(dir_ / "sticky/nobody.txt").st_ino, before);
    EXPECT_EQ(Entries(dir_ / "sticky"), (std::vector<std::string>{"list.txt", "nobody.txt", "private.txt"}));
}

// Neither $TMPDIR nor /tmp (a read-only file system, in a mount namespace
// of the tool's own) can take the temporary file: the name cannot be used,
// found before anything is written, and the failure names $TMPDIR. The
// test's folder lies outside /tmp for it.
class LockedFoldersOutsideTmp : public LockedFolders {
protected:
    fs::path Under() const override { return "/var/tmp"; }
};

TEST_F(LockedFoldersOutsideTmp, WithoutAnyTemporaryFolderNothingIsTouched)
{
    const Outcome r = RunTool(dir_ / "locked/list.txt", "new\n",
                              As{.nobody = true, .tmpdir = "/nonexistent", .tmpReadOnly = true});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "open: temporary file in /nonexistent: No such file or directory");
    EXPECT_EQ(ReadAll(dir_ / "locked/list.txt"), "root's old list, longer than the new one\r\n");
}

// ---- Devices and FIFOs ------------------------------------------------------------------

TEST_F(Replacing, DevicesAreWrittenAsTheyAre)
{
    EXPECT_EQ(ReplaceError("/dev/null", "list\r\n"), "");
    EXPECT_EQ(ReplaceError("/dev/full", "list\r\n"), "write: No space left on device");
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/full").st_mode));
}

// Nobody reads and the writer must not wait: opening fails at once; the
// FIFO stays.
TEST_F(Replacing, AFifoThatNobodyReadsFailsAtOnceWhereNothingWaits)
{
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
    EXPECT_EQ(Failure([&] { ReplacingFile((dir_ / "fifo").string(), Waiting::Never); }),
              "open: No such device or address");
    EXPECT_TRUE(S_ISFIFO(StatOf(dir_ / "fifo").st_mode));
}

// A writer that may wait waits in the open for a reader that comes late, as
// a shell's redirection does, and the reader gets all of it.
TEST_F(Replacing, AFifoWriterThatMayWaitWaitsForALateReader)
{
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
    std::atomic<bool> readerCame{false};
    std::string got;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        readerCame = true;
        // Never waiting for a writer: with none there, the reader sees the end at once.
        const int fd = ::open((dir_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 || ::fcntl(fd, F_SETFL, 0) != 0) return;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            got.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
    });
    bool waited = false;
    const std::string failure = Failure([&] {
        ReplacingFile file((dir_ / "fifo").string(), Waiting::ForReader);
        waited = readerCame;
        file.Write("list\n");
        file.Commit();
    });
    reader.join();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(waited) << "the open did not wait for the reader";
    EXPECT_EQ(got, "list\n");
}

// A reader that has opened the FIFO but reads only once the save is done:
// a writer that must not wait puts the whole content in the pipe at once.
TEST_F(Replacing, AFifoTakesTheWholeContentWithoutWaiting)
{
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
    const int reader = ::open((dir_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::string list(200000, 'l'); // more than a pipe holds by default
    EXPECT_EQ(ReplaceError(dir_ / "fifo", list), "");
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_TRUE(got == list) << got.size() << " bytes came through";
    EXPECT_TRUE(S_ISFIFO(StatOf(dir_ / "fifo").st_mode));
}

// More than the pipe may ever hold for an ordinary user, with a reader that
// does not read: the writer that must not wait fails before writing.
TEST_F(Replacing, AFifoThatCannotHoldItAllFailsBeforeWriting)
{
    if (!IsRoot()) GTEST_SKIP() << "needs the superuser, to run as nobody, give files away or mount";
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((dir_ / "fifo").c_str(), 0666), 0);
    const int reader = ::open((dir_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const Outcome r = RunTool(dir_ / "fifo", std::string(std::size_t{4} << 20, 'l'), As{.nobody = true});
    char byte = 0;
    const ssize_t got = ::read(reader, &byte, 1);
    ::close(reader);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "reserve: Resource temporarily unavailable");
    EXPECT_LE(got, 0) << "something was written";
}

// A writer that may wait goes at the reader's pace, as in a pipeline.
TEST_F(Replacing, AFifoWriterThatMayWaitGoesAtTheReadersPace)
{
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0666), 0);
    const int reader = ::open((dir_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0); // the reader waits for what comes
    const std::string list(std::size_t{8} << 20, 'l');
    std::string got;
    std::thread reading;
    const std::string failure = Failure([&] {
        ReplacingFile file((dir_ / "fifo").string(), Waiting::ForReader);
        // Read from here on: the writer is there, so the reader waits for
        // its bytes and then for its end.
        reading = std::thread([&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
                got.append(buffer, static_cast<std::size_t>(n));
        });
        file.Reserve(list.size());
        file.Write(list);
        file.Commit();
    });
    if (reading.joinable()) reading.join();
    ::close(reader);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(got == list) << got.size() << " bytes came through";
}

// ---- Descriptors by their names ---------------------------------------------------------

// A link to one of the process's descriptors, as /dev/stdout is one to
// /proc/self/fd/1: written through that descriptor, at its position and
// appending where it appends; the link stays a link and no file is renamed
// over anything.
class Descriptors : public Replacing {
protected:
    int OpenLog(const char* earlier, int flags)
    {
        WriteFile(dir_ / "log.txt", earlier);
        const int fd = ::open((dir_ / "log.txt").c_str(), O_WRONLY | O_CLOEXEC | flags);
        EXPECT_GE(fd, 0);
        return fd;
    }
    static std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
};

TEST_F(Descriptors, AnAppendingDescriptorKeepsWhatWasThere)
{
    const int fd = OpenLog("earlier\n", O_APPEND);
    fs::create_symlink(FdPath(fd), dir_ / "out");
    EXPECT_EQ(ReplaceError(dir_ / "out", "list\n"), "");
    EXPECT_EQ(ReplaceError("/dev/fd/" + std::to_string(fd), "more\n"), "");
    ::close(fd);
    EXPECT_EQ(ReadAll(dir_ / "log.txt"), "earlier\nlist\nmore\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "out"));
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"log.txt", "out"}));
}

TEST_F(Descriptors, WrittenAtTheDescriptorsPosition)
{
    const int fd = OpenLog("", O_TRUNC);
    ASSERT_EQ(::write(fd, "first\n", 6), 6);
    EXPECT_EQ(ReplaceError(FdPath(fd), "list\n"), "");
    ASSERT_EQ(::write(fd, "last\n", 5), 5);
    ::close(fd);
    EXPECT_EQ(ReadAll(dir_ / "log.txt"), "first\nlist\nlast\n");
}

// The file behind the descriptor was removed: it has no name to replace,
// and the name of the link is never taken for one.
TEST_F(Descriptors, ARemovedFileIsWrittenThroughItsDescriptor)
{
    const int fd = OpenLog("", O_TRUNC);
    fs::remove(dir_ / "log.txt");
    fs::create_symlink(FdPath(fd), dir_ / "out");
    EXPECT_EQ(ReplaceError(dir_ / "out", "list\n"), "");
    EXPECT_TRUE(fs::is_symlink(dir_ / "out")) << "the link was replaced";
    EXPECT_EQ(ReadAll(FdPath(fd)), "list\n");
    ::close(fd);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"out"});
}

TEST_F(Descriptors, ADescriptorOpenForReadingIsRefused)
{
    WriteFile(dir_ / "log.txt", "kept");
    const int fd = ::open((dir_ / "log.txt").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(ReplaceError(FdPath(fd), "list\n"), "open: Bad file descriptor");
    ::close(fd);
    EXPECT_EQ(ReadAll(dir_ / "log.txt"), "kept");
}

TEST_F(Descriptors, ADescriptorThatIsNotOpenIsRefused)
{
    int unused = 900;
    while (::fcntl(unused, F_GETFD) != -1) ++unused;
    EXPECT_EQ(ReplaceError("/dev/fd/" + std::to_string(unused), "list\n"), "open: Bad file descriptor");
    EXPECT_EQ(ReplaceError(FdPath(unused), "list\n"), "open: Bad file descriptor");
}

TEST_F(Descriptors, APipe)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    EXPECT_EQ(ReplaceError(FdPath(ends[1]), "list\n"), "");
    ::close(ends[1]);
    char buffer[16] = {};
    EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), 5);
    ::close(ends[0]);
    EXPECT_EQ(std::string(buffer), "list\n");
}

// Another process's descriptor has its own position: its file is appended
// to, never cut.
TEST_F(Descriptors, AnotherProcesssFileIsAppendedTo)
{
    WriteFile(dir_ / "log.txt", "earlier\n");
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        const int fd = ::open((dir_ / "log.txt").c_str(), O_WRONLY);
        const std::string number = std::to_string(fd);
        [[maybe_unused]] const ssize_t told = ::write(ready[1], number.data(), number.size());
        ::close(ready[1]);
        char byte;
        [[maybe_unused]] const ssize_t waited = ::read(done[0], &byte, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char number[16] = {};
    ASSERT_GT(::read(ready[0], number, sizeof number - 1), 0);
    ::close(ready[0]);
    const std::string path = "/proc/" + std::to_string(child) + "/fd/" + number;
    EXPECT_EQ(ReplaceError(path, "list\n"), "");
    ::close(done[1]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(ReadAll(dir_ / "log.txt"), "earlier\nlist\n");
}

} // namespace
