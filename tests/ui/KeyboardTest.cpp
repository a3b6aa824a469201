// The window's keyboard: tab order, Enter and Esc, accelerator letters with
// and without Alt, the menu bar holding the keyboard, runs started and
// stopped by mouse and keys, and the padding switch driven by mouse and Space.
//
// Keys go to the widget that has the focus (an open menu first), as a real
// key press would, and clicks are mouse clicks, which move the focus. The
// buttons' handlers are unplugged where a test is about which button a key
// presses, so that it watches the button's clicked signal and nothing else.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/ProgressBar.h"
#include "platform/ResultsPane.h"
#include "tests/support/FormFixture.h"
#include "tests/support/Waiting.h"

namespace {

// The widget a key goes to: an open menu, else the focused widget, else the
// active window.
QWidget* KeyTarget()
{
    if (QWidget* menu = QApplication::activePopupWidget()) return menu;
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : QApplication::activeWindow();
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(KeyTarget(), key, modifiers);
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing_support::FormFixture> fixture_;
    TForm1* form() const { return fixture_->form(); }
    QString focusName() const { return testing_support::NameOf(QApplication::focusWidget()); }

    // Leaves the button's clicked signal to the test alone.
    void unplug(QPushButton* target) { QObject::disconnect(target, nullptr, form(), nullptr); }
    void unplugAllButtons()
    {
        for (QPushButton* target : {form()->btnStart, form()->btnSave, form()->btnClose, form()->btnStop})
            unplug(target);
    }

    // The buttons as a run shows them: Stop in Close's place, Start and Save
    // disabled. Only the look; no run is going on.
    void showRunningButtons()
    {
        form()->btnStart->setEnabled(false);
        form()->btnSave->setEnabled(false);
        form()->btnClose->setEnabled(false);
        form()->btnClose->hide();
        form()->btnStop->show();
    }

    void focus(const QString& name)
    {
        QWidget* target = fixture_->named(name);
        QVERIFY2(target != nullptr, qPrintable(name));
        target->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(focusName(), name);
    }

    // Spies on the four buttons' clicked signals.
    struct Clicks {
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;

        explicit Clicks(TForm1* form)
        {
            for (QString name : {"btnStart", "btnSave", "btnClose", "btnStop"}) {
                auto* target = form->findChild<QPushButton*>(name);
                spies[name] = std::make_unique<QSignalSpy>(target, &QAbstractButton::clicked);
            }
        }

        // Names of the buttons clicked so far, each as often as it was.
        QStringList pressed() const
        {
            QStringList names;
            for (const auto& [name, spy] : spies) {
                for (qsizetype i = 0; i < spy->count(); ++i) names << name;
            }
            return names;
        }
    };

    // Lets a click that a mnemonic delays (about 100 ms) arrive, if one comes.
    static void settle() { QTest::qWait(150); }

    // A click on Start and the short run it starts: no control has the focus
    // afterwards. The pane is emptied again, which moves no focus.
    void leaveNoControlFocused()
    {
        const QString last = form()->txtFPart2_Ending->text();
        form()->txtFPart2_Ending->setText(QStringLiteral("3"));
        QTest::mouseClick(form()->btnStart, Qt::LeftButton);
        QCOMPARE(focusName(), QStringLiteral("(none)"));
        form()->txtFPart2_Ending->setText(last);
        form()->RichEdit1->clear();
    }

private slots:
    void init() { fixture_ = std::make_unique<testing_support::FormFixture>(); }
    void cleanup() { fixture_.reset(); }

    // --- Tab order --------------------------------------------------------

    void tabOrder_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("order"); // from the pane, round to the pane

        QTest::newRow("switch off") << false << false
                                    << QStringList{"txtURL",    "txtFPart1",        "txtFPart2_Begining",
                                                   "txtFPart3", "txtFPart2_Ending", "CheckBox1",
                                                   "btnStart",  "btnSave",          "btnClose",
                                                   "RichEdit1"};
        QTest::newRow("switch on")
            << true << false
            << QStringList{"txtURL",           "txtFPart1", "txtFPart2_Begining", "txtFPart3",
                           "txtFPart2_Ending", "CheckBox1", "txtLeadingChar",     "txtLeadingCharCount",
                           "btnStart",         "btnSave",   "btnClose",           "RichEdit1"};
        // Disabled Start, Save and Close and the hidden Close are skipped; Stop is last.
        QTest::newRow("running buttons")
            << false << true
            << QStringList{"txtURL",    "txtFPart1", "txtFPart2_Begining", "txtFPart3", "txtFPart2_Ending",
                           "CheckBox1", "btnStop",   "RichEdit1"};
    }

    void tabOrder()
    {
        QFETCH(bool, switchOn);
        QFETCH(bool, running);
        QFETCH(QStringList, order);

        if (switchOn) QTest::mouseClick(form()->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
        QCOMPARE(form()->CheckBox1->isChecked(), switchOn);
        if (running) showRunningButtons();
        focus("RichEdit1");

        for (const QString& next : order) {
            Key(Qt::Key_Tab);
            QCOMPARE(focusName(), next);
        }
        // And back with Shift+Tab, from the pane round to the pane.
        QStringList backward = order;
        std::reverse(backward.begin(), backward.end());
        backward.removeFirst(); // the pane itself
        backward << "RichEdit1";
        for (const QString& previous : backward) {
            Key(Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(focusName(), previous);
        }
    }

    void tabDoesNotGoIntoThePane()
    {
        focus("RichEdit1");
        Key(Qt::Key_Tab);
        QVERIFY(form()->RichEdit1->toPlainText().isEmpty());
    }

    // --- Enter and Esc ----------------------------------------------------

    void enterAtStartUpBreaksALineInThePane()
    {
        unplugAllButtons();
        Clicks clicks(form());
        QCOMPARE(focusName(), QStringLiteral("RichEdit1"));
        Key(Qt::Key_Return);
        Key(Qt::Key_Enter); // the keypad's Enter
        settle();
        QCOMPARE(form()->RichEdit1->toPlainText(), QStringLiteral("\n\n"));
        QCOMPARE(clicks.pressed(), QStringList());
    }

    void enterAfterOneTabPressesStart()
    {
        unplugAllButtons();
        Clicks clicks(form());
        Key(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("txtURL"));
        Key(Qt::Key_Return);
        QCOMPARE(clicks.pressed(), QStringList{"btnStart"});
        QCOMPARE(form()->txtURL->text(), QStringLiteral("http://www.example.com/pic/gallery1/"));
    }

    void enterPressesTheDefaultButton_data()
    {
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("pressed");

        QTest::newRow("txtURL Return") << "txtURL" << Qt::Key_Return << "btnStart";
        QTest::newRow("txtURL keypad Enter") << "txtURL" << Qt::Key_Enter << "btnStart";
        QTest::newRow("txtFPart3") << "txtFPart3" << Qt::Key_Return << "btnStart";
        QTest::newRow("txtFPart2_Ending") << "txtFPart2_Ending" << Qt::Key_Return << "btnStart";
        QTest::newRow("CheckBox1") << "CheckBox1" << Qt::Key_Return << "btnStart";
        QTest::newRow("btnStart") << "btnStart" << Qt::Key_Return << "btnStart";
        QTest::newRow("btnSave") << "btnSave" << Qt::Key_Return << "btnSave";
        QTest::newRow("btnSave keypad Enter") << "btnSave" << Qt::Key_Enter << "btnSave";
        QTest::newRow("btnClose") << "btnClose" << Qt::Key_Return << "btnClose";
    }

    void enterPressesTheDefaultButton()
    {
        QFETCH(QString, focusOn);
        QFETCH(Qt::Key, key);
        QFETCH(QString, pressed);

        unplugAllButtons();
        Clicks clicks(form());
        focus(focusOn);
        Key(key);
        settle();
        QCOMPARE(clicks.pressed(), QStringList{pressed});
    }

    void theDefaultFrameFollowsTheFocusedButton()
    {
        QVERIFY(form()->btnStart->isDefault());
        focus("btnSave");
        QVERIFY(form()->btnSave->isDefault());
        QVERIFY(!form()->btnStart->isDefault());
        focus("txtURL");
        QVERIFY(form()->btnStart->isDefault());
        QVERIFY(!form()->btnSave->isDefault());
    }

    void enterWithTheFocusOnNoControlPressesStart()
    {
        unplugAllButtons();
        Clicks clicks(form());
        form()->RichEdit1->clearFocus();
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(form(), Qt::Key_Return);
        QCOMPARE(clicks.pressed(), QStringList{"btnStart"});
    }

    void keysThatPressNothing_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

        const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
        const auto alt = Qt::KeyboardModifiers(Qt::AltModifier);

        // Enter with a modifier held, on a field and on the focused (default) button.
        for (const auto& [held, heldName] : {std::pair{ctrl, "Ctrl"}, {shift, "Shift"}, {alt, "Alt"}}) {
            for (const char* on : {"txtURL", "CheckBox1", "btnStart", "btnSave"}) {
                QTest::addRow("%s+Enter on %s", heldName, on) << false << on << Qt::Key_Return << held;
            }
            QTest::addRow("%s+Enter on btnStop", heldName) << true << "btnStop" << Qt::Key_Return << held;
            QTest::addRow("%s+Esc on txtURL while running", heldName)
                << true << "txtURL" << Qt::Key_Escape << held;
            QTest::addRow("%s+Esc on btnStop", heldName) << true << "btnStop" << Qt::Key_Escape << held;
        }
        // Esc while idle: no cancel button is shown.
        for (const char* on : {"RichEdit1", "txtURL", "CheckBox1", "btnStart", "btnSave", "btnClose"}) {
            QTest::addRow("Esc idle on %s", on) << false << on << Qt::Key_Escape << none;
        }
        // Esc in the pane, also while Stop is shown; Enter in the pane.
        QTest::newRow("Esc in the pane while running") << true << "RichEdit1" << Qt::Key_Escape << none;
        QTest::newRow("Enter in the pane while running") << true << "RichEdit1" << Qt::Key_Return << none;
        // Enter while the default button is disabled.
        QTest::newRow("Enter on txtURL while Start is disabled")
            << true << "txtURL" << Qt::Key_Return << none;
        QTest::newRow("Enter on CheckBox1 while Start is disabled")
            << true << "CheckBox1" << Qt::Key_Return << none;
    }

    void keysThatPressNothing()
    {
        QFETCH(bool, running);
        QFETCH(QString, focusOn);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);

        unplugAllButtons();
        if (running) showRunningButtons();
        Clicks clicks(form());
        focus(focusOn);
        Key(key, modifiers);
        settle();
        QCOMPARE(clicks.pressed(), QStringList());
    }

    void escPressesStopWhileItIsShown_data()
    {
        QTest::addColumn<QString>("focusOn");
        QTest::newRow("txtURL") << "txtURL";
        QTest::newRow("txtLeadingChar") << "txtLeadingChar";
        QTest::newRow("CheckBox1") << "CheckBox1";
        QTest::newRow("btnStop") << "btnStop";
        QTest::newRow("no control") << "";
    }

    void escPressesStopWhileItIsShown()
    {
        QFETCH(QString, focusOn);
        unplugAllButtons();
        showRunningButtons();
        if (focusOn == "txtLeadingChar")
            QTest::mouseClick(form()->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
        Clicks clicks(form());
        if (focusOn.isEmpty()) {
            QApplication::focusWidget()->clearFocus();
            QCOMPARE(QApplication::focusWidget(), nullptr);
        } else {
            focus(focusOn);
        }
        Key(Qt::Key_Escape);
        QCOMPARE(clicks.pressed(), QStringList{"btnStop"});
    }

    void enterOnStopPressesStop()
    {
        unplugAllButtons();
        showRunningButtons();
        Clicks clicks(form());
        focus("btnStop");
        Key(Qt::Key_Return);
        QCOMPARE(clicks.pressed(), QStringList{"btnStop"});
    }

    // --- Accelerator letters ----------------------------------------------

    void bareLetterOnAButtonOrTheCheckBox_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("pressed");

        QTest::newRow("S on CheckBox1") << false << "CheckBox1" << Qt::Key_S << "btnStart";
        QTest::newRow("V on CheckBox1") << false << "CheckBox1" << Qt::Key_V << "btnSave";
        QTest::newRow("C on CheckBox1") << false << "CheckBox1" << Qt::Key_C << "btnClose";
        QTest::newRow("S on btnSave") << false << "btnSave" << Qt::Key_S << "btnStart";
        QTest::newRow("V on btnStart") << false << "btnStart" << Qt::Key_V << "btnSave";
        QTest::newRow("C on btnStart") << false << "btnStart" << Qt::Key_C << "btnClose";
        QTest::newRow("T on CheckBox1 while running") << true << "CheckBox1" << Qt::Key_T << "btnStop";
        QTest::newRow("T on btnStop") << true << "btnStop" << Qt::Key_T << "btnStop";
        // A letter that belongs to no shown and enabled button.
        QTest::newRow("T on CheckBox1 while idle") << false << "CheckBox1" << Qt::Key_T << "";
        QTest::newRow("S on CheckBox1 while running") << true << "CheckBox1" << Qt::Key_S << "";
        QTest::newRow("C on btnStop while running") << true << "btnStop" << Qt::Key_C << "";
        QTest::newRow("X on CheckBox1") << false << "CheckBox1" << Qt::Key_X << "";
    }

    void bareLetterOnAButtonOrTheCheckBox()
    {
        QFETCH(bool, running);
        QFETCH(QString, focusOn);
        QFETCH(Qt::Key, key);
        QFETCH(QString, pressed);

        unplugAllButtons();
        if (running) showRunningButtons();
        Clicks clicks(form());
        focus(focusOn);
        Key(key);
        settle();
        QCOMPARE(clicks.pressed(), pressed.isEmpty() ? QStringList() : QStringList{pressed});
        QVERIFY(!form()->CheckBox1->isChecked());
    }

    void bareLetterCOnTheCheckBoxClosesTheWindow()
    {
        QSignalSpy closeClicked(form()->btnClose, &QAbstractButton::clicked);
        focus("CheckBox1");
        Key(Qt::Key_C);
        QCOMPARE(closeClicked.count(), 1);
        QTRY_VERIFY(!form()->isVisible());
    }

    void lettersAreTypedInTheFieldsAndThePane_data()
    {
        QTest::addColumn<QString>("focusOn");
        QTest::newRow("txtFPart1") << "txtFPart1";
        QTest::newRow("txtURL") << "txtURL";
        QTest::newRow("RichEdit1") << "RichEdit1";
    }

    void lettersAreTypedInTheFieldsAndThePane()
    {
        QFETCH(QString, focusOn);
        unplugAllButtons();
        Clicks clicks(form());
        focus(focusOn);
        QWidget* target = QApplication::focusWidget();
        if (auto* edit = qobject_cast<QLineEdit*>(target)) {
            edit->setText(QString());
        }
        for (Qt::Key key : {Qt::Key_S, Qt::Key_V, Qt::Key_C, Qt::Key_T}) Key(key);
        settle();
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            QCOMPARE(edit->text(), QStringLiteral("svct"));
        else
            QCOMPARE(form()->RichEdit1->toPlainText(), QStringLiteral("svct"));
        QCOMPARE(clicks.pressed(), QStringList());
    }

    void altLetterPressesItsButtonFromAnywhere_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("pressed");

        for (const char* on : {"RichEdit1", "txtURL", "CheckBox1", "btnSave"}) {
            QTest::addRow("Alt+S on %s", on) << false << on << Qt::Key_S << "btnStart";
            QTest::addRow("Alt+V on %s", on) << false << on << Qt::Key_V << "btnSave";
            QTest::addRow("Alt+C on %s", on) << false << on << Qt::Key_C << "btnClose";
        }
        for (const char* on : {"RichEdit1", "txtURL", "CheckBox1", "btnStop"}) {
            QTest::addRow("Alt+T on %s while running", on) << true << on << Qt::Key_T << "btnStop";
        }
    }

    void altLetterPressesItsButtonFromAnywhere()
    {
        QFETCH(bool, running);
        QFETCH(QString, focusOn);
        QFETCH(Qt::Key, key);
        QFETCH(QString, pressed);

        unplugAllButtons();
        if (running) showRunningButtons();
        Clicks clicks(form());
        focus(focusOn);
        Key(key, Qt::AltModifier);
        // The click of a mnemonic comes a moment later.
        QTRY_COMPARE(clicks.pressed(), QStringList{pressed});
        settle();
        QCOMPARE(clicks.pressed(), QStringList{pressed});
    }

    void altLetterOfAHiddenOrDisabledButtonPressesNothing_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<Qt::Key>("key");

        for (const char* on : {"txtURL", "RichEdit1", "CheckBox1"}) {
            QTest::addRow("Alt+T idle on %s", on) << false << on << Qt::Key_T;
            QTest::addRow("Alt+S running on %s", on) << true << on << Qt::Key_S;
            QTest::addRow("Alt+V running on %s", on) << true << on << Qt::Key_V;
            QTest::addRow("Alt+C running on %s", on) << true << on << Qt::Key_C;
        }
    }

    void altLetterOfAHiddenOrDisabledButtonPressesNothing()
    {
        QFETCH(bool, running);
        QFETCH(QString, focusOn);
        QFETCH(Qt::Key, key);

        unplugAllButtons();
        if (running) showRunningButtons();
        Clicks clicks(form());
        focus(focusOn);
        const QString urlBefore = form()->txtURL->text();
        Key(key, Qt::AltModifier);
        settle();
        QCOMPARE(clicks.pressed(), QStringList());
        // Alt+letter is no typing either.
        QCOMPARE(form()->txtURL->text(), urlBefore);
        QVERIFY(form()->RichEdit1->toPlainText().isEmpty());
    }

    void altFAndAltHOpenTheMenus_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+F") << Qt::Key_F << "File1";
        QTest::newRow("Alt+H") << Qt::Key_H << "Help1";
    }

    void altFAndAltHOpenTheMenus()
    {
        QFETCH(Qt::Key, key);
        QFETCH(QString, menu);
        auto* expected = fixture_->named<QMenu>(menu);
        focus("txtURL");
        Key(key, Qt::AltModifier);
        QTRY_VERIFY(expected->isVisible());
        QTest::keyClick(expected, Qt::Key_Escape);
        QTRY_VERIFY(!expected->isVisible());
    }

    void inTheFileMenuSMovesBetweenStartAndSave()
    {
        unplugAllButtons();
        QSignalSpy started(form()->Start1, &QAction::triggered);
        QSignalSpy saved(form()->Save1, &QAction::triggered);
        QObject::disconnect(form()->Start1, nullptr, form(), nullptr);
        QObject::disconnect(form()->Save1, nullptr, form(), nullptr);

        focus("txtURL");
        Key(Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(form()->File1->isVisible());
        // Each S moves the highlight to the other entry with that letter.
        QTest::keyClick(form()->File1, Qt::Key_S);
        QAction* first = form()->File1->activeAction();
        QVERIFY(first == form()->Start1 || first == form()->Save1);
        QAction* second = first == form()->Start1 ? form()->Save1 : form()->Start1;
        QTest::keyClick(form()->File1, Qt::Key_S);
        QCOMPARE(form()->File1->activeAction(), second);
        QTest::keyClick(form()->File1, Qt::Key_S);
        QCOMPARE(form()->File1->activeAction(), first);
        QVERIFY(form()->File1->isVisible());
        QCOMPARE(started.count() + saved.count(), 0);
        // Enter chooses the highlighted one.
        QTest::keyClick(form()->File1, Qt::Key_Return);
        QTRY_COMPARE(started.count() + saved.count(), 1);
        QCOMPARE(started.count(), first == form()->Start1 ? 1 : 0);
    }

    // --- The menu bar holding the keyboard ---------------------------------

    // After Alt alone (or when a menu opened from the menu bar is closed with
    // Esc) the menu bar holds the keyboard: its keys are its own until Esc
    // leaves it and gives the focus back to the control that had it, or to
    // no control when none had it.
    void menuBarHoldsTheKeyboard_data()
    {
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("focusAfterEach"); // "File1": the File menu is open
        QTest::addColumn<QString>("typed");              // the text of the control focused at first
        QTest::addColumn<QStringList>("pressed");

        const QStringList none;
        QTest::newRow("Alt, Enter (pane)")
            << "RichEdit1" << QStringList{"Alt", "Enter"} << QStringList{"MainMenu1", "File1"} << "" << none;
        QTest::newRow("Alt, Enter (field)")
            << "txtFPart1" << QStringList{"Alt", "Enter"} << QStringList{"MainMenu1", "File1"} << "" << none;
        QTest::newRow("Alt, Esc, typing (pane)")
            << "RichEdit1" << QStringList{"Alt", "Esc", "a", "b"}
            << QStringList{"MainMenu1", "RichEdit1", "RichEdit1", "RichEdit1"} << "ab" << none;
        QTest::newRow("Alt, Esc, typing (field)")
            << "txtFPart1" << QStringList{"Alt", "Esc", "a", "b"}
            << QStringList{"MainMenu1", "txtFPart1", "txtFPart1", "txtFPart1"} << "ab" << none;
        QTest::newRow("Alt+F, Esc, Esc, Enter (pane)")
            << "RichEdit1" << QStringList{"Alt+F", "Esc", "Esc", "Enter"}
            << QStringList{"File1", "MainMenu1", "RichEdit1", "RichEdit1"} << "\n"
            << none;
        QTest::newRow("Alt+F, Esc, Esc, Enter (field)")
            << "txtFPart1" << QStringList{"Alt+F", "Esc", "Esc", "Enter"}
            << QStringList{"File1", "MainMenu1", "txtFPart1", "txtFPart1"} << "" << QStringList{"btnStart"};
        QTest::newRow("Alt, Esc, Enter (no control)")
            << "(none)" << QStringList{"Alt", "Esc", "Enter"} << QStringList{"MainMenu1", "(none)", "(none)"}
            << "" << QStringList{"btnStart"};
        QTest::newRow("Alt, Alt, Enter (no control)")
            << "(none)" << QStringList{"Alt", "Alt", "Enter"} << QStringList{"MainMenu1", "(none)", "(none)"}
            << "" << QStringList{"btnStart"};
        QTest::newRow("Alt+F, Esc, Esc, Enter (no control)")
            << "(none)" << QStringList{"Alt+F", "Esc", "Esc", "Enter"}
            << QStringList{"File1", "MainMenu1", "(none)", "(none)"} << "" << QStringList{"btnStart"};
    }

    void menuBarHoldsTheKeyboard()
    {
        QFETCH(QString, focusOn);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, focusAfterEach);
        QFETCH(QString, typed);
        QFETCH(QStringList, pressed);

        if (focusOn == "(none)") leaveNoControlFocused();
        unplugAllButtons();
        Clicks clicks(form());
        auto* edit = fixture_->named<QLineEdit>(focusOn);
        if (edit != nullptr) edit->clear();
        if (focusOn != "(none)") QTest::mouseClick(fixture_->named(focusOn), Qt::LeftButton);
        QCOMPARE(focusName(), focusOn);

        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString& key = keys[i];
            if (key == "Alt")
                Key(Qt::Key_Alt, Qt::AltModifier);
            else if (key == "Alt+F")
                Key(Qt::Key_F, Qt::AltModifier);
            else if (key == "Esc")
                Key(Qt::Key_Escape);
            else if (key == "Enter")
                Key(Qt::Key_Return);
            else
                QTest::keyClicks(KeyTarget(), key);
            const QString where = form()->File1->isVisible() ? QStringLiteral("File1") : focusName();
            QVERIFY2(where == focusAfterEach[i], qPrintable(QStringLiteral("after %1: %2").arg(key, where)));
        }
        settle();
        const QString text = edit != nullptr ? edit->text() : form()->RichEdit1->toPlainText();
        QCOMPARE(text, typed);
        QCOMPARE(clicks.pressed(), pressed);
        if (form()->File1->isVisible()) Key(Qt::Key_Escape);
    }

    // While the menu bar holds the keyboard with no menu open, the entry
    // that Enter would open is drawn highlighted; Left and Right move the
    // highlight, and Enter opens the menu that has it. The pointer resting
    // on an entry, with the keys elsewhere, highlights nothing.
    void theMenuBarShowsWhichMenuEnterOpens()
    {
        QMenuBar* bar = form()->MainMenu1;
        const QRect file = bar->actionGeometry(form()->File1->menuAction());
        const QRect help = bar->actionGeometry(form()->Help1->menuAction());
        // Whether most of the entry's place is in the highlight colour.
        const auto highlighted = [bar](const QRect& entry) {
            const QImage picture = bar->grab(entry).toImage();
            const QRgb colour = bar->palette().color(QPalette::Highlight).rgb();
            int count = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) count += picture.pixel(x, y) == colour ? 1 : 0;
            }
            return count * 2 > picture.width() * picture.height();
        };

        QTest::mouseClick(form()->txtFPart1, Qt::LeftButton);
        QCOMPARE(focusName(), QStringLiteral("txtFPart1"));
        QTest::mouseMove(bar, help.center());
        QVERIFY(!highlighted(file));
        QVERIFY(!highlighted(help));

        Key(Qt::Key_Alt, Qt::AltModifier);
        QCOMPARE(focusName(), QStringLiteral("MainMenu1"));
        QVERIFY(highlighted(file));
        QVERIFY(!highlighted(help));

        Key(Qt::Key_Right);
        QCOMPARE(focusName(), QStringLiteral("MainMenu1"));
        QVERIFY(!highlighted(file));
        QVERIFY(highlighted(help));

        Key(Qt::Key_Return);
        QTRY_VERIFY(form()->Help1->isVisible());
        QVERIFY(!form()->File1->isVisible());
        Key(Qt::Key_Escape); // closes the menu; the menu bar keeps the keys
        QTRY_VERIFY(!form()->Help1->isVisible());
        QCOMPARE(focusName(), QStringLiteral("MainMenu1"));
        QVERIFY(highlighted(help));
        Key(Qt::Key_Escape); // leaves the menu bar
        QCOMPARE(focusName(), QStringLiteral("txtFPart1"));
        QVERIFY(!highlighted(file));
        QVERIFY(!highlighted(help));
    }

    // An entry chosen from a menu with the keys (Alt+F or Alt+H, then Enter)
    // gives the keys back where they were before Alt once its work is done:
    // File > Start after its run, Help > 关于 after its box is closed with
    // Enter. With no control focused, the next Enter presses Start.
    void theKeysComeBackAfterAnEntryChosenByKeys_data()
    {
        QTest::addColumn<QString>("focusOn");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typedByEnter"); // in the focused control
        QTest::addColumn<QStringList>("pressedByEnter");

        for (const char* entry : {"File > Start", "Help > About"}) {
            QTest::addRow("%s, no control", entry) << "(none)" << entry << "" << QStringList{"btnStart"};
            QTest::addRow("%s, field", entry) << "txtFPart1" << entry << "" << QStringList{"btnStart"};
            QTest::addRow("%s, pane", entry) << "RichEdit1" << entry << "\n" << QStringList();
        }
    }

    void theKeysComeBackAfterAnEntryChosenByKeys()
    {
        QFETCH(QString, focusOn);
        QFETCH(QString, entry);
        QFETCH(QString, typedByEnter);
        QFETCH(QStringList, pressedByEnter);

        form()->txtFPart2_Ending->setText(QStringLiteral("3"));
        if (focusOn == "(none)") leaveNoControlFocused();
        unplugAllButtons();
        Clicks clicks(form());
        auto* edit = fixture_->named<QLineEdit>(focusOn);
        if (edit != nullptr) edit->clear();
        if (focusOn != "(none)") QTest::mouseClick(fixture_->named(focusOn), Qt::LeftButton);
        QCOMPARE(focusName(), focusOn);

        const bool about = entry == "Help > About";
        QMenu* menu = about ? form()->Help1 : form()->File1;
        QAction* chosen = about ? form()->About1 : form()->Start1;
        QSignalSpy triggered(chosen, &QAction::triggered);
        QString focusInTheBox;
        if (about) {
            // Keys go to the box once it is the active window.
            testing_support::WhenModalOpens(
                [&](QWidget* box) {
                    (void)QTest::qWaitFor([box] { return QApplication::activeWindow() == box; });
                    focusInTheBox = focusName();
                },
                [](QWidget*) { Key(Qt::Key_Return); });
        }

        Key(about ? Qt::Key_H : Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(menu->isVisible());
        if (about) Key(Qt::Key_Up); // from the first entry round to the last
        QCOMPARE(menu->activeAction(), chosen);
        Key(Qt::Key_Return); // the run, or the box until Enter closes it
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!menu->isVisible());
        if (about) QCOMPARE(focusInTheBox, QStringLiteral("(unnamed QPushButton)"));
        // The offscreen platform leaves the closed menu the active window; an
        // X desktop never takes the keys from the main window for a menu.
        const QWidget* active = QApplication::activeWindow();
        if (active == nullptr || !active->isVisible()) form()->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), form());
        QCOMPARE(focusName(), focusOn);
        if (!about) QCOMPARE(form()->RichEdit1->toPlainText().count(QLatin1Char('\n')), 3);

        const QString before = edit != nullptr ? edit->text() : form()->RichEdit1->toPlainText();
        Key(Qt::Key_Return);
        settle();
        QCOMPARE(focusName(), focusOn);
        QCOMPARE(clicks.pressed(), pressedByEnter);
        const QString after = edit != nullptr ? edit->text() : form()->RichEdit1->toPlainText();
        QCOMPARE(after, before + typedByEnter);
    }

    // --- A run, started and stopped by mouse and keys ---------------------

    void runStartedAndStopped_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("focusDuringTheRun"); // and after it, unless Stop was clicked
        QTest::addColumn<bool>("stops");

        // A click on Start or Space on it gives Start the focus; the run
        // disables Start, and no control has the focus until the user gives
        // it to one. The other ways leave the focus where it was. A click on
        // Stop gives Stop the focus, and the end of the run hides Stop: no
        // control has the focus then either.
        const std::pair<const char*, const char*> starts[] = {
            {"click on Start", "(none)"},
            {"Space on the focused Start", "(none)"},
            {"Enter in a field", "txtURL"},
            {"Alt+S in a field", "txtURL"},
            {"S on the check box", "CheckBox1"},
            {"File > Start by mouse", "txtURL"},
            {"File > Start by keys in a field", "txtURL"},
            {"File > Start by keys, no control", "(none)"},
        };
        for (const auto& [start, focus] : starts) {
            for (const char* stop : {"Esc", "Alt+T", "click on Stop"})
                QTest::addRow("%s, %s", start, stop) << start << stop << focus << true;
        }
        // The results pane keeps Esc; Alt+T and Stop work from there too.
        for (const auto& [stop, stops] : {std::pair{"Esc", false}, {"Alt+T", true}, {"click on Stop", true}})
            QTest::addRow("Alt+S in the pane, %s", stop)
                << "Alt+S in the pane" << stop << "RichEdit1" << stops;
    }

    void runStartedAndStopped()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(QString, focusDuringTheRun);
        QFETCH(bool, stops);

        // Short lines, and more of them than any run gets through: only a
        // Stop ends it.
        form()->txtURL->clear();
        form()->txtFPart1->clear();
        form()->txtFPart3->clear();
        form()->txtFPart2_Ending->setText(QStringLiteral("2000000000"));
        QSignalSpy stopClicked(form()->btnStop, &QAbstractButton::clicked);

        // Gives the stop from inside the run, after a few lines; stops the
        // run itself when the user's stop did not within a second.
        QString focusSeen;
        QElapsedTimer sinceStop;
        bool stoppedByTheTest = false;
        QTimer during;
        during.setInterval(0);
        QObject::connect(&during, &QTimer::timeout, &during, [&] {
            if (!form()->ProgressBar1->isVisible() || form()->ProgressBar1->value() < 3) return;
            // The offscreen platform makes a menu the active window and does
            // not give the main window back when it closes; an X desktop
            // never takes it away.
            const QWidget* active = QApplication::activeWindow();
            if (active == nullptr || !active->isVisible()) form()->activateWindow();
            if (!sinceStop.isValid() && QApplication::activeWindow() != form()) return;
            if (!sinceStop.isValid()) {
                focusSeen = focusName();
                sinceStop.start();
                if (stop == "Esc")
                    Key(Qt::Key_Escape);
                else if (stop == "Alt+T")
                    Key(Qt::Key_T, Qt::AltModifier);
                else
                    QTest::mouseClick(form()->btnStop, Qt::LeftButton);
            } else if (!stoppedByTheTest && sinceStop.elapsed() > 1000) {
                stoppedByTheTest = true;
                form()->btnStop->click();
            }
        });
        during.start();

        if (start == "click on Start") {
            QTest::mouseClick(form()->btnStart, Qt::LeftButton);
        } else if (start == "Space on the focused Start") {
            QTest::mouseClick(form()->txtFPart2_Ending, Qt::LeftButton);
            Key(Qt::Key_Tab);
            Key(Qt::Key_Tab);
            QCOMPARE(focusName(), QStringLiteral("btnStart"));
            Key(Qt::Key_Space);
        } else if (start == "Enter in a field") {
            QTest::mouseClick(form()->txtURL, Qt::LeftButton);
            Key(Qt::Key_Return);
        } else if (start == "Alt+S in a field" || start == "Alt+S in the pane") {
            QTest::mouseClick(start.endsWith("pane") ? static_cast<QWidget*>(form()->RichEdit1)
                                                     : form()->txtURL,
                              Qt::LeftButton);
            Key(Qt::Key_S, Qt::AltModifier);
        } else if (start == "S on the check box") {
            QTest::mouseClick(form()->txtFPart2_Ending, Qt::LeftButton);
            Key(Qt::Key_Tab);
            QCOMPARE(focusName(), QStringLiteral("CheckBox1"));
            Key(Qt::Key_S);
        } else if (start == "File > Start by mouse") {
            QTest::mouseClick(form()->txtURL, Qt::LeftButton);
            QMenuBar* bar = form()->MainMenu1;
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->actionGeometry(form()->File1->menuAction()).center());
            QTRY_VERIFY(form()->File1->isVisible());
            QTest::mouseClick(form()->File1, Qt::LeftButton, {},
                              form()->File1->actionGeometry(form()->Start1).center());
        } else if (start.startsWith("File > Start by keys")) {
            if (start.endsWith("no control"))
                leaveNoControlFocused();
            else
                QTest::mouseClick(form()->txtURL, Qt::LeftButton);
            Key(Qt::Key_F, Qt::AltModifier);
            QTRY_VERIFY(form()->File1->isVisible());
            QCOMPARE(form()->File1->activeAction(), form()->Start1);
            Key(Qt::Key_Return);
        }
        // Alt+S clicks Start a moment later; the others run the whole run here.
        QTRY_VERIFY_WITH_TIMEOUT(sinceStop.isValid() && !form()->ProgressBar1->isVisible(), 10000);
        during.stop();

        QCOMPARE(focusSeen, focusDuringTheRun);
        QCOMPARE(stoppedByTheTest, !stops);
        QCOMPARE(stopClicked.count(), 1);
        QVERIFY(form()->btnStart->isEnabled());
        QVERIFY(!form()->btnStop->isVisible());
        QCOMPARE(focusName(), stop == "click on Stop" ? QStringLiteral("(none)") : focusDuringTheRun);
    }

    void afterARunStartedByAClickEnterPressesStart()
    {
        form()->txtFPart2_Ending->setText(QStringLiteral("3"));
        QTest::mouseClick(form()->btnStart, Qt::LeftButton);
        QCOMPARE(form()->RichEdit1->toPlainText().count(QLatin1Char('\n')), 3);
        // No control has the focus: Start is the default button again.
        QCOMPARE(focusName(), QStringLiteral("(none)"));
        QVERIFY(form()->btnStart->isDefault());

        unplugAllButtons();
        Clicks clicks(form());
        Key(Qt::Key_Escape);
        Key(Qt::Key_Return);
        QCOMPARE(clicks.pressed(), QStringList{"btnStart"});
        Key(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("RichEdit1"));
    }

    // --- The padding switch -----------------------------------------------

    void clickingTheSwitchOnAndOff()
    {
        QCOMPARE(form()->txtLeadingChar->text(), QStringLiteral("0"));

        QTest::mouseClick(form()->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(form()->CheckBox1->isChecked());
        QVERIFY(form()->txtLeadingChar->isEnabled());
        QVERIFY(form()->txtLeadingCharCount->isEnabled());
        QVERIFY(form()->Label2->isEnabled());
        QCOMPARE(focusName(), QStringLiteral("txtLeadingChar"));
        QCOMPARE(form()->txtLeadingChar->selectedText(), QStringLiteral("0"));

        // One typed character replaces the selected one; a second is refused.
        Key(Qt::Key_X);
        QCOMPARE(form()->txtLeadingChar->text(), QStringLiteral("x"));
        Key(Qt::Key_Y);
        QCOMPARE(form()->txtLeadingChar->text(), QStringLiteral("x"));

        QTest::mouseClick(form()->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(!form()->CheckBox1->isChecked());
        QVERIFY(!form()->txtLeadingChar->isEnabled());
        QVERIFY(!form()->txtLeadingCharCount->isEnabled());
        QVERIFY(!form()->Label2->isEnabled());
        QCOMPARE(form()->txtLeadingChar->text(), QStringLiteral("x"));
        QCOMPARE(form()->txtLeadingCharCount->text(), QStringLiteral("5"));
        QCOMPARE(focusName(), QStringLiteral("CheckBox1"));
    }

    void clickingTheCaptionTogglesTheSwitch()
    {
        // On the caption, left of where the pad field covers the check box.
        QTest::mouseClick(form()->CheckBox1, Qt::LeftButton, {}, QPoint(40, 8));
        QVERIFY(form()->CheckBox1->isChecked());
        QCOMPARE(focusName(), QStringLiteral("txtLeadingChar"));
    }

    void spaceOnTheCheckBoxRunsTheRule()
    {
        focus("CheckBox1");
        Key(Qt::Key_Space);
        QVERIFY(form()->CheckBox1->isChecked());
        QVERIFY(form()->txtLeadingChar->isEnabled());
        QVERIFY(form()->txtLeadingCharCount->isEnabled());
        QVERIFY(form()->Label2->isEnabled());
        QCOMPARE(focusName(), QStringLiteral("txtLeadingChar"));
        QCOMPARE(form()->txtLeadingChar->selectedText(), QStringLiteral("0"));

        focus("CheckBox1");
        Key(Qt::Key_Space);
        QVERIFY(!form()->CheckBox1->isChecked());
        QVERIFY(!form()->txtLeadingChar->isEnabled());
        QVERIFY(!form()->txtLeadingCharCount->isEnabled());
        QVERIFY(!form()->Label2->isEnabled());
        QCOMPARE(focusName(), QStringLiteral("CheckBox1"));
    }

    void thePadWidthTakesTwoCharacters()
    {
        QTest::mouseClick(form()->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
        Key(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("txtLeadingCharCount"));
        QCOMPARE(form()->txtLeadingCharCount->selectedText(), QStringLiteral("5"));
        QTest::keyClicks(KeyTarget(), QStringLiteral("123"));
        QCOMPARE(form()->txtLeadingCharCount->text(), QStringLiteral("12"));
    }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
