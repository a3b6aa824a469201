// The results pane: an editable plain-text area whose text, as the rest of
// the program sees it, is 8-bit text with CR LF line breaks.
#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace platform {

class ResultsPane : public QPlainTextEdit {
public:
    explicit ResultsPane(QWidget* parent = nullptr);

    /// The whole text, every line break as CR LF.
    std::string Text() const;

    /// Empties the pane and its selection.
    void Clear();

    /// Copies the selection to the clipboard with CR LF line breaks; with
    /// nothing selected the clipboard keeps what it had.
    void CopyToClipboard();

    /// Selects the whole text.
    void SelectAll();

    /// The update bracket: a nesting count; while it is above zero the pane
    /// does not redraw, and it redraws once when the count is back to zero.
    void BeginUpdate();
    void EndUpdate();

    /// Replaces the content by the lines of `text` (CR LF, lone CR or lone
    /// LF end a line; a final break adds no empty line), each line followed
    /// by CR LF. Raises an error when a line or the whole text does not fit;
    /// the lines before it stay.
    void AssignLines(std::string_view text);

protected:
    bool event(QEvent* event) override;

private:
    int updateCount_ = 0;
};

} // namespace platform
