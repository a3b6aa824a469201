// What a screen reader learns about the window's inputs and the results pane
// through Qt's accessibility interfaces: a name for each, from the window's
// own captions and hints, and the two number fields' hints as descriptions.
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include "tests/ui/FormFixture.h"
#include "platform/ResultsPane.h"

using testing_support::FormFixture;

using ControlOf = std::function<QWidget*(TForm1*)>;
Q_DECLARE_METATYPE(ControlOf)

#define CONTROL(name) ControlOf([](TForm1* form) -> QWidget* { return form->name; })

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void inputsAndPaneAreNamed_data()
    {
        QTest::addColumn<ControlOf>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("txtURL") << CONTROL(txtURL) << "主网址:" << QString();
        QTest::newRow("txtFPart1") << CONTROL(txtFPart1) << "文件名模板:" << QString();
        QTest::newRow("txtFPart2_Begining")
            << CONTROL(txtFPart2_Begining) << "起始值" << QStringLiteral("起始值");
        QTest::newRow("txtFPart3") << CONTROL(txtFPart3) << "文件名后缀" << QString();
        QTest::newRow("txtFPart2_Ending")
            << CONTROL(txtFPart2_Ending) << "结束值" << QStringLiteral("结束值");
        QTest::newRow("CheckBox1") << CONTROL(CheckBox1) << "主字符:" << QString();
        QTest::newRow("txtLeadingChar") << CONTROL(txtLeadingChar) << "主字符:" << QString();
        QTest::newRow("txtLeadingCharCount") << CONTROL(txtLeadingCharCount) << "位数:" << QString();
        QTest::newRow("RichEdit1") << CONTROL(RichEdit1) << "结果区" << QString();
    }
    void inputsAndPaneAreNamed()
    {
        QFETCH(ControlOf, control);
        QFETCH(QString, name);
        QFETCH(QString, description);
        FormFixture fixture;

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control(fixture.form()));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->text(QAccessible::Description), description);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
