// A run on the real window against the least every line must cost.
//
// Two references. The floor loop sets the window's own progress bar and
// handles pending events, inside the real window. The bare loop does the same
// with nothing else in the process: a plain window of the main window's client
// size and a progress bar where the main window has its own, without text;
// so it carries nothing that the window adds to handling events or to setting
// the bar. The run's cost per line should stay close to the bare loop's.
//
// Measured on two platforms, each in a process of its own (Qt takes one per
// process): offscreen, and xcb on an Xvfb server that the benchmark starts
// itself (skipped where Xvfb is missing). Benchmark names begin with the
// platform. Options are handed to both runs. Each platform ends with the
// cost per line of the run, the floor and the bare loop, taken between the
// two lengths (so what a run costs once drops out), and their ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/ProgressBar.h"
#include "platform/ResultsPane.h"
#include "ui/Unit1.h"

namespace {

constexpr char kPlatformVariable[] = "QUORVANE_BENCH_PLATFORM";
constexpr int kShortRun = 1000;
constexpr int kLongRun = 300000;

// The main window for the length of one benchmark, made as start-up makes it
// and gone afterwards, so that it adds nothing to the bare loop.
class MainWindow {
public:
    MainWindow()
    {
        platform::Application.CreateForm(Form1);
        Form1->show();
        Form1->activateWindow();
        platform::Application.ProcessMessages();
    }
    ~MainWindow()
    {
        delete Form1;
        Form1 = nullptr;
        platform::Application.ResetMainForm();
        platform::Application.ProcessMessages();
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    TForm1* operator->() const { return Form1; }
};

void WindowRun(benchmark::State& state)
{
    const MainWindow form;
    form->txtFPart2_Begining->setText(QStringLiteral("1"));
    form->txtFPart2_Ending->setText(QString::number(state.range(0)));
    for (auto _ : state) form->btnStart->click();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FloorLoop(benchmark::State& state)
{
    const MainWindow form;
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        form->ProgressBar1->show();
        form->ProgressBar1->SetMax(lines - 1);
        for (int position = 0; position < lines; ++position) {
            form->ProgressBar1->setValue(position);
            platform::Application.ProcessMessages();
        }
        form->ProgressBar1->hide();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// No main window: a window of its client size, 643 x 386, with a progress
// bar of 105 x 16 at 528, 136, without text; per line the bar's value is set
// and pending events are handled.
void BareLoop(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    QWidget window;
    window.resize(643, 386);
    QProgressBar bar(&window);
    bar.setGeometry(528, 136, 105, 16);
    bar.setTextVisible(false);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        bar.setRange(0, lines - 1);
        for (int i = 0; i < lines; ++i) {
            bar.setValue(i);
            QCoreApplication::processEvents();
        }
        bar.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The one assignment that places a run's list, with the repaint after it.
void PlaceList(benchmark::State& state)
{
    const MainWindow form;
    std::string list;
    for (int n = 1; n <= state.range(0); ++n)
        list += "http://www.example.com/pic/gallery1/img" + std::to_string(n) + "_qtr.jpg\r\n";
    for (auto _ : state) {
        form->RichEdit1->BeginUpdate();
        form->RichEdit1->clear();
        form->RichEdit1->EndUpdate();
        form->RichEdit1->BeginUpdate();
        form->RichEdit1->AssignLines(list);
        form->RichEdit1->EndUpdate();
        platform::Application.ProcessMessages();
    }
}

constexpr std::pair<const char*, void (*)(benchmark::State&)> kLoops[] = {
    {"WindowRun", WindowRun},
    {"FloorLoop", FloorLoop},
    {"BareLoop", BareLoop},
};

void Register(const std::string& platform)
{
    benchmark::RegisterBenchmark((platform + "/PlaceList").c_str(), PlaceList)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond);
    for (const auto& [name, loop] : kLoops) {
        benchmark::RegisterBenchmark((platform + "/" + name).c_str(), loop)
            ->Arg(kShortRun)
            ->Arg(kLongRun)
            ->Unit(benchmark::kMillisecond)
            // On a busy machine the least time of the repetitions is the
            // one least disturbed by others.
            ->ComputeStatistics("min", [](const std::vector<double>& times) {
                return *std::min_element(times.begin(), times.end());
            });
    }
}

// The console's report, followed by the cost per line of each loop, taken
// between the two lengths from the medians and from the least times where
// there are repetitions (from the mean of the runs otherwise), and the ratios
// to the bare loop.
class PerLineReporter : public benchmark::ConsoleReporter {
public:
    explicit PerLineReporter(std::string platform) : platform_(std::move(platform)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            Times& times = times_[run.run_name.function_name][run.run_name.args];
            const WallAndCpu wallAndCpu{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (run.run_type == Run::RT_Aggregate)
                times.aggregates[run.aggregate_name] = wallAndCpu;
            else
                times.runs.push_back(wallAndCpu);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const bool repeated = std::any_of(times_.begin(), times_.end(), [](const auto& benchmark) {
            return std::any_of(benchmark.second.begin(), benchmark.second.end(),
                               [](const auto& length) { return !length.second.aggregates.empty(); });
        });
        if (repeated) {
            PrintPerLine("median");
            PrintPerLine("min");
        } else {
            PrintPerLine("mean of the runs");
        }
        std::fflush(stdout);
    }

private:
    using WallAndCpu = std::pair<double, double>;

    struct Times {
        std::map<std::string, WallAndCpu> aggregates;
        std::vector<WallAndCpu> runs;

        std::optional<WallAndCpu> Of(const std::string& statistic) const
        {
            const auto found = aggregates.find(statistic);
            if (found != aggregates.end()) return found->second;
            if (runs.empty() || !aggregates.empty()) return std::nullopt;
            WallAndCpu sum{0, 0};
            for (const auto& [wall, cpu] : runs) sum = {sum.first + wall, sum.second + cpu};
            return WallAndCpu{sum.first / static_cast<double>(runs.size()),
                              sum.second / static_cast<double>(runs.size())};
        }
    };

    // Microseconds per line between the two lengths, by `statistic`.
    std::optional<WallAndCpu> PerLine(const std::string& name, const std::string& statistic) const
    {
        const auto found = times_.find(platform_ + "/" + name);
        if (found == times_.end()) return std::nullopt;
        const auto shortRun = found->second.find(std::to_string(kShortRun));
        const auto longRun = found->second.find(std::to_string(kLongRun));
        if (shortRun == found->second.end() || longRun == found->second.end()) return std::nullopt;
        const auto shortTimes = shortRun->second.Of(statistic);
        const auto longTimes = longRun->second.Of(statistic);
        if (!shortTimes || !longTimes) return std::nullopt;
        const double lines = kLongRun - kShortRun;
        return WallAndCpu{(longTimes->first - shortTimes->first) * 1000 / lines,
                          (longTimes->second - shortTimes->second) * 1000 / lines};
    }

    void PrintPerLine(const std::string& statistic) const
    {
        const auto bare = PerLine("BareLoop", statistic);
        bool headed = false;
        for (const auto& [name, loop] : kLoops) {
            const auto perLine = PerLine(name, statistic);
            if (!perLine) continue;
            if (!headed) {
                std::printf("%s, per line (%d lines less %d, %s), wall / CPU:\n", platform_.c_str(), kLongRun,
                            kShortRun, statistic.c_str());
                headed = true;
            }
            std::printf("  %-10s %6.2f us / %6.2f us", name, perLine->first, perLine->second);
            if (bare && std::string(name) != "BareLoop")
                std::printf("   %.2fx / %.2fx the bare loop", perLine->first / bare->first,
                            perLine->second / bare->second);
            std::printf("\n");
        }
    }

    std::string platform_;
    std::map<std::string, std::map<std::string, Times>> times_; // benchmark, argument
};

// Runs this program again with `environment` added; returns its exit status.
int RunAgain(char** argv, const std::vector<std::string>& environment)
{
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
        ::execv("/proc/self/exe", argv);
        std::perror("window_run_bench");
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// An Xvfb server of its own on a free display, for as long as it lives.
class VirtualScreen {
public:
    VirtualScreen()
    {
        int pipe[2];
        if (::pipe(pipe) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipe[0]);
            if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) {
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            const std::string fd = std::to_string(pipe[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe[1]);
        // Xvfb writes its display number once it takes connections.
        char number[16] = {};
        std::size_t got = 0;
        while (got < sizeof number - 1 && ::read(pipe[0], number + got, 1) == 1 && number[got] != '\n') ++got;
        ::close(pipe[0]);
        if (got > 0 && number[got] == '\n') display_ = ":" + std::string(number, got);
    }
    ~VirtualScreen()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    /// ":N", or empty when no server could be started.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

int RunOnEveryPlatform(char** argv)
{
    int status = RunAgain(argv, {std::string(kPlatformVariable) + "=offscreen"});
    VirtualScreen screen;
    if (screen.Display().empty()) {
        std::printf("xcb: skipped, no Xvfb could be started\n");
        return status;
    }
    const int xcb = RunAgain(argv, {std::string(kPlatformVariable) + "=xcb", "DISPLAY=" + screen.Display()});
    return status != 0 ? status : xcb;
}

} // namespace

int main(int argc, char** argv)
{
    const char* platform = std::getenv(kPlatformVariable);
    if (platform == nullptr) return RunOnEveryPlatform(argv);

    qputenv("QT_QPA_PLATFORM", platform);
    int qtArgc = 1; // the options are the benchmark's
    QApplication app(qtArgc, argv);
    platform::SetErrorDisplay([](const std::string&) {}); // a list beyond the pane's capacity
    Register(platform);
    benchmark::Initialize(&argc, argv);
    PerLineReporter reporter(platform);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
