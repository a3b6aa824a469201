// How fast the number texts convert and how fast the list is made: Build
// into one text, as the window does, and the same loop streamed into a
// buffer that is thrown away, as quorvane-list does without the writes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/Conversions.h"
#include "core/FixedHooks.h"
#include "core/GenerationHooks.h"
#include "core/UrlListBuilder.h"

namespace {

void BM_StrToInt(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) benchmark::DoNotOptimize(quorvane::StrToInt(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_StrToInt, one_digit, std::string("1"));
BENCHMARK_CAPTURE(BM_StrToInt, three_digits, std::string("200"));
BENCHMARK_CAPTURE(BM_StrToInt, maximum, std::string("2147483647"));
BENCHMARK_CAPTURE(BM_StrToInt, blanks_and_sign, std::string("   -12345"));
BENCHMARK_CAPTURE(BM_StrToInt, hexadecimal, std::string("$7FFFFFFF"));

// A refused text: the cost of building the message and throwing.
void BM_StrToIntRefused(benchmark::State& state)
{
    for (auto _ : state) {
        try {
            quorvane::StrToInt("abc");
        } catch (const quorvane::ConvertError& e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
}
BENCHMARK(BM_StrToIntRefused);

// The window's fields when nobody touches them, answered through the
// abstract interface as the window answers.
class DefaultHooks : public quorvane::GenerationHooks {
public:
    explicit DefaultHooks(bool paddingOn) : paddingOn_(paddingOn) {}
    bool PaddingOn() override { return paddingOn_; }
    std::string PadText() override { return "0"; }
    std::string Suffix() override { return "_qtr.jpg"; }
    void AfterLine(std::int32_t) override {}
    bool ShouldStop() override { return false; }

private:
    bool paddingOn_;
};

quorvane::GenerationRequest DefaultRequest(std::int32_t last)
{
    return {"http://www.example.com/pic/gallery1/", "img", 5, 1, last};
}

// Build 1..1,000,000 into one text; range(0) is the padding switch.
void BM_Build(benchmark::State& state)
{
    DefaultHooks hooks(state.range(0) != 0);
    const quorvane::GenerationRequest request = DefaultRequest(1000000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = quorvane::UrlListBuilder::Build(request, hooks);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Build)->ArgName("pad")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The hooks and sink shapes quorvane-list uses: FixedHooks, which the
// compiler can inline, and a 64 KiB buffer that is emptied when full instead of
// written out.
class DiscardingSink {
public:
    void Put(std::string_view text)
    {
        if (text.size() > sizeof buffer_ - used_) {
            total_ += used_;
            used_ = 0;
        }
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    void PutRepeated(std::string_view text, std::uint64_t count)
    {
        for (std::uint64_t i = 0; i < count; ++i) Put(text);
    }
    std::size_t Total() const { return total_ + used_; }
    const char* Data() const { return buffer_; }

private:
    char buffer_[64 * 1024];
    std::size_t used_ = 0;
    std::size_t total_ = 0;
};

void BM_StreamLines(benchmark::State& state)
{
    const quorvane::FixedHooks hooks(state.range(0) != 0, "0", "_qtr.jpg");
    const quorvane::GenerationRequest request = DefaultRequest(1000000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        DiscardingSink sink;
        quorvane::GenerateLines(request, hooks, sink);
        bytes = sink.Total();
        benchmark::DoNotOptimize(sink.Data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamLines)->ArgName("pad")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
