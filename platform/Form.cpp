#include "Form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

Point CentredPosition(QSize screen, QSize window)
{
    const int x = (screen.width() - window.width()) / 2;
    const int y = (screen.height() - window.height()) / 2;
    return {x < 0 ? 0 : x, y < 0 ? 0 : y};
}

void CentreOnScreen(QWidget* window, QSize outerSize)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const Point at = CentredPosition(screen->size(), outerSize);
    window->move(at.x, at.y);
}

QFont WindowFont(const QString& family, int pixelSize)
{
    // Debian's Chinese faces, in order of preference; the set-up installs the first.
    QFont::insertSubstitutions(family, {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                        QStringLiteral("Droid Sans Fallback")});
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace platform
