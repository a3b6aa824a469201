// Quorvane's start-up steps, shared by the entry point and its test.
#pragma once

/// Starts the application object, installs the error box as the display of
/// errors that leave a handler, gives the application its title, creates
/// the main window and runs the message loop until the window is closed;
/// then destroys the window. Needs the QApplication made. Returns the exit
/// code, 0.
int StartQuorvane();
