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
// seasons meanwhile; closing it stops after the current season. A failure is
// told in a message titled "ExportTVasProfiler3Data"; the files written
// before it stay. True when every season was written.
bool ExportTVasProfiler3Data(const QString& folder, bool separated);
