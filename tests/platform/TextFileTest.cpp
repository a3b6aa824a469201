// Writing a list file: exact bytes, replacing only by a complete new file,
// permissions and owner, the two in-place cases, and the failures, among
// them a disk that really fills up and a file-size limit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"

namespace {

using testing_support::FileSizeLimit;
using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr uid_t kNobody = 65534;

// The tests run in a process started the way the program starts, so that a
// write under a file-size limit meets the program's own signal handling.
class ProgramStartUp : public ::testing::Environment {
public:
    void SetUp() override { platform::Application.Initialize(); }
};
const ::testing::Environment* const kStartUp = ::testing::AddGlobalTestEnvironment(new ProgramStartUp);

struct stat StatOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info;
}

// The error WriteTextFile raises, or "" when it succeeds.
std::string SaveError(const QString& path, const std::string& bytes)
{
    try {
        platform::WriteTextFile(path, bytes);
    } catch (const platform::Error& error) {
        return error.what();
    }
    return {};
}

// Runs as an ordinary user (nobody) while it lives, when the tests run as
// the superuser, so that folder permissions apply; the saved user id stays
// the superuser's, which lets the ids be put back afterwards.
class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
        if (::geteuid() != 0) {
            active_ = true;
            return;
        }
        groups_.resize(static_cast<std::size_t>(::getgroups(0, nullptr)));
        const int groups = ::getgroups(static_cast<int>(groups_.size()), groups_.data());
        groups_.resize(static_cast<std::size_t>(std::max(groups, 0)));
        switched_ = ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, 0) == 0 &&
                    ::setresuid(kNobody, kNobody, 0) == 0;
        active_ = switched_;
    }
    ~AsOrdinaryUser()
    {
        if (!switched_) return;
        if (::setresuid(0, 0, 0) == 0) {
            [[maybe_unused]] const int gid = ::setresgid(0, 0, 0);
            [[maybe_unused]] const int groups = ::setgroups(groups_.size(), groups_.data());
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    /// False when the switch to an ordinary user failed.
    bool Active() const { return active_; }

private:
    bool active_ = false;
    bool switched_ = false;
    std::vector<gid_t> groups_;
};

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    QStringList Entries() const { return testing_support::Entries(dir_.path()); }

    QTemporaryDir dir_;
};

struct Content {
    const char* name;
    std::string bytes;
};

class WritesExactly : public TextFileTest, public ::testing::WithParamInterface<Content> {};

TEST_P(WritesExactly, AsANewFile)
{
    platform::WriteTextFile(Path("list.txt"), GetParam().bytes);
    EXPECT_EQ(ReadFile(Path("list.txt")), GetParam().bytes);
    EXPECT_EQ(Entries(), QStringList{"list.txt"});
}

TEST_P(WritesExactly, OverALongerFile)
{
    ASSERT_TRUE(WriteFile(Path("list.txt"), std::string(300000, 'o')));
    platform::WriteTextFile(Path("list.txt"), GetParam().bytes);
    EXPECT_EQ(ReadFile(Path("list.txt")), GetParam().bytes);
    EXPECT_EQ(Entries(), QStringList{"list.txt"});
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
                      Content{"ManyPieces", std::string(200001, 'x')}),
    [](const ::testing::TestParamInfo<Content>& info) { return std::string(info.param.name); });

TEST_F(TextFileTest, NewFileGetsTheUsualPermissions)
{
    const mode_t previous = ::umask(022);
    platform::WriteTextFile(Path("a.txt"), "a");
    ::umask(027);
    platform::WriteTextFile(Path("b.txt"), "b");
    ::umask(previous);
    EXPECT_EQ(StatOf(Path("a.txt")).st_mode & 07777, 0644u);
    EXPECT_EQ(StatOf(Path("b.txt")).st_mode & 07777, 0640u);
}

TEST_F(TextFileTest, ExistingFileKeepsItsPermissions)
{
    for (const mode_t mode : {0600u, 0640u, 0664u, 0606u}) {
        ASSERT_TRUE(WriteFile(Path("list.txt"), "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(Path("list.txt")).constData(), mode), 0);
        platform::WriteTextFile(Path("list.txt"), "new");
        EXPECT_EQ(StatOf(Path("list.txt")).st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(ReadFile(Path("list.txt")), "new");
    }
}

TEST_F(TextFileTest, ExistingFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file away";
    ASSERT_TRUE(WriteFile(Path("list.txt"), "old"));
    ASSERT_EQ(::chown(QFile::encodeName(Path("list.txt")).constData(), kNobody, kNobody), 0);
    platform::WriteTextFile(Path("list.txt"), "new");
    EXPECT_EQ(StatOf(Path("list.txt")).st_uid, kNobody);
    EXPECT_EQ(StatOf(Path("list.txt")).st_gid, kNobody);
    EXPECT_EQ(ReadFile(Path("list.txt")), "new");
}

TEST_F(TextFileTest, ALinkStaysALinkAndItsTargetIsReplaced)
{
    ASSERT_TRUE(WriteFile(Path("target.txt"), "old"));
    ASSERT_TRUE(QFile::link(Path("target.txt"), Path("link.txt")));
    platform::WriteTextFile(Path("link.txt"), "new");
    EXPECT_TRUE(S_ISLNK(StatOf(Path("link.txt")).st_mode));
    EXPECT_EQ(ReadFile(Path("target.txt")), "new");
}

struct Uncreatable {
    const char* name;
    const char* path; // within the test folder
};

class CannotCreate : public TextFileTest, public ::testing::WithParamInterface<Uncreatable> {};

TEST_P(CannotCreate, ChangesNothing)
{
    ASSERT_TRUE(WriteFile(Path("old.txt"), "old"));
    ASSERT_TRUE(WriteFile(Path("readonly.txt"), "kept"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("readonly.txt")).constData(), 0444), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    const QStringList before = Entries();

    const QString path = Path(GetParam().path);
    EXPECT_EQ(SaveError(path, "new"), "Cannot create file " + path.toStdString());
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(ReadFile(Path("old.txt")), "old");
    EXPECT_EQ(ReadFile(Path("readonly.txt")), "kept");
    EXPECT_TRUE(QDir(Path("folder")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Targets, CannotCreate,
                         ::testing::Values(Uncreatable{"MissingFolder", "missing/list.txt"},
                                           Uncreatable{"FolderIsAFile", "old.txt/list.txt"},
                                           Uncreatable{"FolderAsName", "folder"},
                                           Uncreatable{"ReadOnlyFile", "readonly.txt"}),
                         [](const ::testing::TestParamInfo<Uncreatable>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TextFileTest, RelativeNameIsReportedInFull)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const std::string error = SaveError("missing/list.txt", "new");
    QDir::setCurrent(previous);
    EXPECT_EQ(error, "Cannot create file " + Path("missing/list.txt").toStdString());
}

TEST_F(TextFileTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(WriteFile(Path("list.txt"), "old list\r\n"));
    std::string error;
    {
        FileSizeLimit diskFull(1000);
        error = SaveError(Path("list.txt"), std::string(5000, 'n'));
    }
    EXPECT_EQ(error, "Failed to Save Stream");
    EXPECT_EQ(ReadFile(Path("list.txt")), "old list\r\n");
    EXPECT_EQ(Entries(), QStringList{"list.txt"});
}

TEST_F(TextFileTest, FailedWriteOfANewFileLeavesNoFile)
{
    std::string error;
    {
        FileSizeLimit diskFull(1000);
        error = SaveError(Path("list.txt"), std::string(5000, 'n'));
    }
    EXPECT_EQ(error, "Failed to Save Stream");
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(TextFileTest, DevicesAreWrittenInPlace)
{
    if (!QFileInfo::exists("/dev/null") || !QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no such devices";
    EXPECT_EQ(SaveError("/dev/null", "list\r\n"), "");
    EXPECT_EQ(SaveError("/dev/full", "list\r\n"), "Failed to Save Stream");
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/full").st_mode));
}

// A folder in which the user may not make files, holding a file the user may
// write: the file is written where it is.
class LockedFolderTest : public TextFileTest {
protected:
    void SetUp() override
    {
        TextFileTest::SetUp();
        ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
        ASSERT_TRUE(QDir(dir_.path()).mkdir("locked"));
        ASSERT_TRUE(WriteFile(Path("locked/list.txt"), "old list, longer than the new one\r\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(Path("locked/list.txt")).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(Path("locked")).constData(), 0555), 0);
    }
    void TearDown() override { ::chmod(QFile::encodeName(Path("locked")).constData(), 0755); }

    QStringList LockedEntries() const { return testing_support::Entries(Path("locked")); }
};

TEST_F(LockedFolderTest, ExistingFileIsWrittenInPlace)
{
    const ino_t before = StatOf(Path("locked/list.txt")).st_ino;
    std::string error;
    {
        AsOrdinaryUser user;
        if (!user.Active()) GTEST_SKIP() << "cannot switch to an ordinary user";
        error = SaveError(Path("locked/list.txt"), "new\r\n");
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadFile(Path("locked/list.txt")), "new\r\n");
    EXPECT_EQ(StatOf(Path("locked/list.txt")).st_ino, before); // the same file, not a replacement
    EXPECT_EQ(LockedEntries(), QStringList{"list.txt"});
}

TEST_F(LockedFolderTest, NewFileCannotBeCreated)
{
    std::string error;
    {
        AsOrdinaryUser user;
        if (!user.Active()) GTEST_SKIP() << "cannot switch to an ordinary user";
        error = SaveError(Path("locked/other.txt"), "new\r\n");
    }
    EXPECT_EQ(error, "Cannot create file " + Path("locked/other.txt").toStdString());
    EXPECT_EQ(LockedEntries(), QStringList{"list.txt"});
}

TEST_F(LockedFolderTest, FailedWriteInPlaceIsReported)
{
    std::string error;
    {
        AsOrdinaryUser user;
        if (!user.Active()) GTEST_SKIP() << "cannot switch to an ordinary user";
        FileSizeLimit diskFull(1000);
        error = SaveError(Path("locked/list.txt"), std::string(5000, 'n'));
    }
    EXPECT_EQ(error, "Failed to Save Stream");
    EXPECT_EQ(ReadFile(Path("locked/list.txt")), "old list, longer than the new one\r\n");
    EXPECT_EQ(LockedEntries(), QStringList{"list.txt"});
}

TEST_F(LockedFolderTest, ALongerListIsWrittenInPlaceWhole)
{
    const std::string list(300000, 'n');
    std::string error;
    {
        AsOrdinaryUser user;
        if (!user.Active()) GTEST_SKIP() << "cannot switch to an ordinary user";
        error = SaveError(Path("locked/list.txt"), list);
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadFile(Path("locked/list.txt")), list);
}

// A small disk of its own (a tmpfs mounted in the test folder), which a
// file then fills up: the superuser only, elsewhere the tests are skipped.
class SmallDisk {
public:
    explicit SmallDisk(const QString& path) : path_(QFile::encodeName(path))
    {
        if (::geteuid() != 0) {
            whyNot_ = "mounting a file system takes the superuser";
            return;
        }
        if (::mount("tmpfs", path_.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    "size=64k,mode=0755") != 0) {
            whyNot_ = std::string("the tmpfs mount was refused: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    /// Why the disk is not there, or "".
    const std::string& WhyNot() const { return whyNot_; }

    /// Takes every free byte with a file of its own.
    void Fill() const
    {
        const int handle = ::open((path_ + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(handle, 0);
        const std::string block(4096, 'f');
        while (::write(handle, block.data(), block.size()) > 0) {
        }
        const int error = errno;
        ::close(handle);
        ASSERT_EQ(error, ENOSPC);
    }

private:
    QByteArray path_;
    bool mounted_ = false;
    std::string whyNot_;
};

struct DiskFull {
    const char* name;
    bool lockedFolder; // the file is written in place
};

// A 3,001-byte list to be replaced by a 28,672-byte one on a disk with no
// room left: the old list stays whole and no other file is left behind.
class FullDisk : public TextFileTest, public ::testing::WithParamInterface<DiskFull> {};

TEST_P(FullDisk, KeepsTheOldFileWhole)
{
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("disk"));
    SmallDisk disk(Path("disk"));
    if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();

    const QString folder = Path("disk/lists");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::string old(3001, 'o');
    ASSERT_TRUE(WriteFile(folder + "/list.txt", old));
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "/list.txt").constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), GetParam().lockedFolder ? 0555 : 0777), 0);
    disk.Fill();

    std::string error;
    {
        AsOrdinaryUser user;
        if (!user.Active()) GTEST_SKIP() << "cannot switch to an ordinary user";
        error = SaveError(folder + "/list.txt", std::string(28672, 'n'));
    }
    EXPECT_EQ(error, "Failed to Save Stream");
    EXPECT_EQ(ReadFile(folder + "/list.txt"), old);
    EXPECT_EQ(testing_support::Entries(folder), QStringList{"list.txt"});
}

INSTANTIATE_TEST_SUITE_P(Folders, FullDisk,
                         ::testing::Values(DiskFull{"BesideTheOldFile", false}, DiskFull{"InPlace", true}),
                         [](const ::testing::TestParamInfo<DiskFull>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
