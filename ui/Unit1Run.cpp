// Start and Stop.
#include "Unit1.h"

void TForm1::btnStartClick(QObject*) {}

void TForm1::btnStopClick(QObject*) {}
