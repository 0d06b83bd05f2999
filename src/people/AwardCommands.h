#pragma once
// The award commands of the main window that move award data between the
// database and award files: File > Export > "Awards..." and File > Import >
// "Award Files...".
#include <QString>
#include <QStringList>

// Imports the chosen award files in the order given: ".txt" and ".csv" as
// text, ".xml" as XML (root "Awards", else "Invalid award file!" and the file
// is skipped); any other file is counted but not read. Runs in the progress
// window with the main window disabled; a file that fails is reported there
// and the next one is read; the main window is enabled and the progress run
// ended on every path. Closing the progress window stops after the current
// file. Returns the number of files that failed.
int ImportAwardFiles(const QStringList& files);

// File > Import > "Award Files...": the choice of several files, then ImportAwardFiles.
void ImportAwardFilesCommand();
// File > Export > "Awards...": the choice of the award (an empty choice means
// every award), then its export; Cancel ends the command.
void ExportAwardCommand();
