// Where the message boxes stand. Where the program places its windows they
// are centred on the screen, frame included, not on the window they block; on Wayland, where
// the compositor places every window, each box is tied to the window it
// blocks so that it stays above it. This test runs offscreen and, in the end
// to end tests, on a real Wayland compositor.
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

#include "platform/Form.h"
#include "platform/MessageBoxes.h"
#include "platform/WindowSystem.h"
#include "tests/support/FormFixture.h"
#include "tests/support/Waiting.h"

using ShowBox = std::function<void(const std::string&)>;
Q_DECLARE_METATYPE(ShowBox)

class BoxPlacementTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing_support::FormFixture> fixture_;
    TForm1* form() const { return fixture_->form(); }

private slots:
    void init() { fixture_ = std::make_unique<testing_support::FormFixture>(); }
    void cleanup() { fixture_.reset(); }

    void theBoxStandsAboveTheWindowItBlocks_data()
    {
        QTest::addColumn<ShowBox>("show");
        QTest::newRow("error box") << ShowBox(platform::ShowErrorBox);
        QTest::newRow("message") << ShowBox(platform::ShowMessage);
        QTest::newRow("information") << ShowBox(platform::ShowInformation);
    }

    void theBoxStandsAboveTheWindowItBlocks()
    {
        QFETCH(ShowBox, show);
        // A small window in the corner, so that a box centred on it would
        // stand far from the middle of the screen.
        form()->setGeometry(0, 0, 200, 100);

        QWindow* tiedTo = nullptr;
        QRect box;
        Qt::WindowModality modality = Qt::NonModal;
        testing_support::WhenModalOpens(
            [&](QWidget* modal) {
                tiedTo = modal->windowHandle()->transientParent();
                box = modal->frameGeometry();
                modality = modal->windowModality();
            },
            [](QWidget* modal) { modal->close(); });
        show("text");

        QCOMPARE(modality, Qt::ApplicationModal);
        if (platform::CompositorPlacesWindows()) {
            QCOMPARE(tiedTo, form()->windowHandle());
        } else {
            QCOMPARE(tiedTo, nullptr);
            // The whole box, frame included, in the middle of the screen,
            // as the main window stands at its first showing.
            const QSize screen = QGuiApplication::primaryScreen()->size();
            QVERIFY2(box.topLeft() == platform::CentredPosition(screen, box.size()),
                     qPrintable(QStringLiteral("box at %1,%2 %3x%4 on a screen of %5x%6")
                                    .arg(box.x())
                                    .arg(box.y())
                                    .arg(box.width())
                                    .arg(box.height())
                                    .arg(screen.width())
                                    .arg(screen.height())));
        }
    }
};

QTEST_MAIN(BoxPlacementTest)
#include "BoxPlacementTest.moc"
