// The results pane's commands, Save and Close.
#include "ui/Unit1.h"

#include "platform/Application.h"
#include "platform/ResultsPane.h"
#include "platform/SaveDialog.h"

void TForm1::Copy1Click(QObject*) { RichEdit1->CopyToClipboard(); }

void TForm1::SelectAll1Click(QObject*) { RichEdit1->selectAll(); }

void TForm1::Clear1Click(QObject*) { RichEdit1->clear(); }

void TForm1::btnSaveClick(QObject*)
{
    if (!SaveDialog1->Execute()) return;
    // The window under the dialog is repainted (and whatever else waits is
    // handled) before the file is written.
    platform::Application.ProcessMessages();
    RichEdit1->SaveToFile(SaveDialog1->FileName());
}

void TForm1::btnCloseClick(QObject*) { platform::Application.CloseMainForm(); }
