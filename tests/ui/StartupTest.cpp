// Start-up through the entry point's own steps, and the end of the program
// however the window is closed, also when the focus comes back to the window
// while it is being torn down.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/Startup.h"
#include "platform/Application.h"
#include "platform/ResultsPane.h"
#include "tests/support/Waiting.h"
#include "ui/Unit1.h"

namespace {

// Calls `act` with the main window once it is shown and active, from inside
// the message loop that StartQuorvane runs.
void WhenTheWindowIsUp(std::function<void(TForm1*)> act)
{
    testing_support::WhenReady(
        [] { return Form1 != nullptr && Form1->isVisible() && QApplication::activeWindow() == Form1; },
        [act = std::move(act)] { act(Form1); });
}

// Calls `act` once the message loop has ended, before the window is
// destroyed.
void WhenTheLoopEnds(std::function<void()> act)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [connection, act = std::move(act)] {
        QObject::disconnect(*connection);
        act();
    });
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

    QPointer<TForm1> window_;

private slots:
    void init() { platform::Application.ResetMainForm(); }

    void startsWithItsTitleAndTheWindowAsShown()
    {
        QString title, caption, errorCaption;
        bool isMainForm = false, padFieldsDisabled = false, focusInPane = false;
        WhenTheWindowIsUp([&](TForm1* form) {
            window_ = form;
            title = QApplication::applicationName();
            caption = form->windowTitle();
            isMainForm = platform::Application.MainForm() == form;
            padFieldsDisabled = !form->txtLeadingChar->isEnabled() &&
                                !form->txtLeadingCharCount->isEnabled() && !form->Label2->isEnabled();
            focusInPane = QApplication::focusWidget() == form->RichEdit1;

            // The title is the caption of the error box: a first number
            // that does not convert, and the real box.
            form->txtFPart2_Begining->setText(QStringLiteral("abc"));
            QTimer::singleShot(0, form, [&] {
                QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                errorCaption = box != nullptr ? box->windowTitle() : QString();
                QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
            });
            QTest::mouseClick(form->btnStart, Qt::LeftButton);
            QTest::mouseClick(form->btnClose, Qt::LeftButton);
        });

        StartQuorvane();

        QCOMPARE(title, QStringLiteral("Quorvane"));
        QCOMPARE(caption, QStringLiteral("Quorvane"));
        QCOMPARE(errorCaption, QStringLiteral("Quorvane"));
        QVERIFY(isMainForm);
        QVERIFY(padFieldsDisabled);
        QVERIFY(focusInPane);
        // The loop has ended and the window is gone, with its reference.
        QVERIFY(window_.isNull());
        QCOMPARE(Form1, nullptr);
        QCOMPARE(platform::Application.MainForm(), nullptr);
    }

    // A desktop may hand the window the focus after it was closed: bare X
    // gives a window the focus when the pointer enters it, and that event
    // can arrive after the window was hidden, before the loop ends. The
    // focus then lands on the first control that can take it, and moves
    // again as the controls are destroyed.
    void endsWhenTheFocusComesBackDuringTheEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click on Close") << "click";
        QTest::newRow("Alt+C in a field") << "alt+c";
        QTest::newRow("File > Exit") << "exit";
        QTest::newRow("the close box") << "close box";
    }

    void endsWhenTheFocusComesBackDuringTheEnd()
    {
        QFETCH(QString, how);
        QWidget* focusAtTheEnd = nullptr;
        WhenTheWindowIsUp([&](TForm1* form) {
            window_ = form;
            WhenTheLoopEnds([&] {
                QApplication::setActiveWindow(window_);
                focusAtTheEnd = QApplication::focusWidget();
            });
            if (how == "click") {
                QTest::mouseClick(form->btnClose, Qt::LeftButton);
            } else if (how == "alt+c") {
                QTest::mouseClick(form->txtURL, Qt::LeftButton);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
            } else if (how == "exit") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
                QTRY_VERIFY(form->File1->isVisible());
                QTest::keyClick(form->File1, Qt::Key_X);
            } else {
                form->close();
            }
        });

        StartQuorvane();

        QVERIFY(window_.isNull());
        QCOMPARE(Form1, nullptr);
        // The case the test is about: a control had the focus as the window went.
        QVERIFY(focusAtTheEnd != nullptr);
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
