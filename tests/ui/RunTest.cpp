// Start and Stop on the real window: the running state, what the pane holds
// afterwards, the errors, and everything a user can do while a run handles
// events after each line (Stop, editing, nested Start, Exit).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/resource.h>

#include "core/FixedHooks.h"
#include "core/GenerationRequest.h"
#include "core/UrlListBuilder.h"
#include "platform/ProgressBar.h"
#include "platform/ResultsPane.h"
#include "platform/SaveDialog.h"
#include "platform/Screen.h"
#include "tests/support/FormFixture.h"
#include "tests/support/ScriptedChooser.h"

using testing_support::FormFixture;
using testing_support::ScriptedChooser;

namespace {

// What the window should show after a run: the list for fixed answers to
// the per-line questions.
std::string ExpectedList(const std::string& first, const std::string& last, bool padding = false,
                         const std::string& suffix = "_qtr.jpg")
{
    const quorvane::FixedHooks hooks(padding, "0", suffix);
    const auto request =
        quorvane::MakeRequest("http://www.example.com/pic/gallery1/", "img", "5", first, last);
    quorvane::StringSink list;
    quorvane::GenerateLines(request, hooks, list);
    return list.Take();
}

std::string Line(int number, const std::string& suffix = "_qtr.jpg")
{
    return "http://www.example.com/pic/gallery1/img" + std::to_string(number) + suffix + "\r\n";
}

// Calls `onLine(position)` after every line a run makes (from inside the
// run's event handling) until it returns false.
class EveryLine : public QObject {
public:
    EveryLine(TForm1* form, std::function<bool(int position)> onLine) : onLine_(std::move(onLine))
    {
        form->ProgressBar1->installEventFilter(this);
        // A zero timer fires once per round of event handling, so once per line.
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, this, [this, form] {
            if (!form->ProgressBar1->isVisible()) return;
            const int position = form->ProgressBar1->value();
            if (position == last_) return;
            last_ = position;
            if (!onLine_(position)) timer_.stop();
        });
        timer_.start();
    }

private:
    std::function<bool(int)> onLine_;
    QTimer timer_;
    int last_ = -1;
};

struct RunningSnapshot {
    bool startEnabled;
    bool saveEnabled;
    bool closeVisible;
    bool stopVisible;
    bool barVisible;
    bool busy;
};

RunningSnapshot Snapshot(TForm1* form)
{
    return {form->btnStart->isEnabled(),
            form->btnSave->isEnabled(),
            form->btnClose->isVisible(),
            form->btnStop->isVisible(),
            form->ProgressBar1->isVisible(),
            platform::Screen::CurrentCursor() == platform::Screen::Cursor::HourGlass};
}

void VerifyIdle(TForm1* form)
{
    QVERIFY(form->btnStart->isEnabled());
    QVERIFY(form->btnSave->isEnabled());
    QVERIFY(form->btnClose->isEnabled());
    QVERIFY(form->btnClose->isVisible());
    QVERIFY(!form->btnStop->isVisible());
    QVERIFY(!form->ProgressBar1->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// The widget a key goes to: an open menu, else the focused widget, else the
// active window.
QWidget* KeyTarget()
{
    if (QWidget* menu = QApplication::activePopupWidget()) return menu;
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : QApplication::activeWindow();
}

// The stack of the child process in which the bound on nested runs is tried
// again, as `ulimit -s 1536` sets it: a thousand nested runs would overflow it.
constexpr rlim_t kSmallStack = 1536 * 1024;

// The runs that may be in progress at once with this process's stack, as
// the README works them out ((stack - 1 MiB) / 16 KiB, the stack taken as
// 8 MiB at most); 0 for a stack whose figure the test does not know.
int KnownBound()
{
    rlimit stack{};
    if (::getrlimit(RLIMIT_STACK, &stack) != 0) return 0;
    if (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= rlim_t{8} << 20) return 448;
    return stack.rlim_cur == kSmallStack ? 32 : 0;
}

} // namespace

class RunTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<FormFixture>(); }
    void cleanup() { fixture_.reset(); }

    void defaultRunShowsRunningStateThenPlacesTheList()
    {
        TForm1* form = fixture_->form();
        std::vector<RunningSnapshot> seen;
        EveryLine watch(form, [&](int) {
            seen.push_back(Snapshot(form));
            return false;
        });
        form->btnStart->click();

        QCOMPARE(seen.size(), std::size_t{1});
        const RunningSnapshot& during = seen.front();
        QVERIFY(!during.startEnabled);
        QVERIFY(!during.saveEnabled);
        QVERIFY(!during.closeVisible);
        QVERIFY(during.stopVisible);
        QVERIFY(during.barVisible);
        QVERIFY(during.busy);

        QCOMPARE(form->RichEdit1->Text(), ExpectedList("1", "200"));
        QCOMPARE(form->ProgressBar1->maximum(), 199);
        QCOMPARE(form->ProgressBar1->value(), 199);
        VerifyIdle(form);
        QVERIFY(fixture_->errors().empty());
    }

    void enterPressesStartFromAField()
    {
        TForm1* form = fixture_->form();
        QTest::keyClick(form->RichEdit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->txtURL);
        form->txtFPart2_Ending->setText("3");
        QTest::keyClick(form->txtURL, Qt::Key_Return);
        QCOMPARE(form->RichEdit1->Text(), ExpectedList("1", "3"));
    }

    void stopEndsTheRunAfterTheLineBeingMade_data()
    {
        QTest::addColumn<int>("stopAtPosition");
        QTest::newRow("after the first line") << 0;
        QTest::newRow("after several lines") << 6;
    }

    void stopEndsTheRunAfterTheLineBeingMade()
    {
        QFETCH(int, stopAtPosition);
        TForm1* form = fixture_->form();
        EveryLine watch(form, [&](int position) {
            if (position < stopAtPosition) return true;
            QTest::mouseClick(form->btnStop, Qt::LeftButton);
            return false;
        });
        form->btnStart->click();

        std::string expected;
        for (int n = 1; n <= stopAtPosition + 1; ++n) expected += Line(n);
        QCOMPARE(form->RichEdit1->Text(), expected);
        VerifyIdle(form);
    }

    void escAndAltTStopARun_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("focusInPane");
        QTest::addColumn<bool>("stops");
        QTest::newRow("Esc in an edit field") << "esc" << false << true;
        QTest::newRow("Esc in the pane") << "esc" << true << false;
        QTest::newRow("Alt+T in the pane") << "alt+t" << true << true;
    }

    void escAndAltTStopARun()
    {
        QFETCH(QString, keys);
        QFETCH(bool, focusInPane);
        QFETCH(bool, stops);
        TForm1* form = fixture_->form();
        // A run long enough for Alt+T, which clicks its button a moment later.
        form->txtFPart2_Ending->setText(stops ? "1000000" : "400");
        QWidget* target = focusInPane ? static_cast<QWidget*>(form->RichEdit1) : form->txtFPart1;
        target->setFocus();
        QSignalSpy stopClicked(form->btnStop, &QPushButton::clicked);
        bool pressed = false;
        EveryLine watch(form, [&](int position) {
            if (position == 2 && !pressed) {
                pressed = true;
                if (keys == "esc")
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                else
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
            }
            return true;
        });
        form->btnStart->click();

        const int lines = static_cast<int>(QString::fromStdString(form->RichEdit1->Text()).count("\r\n"));
        if (stops) {
            QCOMPARE(stopClicked.count(), 1);
            QVERIFY2(form->ProgressBar1->value() < 999999, "the run was not stopped");
            // Alt+T clicks a moment later, so the list may have outgrown the pane by then.
            for (const std::string& error : fixture_->errors())
                QCOMPARE(error, std::string("RichEdit line insertion error."));
        } else {
            QCOMPARE(stopClicked.count(), 0);
            QCOMPARE(lines, 400);
        }
    }

    void fieldsThatDoNotConvertLeaveTheWindowIdle_data()
    {
        QTest::addColumn<QString>("padWidth");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("first abc") << "5" << "abc" << "200" << "'abc' is not a valid integer value.";
        QTest::newRow("pad width empty") << "" << "1" << "200" << "'' is not a valid integer value.";
        QTest::newRow("pad width before first") << "x" << "y" << "200" << "'x' is not a valid integer value.";
        QTest::newRow("last with a blank after") << "5" << "1" << "2 " << "'2 ' is not a valid integer value.";
        // clang-format on
    }

    void fieldsThatDoNotConvertLeaveTheWindowIdle()
    {
        QFETCH(QString, padWidth);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, shown);
        TForm1* form = fixture_->form();
        form->RichEdit1->setPlainText("typed before");
        form->txtLeadingCharCount->setText(padWidth);
        form->txtFPart2_Begining->setText(first);
        form->txtFPart2_Ending->setText(last);
        ShowCounter shows(form->ProgressBar1);

        form->btnStart->click();

        QCOMPARE(fixture_->errors(), std::vector<std::string>{shown.toStdString()});
        QCOMPARE(form->RichEdit1->Text(), std::string());
        QCOMPARE(shows.count, 0);
        VerifyIdle(form);
    }

    void rangesTheBarRefusesEndBeforeAnyLine_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // clang-format off
        QTest::newRow("last below first") << "5" << "4";
        QTest::newRow("difference beyond 32 bits") << "-2000000000" << "2000000000";
        // clang-format on
    }

    void rangesTheBarRefusesEndBeforeAnyLine()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        TForm1* form = fixture_->form();
        form->txtFPart2_Begining->setText(first);
        form->txtFPart2_Ending->setText(last);

        form->btnStart->click();

        QCOMPARE(fixture_->errors(), std::vector<std::string>{"TProgressBar property out of range."});
        QCOMPARE(form->RichEdit1->Text(), std::string());
        QCOMPARE(form->ProgressBar1->maximum(), 100);
        VerifyIdle(form);
    }

    void firstEqualToLastMakesOneLine()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Begining->setText("7");
        form->txtFPart2_Ending->setText("7");
        form->btnStart->click();
        QCOMPARE(form->RichEdit1->Text(), Line(7));
        QCOMPARE(form->ProgressBar1->minimum(), 0);
        QCOMPARE(form->ProgressBar1->maximum(), 0);
    }

    void suffixAndSwitchChangedDuringARunReachOnlyLaterLines()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("7");
        EveryLine watch(form, [&](int position) {
            if (position == 1) QTest::keyClicks(form->txtFPart3, "x"); // after line 2
            // After line 4 the switch: its rule selects the pad text, which
            // is typed over after line 6.
            if (position == 3) QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(5, 8));
            if (position == 5) QTest::keyClicks(QApplication::focusWidget(), "a");
            return position < 5;
        });
        form->btnStart->click();

        const std::string expected = Line(1) + Line(2) + Line(3, "_qtr.jpgx") + Line(4, "_qtr.jpgx") +
                                     "http://www.example.com/pic/gallery1/img000005_qtr.jpgx\r\n"
                                     "http://www.example.com/pic/gallery1/img000006_qtr.jpgx\r\n"
                                     "http://www.example.com/pic/gallery1/imgaaaaa7_qtr.jpgx\r\n";
        QCOMPARE(form->RichEdit1->Text(), expected);
        // The switch ran its rule as usual: the pad fields are enabled now.
        QVERIFY(form->txtLeadingChar->isEnabled());
    }

    void fieldsReadOnceAtTheStartDoNotChangeARun()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("4");
        EveryLine watch(form, [&](int position) {
            if (position != 0) return false;
            form->txtURL->setText("changed/");
            form->txtFPart1->setText("other");
            form->txtFPart2_Ending->setText("9");
            form->txtLeadingCharCount->setText("zz");
            return false;
        });
        form->btnStart->click();
        QCOMPARE(form->RichEdit1->Text(), ExpectedList("1", "4"));
        QVERIFY(fixture_->errors().empty());
    }

    void nestedStartRunsToItsEndThenTheOuterRunGoesOn()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("10");
        std::string paneAfterNested;
        bool idleAfterNested = false;
        bool nested = false;
        EveryLine watch(form, [&](int position) {
            if (position == 4 && !nested) {
                nested = true;
                form->txtFPart2_Begining->setText("100");
                form->txtFPart2_Ending->setText("102");
                form->Start1->trigger();
                paneAfterNested = form->RichEdit1->Text();
                idleAfterNested = form->btnStart->isEnabled() && !form->btnStop->isVisible() &&
                                  !form->ProgressBar1->isVisible() &&
                                  QApplication::overrideCursor() == nullptr;
            }
            return true;
        });
        form->btnStart->click();

        QCOMPARE(paneAfterNested, Line(100) + Line(101) + Line(102));
        QVERIFY(idleAfterNested);
        QCOMPARE(form->RichEdit1->Text(), ExpectedList("1", "10"));
        VerifyIdle(form);
    }

    void stopDuringANestedRunEndsBothRuns()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("50");
        bool nested = false;
        EveryLine watch(form, [&](int position) {
            if (position == 2 && !nested) {
                nested = true;
                form->txtFPart2_Begining->setText("1000");
                form->txtFPart2_Ending->setText("1100");
                QTimer::singleShot(0, form, [form] { QTest::mouseClick(form->btnStop, Qt::LeftButton); });
                form->Start1->trigger();
            }
            return true;
        });
        form->btnStart->click();

        // The outer run ends right after the line during which the nested
        // run was started.
        QCOMPARE(form->RichEdit1->Text(), Line(1) + Line(2) + Line(3));
        VerifyIdle(form);
    }

    void nestedRunWithABadFieldLeavesTheOuterRunRunning()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("8");
        bool stillRunning = false;
        bool nested = false;
        EveryLine watch(form, [&](int position) {
            if (position == 2 && !nested) {
                nested = true;
                form->txtFPart2_Begining->setText("abc");
                form->Start1->trigger();
                stillRunning = !form->btnStart->isEnabled() && form->btnStop->isVisible() &&
                               form->ProgressBar1->isVisible() && QApplication::overrideCursor() != nullptr;
            }
            return true;
        });
        form->btnStart->click();

        QVERIFY(stillRunning);
        QCOMPARE(fixture_->errors(), std::vector<std::string>{"'abc' is not a valid integer value."});
        QCOMPARE(form->RichEdit1->Text(), ExpectedList("1", "8"));
        VerifyIdle(form);
    }

    // Every run started during a run holds more of the stack, so the runs in
    // progress at once are bounded by the stack's size. File > Start given
    // again and again with the keys, each time inside the run the last one
    // started: past the bound it is refused with an error, the runs in
    // progress go on, and a click on Stop ends them all.
    void startsPastTheBoundAreRefused_data()
    {
        QTest::addColumn<int>("beyond"); // Starts given once the bound is reached
        QTest::addColumn<bool>("realBox");
        QTest::newRow("one more, shown in the error box") << 1 << true;
        // Without the bound, this many runs overflow the stack of the next test.
        QTest::newRow("a thousand more") << 1000 << false;
    }

    void startsPastTheBoundAreRefused()
    {
        QFETCH(int, beyond);
        QFETCH(bool, realBox);
        TForm1* form = fixture_->form();
        // Short lines, and more of them than any run gets through.
        form->txtURL->clear();
        form->txtFPart1->clear();
        form->txtFPart3->clear();
        form->txtFPart2_Ending->setText("2000000000");

        QStringList boxes; // the texts of the real error boxes, closed with Enter
        QTimer boxWatch;
        if (realBox) {
            fixture_->useRealErrorBox();
            boxWatch.setInterval(10);
            QObject::connect(&boxWatch, &QTimer::timeout, &boxWatch, [&] {
                // Enter, once the box is the active window and so has the keys.
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr || !box->isVisible() || QApplication::activeWindow() != box) return;
                boxes << box->text();
                QVERIFY(box->windowTitle() == "Quorvane" && box->icon() == QMessageBox::Critical);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                if (box->isVisible()) box->close();
            });
            boxWatch.start();
        }

        int runs = 1;      // in progress
        int refusedAt = 0; // runs in progress when the first Start was refused
        int refused = 0;   // Starts refused so far
        int positionAtRefusal = -1;
        int positionAtStop = -1;
        bool stopped = false;
        std::function<void()> startAgain = [&] {
            // The innermost run is handling events after one of its lines.
            // (The offscreen platform leaves a closed menu the active window,
            // where an X desktop gives the keys back to the main window.)
            // A box shown by the last Start blocks the window until it is closed.
            const QWidget* active = QApplication::activeWindow();
            if (active != form || QApplication::activeModalWidget() != nullptr) {
                if (active == nullptr || !active->isVisible()) form->activateWindow();
                QTimer::singleShot(0, form, startAgain);
                return;
            }
            if (refused == beyond) {
                positionAtStop = form->ProgressBar1->value();
                stopped = true;
                QTest::mouseClick(form->btnStop, Qt::LeftButton);
                return;
            }
            QTimer::singleShot(0, form, startAgain); // in the run about to start, or in this one
            ++runs;
            QTest::keyClick(KeyTarget(), Qt::Key_F, Qt::AltModifier);
            QVERIFY(form->File1->isVisible());
            QCOMPARE(form->File1->activeAction(), form->Start1);
            QTest::keyClick(KeyTarget(), Qt::Key_Return);
            if (stopped) return; // the run it started has ended, by Stop
            --runs;              // refused: no run started
            if (refused++ == 0) {
                refusedAt = runs;
                positionAtRefusal = form->ProgressBar1->value();
            }
        };
        QTimer::singleShot(0, form, startAgain);
        QTest::mouseClick(form->btnStart, Qt::LeftButton);

        QVERIFY(stopped);
        QCOMPARE(refused, beyond);
        if (KnownBound() != 0) QCOMPARE(refusedAt, KnownBound());
        const std::string message = "Too many runs in progress: at most " + std::to_string(refusedAt) + ".";
        if (realBox) {
            QCOMPARE(boxes, QStringList{QString::fromStdString(message)});
            QVERIFY(fixture_->errors().empty());
        } else {
            QCOMPARE(fixture_->errors(), std::vector<std::string>(beyond, message));
        }
        // The innermost run went on making lines after the refusal.
        QVERIFY2(positionAtStop > positionAtRefusal,
                 qPrintable(QStringLiteral("%1, %2").arg(positionAtRefusal).arg(positionAtStop)));
        // Each run placed its lines on its way out; the outermost one's are last.
        const std::string pane = form->RichEdit1->Text();
        std::string expected;
        for (int n = 1; expected.size() < pane.size(); ++n) expected += std::to_string(n) + "\r\n";
        QCOMPARE(pane, expected);
        VerifyIdle(form);
        QCOMPARE(testing_support::NameOf(QApplication::focusWidget()), QStringLiteral("(none)"));
    }

    // The same in a process whose stack is 1.5 MiB: without the bound a
    // thousand nested runs would overflow it and end the program; the bound
    // lets 32 runs be in progress at once.
    void startsPastTheBoundAreRefusedWithASmallStack()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.setChildProcessModifier([] {
            rlimit stack{};
            ::getrlimit(RLIMIT_STACK, &stack);
            stack.rlim_cur = kSmallStack;
            ::setrlimit(RLIMIT_STACK, &stack);
        });
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("startsPastTheBoundAreRefused:a thousand more")});
        QVERIFY(child.waitForFinished(100000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : RunTest::startsPastTheBoundAreRefused(a thousand more)"),
                 output.constData());
    }

    void exitDuringARunClosesTheWindowOnlyAfterTheListIsPlaced()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("20");
        bool visibleAfterExit = false;
        EveryLine watch(form, [&](int position) {
            if (position == 3) {
                form->Exit1->trigger();
                visibleAfterExit = form->isVisible();
            }
            return true;
        });
        HideWatcher hidden(form);

        form->btnStart->click();

        QVERIFY(visibleAfterExit);
        QVERIFY(!form->isVisible());
        QCOMPARE(hidden.paneWhenHidden, ExpectedList("1", "20"));
        QVERIFY(hidden.idleWhenHidden);
    }

    void closeBoxDuringARunWaitsForTheRun()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("20");
        bool visibleAfterClose = false;
        EveryLine watch(form, [&](int position) {
            if (position == 3) {
                form->close();
                visibleAfterClose = form->isVisible();
            }
            return true;
        });
        form->btnStart->click();

        QVERIFY(visibleAfterClose);
        QCOMPARE(form->RichEdit1->Text(), ExpectedList("1", "20"));
        QVERIFY(!form->isVisible());
    }

    void saveDuringARunWritesThePaneOfThatMoment_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed: an empty file") << "";
        QTest::newRow("text typed into the pane") << "note";
    }

    void saveDuringARunWritesThePaneOfThatMoment()
    {
        QFETCH(QString, typed);
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("30");
        QTemporaryDir folder;
        const QString path = folder.filePath("during-run.txt");
        auto chooser = std::make_shared<ScriptedChooser>();
        chooser->answers.push_back(platform::SaveDialogChoice{path, 1});
        form->SaveDialog1->SetChooser(chooser);
        EveryLine watch(form, [&](int position) {
            if (position != 2) return true;
            if (!typed.isEmpty()) QTest::keyClicks(form->RichEdit1, typed);
            form->Save1->trigger();
            return false;
        });
        form->btnStart->click();

        QCOMPARE(chooser->asked.size(), std::size_t{1});
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), typed.toUtf8());
        QCOMPARE(form->RichEdit1->Text(), ExpectedList("1", "30"));
        VerifyIdle(form);
    }

    void typingInThePaneDuringARunIsReplacedByTheList()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("5");
        std::string paneWhileRunning;
        EveryLine watch(form, [&](int position) {
            if (position == 1) {
                QTest::keyClicks(form->RichEdit1, "typed");
                paneWhileRunning = form->RichEdit1->Text();
            }
            return position < 1;
        });
        form->btnStart->click();
        QCOMPARE(paneWhileRunning, std::string("typed"));
        QCOMPARE(form->RichEdit1->Text(), ExpectedList("1", "5"));
    }

    void aListBeyondThePaneCapacityIsCutWithAnError()
    {
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText("2000");
        form->btnStart->click();

        QCOMPARE(fixture_->errors(), std::vector<std::string>{"RichEdit line insertion error."});
        const std::string pane = form->RichEdit1->Text();
        const std::string full = ExpectedList("1", "2000");
        QVERIFY(pane.size() <= 65536);
        QVERIFY(pane.size() > 60000);
        QCOMPARE(full.compare(0, pane.rfind("\r\n") + 2, pane, 0, pane.rfind("\r\n") + 2), 0);
        QVERIFY(form->RichEdit1->updatesEnabled());
        VerifyIdle(form);
    }

private:
    // Records the pane and the window's state when the window goes away.
    struct HideWatcher : QObject {
        explicit HideWatcher(TForm1* form) : form(form) { form->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide) {
                paneWhenHidden = form->RichEdit1->Text();
                idleWhenHidden = form->btnStart->isEnabled() && !form->ProgressBar1->isVisible();
            }
            return false;
        }
        TForm1* form;
        std::string paneWhenHidden;
        bool idleWhenHidden = false;
    };

    struct ShowCounter : QObject {
        explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show) ++count;
            return false;
        }
        int count = 0;
    };

    std::unique_ptr<FormFixture> fixture_;
};

QTEST_MAIN(RunTest)
#include "RunTest.moc"
