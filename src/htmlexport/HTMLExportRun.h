#pragma once
// One run of the offline HTML export: the export folder, the page templates
// prepared from the skins, the skin engine's export options made from the
// export options, and the page rendering. A page is written only when its
// text differs from the file already there, so a repeated export rewrites
// only what changed.
//
// Files below the export folder: "Profiles/<page>.html" and
// "Episodes/<page>.html" (UTF-8 with a byte-order mark; <page> is
// ExportPageName of the ID, refused when empty, "." or ".."), the cover copies
// "Covers/<page>f.jpg" (b, s) and the image folders of the skins used.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "htmlexport/HTMLExportOptions.h"
#include "htmlexport/HTMLExportSite.h"
#include "skins/SkinParser.h"

class ExportRun;
class HTMLPageSource;
class Recordset;

class HTMLExportRun {
 public:
  // The templates a run prepares: the default profile page, the episode
  // page, and a medium's own profile page (kept apart, so no medium's name can
  // take another template's place).
  enum class TemplateKind { Profiles, Episodes, Medium };

  // exportFolder: an existing folder (a trailing "/" is added); skinName: the
  // default skin, whose episode list decides with the options whether episode
  // pages are written.
  HTMLExportRun(const QString& exportFolder, const QString& skinName, const HTMLExportOptions& options);
  HTMLExportRun(const HTMLExportRun&) = delete;
  HTMLExportRun& operator=(const HTMLExportRun&) = delete;

  const QString& ExportFolder() const { return exportFolder_; }
  const HTMLExportOptions& options() const { return options_; }
  const SkinExportOptions& skinOptions() const { return skinOptions_; }
  bool episodePages() const { return skinOptions_.episodePages; }
  // The progress run whose bar and "Profile n of m" label each profile page
  // advances; without one the pages only test ProgressAborted.
  void setProgress(ExportRun* run) { progress_ = run; }
  // Profile pages rendered elsewhere (on worker threads), taken in the order
  // the run asks for them; a page it has not rendered is rendered here.
  void setPageSource(HTMLPageSource* source) { pages_ = source; }

  // Reads the skin's "Skin.html", points "$DPIMAGES." at "../Images/", adds the
  // cross-link script after "<head>" and "<HEAD>" when cross-links are on, keeps
  // the text as the template of kind (medium: the medium's name as stored) and
  // copies the skin's subfolders into the export folder (merged, files of the
  // same name replaced when they differ; links are not followed; a file that
  // cannot be written is traced, counted in files() and skipped). False, traced, with nothing kept or copied, when the skin has no
  // readable "Skin.html": its pages then use the default template.
  bool AddSkinTemplate(TemplateKind kind, const QString& skinName, const QString& medium = QString());
  // The files this run wrote or could not write: pages, covers and the
  // skins' folders.
  const SiteFilesWritten& files() const { return files_; }
  // The files this run wrote, or found holding what it would have written,
  // among those the list of written files keeps (kSiteFileList): pages,
  // covers and the headshots the pages show; paths below the export folder.
  QSet<QString> siteFilesOfRun() const;
  // The files the skins' folders brought into the site (paths below the
  // export folder, case-folded), written or not.
  const QSet<QString>& skinFiles() const { return skinFiles_; }

  // The template text of kind ("" when none was prepared).
  QString skinTemplate(TemplateKind kind, const QString& medium = QString()) const;

  // Renders the row (a Profiles row, or an episode row as OpenSkinRecord
  // gives it) and writes its page when the text changed; a profile page then
  // advances the progress and returns early once ProgressAborted is set.
  // coverSource (HTMLExportOptions::CoverSource; -1 for episodes) decides how
  // the page refers to covers and whether they are copied (when they
  // differ). Failures of the rendering reach the caller; a page or cover
  // that cannot be written is counted in files() and the run goes on.
  void CreateHTMLProfile(Recordset& row, int coverSource, bool isEpisode);

  // The page text of the row as CreateHTMLProfile writes it, rendered with
  // options (the run's skinOptions(), or a copy of them on another thread).
  QString renderPage(Recordset& row, int coverSource, bool isEpisode, const SkinExportOptions& options) const;
  // The page file name of a profile's or episode's ID ("Key_" removed, made
  // file-safe); nullopt for an ID that makes no name.
  static std::optional<QString> pageNameOf(const QString& id);
  // A page's text as its file holds it: UTF-8 with a byte-order mark.
  static QByteArray pageBytes(const QString& text);
  // True when the page file ("Profiles/" or "Episodes/") holds these bytes already.
  bool pageUnchanged(const QString& folder, const QString& pageName, const QByteArray& bytes) const;
  // An episode page rendered elsewhere, written as writeEpisodePage writes it
  // (once per run, only when it changed).
  void writeRenderedEpisode(const QString& episodeId, const QString& pageName, const QByteArray& bytes,
                            bool unchanged);
  // Whether the ID is a box set's (has rows in BoxSet, compared without
  // regard to case as the database compares IDs): only a box set has
  // children to ask for. Read once per run, on the exporting thread.
  bool isBoxSet(const QString& id) const;
  // The box set's children as the lists take them (sortExpr defines RealSort,
  // in orderBy's order), leaving out the box sets of path.
  Recordset boxSetChildren(const QString& boxSetId, const QStringList& path, const QString& sortExpr,
                           const QString& orderBy) const;

  // Renders the pages of the box set's children (depth first, in orderBy's
  // order; sortExpr defines the column RealSort) and appends their nested
  // entries to listText, the box set's entry to smallList and its panel to
  // smallPanels (nested box sets' panels first). boxSetId as stored (with
  // "Key_"); title: the box set's title as the list shows it (plain text, made
  // safe here). False, with nothing appended, when it has no child. A child
  // that is one of its own box sets is passed over.
  bool GetBoxsetChildList(QString& listText, const QString& boxSetId, const QString& sortExpr, int coverSource,
                          const QString& orderBy, QString& smallList, QString& smallPanels, const QString& title);

 private:
  void writeEpisodePage(const QString& episodeId);
  // Writes the page's bytes (pageBytes) unless the file holds them already
  // (or unchanged says so, found when the page was rendered); true when
  // written. A page that cannot be written is counted in files_.
  bool writePage(const QString& folder, const QString& pageName, const QByteArray& bytes,
                 std::optional<bool> unchanged = std::nullopt);
  // The files of a page folder, listed (the folder made) the first time the
  // run writes into it and kept up to date as it writes: a page not among
  // them is new, and nothing needs to be read to compare it.
  QSet<QString>& pageFiles(const QString& folder);
  void copyCovers(const QString& pageName);
  bool childList(QString& listText, const QString& boxSetId, const QString& sortExpr, int coverSource,
                 const QString& orderBy, QString& smallList, QString& smallPanels, const QString& title,
                 QStringList& path);

  QString exportFolder_;
  HTMLExportOptions options_;
  SkinExportOptions skinOptions_;
  QString profileTemplate_, episodeTemplate_;
  QHash<QString, QString> mediumTemplates_;
  QHash<QString, QSet<QString>> pageFiles_;  // page folder -> its files
  QSet<QString> filesOfRun_;  // the run's pages and covers (see siteFilesOfRun)
  QSet<QString> skinFiles_;
  SiteFilesWritten files_;
  mutable std::optional<QSet<QString>> boxSets_;  // case-folded box set IDs
  QSet<QString> episodesDone_;  // episodes rendered in this run (held by several discs)
  ExportRun* progress_ = nullptr;
  HTMLPageSource* pages_ = nullptr;
};

// A group name as a script identifier: "/" removed, then blanks, "?", "-",
// "'", '"', "&" and "+"; every other character outside A-Z, a-z, 0-9, "_"
// and "$" becomes "_", and a leading digit gets "_" before it.
QString MakeJSIdentifier(const QString& text);

// The export of the collection into exportFolder (an existing folder) through
// skinName with the options: the entry of Start and of command files. Writes
// the folders, the fixed files of the program's "html" folder, the page of
// every exported profile (the filter's and the ticked collection types', with
// their box sets' children), the person cross-link data (made beside the
// pages when they have workers) and the collection lists, in the progress
// window, which can stop it; each file only when its bytes differ. At the
// end of a run that did not fail or stop, the files an earlier run wrote and
// this one did not are removed (the list of written files, kSiteFileList, names
// them; a site without it loses only the cross-link data files that this run
// does not write, as they are replaced). A stopped run removes nothing and
// lists what it wrote. While a run writes, it holds the site's lock
// (kSiteLock): a second run into the same folder is refused with a message.
// Reports its own failures, the files it could not write in one message at
// the end; false when it stopped before the end or could not write the whole
// site.
bool CreateOfflineHTML(const QString& exportFolder, const QString& skinName, const HTMLExportOptions& options);

// The command-file keyword "createhtmlcollection": the export into folder
// through CurrentSkin with the options saved for the open database, without
// the window; "No open database!" without one. Reports its own failures.
bool CreateHTMLCollectionCommand(const QString& folder);
// The same as a command-file line: true when the whole site was written;
// otherwise error holds what the export said (told once, with the line).
bool CreateHTMLCollectionLine(const QString& folder, QString& error);
