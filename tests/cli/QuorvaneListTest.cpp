// quorvane-list run as a process: what it writes to standard output, to a
// file and to standard error, its exit status, and what it leaves on disk
// when something fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef QUORVANE_LIST_PATH
#error "QUORVANE_LIST_PATH must name the quorvane-list executable"
#endif

namespace {

namespace fs = std::filesystem;

// Where the program's standard output goes.
enum class Output {
    Captured,   // a pipe the test reads to the end
    DevFull,    // /dev/full: every write fails with ENOSPC
    ClosedPipe, // a pipe whose read end is already closed
    DevNull,
};

struct Launch {
    explicit Launch(std::vector<std::string> arguments) : args(std::move(arguments)) {}
    std::vector<std::string> args;
    Output output = Output::Captured;
    std::string workingDirectory; // empty: the test's own
    rlim_t fileSizeLimit = RLIM_INFINITY;
    mode_t umask = 022;
};

struct Outcome {
    int exitStatus = -1; // -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::vector<std::string> Entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Starts quorvane-list; `outFd`/`errFd` receive the read ends of captured
// streams, or -1.
pid_t Start(const Launch& launch, int& outFd, int& errFd)
{
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (pipe(err) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
    if (launch.output == Output::Captured || launch.output == Output::ClosedPipe) {
        if (pipe(out) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
        if (launch.output == Output::ClosedPipe) {
            close(out[0]);
            out[0] = -1;
        }
    } else {
        out[1] = open(launch.output == Output::DevFull ? "/dev/full" : "/dev/null", O_WRONLY);
    }

    std::vector<std::string> argStrings{QUORVANE_LIST_PATH};
    argStrings.insert(argStrings.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    for (std::string& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (out[0] >= 0) close(out[0]);
        close(err[0]);
        close(out[1]);
        close(err[1]);
        ::umask(launch.umask);
        if (launch.fileSizeLimit != RLIM_INFINITY) {
            // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    outFd = out[0];
    errFd = err[0];
    return pid;
}

// Reads both captured streams to their end, then waits for the process.
Outcome Finish(pid_t pid, int outFd, int errFd)
{
    Outcome outcome;
    std::vector<pollfd> fds;
    if (outFd >= 0) fds.push_back({outFd, POLLIN, 0});
    fds.push_back({errFd, POLLIN, 0});
    while (!fds.empty()) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            break;
        }
        for (auto it = fds.begin(); it != fds.end();) {
            if (it->revents == 0) {
                ++it;
                continue;
            }
            char buffer[65536];
            const ssize_t n = read(it->fd, buffer, sizeof buffer);
            if (n > 0) {
                (it->fd == outFd ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(n));
                ++it;
            } else {
                close(it->fd);
                it = fds.erase(it);
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

Outcome RunList(const Launch& launch)
{
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(launch, outFd, errFd);
    return Finish(pid, outFd, errFd);
}

Outcome RunList(std::vector<std::string> args)
{
    return RunList(Launch(std::move(args)));
}

std::string DefaultLines(int first, int last, const std::string& lineEnd = "\r\n")
{
    std::string text;
    for (int n = first; n <= last; ++n)
        text += "http://www.example.com/pic/gallery1/img" + std::to_string(n) + "_qtr.jpg" + lineEnd;
    return text;
}

// Each test gets an empty folder of its own for the files it writes.
class QuorvaneList : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quorvane-list-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path dir_;
};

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

TEST_F(QuorvaneList, HelpAndVersionExitZero)
{
    const Outcome help = RunList({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("--pad-width"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const Outcome version = RunList({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "quorvane-list 1.0\n");
}

TEST_F(QuorvaneList, UnknownOptionOrStrayArgumentIsAUsageError)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"stray"}, {"--last"}}) {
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
    const std::vector<std::string> options{"--pad", "--first=-20", "--last=20000", "--suffix=.png"};
    const Outcome toStdout = RunList(options);

    std::vector<std::string> withFile = options;
    withFile.insert(withFile.end(), {"-o", file.string()});
    const Outcome toFile = RunList(withFile);

    EXPECT_EQ(toFile.exitStatus, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(ReadAll(file), toStdout.out);
    EXPECT_GT(toStdout.out.size(), 64u * 1024) << "should span more than one buffer";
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
    launch.fileSizeLimit = 200 * 1024;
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
    launch.fileSizeLimit = 200 * 1024;
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_TRUE(Entries(dir_).empty());
}

// ---- Failing standard output ------------------------------------------------------------

TEST_F(QuorvaneList, FullDeviceIsAWriteError)
{
    Launch launch({});
    launch.output = Output::DevFull;
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "quorvane-list: cannot write standard output: No space left on device\n");
}

TEST_F(QuorvaneList, ClosedPipeIsAWriteError)
{
    Launch launch({"--last=100000"});
    launch.output = Output::ClosedPipe;
    const Outcome r = RunList(launch);
    EXPECT_EQ(r.signal, 0) << "ended by a signal instead of reporting";
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "quorvane-list: cannot write standard output: Broken pipe\n");
}

// ---- Interrupted runs -------------------------------------------------------------------

class Interrupted : public QuorvaneList, public testing::WithParamInterface<int> {};

// A run over the whole 32-bit range is ended by a signal while it writes:
// the temporary file is removed and the target never appears.
TEST_P(Interrupted, SignalRemovesTheTemporaryFile)
{
    const fs::path file = dir_ / "list.txt";
    Launch launch({"-o", file.string(), "--first=-2147483648", "--last=2147483647"});
    launch.output = Output::DevNull;
    int outFd = -1;
    int errFd = -1;
    const pid_t pid = Start(launch, outFd, errFd);

    // Wait until the temporary file has data, so writing is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::error_code ec;
            if (fs::file_size(entry.path(), ec) > 0 && !ec) writing = true;
        }
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, writing ? GetParam() : SIGKILL);
    const Outcome r = Finish(pid, outFd, errFd);
    ASSERT_TRUE(writing) << "no temporary file appeared";
    EXPECT_EQ(r.signal, GetParam());
    EXPECT_TRUE(Entries(dir_).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

} // namespace
