#pragma once
// The options of the offline HTML export, kept per database in DbInfo under
// keys beginning "HTML_". They are loaded into a plain struct (together with
// the lists the export window offers: skins, collection types, media, saved
// queries usable as filters) and saved back from it; the export window only
// shows and edits the struct, and a command-file export uses it without any
// window.
#include <QString>
#include <QStringList>
#include <vector>

struct HTMLExportOptions {
  // A collection type of the export list: stored untranslated; included =
  // ticked (exported).
  struct ColType {
    QString type;
    bool included = true;
    bool operator==(const ColType&) const = default;
  };
  // A medium with its own skin; skin "" = the default skin.
  struct MediumSkin {
    QString medium;
    QString skin;
    bool operator==(const MediumSkin&) const = default;
  };
  enum CoverSource { CopyLocalCovers = 1, CatalogueThumbnails = 2, LinkLocalFiles = 3 };

  QString exportPath;
  bool sortBySortTitle = true;      // else by collection number
  QString skin;                     // "" when the stored skin is no skin folder
  bool useCollectionType = true;    // group the lists by collection type, else by medium
  int coverSource = CopyLocalCovers;
  QString skinEpisode;
  bool generateEpisodeHTML = true;
  bool useTitle = true;             // else the original title
  bool useCustomTitle = false;
  bool appendEdition = false;
  bool generateCrosslinks = true;
  std::vector<ColType> colTypes;    // in export order
  std::vector<MediumSkin> media;    // one per stored medium, in the database's order
  QString filter;                   // a saved query's name; "" = no filter

  // Offered by the window (filled by loading, never saved).
  QStringList skinNames;            // the skin folders
  QStringList filterNames;          // saved queries that can serve as filter

  bool operator==(const HTMLExportOptions&) const = default;

  // The types that are exported, in order.
  QStringList includedColTypes() const;
  // The medium's own skin, "" when it uses the default one.
  QString mediumSkin(const QString& medium) const;
};

// Reads every option of the open database (missing rows take their defaults;
// "HTML_Skin" defaults to CurrentSkin, "HTML_UseTitle" and "HTML_AppendEdition"
// follow the main window's View menu) and fills the offered lists. A stored
// value the export never writes (a word for a number, a pair without "=") is
// traced and its default used.
HTMLExportOptions LoadHTMLExportOptions();
// Writes every option with WriteDbInfo, all in one transaction; an empty
// value removes its row, so the default applies at the next load. Raises
// DbError when any cannot be written, with every stored option as it was.
void SaveHTMLExportOptions(const HTMLExportOptions& options);

// Whether a saved query can filter the export: "p.profileid" (any case)
// stands before its first "from".
bool IsHTMLExportFilter(const QString& sqlStatement);
// Whether the skin's "Skin.html" lists episodes (an element with
// name="episodes"); false for a skin without a readable template.
bool SkinHasEpisodes(const QString& skinName);
