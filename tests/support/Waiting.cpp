/*
 * Polls a condition from a timer on the event loop, so that a test can act while a modal call
 * blocks it.
 */
#include "tests/support/Waiting.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace testing_support {

void WhenReady(std::function<bool()> ready, std::function<void()> act)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, waited, ready = std::move(ready), act = std::move(act)] {
                         const bool isReady = ready();
                         // A condition still false at 10000 ms falls through: the timer goes away
                         // and act is not called.
                         if (!isReady && waited->elapsed() < 10000) return;
                         // Stopped before act runs, since act may enter an event loop of its own,
                         // where further ticks would call it again.
                         timer->stop();
                         timer->deleteLater();
                         if (isReady) act();
                     });
    timer->start();
}

void WhenModalOpens(std::function<void(QWidget* modal)> check, std::function<void(QWidget* modal)> close)
{
    WhenShown<QWidget>([check = std::move(check), close = std::move(close)](QWidget* modal) {
        check(modal);
        close(modal);
    });
}

} // namespace testing_support
