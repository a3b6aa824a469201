// The command line the program hands Qt: the window systems it prefers,
// unless the user chose one; and the environment stays as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace {

// Sets QT_QPA_PLATFORM (or removes it) while it lives, then puts it back.
class UserPlatform {
public:
    explicit UserPlatform(const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv("QT_QPA_PLATFORM")) old_ = old;
        if (value)
            ::setenv("QT_QPA_PLATFORM", value->c_str(), 1);
        else
            ::unsetenv("QT_QPA_PLATFORM");
    }
    ~UserPlatform()
    {
        if (old_)
            ::setenv("QT_QPA_PLATFORM", old_->c_str(), 1);
        else
            ::unsetenv("QT_QPA_PLATFORM");
    }
    UserPlatform(const UserPlatform&) = delete;
    UserPlatform& operator=(const UserPlatform&) = delete;

private:
    std::optional<std::string> old_;
};

struct Case {
    const char* name; // of the test
    std::optional<std::string> userPlatform;
    std::vector<std::string> arguments; // after the program's name
};

class QtCommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(QtCommandLineTest, ArgumentsAndEnvironment)
{
    const Case& c = GetParam();
    UserPlatform user(c.userPlatform);
    char programName[] = "/usr/lib/quorvane/quorvane";

    platform::QtCommandLine commandLine(programName);

    ASSERT_EQ(commandLine.argc(), static_cast<int>(c.arguments.size()) + 1);
    EXPECT_EQ(commandLine.argv()[0], programName);
    std::vector<std::string> arguments(commandLine.argv() + 1, commandLine.argv() + commandLine.argc());
    EXPECT_EQ(arguments, c.arguments);
    EXPECT_EQ(commandLine.argv()[commandLine.argc()], nullptr);
    // The choice is Qt's alone: programs started from the window get the
    // environment the program was given.
    const char* after = std::getenv("QT_QPA_PLATFORM");
    EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, c.userPlatform);
}

INSTANTIATE_TEST_SUITE_P(UserChoice, QtCommandLineTest,
                         ::testing::Values(Case{"None", std::nullopt, {"-platform", "xcb;wayland"}},
                                           // Qt takes an empty value for none.
                                           Case{"Empty", std::string(), {"-platform", "xcb;wayland"}},
                                           Case{"Wayland", std::string("wayland"), {}},
                                           Case{"Offscreen", std::string("offscreen"), {}},
                                           Case{"OrderedList", std::string("wayland;xcb"), {}}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
