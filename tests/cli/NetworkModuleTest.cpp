// The network module of quorvane-list: a run that asks no server never maps
// it nor libcurl; a run that asks one loads it from the program's private
// folder, found from where the executable is; and where it cannot be loaded
// (not there, not a module, a module of another version, libcurl missing)
// only the runs that ask a server fail, each with one line that names what
// is missing, and ask nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/CheckServer.h"
#include "tests/cli/ListRun.h"
#include "tests/cli/LocalHttpServer.h"

#ifndef QUORVANE_NET_MODULE_PATH
#error "QUORVANE_NET_MODULE_PATH must name the network module of the build"
#endif
#ifndef QUORVANE_OTHER_MODULE_PATH
#error "QUORVANE_OTHER_MODULE_PATH must name a module of another version"
#endif

namespace {

using namespace quorvane::testing;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The dynamic loader's record of the files a run opened (LD_DEBUG=files),
// which goes to standard error with what the program says.
Outcome RunSeeingLibraries(std::vector<std::string> args)
{
    Launch launch = ServerLaunch(std::move(args));
    launch.setEnvironment = {"LD_DEBUG=files"};
    return RunList(launch);
}

class PlainRun : public QuorvaneList, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(PlainRun, MapsNoNetworkLibrary)
{
    std::vector<std::string> args = GetParam();
    for (std::string& arg : args)
        if (arg == "{FILE}") arg = (dir_ / "list.txt").string();
    const Outcome r = RunSeeingLibraries(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "file=libc.so.6")) << "LD_DEBUG said nothing: " << r.err;
    EXPECT_FALSE(Contains(r.err, "libcurl")) << r.err;
    EXPECT_FALSE(Contains(r.err, "quorvane-net")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PlainRun,
    testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--version"},
                    std::vector<std::string>{"--help"}, std::vector<std::string>{"--last=200", "--pad"},
                    std::vector<std::string>{"--count", "http://h.example/p[1-99]/[a-z].jpg"},
                    std::vector<std::string>{"--format=aria2", "--name=#1.jpg",
                                             "http://h.example/p[1-3].jpg"},
                    std::vector<std::string>{"--last=9", "-o", "{FILE}"}));

// A run that asks loads both, from the build tree, and gets its answers.
TEST(NetworkModule, IsLoadedFromTheBuildTreeWhenARunAsks)
{
    CheckServer server;
    ASSERT_TRUE(server.Running());
    const Outcome r = RunSeeingLibraries({"--base=" + server.Address("series/2/-/"), "--last=3", "--check"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "file=" QUORVANE_NET_MODULE_PATH) ||
                Contains(r.err, "file=" + fs::weakly_canonical(QUORVANE_NET_MODULE_PATH).string()))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "file=libcurl.so.4")) << r.err;
    EXPECT_EQ(server.Stats()["requests"], 3);
}

// A copy of the program in a folder of its own, with what stands where it
// looks for the module.
class WithoutTheModule : public QuorvaneList {
protected:
    void SetUp() override
    {
        QuorvaneList::SetUp();
        const fs::path built = QUORVANE_LIST_PATH;
        const fs::path relative = fs::relative(QUORVANE_NET_MODULE_PATH, built.parent_path());
        fs::create_directories(dir_ / "bin");
        program_ = dir_ / "bin" / "quorvane-list";
        fs::copy_file(built, program_);
        module_ = (dir_ / "bin" / relative).lexically_normal();
    }

    // Each run that asks a server fails with `said` alone, and asks nothing;
    // every other run is as before.
    void ExpectOnlyTheRunsThatAskToFail(const std::string& said)
    {
        CheckServer server;
        ASSERT_TRUE(server.Running());
        const std::string series = server.Address("series/9/-/");
        const fs::path file = dir_ / "list.txt";
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--base=" + series, "--last=3", "--check"},
              std::vector<std::string>{"--base=" + series, "--last=auto"},
              std::vector<std::string>{"--count", series + "p[1-]"},
              std::vector<std::string>{series + "p[1-3]", "--check", "-o", file.string()}}) {
            WriteFile(file, "old\n");
            Launch launch = ServerLaunch(args);
            launch.command = {program_.string()};
            const Outcome r = RunList(launch);
            EXPECT_EQ(r.exitStatus, 1) << args[0];
            EXPECT_EQ(r.out, "") << args[0];
            EXPECT_EQ(r.err, said) << args[0];
            EXPECT_EQ(ReadAll(file), "old\n");
        }
        EXPECT_EQ(server.Stats()["requests"], 0);

        for (const std::vector<std::string>& args : {std::vector<std::string>{"--last=3", "--lf"},
                                                     std::vector<std::string>{"http://h.example/p[1-3].jpg"},
                                                     std::vector<std::string>{"--version"}}) {
            Launch launch(args);
            launch.command = {program_.string()};
            const Outcome r = RunList(launch);
            EXPECT_EQ(r.exitStatus, 0) << args[0] << ": " << r.err;
            EXPECT_EQ(r.err, "") << args[0];
            EXPECT_NE(r.out, "") << args[0];
        }
    }

    fs::path program_;
    fs::path module_;
};

TEST_F(WithoutTheModule, ItIsNamedWhenItIsNotThere)
{
    ExpectOnlyTheRunsThatAskToFail("quorvane-list: cannot ask the server: " + module_.string() +
                                   ": cannot open shared object file: No such file or directory\n");
}

TEST_F(WithoutTheModule, ItIsNamedWhenItIsNoModule)
{
    fs::create_directories(module_.parent_path());
    WriteFile(module_, "This is a text file where the network module should be, long enough to be read.\n");
    ExpectOnlyTheRunsThatAskToFail("quorvane-list: cannot ask the server: " + module_.string() +
                                   ": invalid ELF header\n");
}

// A module of another version of the program exports its function under
// another name: it is refused by that name, never called.
TEST_F(WithoutTheModule, AModuleOfAnotherVersionIsRefused)
{
    fs::create_directories(module_.parent_path());
    fs::copy_file(QUORVANE_OTHER_MODULE_PATH, module_);
    ExpectOnlyTheRunsThatAskToFail("quorvane-list: cannot ask the server: " + module_.string() +
                                   ": undefined symbol: quorvane_net_open_checker_3\n");
}

// libcurl itself made unreadable (an empty file mounted over it, in a mount
// namespace of the run's own): the line names it.
TEST_F(QuorvaneList, WithoutLibcurlTheLineNamesIt)
{
    const CommandResult probe = RunCommand({"unshare", "--mount", "--map-root-user", "true"});
    if (probe.exitStatus != 0) GTEST_SKIP() << "no mount namespace for the test (unshare)";
    const CommandResult found = RunCommand({"sh", "-c", "ldconfig -p | sed -n 's/^.*libcurl.so.4 .*=> //p'"});
    const std::string library = found.out.substr(0, found.out.find('\n'));
    ASSERT_FALSE(library.empty()) << "ldconfig does not know libcurl.so.4";
    WriteFile(dir_ / "empty", "");

    CheckServer server;
    ASSERT_TRUE(server.Running());
    for (const std::string& run : std::vector<std::string>{"--check", "--version"}) {
        Launch launch = ServerLaunch({"--base=" + server.Address("series/9/-/"), "--last=2", run});
        launch.command = {"/usr/bin/unshare",
                          "--mount",
                          "--map-root-user",
                          "/bin/sh",
                          "-c",
                          "mount --bind \"$0\" \"$1\" && shift && exec \"$@\"",
                          (dir_ / "empty").string(),
                          library,
                          QUORVANE_LIST_PATH};
        const Outcome r = RunList(launch);
        if (run == "--check") {
            EXPECT_EQ(r.exitStatus, 1) << r.err;
            EXPECT_TRUE(r.err.starts_with("quorvane-list: cannot ask the server: ")) << r.err;
            EXPECT_TRUE(Contains(r.err, "libcurl.so.4")) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        } else {
            EXPECT_EQ(r.exitStatus, 0) << r.err;
        }
    }
    EXPECT_EQ(server.Stats()["requests"], 0);
}

} // namespace
