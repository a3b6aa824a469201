// The main window as it is first shown: texts, states, geometry, stacking,
// hints, font and menus; and what resizing the window does to the layout.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <memory>

#include "platform/Bevel.h"
#include "platform/Form.h"
#include "platform/ProgressBar.h"
#include "platform/ResultsPane.h"
#include "tests/support/FormFixture.h"

namespace {

// The casts run in turn, and QAbstractButton serves the push buttons and the check box alike. A
// control of none of the three types gives a null string, which QString compares as equal to an
// empty one, so the Bevel1 and ProgressBar1 rows expect "".
QString CaptionOf(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    return {};
}

} // namespace

using testing_support::NameOf;

// Qt Test runs init() before and cleanup() after each test function and each row of its _data
// table, so a row that types, resizes or ticks the box leaves nothing behind for the next in the
// window. Clipboard and tooltip belong to the application and do carry over.
class LayoutTest : public QObject {
    Q_OBJECT

private:
    // Holds a fixture from init() to cleanup() and is null otherwise. Qt Test calls a _data
    // function before init(), so such a function must not use form() or fixture_; that is why the
    // tables name controls by string.
    std::unique_ptr<testing_support::FormFixture> fixture_;
    TForm1* form() const { return fixture_->form(); }

    // Every control on the panel.
    QList<QWidget*> panelControls() const
    {
        // Without the direct-children option the search would also return widgets nested inside
        // the controls, whose geometry and font are not what the callers check.
        return form()->Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }

private slots:
    void init() { fixture_ = std::make_unique<testing_support::FormFixture>(); }
    // Destroys the old window before init() builds the next one. The assignment in init() alone
    // would construct the new fixture first and have two windows alive for a moment.
    void cleanup() { fixture_.reset(); }

    void windowCaptionAndTitle()
    {
        QCOMPARE(form()->windowTitle(), QStringLiteral("Quorvane"));
        QVERIFY(form()->isVisible());
        // Later tests send keys to QApplication::focusWidget(), which needs an active window; if
        // this fails, failures there follow from it.
        QCOMPARE(QApplication::activeWindow(), form());
    }

    // Each member of the window carries its name, by which the tests find it.
    void membersCarryTheirNames_data()
    {
        QTest::addColumn<QString>("name");
        // clang-format off
        const char* const members[] = {
            "RichEdit1", "Panel1", "Label1", "txtFPart1", "txtFPart2_Begining", "txtFPart3", "txtFPart2_Ending",
            "CheckBox1", "txtLeadingChar", "Label2", "txtLeadingCharCount", "Label3", "txtURL", "Bevel1",
            "btnStart", "btnSave", "btnClose", "ProgressBar1", "btnStop", "PopupMenu1", "Copy1", "SelectAll1",
            "N1", "Clear1", "SaveDialog1", "MainMenu1", "File1", "Start1", "Save1", "N2", "Exit1", "Help1",
            "Manual1", "N3", "About1", "Kelvash1", "HomePage1"};
        // clang-format on
        for (const char* name : members) QTest::newRow(name) << QString::fromLatin1(name);
    }

    void membersCarryTheirNames()
    {
        QFETCH(QString, name);
        // The search goes through the whole object tree and takes any QObject, so menus, actions
        // and dialogs are found as well as widgets. A count of 1 catches a missing name (0) and a
        // name given twice (2).
        QCOMPARE(form()->findChildren<QObject*>(name).size(), 1);
    }

    void initialTextsAndStates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        // isVisible() is true only when the ancestors are shown too, so the true rows depend on
        // the window being on screen already.
        QTest::addColumn<bool>("visible");

        // clang-format off
        QTest::newRow("Label3") << "Label3" << "主网址:" << true << true;
        QTest::newRow("txtURL") << "txtURL" << "http://www.example.com/pic/gallery1/" << true << true;
        QTest::newRow("Label1") << "Label1" << "文件名模板:" << true << true;
        QTest::newRow("txtFPart1") << "txtFPart1" << "img" << true << true;
        QTest::newRow("txtFPart2_Begining") << "txtFPart2_Begining" << "1" << true << true;
        QTest::newRow("txtFPart3") << "txtFPart3" << "_qtr.jpg" << true << true;
        QTest::newRow("txtFPart2_Ending") << "txtFPart2_Ending" << "200" << true << true;
        QTest::newRow("CheckBox1") << "CheckBox1" << "主字符:" << true << true;
        // The pad text, its width and the Label2 caption start disabled because CheckBox1 starts
        // unticked; tests that type into the pad fields must tick it or enable the field first.
        QTest::newRow("txtLeadingChar") << "txtLeadingChar" << "0" << false << true;
        QTest::newRow("Label2") << "Label2" << "位数:" << false << true;
        QTest::newRow("txtLeadingCharCount") << "txtLeadingCharCount" << "5" << false << true;
        QTest::newRow("Bevel1") << "Bevel1" << "" << true << true;
        QTest::newRow("btnStart") << "btnStart" << "开始(&S)" << true << true;
        QTest::newRow("btnSave") << "btnSave" << "保存(&V)" << true << true;
        QTest::newRow("btnClose") << "btnClose" << "关闭(&C)" << true << true;
        QTest::newRow("ProgressBar1") << "ProgressBar1" << "" << true << false;
        // Hidden at first, since it occupies the same rectangle as btnClose.
        QTest::newRow("btnStop") << "btnStop" << "停止(&T)" << true << false;
        // clang-format on
    }

    void initialTextsAndStates()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);

        QWidget* control = fixture_->named(name);
        QVERIFY(control != nullptr);
        // Being a direct child of Panel1 matters beyond this test: the rectangles in
        // controlGeometry_data() are relative to the parent, and panelControls() would miss a
        // control placed deeper.
        QCOMPARE(control->parentWidget(), form()->Panel1);
        QCOMPARE(CaptionOf(control), caption);
        QCOMPARE(control->isEnabled(), enabled);
        QCOMPARE(control->isVisible(), visible);
    }

    void initialSwitchPaneAndProgress()
    {
        QVERIFY(!form()->CheckBox1->isChecked());
        QVERIFY(!form()->CheckBox1->isTristate());
        QCOMPARE(form()->CheckBox1->layoutDirection(), Qt::LeftToRight); // box left of the caption

        QCOMPARE(form()->ProgressBar1->minimum(), 0);
        QCOMPARE(form()->ProgressBar1->maximum(), 100);
        QCOMPARE(form()->ProgressBar1->value(), 0);
        QCOMPARE(form()->ProgressBar1->focusPolicy(), Qt::NoFocus);

        QVERIFY(form()->RichEdit1->toPlainText().isEmpty());
        // The pane, not a field, has the focus at the start. Tests that type into a field must
        // therefore click it or call setFocus() first.
        QCOMPARE(QApplication::focusWidget(), form()->RichEdit1);
        QVERIFY(!form()->RichEdit1->isReadOnly());
        QCOMPARE(form()->RichEdit1->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(form()->RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);

        QCOMPARE(form()->Panel1->focusPolicy(), Qt::NoFocus);
        QVERIFY(form()->btnStart->isDefault());
        QVERIFY(!form()->btnSave->isDefault());
        QVERIFY(!form()->btnClose->isDefault());
    }

    void controlGeometry_data()
    {
        QTest::addColumn<QString>("name");
        // In the panel's coordinates, not the window's. Since the panel sits at (0, 0) of the
        // client area, the two differ by the height of the menu bar.
        QTest::addColumn<QRect>("geometry");

        QTest::newRow("Label3") << "Label3" << QRect(17, 19, 51, 13);
        QTest::newRow("txtURL") << "txtURL" << QRect(120, 13, 377, 21);
        QTest::newRow("Label1") << "Label1" << QRect(16, 40, 94, 13);
        QTest::newRow("txtFPart1") << "txtFPart1" << QRect(120, 40, 121, 21);
        QTest::newRow("txtFPart2_Begining") << "txtFPart2_Begining" << QRect(248, 40, 121, 21);
        QTest::newRow("txtFPart3") << "txtFPart3" << QRect(376, 40, 121, 21);
        QTest::newRow("txtFPart2_Ending") << "txtFPart2_Ending" << QRect(248, 64, 121, 21);
        // Reaches to x 358 (270 + 89 - 1), past the left edge of txtLeadingChar at 336. The
        // overlap is expected, and the stacking order decides which of the two gets a click there.
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(270, 104, 89, 17);
        QTest::newRow("txtLeadingChar") << "txtLeadingChar" << QRect(336, 104, 33, 21);
        QTest::newRow("Label2") << "Label2" << QRect(301, 128, 31, 13);
        QTest::newRow("txtLeadingCharCount") << "txtLeadingCharCount" << QRect(336, 128, 33, 21);
        QTest::newRow("Bevel1") << "Bevel1" << QRect(504, 8, 9, 169);
        QTest::newRow("btnStart") << "btnStart" << QRect(544, 16, 75, 25);
        QTest::newRow("btnSave") << "btnSave" << QRect(544, 48, 75, 25);
        QTest::newRow("btnClose") << "btnClose" << QRect(544, 96, 75, 25);
        QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(528, 136, 105, 16);
        // Exactly the rectangle of btnClose, so that one button takes the other's place. A change
        // to either row needs the same change in the other.
        QTest::newRow("btnStop") << "btnStop" << QRect(544, 96, 75, 25);
    }

    void controlGeometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QWidget* control = fixture_->named(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), geometry);
    }

    void clientAreaPanelAndPane()
    {
        QWidget* client = form()->centralWidget();
        // Without the menu bar. The height is the panel's 185 plus the pane's 201, so a new panel
        // height must be balanced in the pane or here.
        QCOMPARE(client->size(), QSize(643, 386));
        // The client area lies directly under the menu bar.
        QCOMPARE(client->y(), form()->MainMenu1->geometry().bottom() + 1);
        QCOMPARE(form()->MainMenu1->width(), 643);

        QCOMPARE(form()->Panel1->geometry(), QRect(0, 0, 643, 185));
        QCOMPARE(form()->RichEdit1->geometry(), QRect(0, 185, 643, 201));
        QCOMPARE(form()->Panel1->frameShape(), QFrame::Box);
        QCOMPARE(form()->Panel1->frameShadow(), QFrame::Sunken);
        QCOMPARE(form()->Panel1->frameWidth(), 2); // two 1-pixel bevels: an etched line
    }

    void resizingKeepsThePanelAndGrowsThePane_data()
    {
        // Added to the window's size. As the menu bar keeps its height, the client area of 643 x
        // 386 should change by the same amount.
        QTest::addColumn<QSize>("extra");
        QTest::newRow("wider") << QSize(200, 0);
        QTest::newRow("taller") << QSize(0, 150);
        QTest::newRow("both") << QSize(300, 250);
        QTest::newRow("shorter") << QSize(0, -100);
        QTest::newRow("narrower") << QSize(-400, 0);
        // Lower than the panel: the panel keeps its height and is cut off,
        // the pane has no height left.
        QTest::newRow("lower than the panel") << QSize(0, -300);
    }

    void resizingKeepsThePanelAndGrowsThePane()
    {
        QFETCH(QSize, extra);
        QHash<QWidget*, QRect> before;
        // Taken before the resize, so that the last check compares each control with its own
        // earlier place and not with a second copy of the geometry table.
        for (QWidget* control : panelControls()) before.insert(control, control->geometry());

        form()->resize(form()->size() + extra);
        // The new size can reach the layout through later events, so this polls with the event
        // loop running. The plain comparisons below rely on the layout having settled here.
        QTRY_COMPARE(form()->centralWidget()->size(), QSize(643, 386) + extra);

        QCOMPARE(form()->Panel1->geometry(), QRect(0, 0, 643 + extra.width(), 185));
        // For "shorter" the pane gets 201 - 100 = 101 pixels. For "lower than the panel" 201 - 300
        // is -99, which max() turns into 0, while its top stays at 185.
        QCOMPARE(form()->RichEdit1->geometry(),
                 QRect(0, 185, 643 + extra.width(), std::max(0, 201 + extra.height())));
        // Controls neither move nor stretch. With "narrower" the panel is 243 wide, and those
        // further right, such as btnStart at x 544, keep their places outside it.
        for (QWidget* control : panelControls()) QCOMPARE(control->geometry(), before.value(control));
    }

    void theWindowHasNoMinimumSizeOfItsOwn()
    {
        // Only the menu bar's own minimum remains.
        const QSize minimum = form()->minimumSizeHint().expandedTo(form()->minimumSize());
        // expandedTo() takes the larger value in each direction, so a minimum set on the window
        // and one asked for by its layout both show up here. On failure the message gives the size
        // found, as in "300x200".
        QVERIFY2(minimum.height() <= form()->MainMenu1->minimumSizeHint().height(),
                 qPrintable(QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height())));
        QVERIFY(minimum.width() <= form()->MainMenu1->minimumSizeHint().width());
        // QWIDGETSIZE_MAX is Qt's default maximum, which means that no upper limit has been set.
        QCOMPARE(form()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    void lengthLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit"); // 0: no limit of the window's own

        QTest::newRow("txtLeadingChar") << "txtLeadingChar" << 1;
        QTest::newRow("txtLeadingCharCount") << "txtLeadingCharCount" << 2;
        QTest::newRow("txtURL") << "txtURL" << 0;
        QTest::newRow("txtFPart1") << "txtFPart1" << 0;
        QTest::newRow("txtFPart2_Begining") << "txtFPart2_Begining" << 0;
        QTest::newRow("txtFPart3") << "txtFPart3" << 0;
        QTest::newRow("txtFPart2_Ending") << "txtFPart2_Ending" << 0;
    }

    void lengthLimits()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        auto* edit = fixture_->named<QLineEdit>(name);
        QVERIFY(edit != nullptr);
        // The pad fields start disabled and would take neither focus nor keys. Enabling the field
        // directly leaves CheckBox1 out of this test.
        edit->setEnabled(true);

        // Typed by the user, not set by the program.
        edit->setFocus();
        // The typed text has to replace the initial one; otherwise a limited field that is already
        // full, such as txtLeadingChar with its "0", would refuse the keys.
        edit->selectAll();
        const QString typed(300, QLatin1Char('7'));
        QTest::keyClicks(edit, typed);
        if (limit == 0) {
            QCOMPARE(edit->text(), typed);
            // Covers text set by the program as well, which takes another path than typing.
            edit->setText(QString(5000, QLatin1Char('x')));
            QCOMPARE(edit->text().size(), 5000);
        } else {
            QCOMPARE(edit->text(), QString(limit, QLatin1Char('7')));
        }

        // A paste of a megabyte over the whole text: kept whole, or cut to the limit.
        const QString pasted(1 << 20, QLatin1Char('8'));
        // The text has 1 << 20 = 1,048,576 characters, far above the 32767 a QLineEdit allows by
        // default. A field listed with limit 0 therefore needs a raised maximum length, and fails
        // here if it keeps the default.
        QApplication::clipboard()->setText(pasted);
        edit->selectAll();
        // Sent to the focus widget, as a real key press would be. The comparison after it makes
        // sure that neither the typing nor the paste has moved the focus elsewhere.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text().size(), limit == 0 ? pasted.size() : limit);
        // left() covers both cases: with limit 2 the text must be "88", with limit 0 the whole
        // paste. QVERIFY also keeps a failure from printing two strings of a megabyte each, as
        // QCOMPARE would try to.
        QVERIFY(edit->text() == pasted.left(edit->text().size()));
    }

    // The limits count characters as a reader does: an emoji, a flag or a
    // letter with a combining accent is one, and none is ever cut in half.
    void limitsKeepWholeCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        // When this is empty, the row pastes `pasted` instead; a row uses one of the two.
        QTest::addColumn<QString>("typed"); // one key's text
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");

        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
        // Two regional indicator letters, each two UTF-16 units long: four units that a reader
        // sees as one flag. Counting units or code points would break it up in a field limited to
        // 1.
        const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"); // two code points
        const QString accented = QString::fromUtf8("e\xCC\x81");                    // e and a combining acute
        // clang-format off
        QTest::newRow("emoji typed over the pad text") << "txtLeadingChar" << "0" << smile << "" << smile;
        QTest::newRow("flag typed over the pad text") << "txtLeadingChar" << "0" << flag << "" << flag;
        QTest::newRow("accented letter pasted") << "txtLeadingChar" << "0" << "" << accented << accented;
        QTest::newRow("emoji and a letter pasted") << "txtLeadingChar" << "0" << "" << smile + "x" << smile;
        // The limit of 1 is used up by the "x", so the emoji is dropped whole and no half of it
        // stays behind.
        QTest::newRow("letter and emoji pasted") << "txtLeadingChar" << "0" << "" << "x" + smile << "x";
        // With a limit of 2, the digit and the emoji fit and the "2" is dropped. The result is
        // three UTF-16 units long, so the limit cannot be checked with text().size().
        QTest::newRow("pad width: digit and emoji")
            << "txtLeadingCharCount" << "5" << "" << "1" + smile + "2" << "1" + smile;
        QTest::newRow("pad width: two digits and emoji")
            << "txtLeadingCharCount" << "5" << "" << "12" + smile << "12";
        // clang-format on
    }

    void limitsKeepWholeCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, after);

        // The point is near the left edge of the check box, well clear of the part that
        // txtLeadingChar covers from 336 - 270 = 66 onwards in the box's own coordinates.
        QTest::mouseClick(form()->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8)); // enables the pad fields
        auto* edit = fixture_->named<QLineEdit>(name);
        QVERIFY(edit != nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit);
        // Guards the row's premise that the field is full or partly filled beforehand: if the
        // initial text changed, the row would no longer show a replacement.
        QCOMPARE(edit->text(), before);
        edit->selectAll();
        if (!typed.isEmpty()) {
            // A key whose text is the whole character, as the keyboard gives it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            // QTest::keyClicks() would send the text unit by unit and split a surrogate pair over
            // two events. sendEvent() delivers at once and does not take ownership, so the event
            // may live on the stack.
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        } else {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(edit->text(), after);
        QVERIFY(!edit->text().contains(QChar::ReplacementCharacter));
        // A lone surrogate has no UTF-8 form, so toUtf8() puts a substitute in its place and the
        // text does not survive the round trip. This catches a half that was kept as it is, while
        // the check before it catches one already replaced.
        QCOMPARE(QString::fromUtf8(edit->text().toUtf8()), edit->text()); // no lone half of a pair
    }

    // A one-line field holds no line break: a text that arrives with one,
    // however it arrives, is cut at its first break, as a one-line edit
    // control takes a paste. What the field held around it stays.
    void aLineBreakNeverReachesAField_data()
    {
        QTest::addColumn<QString>("name");
        // The test compares these words literally and handles a value other than the first three
        // as "input method", so a new row must spell them exactly.
        QTest::addColumn<QString>("how");  // "Ctrl+V", "Shift+Insert", "drop", "input method"
        QTest::addColumn<QString>("keys"); // after the click into the field: "Ctrl+A", "Home" or "End"
        QTest::addColumn<QString>("arriving");
        QTest::addColumn<QString>("after"); // the field's text, "|" where its cursor stands

        const QString lineSeparator(QChar::LineSeparator);
        const QString paragraphSeparator(QChar::ParagraphSeparator);
        // clang-format off
        QTest::newRow("an address copied with its CR LF")
            << "txtURL" << "Ctrl+V" << "Ctrl+A" << "http://www.example.com/pic/gallery2/\r\n"
            << "http://www.example.com/pic/gallery2/|";
        QTest::newRow("LF, Shift+Insert") << "txtFPart1" << "Shift+Insert" << "Ctrl+A" << "pic\nlost" << "pic|";
        // The cursor stands at the start, so "x" goes in front of the old suffix, and both "y" and
        // the break are lost. The expected cursor is behind the inserted part, at position 1.
        QTest::newRow("CR, before the suffix") << "txtFPart3" << "Ctrl+V" << "Home" << "x\ry" << "x|_qtr.jpg";
        QTest::newRow("dropped") << "txtFPart2_Begining" << "drop" << "End" << "2\r\n3" << "12|";
        QTest::newRow("committed by an input method")
            << "txtFPart2_Ending" << "input method" << "Ctrl+A" << "34" + paragraphSeparator + "5" << "34|";
        QTest::newRow("line separator") << "txtURL" << "Ctrl+V" << "End" << "a" + lineSeparator + "b"
                                        << "http://www.example.com/pic/gallery1/a|";
        // The cut leaves an empty text, and the field stays as it was with its cursor at 3.
        // Removing the break instead of cutting there would give "imgx".
        QTest::newRow("a break first: nothing arrives") << "txtFPart1" << "Ctrl+V" << "End" << "\r\nx" << "img|";
        QTest::newRow("pad text") << "txtLeadingChar" << "Ctrl+V" << "Ctrl+A" << "7\r\n" << "7|";
        // The limit of 2 alone would not explain this result: dropping just the break would leave
        // "123", cut to "12". The cut at the break has to come first, leaving "1".
        QTest::newRow("pad width") << "txtLeadingCharCount" << "Ctrl+V" << "Ctrl+A" << "1\n23" << "1|";
        // clang-format on
    }

    void aLineBreakNeverReachesAField()
    {
        QFETCH(QString, name);
        QFETCH(QString, how);
        QFETCH(QString, keys);
        QFETCH(QString, arriving);
        QFETCH(QString, after);

        QTest::mouseClick(form()->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8)); // enables the pad fields
        auto* edit = fixture_->named<QLineEdit>(name);
        QVERIFY(edit != nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit);
        // Sets where the text will arrive: Ctrl+A makes it replace the old text, Home and End put
        // it before or behind. A value other than "Ctrl+A" and "Home" acts as End.
        if (keys == "Ctrl+A")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClick(QApplication::focusWidget(), keys == "Home" ? Qt::Key_Home : Qt::Key_End);

        if (how == "Ctrl+V" || how == "Shift+Insert") {
            QApplication::clipboard()->setText(arriving);
            if (how == "Ctrl+V")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == "drop") {
            // Dropped behind the field's text.
            QMimeData data;
            // The two events below keep a pointer to this object and do not own it, so it has to
            // outlive them both.
            data.setText(arriving);
            // Four pixels inside the right edge, at x 117 in a field 121 wide. The field's text is
            // short, so this point is beyond its end and the drop is appended.
            const QPointF at(edit->width() - 4, edit->height() / 2);
            // QApplication passes a drop on to the widget that accepted the drag enter before it,
            // so this event has to be sent first or the drop would reach nothing.
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(edit, &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(edit, &drop);
        } else {
            QInputMethodEvent commit;
            // A commit string is finished text from an input method. It comes in without key
            // presses or the clipboard, so handling those two alone would not catch a break in it.
            commit.setCommitString(arriving);
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
        }
        QCOMPARE(QApplication::focusWidget(), edit);
        // The "|" is a marker for the cursor and no part of the text, so the expected texts cannot
        // contain that character themselves.
        QCOMPARE(edit->text(), QString(after).remove(QLatin1Char('|')));
        // What precedes the marker is exactly the text before the cursor, so its index is the
        // cursor position: "12|" means 2.
        QCOMPARE(edit->cursorPosition(), after.indexOf(QLatin1Char('|')));
    }

    // The address of the next gallery, copied with its line end from a
    // terminal and pasted over the base address: every line of the run
    // begins with it, unbroken.
    void aPastedAddressGivesWholeLines()
    {
        QApplication::clipboard()->setText(QStringLiteral("http://www.example.com/pic/gallery2/\r\n"));
        QTest::mouseClick(form()->txtURL, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form()->txtURL);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), form()->txtURL);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the prefix
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the first number
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the suffix
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the last number, its text selected
        QCOMPARE(QApplication::focusWidget(), form()->txtFPart2_Ending);
        // Reaching a line edit with Tab selects its content, so "3" replaces "200". Were the text
        // not selected, the key would add to the old number and the run would be far longer.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));

        QTest::mouseClick(form()->btnStart, Qt::LeftButton);
        // Read straight after the click, without waiting, so the run must be finished by the time
        // mouseClick() returns. Prefix, first number and suffix are the initial "img", "1" and
        // "_qtr.jpg". Each line, the last one too, ends in CR LF.
        QCOMPARE(form()->RichEdit1->Text(),
                 std::string("http://www.example.com/pic/gallery2/img1_qtr.jpg\r\n"
                             "http://www.example.com/pic/gallery2/img2_qtr.jpg\r\n"
                             "http://www.example.com/pic/gallery2/img3_qtr.jpg\r\n"));
    }

    void stackingOrderOnThePanel()
    {
        // Qt draws a parent's children in the order of children(): later above earlier.
        QStringList stacking;
        // children() also lists objects that are not widgets, such as a layout, which would shift
        // the positions the slices below count on.
        for (QObject* child : form()->Panel1->children()) {
            if (child->isWidgetType()) stacking << NameOf(child);
        }
        // Labels and the bevel first (beneath everything), then the rest in this order.
        const QStringList beneath = stacking.mid(0, 4);
        // Compared as a set because the order of these four among themselves is left open; what
        // counts is that they precede the rest.
        QCOMPARE(QSet<QString>(beneath.begin(), beneath.end()),
                 (QSet<QString>{QStringLiteral("Label1"), QStringLiteral("Label2"), QStringLiteral("Label3"),
                                QStringLiteral("Bevel1")}));
        const QStringList above = stacking.mid(4);
        // Here the order is fixed. CheckBox1 must come before txtLeadingChar, which overlaps it,
        // and btnClose before btnStop, which shares its rectangle. Creating the controls in
        // another order, or calling raise() or lower(), changes this list.
        QCOMPARE(above, (QStringList{"txtFPart1", "txtFPart2_Begining", "txtFPart3", "txtFPart2_Ending",
                                     "CheckBox1", "txtLeadingChar", "txtLeadingCharCount", "txtURL",
                                     "btnStart", "btnSave", "btnClose", "ProgressBar1", "btnStop"}));
    }

    void aClickOnTheRightOfTheCheckBoxLandsInThePadField()
    {
        // The pad field covers x 336..358 of the check box's rectangle.
        QCOMPARE(form()->Panel1->childAt(340, 110), form()->txtLeadingChar);
        QCOMPARE(form()->Panel1->childAt(280, 110), form()->CheckBox1);
        // This point is in btnStop's rectangle too, and btnStop is higher in the stacking.
        // childAt() passes over hidden widgets, so btnClose is found as long as btnStop is not
        // shown.
        QCOMPARE(form()->Panel1->childAt(560, 100), form()->btnClose);
    }

    void onlyTheNumberFieldsHaveHints()
    {
        QCOMPARE(form()->txtFPart2_Begining->toolTip(), QStringLiteral("起始值"));
        QCOMPARE(form()->txtFPart2_Ending->toolTip(), QStringLiteral("结束值"));
        // Searches all levels, so menus and the inner parts of controls are checked as well. The
        // window is not its own child and gets a separate check at the end.
        const auto widgets = form()->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            if (widget == form()->txtFPart2_Begining || widget == form()->txtFPart2_Ending) continue;
            QVERIFY2(widget->toolTip().isEmpty(), qPrintable(NameOf(widget)));
        }
        QVERIFY(form()->toolTip().isEmpty());
    }

    void hintShownWhenThePointerRests_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint"); // empty: no tooltip

        // clang-format off
        QTest::newRow("txtFPart2_Begining") << "txtFPart2_Begining" << "起始值";
        QTest::newRow("txtFPart2_Ending") << "txtFPart2_Ending" << "结束值";
        QTest::newRow("txtURL") << "txtURL" << "";
        QTest::newRow("CheckBox1") << "CheckBox1" << "";
        QTest::newRow("btnStart") << "btnStart" << "";
        QTest::newRow("Label1") << "Label1" << "";
        // clang-format on
    }

    void hintShownWhenThePointerRests()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        // The tooltip is shared by the whole application and can outlast the window of the
        // previous row. It may also take a moment to go away, hence the polling.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        // What Qt sends when the pointer rests on a widget.
        QWidget* control = fixture_->named(name);
        const QPoint at(5, 5);
        QHelpEvent rest(QEvent::ToolTip, at, control->mapToGlobal(at));
        // A widget that does not handle this event lets it pass to its parent. The rows without a
        // hint therefore also depend on the panel and the window having none.
        QApplication::sendEvent(control, &rest);
        if (hint.isEmpty()) {
            // That something does not appear cannot be polled for: the condition would hold at
            // once, before a tooltip had any time to show. Hence a fixed wait first.
            QTest::qWait(50);
            QVERIFY(!QToolTip::isVisible());
        } else {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), hint);
            // Any key press hides it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QTRY_VERIFY(!QToolTip::isVisible());
        }
    }

    void windowFont()
    {
        // family() returns the name that was asked for, not the face found for it, so this holds
        // on a machine without MingLiu too. The glyph check at the end looks at the font really in
        // use.
        QCOMPARE(form()->font().family(), QStringLiteral("MingLiu"));
        // Set in pixels, so the text keeps its size at any screen resolution, as the fixed
        // rectangles of the controls require. A font set in points would return -1 here.
        QCOMPARE(form()->font().pixelSize(), 12);
        QVERIFY(!form()->font().bold());
        QVERIFY(!form()->font().italic());
        // Every control uses the window's font.
        for (QWidget* control : panelControls()) QCOMPARE(control->font(), form()->font());
        QCOMPARE(form()->RichEdit1->font(), form()->font());
        // Where MingLiu is missing, a face with Chinese glyphs stands in.
        const QFontMetrics metrics(form()->font());
        QVERIFY(metrics.inFont(QChar(0x4E3B))); // 主
    }

    void menuBarEntries()
    {
        const QList<QAction*> top = form()->MainMenu1->actions();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]->text(), QStringLiteral("文件(&F)"));
        QCOMPARE(top[0]->menu(), form()->File1);
        QCOMPARE(top[1]->text(), QStringLiteral("帮助(&H)"));
        QCOMPARE(top[1]->menu(), form()->Help1);
        QCOMPARE(form()->menuBar(), form()->MainMenu1);
    }

    void menuEntries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("captions"); // "-" is a separator
        // Runs parallel to `captions`, with "" for an entry without a shortcut. Both lists need
        // the same length, as menuEntries() uses one index for both.
        QTest::addColumn<QStringList>("shortcuts");

        QTest::newRow("File") << "File1" << QStringList{"开始(&S)", "保存(&S)", "-", "退出(&X)"}
                              << QStringList{"", "", "", ""};
        QTest::newRow("Help") << "Help1" << QStringList{"指南", "-", "汉化:Orvik", "主页", "关于"}
                              << QStringList{"", "", "", "", ""};
        QTest::newRow("pop-up") << "PopupMenu1" << QStringList{"复制(&C)", "全选(&A)", "-", "清除(&L)"}
                                << QStringList{"Ctrl+C", "Ctrl+A", "", ""};
    }

    void menuEntries()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, shortcuts);

        auto* entries = fixture_->named<QMenu>(menu);
        QVERIFY(entries != nullptr);
        const QList<QAction*> actions = entries->actions();
        // QCOMPARE leaves the function when it fails, so the loop below never indexes `captions`
        // beyond its end.
        QCOMPARE(actions.size(), captions.size());
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QAction* action = actions[i];
            QCOMPARE(action->isSeparator() ? QStringLiteral("-") : action->text(), captions[i]);
            // NativeText is the spelling the platform shows to the user, so the "Ctrl+C" in the
            // table holds for Windows and Linux but not for macOS.
            QCOMPARE(action->shortcut().toString(QKeySequence::NativeText), shortcuts[i]);
            QVERIFY(action->isEnabled());
            QVERIFY(action->isVisible());
            if (!shortcuts[i].isEmpty()) {
                QVERIFY(action->isShortcutVisibleInContextMenu());
                // With this context a shortcut fires only while a widget that holds the action has
                // the focus. With a wider one, Ctrl+A and Ctrl+C pressed in a text field could be
                // claimed by the pane's entries.
                QCOMPARE(action->shortcutContext(), Qt::WidgetShortcut);
            }
        }
    }

    void menuMembersAreTheEntries()
    {
        const QList<QAction*> file = form()->File1->actions();
        // Compares the pointers, where menuEntries() compares captions: each member must be the
        // very action in the menu, at this position. A new entry has to be added in both tests.
        QCOMPARE(file, (QList<QAction*>{form()->Start1, form()->Save1, form()->N2, form()->Exit1}));
        const QList<QAction*> help = form()->Help1->actions();
        QCOMPARE(help, (QList<QAction*>{form()->Manual1, form()->N3, form()->Kelvash1, form()->HomePage1,
                                        form()->About1}));
        const QList<QAction*> popup = form()->PopupMenu1->actions();
        QCOMPARE(popup, (QList<QAction*>{form()->Copy1, form()->SelectAll1, form()->N1, form()->Clear1}));
        // The pane's context menu offers the same entries.
        QCOMPARE(form()->RichEdit1->contextMenuPolicy(), Qt::ActionsContextMenu);
        // Under ActionsContextMenu Qt builds the menu from the pane's own actions() and does not
        // consult PopupMenu1. The two lists must therefore be kept the same, in order as well.
        QCOMPARE(form()->RichEdit1->actions(), popup);
    }

    void centredPosition_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");

        // Half of what the window of 651 x 432 leaves free: (1024 - 651) / 2 = 186.5, rounded down
        // to 186, and (768 - 432) / 2 = 168.
        QTest::newRow("1024x768") << QSize(1024, 768) << 186 << 168;
        QTest::newRow("1280x1024") << QSize(1280, 1024) << 314 << 296;
        QTest::newRow("odd difference rounds down") << QSize(1024, 767) << 186 << 167;
        QTest::newRow("exact fit") << QSize(651, 432) << 0 << 0;
        // The difference is 640 - 651 = -11, and the position is held at 0 and not moved to -5, so
        // the window's left edge stays on the screen. The height is worked out separately and
        // still gives 168.
        QTest::newRow("narrower than the window") << QSize(640, 768) << 0 << 168;
        QTest::newRow("lower than the window") << QSize(1024, 400) << 186 << 0;
        QTest::newRow("smaller both ways") << QSize(320, 240) << 0 << 0;
        // A difference of -1 both ways: halving and rounding down without the limit at 0 would
        // give -1.
        QTest::newRow("one short of the window") << QSize(650, 431) << 0 << 0;
    }

    void centredPosition()
    {
        QFETCH(QSize, screen);
        QFETCH(int, x);
        QFETCH(int, y);
        const QPoint at = platform::CentredPosition(screen, QSize(651, 432));
        QCOMPARE(at.x(), x);
        QCOMPARE(at.y(), y);
    }

    // Once shown, the window stands centred by the frame it really has (the
    // offscreen platform draws one of 2 pixels), not by the designed one.
    void windowIsCentredOnItsScreen()
    {
        const QSize screen = form()->screen()->size();
        const QRect frame = form()->frameGeometry();
        // Guards the next comparison: if the real frame had the designed size, centring by either
        // would give the same point and the test could not tell them apart. With 2-pixel sides the
        // width is 643 + 4 = 647.
        QVERIFY(frame.size() != QSize(651, 432));
        QCOMPARE(frame.topLeft(), platform::CentredPosition(screen, frame.size()));
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include has to follow the
// class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code from there, and
// that code needs the full definition.
QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
