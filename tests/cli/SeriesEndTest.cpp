// The search for the end of a series, with a judge that answers from a set
// of numbers instead of a server: the end found, with holes up to the gap and
// longer ones, at the edges of the number range, with several questions at
// once; and how many questions it takes. Also which file names count as
// media files for the HTML-page check.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/SeriesEnd.h"
#include "net/HttpChecker.h"

namespace {

using quorvane::cli::FindSeriesEnd;
using quorvane::cli::NumberJudge;
using quorvane::cli::SeriesEndSearch;

// A series: every number in [low, high] but the holes; counts the questions
// and the rounds, and that no number is asked twice or asked out of range.
class SetJudge final : public NumberJudge {
public:
    SetJudge(std::int64_t low, std::int64_t high,
             std::vector<std::pair<std::int64_t, std::int64_t>> holes = {})
        : low_(low), high_(high), holes_(std::move(holes))
    {
    }

    std::vector<bool> Exist(std::span<const std::int64_t> numbers) override
    {
        ++rounds;
        EXPECT_FALSE(numbers.empty());
        EXPECT_LE(static_cast<int>(numbers.size()), atMost);
        std::vector<bool> exist;
        for (std::int64_t n : numbers) {
            EXPECT_TRUE(asked.insert(n).second) << n << " asked twice";
            ++questions;
            bool in = n >= low_ && n <= high_;
            for (const auto& [from, to] : holes_) in = in && (n < from || n > to);
            exist.push_back(in);
        }
        return exist;
    }

    int atMost = 1;
    int rounds = 0;
    int questions = 0;
    std::set<std::int64_t> asked;

private:
    std::int64_t low_;
    std::int64_t high_;
    std::vector<std::pair<std::int64_t, std::int64_t>> holes_;
};

struct EndCase {
    std::string name;
    std::int64_t low, high;
    std::vector<std::pair<std::int64_t, std::int64_t>> holes;
    std::int64_t first;
    std::int64_t gap;
    std::optional<std::int64_t> end;
    std::int64_t highest = INT32_MAX;
};

class End : public testing::TestWithParam<std::tuple<EndCase, int>> {};

TEST_P(End, IsTheLastNumberBeforeMoreThanGapMissingOnes)
{
    const auto& [c, atOnce] = GetParam();
    SetJudge judge(c.low, c.high, c.holes);
    judge.atMost = atOnce;
    EXPECT_EQ(FindSeriesEnd(SeriesEndSearch{c.first, c.highest, c.gap, atOnce}, judge), c.end);
    for (std::int64_t n : judge.asked) {
        EXPECT_GE(n, c.first);
        EXPECT_LE(n, c.highest);
    }
}

constexpr std::int64_t kInt32Max = INT32_MAX;
constexpr std::int64_t kInt64Max = LLONG_MAX;

INSTANTIATE_TEST_SUITE_P(
    Table, End,
    testing::Combine(
        testing::Values(
            EndCase{"NoHoles", 1, 5000, {}, 1, 3, 5000}, EndCase{"JustTheFirst", 1, 1, {}, 1, 3, 1},
            EndCase{"PowerOfTwo", 1, 4096, {}, 1, 3, 4096},
            EndCase{"OneMoreThanAPowerOfTwo", 1, 4097, {}, 1, 3, 4097},
            EndCase{"HolesOfOneToTheGap", 1, 1000, {{2, 2}, {5, 7}, {511, 513}, {997, 999}}, 1, 3, 1000},
            EndCase{"HoleJustBeforeTheEnd", 1, 77, {{74, 76}}, 1, 3, 77},
            EndCase{"FirstMissingThenTheSeries", 4, 90, {}, 1, 3, 90},
            EndCase{"FirstMissingAndNothingWithinTheGap", 5, 90, {}, 1, 3, std::nullopt},
            EndCase{"Nothing", 10, 0, {}, 1, 3, std::nullopt},
            EndCase{"HoleLongerThanTheGapRightAfterTheFirst", 1, 100, {{2, 9}}, 1, 3, 1},
            EndCase{"GapZeroStopsAtAnyHoleItMeets", 1, 100, {{2, 2}}, 1, 0, 1},
            EndCase{"WideGap", 1, 300, {{3, 22}, {200, 219}}, 1, 20, 300},
            EndCase{"NegativeNumbers", -50, 20, {{-10, -8}}, -50, 3, 20},
            EndCase{"EveryNumberUpToTheHighest", 1, kInt32Max, {}, 1, 3, kInt32Max},
            EndCase{"NearTheHighest", 1, kInt32Max - 2, {}, kInt32Max - 100, 3, kInt32Max - 2},
            EndCase{"FirstIsTheHighest", 1, kInt32Max, {}, kInt32Max, 3, kInt32Max},
            EndCase{
                "HoleAtTheTop", 1, kInt32Max, {{kInt32Max - 1, kInt32Max - 1}}, kInt32Max - 10, 3, kInt32Max},
            EndCase{"SixtyFourBitRange", 0, kInt64Max - 5, {}, 0, 3, kInt64Max - 5, kInt64Max},
            EndCase{"SixtyFourBitToTheTop", 0, kInt64Max, {}, kInt64Max - 3, 3, kInt64Max, kInt64Max}),
        testing::Values(1, 2, 5, 16)),
    [](const testing::TestParamInfo<std::tuple<EndCase, int>>& info) {
        return std::get<0>(info.param).name + "_AtOnce" + std::to_string(std::get<1>(info.param));
    });

// One at a time: about 2 log2(n) + gap questions, for short and long series.
TEST(EndQuestions, AreAboutTwiceTheLogarithmPlusTheGap)
{
    for (std::int64_t n : {1, 2, 3, 100, 5000, 65536, 1000000, 2147483647}) {
        SetJudge judge(1, n);
        ASSERT_EQ(FindSeriesEnd(SeriesEndSearch{1, INT32_MAX, 3, 1}, judge), n);
        EXPECT_LE(judge.questions, 2 * std::ceil(std::log2(static_cast<double>(n) + 1)) + 3 + 1) << n;
    }
}

// Several at once: fewer rounds than one at a time, each of at most that many.
TEST(EndQuestions, SeveralAtOnceTakeFewerRounds)
{
    SetJudge single(1, 100000);
    SetJudge eight(1, 100000);
    eight.atMost = 8;
    ASSERT_EQ(FindSeriesEnd(SeriesEndSearch{1, INT32_MAX, 3, 1}, single), 100000);
    ASSERT_EQ(FindSeriesEnd(SeriesEndSearch{1, INT32_MAX, 3, 8}, eight), 100000);
    EXPECT_LT(eight.rounds * 2, single.rounds);
}

TEST(EndQuestions, ANumberThatCannotBeJudgedEndsTheSearch)
{
    struct Failing final : NumberJudge {
        std::vector<bool> Exist(std::span<const std::int64_t>) override
        {
            throw std::runtime_error("no answer");
        }
    } judge;
    EXPECT_THROW(FindSeriesEnd(SeriesEndSearch{}, judge), std::runtime_error);
}

// ---- Which addresses name a file that is never an HTML page --------------------------------

TEST(MediaFile, IsKnownByTheExtensionOfTheFileName)
{
    using quorvane::net::NamesMediaFile;
    for (const char* yes : {"http://h/a/img1_qtr.jpg", "http://h/a/IMG1.JPEG", "http://h/p.png?w=800",
                            "http://h/p.webp#top", "https://h/v/clip007.mp4", "http://h/t07.mp3",
                            "http://h/a.m4a", "http://h/b.FLAC", "http://h/scans.zip", "http://h/x.tar.gz",
                            "http://h/y.7z", "http://h/c.cbz", "http://h/p.avif?x=1.html"})
        EXPECT_TRUE(NamesMediaFile(yes)) << yes;
    for (const char* no : {"http://h/page.html", "http://h/view.php?id=1.jpg", "http://h/a/",
                           "http://h/img.jpg/", "http://h/doc.pdf", "http://h/readme", "http://example.com",
                           "http://h/a.jpg.html", "http://h/#x.png", ""})
        EXPECT_FALSE(NamesMediaFile(no)) << no;
}

} // namespace
