#pragma once
// The end of the program: closing the main window stores the per-user
// settings in "Settings.ini" and the open database's view settings, closes
// the database, removes the private temporary folder and ends the program.
#include <functional>

class frmMain;

// The main window's unload: puts Split1 back to its position without the web
// pane's shift, then runs CloseTrovalan.
void Form_Unload(frmMain& w);
// Writes the settings (nothing while the start is still running), closes the
// database, removes the temporary files and ends the program through
// EndProgram.
void CloseTrovalan(frmMain& w);
// The settings writes of the shutdown alone, in their order.
void WriteShutdownSettings(frmMain& w);

// Ends the program's event loop with an exit code; tests replace it.
std::function<void(int)>& EndProgram();
// True once the shutdown has asked the program to end.
bool ProgramEndRequested();

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) end the
// program as File > Exit does: TerminationSignal and ProgressAborted are set
// (a running import stops at its next profile and commits what it has), the
// event loops are left, and the start then runs the shutdown. A second signal
// of the same kind ends the program at once.
void InstallTerminationSignalHandlers();
