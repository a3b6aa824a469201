// quorvane-list run as a process: what it writes to standard output, to a
// file and to standard error, its exit status, and what it leaves on disk
// when something fails.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/cli/ListRun.h"

namespace {

using namespace quorvane::testing;

// ---- Standard output ----------------------------------------------------------------

TEST_F(QuorvaneList, DefaultsGiveThe200LinesOfTheWindowByteForByte)
{
    const Outcome r = RunList({});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, 50), "http://www.example.com/pic/gallery1/img1_qtr.jpg\r\n");
    EXPECT_EQ(r.out.size(), 10292u);
    EXPECT_EQ(r.out, DefaultLines(1, 200));
}

struct OptionCase {
    std::string name;
    std::vector<std::string> args;
    std::string expected;
};

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, ChangeTheLinesAsTheWindowFieldsWould)
{
    const Outcome r = RunList(GetParam().args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    testing::Values(
        OptionCase{"LineFeeds", {"--lf"}, DefaultLines(1, 200, "\n")},
        OptionCase{"Pad",
                   {"--pad", "--last", "2"},
                   "http://www.example.com/pic/gallery1/img000001_qtr.jpg\r\n"
                   "http://www.example.com/pic/gallery1/img000002_qtr.jpg\r\n"},
        OptionCase{"PadTextAndWidth",
                   {"--pad", "--pad-text=ab", "--pad-width", "2", "--first=9", "--last=10"},
                   "http://www.example.com/pic/gallery1/imgabab9_qtr.jpg\r\n"
                   "http://www.example.com/pic/gallery1/imgab10_qtr.jpg\r\n"},
        OptionCase{"PadTextWithoutPadChangesNothing", {"--pad-text=x", "--last=1"}, DefaultLines(1, 1)},
        OptionCase{"EmptyBase", {"--base=", "--last", "2"}, "img1_qtr.jpg\r\nimg2_qtr.jpg\r\n"},
        OptionCase{
            "EmptyPrefixAndSuffix", {"--prefix=", "--suffix=", "--last=2", "--base", "b/"}, "b/1\r\nb/2\r\n"},
        OptionCase{"NegativeFirst",
                   {"--first=-5", "--last=-4", "--base=", "--lf"},
                   "img-5_qtr.jpg\nimg-4_qtr.jpg\n"},
        OptionCase{
            "NumberForms", {"--first= 0007", "--last=$8", "--base="}, "img7_qtr.jpg\r\nimg8_qtr.jpg\r\n"},
        OptionCase{"LastBelowFirst", {"--first=2", "--last=1"}, ""},
        OptionCase{"UpToMaximum",
                   {"--first=2147483646", "--last=2147483647", "--base=", "--prefix=", "--suffix="},
                   "2147483646\r\n2147483647\r\n"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// Long runs of padding, made in the buffer in blocks: across buffer
// boundaries, with a text of several bytes or a long one, and an empty pad
// text, whose copies cost nothing even at the widest width.
struct PaddingCase {
    std::string name;
    std::string padText;
    std::int64_t width;
    std::uint64_t copiesFor7; // copies in front of 7; the line for 10 has one less
};

class Padding : public testing::TestWithParam<PaddingCase> {};

TEST_P(Padding, CopiesStandInFrontOfEachNumber)
{
    const PaddingCase& c = GetParam();
    Launch launch({"--pad", "--pad-text=" + c.padText, "--pad-width=" + std::to_string(c.width), "--first=7",
                   "--last=10", "--base=", "--prefix=p", "--suffix=", "--lf"});
    // Copies made one at a time would take seconds of CPU per line at the
    // widest width, even of an empty text; in blocks these lines take
    // milliseconds.
    launch.cpuSeconds = 5;
    const Outcome r = RunList(launch);
    std::string expected;
    for (int n = 7; n <= 10; ++n) {
        expected += 'p';
        const std::uint64_t copies = c.padText.empty() ? 0 : c.copiesFor7 - (n == 10 ? 1 : 0);
        for (std::uint64_t i = 0; i < copies; ++i) expected += c.padText;
        expected += std::to_string(n) + "\n";
    }
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected) << "the padded lines differ";
}

INSTANTIATE_TEST_SUITE_P(Table, Padding,
                         testing::Values(PaddingCase{"OneByteOverSeveralBuffers", "0", 3000000, 3000000},
                                         PaddingCase{"TwoBytes", "ab", 100000, 100000},
                                         PaddingCase{"OddLengthOverSeveralBuffers", "xyz", 1000000, 1000000},
                                         PaddingCase{"LongText", std::string(70000, 'x') + "y", 3, 3},
                                         PaddingCase{"EmptyTextAtTheWidestWidth", "", 2147483647,
                                                     2147483647}),
                         [](const testing::TestParamInfo<PaddingCase>& info) { return info.param.name; });

TEST_F(QuorvaneList, HelpAndVersionExitZero)
{
    const Outcome help = RunList({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--pad-width"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--like"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const Outcome version = RunList({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "quorvane-list " QUORVANE_VERSION "\n");
}

TEST_F(QuorvaneList, UnknownOptionOrLoneDashIsAUsageError)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"}, {"-"}, {"--last"}}) {
        const Outcome r = RunList(args);
        EXPECT_EQ(r.exitStatus, 2) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.err.rfind("quorvane-list: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

// ---- Conversion errors ---------------------------------------------------------------

struct ConversionCase {
    std::string name;
    std::vector<std::string> args;
    std::string message;
};

class ConversionErrors : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionErrors, MessageWithFullStopStatus2AndNoOutput)
{
    const Outcome r = RunList(GetParam().args);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quorvane-list: " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConversionErrors,
    testing::Values(
        ConversionCase{"First", {"--first", "abc"}, "'abc' is not a valid integer value."},
        ConversionCase{"Last", {"--last=1.0"}, "'1.0' is not a valid integer value."},
        ConversionCase{"EmptyLast", {"--last="}, "'' is not a valid integer value."},
        // Only the word itself asks the server.
        ConversionCase{"LastAutoInCapitals", {"--last=AUTO"}, "'AUTO' is not a valid integer value."},
        // The pad width is converted first, whether padding is on or not.
        ConversionCase{"PadWidthWithoutPad", {"--pad-width=abc"}, "'abc' is not a valid integer value."},
        ConversionCase{
            "PadWidthBeforeFirst", {"--first=x", "--pad-width=w"}, "'w' is not a valid integer value."},
        ConversionCase{"FirstBeforeLast", {"--last=y", "--first=x"}, "'x' is not a valid integer value."},
        ConversionCase{
            "TooLong", {"--first=" + std::string(4066, '9')}, "Format result longer than 4096 characters."}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST_F(QuorvaneList, ConversionErrorCreatesNoFile)
{
    const fs::path file = dir_ / "list.txt";
    const Outcome r = RunList({"--first", "abc", "-o", file.string()});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "quorvane-list: 'abc' is not a valid integer value.\n");
    EXPECT_TRUE(Entries(dir_).empty());
}

TEST_F(QuorvaneList, ConversionErrorLeavesAnExistingFileAsItWas)
{
    const fs::path file = dir_ / "list.txt";
    WriteFile(file, "old\n");
    const Outcome r = RunList({"--last", "abc", "-o", file.string()});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(ReadAll(file), "old\n");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

// ---- Writing a file -------------------------------------------------------------------

TEST_F(QuorvaneList, OutputFileHoldsWhatStandardOutputWouldGet)
{
    const fs::path file = dir_ / "list.txt";
    const std::vector<std::string> options{"--pad", "--first=-20", "--last=40000", "--suffix=.png"};
    const Outcome toStdout = RunList(options);

    std::vector<std::string> withFile = options;
    withFile.insert(withFile.end(), {"-o", file.string()});
    const Outcome toFile = RunList(withFile);

    EXPECT_EQ(toFile.exitStatus, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(ReadAll(file), toStdout.out);
    EXPECT_GT(toStdout.out.size(), 1024u * 1024) << "should span more than one buffer";
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

TEST_F(QuorvaneList, NewFileGetsTheUmaskModeAndRelativeNamesWork)
{
    Launch launch({"--output=list.txt", "--last=3"});
    launch.workingDirectory = dir_.string();
    launch.umask = 027;
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadAll(dir_ / "list.txt"), DefaultLines(1, 3));
    EXPECT_EQ(ModeOf(dir_ / "list.txt"), 0640u);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

TEST_F(QuorvaneList, FileNameAsLongAsTheFileSystemAllows)
{
    const fs::path file = dir_ / std::string(255, 'n');
    const Outcome r = RunList({"--last=3", "-o", file.string()});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadAll(file), DefaultLines(1, 3));
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{file.filename().string()});
}

TEST_F(QuorvaneList, ReplacedFileKeepsItsPermissions)
{
    const fs::path file = dir_ / "list.txt";
    WriteFile(file, std::string(100000, 'x'));
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const Outcome r = RunList({"-o", file.string(), "--last=2"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadAll(file), DefaultLines(1, 2));
    EXPECT_EQ(ModeOf(file), 0640u);
}

// Without O_TMPFILE the list is written under a temporary name beside the
// target; either way the target is replaced whole, keeps its mode and, where
// the program may give files away, its owner and group, and nothing else is
// left in the folder.
class ReplacedFile : public QuorvaneList, public testing::WithParamInterface<bool> {};

TEST_P(ReplacedFile, KeepsItsModeOwnerAndGroup)
{
    const bool unnamedFiles = GetParam();
    const fs::path file = dir_ / "list.txt";
    WriteFile(file, "old\n");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(file.c_str(), kNobody, kNogroup), 0);
    }

    Launch launch({"-o", file.string(), "--last=3000"});
    launch.withoutUnnamedFiles = !unnamedFiles;
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(ReadAll(file), DefaultLines(1, 3000));
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
    if (!root) GTEST_SKIP() << "only the superuser can give the old file to another user";
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, ReplacedFile, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithUnnamedFiles" : "WithoutUnnamedFiles");
                         });

// A name that cannot be used fails before anything is written, with the
// reason. The proof: a file-size limit of one byte, which any write to the
// file would hit first ("File too large").
struct BadNameCase {
    std::string name;
    std::string output; // relative to the test's folder, which holds file.txt
    std::string reason;
    bool asNobody = false;
};

class BadName : public QuorvaneList, public testing::WithParamInterface<BadNameCase> {};

TEST_P(BadName, FailsBeforeWritingWithTheReason)
{
    const BadNameCase& c = GetParam();
    if (c.asNobody && geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
    WriteFile(dir_ / "file.txt", "old\n");
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);

    Launch launch({"--first=-2147483648", "--last=2147483647", "-o", c.output});
    launch.workingDirectory = dir_.string();
    launch.fileSizeLimit = 1;
    launch.asNobody = c.asNobody;
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    const std::string shown = c.output.empty() ? "''" : c.output;
    EXPECT_EQ(r.err, "quorvane-list: cannot create " + shown + ": " + c.reason + "\n");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"file.txt"});
    EXPECT_EQ(ReadAll(dir_ / "file.txt"), "old\n");
}

std::string LongPath()
{
    std::string path;
    while (path.size() < 5000) path += "a/";
    return path + "list.txt";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadName,
    testing::Values(BadNameCase{"Empty", "", "No such file or directory"},
                    BadNameCase{"LongerThanTheFileSystemAllows", std::string(256, 'n'), "File name too long"},
                    BadNameCase{"PathLongerThanTheSystemAllows", LongPath(), "File name too long"},
                    BadNameCase{"MissingFolder", "missing/list.txt", "No such file or directory"},
                    BadNameCase{"FileAsFolder", "file.txt/list.txt", "Not a directory"},
                    BadNameCase{"FolderThatIsNotThere", "new/", "Is a directory"},
                    BadNameCase{"FolderNobodyMayWrite", "list.txt", "Permission denied", true},
                    BadNameCase{"FileNobodyMayWrite", "file.txt", "Permission denied", true}),
    [](const testing::TestParamInfo<BadNameCase>& info) { return info.param.name; });

TEST_F(QuorvaneList, FolderThatDoesNotExistFailsAndCreatesNothing)
{
    const fs::path file = dir_ / "missing" / "list.txt";
    const Outcome r = RunList({"-o", file.string()});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quorvane-list: cannot create " + file.string() + ": No such file or directory\n");
    EXPECT_TRUE(Entries(dir_).empty());
}

TEST_F(QuorvaneList, DirectoryAsOutputFailsAndIsLeftAlone)
{
    fs::create_directory(dir_ / "sub");
    const Outcome r = RunList({"-o", (dir_ / "sub").string()});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "quorvane-list: cannot create " + (dir_ / "sub").string() + ": Is a directory\n");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"sub"});
    EXPECT_TRUE(Entries(dir_ / "sub").empty());
}

// A link given with -o is followed: the file it points to gets the list and
// the link stays a link.
TEST_F(QuorvaneList, OutputThroughASymbolicLinkReplacesTheFileItPointsTo)
{
    const fs::path target = dir_ / "list.txt";
    const fs::path link = dir_ / "link.txt";
    WriteFile(target, "old\n");
    fs::create_symlink("list.txt", link);
    const Outcome r = RunList({"-o", link.string(), "--last=2"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a regular file";
    EXPECT_EQ(ReadAll(target), DefaultLines(1, 2));
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"link.txt", "list.txt"}));
}

// The user nobody writes over root's 0666 file in a folder where the name
// cannot be given to a new file: one nobody may not write, and a sticky one
// (as /tmp), where only the owner of a file or of the folder may replace
// it. The file is written where it is (the same file, still root's), after
// the room for the whole list was reserved; under a file-size limit that
// reservation fails before the old list is touched.
struct InPlaceCase {
    std::string name;
    mode_t folderMode;
};

class WrittenInPlace : public QuorvaneList, public testing::WithParamInterface<InPlaceCase> {
protected:
    void SetUp() override
    {
        QuorvaneList::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
        folder_ = dir_ / "folder";
        file_ = folder_ / "list.txt";
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
        WriteFile(file_, "old list, longer than nothing\n");
        ASSERT_EQ(chmod(file_.c_str(), 0666), 0);
        ASSERT_EQ(chmod(folder_.c_str(), GetParam().folderMode), 0);
        ASSERT_EQ(stat(file_.c_str(), &before_), 0);
    }
    void TearDown() override
    {
        if (!folder_.empty()) chmod(folder_.c_str(), 0755);
        QuorvaneList::TearDown();
    }

    Outcome RunAsNobody(rlim_t fileSizeLimit)
    {
        Launch launch({"--last=30000", "-o", "folder/list.txt"});
        launch.workingDirectory = dir_.string();
        launch.asNobody = true;
        launch.fileSizeLimit = fileSizeLimit;
        return RunList(launch);
    }

    fs::path folder_;
    fs::path file_;
    struct stat before_ {};
};

TEST_P(WrittenInPlace, TheSameFileGetsTheWholeList)
{
    const Outcome r = RunAsNobody(RLIM_INFINITY);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(ReadAll(file_) == DefaultLines(1, 30000)) << "the file does not hold the list";
    struct stat after {};
    ASSERT_EQ(stat(file_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before_.st_ino) << "the file was replaced, not written in place";
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"list.txt"});
}

TEST_P(WrittenInPlace, AListThatDoesNotFitLeavesTheOldOne)
{
    const Outcome r = RunAsNobody(rlim_t{64} * 1024);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "quorvane-list: cannot write folder/list.txt: File too large\n");
    EXPECT_EQ(ReadAll(file_), "old list, longer than nothing\n");
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"list.txt"});
}

// The room reserved is the list's exact size, which the program counts by
// making the list once: a file-size limit of exactly that size lets the
// list be written, one byte less fails before the old list is touched.
TEST_P(WrittenInPlace, ReservesExactlyTheListsSize)
{
    for (const std::vector<std::string>& list : {std::vector<std::string>{"--last=30000", "--pad"},
                                                 {"http://example.org/p[001-300]/{a,bb}/[1-100].jpg"}}) {
        const std::string expected = RunList(list).out;
        ASSERT_GT(expected.size(), 1024u * 1024) << "should span more than one buffer";
        for (const rlim_t limit : {rlim_t{expected.size()}, rlim_t{expected.size() - 1}}) {
            WriteFile(file_, "old list\n");
            Launch launch(list);
            launch.args.insert(launch.args.end(), {"-o", "folder/list.txt"});
            launch.workingDirectory = dir_.string();
            launch.asNobody = true;
            launch.fileSizeLimit = limit;
            const Outcome r = RunList(launch);
            if (limit == expected.size()) {
                EXPECT_EQ(r.exitStatus, 0) << list[0] << ": " << r.err;
                EXPECT_TRUE(ReadAll(file_) == expected) << list[0];
            } else {
                EXPECT_EQ(r.err, "quorvane-list: cannot write folder/list.txt: File too large\n") << list[0];
                EXPECT_EQ(ReadAll(file_), "old list\n") << list[0];
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, WrittenInPlace,
                         testing::Values(InPlaceCase{"LockedFolder", 0555},
                                         InPlaceCase{"StickyFolder", 01777}),
                         [](const testing::TestParamInfo<InPlaceCase>& info) { return info.param.name; });

// An existing path that is not a regular file (-o /dev/null, -o /dev/stdout)
// is written in place; renaming a file over it would replace the device.
TEST_F(QuorvaneList, OutputToADeviceWritesToItAndLeavesTheDevice)
{
    const fs::path device = dir_ / "null";
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    const Outcome r = RunList({"-o", device.string()});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file(device)) << "the device was replaced by a regular file";
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"null"});
}

// A file-size limit makes the write of the temporary file fail part-way,
// even for root: the existing file must stay whole and the temporary go.
TEST_F(QuorvaneList, WriteFailingPartWayLeavesTheExistingFileAndNoTemporary)
{
    const fs::path file = dir_ / "list.txt";
    WriteFile(file, "old\n");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    Launch launch({"-o", file.string(), "--last=100000"});
    launch.fileSizeLimit = rlim_t{200} * 1024;
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quorvane-list: cannot write " + file.string() + ": File too large\n");
    EXPECT_EQ(ReadAll(file), "old\n");
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"list.txt"});
}

TEST_F(QuorvaneList, WriteFailingPartWayOnANewFileLeavesNothing)
{
    Launch launch({"-o", (dir_ / "list.txt").string(), "--last=100000"});
    launch.fileSizeLimit = rlim_t{200} * 1024;
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_TRUE(Entries(dir_).empty());
}

// ---- Failing standard output ------------------------------------------------------------

TEST_F(QuorvaneList, FullDeviceIsAWriteErrorForTheListTheHelpAndTheVersion)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}, {"--version"}}) {
        Launch launch(args);
        launch.output = Output::DevFull;
        const Outcome r = RunList(launch);
        EXPECT_EQ(r.exitStatus, 1) << args.size();
        EXPECT_EQ(r.err, "quorvane-list: cannot write standard output: No space left on device\n");
    }
}

// A reader that stops early ends the program as it ends cat or seq: by
// SIGPIPE, without a word. A caller that ignores SIGPIPE gets the error.
struct ClosedPipeCase {
    std::string name;
    bool pipeSignalIgnored;
    int signal;
    int exitStatus;
    std::string err;
};

class ClosedPipe : public testing::TestWithParam<ClosedPipeCase> {};

TEST_P(ClosedPipe, EndsAsTheCallerHasThePipeSignalSet)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--last=100000"}, {"--help"}}) {
        Launch launch(args);
        launch.output = Output::ClosedPipe;
        launch.pipeSignalIgnored = GetParam().pipeSignalIgnored;
        const Outcome r = RunList(launch);
        EXPECT_EQ(r.signal, GetParam().signal) << args[0];
        EXPECT_EQ(r.exitStatus, GetParam().exitStatus) << args[0];
        EXPECT_EQ(r.err, GetParam().err) << args[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClosedPipe,
                         testing::Values(ClosedPipeCase{"Default", false, SIGPIPE, -1, ""},
                                         ClosedPipeCase{
                                             "Ignored", true, 0, 1,
                                             "quorvane-list: cannot write standard output: Broken pipe\n"}),
                         [](const testing::TestParamInfo<ClosedPipeCase>& info) { return info.param.name; });

// ---- Interrupted runs -------------------------------------------------------------------

struct InterruptCase {
    int signal;
    bool unnamedFiles; // whether the file system has O_TMPFILE
};

class Interrupted : public QuorvaneList, public testing::WithParamInterface<InterruptCase> {};

// A run over the whole 32-bit range is ended by a signal while it writes:
// nothing is left beside the target and the target never appears. With
// unnamed files this holds for every signal, SIGKILL too; without them, for
// the signals the program can catch.
TEST_P(Interrupted, LeavesNothingBehind)
{
    const InterruptCase& c = GetParam();
    const fs::path file = dir_ / "list.txt";
    Launch launch({"-o", file.string(), "--first=-2147483648", "--last=2147483647"});
    launch.output = Output::DevNull;
    launch.withoutUnnamedFiles = !c.unnamedFiles;
    // Should the signal not end it, the run stops here rather than fill the disk.
    launch.fileSizeLimit = rlim_t{256} * 1024 * 1024;
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(launch, outFd, errFd);

    // Wait until the file has data, so writing is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline) {
        writing = IsWritingAFile(pid, dir_);
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!c.unnamedFiles) {
        EXPECT_EQ(Entries(dir_).size(), 1u) << "no named temporary file";
    }
    kill(pid, writing ? c.signal : SIGKILL);
    const Outcome r = Finish(pid, outFd, errFd);
    ASSERT_TRUE(writing) << "writing never began: " << r.err;
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_TRUE(Entries(dir_).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         testing::Values(InterruptCase{SIGINT, true}, InterruptCase{SIGTERM, true},
                                         InterruptCase{SIGHUP, true}, InterruptCase{SIGQUIT, true},
                                         InterruptCase{SIGUSR1, true}, InterruptCase{SIGALRM, true},
                                         InterruptCase{SIGKILL, true}, InterruptCase{SIGINT, false},
                                         InterruptCase{SIGTERM, false}, InterruptCase{SIGQUIT, false},
                                         InterruptCase{SIGUSR1, false}),
                         [](const testing::TestParamInfo<InterruptCase>& info) {
                             return std::string(sigabbrev_np(info.param.signal)) +
                                    (info.param.unnamedFiles ? "" : "_NamedTemporary");
                         });

// ---- Written in place, interrupted -----------------------------------------------------

// As nobody, on root's 0666 file in a folder nobody may not write or in a
// sticky one, with a $TMPDIR of the test's own, where the list is made
// before it goes in place.
struct InPlaceSignalCase {
    std::string name;
    mode_t folderMode;
    int signal;
};

class InterruptedInPlace : public QuorvaneList, public testing::WithParamInterface<InPlaceSignalCase> {
protected:
    void SetUp() override
    {
        QuorvaneList::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
        folder_ = dir_ / "folder";
        file_ = folder_ / "list.txt";
        tmp_ = dir_ / "tmp";
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(tmp_.c_str(), 0755), 0);
        ASSERT_EQ(chmod(tmp_.c_str(), 01777), 0);
        WriteFile(file_, kOld);
        ASSERT_EQ(chmod(file_.c_str(), 0666), 0);
        ASSERT_EQ(chmod(folder_.c_str(), GetParam().folderMode), 0);
    }
    void TearDown() override
    {
        if (!folder_.empty()) chmod(folder_.c_str(), 0755);
        QuorvaneList::TearDown();
    }

    Launch AsNobody(std::vector<std::string> args) const
    {
        Launch launch(std::move(args));
        launch.args.insert(launch.args.end(), {"-o", "folder/list.txt"});
        launch.workingDirectory = dir_.string();
        launch.asNobody = true;
        launch.output = Output::DevNull;
        launch.setEnvironment = {"TMPDIR=" + tmp_.string()};
        return launch;
    }

    static constexpr const char* kOld = "old list, longer than nothing\n";
    fs::path folder_;
    fs::path file_;
    fs::path tmp_;
};

// Ended while the list is being made, the old list is whole: nothing of it
// was touched yet, and nothing is left anywhere.
TEST_P(InterruptedInPlace, WhileTheListIsMadeTheOldListStaysWhole)
{
    Launch launch = AsNobody({"--first=-2147483648", "--last=2147483647"});
    // Should the signal not end it, the run stops here rather than fill the disk.
    launch.fileSizeLimit = rlim_t{256} * 1024 * 1024;
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(launch, outFd, errFd);
    const bool writing = WaitUntil([&] { return IsWritingAFile(pid, tmp_); });
    kill(pid, writing ? GetParam().signal : SIGKILL);
    const Outcome r = Finish(pid, outFd, errFd);
    ASSERT_TRUE(writing) << "the list was never made in $TMPDIR: " << r.err;
    EXPECT_EQ(r.signal, GetParam().signal) << r.err;
    EXPECT_EQ(ReadAll(file_), kOld);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"list.txt"});
    EXPECT_TRUE(Entries(tmp_).empty());
}

// Ended in the short step that copies the complete list in place, the file
// holds the start of the new list, cut after its last whole line: never a
// byte of the old list, nor one that was not written (as the room reserved
// for the whole list would read).
TEST_P(InterruptedInPlace, WhileTheListIsCopiedInTheFileHoldsWholeLinesOfIt)
{
    const std::vector<std::string> args = {"--last=2000000"};
    // Made once for all the cases: 110 MB through a pipe is dear under the sanitizers.
    static const std::string expected = RunList(args).out;
    ASSERT_GT(expected.size(), std::size_t{64} << 20);

    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, file_.c_str(), IN_MODIFY), 0);
    const int file = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(AsNobody(args), outFd, errFd);
    // At each change of the file: once it begins with the new list, the copy
    // is under way, and the signal goes at once.
    bool copying = false;
    const std::size_t start = 64;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!copying && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char events[4096];
        [[maybe_unused]] const ssize_t drained = read(watch, events, sizeof events);
        char head[start];
        copying = pread(file, head, start, 0) == static_cast<ssize_t>(start) &&
                  std::string_view(head, start) == std::string_view(expected).substr(0, start);
    }
    kill(pid, copying ? GetParam().signal : SIGKILL);
    close(file);
    close(watch);
    const Outcome r = Finish(pid, outFd, errFd);
    ASSERT_TRUE(copying) << "the list was never copied in: " << r.err;
    const std::string got = ReadAll(file_);
    EXPECT_LE(got.size(), expected.size());
    EXPECT_TRUE(expected.compare(0, got.size(), got) == 0)
        << "not the start of the new list (" << got.size() << " bytes)";
    EXPECT_TRUE(got.empty() || got.back() == '\n') << "cut in the middle of a line";
    EXPECT_TRUE(r.signal == GetParam().signal || (r.exitStatus == 0 && got.size() == expected.size()))
        << "status " << r.exitStatus << ", signal " << r.signal << ": " << r.err;
    std::cout << "cut after " << got.size() << " of " << expected.size() << " bytes\n";
    EXPECT_TRUE(Entries(tmp_).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedInPlace,
                         testing::Values(InPlaceSignalCase{"LockedFolder_SIGINT", 0555, SIGINT},
                                         InPlaceSignalCase{"LockedFolder_SIGTERM", 0555, SIGTERM},
                                         InPlaceSignalCase{"StickyFolder_SIGINT", 01777, SIGINT},
                                         InPlaceSignalCase{"StickyFolder_SIGTERM", 01777, SIGTERM}),
                         [](const testing::TestParamInfo<InPlaceSignalCase>& info) {
                             return info.param.name;
                         });

// ---- A FIFO, waited for ------------------------------------------------------------------

// -o FIFO opens it as a shell's redirection does: it waits for the reader,
// however late it comes.
TEST_F(QuorvaneList, AFifoIsWaitedForUntilItsReaderComes)
{
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Launch launch({"--last=3", "--lf", "-o", fifo.string()});
    launch.output = Output::DevNull;
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(launch, outFd, errFd);
    const bool waiting = WaitUntil([&] { return IsWaitingForAReader(pid); });
    std::string got;
    if (waiting) got = ReadAll(fifo);
    if (!waiting) kill(pid, SIGKILL);
    const Outcome r = Finish(pid, outFd, errFd);
    ASSERT_TRUE(waiting) << "it did not wait for the reader: status " << r.exitStatus << ": " << r.err;
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(got, DefaultLines(1, 3, "\n"));
}

// The signals that end a program end the wait, as they end the shell's:
// by the signal, without a word, with the FIFO as it was and nothing else.
class FifoWaitEnded : public QuorvaneList, public testing::WithParamInterface<int> {};

TEST_P(FifoWaitEnded, ByTheSignalAndLeavesNothing)
{
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Launch launch({"-o", fifo.string()});
    launch.output = Output::DevNull;
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(launch, outFd, errFd);
    const bool waiting = WaitUntil([&] { return IsWaitingForAReader(pid); });
    kill(pid, waiting ? GetParam() : SIGKILL);
    const Outcome r = Finish(pid, outFd, errFd);
    ASSERT_TRUE(waiting) << "it did not wait for the reader: status " << r.exitStatus << ": " << r.err;
    EXPECT_EQ(r.signal, GetParam());
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(S_ISFIFO([&] {
        struct stat st {};
        stat(fifo.c_str(), &st);
        return st.st_mode;
    }()));
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"fifo"});
}

INSTANTIATE_TEST_SUITE_P(Signals, FifoWaitEnded, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

} // namespace
