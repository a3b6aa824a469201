// Start and Stop: a generation run.
//
// A run reads the fields into a request, puts the window into its running
// state, lets the list builder make the lines while it answers the per-line
// questions from the live fields and handles every pending event after each
// line, places the finished list into the pane in one assignment, and puts
// the window back to idle on every way out. Because events are handled during
// the run, other handlers (Stop, a nested Start, Save, Exit, Help) run inside
// it; each run keeps its own request and list, and shares only the window and
// StopRequested. A run nested in another holds more of the stack, so a Start
// beyond the runs the stack can hold is refused with an error.
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/GenerationRequest.h"
#include "core/PaneAssignment.h"
#include "core/UrlListBuilder.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/FieldText.h"
#include "platform/ProgressBar.h"
#include "platform/ResultsPane.h"
#include "platform/Screen.h"
#include "platform/Stack.h"

/// Set by Stop, cleared at the start of every run, read after every line.
/// One flag for the whole process, shared by nested runs.
bool StopRequested = false;

namespace {

// A run started during a run holds about 3.3 KiB more of the stack than the
// one it runs in (File > Start chosen with the keys on X; less by the mouse),
// and a box or the save dialog opened in the innermost run up to 90 KiB
// more. Each run is given 16 KiB, five times its need, after 1 MiB is set
// aside for the start-up and what the innermost run may open: with the usual
// 8 MiB stack, 448 runs may be in progress at once, and they use under 2 MiB.
// A smaller stack allows fewer; a larger one no more. (README: Nested runs.)
constexpr std::size_t kStackCeiling = std::size_t{8} << 20;
constexpr std::size_t kStackReserve = std::size_t{1} << 20;
constexpr std::size_t kStackPerRun = std::size_t{16} << 10;

int RunsInProgress = 0;

// One run in progress, counted for as long as it lasts. A Start beyond the
// bound is refused before it changes anything, so the runs in progress go on
// as if it had not been given.
class RunInProgress {
public:
    RunInProgress()
    {
        const int most =
            platform::LevelsThatFit(platform::StackSize(kStackCeiling), kStackReserve, kStackPerRun);
        if (RunsInProgress >= most)
            throw platform::Error("Too many runs in progress: at most " + std::to_string(most));
        ++RunsInProgress;
    }
    ~RunInProgress() { --RunsInProgress; }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;
};

std::string TextOf(const QLineEdit* edit) { return edit->text().toLocal8Bit().toStdString(); }

// a - b in 32-bit two's-complement arithmetic: a range wider than INT32_MAX
// wraps to a negative number, which the progress bar then refuses.
std::int32_t WrappingDifference(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The window's answers to the builder's five questions (GenerationHooks):
// the live state of the fields a user may change during a run, read for
// every line, and progress, event handling and Stop after each line.
class WindowHooks {
public:
    WindowHooks(TForm1& form, std::int32_t firstNumber)
        : form_(form), firstNumber_(firstNumber), padText_(form.txtLeadingChar), suffix_(form.txtFPart3)
    {
    }

    bool PaddingOn() { return form_.CheckBox1->isChecked(); }
    const std::string& PadText() { return padText_.Read(); }
    const std::string& Suffix() { return suffix_.Read(); }
    void AfterLine(std::int32_t number)
    {
        form_.ProgressBar1->setValue(WrappingDifference(number, firstNumber_));
        platform::Application.ProcessMessages();
    }
    bool ShouldStop() const { return StopRequested; }

private:
    TForm1& form_;
    std::int32_t firstNumber_;
    platform::FieldText padText_;
    platform::FieldText suffix_;
};

// The running state, entered step by step by Enter() and left by the
// destructor, so it is left on every way out once its first step was taken.
class RunningState {
public:
    explicit RunningState(TForm1& form) : form_(form) {}
    RunningState(const RunningState&) = delete;
    RunningState& operator=(const RunningState&) = delete;

    void Enter(std::int32_t progressMax)
    {
        form_.btnStart->setEnabled(false);
        form_.btnSave->setEnabled(false);
        form_.btnClose->setEnabled(false);
        form_.btnStop->show();
        form_.btnClose->hide();
        platform::Screen::SetCursor(platform::Screen::Cursor::HourGlass);
        form_.ProgressBar1->show();
        form_.ProgressBar1->setValue(0);
        form_.ProgressBar1->SetMax(progressMax);
    }

    ~RunningState()
    {
        platform::Screen::SetCursor(platform::Screen::Cursor::Default);
        form_.ProgressBar1->hide();
        form_.btnStart->setEnabled(true);
        form_.btnSave->setEnabled(true);
        form_.btnClose->setEnabled(true);
        form_.btnStop->hide();
        form_.btnClose->show();
    }

private:
    TForm1& form_;
};

// The pane's update bracket, closed also when the assignment fails.
class PaneUpdate {
public:
    explicit PaneUpdate(platform::ResultsPane* pane) : pane_(pane) { pane_->BeginUpdate(); }
    ~PaneUpdate() { pane_->EndUpdate(); }
    PaneUpdate(const PaneUpdate&) = delete;
    PaneUpdate& operator=(const PaneUpdate&) = delete;

private:
    platform::ResultsPane* pane_;
};

} // namespace

void TForm1::btnStartClick(QObject*)
{
    const RunInProgress run;
    StopRequested = false;
    {
        PaneUpdate update(RichEdit1);
        RichEdit1->clear();
    }

    const std::string filePrefix = TextOf(txtFPart1);
    const std::string baseAddress = TextOf(txtURL);
    const quorvane::GenerationRequest request =
        quorvane::MakeRequest(baseAddress, filePrefix, TextOf(txtLeadingCharCount),
                              TextOf(txtFPart2_Begining), TextOf(txtFPart2_Ending));

    RunningState running(*this);
    running.Enter(WrappingDifference(request.LastNumber, request.FirstNumber));

    // The lines go straight to the pane's rule, which keeps only what the
    // pane will take: the run goes through every number (or to Stop) as
    // ever, and the pane shows the same lines and refuses at the same moment
    // as if the whole list had been kept, whatever the range.
    WindowHooks hooks(*this, request.FirstNumber);
    quorvane::PaneAssignment list;
    quorvane::GenerateLines(request, hooks, list);

    PaneUpdate update(RichEdit1);
    RichEdit1->AssignLines(list);
}

void TForm1::btnStopClick(QObject*) { StopRequested = true; }
