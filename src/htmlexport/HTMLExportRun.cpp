/*
 * Produces the pages of the offline site and the files they need below one export folder.
 * AddSkinTemplate stores the templates and copies the skin's folders, and has to run before pages
 * are rendered from them. CreateHTMLProfile then takes a page rendered ahead by pages_ or renders
 * it itself, passes the bytes to writePage and copies the covers; episodes arrive through a
 * callback from the skin engine. GetBoxsetChildList walks nested box sets, making the children's
 * pages while it builds the list texts. The methods share files_ for the outcome of writing and
 * filesOfRun_ for the pages and covers that belong to this run.
 */
#include "htmlexport/HTMLExportRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "database/TitleRules.h"
#include "export/ExportRun.h"
#include "htmlexport/HTMLExportSite.h"
#include "htmlexport/HTMLParallelPages.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "platform/TextChars.h"
#include "skins/CollectionMarkup.h"
#include "skins/SkinFiles.h"
#include "skins/SkinImage.h"
#include "skins/SkinParser.h"
#include "skins/SkinPeople.h"
#include "skins/SkinRender.h"
#include "skins/SkinValuePlaces.h"

namespace {

void traceInfo(const QString& text) { TraceLog(text, TraceLevel::Info); }

// Text made safe in HTML text and in attributes between single or double quotes.
QString htmlSafe(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")); }

// An ID as the small-screen list's anchors use it: blanks and "Key_" removed.
QString anchorKey(QString id) { return id.remove(QLatin1Char(' ')).remove(QStringLiteral("Key_")); }

// Copies the folder's files and subfolders into target (made when missing),
// a file only when the copy there differs, and adds each file's target to
// targets. Links are not followed: a linked file or folder is passed over. A
// file or folder that cannot be written is counted in result and the next one
// tried.
void copyFolderMerged(const QString& source, const QString& target, SiteFilesWritten& result, QStringList& targets) {
  // A folder that cannot be made counts as one failure and its contents are passed over, while the
  // caller's loop goes on with the next entry.
  try {
    CreateFolderPath(target);
  } catch (const FileError& e) {
    TraceLog(e.message(), TraceLevel::Error);
    result.failed << target;
    return;
  }
  const QFileInfoList entries =
      QDir(source).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QFileInfo& entry : entries) {
    const QString to = target + QLatin1Char('/') + entry.fileName();
    // The link test has to come first: isDir and isFile answer for what a link leads to, so a
    // linked folder would otherwise be entered and copied.
    if (entry.isSymLink()) {
      TraceLog(QStringLiteral("Link not copied: ") + entry.filePath(), TraceLevel::Info);
    } else if (entry.isDir()) {
      copyFolderMerged(entry.filePath(), to, result, targets);
    } else if (entry.isFile()) {
      CopySiteFile(entry.filePath(), to, result);
      // Listed whatever the copy's outcome, because targets names the files the skin has, not the
      // ones written now.
      targets << to;
    }
  }
}

}  // namespace

// Some characters are removed and the other unsuitable ones become '_': "3D (Blu-ray)" turns into
// "3D(Bluray)", then "3D_Bluray_", and with its leading digit guarded "_3D_Bluray_". Different
// texts can give the same identifier, and an empty text stays empty.
QString MakeJSIdentifier(const QString& text) {
  QString id = text;
  id.remove(QLatin1Char('/'));
  for (const char c : {' ', '?', '-', '\'', '"', '&', '+'}) id.remove(QLatin1Char(c));
  // Works on UTF-16 units, so a letter such as 'ü' becomes one '_' and a character outside the
  // basic plane two.
  for (QChar& c : id) {
    const char16_t u = c.unicode();
    const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
                    u == u'$';
    if (!ok) c = QLatin1Char('_');
  }
  // A JavaScript identifier may not begin with a digit.
  if (!id.isEmpty() && id.at(0).unicode() >= u'0' && id.at(0).unicode() <= u'9') id.prepend(QLatin1Char('_'));
  return id;
}

HTMLExportRun::HTMLExportRun(const QString& exportFolder, const QString& skinName, const HTMLExportOptions& options)
    : exportFolder_(exportFolder), options_(options) {
  // Paths are built by plain joining throughout, and AddSkinTemplate cuts off this prefix by its
  // length, so the folder must end in '/'.
  if (!exportFolder_.endsWith(QLatin1Char('/'))) exportFolder_ += QLatin1Char('/');
  skinOptions_.cover = options.coverSource == HTMLExportOptions::CopyLocalCovers
                           ? SkinExportOptions::CoverSource::CopyLocal
                           : options.coverSource == HTMLExportOptions::CatalogueThumbnails
                                 ? SkinExportOptions::CoverSource::Thumbnails
                                 : SkinExportOptions::CoverSource::LinkLocal;
  skinOptions_.generateCrosslinks = options.generateCrosslinks;
  skinOptions_.exportFolder = exportFolder_;
  skinOptions_.useOriginalTitle = !options.useTitle;
  skinOptions_.useCustomTitle = options.useCustomTitle;
  // The episode controls of the window are enabled only for a skin that lists episodes.
  skinOptions_.episodePages = options.generateEpisodeHTML && SkinHasEpisodes(skinName);
  // The callback holds this object's address, so neither the object may move nor a copy of
  // skinOptions_ be used after the object is gone.
  skinOptions_.writeEpisodePage = [this](const QString& episodeId) { writeEpisodePage(episodeId); };
}

// On false nothing was stored or copied, and a template set earlier for the same kind stays in
// force. A subfolder that fails to copy does not change the result: the template is stored by then
// and true is returned.
bool HTMLExportRun::AddSkinTemplate(TemplateKind kind, const QString& skinName, const QString& medium) {
  const QString folder = SkinFolder(skinName);
  traceInfo(QStringLiteral("Before getting ") + folder + QStringLiteral("skin.html"));
  const QFileInfo file(folder.isEmpty() ? QString() : FindFileNoCase(folder, QStringLiteral("Skin.html")));
  if (folder.isEmpty() || !file.isFile() || !file.isReadable()) {
    TraceLog(QStringLiteral("AddSkinTemplate: the skin \"") + skinName +
                 QStringLiteral("\" has no readable Skin.html; the default template is used"),
             TraceLevel::Error);
    return false;
  }
  QString text = ReadSkinTemplate(file.filePath());
  traceInfo(QStringLiteral("After getting it"));
  // Pages lie one folder below the export folder ("Profiles/", "Episodes/"), so site addresses in
  // a template begin with "../".
  text.replace(QStringLiteral("$DPIMAGES."), QStringLiteral("../Images/"));
  if (options_.generateCrosslinks) {
    // The script goes directly behind the opening head tag, and so loads before any script the
    // skin names further down in its head.
    const QString script = QStringLiteral("<script type=\"text/javascript\" src=\"../common/0.js\"></script>");
    text.replace(QStringLiteral("<head>"), QStringLiteral("<head>") + kCrLf + script + kCrLf);
    text.replace(QStringLiteral("<HEAD>"), QStringLiteral("<HEAD>") + kCrLf + script + kCrLf);
  }
  switch (kind) {
    case TemplateKind::Profiles: profileTemplate_ = text; break;
    case TemplateKind::Episodes: episodeTemplate_ = text; break;
    case TemplateKind::Medium: mediumTemplates_.insert(medium, text); break;
  }
  // Only subfolders are copied; files lying directly in the skin's folder, Skin.html among them,
  // do not go to the site.
  const QFileInfoList subfolders = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo& sub : subfolders) {
    if (sub.isSymLink()) {
      TraceLog(QStringLiteral("Link not copied: ") + sub.filePath(), TraceLevel::Info);
      continue;
    }
    traceInfo(QStringLiteral("Before copy folder ") + sub.filePath());
    // A fresh count for each subfolder, so that the failure test below speaks of this folder
    // alone; it is added to the run's total afterwards.
    SiteFilesWritten copied;
    QStringList targets;
    copyFolderMerged(sub.filePath(), exportFolder_ + sub.fileName(), copied, targets);
    // Kept relative to the export folder and case-folded: with "/out/" as the folder,
    // "/out/Images/Bg.PNG" is entered as "images/bg.png". Lookups in skinFiles_ must fold their
    // paths too.
    for (const QString& file : targets) skinFiles_.insert(file.mid(exportFolder_.size()).toCaseFolded());
    if (!copied.failed.isEmpty())
      TraceLog(QStringLiteral("Error copying folder ") + sub.filePath(), TraceLevel::Error);
    files_.add(copied);
    traceInfo(QStringLiteral("After copy folder"));
  }
  return true;
}

// A medium without a template of its own gives "" here; the fallback to the profile template is
// made in renderPage.
QString HTMLExportRun::skinTemplate(TemplateKind kind, const QString& medium) const {
  switch (kind) {
    case TemplateKind::Profiles: return profileTemplate_;
    case TemplateKind::Episodes: return episodeTemplate_;
    case TemplateKind::Medium: return mediumTemplates_.value(medium);
  }
  return QString();
}

// The bytes begin with the UTF-8 byte-order mark. Pages are compared with the disk byte for byte,
// so bytes made any other way would make an equal page look changed.
QByteArray HTMLExportRun::pageBytes(const QString& text) { return QByteArray("\xEF\xBB\xBF") + StringToUTF8(text); }

// Looks at the disk only and changes no member, in contrast to writePage, which goes through the
// folder lists in pageFiles_.
bool HTMLExportRun::pageUnchanged(const QString& folder, const QString& pageName, const QByteArray& bytes) const {
  return SiteFileHolds(exportFolder_ + folder + pageName + QStringLiteral(".html"), bytes);
}

// Gives nullopt when the ID yields no usable file name; CreateHTMLProfile then traces the ID and
// writes neither page nor covers for it.
std::optional<QString> HTMLExportRun::pageNameOf(const QString& id) {
  QString key = id;
  key.remove(QStringLiteral("Key_"));
  return CleanFileNameChecked(key);
}

// The folder is made and listed at its first use and the names are remembered, which spares a look
// at the disk for each page. writePage adds what it writes, so the set stays current. A folder
// that cannot be made raises FileError here.
QSet<QString>& HTMLExportRun::pageFiles(const QString& folder) {
  auto it = pageFiles_.find(folder);
  if (it != pageFiles_.end()) return *it;
  CreateFolderPath(exportFolder_ + folder);
  const QStringList names = QDir(exportFolder_ + folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  return *pageFiles_.insert(folder, QSet<QString>(names.begin(), names.end()));
}

// Returns true only when the page was really written; an equal page and a failed write both give
// false, but only the equal one joins filesOfRun_.
bool HTMLExportRun::writePage(const QString& folder, const QString& pageName, const QByteArray& bytes,
                              std::optional<bool> unchanged) {
  const QString name = pageName + QStringLiteral(".html");
  const QString file = exportFolder_ + folder + name;
  QSet<QString>& files = pageFiles(folder);
  const bool listed = files.contains(name);
  // An answer the renderer already has is taken as it is. Without one, only a name in the folder
  // list is compared, so a first export reads no old pages.
  if (unchanged ? *unchanged : listed && pageUnchanged(folder, pageName, bytes)) {
    // A page of this run all the same: it was there already.
    filesOfRun_.insert(folder + name);
    return false;
  }
  // A changed page replaces the old one synced; a new page goes into place
  // without waiting for the disk (there is nothing to keep, and a disk sync
  // per page would cost a first export more than all its rendering). A link
  // of the page's name is replaced, what it leads to stays.
  const int before = files_.written;
  ReplaceSiteFile(file, bytes, files_, listed);
  // ReplaceSiteFile reports through files_, so a count that has not risen means the page was not
  // written and must not be listed.
  if (files_.written == before) return false;
  files.insert(name);
  filesOfRun_.insert(folder + name);
  return true;
}

QSet<QString> HTMLExportRun::siteFilesOfRun() const {
  // Pages and covers are gathered already; the pictures the skin engine copied are added below.
  // The skin's own files are not included, as those are kept in skinFiles_.
  QSet<QString> files = filesOfRun_;
  // The skin engine keys the pictures it copied by their folder in the site
  // ("Headshots/…", "Covers/…").
  for (const auto& copied : {skinOptions_.copiedHeadshots, skinOptions_.copiedCovers})
    if (copied)
      for (const QString& key : *copied) files.insert(key);
  return files;
}

// The cover files share the page's name: for the page "0123" these are 0123f.jpg, 0123b.jpg and
// 0123s.jpg. Those that do not exist are passed over silently.
void HTMLExportRun::copyCovers(const QString& pageName) {
  // The folder is made only once a cover is found, so a page without covers does not create it.
  bool folderMade = false;
  for (const char* letter : {"f", "b", "s"}) {
    const QString name = pageName + QLatin1String(letter) + QStringLiteral(".jpg");
    if (!QFileInfo(CoverFolder + name).isFile()) continue;
    if (!folderMade) CreateFolderPath(exportFolder_ + QStringLiteral("Covers/"));
    folderMade = true;
    // A cover that is its own copy (the site's "Covers" is the cover folder)
    // is neither written nor listed, so no later run removes it.
    if (CopySiteFile(CoverFolder + name, exportFolder_ + QStringLiteral("Covers/") + name, files_))
      filesOfRun_.insert(QStringLiteral("Covers/") + name);
  }
}

// Changes no member and takes the skin options as a parameter, so a caller can render with options
// other than skinOptions_. The row must stand on the record to render.
QString HTMLExportRun::renderPage(Recordset& row, int coverSource, bool isEpisode,
                                 const SkinExportOptions& options) const {
  QString key = row.text(isEpisode ? QStringLiteral("EpisodeID") : QStringLiteral("ProfileID"));
  key.remove(QStringLiteral("Key_"));
  QString page;
  if (isEpisode) {
    // Without episode pages or an episode template, an episode is rendered with the profile
    // template.
    page = episodePages() && !episodeTemplate_.isEmpty() ? episodeTemplate_ : profileTemplate_;
  } else {
    const auto medium = mediumTemplates_.constFind(row.text(QStringLiteral("Medium")));
    page = medium != mediumTemplates_.constEnd() ? *medium : profileTemplate_;
  }
  page = SkinLinksAboveTexts(ParseSkin(page, row, isEpisode, QString(), true, options));
  if (!CoverFolder.isEmpty()) {
    // The cover folder's address as a value in an address attribute, and as
    // a value in text (its punctuation as references).
    QString site;
    // With linked local files site stays empty, and the addresses keep pointing to the cover
    // folder. For thumbnails the folder is named by the key's first two characters, so the key
    // "0123456789" gives "01/".
    if (coverSource == HTMLExportOptions::CopyLocalCovers)
      site = QStringLiteral("../Covers/");
    else if (coverSource == HTMLExportOptions::CatalogueThumbnails)
      site = kCatalogueThumbnailBase + ExportLinkFileName(FirstChars(key, 2)) + QLatin1Char('/');
    if (!site.isEmpty()) {
      const QString url = PathToFileURL(CoverFolder);
      page.replace(url, site);
      page.replace(SkinValueAsText(HtmlText(url)), SkinValueAsText(HtmlText(site)));
    }
  }
  return page;
}

// Makes one page from the current row: rendered bytes first, then the file, then the progress
// step, then the covers. A profile whose ID gives no page name still counts as a progress step.
void HTMLExportRun::CreateHTMLProfile(Recordset& row, int coverSource, bool isEpisode) {
  const QString id = row.text(isEpisode ? QStringLiteral("EpisodeID") : QStringLiteral("ProfileID"));
  QString key = id;
  key.remove(QStringLiteral("Key_"));
  const std::optional<QString> pageName = pageNameOf(id);

  QByteArray page;
  std::optional<bool> unchanged;
  std::optional<HTMLRenderedPage> rendered;
  // Only profiles are looked for among the pages rendered ahead. When there is none for this ID,
  // the page is rendered here and unchanged stays unset, which leaves the comparison to writePage.
  if (!isEpisode && pages_) rendered = pages_->take(id);
  if (rendered) {
    // What the rendering reported, in its order; a failure is raised here,
    // where the page comes.
    ReplayRenderedPage(*this, *rendered);
    page = std::move(rendered->bytes);
    unchanged = rendered->unchanged;
  } else {
    page = pageBytes(renderPage(row, coverSource, isEpisode, skinOptions_));
  }
  if (!pageName) {
    TraceLog(QStringLiteral("CreateHTMLProfile: no page for the ID \"") + id + QStringLiteral("\""), TraceLevel::Error);
  }

  if (!isEpisode) {
    if (pageName && writePage(QStringLiteral("Profiles/"), *pageName, page, unchanged))
      traceInfo(QStringLiteral("Update HTML Profile ") + key);
    if (progress_) {
      // A true answer means that the run is to stop, so the covers are left out; without a
      // progress object the global flag decides the same.
      if (progress_->itemDone()) return;
    } else if (ProgressAborted) {
      return;
    }
  } else if (episodePages() && pageName) {
    writePage(QStringLiteral("Episodes/"), *pageName, page);
  }

  // A profile made here and an episode have no catalogue thumbnail: their covers are the site's own.
  const bool programMade = key.left(3).compare(QLatin1String("trv"), Qt::CaseInsensitive) == 0;
  // Linked local files need no copies. With thumbnails, only episodes and IDs beginning with "trv"
  // in any case get theirs copied.
  if (pageName && (coverSource == HTMLExportOptions::CopyLocalCovers ||
                   (coverSource == HTMLExportOptions::CatalogueThumbnails && (programMade || isEpisode))))
    copyCovers(*pageName);
}

// Counterpart of writeEpisodePage for bytes that already exist. Both use episodesDone_, so
// whichever comes first for an episode makes its page and the other does nothing.
void HTMLExportRun::writeRenderedEpisode(const QString& episodeId, const QString& pageName, const QByteArray& bytes,
                                         bool unchanged) {
  if (episodesDone_.contains(episodeId)) return;
  episodesDone_.insert(episodeId);
  writePage(QStringLiteral("Episodes/"), pageName, bytes, unchanged);
  if (options_.coverSource == HTMLExportOptions::CopyLocalCovers ||
      options_.coverSource == HTMLExportOptions::CatalogueThumbnails)
    copyCovers(pageName);
}

void HTMLExportRun::writeEpisodePage(const QString& episodeId) {
  // An episode held by several exported discs is rendered once per run.
  if (episodesDone_.contains(episodeId)) return;
  // Marked before rendering, because rendering can call back into this method: a request for the
  // same episode then returns at once and does not recurse. An ID without a record is not looked
  // up again either.
  episodesDone_.insert(episodeId);
  Recordset row = OpenSkinRecord(episodeId, true);
  if (row.eof()) return;
  CreateHTMLProfile(row, options_.coverSource, true);
}

bool HTMLExportRun::GetBoxsetChildList(QString& listText, const QString& boxSetId, const QString& sortExpr,
                                       int coverSource, const QString& orderBy, QString& smallList,
                                       QString& smallPanels, const QString& title) {
  // The path starts with the box set itself, so a set recorded as its own child is not listed
  // inside itself.
  QStringList path{boxSetId};
  return childList(listText, boxSetId, sortExpr, coverSource, orderBy, smallList, smallPanels, title, path);
}

bool HTMLExportRun::isBoxSet(const QString& id) const {
  // All box set IDs are read with one query at the first call, which spares a query for each
  // profile without children. Box sets added later in the run are not seen. IDs are case-folded on
  // both sides.
  if (!boxSets_) {
    boxSets_.emplace();
    for (Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT DISTINCT BoxSetID FROM BoxSet")); !rs.eof();
         rs.moveNext())
      boxSets_->insert(rs.text(0).toCaseFolded());
  }
  return boxSets_->contains(id.toCaseFolded());
}

Recordset HTMLExportRun::boxSetChildren(const QString& boxSetId, const QStringList& path, const QString& sortExpr,
                                        const QString& orderBy) const {
  // The order of the parameters follows the question marks: first the box set, then the path. For
  // set B inside A the path is A, B, the list reads "(?,?)" and the values are B, A, B.
  DbParams params{boxSetId};
  QStringList marks;
  for (const QString& id : path) {
    params.push_back(id);
    marks << QStringLiteral("?");
  }
  // sortExpr has to supply a column named RealSort, which childList reads from each row; the other
  // columns come from p.*.
  return CurrentDb().openRecordset(
      QStringLiteral("SELECT ") + sortExpr +
          QStringLiteral(", p.* FROM Profiles p INNER JOIN BoxSet b ON b.ChildID = p.ProfileID WHERE b.BoxSetID = ? "
                         "AND p.ProfileID NOT IN (") +
          marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY ") + orderBy,
      params);
}

// Appends to the three texts and returns true only when there are children; otherwise they are
// left untouched. Entries in smallList come parent first, panels innermost first: for B inside A
// the list reads A, B and the panels B, A.
bool HTMLExportRun::childList(QString& listText, const QString& boxSetId, const QString& sortExpr, int coverSource,
                              const QString& orderBy, QString& smallList, QString& smallPanels, const QString& title,
                              QStringList& path) {
  // sortExpr and orderBy are the export's own SQL; the IDs are bound. A box
  // set on the path down to here is not taken again (a box set inside itself).
  if (!isBoxSet(boxSetId)) return false;
  Recordset rs = boxSetChildren(boxSetId, path, sortExpr, orderBy);
  if (rs.eof()) return false;
  const QString k = htmlSafe(anchorKey(boxSetId));
  listText += QStringLiteral("<ul>");
  smallList += QStringLiteral("<li><a href='#") + k + QStringLiteral("'>") + htmlSafe(title) +
               QStringLiteral("</a></li>") + kCrLf;
  // Collected apart from smallPanels because nested calls append their own finished panels there
  // during the loop; writing directly would put one list in the middle of another.
  QString panel = QStringLiteral("<ul id='") + k + QStringLiteral("' title='") + htmlSafe(title) + QStringLiteral("'>") +
                  kCrLf;
  for (; !rs.eof(); rs.moveNext()) {
    const QString childId = rs.text(QStringLiteral("ProfileID"));
    progress().AddSubInfo(GetProfileTitle(rs, false, false));
    CreateHTMLProfile(rs, coverSource, false);
    const QString childTitle =
        FormatProfileTitle(rs, !options_.useTitle, options_.useCustomTitle, options_.appendEdition);
    const QString link = ExportLinkFileName(ExportPageName(childId));
    listText += QStringLiteral("<li><a href='./Profiles/") + htmlSafe(link) +
                QStringLiteral(".html' target='profiles' onclick='return jslink(this);'>") + htmlSafe(childTitle) +
                QStringLiteral("</a>");
    // The path holds only the ancestors of the current child. Removing the child afterwards lets
    // the same box set appear again under another parent, while one inside itself is still
    // stopped.
    path.append(childId);
    // Called while the child's li element is open, so the nested ul lands inside it; the element
    // is closed only after the spans below.
    const bool nested =
        childList(listText, childId, sortExpr, coverSource, orderBy, smallList, smallPanels, childTitle, path);
    path.removeLast();
    // A child with children of its own leads to its panel in the small-screen list, any other
    // child straight to its page.
    if (nested)
      panel += QStringLiteral("<li><a href='#") + htmlSafe(anchorKey(childId)) + QStringLiteral("'>") +
               htmlSafe(childTitle) + QStringLiteral("</a></li>") + kCrLf;
    else
      panel += QStringLiteral("<li><a href='./Profiles/") + htmlSafe(link) + QStringLiteral(".html'>") +
               htmlSafe(childTitle) + QStringLiteral("</a></li>") + kCrLf;
    listText += QStringLiteral("<span>") + htmlSafe(rs.text(QStringLiteral("RealSort")).toLower()) +
                QStringLiteral("</span><span>") + htmlSafe(rs.text(QStringLiteral("ColNo"))) +
                QStringLiteral("</span></li>") + kCrLf;
  }
  smallPanels += panel + QStringLiteral("</ul>") + kCrLf;
  listText += QStringLiteral("</ul>") + kCrLf;
  return true;
}
