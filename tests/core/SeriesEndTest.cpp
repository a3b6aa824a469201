// The search for the start and the end of a series, with questions answered
// from a set of numbers instead of a server: the end found, with holes up to
// the gap and longer ones, at the edges of the number range, with several
// questions at once; how many questions it takes and how many answers it
// keeps; an answer of yes to everything; the start found downwards.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/SeriesEnd.h"

namespace {

using quorvane::EveryEntryExists;
using quorvane::FindSeriesEnd;
using quorvane::FindSeriesStart;
using quorvane::SeriesEndSearch;
using quorvane::SeriesQuestions;
using quorvane::SeriesStartSearch;

// A series: every number in [low, high] but the holes (or, with `every`,
// those that are not a multiple of it); counts the questions and the rounds,
// and that no number is asked twice or asked out of range. Whether an entry
// outside the series exists is `outsider`.
class SetJudge final : public SeriesQuestions {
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
            if (every != 0) in = in && n % every != 0;
            exist.push_back(in);
        }
        return exist;
    }

    bool OutsiderExists() override
    {
        ++outsiderQuestions;
        return outsider;
    }

    std::int64_t every = 0;
    bool outsider = false;
    int outsiderQuestions = 0;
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
    struct Failing final : SeriesQuestions {
        std::vector<bool> Exist(std::span<const std::int64_t>) override
        {
            throw std::runtime_error("no answer");
        }
        bool OutsiderExists() override { return false; }
    } judge;
    EXPECT_THROW(FindSeriesEnd(SeriesEndSearch{}, judge), std::runtime_error);
}

// Every second number missing, with a gap of 3: the steps keep doubling
// over the holes, so the questions stay about (gap + 1) log2(end), and the
// answers kept are those asked, not one for each number.
TEST(EndQuestions, OverHolesStayAboutGapPlusOneTimesTheLogarithm)
{
    for (const int atOnce : {1, 2, 16}) {
        SetJudge judge(1, 9999);
        judge.every = 2;
        judge.atMost = atOnce;
        ASSERT_EQ(FindSeriesEnd(SeriesEndSearch{1, INT32_MAX, 3, atOnce}, judge), 9999) << atOnce;
        const double bound = (3 + 1) * std::log2(9999.0) * (atOnce == 1 ? 1.5 : 4);
        EXPECT_LE(judge.questions, bound) << atOnce;
        EXPECT_EQ(judge.outsiderQuestions, 0);
    }
    // Holes all the way up: a long series asks little more than a short one.
    SetJudge shortSeries(1, 1000);
    SetJudge longSeries(1, 1000000000);
    shortSeries.every = longSeries.every = 3;
    ASSERT_EQ(FindSeriesEnd(SeriesEndSearch{1, INT32_MAX, 3, 1}, shortSeries), 1000);
    ASSERT_EQ(FindSeriesEnd(SeriesEndSearch{1, INT32_MAX, 3, 1}, longSeries), 1000000000);
    EXPECT_LE(longSeries.questions, (3 + 1) * 2 * std::log2(1e9));
    EXPECT_LE(longSeries.questions, shortSeries.questions * 4);
}

// Yes to every number and to one that cannot be in the series: no end can be
// told, after a bounded number of questions. A series that truly reaches the
// highest number ends there.
TEST(EveryEntry, ExistingEndsTheSearchWithoutAnEnd)
{
    for (const auto& [highest, atOnce] :
         std::vector<std::pair<std::int64_t, int>>{{kInt32Max, 1}, {kInt64Max, 1}, {kInt64Max, 16}}) {
        SetJudge judge(LLONG_MIN, LLONG_MAX);
        judge.outsider = true;
        judge.atMost = atOnce;
        EXPECT_THROW(FindSeriesEnd(SeriesEndSearch{1, highest, 3, atOnce}, judge), EveryEntryExists);
        EXPECT_EQ(judge.outsiderQuestions, 1);
        EXPECT_LE(judge.questions, 64 + atOnce);
    }
    SetJudge judge(1, kInt32Max);
    EXPECT_EQ(FindSeriesEnd(SeriesEndSearch{1, kInt32Max, 3, 1}, judge), kInt32Max);
    EXPECT_EQ(judge.outsiderQuestions, 1);
    // An end below the highest is never doubted.
    SetJudge shorter(1, 500);
    shorter.outsider = true;
    EXPECT_EQ(FindSeriesEnd(SeriesEndSearch{1, kInt32Max, 3, 1}, shorter), 500);
    EXPECT_EQ(shorter.outsiderQuestions, 0);
}

struct StartCase {
    std::string name;
    std::int64_t low, high;
    std::vector<std::pair<std::int64_t, std::int64_t>> holes;
    std::int64_t from;
    std::optional<std::int64_t> start;
    std::int64_t lowest = 0;
};

class Start : public testing::TestWithParam<std::tuple<StartCase, int>> {};

// Downwards from a number of the series, which is asked first.
TEST_P(Start, IsTheFirstNumberAfterMoreThanGapMissingOnes)
{
    const auto& [c, atOnce] = GetParam();
    SetJudge judge(c.low, c.high, c.holes);
    judge.atMost = atOnce;
    struct First final : SeriesQuestions {
        SetJudge& judge;
        std::vector<std::int64_t> asked;
        explicit First(SetJudge& j) : judge(j) {}
        std::vector<bool> Exist(std::span<const std::int64_t> numbers) override
        {
            asked.insert(asked.end(), numbers.begin(), numbers.end());
            return judge.Exist(numbers);
        }
        bool OutsiderExists() override { return judge.OutsiderExists(); }
    } questions(judge);
    EXPECT_EQ(FindSeriesStart(SeriesStartSearch{c.from, c.lowest, 3, atOnce}, questions), c.start);
    ASSERT_FALSE(questions.asked.empty());
    EXPECT_EQ(questions.asked.front(), c.from);
    for (std::int64_t n : judge.asked) {
        EXPECT_GE(n, c.lowest);
        EXPECT_LE(n, c.from);
    }
    EXPECT_EQ(judge.outsiderQuestions, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Start,
    testing::Combine(testing::Values(StartCase{"InTheMiddle", 100, 130, {}, 112, 100},
                                     StartCase{"AtTheStart", 100, 130, {}, 100, 100},
                                     StartCase{"DownToTheLowest", 0, 130, {}, 112, 0},
                                     StartCase{"FromOneOnly", 1, 130, {}, 77, 1},
                                     StartCase{"WithHoles", 40, 130, {{98, 99}, {50, 52}}, 112, 40},
                                     StartCase{"FromAMissingOne", 100, 110, {}, 112, 100},
                                     StartCase{"NothingNear", 100, 110, {}, 200, std::nullopt},
                                     StartCase{"Negative", -70, 130, {}, 5, -70, INT32_MIN}),
                     testing::Values(1, 4, 16)),
    [](const testing::TestParamInfo<std::tuple<StartCase, int>>& info) {
        return std::get<0>(info.param).name + "_AtOnce" + std::to_string(std::get<1>(info.param));
    });

} // namespace
