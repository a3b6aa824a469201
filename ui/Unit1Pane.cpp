// The results pane's commands, Save and Close.
#include "Unit1.h"

#include "Application.h"

void TForm1::Copy1Click(QObject*) {}

void TForm1::SelectAll1Click(QObject*) {}

void TForm1::Clear1Click(QObject*) {}

void TForm1::btnSaveClick(QObject*) {}

void TForm1::btnCloseClick(QObject*) { platform::Application.CloseMainForm(); }
