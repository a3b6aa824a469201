// What a screen reader learns about the window's inputs and the results pane
// through Qt's accessibility interfaces: a name for each, from the window's
// own captions and hints, and the two number fields' hints as descriptions.
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "platform/ResultsPane.h"
#include "tests/support/FormFixture.h"

using testing_support::FormFixture;

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is a control of the window, by its name.
    void inputsAndPaneAreNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("txtURL") << "主网址:" << QString();
        QTest::newRow("txtFPart1") << "文件名模板:" << QString();
        QTest::newRow("txtFPart2_Begining") << "起始值" << QStringLiteral("起始值");
        QTest::newRow("txtFPart3") << "文件名后缀" << QString();
        QTest::newRow("txtFPart2_Ending") << "结束值" << QStringLiteral("结束值");
        QTest::newRow("CheckBox1") << "主字符:" << QString();
        QTest::newRow("txtLeadingChar") << "主字符:" << QString();
        QTest::newRow("txtLeadingCharCount") << "位数:" << QString();
        QTest::newRow("RichEdit1") << "结果区" << QString();
    }
    void inputsAndPaneAreNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        FormFixture fixture;

        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(fixture.named(QTest::currentDataTag()));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Description), description);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
