// Qt's own per-user settings, where its file dialog keeps a history and its
// last folder: once the program has started up, it reads none of the user's
// and writes none anywhere, not even for a while in a temporary folder
// (which a killed program would leave behind). The user's folders are
// stand-ins made here; the settings folder holds a history that Qt reads
// when the program's start-up has not run.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "platform/Application.h"
#include "platform/SaveDialog.h"
#include "tests/support/Files.h"
#include "tests/support/StringCompare.h"
#include "tests/support/Waiting.h"

using testing_support::Entries;
using testing_support::ReadFile;

class UserSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;

    QString In(const QString& name) const { return root_.filePath(name); }
    QString SettingsFile() const { return In("config/QtProject.conf"); }

public:
    UserSettingsTest()
    {
        for (const char* folder : {"config", "home", "tmp", "planted", "out"})
            QDir(root_.path()).mkdir(folder);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(In("config")));
        qputenv("HOME", QFile::encodeName(In("home")));
        qputenv("TMPDIR", QFile::encodeName(In("tmp")));
    }

private slots:
    void initTestCase()
    {
        // The user's settings, as Qt's file dialog leaves them: a list view
        // rather than its own default, and the planted folder to open in and
        // offer in its history.
        QFile planted(SettingsFile());
        QVERIFY(planted.open(QIODevice::WriteOnly));
        const QByteArray url = QUrl::fromLocalFile(In("planted")).toEncoded();
        planted.write("[FileDialog]\nhistory=" + url + "\nlastVisited=" + url + "\nshortcuts=" + url +
                      "\nviewMode=List\n");
        planted.close();
        // Where Qt reads them unless told otherwise.
        const QSettings qtDefault(QSettings::UserScope, QStringLiteral("QtProject"));
        QCOMPARE(qtDefault.fileName(), SettingsFile());
        QCOMPARE(qtDefault.value("FileDialog/lastVisited").toUrl(), QUrl::fromLocalFile(In("planted")));

        platform::Application.Initialize();
    }

    void theSaveDialogReadsAndWritesNoSettings()
    {
        const std::string before = ReadFile(SettingsFile());
        QString openedIn;
        QStringList history;
        QFileDialog::ViewMode viewMode = QFileDialog::List;
        testing_support::WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            openedIn = dialog->directory().absolutePath();
            history = dialog->history();
            viewMode = dialog->viewMode();
            // Typed once the dialog has listed its folder, as a person would.
            auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
            static_cast<void>(
                QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) > 0; }));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(In("out/list.txt"));
            QTest::keyClick(name, Qt::Key_Return);
        });

        platform::QtSaveFileChooser chooser;
        const std::optional<platform::SaveDialogChoice> choice = chooser.Choose({}, nullptr);

        QVERIFY(choice.has_value());
        QCOMPARE(choice->fileName, In("out/list.txt"));
        // Nothing read: Qt's own view, neither the planted folder nor the history.
        QCOMPARE(viewMode, QFileDialog::Detail);
        QCOMPARE(openedIn, QDir::currentPath());
        QVERIFY2(!history.contains(In("planted")), qPrintable(history.join(", ")));
        // Nothing written, now that the dialog is gone: the user's settings
        // as they were, nothing new in the home or the temporary folder.
        QCOMPARE(ReadFile(SettingsFile()), before);
        QCOMPARE(Entries(In("config")), QStringList{"QtProject.conf"});
        QCOMPARE(Entries(In("home")), QStringList{});
        QCOMPARE(Entries(In("tmp")), QStringList{});
    }
};

QTEST_MAIN(UserSettingsTest)
#include "UserSettingsTest.moc"
