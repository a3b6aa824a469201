// Runs whose list outgrows the pane: the run keeps only what the pane will
// take, yet the pane ends up with the very lines, and the user sees the very
// message, that placing the whole list would give, and only once the run has
// gone through every number or been stopped.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "core/GenerationRequest.h"
#include "core/UrlListBuilder.h"
#include "platform/ProgressBar.h"
#include "platform/ResultsPane.h"
#include "tests/support/FormFixture.h"

using testing_support::FormFixture;

namespace {

// The whole list of a run with the window's fields, stopped after the line
// for `stopAt` (0: not stopped).
std::string WholeList(TForm1* form, std::int32_t stopAt)
{
    struct Hooks {
        std::string suffix;
        std::int32_t stopAt;
        std::int32_t done = 0;
        bool PaddingOn() const { return false; }
        std::string PadText() const { return {}; }
        const std::string& Suffix() const { return suffix; }
        void AfterLine(std::int32_t n) { done = n; }
        bool ShouldStop() const { return done == stopAt; }
    } hooks{form->txtFPart3->text().toStdString(), stopAt};

    const auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    const auto request =
        quorvane::MakeRequest(text(form->txtURL), text(form->txtFPart1), text(form->txtLeadingCharCount),
                              text(form->txtFPart2_Begining), text(form->txtFPart2_Ending));
    quorvane::StringSink list;
    quorvane::GenerateLines(request, hooks, list);
    return list.Take();
}

} // namespace

class LargeRunTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fixture_ = std::make_unique<FormFixture>(); }
    void cleanup() { fixture_.reset(); }

    void paneAndMessageAsForTheWholeList_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("suffixLength"); // 0: the default suffix
        QTest::addColumn<int>("stopAt");       // 0: not stopped
        QTest::addColumn<std::string>("message");

        const std::string capacity = "RichEdit line insertion error.";
        const std::string longLine = "Format result longer than 4096 characters.";
        QTest::newRow("past the capacity") << 20000 << 0 << 0 << capacity;
        QTest::newRow("over-long lines") << 3000 << 5000 << 0 << longLine;
        QTest::newRow("stopped early") << 20000 << 0 << 17 << std::string();
        QTest::newRow("stopped past the capacity") << 20000 << 0 << 5000 << capacity;
        QTest::newRow("stopped at an over-long line") << 3000 << 5000 << 40 << longLine;
    }

    void paneAndMessageAsForTheWholeList()
    {
        QFETCH(int, last);
        QFETCH(int, suffixLength);
        QFETCH(int, stopAt);
        QFETCH(std::string, message);
        TForm1* form = fixture_->form();
        form->txtFPart2_Ending->setText(QString::number(last));
        if (suffixLength > 0) form->txtFPart3->setText(QString(suffixLength, QLatin1Char('s')));

        // After every line: no message yet; Stop clicked after the line for
        // `stopAt`, as a user would.
        std::vector<int> positions;
        bool messageDuringTheRun = false;
        connect(form->ProgressBar1, &QProgressBar::valueChanged, this, [&](int position) {
            positions.push_back(position);
            messageDuringTheRun = messageDuringTheRun || !fixture_->errors().empty();
            if (position + 1 == stopAt) QTest::mouseClick(form->btnStop, Qt::LeftButton);
        });
        QTest::mouseClick(form->btnStart, Qt::LeftButton);
        disconnect(form->ProgressBar1, nullptr, this, nullptr);

        const int lines = stopAt > 0 ? stopAt : last;
        QCOMPARE(positions.size(), std::size_t(lines - 1)); // position 0 is set before the first line
        QCOMPARE(form->ProgressBar1->value(), lines - 1);
        QVERIFY(!messageDuringTheRun);
        QCOMPARE(fixture_->errors(),
                 message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
        const std::string shown = form->RichEdit1->Text();

        // What the pane shows and says when handed the whole list at once.
        const std::string whole = WholeList(form, stopAt);
        QVERIFY(whole.size() > shown.size() || message.empty());
        std::string refusal;
        try {
            form->RichEdit1->AssignLines(whole);
        } catch (const std::exception& error) {
            refusal = error.what();
            refusal += '.';
        }
        QCOMPARE(shown, form->RichEdit1->Text());
        QCOMPARE(refusal, message);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(form->btnStart->isEnabled());
    }

private:
    std::unique_ptr<FormFixture> fixture_;
};

QTEST_MAIN(LargeRunTest)
#include "LargeRunTest.moc"
