// A run on the real window against the least every line must cost: setting
// the bar's position and handling pending events. The run's cost per line
// should stay close to that floor.
//
// Measured on two platforms, each in a process of its own (Qt takes one per
// process): offscreen, and xcb on an Xvfb server that the benchmark starts
// itself (skipped where Xvfb is missing). Benchmark names begin with the
// platform. Options are handed to both runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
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

TForm1* Window()
{
    static TForm1* form = [] {
        platform::SetErrorDisplay([](const std::string&) {}); // a list beyond the pane's capacity
        platform::Application.CreateForm(Form1);
        Form1->show();
        Form1->activateWindow();
        platform::Application.ProcessMessages();
        return Form1;
    }();
    return form;
}

void WindowRun(benchmark::State& state)
{
    TForm1* form = Window();
    form->txtFPart2_Begining->setText(QStringLiteral("1"));
    form->txtFPart2_Ending->setText(QString::number(state.range(0)));
    for (auto _ : state) form->btnStart->click();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FloorLoop(benchmark::State& state)
{
    TForm1* form = Window();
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

// The one assignment that places a run's list, with the repaint after it.
void PlaceList(benchmark::State& state)
{
    TForm1* form = Window();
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

void Register(const std::string& platform)
{
    benchmark::RegisterBenchmark((platform + "/PlaceList").c_str(), PlaceList)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond);
    for (const char* name : {"WindowRun", "FloorLoop"}) {
        benchmark::RegisterBenchmark((platform + "/" + name).c_str(), name[0] == 'W' ? WindowRun : FloorLoop)
            ->Arg(1000)
            ->Arg(300000)
            ->Unit(benchmark::kMillisecond);
    }
}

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
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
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
    Register(platform);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
