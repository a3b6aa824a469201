// The main window of Quorvane.
//
// The panel at the top holds the inputs of a run (base address, prefix,
// first and last number, suffix, and the padding switch with its pad text and
// pad width) and the button column (Start, Save, Close, and Stop in Close's
// place while a run goes on, above the progress bar). The results pane below
// receives the finished list and can be edited, copied, cleared and saved.
//
// Every value a command needs is read from the controls when it runs; the
// window keeps no other state. Each handler takes its sender and never looks
// at it, so a button and a menu entry bound to the same handler do the same.
// Handlers are connected through platform::Dispatch, which shows any error
// that leaves them.
//
// The handlers live beside the layout by subject: Unit1.cpp (layout, the
// padding switch), Unit1Run.cpp (Start and Stop), Unit1Pane.cpp (the pane's
// commands, Save, Close), Unit1Help.cpp (the Help menu).
#pragma once

#include <QMainWindow>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace platform {
class ProgressBar;
class ResultsPane;
class RightLineBevel;
class SaveDialog;
class WindowKeyboard;
} // namespace platform

class TForm1 : public QMainWindow {
public:
    explicit TForm1(QWidget* parent = nullptr);

    platform::ResultsPane* RichEdit1;
    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* txtFPart1;
    QLineEdit* txtFPart2_Begining;
    QLineEdit* txtFPart3;
    QLineEdit* txtFPart2_Ending;
    QCheckBox* CheckBox1;
    QLineEdit* txtLeadingChar;
    QLabel* Label2;
    QLineEdit* txtLeadingCharCount;
    QLabel* Label3;
    QLineEdit* txtURL;
    platform::RightLineBevel* Bevel1;
    QPushButton* btnStart;
    QPushButton* btnSave;
    QPushButton* btnClose;
    platform::ProgressBar* ProgressBar1;
    QPushButton* btnStop;
    QMenu* PopupMenu1;
    QAction* Copy1;
    QAction* SelectAll1;
    QAction* N1;
    QAction* Clear1;
    platform::SaveDialog* SaveDialog1;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Start1;
    QAction* Save1;
    QAction* N2;
    QAction* Exit1;
    QMenu* Help1;
    QAction* Manual1;
    QAction* N3;
    QAction* About1;
    QAction* Kelvash1;
    QAction* HomePage1;

    void CheckBox1Click(QObject* Sender);
    void FormShow(QObject* Sender);
    void btnStartClick(QObject* Sender);
    void btnStopClick(QObject* Sender);
    void btnAboutClick(QObject* Sender);
    void Copy1Click(QObject* Sender);
    void SelectAll1Click(QObject* Sender);
    void Clear1Click(QObject* Sender);
    void btnSaveClick(QObject* Sender);
    void btnCloseClick(QObject* Sender);
    void About1Click(QObject* Sender);
    void Manual1Click(QObject* Sender);
    void Kelvash1Click(QObject* Sender);
    void HomePage1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void BindHandlers();
};

/// The main window, created at start-up.
extern TForm1* Form1;
