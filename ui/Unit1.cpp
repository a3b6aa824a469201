/*
 * Builds the main window and keeps the padding fields in step with their check box. The
 * constructor runs CreateControls, CreateMenus and BindHandlers in that order, because the pane's
 * menu actions are children of RichEdit1 and the bindings need the buttons and actions to exist.
 * Small helpers create, name and place the controls, which Qt parents then own. When the window is
 * shown, showEvent goes through FormShow to CheckBox1Click, which sets the first enabled state of
 * the padding fields; later clicks on the box take the same path.
 */
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>

#include "core/FieldDefaults.h"
#include "platform/Bevel.h"
#include "platform/Dispatch.h"
#include "platform/Form.h"
#include "platform/Keyboard.h"
#include "platform/ProgressBar.h"
#include "platform/ResultsPane.h"
#include "platform/SaveDialog.h"

// Stays null until start-up code assigns it; the constructor does not set it.
TForm1* Form1 = nullptr;

namespace {

// The window as designed: outer size with frame, title bar and menu bar, and
// the client area under the menu bar.
constexpr QSize kDesignOuterSize(651, 432);
// With the panel's 185 pixels taken off, 386 leaves the pane 201 at the design size.
constexpr QSize kDesignClientSize(643, 386);
constexpr int kPanelHeight = 185;

// Gives `object` its member name, by which tests and tools find it.
template <class Object>
Object* Named(Object* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// A maxLength of 0, the default, means no limit on the number of characters, only the one-line
// rule. QLineEdit starts with a limit of its own, 32767 characters, which is lifted in both cases
// before either rule is attached.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
                    int maxLength = 0)
{
    auto* edit = Named(new QLineEdit(text, parent), name);
    edit->setGeometry(geometry);
    platform::LiftLengthLimit(edit);
    if (maxLength > 0)
        platform::LimitCharacters(edit, maxLength);
    else
        platform::KeepOnOneLine(edit);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& caption)
{
    auto* label = Named(new QLabel(caption, parent), name);
    label->setGeometry(geometry);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& geometry, const QString& caption)
{
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// Makes a separator that belongs to `parent` and not to a menu, so that N1 can be handed to both
// the pop-up menu and the pane like the entries around it.
QAction* MakeSeparator(QObject* parent, const char* name)
{
    auto* separator = Named(new QAction(parent), name);
    separator->setSeparator(true);
    return separator;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quorvane"));
    setFont(platform::WindowFont(QStringLiteral("MingLiu"), 12));
    CreateControls();
    CreateMenus();
    BindHandlers();

    // QMainWindow counts the menu bar as part of its own size, so its height is added: a bar 22
    // high would give 643 by 408. The menus must be filled by now for the size hint to allow for
    // their titles.
    resize(kDesignClientSize.width(), kDesignClientSize.height() + MainMenu1->sizeHint().height());
    platform::CentreOnScreen(this, kDesignOuterSize);
    // The window is not visible yet; Qt remembers the choice and gives the pane the focus once the
    // window becomes active. FormShow leaves it there as long as the check box is off.
    RichEdit1->setFocus();
}

void TForm1::CreateControls()
{
    namespace defaults = quorvane::defaults;

    auto* client = new QWidget(this);
    setCentralWidget(client);

    // The panel keeps its height and follows the window's width; the pane
    // takes all the rest. Nothing on the panel ever moves.
    Panel1 = Named(new QFrame(client), "Panel1");
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken); // an etched border
    Panel1->setLineWidth(1);
    Panel1->setFixedHeight(kPanelHeight);
    Panel1->setBackgroundRole(QPalette::Button);
    Panel1->setAutoFillBackground(true);
    Panel1->setFocusPolicy(Qt::NoFocus);

    RichEdit1 = Named(new platform::ResultsPane(client), "RichEdit1");
    new platform::TopPanelLayout(client, Panel1, kPanelHeight, RichEdit1);

    // Labels and the bevel lie beneath every other control of the panel.
    Label3 = MakeLabel(Panel1, "Label3", {17, 19, 51, 13}, QStringLiteral("主网址:"));
    Label1 = MakeLabel(Panel1, "Label1", {16, 40, 94, 13}, QStringLiteral("文件名模板:"));
    Label2 = MakeLabel(Panel1, "Label2", {301, 128, 31, 13}, QStringLiteral("位数:"));
    Bevel1 = Named(new platform::RightLineBevel(Panel1), "Bevel1");
    Bevel1->setGeometry(504, 8, 9, 169);

    // Created in stacking order: each later control lies above the earlier ones.
    txtFPart1 = MakeEdit(Panel1, "txtFPart1", {120, 40, 121, 21}, QString::fromUtf8(defaults::kFilePrefix));
    txtFPart2_Begining =
        MakeEdit(Panel1, "txtFPart2_Begining", {248, 40, 121, 21}, QString::fromUtf8(defaults::kFirstNumber));
    txtFPart3 = MakeEdit(Panel1, "txtFPart3", {376, 40, 121, 21}, QString::fromUtf8(defaults::kSuffix));
    txtFPart2_Ending =
        MakeEdit(Panel1, "txtFPart2_Ending", {248, 64, 121, 21}, QString::fromUtf8(defaults::kLastNumber));
    CheckBox1 = Named(new QCheckBox(QStringLiteral("主字符:"), Panel1), "CheckBox1");
    CheckBox1->setGeometry(270, 104, 89, 17);
    // The check box reaches from x = 270 to 359 and this field begins at 336, so the field must be
    // created later to lie on top.
    txtLeadingChar =
        MakeEdit(Panel1, "txtLeadingChar", {336, 104, 33, 21}, QString::fromUtf8(defaults::kPadText), 1);
    // Two characters at most, so a width typed in digits cannot exceed 99.
    txtLeadingCharCount = MakeEdit(Panel1, "txtLeadingCharCount", {336, 128, 33, 21},
                                   QString::fromUtf8(defaults::kPadWidth), 2);
    txtURL = MakeEdit(Panel1, "txtURL", {120, 13, 377, 21}, QString::fromUtf8(defaults::kBaseAddress));
    btnStart = MakeButton(Panel1, "btnStart", {544, 16, 75, 25}, QStringLiteral("开始(&S)"));
    btnSave = MakeButton(Panel1, "btnSave", {544, 48, 75, 25}, QStringLiteral("保存(&V)"));
    btnClose = MakeButton(Panel1, "btnClose", {544, 96, 75, 25}, QStringLiteral("关闭(&C)"));
    ProgressBar1 = Named(new platform::ProgressBar(Panel1), "ProgressBar1");
    ProgressBar1->setGeometry(528, 136, 105, 16);
    ProgressBar1->hide();
    // Has exactly btnClose's rectangle, since a run shows one and hides the other; move both
    // together.
    btnStop = MakeButton(Panel1, "btnStop", {544, 96, 75, 25}, QStringLiteral("停止(&T)"));
    // Hidden explicitly, as the progress bar is: Qt shows a child along with its parent unless it
    // was hidden by name.
    btnStop->hide();

    Label3->setBuddy(txtURL);
    Label2->setBuddy(txtLeadingCharCount);
    txtFPart2_Begining->setToolTip(QStringLiteral("起始值"));
    txtFPart2_Ending->setToolTip(QStringLiteral("结束值"));

    // Names for screen readers, taken from what the window shows: a label's
    // caption, the check box's caption for the pad text beside it, the number
    // fields' hints (their descriptions too); the suffix and the pane are
    // called as the manual calls them. Nothing on screen changes.
    Label1->setBuddy(txtFPart1);
    // Copied from the tool tip, which must therefore be set first, or the name would be empty.
    txtFPart2_Begining->setAccessibleName(txtFPart2_Begining->toolTip());
    txtFPart2_Ending->setAccessibleName(txtFPart2_Ending->toolTip());
    txtFPart3->setAccessibleName(QStringLiteral("文件名后缀"));
    txtLeadingChar->setAccessibleName(CheckBox1->text());
    RichEdit1->setAccessibleName(QStringLiteral("结果区"));

    QWidget* tabOrder[] = {RichEdit1,        txtURL,    txtFPart1,      txtFPart2_Begining,  txtFPart3,
                           txtFPart2_Ending, CheckBox1, txtLeadingChar, txtLeadingCharCount, btnStart,
                           btnSave,          btnClose,  btnStop};
    // Links neighbours: 13 controls make 12 pairs. Creation order follows stacking, so the Tab
    // order has to be set here. Tab passes over hidden controls, so btnStop takes btnClose's turn
    // during a run.
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) setTabOrder(tabOrder[i], tabOrder[i + 1]);

    SaveDialog1 = Named(new platform::SaveDialog(this), "SaveDialog1");
    SaveDialog1->SetFilter(QStringLiteral("文本文件  (*.txt)|*.txt|所有文件  (*.*)|*.*"));
    SaveDialog1->SetFilterIndex(1);
    SaveDialog1->SetOverwritePrompt(true);

    auto* keyboard =
        new platform::WindowKeyboard(this, {btnStart, btnSave, btnClose, btnStop}, btnStart, btnStop);
    // The pane is editable, so Enter typed there has to reach it and not press a button.
    keyboard->KeepEnterAndEscIn(RichEdit1);
}

void TForm1::CreateMenus()
{
    // The results pane's pop-up menu; its shortcuts act only in the pane.
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Copy1 = Named(new QAction(QStringLiteral("复制(&C)"), RichEdit1), "Copy1");
    Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    SelectAll1 = Named(new QAction(QStringLiteral("全选(&A)"), RichEdit1), "SelectAll1");
    SelectAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    N1 = MakeSeparator(RichEdit1, "N1");
    Clear1 = Named(new QAction(QStringLiteral("清除(&L)"), RichEdit1), "Clear1");
    for (QAction* entry : {Copy1, SelectAll1, N1, Clear1}) {
        // A widget shortcut acts only while a widget holding the action has the focus, so Ctrl+C
        // in an input field is left to that field.
        entry->setShortcutContext(Qt::WidgetShortcut);
        entry->setShortcutVisibleInContextMenu(true);
        PopupMenu1->addAction(entry);
    }
    // Needed for the shortcuts: in the menu alone, the actions would not answer to keys pressed in
    // the pane.
    RichEdit1->addActions(PopupMenu1->actions());
    RichEdit1->SetPopupMenu(PopupMenu1);

    MainMenu1 = Named(menuBar(), "MainMenu1");
    platform::ShowEntryUnderTheKeys(MainMenu1);
    File1 = Named(MainMenu1->addMenu(QStringLiteral("文件(&F)")), "File1");
    Start1 = Named(File1->addAction(QStringLiteral("开始(&S)")), "Start1");
    Save1 = Named(File1->addAction(QStringLiteral("保存(&S)")), "Save1");
    N2 = Named(File1->addSeparator(), "N2");
    Exit1 = Named(File1->addAction(QStringLiteral("退出(&X)")), "Exit1");

    Help1 = Named(MainMenu1->addMenu(QStringLiteral("帮助(&H)")), "Help1");
    Manual1 = Named(Help1->addAction(QStringLiteral("指南")), "Manual1");
    N3 = Named(Help1->addSeparator(), "N3");
    Kelvash1 = Named(Help1->addAction(QStringLiteral("汉化:Orvik")), "Kelvash1");
    HomePage1 = Named(Help1->addAction(QStringLiteral("主页")), "HomePage1");
    About1 = Named(Help1->addAction(QStringLiteral("关于")), "About1");
}

void TForm1::BindHandlers()
{
    using platform::Bind;
    // `clicked` reports the user's clicks but not setChecked, so code that changes the box must
    // call CheckBox1Click itself.
    Bind(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    Bind(btnStart, &QPushButton::clicked, this, &TForm1::btnStartClick);
    // A run disables the buttons but not the menu entries, so this one can start a run inside
    // another.
    Bind(Start1, &QAction::triggered, this, &TForm1::btnStartClick);
    Bind(btnStop, &QPushButton::clicked, this, &TForm1::btnStopClick);
    Bind(btnSave, &QPushButton::clicked, this, &TForm1::btnSaveClick);
    Bind(Save1, &QAction::triggered, this, &TForm1::btnSaveClick);
    Bind(btnClose, &QPushButton::clicked, this, &TForm1::btnCloseClick);
    Bind(Exit1, &QAction::triggered, this, &TForm1::btnCloseClick);
    Bind(Copy1, &QAction::triggered, this, &TForm1::Copy1Click);
    Bind(SelectAll1, &QAction::triggered, this, &TForm1::SelectAll1Click);
    Bind(Clear1, &QAction::triggered, this, &TForm1::Clear1Click);
    Bind(Manual1, &QAction::triggered, this, &TForm1::Manual1Click);
    Bind(Kelvash1, &QAction::triggered, this, &TForm1::Kelvash1Click);
    Bind(HomePage1, &QAction::triggered, this, &TForm1::HomePage1Click);
    Bind(About1, &QAction::triggered, this, &TForm1::About1Click);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; acting on them would pull the focus into the pad field whenever the box is on.
    if (!event->spontaneous()) platform::Dispatch([this] { FormShow(this); });
}

// Without this call the padding fields would start enabled beside an unchecked box.
void TForm1::FormShow(QObject*) { CheckBox1Click(this); }

// Switching off only disables the fields and keeps their text. A run asks the check box itself for
// every line, so a click during a run affects the lines still to come.
void TForm1::CheckBox1Click(QObject*)
{
    const bool on = CheckBox1->isChecked();
    txtLeadingChar->setEnabled(on);
    txtLeadingCharCount->setEnabled(on);
    Label2->setEnabled(on);
    if (on) {
        // Must follow setEnabled, as a disabled field cannot take the focus. The field holds one
        // character, so selecting it lets the next key replace it.
        txtLeadingChar->setFocus(Qt::OtherFocusReason);
        txtLeadingChar->selectAll();
    }
}
