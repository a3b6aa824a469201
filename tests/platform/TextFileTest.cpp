// Writing a list file from the window: the file is replaced the way
// tests/files checks in full; here, which of the window's two messages each
// failure shows, and that the name in it is the full one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include <sys/stat.h>

#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"

namespace {

using testing_support::FileSizeLimit;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The tests run in a process started the way the program starts, so that a
// write under a file-size limit meets the program's own signal handling.
class ProgramStartUp : public ::testing::Environment {
public:
    void SetUp() override { platform::Application.Initialize(); }
};
const ::testing::Environment* const kStartUp = ::testing::AddGlobalTestEnvironment(new ProgramStartUp);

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

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(WriteFile(Path("old.txt"), "old list\r\n"));
        ASSERT_TRUE(WriteFile(Path("readonly.txt"), "kept"));
        ASSERT_EQ(::chmod(QFile::encodeName(Path("readonly.txt")).constData(), 0444), 0);
        ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0644), 0);
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

// A name that cannot be used: "Cannot create file" with the full name,
// found before anything is written.
TEST_F(TextFileTest, CannotCreateFile)
{
    for (const char* name : {"missing/list.txt", "old.txt/list.txt", "folder", "readonly.txt", "fifo"}) {
        const QString path = Path(name);
        EXPECT_EQ(SaveError(path, "new"), "Cannot create file " + path.toStdString()) << name;
    }
    EXPECT_EQ(ReadFile(Path("old.txt")), "old list\r\n");
    EXPECT_EQ(ReadFile(Path("readonly.txt")), "kept");
}

TEST_F(TextFileTest, ARelativeNameIsReportedInFull)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const std::string error = SaveError("missing/list.txt", "new");
    QDir::setCurrent(previous);
    EXPECT_EQ(error, "Cannot create file " + Path("missing/list.txt").toStdString());
}

// Writing fails: "Failed to Save Stream", and the old file stays.
TEST_F(TextFileTest, FailedToSaveStream)
{
    {
        FileSizeLimit diskFull(1000);
        EXPECT_EQ(SaveError(Path("old.txt"), std::string(5000, 'n')), "Failed to Save Stream");
    }
    EXPECT_EQ(ReadFile(Path("old.txt")), "old list\r\n");
    EXPECT_EQ(SaveError("/dev/full", "new"), "Failed to Save Stream");
}

} // namespace
