// The results pane in the window: putting a list into it and its limits,
// the update bracket, the keys it keeps, its shortcuts and pop-up menu, the
// clipboard, and the selection shown only while it has the focus.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "platform/ResultsPane.h"
#include "tests/support/FormFixture.h"

using testing_support::FormFixture;

namespace {

// Both messages are compared in full with the what() text of the exception, so a change of wording
// in the pane has to be made here too.
constexpr char kLongLine[] = "Format result longer than 4096 characters";
constexpr char kOutOfCapacity[] = "RichEdit line insertion error";

// Counts pieces, not bytes: 1365 times the three-byte "字" gives 4095 bytes. A count of 0 gives an
// empty string.
std::string Repeat(const std::string& piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

// A line of the longest length an assignment takes, with its CR LF: 4,096
// bytes, so that 16 of them fill the pane exactly.
std::string FullLine(char c)
{
    std::string line(4094, c);
    line += "\r\n";
    return line;
}

// The default fields' list from 1 to `last`, made the plain way.
std::string DefaultList(TForm1* form, int last)
{
    // The fields are read at the time of the call, so a list made before a field changes differs
    // from one made after. A `last` below 1 gives an empty list.
    const std::string prefix = (form->txtURL->text() + form->txtFPart1->text()).toStdString();
    const std::string suffix = form->txtFPart3->text().toStdString();
    std::string text;
    for (int n = 1; n <= last; ++n)
        text.append(prefix).append(std::to_string(n)).append(suffix).append("\r\n");
    return text;
}

// What a pop-up menu looked like while it was open.
struct MenuSeen {
    bool opened = false;
    // Kept to compare addresses once the menu is closed; OpenMenu does not own the menu.
    QMenu* menu = nullptr;
    QList<QAction*> actions;
    // Also false when an entry is checked. It means something only if `opened` is true, since the
    // default is false as well.
    bool allEnabledAndVisible = false;
    QPoint position;
};

// Runs `open`, which may open a pop-up menu and returns once it is closed;
// the menu is looked at (and `whileOpen` run) while it is open, then it is
// closed, or chosen from with `letter` when one is given.
MenuSeen OpenMenu(const std::function<void()>& open, Qt::Key letter = Qt::Key_unknown,
                  const std::function<void()>& whileOpen = {})
{
    MenuSeen seen;
    QTimer timer;
    timer.setInterval(10);
    // An open menu can hold `open` in its own event loop, so the look at it has to come from a
    // timer that fires inside that loop. Ticks before the menu is there return early and the next
    // one tries again. The lambda refers to locals of OpenMenu, which is fine because the timer
    // dies with them on return.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        // Stopped before `whileOpen` runs: that may process events for longer than the 10 ms
        // interval, as the 20 ms wait in `picture` does, and a further tick would enter this
        // lambda again.
        timer.stop();
        seen.opened = true;
        seen.menu = menu;
        seen.actions = menu->actions();
        seen.allEnabledAndVisible = true;
        for (QAction* action : seen.actions) {
            if (!action->isEnabled() || !action->isVisible() || action->isChecked())
                seen.allEnabledAndVisible = false;
        }
        seen.position = menu->pos();
        if (whileOpen) whileOpen();
        // Either branch ends the menu, which lets a blocked `open` return. Everything in `seen`
        // has been read by then.
        if (letter != Qt::Key_unknown)
            QTest::keyClick(menu, letter);
        else
            menu->close();
    });
    // Has to start before `open`, which may not come back until the tick has closed the menu.
    timer.start();
    open();
    QTest::qWait(50); // a menu that would open late would still be seen
    return seen;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    // The viewport is the widget to pass for the pane, because a scroll area draws its contents
    // there and not on itself. Qt drops the filter when the counter is destroyed, so a counter
    // local to a test needs no removal.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

    /// Lets the paints already due happen, however late a busy machine
    /// makes them, and starts counting afresh: none for 200 ms.
    void Settle()
    {
        // Waits in rounds of 200 ms until one passes with no paint. If two paints come in the
        // first round, `count` goes from 0 to 2 and a second round is needed. A widget that
        // repaints more often than every 200 ms would keep this from returning.
        int seen = 0;
        do {
            seen = count;
            QTest::qWait(200);
        } while (count != seen);
        count = 0;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        // Lets the event go on to the widget. Returning true would swallow the paint, and the test
        // would change what it measures.
        return false;
    }
};

} // namespace

// Qt Test calls init and cleanup around every test function and every data row, so each starts
// with a new form and pane. The clipboard outlives them, which is why tests that expect it
// untouched first put a known text there.
class PaneTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormFixture> fixture_;
    // The form and the pane belong to the fixture, so these pointers hold only between init and
    // cleanup.
    TForm1* form() const { return fixture_->form(); }
    platform::ResultsPane* pane() const { return fixture_->form()->RichEdit1; }

    // Assigns `text` and returns the error message it raised, or "".
    std::string Assign(const std::string& text)
    {
        // Catching here lets a test go on after a refused assignment and check which lines it left
        // in the pane.
        try {
            pane()->AssignLines(text);
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

private slots:
    void init() { fixture_ = std::make_unique<FormFixture>(); }
    void cleanup() { fixture_.reset(); }

    void assignLines_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("shown");
        QTest::addColumn<std::string>("error");

        QTest::newRow("list of a run")
            << std::string("a\r\nb\r\n") << std::string("a\r\nb\r\n") << std::string();
        QTest::newRow("last line without a break")
            << std::string("a\r\nb") << std::string("a\r\nb\r\n") << std::string();
        QTest::newRow("lone CR and lone LF end lines")
            << std::string("a\rb\nc\r\nd") << std::string("a\r\nb\r\nc\r\nd\r\n") << std::string();
        // The LF ends "a" and the CR then ends an empty line; only CR followed by LF is one break.
        QTest::newRow("LF then CR are two breaks")
            << std::string("a\n\rb") << std::string("a\r\n\r\nb\r\n") << std::string();
        QTest::newRow("empty text has no line") << std::string() << std::string() << std::string();
        QTest::newRow("a break alone is one empty line")
            << std::string("\r\n") << std::string("\r\n") << std::string();
        QTest::newRow("empty lines are kept")
            << std::string("\r\n\nx") << std::string("\r\n\r\nx\r\n") << std::string();
        // TextSize is checked against the byte count too: three characters of three bytes and a
        // break make 11, not 5.
        QTest::newRow("8-bit text as it is")
            << std::string("图片一\r\n") << std::string("图片一\r\n") << std::string();

        // The line limit counts bytes of the 8-bit text.
        QTest::newRow("line of 4094 bytes") << FullLine('x') << FullLine('x') << std::string();
        // The line before the long one stays, while the one after it is never reached, although
        // "b" itself is short enough.
        QTest::newRow("line of 4095 bytes") << "a\r\n" + std::string(4095, 'x') + "\r\nb\r\n"
                                            << std::string("a\r\n") << std::string(kLongLine);
        // 1365 * 3 = 4095 bytes, one over the 4094 allowed. Counted in characters, the line would
        // pass. It is refused although the text has no break of its own.
        QTest::newRow("line of 1365 three-byte characters")
            << Repeat("字", 1365) << std::string() << std::string(kLongLine);
        QTest::newRow("long first line leaves the pane empty")
            << std::string(5000, 'x').append("\r\nb\r\n") << std::string() << std::string(kLongLine);

        // The capacity counts every line break as two bytes.
        QTest::newRow("exactly 65536 bytes")
            << Repeat(FullLine('x'), 16) << Repeat(FullLine('x'), 16) << std::string();
        QTest::newRow("one line more")
            << Repeat(FullLine('x'), 16) + "y" << Repeat(FullLine('x'), 16) << std::string(kOutOfCapacity);
        // After "a" and 15 full lines, 3 + 61440 = 61443 bytes are used and 4093 are free. The
        // last line needs 4096, and no part of it goes in.
        QTest::newRow("a line that does not fit is left out whole")
            << "a\r\n" + Repeat(FullLine('x'), 16) << "a\r\n" + Repeat(FullLine('x'), 15)
            << std::string(kOutOfCapacity);
        QTest::newRow("an empty line still takes its break")
            << Repeat(FullLine('x'), 16) + "\r\n"
            << Repeat(FullLine('x'), 16) << std::string(kOutOfCapacity);
        // The last line breaks both limits at once; the message shows which one is tested first.
        QTest::newRow("length is refused before room") << Repeat(FullLine('x'), 16) + std::string(5000, 'y')
                                                       << Repeat(FullLine('x'), 16) << std::string(kLongLine);
    }

    void assignLines()
    {
        QFETCH(std::string, text);
        QFETCH(std::string, shown);
        QFETCH(std::string, error);

        // Old contents show that an assignment replaces and does not append, even when its first
        // line is refused and the pane ends up empty.
        pane()->setPlainText(QStringLiteral("typed before"));
        QCOMPARE(Assign(text), error);
        QCOMPARE(pane()->Text(), shown);
        QCOMPARE(pane()->TextSize(), shown.size());
        // The insertion point stands behind the last CR LF, nothing selected.
        const QTextCursor cursor = pane()->textCursor();
        QVERIFY(!cursor.hasSelection());
        QVERIFY(cursor.atEnd());
    }

    void defaultListFrom1To2000IsCutAtTheCapacity()
    {
        const std::string list = DefaultList(form(), 2000);
        QCOMPARE(Assign(list), std::string(kOutOfCapacity));

        // The whole lines that fit, and not a byte of the next one.
        std::size_t fits = 0;
        // `end` is the index of a CR, so `end + 2` is the size of the list up to and including
        // that line. With a first line of 40 bytes, `end` is 38 and `fits` becomes 40. The loop
        // stops at the first line that would pass 65536.
        for (std::size_t end = list.find("\r\n"); end != std::string::npos && end + 2 <= 65536;
             end = list.find("\r\n", end + 2)) {
            fits = end + 2;
        }
        QCOMPARE(pane()->Text(), list.substr(0, fits));
        QVERIFY(list.size() > 65536);
        // Shows that the cut does not come early: less than one line may stay unused. The 60
        // stands for the longest default line, so longer default fields would need a larger
        // number.
        QVERIFY(fits > 65536 - 60);
    }

    void updateBracketPaintsOnceWhenClosed()
    {
        pane()->AssignLines("first\r\n");
        // A focused pane's blinking caret repaints a sliver of its own every
        // half second; with the focus elsewhere only the bracket's paints count.
        form()->txtURL->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return form()->txtURL->hasFocus(); }));
        PaintCounter paints(pane()->viewport());
        paints.Settle();

        // Opened twice to show that brackets nest: after the first EndUpdate one is still open,
        // and the three changes made inside must not have painted.
        pane()->BeginUpdate();
        pane()->BeginUpdate();
        pane()->AssignLines(DefaultList(form(), 1000));
        pane()->clear();
        pane()->AssignLines(DefaultList(form(), 1000));
        pane()->EndUpdate();
        QTest::qWait(100);
        QCOMPARE(paints.count, 0); // still open: the inner close does not paint

        pane()->EndUpdate();
        QVERIFY(QTest::qWaitFor([&] { return paints.count > 0; }, 2000));
        // The wait above ends at the first paint; this one leaves time for a second, which would
        // make the count below fail.
        QTest::qWait(100);
        QCOMPARE(paints.count, 1);
        QVERIFY(!pane()->Updating());
    }

    void updateBracketClosedAfterAFailedAssignment()
    {
        PaintCounter paints(pane()->viewport());
        paints.Settle();
        pane()->BeginUpdate();
        // The refusal comes between BeginUpdate and EndUpdate. It must neither end the bracket
        // early nor stop the later close from painting and turning updates on again.
        QCOMPARE(Assign(std::string(5000, 'x')), std::string(kLongLine));
        QTest::qWait(50);
        QCOMPARE(paints.count, 0);
        pane()->EndUpdate();
        QVERIFY(QTest::qWaitFor([&] { return paints.count > 0; }, 2000));
        QVERIFY(pane()->updatesEnabled());
    }

    void selectionIsDrawnOnlyWithTheFocus()
    {
        pane()->AssignLines("first line\r\nsecond line\r\n");
        // The short wait lets focus changes and paints already due be handled, so that the picture
        // shows the settled state.
        auto picture = [&] {
            QTest::qWait(20);
            return pane()->viewport()->grab().toImage();
        };

        form()->txtURL->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return form()->txtURL->hasFocus(); }));
        const QImage plain = picture();
        pane()->selectAll();
        const QImage selectedUnfocused = picture();
        QCOMPARE(selectedUnfocused, plain);

        pane()->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return pane()->hasFocus(); }));
        // The selection was made while the field had the focus. Finding it here proves that the
        // equal pictures above came from hiding it, not from having none.
        QVERIFY(pane()->textCursor().hasSelection());
        const QImage selected = picture();
        QVERIFY(selected != plain);

        // The pane's pop-up menu takes the focus while it is open; the
        // selection it acts on stays in sight.
        QImage withMenuOpen;
        OpenMenu([&] { QTest::keyClick(pane(), Qt::Key_Menu); }, Qt::Key_unknown,
                 [&] { withMenuOpen = picture(); });
        // The picture is taken only if the menu opens, so a null image means that it never did.
        // Without this check a null image would pass as different from `plain`.
        QVERIFY(!withMenuOpen.isNull());
        QVERIFY(withMenuOpen != plain);

        form()->txtURL->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return form()->txtURL->hasFocus(); }));
        QCOMPARE(picture(), plain);
    }

    void selectAllThenCopyTakesTheWholeList()
    {
        const std::string list = DefaultList(form(), 20);
        pane()->AssignLines(list);
        pane()->setFocus();
        QTest::keyClick(pane(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
        // The text must match to the last byte, including the CR LF behind the final line.
        QCOMPARE(QApplication::clipboard()->text().toStdString(), list);
        QCOMPARE(pane()->Text(), list);
    }

    void shortcutsInAnEditFieldStayWithTheField()
    {
        pane()->AssignLines("pane line\r\n");
        // A known text that differs from the field's, so that a copy which never happened is
        // noticed.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        form()->txtURL->setFocus();
        QTest::keyClick(form()->txtURL, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(form()->txtURL->selectedText(), form()->txtURL->text());
        QTest::keyClick(form()->txtURL, Qt::Key_C, Qt::ControlModifier);

        QCOMPARE(QApplication::clipboard()->text(), form()->txtURL->text());
        QVERIFY(!pane()->textCursor().hasSelection());
        QCOMPARE(pane()->Text(), std::string("pane line\r\n"));
    }

    void copySelectionWithCrLf_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Copy entry") << "copy";
        QTest::newRow("Ctrl+X, the pane's own cut") << "cut";
        QTest::newRow("Ctrl+Insert, the pane's own copy") << "ctrl+insert";
    }

    void copySelectionWithCrLf()
    {
        QFETCH(QString, how);
        pane()->AssignLines("one\r\ntwo\r\nthree\r\n");
        pane()->setFocus();
        QTextCursor cursor = pane()->textCursor();
        cursor.setPosition(1);
        // The document counts a line break as one character, so positions 1 to 9 span 8
        // characters. On the clipboard both breaks become CR LF, which makes 10.
        cursor.setPosition(9, QTextCursor::KeepAnchor); // "ne\ntwo\nt"
        pane()->setTextCursor(cursor);
        if (how == "copy")
            form()->Copy1->trigger();
        else if (how == "cut")
            QTest::keyClick(pane(), Qt::Key_X, Qt::ControlModifier);
        else
            QTest::keyClick(pane(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ne\r\ntwo\r\nt"));
    }

    void copyWithNothingSelectedLeavesTheClipboard()
    {
        pane()->AssignLines("one\r\n");
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        pane()->setFocus();
        QTest::keyClick(pane(), Qt::Key_C, Qt::ControlModifier);
        form()->Copy1->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void clearEmptiesThePaneOnly()
    {
        pane()->AssignLines("one\r\ntwo\r\n");
        // Selected text makes the clipboard check count: clearing must not work like a cut, which
        // would replace "kept".
        pane()->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        form()->Clear1->trigger();
        QCOMPARE(pane()->Text(), std::string());
        QVERIFY(!pane()->textCursor().hasSelection());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    void popupMenu_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("withText");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("windowMenu");

        // The entries must be enabled here too, with nothing to copy or clear.
        QTest::newRow("right button, empty pane") << "right button" << false << true << false;
        QTest::newRow("right button, with a list") << "right button" << true << true << false;
        QTest::newRow("menu key") << "menu key" << true << true << false;
        QTest::newRow("menu key with Shift") << "shift menu key" << true << false << false;
        QTest::newRow("Shift+F10") << "Shift+F10" << true << true << false;
        QTest::newRow("F10 alone") << "F10" << true << false << false;
        QTest::newRow("Ctrl+Shift+F10") << "Ctrl+Shift+F10" << true << false << false;
        // In these rows the pane is given the form's menu and must open that very object. The
        // other rows compare the entries, not the menu.
        QTest::newRow("right button, PopupMenu1 itself") << "right button" << true << true << true;
        QTest::newRow("menu key, PopupMenu1 itself") << "menu key" << true << true << true;
    }

    void popupMenu()
    {
        QFETCH(QString, how);
        QFETCH(bool, withText);
        QFETCH(bool, opens);
        QFETCH(bool, windowMenu);

        if (windowMenu) pane()->SetPopupMenu(form()->PopupMenu1);
        if (withText) pane()->AssignLines("one\r\ntwo\r\n");
        pane()->setFocus();
        const QPoint click(40, 25);
        QPoint expected;
        MenuSeen seen;
        if (how == QLatin1String("right button")) {
            // The mouse opens the menu at the click, measured from the viewport; the keys open it
            // at the top left corner of the pane itself.
            expected = pane()->viewport()->mapToGlobal(click);
            seen = OpenMenu([&] { QTest::mouseClick(pane()->viewport(), Qt::RightButton, {}, click); });
        } else {
            expected = pane()->mapToGlobal(QPoint(0, 0));
            const Qt::Key key = how.endsWith(QLatin1String("F10")) ? Qt::Key_F10 : Qt::Key_Menu;
            Qt::KeyboardModifiers held;
            if (how.contains(QLatin1String("Ctrl"))) held |= Qt::ControlModifier;
            // Case is ignored because one row spells it "shift menu key".
            if (how.contains(QLatin1String("Shift"), Qt::CaseInsensitive)) held |= Qt::ShiftModifier;
            QCOMPARE(QApplication::focusWidget(), pane());
            seen = OpenMenu([&] { QTest::keyClick(QApplication::focusWidget(), key, held); });
        }

        QCOMPARE(seen.opened, opens);
        // The other fields of `seen` are filled only when a menu opened.
        if (!opens) return;
        if (windowMenu) QCOMPARE(seen.menu, form()->PopupMenu1);
        QCOMPARE(seen.actions,
                 (QList<QAction*>{form()->Copy1, form()->SelectAll1, form()->N1, form()->Clear1}));
        QVERIFY(form()->N1->isSeparator());
        QVERIFY(seen.allEnabledAndVisible);
        QCOMPARE(seen.position, expected);
        QCOMPARE(pane()->Text(), std::string(withText ? "one\r\ntwo\r\n" : ""));
    }

    void popupEntriesByTheirLetters()
    {
        pane()->AssignLines("one\r\ntwo\r\n");
        pane()->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("before"));

        // The three steps build on each other: A selects everything, C copies that selection, and
        // L clears the pane. Every letter goes to the open menu, not to the pane, where it would
        // be typed.
        OpenMenu([&] { QTest::keyClick(pane(), Qt::Key_Menu); }, Qt::Key_A);
        QVERIFY(pane()->textCursor().hasSelection());
        OpenMenu([&] { QTest::keyClick(pane(), Qt::Key_Menu); }, Qt::Key_C);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\r\ntwo\r\n"));
        OpenMenu([&] { QTest::keyClick(pane(), Qt::Key_Menu); }, Qt::Key_L);
        QCOMPARE(pane()->Text(), std::string());
    }

    void enterAndEscStayInThePane()
    {
        form()->btnStop->show(); // as during a run, when Esc would press it
        pane()->setFocus();
        QSignalSpy started(form()->btnStart, &QPushButton::clicked);
        QSignalSpy stopped(form()->btnStop, &QPushButton::clicked);

        QTest::keyClicks(pane(), QStringLiteral("ab"));
        QTest::keyClick(pane(), Qt::Key_Return);
        QTest::keyClick(pane(), Qt::Key_Escape);
        QTest::keyClicks(pane(), QStringLiteral("cd"));
        QTest::keyClick(pane(), Qt::Key_Enter, Qt::KeypadModifier);

        // Return and the keypad's Enter each add a break, and Esc adds nothing. The same keys must
        // not reach the Start and Stop buttons, as the two spies confirm.
        QCOMPARE(pane()->Text(), std::string("ab\r\ncd\r\n"));
        QCOMPARE(started.count(), 0);
        QCOMPARE(stopped.count(), 0);
        QVERIFY(pane()->hasFocus());
    }

    void typingStopsAtTheCapacity_data()
    {
        // `input` is "key x", "enter", or "paste " followed by the text to paste; `room` is the
        // number of bytes left free beforehand.
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("room");
        QTest::addColumn<std::string>("added");

        QTest::newRow("a key into a full pane") << "key x" << 0 << std::string();
        QTest::newRow("Enter into a full pane") << "enter" << 0 << std::string();
        QTest::newRow("Enter needs two bytes") << "enter" << 1 << std::string();
        QTest::newRow("Enter with two bytes free") << "enter" << 2 << std::string("\r\n");
        QTest::newRow("a key with one byte free") << "key x" << 1 << std::string("x");
        QTest::newRow("paste cut to what fits") << "paste abc" << 2 << std::string("ab");
        // "a" takes one byte, and the one left cannot hold CR LF. The paste ends there: "b" would
        // fit but is not pulled forward.
        QTest::newRow("paste keeps CR LF whole") << "paste a\r\nb" << 2 << std::string("a");
        // One character takes three of the five bytes; the two left over stay unused because half
        // a character is never put in.
        QTest::newRow("paste cut at a whole character") << "paste 字字" << 5 << std::string("字");
    }

    void typingStopsAtTheCapacity()
    {
        QFETCH(QString, input);
        QFETCH(int, room);
        QFETCH(std::string, added);

        // Fill the pane to `room` bytes short of its capacity, the last line
        // without a break, and put the cursor at its end.
        const std::size_t free = static_cast<std::size_t>(room);
        // 15 * 4096 + 4096 - `free` gives the wanted size: with `room` 2, 61440 + 4094 = 65534.
        // AssignLines could not do this, as it ends the last line with a break and refuses lines
        // over 4094 bytes.
        pane()->setPlainText(
            QString::fromStdString(Repeat(FullLine('x'), 15) + std::string(4096 - free, 'z')));
        pane()->moveCursor(QTextCursor::End);
        QCOMPARE(pane()->TextSize(), 65536 - free);
        const std::string before = pane()->Text();
        pane()->setFocus();

        if (input == QLatin1String("key x")) {
            QTest::keyClick(pane(), Qt::Key_X);
        } else if (input == QLatin1String("enter")) {
            QTest::keyClick(pane(), Qt::Key_Return);
        } else {
            // Drops the six characters of "paste " and keeps the rest, line breaks included.
            QApplication::clipboard()->setText(input.mid(6));
            QTest::keyClick(pane(), Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(pane()->Text(), before + added);
        QVERIFY(pane()->TextSize() <= 65536);
    }

    void typingIntoASelectionCountsWhatItReplaces()
    {
        pane()->AssignLines(Repeat(FullLine('x'), 16));
        QTextCursor cursor = pane()->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        pane()->setTextCursor(cursor);
        pane()->setFocus();
        // The size goes from 65536 to 65534 with "a", which replaces three bytes by one, then back
        // to 65536 with "b" and "c". The fourth character is therefore still an "x".
        QTest::keyClicks(pane(), QStringLiteral("abcd")); // "abc" replaces three bytes; "d" has no room
        QCOMPARE(pane()->Text().substr(0, 4), std::string("abcx"));
        QCOMPARE(pane()->TextSize(), std::size_t{65536});
    }
};

// Supplies main with a QApplication, which the widgets need. The include after it brings in the
// moc code for a Q_OBJECT class defined in a .cpp file; without it the program would not link.
QTEST_MAIN(PaneTest)
#include "PaneTest.moc"
