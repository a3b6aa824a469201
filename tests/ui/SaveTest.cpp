// Save from the window: the bytes of the saved file, the dialog's memory,
// the failures and what they leave behind, and one round through the real
// Qt file dialog.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ResultsPane.h"
#include "platform/SaveDialog.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"
#include "tests/support/FormFixture.h"
#include "tests/support/ScriptedChooser.h"
#include "tests/support/Waiting.h"

using testing_support::Entries;
using testing_support::FileSizeLimit;
using testing_support::FormFixture;
using testing_support::ReadFile;
using testing_support::ScriptedChooser;
using testing_support::WhenShown;
using testing_support::WriteFile;

namespace {

// The names the file dialog's list shows.
QStringList ListedNames(QFileDialog* dialog)
{
    // The list is looked up by the object name Qt gives it in its own file dialog. The tests poll
    // this function while a folder loads, so a missing list or model gives an empty result and the
    // poll tries again.
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (list == nullptr || list->model() == nullptr) return names;
    // The model is a tree over the file system and the view's root index is the folder on show.
    // Counting rows under any other index would list a different folder.
    const QModelIndex root = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(root); ++row)
        names << list->model()->index(row, 0, root).data().toString();
    // Sorting makes the result independent of the view's order, so tests can compare it with fixed
    // lists. The order is by character code, which puts "README" before "notes.txt".
    names.sort();
    return names;
}

} // namespace

// Drives the window's Save with real clicks and checks the file, the collected error messages and
// the dialog's remembered choice. Most tests answer the dialog through a scripted chooser; the
// realDialog tests remove that chooser and operate Qt's dialog from callbacks. Qt Test runs the
// private slots in the order written, and a slot named with _data supplies the rows for the slot
// of the same name.
class SaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FormFixture> fixture_;
    // Shared with the form's SaveDialog, so a test can queue answers before a save and read
    // afterwards what the dialog was asked.
    std::shared_ptr<ScriptedChooser> chooser_;
    std::unique_ptr<QTemporaryDir> dir_;

    // The window belongs to the fixture, so this pointer is good only between init() and
    // cleanup().
    TForm1* form() const { return fixture_->form(); }
    // Builds a path and creates nothing. The name may contain a folder part, as in
    // "missing/list.txt".
    QString InDir(const QString& name) const { return dir_->filePath(name); }

    // Clicks Save with the dialog answering `fileName` (and filter entry), or
    // cancelling when `fileName` is empty.
    void Save(const QString& fileName, int filterIndex = 1)
    {
        // The answer has to be queued before the click, because the click runs the whole save:
        // when mouseClick returns, the dialog has been answered and the file written or the error
        // reported.
        if (fileName.isEmpty())
            chooser_->answers.push_back(std::nullopt);
        else
            chooser_->answers.push_back(platform::SaveDialogChoice{fileName, filterIndex});
        QTest::mouseClick(form()->btnSave, Qt::LeftButton);
    }

private slots:
    // Runs before every test function and again before every data row, so no window, dialog memory
    // or file carries over from one row to the next.
    void init()
    {
        fixture_ = std::make_unique<FormFixture>();
        chooser_ = std::make_shared<ScriptedChooser>();
        // The chooser must be in place before the first click. With no chooser a real dialog would
        // open and wait for a user.
        form()->SaveDialog1->SetChooser(chooser_);
        dir_ = std::make_unique<QTemporaryDir>();
        // A failed check in init() makes Qt Test leave out the test function, so no test writes to
        // a folder that was not created.
        QVERIFY(dir_->isValid());
    }

    void cleanup()
    {
        // The window goes before the folder, so it does not outlive the place its files were saved
        // to.
        fixture_.reset();
        dir_.reset();
    }

    void dialogSettingsAtStart()
    {
        platform::SaveDialog* dialog = form()->SaveDialog1;
        // The filter text alternates description and pattern, separated by bars, so four parts
        // make the two entries checked next.
        QCOMPARE(dialog->Filter(), QStringLiteral("文本文件  (*.txt)|*.txt|所有文件  (*.*)|*.*"));
        QCOMPARE(dialog->Filters(),
                 (QList<platform::FileFilter>{{QStringLiteral("文本文件  (*.txt)"), "*.txt"},
                                              {QStringLiteral("所有文件  (*.*)"), "*.*"}}));
        // Filter entries count from 1, so 1 is the text file entry. The combo box in realDialog()
        // counts from 0, which makes its index 1 the same entry as filter index 2.
        QCOMPARE(dialog->FilterIndex(), 1);
        QCOMPARE(dialog->FileName(), QString());
        QVERIFY(dialog->OverwritePrompt());
        QCOMPARE(dialog->Settings().defaultExt, QString());
        QCOMPARE(dialog->Settings().title, QString());
        QCOMPARE(dialog->Settings().initialDir, QString());
    }

    void savedBytes_data()
    {
        QTest::addColumn<std::string>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::string>("oldContent");

        const std::string example = "img1_qtr.jpg\r\nimg2_qtr.jpg\r\nimg3_qtr.jpg\r\n";
        QTest::newRow("list of a run") << example << "list.txt" << std::string();
        QTest::newRow("empty pane") << std::string() << "list.txt" << std::string();
        // Saving an empty pane still has to write: the old 10 bytes must become an empty file, not
        // stay because there was nothing to save.
        QTest::newRow("empty pane cuts an existing file")
            << std::string() << "list.txt" << std::string("old list\r\n");
        // The list has 42 bytes and the old file 10000. Overwriting from the start without cutting
        // the rest would leave 9958 letters behind the list.
        QTest::newRow("over a longer file") << example << "list.txt" << std::string(10000, 'o');
        QTest::newRow("no extension is added") << example << "list" << std::string();
        // The extension does not choose a format: the file must hold the pane's characters and no
        // rich text markup.
        QTest::newRow("plain text under an rtf name") << example << "list.rtf" << std::string();
        // The expected bytes are those of the literal itself, so a byte-order mark in front or a
        // change of encoding would fail the comparison.
        QTest::newRow("8-bit text, no byte-order mark")
            << std::string("图片1.jpg\r\n") << "list.txt" << std::string();
    }

    void savedBytes()
    {
        QFETCH(std::string, list);
        QFETCH(QString, name);
        QFETCH(std::string, oldContent);

        // An empty oldContent means that no file exists beforehand, so those rows also check that
        // the save creates one, even with zero bytes.
        if (!oldContent.empty()) QVERIFY(WriteFile(InDir(name), oldContent));
        form()->RichEdit1->AssignLines(list);
        Save(InDir(name));

        // The errors are compared first, so that a failed save is reported by its own message and
        // not as a difference in bytes.
        QCOMPARE(fixture_->errors(), std::vector<std::string>{});
        QCOMPARE(ReadFile(InDir(name)), list);
        QCOMPARE(Entries(dir_->path()), QStringList{name}); // nothing else, no extension added
    }

    void workedExampleIs42Bytes()
    {
        // The fields of the example: no base address, numbers 1 to 3.
        form()->txtURL->clear();
        // Each name has 12 characters and CR LF adds 2, so a line takes 14 bytes and three lines
        // take 42.
        form()->RichEdit1->AssignLines("img1_qtr.jpg\r\nimg2_qtr.jpg\r\nimg3_qtr.jpg\r\n");
        Save(InDir("example.txt"));
        const std::string bytes = ReadFile(InDir("example.txt"));
        QCOMPARE(bytes.size(), std::size_t{42});
        // The first 14 bytes are exactly the first line. Hex makes its line end visible: 0d 0a,
        // with no second 0d from a text-mode conversion.
        QCOMPARE(QByteArray::fromStdString(bytes.substr(0, 14)).toHex(' '),
                 QByteArray("69 6d 67 31 5f 71 74 72 2e 6a 70 67 0d 0a"));
    }

    void defaultListOf200Lines()
    {
        std::string list;
        const std::string prefix = (form()->txtURL->text() + form()->txtFPart1->text()).toStdString();
        for (int n = 1; n <= 200; ++n)
            list += prefix + std::to_string(n) + form()->txtFPart3->text().toStdString() + "\r\n";
        form()->RichEdit1->AssignLines(list);
        Save(InDir("default.txt"));

        const std::string bytes = ReadFile(InDir("default.txt"));
        QCOMPARE(bytes, list);
        // One pair for each of the 200 lines, so the last line is closed as well.
        QCOMPARE(QString::fromStdString(bytes).count(QStringLiteral("\r\n")), 200);
        QCOMPARE(bytes.substr(bytes.size() - 2), std::string("\r\n"));
        QCOMPARE(bytes.substr(0, 7), std::string("http://"));
    }

    void typedTextSavesWithCrLf()
    {
        // Real key events make the pane create the line breaks itself, unlike AssignLines, which
        // is given finished CR LF text.
        form()->RichEdit1->setFocus();
        QTest::keyClicks(form()->RichEdit1, QStringLiteral("first"));
        QTest::keyClick(form()->RichEdit1, Qt::Key_Return);
        QTest::keyClick(form()->RichEdit1, Qt::Key_Return);
        QTest::keyClicks(form()->RichEdit1, QStringLiteral("last, no break"));
        Save(InDir("typed.txt"));
        // Two Return keys give two breaks with an empty line between them. Each break is written
        // as CR LF, and nothing is added after the last line, which the user did not end.
        QCOMPARE(ReadFile(InDir("typed.txt")), std::string("first\r\n\r\nlast, no break"));
    }

    void cannotCreate_data()
    {
        QTest::addColumn<QString>("name");

        QTest::newRow("folder that does not exist") << "missing/list.txt";
        QTest::newRow("folder that is a file") << "old.txt/list.txt";
        QTest::newRow("folder given as the name") << "folder";
        // Renaming over a file needs write permission on its folder, not on the file. A save that
        // replaces the target by a rename would therefore succeed here unless it checked the file
        // itself.
        QTest::newRow("read-only file") << "readonly.txt";
    }

    void cannotCreate()
    {
        QFETCH(QString, name);

        // All the obstacles are set up for every row, so each row also shows that a failed save
        // leaves the others alone.
        QVERIFY(WriteFile(InDir("old.txt"), "old list\r\n"));
        QVERIFY(WriteFile(InDir("readonly.txt"), "kept\r\n"));
        QVERIFY(QFile::setPermissions(InDir("readonly.txt"), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                                 QFileDevice::ReadOther));
        QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
        // Taken after the set-up and before the save, so any helper file the save leaves behind
        // shows up as a difference.
        const QStringList before = Entries(dir_->path());
        form()->RichEdit1->AssignLines("new\r\n");

        // Filter entry 2 differs from the starting value 1, so the last check can tell a
        // remembered choice from an untouched one.
        Save(InDir(name), 2);

        const std::string shown = "Cannot create file " + InDir(name).toStdString() + ".";
        QCOMPARE(fixture_->errors(), std::vector<std::string>{shown});
        QCOMPARE(Entries(dir_->path()), before);
        QCOMPARE(ReadFile(InDir("old.txt")), std::string("old list\r\n"));
        QCOMPARE(ReadFile(InDir("readonly.txt")), std::string("kept\r\n"));
        QVERIFY(Entries(InDir("folder")).isEmpty());
        // The list stays in the pane after a failure, so the user can save it again elsewhere.
        QCOMPARE(form()->RichEdit1->Text(), std::string("new\r\n"));
        // The dialog remembers a confirmed choice, also when writing fails.
        QCOMPARE(form()->SaveDialog1->FileName(), InDir(name));
        QCOMPARE(form()->SaveDialog1->FilterIndex(), 2);
    }

    void failingWriteKeepsTheOldFile()
    {
        QVERIFY(WriteFile(InDir("list.txt"), "old list\r\n"));
        // 4002 bytes against a limit of 1024: the file can be created but not completed. That is
        // why the message differs from the one in cannotCreate().
        form()->RichEdit1->AssignLines(std::string(4000, 'n').append("\r\n"));
        {
            // The block ends the limit as soon as the save is over, before the checks and before
            // anything else in this process writes a file.
            FileSizeLimit diskFull(1024);
            Save(InDir("list.txt"));
        }
        QCOMPARE(fixture_->errors(), std::vector<std::string>{"Failed to Save Stream."});
        QCOMPARE(ReadFile(InDir("list.txt")), std::string("old list\r\n"));
        QCOMPARE(Entries(dir_->path()), QStringList{"list.txt"}); // no partial file left
        QCOMPARE(form()->SaveDialog1->FileName(), InDir("list.txt"));
    }

    void fullDevice()
    {
        // On Linux this device can be opened for writing but every write fails for lack of space,
        // so the error comes from writing and not from creating.
        if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
        form()->RichEdit1->AssignLines("one\r\n");
        Save(QStringLiteral("/dev/full"));
        QCOMPARE(fixture_->errors(), std::vector<std::string>{"Failed to Save Stream."});
        struct stat device {};
        QCOMPARE(::stat("/dev/full", &device), 0);
        QVERIFY(S_ISCHR(device.st_mode)); // written in place, never renamed over
    }

    // A pipe (FIFO) that no program reads: the save fails at once with the
    // window's message and the window goes on; waiting in the open, on the
    // window's one thread, would freeze it until some program opened the
    // pipe. Should the save wait all the same, a guard opens the pipe for
    // reading after a while, so that the test ends and fails.
    void pipeThatNobodyReads()
    {
        const QString fifo = InDir(QStringLiteral("fifo"));
        // The mode lets the owner read and write, so the missing reader, not a missing permission,
        // is what stops the save.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        form()->RichEdit1->AssignLines("one\r\n");

        std::mutex mutex;
        std::condition_variable saved;
        bool done = false;
        bool unblocked = false;
        // The guard shares the locals by reference, so it must be joined before this function
        // returns by any path.
        std::thread guard([&] {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate is tested before waiting, so a save that finished before this thread
            // started is noticed at once. A false result means 60 seconds passed without the save
            // ending.
            if (saved.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) return;
            // Opening a pipe for reading with O_NONBLOCK succeeds without a writer, and it
            // releases a writer that is blocked in its own open.
            const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            unblocked = reader >= 0;
            lock.unlock();
            // Kept open until the save has written, then closed.
            std::unique_lock<std::mutex> again(mutex);
            // Closing earlier would leave the pipe without a reader again, and a write to such a
            // pipe raises SIGPIPE, which by default ends the process.
            saved.wait(again, [&] { return done; });
            if (reader >= 0) ::close(reader);
        });
        Save(fifo);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Set under the mutex. Otherwise the guard could test the flag, miss the notification
            // that follows and sleep for the rest of its 60 seconds.
            done = true;
        }
        saved.notify_all();
        // The join comes before the first check, because a failing check returns from the
        // function, and destroying a thread that is still joinable ends the program. It also makes
        // reading `unblocked` without the lock valid.
        guard.join();

        QVERIFY2(!unblocked, "the save waited for a reader");
        // A non-blocking open for writing fails at once on a pipe without a reader, so the failure
        // counts as one of creating the file.
        QCOMPARE(fixture_->errors(),
                 std::vector<std::string>{"Cannot create file " + fifo.toStdString() + "."});
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode)); // never renamed over
        QCOMPARE(form()->SaveDialog1->FileName(), fifo);
    }

    void cancelWritesNothing()
    {
        QVERIFY(WriteFile(InDir("list.txt"), "old list\r\n"));
        form()->RichEdit1->AssignLines("new\r\n");
        Save(QString());
        QCOMPARE(fixture_->errors(), std::vector<std::string>{});
        QCOMPARE(ReadFile(InDir("list.txt")), std::string("old list\r\n"));
        QCOMPARE(Entries(dir_->path()), QStringList{"list.txt"});
        // Cancelling leaves the memory at its starting values, an empty name and filter entry 1.
        QCOMPARE(form()->SaveDialog1->FileName(), QString());
        QCOMPARE(form()->SaveDialog1->FilterIndex(), 1);
    }

    void dialogRemembersTheLastConfirmedChoice()
    {
        form()->RichEdit1->AssignLines("first\r\n");
        Save(InDir("first.lst"), 2);
        form()->RichEdit1->AssignLines("second\r\n");
        Save(QString()); // cancelled
        Save(QString()); // and again: the memory is still the first choice

        // One record for each opening, holding the settings the dialog was opened with: the first
        // shows the starting values, the other two the choice confirmed in the first save.
        QCOMPARE(chooser_->asked.size(), std::size_t{3});
        QCOMPARE(chooser_->asked[0].fileName, QString());
        QCOMPARE(chooser_->asked[0].filterIndex, 1);
        QCOMPARE(chooser_->asked[0].filters, form()->SaveDialog1->Filters());
        QVERIFY(chooser_->asked[0].overwritePrompt);
        for (std::size_t i : {1u, 2u}) {
            QCOMPARE(chooser_->asked[i].fileName, InDir("first.lst"));
            QCOMPARE(chooser_->asked[i].filterIndex, 2);
        }
        // The window is passed as the parent each time, which ties the dialog to it.
        QCOMPARE(chooser_->parents, (std::vector<QWidget*>{form(), form(), form()}));
        // The pane held "second" during both cancelled saves, so the old content shows that
        // neither wrote.
        QCOMPARE(ReadFile(InDir("first.lst")), std::string("first\r\n"));
    }

    void clearKeepsTheDialogMemory()
    {
        form()->RichEdit1->AssignLines("first\r\n");
        Save(InDir("list.txt"), 2);
        form()->Clear1->trigger();
        QCOMPARE(form()->SaveDialog1->FileName(), InDir("list.txt"));
        QCOMPARE(form()->SaveDialog1->FilterIndex(), 2);
        // The record made by this save shows what the dialog opened with after the clear. The same
        // save then cuts the file to zero bytes, as the pane is now empty.
        Save(InDir("list.txt"), 2);
        QCOMPARE(chooser_->asked.back().fileName, InDir("list.txt"));
        QCOMPARE(ReadFile(InDir("list.txt")), std::string());
    }

    void waitingMessagesAreHandledBeforeWriting()
    {
        form()->RichEdit1->AssignLines("before\r\n");
        // The zero timer does not run at once but waits for the event loop. The result is "handled
        // first" only if the save lets waiting events run after the dialog closes and reads the
        // pane after that; reading it earlier would write "before".
        chooser_->whileOpen = [this] {
            QTimer::singleShot(0, form(), [this] { form()->RichEdit1->AssignLines("handled first\r\n"); });
        };
        Save(InDir("list.txt"));
        QCOMPARE(ReadFile(InDir("list.txt")), std::string("handled first\r\n"));
    }

    void saveMenuEntryDoesTheSame()
    {
        form()->RichEdit1->AssignLines("menu\r\n");
        // Queued by hand, because Save() would click the button and this test has to go through
        // the menu action.
        chooser_->answers.push_back(platform::SaveDialogChoice{InDir("menu.txt"), 1});
        form()->Save1->trigger();
        QCOMPARE(ReadFile(InDir("menu.txt")), std::string("menu\r\n"));
    }

    void realDialog()
    {
        // Without a chooser the save opens Qt's own dialog, so the answers come from the WhenShown
        // callbacks below.
        form()->SaveDialog1->SetChooser(nullptr);
        // Read literally, "*.*" needs a dot. README has none, so it shows that the second entry
        // really lists all files.
        QVERIFY(WriteFile(InDir("README"), "no dot in the name\n"));
        QVERIFY(WriteFile(InDir("notes.txt"), "notes\n"));
        form()->RichEdit1->AssignLines("first\r\n");

        // First Save: go to the folder, pick "all files", type a name
        // without an extension and confirm.
        QStringList filterTexts, underText, underAll;
        // The callback must be registered before the click, because the click does not return
        // until the dialog has closed. The callback runs inside the dialog's event loop, and the
        // locals it refers to are still alive then.
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(dir_->path());
            // The dialog loads a folder in the background, so the names appear after a delay. The
            // result of the wait is dropped on purpose: a check here would leave only the
            // callback, with the dialog still open, and the comparisons after the click report a
            // missing name anyway.
            static_cast<void>(QTest::qWaitFor([&] { return ListedNames(dialog).contains("notes.txt"); }));
            underText = ListedNames(dialog);
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; i < types->count(); ++i) filterTexts << types->itemText(i);
            // One step down from the first entry selects the second, which is filter index 2.
            QTest::keyClick(types, Qt::Key_Down);
            static_cast<void>(QTest::qWaitFor([&] { return ListedNames(dialog).contains("README"); }));
            underAll = ListedNames(dialog);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(QStringLiteral("list"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(form()->btnSave, Qt::LeftButton);

        // The entries read as stored, with their two blanks.
        QCOMPARE(filterTexts,
                 (QStringList{QStringLiteral("文本文件  (*.txt)"), QStringLiteral("所有文件  (*.*)")}));
        QCOMPARE(underText, QStringList{"notes.txt"});
        QCOMPARE(underAll, (QStringList{"README", "notes.txt"}));
        QCOMPARE(fixture_->errors(), std::vector<std::string>{});
        QCOMPARE(form()->SaveDialog1->FileName(), InDir("list"));
        QCOMPARE(form()->SaveDialog1->FilterIndex(), 2);
        QCOMPARE(ReadFile(InDir("list")), std::string("first\r\n"));

        // Second Save: the dialog opens on that choice and asks before
        // replacing the file.
        form()->RichEdit1->AssignLines("second\r\n");
        QString openedIn, presetName, question;
        int presetFilter = -1;
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            openedIn = dialog->directory().absolutePath();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            presetName = name->text();
            presetFilter = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentIndex();
            static_cast<void>(QTest::qWaitFor([&] { return ListedNames(dialog).contains("list"); }));
            // Registered before Return is pressed, since the question box runs its own event loop
            // inside that key press.
            WhenShown<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            });
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(form()->btnSave, Qt::LeftButton);

        QCOMPARE(openedIn, QDir(dir_->path()).absolutePath());
        QCOMPARE(presetName, QStringLiteral("list"));
        // Index 1 in the combo box is filter index 2, the entry confirmed in the first save.
        QCOMPARE(presetFilter, 1);
        QVERIFY2(question.contains(QStringLiteral("already exists")), qPrintable(question));
        QCOMPARE(fixture_->errors(), std::vector<std::string>{});
        QCOMPARE(ReadFile(InDir("list")), std::string("second\r\n"));
        QCOMPARE(Entries(dir_->path()), (QStringList{"README", "list", "notes.txt"}));
    }

    // A window system may activate a dialog after it was hidden, when the
    // event comes late (on a busy machine): the focus then lands on a
    // control of a dialog that is about to be destroyed, and moves again as
    // its controls go. Saving must go on as if nothing happened.
    void realDialogGoingWithTheFocusInIt_data()
    {
        // `lateActivations` is the number of dialogs that close with the focus coming back to
        // them. Cancelling closes just the file dialog, which gives 1; both answers to the replace
        // question close the box and later the file dialog, which gives 2.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("lateActivations");
        QTest::addColumn<std::string>("saved");
        QTest::newRow("cancelled") << "cancel" << 1 << std::string("old\r\n");
        QTest::newRow("replace? yes") << "yes" << 2 << std::string("new\r\n");
        QTest::newRow("replace? no, then cancelled") << "no" << 2 << std::string("old\r\n");
    }

    void realDialogGoingWithTheFocusInIt()
    {
        QFETCH(QString, answer);
        QFETCH(int, lateActivations);
        QFETCH(std::string, saved);

        form()->SaveDialog1->SetChooser(nullptr);
        QVERIFY(WriteFile(InDir("list.txt"), "old\r\n"));
        form()->RichEdit1->AssignLines("new\r\n");

        int focusInAHiddenDialog = 0;
        auto activateWhenClosed = [&focusInAHiddenDialog](QDialog* dialog) {
            // QDialog emits finished after it has hidden itself, so activating it here imitates
            // the late event. With the dialog as context object, the connection ends with it.
            QObject::connect(dialog, &QDialog::finished, dialog, [&focusInAHiddenDialog, dialog] {
                QApplication::setActiveWindow(dialog);
                const QWidget* focus = QApplication::focusWidget();
                // Counts a case only if the focus really landed in the hidden dialog. Without this
                // count the test could pass without ever reaching the situation it is meant for.
                if (!dialog->isVisible() && focus != nullptr && focus->window() == dialog)
                    ++focusInAHiddenDialog;
            });
        };
        auto clickCancel = [](QFileDialog* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        };
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            activateWhenClosed(dialog);
            if (answer == "cancel") {
                clickCancel(dialog);
                return;
            }
            dialog->setDirectory(dir_->path());
            static_cast<void>(QTest::qWaitFor([&] { return ListedNames(dialog).contains("list.txt"); }));
            WhenShown<QMessageBox>([&, dialog](QMessageBox* box) {
                activateWhenClosed(box);
                QTest::mouseClick(box->button(answer == "yes" ? QMessageBox::Yes : QMessageBox::No),
                                  Qt::LeftButton);
                // After No the file dialog stays open, and the click on Save would not return. The
                // zero timer cancels it once the box has closed and the file dialog's loop runs
                // again.
                if (answer == "no") QTimer::singleShot(0, dialog, [&, dialog] { clickCancel(dialog); });
            });
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(QStringLiteral("list.txt"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(form()->btnSave, Qt::LeftButton);

        // Compared first: the checks after it mean something only if each dialog that closed did
        // get the late focus.
        QCOMPARE(focusInAHiddenDialog, lateActivations);
        QCOMPARE(fixture_->errors(), std::vector<std::string>{});
        QCOMPARE(ReadFile(InDir("list.txt")), saved);
    }
};

// Creates the QApplication the widgets need and runs the test slots. The .moc file is included
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(SaveTest)
#include "SaveTest.moc"
