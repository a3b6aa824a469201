// Start-up through the application object, and closing the window.
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Application.h"
#include "FormFixture.h"

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void closeButtonEndsTheLoopWithZero()
    {
        auto& Application = platform::Application;
        Application.ResetMainForm();
        Application.SetTitle(QStringLiteral("Quorvane"));
        Application.CreateForm(Form1);
        QTimer::singleShot(200, Form1, [] { QTest::mouseClick(Form1->btnClose, Qt::LeftButton); });
        QCOMPARE(Application.Run(), 0);
        QCOMPARE(Application.MainForm(), nullptr);
    }
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
