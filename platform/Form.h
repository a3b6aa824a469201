// Helpers for laying out a window the way its stored layout says.
#pragma once

#include <QFont>
#include <QLayout>
#include <QPoint>
#include <QSize>

class QLineEdit;
class QWidget;

namespace platform {

/// Where a window of the given outer size goes to stand centred on a screen
/// of the given size: each half rounded toward zero, never negative.
QPoint CentredPosition(QSize screen, QSize window);

/// Centres `window` on the primary screen, frame included, for its first
/// showing. Until the window system has framed it, its frame is taken to be
/// that of `designOuterSize`, the size it is designed with; as soon as it
/// is shown, it is centred again by the frame it really has (none on a bare
/// X display, the window manager's elsewhere), if that differs. Afterwards
/// it stays where the user puts it. Where the compositor places windows
/// (Wayland), the compositor places it.
void CentreOnScreen(QWidget* window, QSize designOuterSize);

/// Lays out a panel along the top at a fixed height over a pane that takes
/// the rest of the area. The panel keeps its height whatever the area (it is
/// cut off below when the area is lower), the pane gets all extra height and
/// shrinks to nothing before the panel gives way; so the layout asks for no
/// minimum size of the window.
class TopPanelLayout : public QLayout {
public:
    TopPanelLayout(QWidget* parent, QWidget* panel, int panelHeight, QWidget* pane);
    ~TopPanelLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& area) override;

private:
    QList<QLayoutItem*> items_; // the panel, then the pane
    int panelHeight_;
};

/// Lets `edit` take texts of any length: Qt's line edit keeps 32,767
/// characters of a longer paste unless told otherwise.
void LiftLengthLimit(QLineEdit* edit);

/// Keeps `edit` to one line, as a one-line edit control takes a paste: a
/// text that arrives with a line break (CR, LF, or a Unicode line or
/// paragraph separator), however it arrives (pasted, dropped, committed by
/// an input method, set by the program), is cut at its first line break;
/// what the field held around it stays. Qt's line edit would keep the break,
/// unseen, in the text the field hands on.
void KeepOnOneLine(QLineEdit* edit);

/// Keeps `edit` to one line, as KeepOnOneLine does, and lets the user type
/// at most `characters` characters into it, counted as a reader counts
/// them: an emoji, or a letter with its accents, is one. What goes beyond
/// is refused, and nothing keeps half of a character (QLineEdit's own limit
/// counts UTF-16 units and cuts an emoji in two).
void LimitCharacters(QLineEdit* edit, int characters);

/// The window font: `family` at `pixelSize`, with a Chinese face standing in
/// where `family` is not installed.
QFont WindowFont(const QString& family, int pixelSize);

} // namespace platform
