#pragma once
class QApplication;

// Starts the program: folders, settings, the main window, the database or
// command file named on the command line; returns the exit code.
int RunTrovalan(QApplication& app);
