// The results pane: an editable plain-text area whose text, as the rest of
// the program sees it, is 8-bit text with CR LF line breaks.
//
// Limits, counted in bytes of the 8-bit text, each line break as two:
// - the pane holds at most Capacity (65,536) bytes: AssignLines refuses the
//   line that would pass it, and typing, pasting or dropping text stops at it
//   (a paste that does not fit is cut to what fits; a key that does not fit
//   is dropped);
// - AssignLines refuses a line longer than MaxAssignedLine (4,094) bytes,
//   since a line and its CR LF are formatted together into at most 4,096.
// What an assignment takes is quorvane::PaneAssignment's rule, which a run
// also uses to keep no more of its list than the pane will take.
//
// Emptying the pane and selecting its whole text are the text edit's own
// clear() and selectAll().
//
// The pane keeps Enter (a line break) and Esc (nothing) for itself. Its
// pop-up menu is made of the actions added to it and opens at the pointer
// when the right button is released over the pane, and at the pane's
// top-left corner on the context-menu key or Shift+F10. Shortcuts of those actions (copy,
// select all) reach the actions before the text edit's own key handling, and
// only while the pane has the focus (the actions' shortcut context). The
// selection is drawn only while the pane has the focus (or while its pop-up
// menu is open).
#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/PaneAssignment.h"

class QMenu;

namespace platform {

class ResultsPane : public QPlainTextEdit {
public:
    static constexpr std::size_t Capacity = quorvane::PaneAssignment::Capacity;
    static constexpr std::size_t MaxAssignedLine = quorvane::PaneAssignment::MaxLine;

    explicit ResultsPane(QWidget* parent = nullptr);

    /// The whole text, every line break as CR LF.
    std::string Text() const;

    /// The size of Text() in bytes, without building it.
    std::size_t TextSize() const;

    /// Copies the selection to the clipboard with CR LF line breaks; with
    /// nothing selected the clipboard keeps what it had.
    void CopyToClipboard();

    /// The update bracket: a nesting count; while it is above zero the pane
    /// does not redraw, and it redraws once when the count is back to zero.
    /// A caller closes what it opened, also when an error leaves in between.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }

    /// Replaces the content by the lines of `text` (CR LF, lone CR or lone
    /// LF end a line; a final break adds no empty line; an empty text has no
    /// line), each line followed by CR LF. The insertion point ends after the
    /// last line, with nothing selected.
    /// Raises platform::Error "Format result longer than 4096 characters" for
    /// a line longer than MaxAssignedLine bytes, and "RichEdit line insertion
    /// error" for the first line that would take the pane past Capacity. The
    /// pane then holds the whole lines before that line and nothing of it.
    void AssignLines(std::string_view text);

    /// The same for a text already handed, piece by piece, to `assignment`
    /// (which is finished here): the pane shows what it took and raises its
    /// refusal, if any.
    void AssignLines(quorvane::PaneAssignment& assignment);

    /// Writes Text() to `fileName` (see WriteTextFile).
    void SaveToFile(const QString& fileName) const;

    /// The menu the context menu shows. Without one, a menu made of the
    /// pane's own actions is shown; either way it holds the same actions.
    void SetPopupMenu(QMenu* menu);

    /// Opens the context menu at `globalPos` and returns when it closes.
    void ShowPopupMenu(const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool viewportEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void ShowSelectionUnfocused(bool show);

    /// The part of `inserted` that fits in place of the selection, cut
    /// after the last whole character (or CR LF pair) that fits.
    QString FittingPart(const QString& inserted) const;

    int updateCount_ = 0;
    QPointer<QMenu> popupMenu_;
};

} // namespace platform
