#pragma once
// What the TV data window lists when it works on a TV series collection file
// or on the open database, and its one command of its own: deleting all TV
// data. (The pool lists are in DataPool.)
#include <QString>
#include <optional>
#include <vector>

#include "core/XMLBasic.h"
#include "tvdata/DataPool.h"

// The window's modes, as the File-menu commands open it.
namespace TVDataMode {
enum : int {
  OnlineTV = 1,         // File > Update > "TV Data..."
  ImportTVFile = 2,     // File > Import > "TV Series Collection File..."
  OnlineData = 3,       // File > Update > "Other Data..."
  ExportTVFile = 4,     // File > Export > "TV Series Collection File..."
  ExportProfiler3 = 5,  // File > Export > "DVD Profiler 3.x Collection File..."
  ExportTrovalan = 6,   // File > Export > "Trovalan Collection File..."
};
}

// The titles a "Series" element of a TV series collection file is listed
// and sorted by: "Title"/"SortTitle", falling back to the original ones, or
// the original ones when useOriginal.
struct SeriesFileTitles {
  QString title;
  QString sortTitle;
};
SeriesFileTitles SeriesTitlesOf(const XmlNode& series, bool useOriginal);

// Every "Series" child of the collection element, ticked, tagged with its
// position among them (from 0), in the order of their sort titles.
std::vector<TVDataItem> SeriesFileItems(const XmlNode& collection, bool useOriginal);
// Every series of the open database, unticked, tagged with its SeriesID, by
// sort title (the main window's "Use Original Title" choice only).
std::vector<TVDataItem> DatabaseSeriesItems();
// Every profile of the open database, ticked, as "Title (year)", tagged with
// its ProfileID, by sort title (the main window's title choices).
std::vector<TVDataItem> DatabaseProfileItems();

// Asks for a TV series collection file (".xml" or ".7z") and loads it. nullopt
// when the user cancelled (nothing told) or the file is missing or not a TV
// series collection file (told).
std::optional<XmlDocument> ChooseSeriesCollectionFile();

struct LoadedXml;
// Why an XML file was refused, for a message: the reason, then the text of
// the failing line when there is one and "Line" with its number when it is
// known; joined by CR LF, with no empty line and no line 0.
QString XmlProblemText(const LoadedXml& loaded);

// Empties TVCastCrew, Episodes and TVSeries in one transaction and stores
// "LastTVUpdate" = "0" with it; Profile2Episodes and the per-record tables
// (locks, tags, ...) keep their rows. Raises DbError when it failed (then
// nothing changed).
void ClearAllTVData();
