// The default error display (what an error leaving a handler shows, the
// real error box) and closing the window, also while a handler runs.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/Errors.h"
#include "platform/ResultsPane.h"
#include "tests/support/FormFixture.h"
#include "tests/support/Waiting.h"

namespace {

// Runs `message` through a dispatched handler that fails with it.
void FailWith(const std::string& message)
{
    platform::Dispatch([&] { throw platform::Error(message); });
}

// Installs a display for the length of a test, then puts the previous one back.
class DisplayGuard {
public:
    explicit DisplayGuard(platform::ErrorDisplay display)
        : previous_(platform::SetErrorDisplay(std::move(display)))
    {
    }
    ~DisplayGuard() { platform::SetErrorDisplay(previous_); }
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

private:
    platform::ErrorDisplay previous_;
};

// Something a handler cleans up on its way out.
class Guard {
public:
    explicit Guard(std::vector<std::string>& log) : log_(log) {}
    ~Guard() { log_.push_back("clean-up"); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    std::vector<std::string>& log_;
};

// A window-like object whose handler fails, bound like the window's own.
class Failing : public QObject {
public:
    QObject* lastSender = nullptr;
    void FailClick(QObject* Sender)
    {
        lastSender = Sender;
        throw platform::Error("'abc' is not a valid integer value");
    }
};

} // namespace

class ErrorDisplayTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing_support::FormFixture> fixture_;
    TForm1* form() const { return fixture_->form(); }
    const std::vector<std::string>& errors() const { return fixture_->errors(); }

private slots:
    void init() { fixture_ = std::make_unique<testing_support::FormFixture>(); }
    void cleanup() { fixture_.reset(); }

    // --- What the display is given ----------------------------------------

    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");

        // clang-format off
        QTest::newRow("letter") << "abc" << "abc.";
        QTest::newRow("digit") << "x1" << "x1.";
        QTest::newRow("integer message")
            << "'abc' is not a valid integer value" << "'abc' is not a valid integer value.";
        QTest::newRow("empty field") << "'' is not a valid integer value" << "'' is not a valid integer value.";
        QTest::newRow("file name") << "Cannot create file /tmp/x/list.txt" << "Cannot create file /tmp/x/list.txt.";
        QTest::newRow("full stop") << "x." << "x.";
        QTest::newRow("exclamation") << "x!" << "x!";
        QTest::newRow("parenthesis") << "x)" << "x)";
        QTest::newRow("apostrophe") << "x'" << "x'";
        QTest::newRow("double quote") << "x\"" << "x\"";
        QTest::newRow("hyphen") << "x-" << "x-";
        QTest::newRow("comma") << "x," << "x,";
        QTest::newRow("blank") << "x " << "x ";
        QTest::newRow("line break") << "x\n" << "x\n";
        QTest::newRow("CR LF") << "x\r\n" << "x\r\n";
        QTest::newRow("question mark") << "x?" << "x?.";
        QTest::newRow("colon") << "x:" << "x:.";
        QTest::newRow("slash alone") << "/" << "/.";
        QTest::newRow("full stop alone") << "." << ".";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("Chinese last character") << "无法保存文件" << "无法保存文件.";
        QTest::newRow("Chinese full stop is a character too") << "错误。" << "错误。.";
        // clang-format on
    }

    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        FailWith(message.toStdString());
        QCOMPARE(errors().size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(errors().front()), shown);
    }

    void outOfMemory()
    {
        platform::Dispatch([] { throw std::bad_alloc(); });
        QCOMPARE(errors(), std::vector<std::string>{"Out of memory."});
    }

    void anyStandardErrorShowsItsMessage()
    {
        platform::Dispatch([] { throw std::invalid_argument("bad value"); });
        platform::Dispatch([] { throw std::out_of_range("Value must be between 0 and 65535"); });
        QCOMPARE(errors(), (std::vector<std::string>{"bad value.", "Value must be between 0 and 65535."}));
    }

    void cleanUpRunsBeforeTheDisplayAndTheRestOfTheHandlerDoesNot()
    {
        std::vector<std::string> log;
        DisplayGuard display([&log](const std::string& text) { log.push_back("display: " + text); });
        platform::Dispatch([&log] {
            Guard guard(log);
            log.push_back("step 1");
            throw platform::Error("step 2 failed");
            log.push_back("step 3"); // never reached
        });
        QCOMPARE(log, (std::vector<std::string>{"step 1", "clean-up", "display: step 2 failed."}));
    }

    void theApplicationGoesOn()
    {
        FailWith("first");
        bool laterRan = false;
        platform::Dispatch([&laterRan] { laterRan = true; });
        QVERIFY(laterRan);
        FailWith("second");
        QCOMPARE(errors(), (std::vector<std::string>{"first.", "second."}));
        QCOMPARE(platform::HandlersRunning(), 0);
        QVERIFY(form()->isVisible());
    }

    void aBoundHandlerGetsItsSenderAndItsErrorIsShown()
    {
        auto* button = new QPushButton(QStringLiteral("Go"), form()->Panel1);
        button->setGeometry(0, 150, 50, 20);
        button->show();
        Failing failing;
        platform::Bind(button, &QPushButton::clicked, &failing, &Failing::FailClick);

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(failing.lastSender, button);
        QCOMPARE(errors(), std::vector<std::string>{"'abc' is not a valid integer value."});
        // Again: the first error changed nothing.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(errors().size(), std::size_t{2});
    }

    void aNestedHandlersErrorIsShownAndTheOuterOneGoesOn()
    {
        std::vector<std::string> log;
        platform::Dispatch([&] {
            log.push_back("outer before");
            platform::Dispatch([] { throw platform::Error("inner failed"); });
            log.push_back("outer after, errors: " + std::to_string(errors().size()));
        });
        QCOMPARE(log, (std::vector<std::string>{"outer before", "outer after, errors: 1"}));
        QCOMPARE(errors(), std::vector<std::string>{"inner failed."});
    }

    // --- The real error box -----------------------------------------------

    void theErrorBox_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("closeBy");

        // clang-format off
        QTest::newRow("Enter") << "'abc' is not a valid integer value" << "'abc' is not a valid integer value."
                               << "Enter";
        QTest::newRow("Esc") << "Failed to Save Stream" << "Failed to Save Stream." << "Esc";
        QTest::newRow("click on OK") << "x!" << "x!" << "click";
        QTest::newRow("space on OK") << "abc" << "abc." << "Space";
        QTest::newRow("a bare CR breaks the line") << "one\rtwo" << "one\ntwo." << "Enter";
        // clang-format on
    }

    void theErrorBox()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(QString, closeBy);

        fixture_->useRealErrorBox();
        bool seen = false;
        testing_support::WhenModalOpens(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box != nullptr);
                QCOMPARE(box->windowTitle(), QStringLiteral("Quorvane"));
                QCOMPARE(box->icon(), QMessageBox::Critical);
                QCOMPARE(box->text(), text);
                QCOMPARE(box->textFormat(), Qt::PlainText);
                const QList<QAbstractButton*> buttons = box->buttons();
                QCOMPARE(buttons.size(), 1);
                QCOMPARE(buttons.front()->text(), QStringLiteral("OK"));
                QCOMPARE(box->windowModality(), Qt::ApplicationModal);
                seen = true;
            },
            [closeBy](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (closeBy == "Enter")
                    QTest::keyClick(modal, Qt::Key_Return);
                else if (closeBy == "Esc")
                    QTest::keyClick(modal, Qt::Key_Escape);
                else if (closeBy == "Space")
                    QTest::keyClick(box->buttons().front(), Qt::Key_Space);
                else
                    QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
                // Whatever the check found, never leave the box open.
                if (modal->isVisible()) {
                    qWarning("the box did not close by %s", qPrintable(closeBy));
                    modal->close();
                }
            });

        bool closedByTheKey = false;
        platform::Dispatch([&] { throw platform::Error(message.toStdString()); });
        closedByTheKey = true; // Dispatch returned: the box's loop ended
        QVERIFY(seen);
        QVERIFY(closedByTheKey);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), form());

        // The window takes input again.
        form()->txtFPart1->setFocus();
        QTest::keyClick(form()->txtFPart1, Qt::Key_End);
        QTest::keyClick(form()->txtFPart1, Qt::Key_X);
        QCOMPARE(form()->txtFPart1->text(), QStringLiteral("imgx"));
    }

    // A value too wide for a line of the box keeps its beginning and its end
    // with "…" in place of its middle; the rest of the message stays as it
    // is, and the box stays as narrow as for any long text, well inside the
    // screen, instead of standing across it with the line cut at its edge.
    void aLongValueIsElidedInTheMiddle_data()
    {
        QTest::addColumn<QString>("how"); // "Start": pasted into the first number, then Start
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after"); // with the full stop
        QTest::addColumn<bool>("elided");

        const QString digits(4000, QLatin1Char('1'));
        const QString path = "/tmp/" + QString(300, QLatin1Char('d')) + "/list.txt";
        // clang-format off
        QTest::newRow("a number of 4,000 digits") << "Start" << "'" << digits << "' is not a valid integer value."
                                                  << true;
        QTest::newRow("a long path") << "message" << "Cannot create file " << path << "." << true;
        QTest::newRow("a short path") << "message" << "Cannot create file " << "/tmp/x/list.txt" << "." << false;
        // clang-format on
    }

    void aLongValueIsElidedInTheMiddle()
    {
        QFETCH(QString, how);
        QFETCH(QString, before);
        QFETCH(QString, value);
        QFETCH(QString, after);
        QFETCH(bool, elided);

        fixture_->useRealErrorBox();
        QString shown;
        QRect box;
        testing_support::WhenModalOpens(
            [&](QWidget* modal) {
                shown = qobject_cast<QMessageBox*>(modal)->text();
                box = modal->frameGeometry();
            },
            [](QWidget* modal) {
                (void)QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; });
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                if (modal->isVisible()) modal->close();
            });

        if (how == "Start") {
            QApplication::clipboard()->setText(value);
            QTest::mouseClick(form()->txtFPart2_Begining, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), form()->txtFPart2_Begining);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(form()->txtFPart2_Begining->text(), value);
            QTest::mouseClick(form()->btnStart, Qt::LeftButton);
        } else {
            FailWith((before + value + after.chopped(1)).toStdString());
        }
        QTRY_VERIFY(!shown.isEmpty());
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);

        const QString ellipsis(QChar(0x2026));
        if (!elided) {
            QCOMPARE(shown, before + value + after);
        } else {
            QVERIFY2(shown.startsWith(before + value.left(10)), qPrintable(shown));
            QVERIFY2(shown.endsWith(value.right(10) + after), qPrintable(shown));
            QCOMPARE(shown.count(ellipsis), 1);
            QVERIFY(shown.size() < before.size() + value.size());
        }
        const QRect screen = form()->screen()->availableGeometry();
        // Qt's width for a long text is half the screen, at most 500 pixels; the frame adds a few.
        QVERIFY2(box.width() <= std::min(screen.width() / 2, 500) + 20,
                 qPrintable(QStringLiteral("box %1 wide").arg(box.width())));
    }

    // After the box the window is active again with the focus where it was:
    // on no control after a click on Start, so that Enter starts the next
    // run instead of breaking a line in the pane; in a field or in the pane
    // when the run was started from there.
    void afterTheBoxTheFocusIsWhereItWas_data()
    {
        QTest::addColumn<QString>("startBy");
        QTest::addColumn<QString>("last"); // 4: refused by the bar; 2000: beyond the pane
        QTest::addColumn<QString>("closeBy");
        QTest::addColumn<QString>("focusAfter");

        for (const char* last : {"4", "2000"}) {
            for (const char* closeBy : {"Enter", "Esc", "click"}) {
                QTest::addRow("click on Start, 5..%s, %s", last, closeBy)
                    << "click" << last << closeBy << "(none)";
            }
            QTest::addRow("Enter in a field, 5..%s", last) << "Enter in txtURL" << last << "Enter"
                                                           << "txtURL";
            QTest::addRow("Alt+S in the pane, 5..%s", last) << "Alt+S in RichEdit1" << last << "Enter"
                                                            << "RichEdit1";
        }
    }

    void afterTheBoxTheFocusIsWhereItWas()
    {
        QFETCH(QString, startBy);
        QFETCH(QString, last);
        QFETCH(QString, closeBy);
        QFETCH(QString, focusAfter);

        fixture_->useRealErrorBox();
        form()->txtFPart2_Begining->setText(QStringLiteral("5"));
        form()->txtFPart2_Ending->setText(last);
        QString shown;
        testing_support::WhenModalOpens(
            [&](QWidget* modal) { shown = qobject_cast<QMessageBox*>(modal)->text(); },
            [closeBy](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                // Keys go to the box once it is the active window.
                (void)QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; });
                if (closeBy == "Enter")
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                else if (closeBy == "Esc")
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                else
                    QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
                if (modal->isVisible()) modal->close();
            });

        if (startBy == "click") {
            QTest::mouseClick(form()->btnStart, Qt::LeftButton);
        } else {
            auto* target = form()->findChild<QWidget*>(startBy.section(' ', -1));
            QTest::mouseClick(target, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), target);
            if (startBy.startsWith("Enter"))
                QTest::keyClick(target, Qt::Key_Return);
            else
                QTest::keyClick(target, Qt::Key_S, Qt::AltModifier);
        }
        // The run, its box and the way back; Alt+S clicks Start a moment later.
        QTRY_VERIFY(!shown.isEmpty());
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(shown, last == "4" ? QStringLiteral("TProgressBar property out of range.")
                                    : QStringLiteral("RichEdit line insertion error."));
        QTRY_COMPARE(QApplication::activeWindow(), form());
        QCOMPARE(testing_support::NameOf(QApplication::focusWidget()), focusAfter);

        // Enter: the next run, which fits; or a line break where the pane has the keys.
        const std::string paneBefore = form()->RichEdit1->Text();
        form()->txtFPart2_Ending->setText(QStringLiteral("7"));
        QWidget* keys = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form();
        QTest::keyClick(keys, Qt::Key_Return);
        QCOMPARE(testing_support::NameOf(QApplication::focusWidget()), focusAfter);
        if (focusAfter == "RichEdit1") {
            QCOMPARE(form()->RichEdit1->Text(), paneBefore + "\r\n");
        } else {
            std::string expected;
            for (int n = 5; n <= 7; ++n)
                expected += "http://www.example.com/pic/gallery1/img" + std::to_string(n) + "_qtr.jpg\r\n";
            QCOMPARE(form()->RichEdit1->Text(), expected);
        }
        QCOMPARE(errors(), std::vector<std::string>{});
    }

    // A run started with File > Start during a run started by a click, both
    // with more lines than the pane holds: the inner run's box, then at once
    // the outer run's. No window is active as the second opens; after it the
    // main window has the keys again, with no control focused, and Enter
    // starts the next run.
    void afterTwoBoxesInARowTheWindowHasTheKeys()
    {
        fixture_->useRealErrorBox();
        form()->txtFPart2_Ending->setText(QStringLiteral("2000"));
        QStringList shown;
        QTimer closer; // Enter on each box, once it is the active window
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || QApplication::activeWindow() != box) return;
            shown << box->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (box->isVisible()) box->close();
        });
        closer.start();
        bool nested = false;
        QTimer::singleShot(0, form(), [&] {
            // Inside the first run, after its first line.
            nested = true;
            QCOMPARE(QApplication::focusWidget(), form()); // the window holds the keys
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        });
        QTest::mouseClick(form()->btnStart, Qt::LeftButton);

        QVERIFY(nested);
        QCOMPARE(shown, QStringList(2, QStringLiteral("RichEdit line insertion error.")));
        QTRY_COMPARE(QApplication::activeWindow(), form());
        QCOMPARE(testing_support::NameOf(QApplication::focusWidget()), QStringLiteral("(none)"));
        QSignalSpy started(form()->btnStart, &QAbstractButton::clicked);
        QObject::disconnect(form()->btnStart, nullptr, form(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(started.count(), 1);
    }

    // --- Closing ----------------------------------------------------------

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("inHandler");

        for (const char* how : {"close box", "btnClose", "File > Exit", "Alt+C"}) {
            QTest::addRow("%s", how) << how << false;
            QTest::addRow("%s while a handler runs", how) << how << true;
        }
    }

    void closing()
    {
        QFETCH(QString, how);
        QFETCH(bool, inHandler);

        auto close = [&] {
            if (how == "close box")
                form()->close();
            else if (how == "btnClose")
                QTest::mouseClick(form()->btnClose, Qt::LeftButton);
            else if (how == "File > Exit")
                form()->Exit1->trigger();
            else
                QTest::keyClick(form()->txtURL, Qt::Key_C, Qt::AltModifier);
        };

        form()->txtURL->setFocus();
        if (how == "Alt+C") {
            // The click of a mnemonic comes a moment later: pump until it has.
            QSignalSpy clicked(form()->btnClose, &QAbstractButton::clicked);
            if (inHandler) {
                bool visibleAfterClick = false;
                platform::Dispatch([&] {
                    close();
                    (void)QTest::qWaitFor([&] { return clicked.count() > 0; }, 2000);
                    visibleAfterClick = form()->isVisible();
                });
                QCOMPARE(clicked.count(), 1);
                QVERIFY(visibleAfterClick);
            } else {
                close();
                QVERIFY(clicked.wait(2000) || clicked.count() == 1);
            }
        } else if (inHandler) {
            bool visibleInHandler = false;
            platform::Dispatch([&] {
                close();
                QTest::qWait(20); // the handler pumps events, as a run does
                visibleInHandler = form()->isVisible();
            });
            QVERIFY(visibleInHandler);
        } else {
            close();
        }
        // Closed once no handler runs any more, and nothing was asked.
        QVERIFY(!form()->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(errors().empty());
    }

    void aCloseDuringAHandlerEndsTheProgramWhenTheHandlerReturns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close box";
        QTest::newRow("btnClose") << "btnClose";
        QTest::newRow("File > Exit") << "File > Exit";
    }

    void aCloseDuringAHandlerEndsTheProgramWhenTheHandlerReturns()
    {
        QFETCH(QString, how);
        // The program's own start-up and message loop, not the fixture's window.
        fixture_.reset();
        auto& Application = platform::Application;
        Application.ResetMainForm();
        Application.CreateForm(Form1);
        QVERIFY(Form1 != nullptr);

        std::vector<std::string> log;
        QTimer::singleShot(50, Form1, [&] {
            platform::Dispatch([&] {
                if (how == "close box")
                    Form1->close();
                else if (how == "btnClose")
                    Form1->btnClose->click();
                else
                    Form1->Exit1->trigger();
                for (int i = 0; i < 5; ++i) {
                    Application.ProcessMessages(); // as a run does after each line
                    QTest::qSleep(10);
                }
                log.push_back(Form1->isVisible() ? "still shown" : "closed");
            });
            log.push_back("handler returned");
        });
        QCOMPARE(Application.Run(), 0);
        QCOMPARE(log, (std::vector<std::string>{"still shown", "handler returned"}));
        QCOMPARE(Application.MainForm(), nullptr);
        QCOMPARE(Form1, nullptr);
    }

    void aCloseInsideNestedHandlersWaitsForTheOutermost()
    {
        bool visibleAfterInner = false;
        platform::Dispatch([&] {
            platform::Dispatch([&] { form()->Exit1->trigger(); });
            visibleAfterInner = form()->isVisible();
            form()->close(); // asked again: still one close, still later
            QVERIFY(form()->isVisible());
        });
        QVERIFY(visibleAfterInner);
        QVERIFY(!form()->isVisible());
        QVERIFY(platform::Application.Terminating());
    }

    void anErrorAfterACloseRequestIsShownBeforeTheWindowCloses()
    {
        bool visibleAtDisplay = false;
        DisplayGuard display([&](const std::string&) { visibleAtDisplay = form()->isVisible(); });
        platform::Dispatch([&] {
            form()->btnClose->click();
            throw platform::Error("late failure");
        });
        QVERIFY(visibleAtDisplay);
        QVERIFY(!form()->isVisible());
    }
};

QTEST_MAIN(ErrorDisplayTest)
#include "ErrorDisplayTest.moc"
