// A run on the real window (offscreen) against the least every line must
// cost: setting the bar's position and handling pending events. The run's
// cost per line should stay close to that floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "Application.h"
#include "Dispatch.h"
#include "ProgressBar.h"
#include "ResultsPane.h"
#include "Unit1.h"

namespace {

TForm1* Window()
{
    static TForm1* form = [] {
        platform::SetErrorDisplay([](const std::string&) {}); // a list beyond the pane's capacity
        platform::Application.CreateForm(Form1);
        Form1->show();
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
        form->RichEdit1->Clear();
        form->RichEdit1->EndUpdate();
        form->RichEdit1->BeginUpdate();
        form->RichEdit1->AssignLines(list);
        form->RichEdit1->EndUpdate();
        platform::Application.ProcessMessages();
    }
}

BENCHMARK(PlaceList)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowRun)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorLoop)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
