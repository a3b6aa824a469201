// The Help menu: what reaches the desktop's "open" request, the missing-manual
// box, the About box, and the manual path rule. The entries are triggered
// through their real menu actions; the shell requests are recorded instead of
// being carried out.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Version.h"
#include "platform/Application.h"
#include "platform/FilePaths.h"
#include "platform/ProgressBar.h"
#include "platform/ResultsPane.h"
#include "platform/Shell.h"
#include "tests/support/Files.h"
#include "tests/support/FormFixture.h"
#include "tests/support/Waiting.h"
#include "ui/HomePage.h"

using testing_support::FormFixture;
using testing_support::WhenModalOpens;

namespace {

// Records every shell request while it is installed.
class RecordingShell final : public platform::ShellRequests {
public:
    // The member order matters: `requests` is declared before `previous_`, so the vector already
    // exists when this object is installed. The call returns the receiver it replaces, and the
    // destructor puts that one back. Recorders must therefore end in the reverse order of their
    // creation.
    RecordingShell() : previous_(platform::SetShellRequests(this)) {}
    ~RecordingShell() override { platform::SetShellRequests(previous_); }
    // A copy would put the previous receiver back a second time when it is destroyed, so copying
    // is ruled out.
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    // Keeps the request and returns at once, so the vector's order is the order of the calls and
    // nothing reaches the desktop.
    void Open(const platform::ShellRequest& request) override { requests.push_back(request); }

    std::vector<platform::ShellRequest> requests;

private:
    platform::ShellRequests* previous_;
};

// What may stand at "readme.txt" beside the running test program, which is
// where Help > 指南 looks.
enum class ManualEntry { None, File, LinkToFile, Folder, DanglingLink };

// Puts the chosen entry beside the test program and removes it again. A
// leftover of an interrupted run is removed first.
class ManualBesideProgram {
public:
    // Needs a running application object, since the folder comes from applicationDirPath(). The
    // entry stays for the object's lifetime, so it has to be created before the menu action is
    // triggered.
    explicit ManualBesideProgram(ManualEntry entry)
    {
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(QCoreApplication::applicationDirPath().toStdString());
        path_ = folder / "readme.txt";
        target_ = folder / "HelpTest-manual-target.txt";
        // Has to come before the switch: create_symlink throws if something already stands at the
        // path, and the dangling link only dangles once an old target is gone.
        Remove();
        switch (entry) {
        case ManualEntry::None:
            break;
        case ManualEntry::File:
            WriteManual(path_);
            break;
        // The target is written first, so the link leads to a real file.
        case ManualEntry::LinkToFile:
            WriteManual(target_);
            fs::create_symlink(target_, path_);
            break;
        case ManualEntry::Folder:
            fs::create_directory(path_);
            break;
        // The same link as above but with no target behind it, as Remove() has just deleted it.
        case ManualEntry::DanglingLink:
            fs::create_symlink(target_, path_);
            break;
        }
    }
    ~ManualBesideProgram() { Remove(); }
    ManualBesideProgram(const ManualBesideProgram&) = delete;
    ManualBesideProgram& operator=(const ManualBesideProgram&) = delete;

private:
    static void WriteManual(const std::filesystem::path& path)
    {
        static_cast<void>(testing_support::WriteFile(QString::fromStdString(path.string()), "manual\n"));
    }
    // std::filesystem::remove deletes a link itself and not what it points to, so the target needs
    // its own call. A path with nothing there is no error, which lets every kind of entry share
    // this clean-up. The folder entry can go this way because it is left empty.
    void Remove()
    {
        std::filesystem::remove(path_);
        std::filesystem::remove(target_);
    }

    std::filesystem::path path_;
    std::filesystem::path target_;
};

// The manual path worked out here on its own: the folder of the test program
// and "/readme.txt".
std::string ExpectedManualPath()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath().toStdString() + "/readme.txt";
}

// The request a menu entry should make: the target in two of the texts, the third empty, show mode
// 1. The owner is read at the time of the call, so call this while the fixture's window exists.
platform::ShellRequest NormalRequestFor(const std::string& target)
{
    return {target, target, "", 1, platform::Application.MainForm()};
}

QString Printable(const platform::ShellRequest& r)
{
    // The three texts go in with one arg() call, so that a "%2" inside the first is not replaced
    // by the second.
    return QStringLiteral("file=\"%1\" parameters=\"%2\" directory=\"%3\" showMode=%4 owner=%5")
        .arg(QString::fromStdString(r.file), QString::fromStdString(r.parameters),
             QString::fromStdString(r.directory))
        .arg(r.showMode)
        .arg(reinterpret_cast<quintptr>(r.owner), 0, 16);
}

enum class CloseBy { Enter, Escape, Click };

// Closes a message box the way a user would. If the box is still open a
// second later, it is closed anyway (so the test ends) and `stillOpen` says so.
void CloseBox(QWidget* modal, CloseBy how, bool* stillOpen)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    // Anything other than a message box is closed directly, and `stillOpen` keeps its value.
    if (box == nullptr) {
        modal->close();
        return;
    }
    // The keys go to the box itself, which passes Return to its default button and Escape to its
    // escape button; a lone OK button serves as both.
    switch (how) {
    case CloseBy::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case CloseBy::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case CloseBy::Click:
        // first() must not be called on an empty list; a box without buttons is left to the timer
        // below.
        if (!box->buttons().isEmpty()) QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        break;
    }
    // The box may be destroyed before the second is over; the QPointer is null by then and nothing
    // happens. `stillOpen` is written only while the box is visible, when the test that owns the
    // variable is still waiting inside trigger() or the run.
    QTimer::singleShot(1000, qApp, [guard = QPointer<QMessageBox>(box), stillOpen] {
        if (guard && guard->isVisible()) {
            *stillOpen = true;
            // done() ends the box even where Qt would refuse close(), as it does for a message box
            // without an escape button.
            guard->done(0);
        }
    });
}

// What a shown message box holds, taken while it is open.
struct BoxSeen {
    // Check this first: the other defaults can match an expected value, as NoIcon does for the
    // missing-manual box, so a box that never opened could pass for a right one.
    bool opened = false;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QStringList buttons;
    bool modal = false;
};

// Copies the values out, because the box may be gone by the time the test compares them. For a
// widget that is not a message box, the icon, text and buttons keep their defaults.
void Record(QWidget* modal, BoxSeen* seen)
{
    seen->opened = true;
    seen->caption = modal->windowTitle();
    seen->modal = modal->isModal();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen->icon = box->icon();
        seen->text = box->text();
        for (QAbstractButton* button : box->buttons()) seen->buttons << button->text();
    }
}

} // namespace

// Lets the enums travel through addColumn and QFETCH, which store values as QVariant. The macro
// specialises a Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ManualEntry)
Q_DECLARE_METATYPE(CloseBy)

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    // No file is created for these rows: the rule works on the text of the path. What follows the
    // last slash is replaced, so dots in folder names do not matter, and "/quorvane" gives
    // "/readme.txt" with a single slash.
    void manualPathRule_data()
    {
        QTest::addColumn<QString>("exeName");
        QTest::addColumn<QString>("manual");
        QTest::newRow("in a folder") << "/opt/quorvane/quorvane"
                                     << "/opt/quorvane/readme.txt";
        QTest::newRow("in the root") << "/quorvane"
                                     << "/readme.txt";
        QTest::newRow("folder with Chinese name") << "/home/用户/工具/quorvane"
                                                  << "/home/用户/工具/readme.txt";
        QTest::newRow("folder name with dots") << "/opt/q.v1/bin.d/quorvane"
                                               << "/opt/q.v1/bin.d/readme.txt";
    }
    void manualPathRule()
    {
        QFETCH(QString, exeName);
        QFETCH(QString, manual);
        QCOMPARE(QString::fromStdString(platform::ManualPath(exeName.toStdString())), manual);
    }

    void manualPresentIsOpened_data()
    {
        QTest::addColumn<ManualEntry>("entry");
        QTest::newRow("file") << ManualEntry::File;
        QTest::newRow("link to a file") << ManualEntry::LinkToFile;
    }
    void manualPresentIsOpened()
    {
        QFETCH(ManualEntry, entry);
        FormFixture fixture;
        // Installed before the trigger, so that the request is recorded and does not open anything
        // on the desktop.
        RecordingShell shell;
        ManualBesideProgram manual(entry);

        fixture.form()->Manual1->trigger();

        // The count is compared before the first element is read: a failed QCOMPARE leaves the
        // function, so an empty vector is never indexed.
        QCOMPARE(shell.requests.size(), 1u);
        // For the link row too this is the path of readme.txt itself, not that of the file the
        // link leads to.
        const platform::ShellRequest expected = NormalRequestFor(ExpectedManualPath());
        QVERIFY2(shell.requests[0] == expected, qPrintable(Printable(shell.requests[0])));
        // The expected request takes its owner from MainForm(); this ties it to the fixture's
        // window, so two equal but wrong owners cannot pass.
        QCOMPARE(shell.requests[0].owner, fixture.form());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(fixture.errors().empty());
    }

    // A manual has to be a file, or a link that reaches one. A folder of that name exists and
    // still counts as missing.
    void manualMissingIsReported_data()
    {
        QTest::addColumn<ManualEntry>("entry");
        QTest::newRow("nothing there") << ManualEntry::None;
        QTest::newRow("a folder named readme.txt") << ManualEntry::Folder;
        QTest::newRow("a dangling link") << ManualEntry::DanglingLink;
    }
    void manualMissingIsReported()
    {
        QFETCH(ManualEntry, entry);
        FormFixture fixture;
        RecordingShell shell;
        ManualBesideProgram manual(entry);
        BoxSeen seen;
        bool stillOpen = false;
        // Set up before the trigger, which does not return until the box is closed. The box is
        // recorded first and closed after that.
        WhenModalOpens([&](QWidget* modal) { Record(modal, &seen); },
                       [&](QWidget* modal) { CloseBox(modal, CloseBy::Click, &stillOpen); });

        fixture.form()->Manual1->trigger();

        QVERIFY(seen.opened);
        QCOMPARE(seen.caption, QStringLiteral("Quorvane"));
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        // The message, an empty line, then the full path that was looked for.
        QCOMPARE(seen.text, QStringLiteral("文件未找到!\n\n") + QString::fromStdString(ExpectedManualPath()));
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(seen.modal);
        QVERIFY(!stillOpen);
        QVERIFY(shell.requests.empty());
        QVERIFY(fixture.errors().empty());
        QVERIFY(fixture.form()->isEnabled());
    }

    // Each text is cut on its own, at its first 255 bytes, even where that
    // splits a multi-byte character.
    void shellOpenCutsEachText_data()
    {
        // The columns hold bytes and not QString, because half a character would not survive a
        // conversion to QString and back.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("handedOn");
        const QByteArray chinese = QString(100, QChar(0x6C49)).toUtf8(); // 300 bytes, 3 per character
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("254 bytes") << QByteArray(254, 'a') << QByteArray(254, 'a');
        QTest::newRow("255 bytes") << QByteArray(255, 'a') << QByteArray(255, 'a');
        QTest::newRow("256 bytes") << QByteArray(256, 'a') << QByteArray(255, 'a');
        QTest::newRow("1000 bytes") << QByteArray(1000, 'a') << QByteArray(255, 'a');
        // The slash shifts the cut off a character boundary. 255 bytes are the slash and 254 more:
        // 84 whole characters (252 bytes) and 2 of the 3 bytes of the next. Without the slash the
        // cut would fall exactly after 85 characters.
        QTest::newRow("cut inside a character") << "/" + chinese << ("/" + chinese).left(255);
    }
    void shellOpenCutsEachText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, handedOn);
        FormFixture fixture;
        RecordingShell shell;
        const std::string shortText = "/tmp/short.txt";

        // The long text takes each of the three places in turn, with short texts in the other two.
        platform::ShellOpen(text.toStdString(), shortText, shortText, 1);
        platform::ShellOpen(shortText, text.toStdString(), shortText, 1);
        platform::ShellOpen(shortText, shortText, text.toStdString(), 1);

        QCOMPARE(shell.requests.size(), 3u);
        QCOMPARE(QByteArray::fromStdString(shell.requests[0].file), handedOn);
        QCOMPARE(QByteArray::fromStdString(shell.requests[1].parameters), handedOn);
        QCOMPARE(QByteArray::fromStdString(shell.requests[2].directory), handedOn);
        for (const platform::ShellRequest& request : shell.requests) {
            QCOMPARE(request.showMode, 1);
            QCOMPARE(request.owner, fixture.form());
        }
        // The short texts arrive whole beside a long one, so the limit applies to each text and
        // not to their sum.
        QCOMPARE(shell.requests[0].parameters, shortText);
        QCOMPARE(shell.requests[1].file, shortText);
        QCOMPARE(shell.requests[2].file, shortText);
    }

    void homePageEntriesMakeTheSameRequest()
    {
        FormFixture fixture;
        RecordingShell shell;

        fixture.form()->Kelvash1->trigger();
        fixture.form()->HomePage1->trigger();

        QCOMPARE(shell.requests.size(), 2u);
        // One expected value serves both entries; the requests are compared in the order in which
        // the entries were triggered.
        const platform::ShellRequest expected = NormalRequestFor(HomePageAddress);
        QVERIFY2(shell.requests[0] == expected, qPrintable(Printable(shell.requests[0])));
        QVERIFY2(shell.requests[1] == expected, qPrintable(Printable(shell.requests[1])));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void aboutBox_data()
    {
        QTest::addColumn<CloseBy>("closeBy");
        QTest::newRow("Enter") << CloseBy::Enter;
        QTest::newRow("Esc") << CloseBy::Escape;
        QTest::newRow("click on OK") << CloseBy::Click;
    }
    void aboutBox()
    {
        QFETCH(CloseBy, closeBy);
        FormFixture fixture;
        RecordingShell shell;
        BoxSeen seen;
        bool stillOpen = false;
        WhenModalOpens([&](QWidget* modal) { Record(modal, &seen); },
                       [&](QWidget* modal) { CloseBox(modal, closeBy, &stillOpen); });

        fixture.form()->About1->trigger();

        QVERIFY(seen.opened);
        QVERIFY2(!stillOpen, "the About box did not close");
        QCOMPARE(seen.caption, QStringLiteral("Information"));
        QCOMPARE(seen.icon, QMessageBox::Information);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(seen.modal);
        // split() keeps empty parts, so the blank second line counts, and a line break at the end
        // of the text would add a fifth item and fail the comparison. The blank at the end of the
        // third line is part of the expected text.
        const QStringList lines = seen.text.split(QLatin1Char('\n'));
        const QStringList expected{QStringLiteral("Quorvane ") + QString::fromUtf8(quorvane::kVersion),
                                   QString(), QStringLiteral("汉化：Orvik "),
                                   QString::fromUtf8(HomePageAddress)};
        QCOMPARE(lines, expected);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(shell.requests.empty());
        QVERIFY(fixture.errors().empty());
    }

    // Chosen while a run makes its lines, an entry's handler runs inside the
    // run's event handling: a box holds the run until it is closed, a shell
    // request returns at once. Either way the run then makes all its lines.
    void helpEntryDuringARun_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<ManualEntry>("manual");
        QTest::addColumn<bool>("opensBox");
        QTest::newRow("About") << "About1" << ManualEntry::None << true;
        QTest::newRow("manual missing") << "Manual1" << ManualEntry::None << true;
        QTest::newRow("manual present") << "Manual1" << ManualEntry::File << false;
        QTest::newRow("home page") << "HomePage1" << ManualEntry::None << false;
    }
    void helpEntryDuringARun()
    {
        QFETCH(QString, entry);
        QFETCH(ManualEntry, manual);
        QFETCH(bool, opensBox);
        FormFixture fixture;
        RecordingShell shell;
        ManualBesideProgram manualFile(manual);
        TForm1* form = fixture.form();
        auto* action = fixture.named<QAction>(entry);
        // With the first number left as the window has it, this makes a run of 20 lines, long
        // enough for an entry to be chosen in its midst.
        form->txtFPart2_Ending->setText("20");

        bool boxOpened = false;
        bool heldWhileOpen = false;
        bool stillOpen = false;
        if (opensBox) {
            WhenModalOpens(
                [&](QWidget*) {
                    boxOpened = true;
                    // The position is read, then events are pumped for 200 ms. An unchanged bar
                    // with Stop still visible means that the run is held, not that it has ended.
                    const int position = form->ProgressBar1->value();
                    QTest::qWait(200);
                    heldWhileOpen = form->ProgressBar1->value() == position && form->btnStop->isVisible();
                },
                [&](QWidget* modal) { CloseBox(modal, CloseBy::Enter, &stillOpen); });
        }
        bool chosen = false;
        bool runningWhenChosen = false;
        std::size_t requestsWhenHandlerReturned = 0;
        // An interval of 0 makes the timer fire whenever events are handled, so it gets its turn
        // inside the run's own event handling.
        QTimer during;
        during.setInterval(0);
        QObject::connect(&during, &QTimer::timeout, form, [&] {
            // Waits until the bar is shown and has reached 3, so the choice falls after the run
            // has begun. `chosen` is set before the trigger and keeps the entry from being chosen
            // twice.
            if (chosen || !form->ProgressBar1->isVisible() || form->ProgressBar1->value() < 3) return;
            chosen = true;
            runningWhenChosen = form->btnStop->isVisible();
            action->trigger();
            // Taken as soon as the handler returns and not after the run, to show that the request
            // was made at once and not put off.
            requestsWhenHandlerReturned = shell.requests.size();
        });
        during.start();

        // click() returns only when the whole run is over, so the timer has to be started before
        // it and the checks can follow without waiting.
        form->btnStart->click();
        during.stop();

        QVERIFY(chosen);
        QVERIFY(runningWhenChosen);
        QCOMPARE(boxOpened, opensBox);
        if (opensBox) {
            QVERIFY2(heldWhileOpen, "the run went on while the box was open");
            QVERIFY(!stillOpen);
        }
        QCOMPARE(requestsWhenHandlerReturned, opensBox ? 0u : 1u);
        const std::string text = form->RichEdit1->Text();
        // Each line ends in one line feed, so 20 of them mean that the run made all its lines
        // despite the interruption.
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 20);
        QVERIFY(!form->btnStop->isVisible());
        QVERIFY(fixture.errors().empty());
    }
};

// Creates the QApplication before the tests run; the windows and applicationDirPath() depend on
// it.
QTEST_MAIN(HelpTest)
#include "HelpTest.moc"
