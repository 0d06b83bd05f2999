#pragma once
// Every TV season's cast and crew as DVD Profiler 3 credit files: below the
// chosen folder one folder per series (its ID without "Key_", made safe as
// a file name) holding "<season>_Cast.xml" and "<season>_Crew.xml" per
// season. The command files' "exporttvasprofiler3data" and
// "exporttvasprofiler3dataseparated" run it.
#include <QString>

// Writes the file set (separated: the season's regulars once under "Main
// Cast" / "Main Crew"). Ctrl held when it starts keeps the credited names in
// every file. The editing menus are locked and the progress window shows the
// seasons meanwhile; closing it stops after the current season. A season or
// a series that gives no usable file name (a season ".." for instance) is
// left out with a line in the progress window, and the run ends with one
// message titled "ExportTVasProfiler3Data" that lists them; every other
// season is written, and no folder is made for a series with nothing
// written. Any other failure is told in such a message and ends the run;
// the files written before it stay. True when every season was written.
bool ExportTVasProfiler3Data(const QString& folder, bool separated);
