// The Help menu: the manual, the home page and the About box.
#include "Unit1.h"

void TForm1::Manual1Click(QObject*) {}

void TForm1::Kelvash1Click(QObject*) {}

void TForm1::HomePage1Click(QObject*) {}

void TForm1::About1Click(QObject*) { btnAboutClick(this); }

void TForm1::btnAboutClick(QObject*) {}
