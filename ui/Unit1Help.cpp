// The Help menu: the manual beside the executable, the home page, and the
// About box. Files and addresses go to the desktop through ShellOpen; the
// program itself never reads the manual and never uses the network.
#include "ui/Unit1.h"

#include <string>

#include "core/Version.h"
#include "platform/Application.h"
#include "platform/FilePaths.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "ui/HomePage.h"

// Looked up afresh every time: the manual may have been put in place or
// removed since the last choice.
void TForm1::Manual1Click(QObject*)
{
    const std::string manual = platform::ManualPath(platform::Application.ExeName());
    if (platform::FileExists(manual))
        platform::ShellOpen(manual, manual, "", platform::SW_SHOWNORMAL);
    else
        platform::ShowMessage("文件未找到!\r\r" + manual);
}

void TForm1::Kelvash1Click(QObject*)
{
    platform::ShellOpen(HomePageAddress, HomePageAddress, "", platform::SW_SHOWNORMAL);
}

void TForm1::HomePage1Click(QObject*)
{
    platform::ShellOpen(HomePageAddress, HomePageAddress, "", platform::SW_SHOWNORMAL);
}

void TForm1::About1Click(QObject*) { btnAboutClick(this); }

// Four lines: the title and the project's version ("Quorvane 1.0"), an empty
// line, the translator's credit (ending in a blank), the home page.
void TForm1::btnAboutClick(QObject*)
{
    platform::ShowInformation(std::string("Quorvane ") + quorvane::kVersion + "\r\r汉化：Orvik \r" +
                              HomePageAddress);
}
