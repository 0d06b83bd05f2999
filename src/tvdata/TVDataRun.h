#pragma once
// What the TV data window's run button does, one plain function per mode:
// fetch and import ticked series of the TV pool (1), import ticked series of
// a loaded TV series collection file (2), fetch and apply ticked files of the
// data pool (3), write ticked series (4) or ticked profiles (5: DVD Profiler
// 3.x collection file, 6: Trovalan collection file). Modes 1 to 3 report to
// the progress window and stop once it is closed (a download under way is
// given up at once, the next item is not begun); a
// completed run stores the pool's revision (also when some files failed), an
// aborted one stores nothing.
//
// Downloads go into a new folder of their own below the temporary folder,
// which is removed afterwards; only http and https addresses are fetched.
// Program updates, tools and skins are only saved into the user data
// folder, never unpacked or started.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class XmlNode;

// How one ticked item of a run ended: done, failed (shown as failed in the
// progress window and counted at the run's end), or stopped by closing the
// progress window.
enum class TVItemEnd { Done, Failed, Stopped };

// One row of the window's list as the run reads it.
struct TVRunItem {
  bool ticked = false;
  QString key;   // mode 3: the data file's URL
  QString tag;   // 1: the series file's URL; 2: position in the file; 3: kind; 4: SeriesID; 5, 6: ProfileID
  QString text;  // mode 3: "<kind>: <description>"
};

enum class TVRunEnd {
  Completed,  // the run went through (files may have failed; they were reported)
  Aborted,    // the progress window was closed: nothing stored
  Refused,    // nothing was done (two language files ticked)
};

// The clock of the time stamp of a series file import; the present when unset.
inline std::function<QDateTime()> TVRunClock;

// Fetches one series file of the TV pool (".7z": the archive's member named
// after the URL's base name with ".xml") and imports every series it holds
// ("TRVTVCollection": each "Series" child as written; root "Series": the
// pool's localised single-series form). A failed fetch says so, naming
// tvUpdateUrl (and the time waited when the server stayed silent); a file of
// another kind says "is not valid!" unless [Settings] "IgnoreEpisodeError" is
// true. A series that cannot be imported is named in the progress window and
// the trace; the others go on. No scratch file stays. Failed when the file did
// not arrive or a series of it was not imported; Stopped when the download was
// stopped by closing the progress window: nothing imported, nothing told.
TVItemEnd GetSeriesDataFromInternet(const QString& url, const QString& tvUpdateUrl);

// Mode 1: every ticked series file in list order; completed, "LastTVUpdate"
// = revision and the main window in TV mode. The progress window ends with
// the count of the series that failed ("2 of 5 series - failed"), if any.
TVRunEnd RunOnlineTVUpdate(const std::vector<TVRunItem>& items, const QString& tvUpdateUrl, qint64 revision);
// Mode 2: the ticked "Series" children of collection (the "TRVTVCollection"
// element) by position; completed, "TVTimeStamp" = now (TVRunClock) and the
// main window in TV mode; "LastTVUpdate" is left alone.
TVRunEnd RunSeriesFileImport(const std::vector<TVRunItem>& items, const XmlNode& collection);
// Mode 3: every ticked data file; two ticked "Language" files are refused
// before anything is fetched. Completed: "LastDataUpdate" = revision and, with
// a language file ticked, the translation question and the main window
// re-captioned.
TVRunEnd RunDataUpdate(const std::vector<TVRunItem>& items, const QString& dataUpdateUrl, qint64 revision);
// One data file of mode 3: fetched, handed to its reader by kind (which shows
// its own messages) or saved into the user data folder, then deleted. Failed
// when it did not arrive; Stopped when the download was stopped by closing
// the progress window.
TVItemEnd ApplyDataFile(const TVRunItem& item, const QString& dataUpdateUrl);

// The name a "Tool" or "Skin" file of url gets in the user data folder: the
// URL path's last segment made safe, never one of the program's own files or
// folders there. nullopt when no usable name is left.
std::optional<QString> UserDataFileName(const QString& url);
// The file name of a "Program" item: "Trovalan_" + version + ".zip" for an
// item text "Program: Version a.b.c" of three whole numbers, else nullopt.
std::optional<QString> ProgramUpdateFileName(const QString& itemText);

// Waits in a local event loop while the progress window is shown; returns
// once it is closed (by the user, or by itself when finished).
void WaitWhileProgressShown();

// The save dialog of modes 4 to 6 (the packed form offered first); "" after Cancel.
QString ChooseTVRunFile(int mode);
// Modes 5 and 6: with every row ticked the whole collection (mode 5 of every
// collection type, without asking), else ExportSingleProfiles of the ticked
// rows in list order. True when the file was written.
bool ExportChosenProfiles(const QString& file, const std::vector<TVRunItem>& items, int mode);
// The profiles into one collection file without XML declaration: the banner
// and export comments, root "Collection" with "DVD" elements (mode 5) or
// "TRVCollection" with "Profile" elements and no "Version" (mode 6); packed
// for a ".7z" target (any case). A target that cannot be written is said
// before the first profile; a profile no longer in the database is skipped
// and named; a failed pack keeps the XML and says where. Closing the progress
// window ends the file after the current profile, well formed, unpacked.
bool ExportSingleProfiles(const QString& file, const QStringList& profileIds, int mode);
