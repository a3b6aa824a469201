// The stack's size as the process's limit gives it, and how many levels of a
// nested handler fit in it: the figures the README works out for nested runs.
#include <gtest/gtest.h>

#include <cstddef>

#include <sys/resource.h>

#include "platform/Stack.h"
#include "tests/support/SoftLimit.h"

namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

struct Case {
    std::size_t stack;
    int levels; // of 16 KiB, after 1 MiB set aside
};

TEST(LevelsThatFit, RunsInProgressForEachStack)
{
    const Case cases[] = {
        {8 * MiB, 448}, // the usual limit
        {2 * MiB, 64},
        {1536 * KiB, 32},        // the window test's small stack
        {1100 * KiB, 4},         // the end-to-end test's
        {1 * MiB + 16 * KiB, 1}, // room for one level beyond the reserve
        {1 * MiB, 1},            // none: the outermost level alone
        {64 * KiB, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::LevelsThatFit(c.stack, 1 * MiB, 16 * KiB), c.levels) << c.stack;
}

TEST(StackSize, TheLimitUpToTheCeiling)
{
    const struct {
        rlim_t limit;
        std::size_t size;
    } cases[] = {
        {1536 * KiB, 1536 * KiB},
        {8 * MiB, 8 * MiB},
        {64 * MiB, 8 * MiB}, // above the ceiling
        {RLIM_INFINITY, 8 * MiB},
    };
    for (const auto& c : cases) {
        const testing_support::SoftLimit limit(RLIMIT_STACK, c.limit);
        if (!limit.set()) GTEST_SKIP() << "the stack limit cannot be set to " << c.limit;
        EXPECT_EQ(platform::StackSize(8 * MiB), c.size) << c.limit;
    }
}

} // namespace
