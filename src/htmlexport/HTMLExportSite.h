#pragma once
// The parts of the offline web site that do not come from the skins: the
// fixed files of the program's "html" folder, the collection lists built from
// its templates; the person cross-link data files are in HTMLCrosslinks.h.
//
// The site's scripts (html/common/0.js) define what the generated text calls:
// SortableTable, colourTables, changetab, jslink, displayCrossLink and
// TRV_crosslinkData, which every cross-link data file calls with its data.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "htmlexport/HTMLCrosslinks.h"
#include "htmlexport/HTMLExportOptions.h"

class HTMLExportRun;
class Recordset;

// ---- writing the site's files ----

// Every file of the site is written only when its bytes differ from the
// file's, so that a second run over an unchanged collection touches nothing
// (a read-only copy of the site takes it; tools that copy a site by date see
// only what changed).

// What writing some of the site's files came to.
struct SiteFilesWritten {
  int written = 0;     // files made or replaced
  QStringList failed;  // files that could not be written (or removed)
  void add(const SiteFilesWritten& other) {
    written += other.written;
    failed += other.failed;
  }
};

// True when the file is a plain file (no link) holding exactly these bytes.
bool SiteFileHolds(const QString& path, const QByteArray& bytes);
// Replaces (or makes) the file with bytes as a whole unless it holds them
// already; a failure is traced and counted in failed. The site is a folder
// the program fills: a link there is replaced by the file (what it led to
// stays), and a folder, device or pipe of the name is never replaced (traced
// with the reason, counted in failed). Without sync the file is replaced without
// waiting for the disk (for the many data files that any next run makes anew).
void WriteSiteFile(const QString& path, const QByteArray& bytes, SiteFilesWritten& result, bool sync = true);
// WriteSiteFile for bytes known to differ from the file's: no comparison.
void ReplaceSiteFile(const QString& path, const QByteArray& bytes, SiteFilesWritten& result, bool sync = true);
// The same with the bytes of source. A missing source is told by
// CheckFileExists and skipped; one that cannot be read counts as a failure. A
// target that is the source itself (the site's folder is, or leads to, the
// source's folder) is no copy: nothing is written. True when the target now
// holds a copy of the source (written now or before).
bool CopySiteFile(const QString& source, const QString& target, SiteFilesWritten& result);

// ---- fixed files ----

// The program's "html" folder (ProgramFolder + "html/").
QString HTMLProgramFolder();

// One file copied unchanged from the "html" folder into the site.
struct HTMLFixedFile {
  QString source;  // below the "html" folder
  QString target;  // below the export folder
};
// The fixed files in the order they are copied: "index.html", ".htaccess",
// "common/0.css", the list's pictures into "Images/", the small-screen files
// and pictures and the barcode strip into "common/", and last the placeholder
// picture of the sort arrows, "Images/blank.png", which the list scripts
// look for by name.
const std::vector<HTMLFixedFile>& HTMLFixedFiles();

// Copies the fixed files from htmlFolder into exportFolder (both ending in
// "/") as CopySiteFile does: an older copy that differs is replaced. A copy
// that fails is traced and the next file tried. A target among skinFiles
// (paths below the export folder, case-folded: the files the run's skins
// brought) is left out, so a skin's own picture of a fixed file's name stays
// as the skin has it.
SiteFilesWritten CopyHTMLFixedFiles(const QString& htmlFolder, const QString& exportFolder,
                                    const QSet<QString>& skinFiles = {});

// ---- the files a run wrote ----

// The export removes only files it wrote itself. It keeps the list of them in
// the site folder (kSiteFileList, written last in every run, a stopped one
// too, only when it changed): the pages of "Profiles/" and "Episodes/", the
// covers of "Covers/", the headshots of "Headshots/" and the cross-link data
// of "crosslink/", each a path below the export folder. A later whole run
// removes what the list names and it did not write itself; what the list does
// not name stays. A picture the site's folder holds as the original itself
// (the cover or headshot folder is, or leads to, that folder) is no copy: it
// is never listed, and never removed.
inline const QString kSiteFileList = QStringLiteral(".trovalan-files");
// The lock file a run holds in the site while it writes (FolderLock); it
// goes when the run ends.
inline const QString kSiteLock = QStringLiteral(".trovalan-lock");
// The folders whose files the list may name.
bool IsSiteListFolder(const QString& folder);
// The list's text for these paths (below the export folder; sorted, each once).
QByteArray SiteFileListBytes(QStringList files);
// The paths the list in exportFolder names: nullopt without a list (none,
// unreadable, or not one of this program's). Entries that name nothing but
// a plain file name in one of the list's folders are passed over.
std::optional<QStringList> ReadSiteFileList(const QString& exportFolder);
// The entries of earlier (paths below exportFolder) that this run did not
// write (ofRun, compared without regard to case, so a file system that ignores
// case loses no file of the run) and that are still plain files, not links:
// the files to remove.
QStringList StaleSiteFiles(const QString& exportFolder, const QStringList& earlier, const QSet<QString>& ofRun);

// The plain files (not links) directly in the site's "crosslink" folder
// whose name ends in ".js" (exactly, lower case) and is not among keep, as
// paths below exportFolder: the data files of an earlier export that this one
// does not write, in a site without the list of written files. Every other
// file and every subfolder stays.
QStringList StaleCrosslinkFiles(const QString& exportFolder, const QSet<QString>& keep = {});
// Deletes files of the site (paths below exportFolder) that are plain files
// of it (RemoveFileInside: nothing through a link); returns the ones (full
// paths) that were not deleted (a file already gone counts as deleted).
QStringList RemoveSiteFiles(const QString& exportFolder, const QStringList& files);

// ---- collection lists ----

// The SQL of the list order: the select-list text that defines the column
// RealSort (the first non-empty of the custom title, when asked, and the
// original or plain sort title and title) and the ORDER BY text (by
// RealSort, or by collection number, highest first and none last, then by
// RealSort).
QString HTMLSortExpression(bool useCustomTitle, bool useOriginalTitle);
QString HTMLOrderClause(bool sortBySortTitle);

// One group of the lists: a collection type or a medium.
struct HTMLListGroup {
  QString value;    // as stored; "" for profiles without one
  QString shown;    // the tab's text
  QString id;       // the script identifier; tables are id + "list"
  QString panel;    // the small-screen panel's id
};

// The groups' texts of one run, built group by group in memory and written
// once at the end from the templates of the "html" folder.
class HTMLCollectionLists {
 public:
  // groups: (value, shown text) in list order. A value whose identifier is
  // empty is shown as "Unsorted"; an identifier taken by an earlier group (or
  // a name the page's scripts use) gets "_2", "_3", ... sortByTitle: the rows
  // come sorted by title, else by collection number (highest first); the
  // tables show them in the order they are added either way.
  HTMLCollectionLists(bool byMedium, const std::vector<std::pair<QString, QString>>& groups,
                      bool sortByTitle = true);

  const std::vector<HTMLListGroup>& groups() const { return groups_; }

  // Appends the group's table head, tab and scripts; then rows follow.
  void beginGroup(int index);
  // Appends one top-level profile of the current group (title and values as
  // plain text). children, when given, appends the box set's nested child
  // list to its first argument and its entries to the small-screen list and
  // panels (HTMLExportRun::GetBoxsetChildList), returning whether it had any.
  void addProfile(const QString& profileId, const QString& title, const QString& colNo, const QString& sortKey,
                  const std::function<bool(QString& nested, QString& smallList, QString& panels)>& children);
  void endGroup();

  // Writes "list.html", "common/0.js", "common/1.js", "index2.html",
  // "start.html" and "iphone.html" into exportFolder from the templates in
  // htmlFolder, each only when its bytes differ from the file's. A missing
  // template is reported by CheckFileExists and its file skipped; a file that
  // cannot be written is traced and the next one tried. "start.html" tells
  // when the site last changed: it keeps its time when nothing else of the
  // site changed (siteChanged false and the other five files as they were)
  // and its text is the template's with a time of its own.
  SiteFilesWritten write(const QString& htmlFolder, const QString& exportFolder, bool siteChanged = true) const;

  // The generated texts (for tests).
  QString listing() const { return listing_; }
  QString tableScript() const { return tableScript_; }

 private:
  bool byMedium_;
  bool sortByTitle_;
  std::vector<HTMLListGroup> groups_;
  QString listing_, tabMenu_, sorting_, groupScript_, tableScript_, variables_, tableSetup_, smallList_, panels_;
};
