/*
 * Puts the export's fixed files, collection lists and list of written files together, and finds
 * and removes what an earlier run left behind. WriteSiteFile compares a target with its new bytes
 * and hands over to ReplaceSiteFile when they differ; failures gather in a SiteFilesWritten, so
 * one bad file does not end the run. HTMLCollectionLists gathers text fragments in memory: the
 * constructor settles the names of the groups, then each group takes beginGroup, its addProfile
 * calls and endGroup in that order, and write fills the templates last. For the clean-up,
 * ReadSiteFileList gives the earlier names, StaleSiteFiles takes away those of the present run,
 * and RemoveSiteFiles deletes the list it is given.
 */
#include "htmlexport/HTMLExportSite.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "htmlexport/HTMLExportRun.h"
#include "platform/SafeFile.h"
#include "skins/SkinFiles.h"
#include "skins/SkinPeople.h"

namespace {

// Text made safe in HTML text and in attributes between single or double quotes.
QString htmlText(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")); }

// The address of a profile's page from a page of the site's top folder.
QString profileLink(const QString& profileId) {
  // The HTML escaping comes last, because callers put the result into href attributes between
  // single quotes.
  return QStringLiteral("./Profiles/") + htmlText(ExportLinkFileName(ExportPageName(profileId))) +
         QStringLiteral(".html");
}

// Names the site's scripts and the browser's window already use: a group
// identifier must not take their place.
bool reservedIdentifier(const QString& id) {
  // A group whose identifier is found here gets a number from the constructor of
  // HTMLCollectionLists: "Top" becomes "top", which is window.top in a browser, and so ends as
  // "top_2".
  static const QSet<QString> names = {
      // words of the language
      "await", "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete", "do",
      "else", "enum", "export", "extends", "false", "finally", "for", "function", "if", "implements", "import",
      "in", "instanceof", "interface", "let", "new", "null", "package", "private", "protected", "public",
      "return", "static", "super", "switch", "this", "throw", "true", "try", "typeof", "var", "void", "while",
      "with", "yield", "undefined", "NaN", "Infinity", "eval", "arguments",
      // the window's own names
      "window", "document", "location", "top", "parent", "self", "name", "status", "frames", "history",
      "navigator", "opener", "closed", "length", "event", "screen", "origin", "external", "close", "open",
      "print", "stop", "focus", "blur", "find", "alert", "confirm", "prompt", "frameElement", "customElements",
      "Object", "Array", "String", "Number", "Math", "JSON", "Date", "RegExp", "Error",
      // the site's scripts
      "SortableTable", "colourTables", "changetab", "jslink", "displayCrossLink"};
  return names.contains(id) || id.startsWith(QLatin1String("TRV_"));
}

void traceError(const QString& text) { TraceLog(text, TraceLevel::Error); }

// The first line of the list of written files, which tells it from any other file.
const QByteArray kSiteFileListHead =
    "Trovalan site files: what the export wrote here; it removes them once it no longer writes them";

// The template with every placeholder replaced by its value, in one pass over
// the template: text that a value brings in is never taken for a placeholder.
QString fillTemplate(const QString& text, const std::vector<std::pair<QString, QString>>& values) {
  if (values.empty()) return text;
  QString result;
  result.reserve(text.size());
  qsizetype at = 0;
  while (at < text.size()) {
    qsizetype next = -1;
    const std::pair<QString, QString>* found = nullptr;
    // Finds the placeholder that starts earliest at or after at. When two start at the same place
    // the one listed first wins, as the comparison is strict. No placeholder may be empty: it
    // would be found at at itself and the outer loop would never move on.
    for (const auto& pair : values) {
      const qsizetype i = text.indexOf(pair.first, at);
      if (i >= 0 && (next < 0 || i < next)) {
        next = i;
        found = &pair;
      }
    }
    if (!found) break;
    // With "x%A%y" and "1" for "%A%", next is 1: "x" and "1" are appended, at becomes 1 + 3 = 4,
    // and the "y" is added after the loop.
    result += QStringView(text).mid(at, next - at);
    result += found->second;
    at = next + found->first.size();
  }
  result += QStringView(text).mid(at);
  return result;
}

// True when the file is the start page made from the same template, with
// a time of its own between before and after.
bool startPageOf(const QString& file, const QByteArray& before, const QByteArray& after) {
  QFile f;
  // The 200 bytes are the room left for the time text; a longer file cannot be the same page and
  // is not read.
  if (!OpenRegularFile(f, file) || f.size() > before.size() + after.size() + 200) return false;
  const QByteArray bytes = f.readAll();
  // The size is tested as well because both ends may match while they overlap: "abc" starts with
  // "ab" and ends with "bc", yet has no room for both.
  if (!bytes.startsWith(before) || !bytes.endsWith(after) || bytes.size() < before.size() + after.size())
    return false;
  // What lies between must be plain text. A tag there means the page differs in more than its
  // time. The time that write puts in is HTML-escaped, so it passes this test.
  const QByteArray time = bytes.mid(before.size(), bytes.size() - before.size() - after.size());
  return !time.contains('<') && !time.contains('>');
}

}  // namespace

// ---- writing the site's files ----

bool SiteFileHolds(const QString& path, const QByteArray& bytes) {
  // A link is no file of the site: it is replaced whatever it leads to.
  if (!IsPlainFile(path)) return false;
  QFile f;
  // Comparing the sizes first spares reading a file that cannot match. A file that cannot be
  // opened counts as different, so the caller goes on to replace it.
  if (!OpenRegularFile(f, path) || f.size() != bytes.size()) return false;
  return f.readAll() == bytes;
}

void WriteSiteFile(const QString& path, const QByteArray& bytes, SiteFilesWritten& result, bool sync) {
  if (!SiteFileHolds(path, bytes)) ReplaceSiteFile(path, bytes, result, sync);
}

// Writes without comparing, for a caller that already knows the bytes differ. One call either adds
// one to written or adds path to failed, never both.
void ReplaceSiteFile(const QString& path, const QByteArray& bytes, SiteFilesWritten& result, bool sync) {
  // Asked before the write so that the trace names the reason. LinkAtTarget::Replace goes with
  // SiteFileHolds, which reports a link as not holding the bytes whatever it points to.
  if (const auto reason = NotReplaceableReason(path, LinkAtTarget::Replace)) {
    traceError(QStringLiteral("CreateOfflineHTML: ") + *reason);
    result.failed << path;
    return;
  }
  QString error;
  if (ReplaceFileBytes(path, bytes, LinkAtTarget::Replace, sync, &error)) {
    ++result.written;
    return;
  }
  traceError(QStringLiteral("CreateOfflineHTML: cannot write ") + path + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
  result.failed << path;
}

// True means that target now holds the bytes of source, whether or not it had to be written. False
// has two meanings: a missing source or a source that is the target itself adds nothing to
// result.failed, while a failed read or write adds target to it.
bool CopySiteFile(const QString& source, const QString& target, SiteFilesWritten& result) {
  if (!CheckFileExists(source)) return false;
  // The site's folder may be the source's own folder (or lead there): a file
  // is never copied onto itself.
  if (SameFile(source, target)) {
    TraceLog(QStringLiteral("CreateOfflineHTML: not copied onto itself: ") + target, TraceLevel::Info);
    return false;
  }
  QString reason;
  const std::optional<QByteArray> bytes = ReadRegularFile(source, &reason);
  if (!bytes) {
    traceError(QStringLiteral("CreateOfflineHTML: ") + reason);
    result.failed << target;
    return false;
  }
  // WriteSiteFile returns nothing, so success is read from the list of failures not having grown.
  // Testing it for being empty would be wrong, since result may carry failures of earlier files.
  const qsizetype failed = result.failed.size();
  WriteSiteFile(target, *bytes, result);
  return result.failed.size() == failed;
}

// ---- fixed files ----

QString HTMLProgramFolder() {
  // The result ends in "/" because callers append file names to it directly. An empty
  // ProgramFolder gives the relative path "html/" and not "/html/".
  QString folder = ProgramFolder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + QStringLiteral("html/");
}

// Built on the first call and kept for the life of the program, so the reference stays valid. A
// source is a path below the program's "html" folder, a target one below the export folder.
const std::vector<HTMLFixedFile>& HTMLFixedFiles() {
  static const std::vector<HTMLFixedFile> files = [] {
    std::vector<HTMLFixedFile> f;
    auto same = [&](const QString& name) { f.push_back({name, name}); };
    same(QStringLiteral("index.html"));
    same(QStringLiteral(".htaccess"));
    same(QStringLiteral("common/0.css"));
    // The source folder is "images/" but the target is "Images/", the spelling the generated pages
    // use; on a file system that tells case apart the two are different folders.
    for (const char* name : {"reset.png", "twisty-clsd.png", "twisty-open.png", "boxchild.png", "boxchild2.png",
                             "TRVicon.ico", "downsimple.png", "upsimple.png"})
      f.push_back({QStringLiteral("images/") + QLatin1String(name), QStringLiteral("Images/") + QLatin1String(name)});
    for (const char* name : {"iphonenav.css", "iphonenav.js", "iPhoneArrow.png", "iPhoneBackButton.png",
                             "iPhoneButton.png", "iPhoneGoButton.png", "iPhoneToolbar.png", "pinstripes.png"})
      same(QStringLiteral("common/") + QLatin1String(name));
    QStringList barcode = {QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("M")};
    // Gives G0 to G9, then the same for R, L and B: 40 names, which with S, E, M and the single B
    // make 44 pictures. They go from "images/" into "common/".
    for (const char* set : {"G", "R", "L", "B"})
      for (int d = 0; d <= 9; ++d) barcode << QLatin1String(set) + QString::number(d);
    barcode << QStringLiteral("B");
    for (const QString& name : barcode)
      f.push_back({QStringLiteral("images/") + name + QStringLiteral(".png"),
                   QStringLiteral("common/") + name + QStringLiteral(".png")});
    f.push_back({QStringLiteral("images/blank.png"), QStringLiteral("Images/blank.png")});
    return f;
  }();
  return files;
}

// Has to run after the skins' folders were copied, when skinFiles is complete; otherwise a program
// file could replace the skin's file of the same name. A source missing from htmlFolder is passed
// over without counting as a failure.
SiteFilesWritten CopyHTMLFixedFiles(const QString& htmlFolder, const QString& exportFolder,
                                    const QSet<QString>& skinFiles) {
  SiteFilesWritten result;
  for (const HTMLFixedFile& file : HTMLFixedFiles()) {
    // The set holds case-folded paths, so the target is folded too: a skin's "images/Blank.png"
    // keeps "Images/blank.png" from being copied.
    if (skinFiles.contains(file.target.toCaseFolded())) {
      TraceLog(QStringLiteral("CreateOfflineHTML: the skin's own ") + file.target + QStringLiteral(" is kept"),
               TraceLevel::Info);
      continue;
    }
    CopySiteFile(htmlFolder + file.source, exportFolder + file.target, result);
  }
  return result;
}

// ---- the files a run wrote ----

bool IsSiteListFolder(const QString& folder) {
  // ReadSiteFileList accepts names in these folders and no others, so a list can never lead to the
  // removal of a file such as "index.html" or a skin's picture. The comparison is exact:
  // "profiles" is refused.
  return folder == QLatin1String("Profiles") || folder == QLatin1String("Episodes") ||
         folder == QLatin1String("Covers") || folder == QLatin1String("Headshots") ||
         folder == QLatin1String("crosslink");
}

QByteArray SiteFileListBytes(QStringList files) {
  // Sorting makes the same set of files give the same bytes, whatever order the caller's set
  // handed them over in.
  files.sort();
  files.removeDuplicates();
  QByteArray bytes = kSiteFileListHead + '\n';
  // "Covers/50%f.jpg" becomes "Covers/50%25f.jpg", which ReadSiteFileList decodes back. The "/"
  // stays as it is, so the folder remains readable.
  for (const QString& file : files) {
    // One line each, whatever the name holds: "%", line breaks and every
    // byte outside plain ASCII are percent-encoded.
    bytes += QUrl::toPercentEncoding(file, "/ !$&'()*+,;=@[]^`{|}");
    bytes += '\n';
  }
  return bytes;
}

// nullopt means there is no list to rely on: no file, an unreadable one, or one with another first
// line. An empty list means a valid file that names nothing. Callers must keep the two apart,
// because a site without a list is cleaned up differently.
std::optional<QStringList> ReadSiteFileList(const QString& exportFolder) {
  const QString path = exportFolder + kSiteFileList;
  if (!QFileInfo(path).exists()) return std::nullopt;
  QString reason;
  const std::optional<QByteArray> read = ReadRegularFile(path, &reason);
  if (!read) {
    traceError(QStringLiteral("CreateOfflineHTML: ") + reason);
    return std::nullopt;
  }
  const QList<QByteArray> lines = read->split('\n');
  // split gives at least one element even for an empty file, so first() exists. The line must
  // match byte for byte: a list saved again with CR LF line ends is not accepted.
  if (lines.first() != kSiteFileListHead) return std::nullopt;
  QStringList files;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    // The last line ends with a line break too, so the split leaves an empty element at the end.
    if (lines[i].isEmpty()) continue;
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(lines[i]));
    // The parts are checked after decoding, so an encoded "/" counts as well: "Covers/%2E%2E%2Fa"
    // becomes "Covers/../a", has three parts and is refused.
    const QStringList parts = path.split(QLatin1Char('/'));
    const bool plainName = parts.size() == 2 && !parts[1].isEmpty() && parts[1] != QLatin1String(".") &&
                           parts[1] != QLatin1String("..") && !parts[1].contains(QChar(0));
    if (plainName && IsSiteListFolder(parts[0])) files << path;
    else traceError(QStringLiteral("CreateOfflineHTML: ") + kSiteFileList + QStringLiteral(" names no file of the site: ") + path);
  }
  return files;
}

namespace {
// Whether the file of the site is one of the program's own pictures: its
// real folder is the cover or the headshot folder (a site made in their
// parent folder, or an older list that named a picture copied onto itself).
bool programsOwnPicture(const QString& path) {
  // The path is resolved first, so that a picture folder reached through a link is compared as the
  // folder it really is.
  const QString folder = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
  for (const QString& own : {CoverFolder, HeadshotFolder})
    if (!own.isEmpty() && SameFile(folder, own)) return true;
  return false;
}
}  // namespace

// Gives the entries of earlier that the present run did not produce, as paths below exportFolder.
// Names are compared case-folded: where the file system ignores case, "Profiles/A.html" and
// "Profiles/a.html" are one file, and removing the old name would delete the page just written.
QStringList StaleSiteFiles(const QString& exportFolder, const QStringList& earlier, const QSet<QString>& ofRun) {
  QSet<QString> written;
  for (const QString& file : ofRun) written.insert(file.toCaseFolded());
  QStringList stale;
  for (const QString& file : earlier) {
    if (written.contains(file.toCaseFolded())) continue;
    if (IsPlainFileInside(exportFolder, file) && !programsOwnPicture(exportFolder + file)) stale << file;
  }
  stale.removeDuplicates();
  return stale;
}

// Works from the folder's contents instead of a list of written files. keep holds bare names such
// as "a.js", compared with regard to case, while the result carries the "crosslink/" prefix that
// RemoveSiteFiles needs. Files with another ending are left alone.
QStringList StaleCrosslinkFiles(const QString& exportFolder, const QSet<QString>& keep) {
  QStringList stale;
  const QStringList names = QDir(exportFolder + QStringLiteral("crosslink/"))
                                .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names) {
    if (!name.endsWith(QLatin1String(".js"), Qt::CaseSensitive) || keep.contains(name)) continue;
    const QString file = QStringLiteral("crosslink/") + name;
    if (IsPlainFileInside(exportFolder, file)) stale << file;
  }
  return stale;
}

// Goes on after a failure and returns the files that could not be removed. files are paths below
// exportFolder, which must end in "/"; the returned paths include the folder.
QStringList RemoveSiteFiles(const QString& exportFolder, const QStringList& files) {
  QStringList failed;
  for (const QString& file : files) {
    QString error;
    if (!RemoveFileInside(exportFolder, file, &error)) {
      traceError(QStringLiteral("CreateOfflineHTML: ") + error);
      failed << exportFolder + file;
    }
  }
  return failed;
}

// ---- collection lists ----

QString HTMLSortExpression(bool useCustomTitle, bool useOriginalTitle) {
  // The first title that is not empty wins, in the order custom, original, sort title, title. With
  // both options on, a row with no CustomTitle and no OriginalSortTitle but an OriginalTitle sorts
  // by the latter. A NULL column is passed over like an empty one, and RealSort is NULL when
  // nothing matches. The query must name its table p.
  QString s = QStringLiteral(" CASE");
  if (useCustomTitle) s += QStringLiteral(" WHEN p.CustomTitle <> '' THEN p.CustomTitle");
  if (useOriginalTitle)
    s += QStringLiteral(" WHEN p.OriginalSortTitle <> '' THEN p.OriginalSortTitle"
                        " WHEN p.OriginalTitle <> '' THEN p.OriginalTitle");
  s += QStringLiteral(" WHEN p.SortTitle <> '' THEN p.SortTitle WHEN p.Title <> '' THEN p.Title END AS RealSort ");
  return s;
}

QString HTMLOrderClause(bool sortBySortTitle) {
  if (sortBySortTitle) return QStringLiteral("RealSort COLLATE NOCASE");
  // Collection numbers are compared as text, so they are padded to ten characters: "9" becomes
  // "0000000009" and "12" becomes "0000000012", which puts 12 before 9 in descending order.
  // Without the padding "9" would come first. A missing number becomes ten zeros and sorts behind
  // the positive ones. RealSort must come from HTMLSortExpression in the same query.
  return QStringLiteral("substr('0000000000' || IFNULL(p.ColNo, ''), -10) DESC, RealSort COLLATE NOCASE");
}

HTMLCollectionLists::HTMLCollectionLists(bool byMedium, const std::vector<std::pair<QString, QString>>& groups,
                                         bool sortByTitle)
    : byMedium_(byMedium), sortByTitle_(sortByTitle) {
  // Two separate sets of names: ids are script variables and the stems of table ids in the main
  // list, panels are element ids in the small list.
  QSet<QString> ids, panels;
  for (const auto& [value, shown] : groups) {
    HTMLListGroup g;
    g.id = MakeJSIdentifier(value.toLower());
    g.value = value;
    g.shown = shown;
    // Happens for an empty value and for one made only of characters that MakeJSIdentifier
    // removes, such as "?".
    if (g.id.isEmpty()) {
      g.id = QStringLiteral("unsorted");
      g.shown = Translate(QStringLiteral("Unsorted"));
    }
    QString base = g.id;
    // Numbers are added to base, not to the last attempt: "DVD" and "dvd" give "dvd" and "dvd_2",
    // and a third would be "dvd_3".
    for (int n = 2; ids.contains(g.id) || reservedIdentifier(g.id); ++n) g.id = base + QStringLiteral("_") + QString::number(n);
    ids.insert(g.id);
    // "Box Set" gives the panel "BoxSet". "coltypes" is kept free because the menu list written
    // below uses it as its own id.
    QString panel = value.isEmpty() ? QStringLiteral("Unsorted") : QString(value).remove(QLatin1Char(' '));
    base = panel;
    for (int n = 2; panels.contains(panel) || panel == QLatin1String("coltypes"); ++n)
      panel = base + QStringLiteral("_") + QString::number(n);
    panels.insert(panel);
    g.panel = panel;
    groups_.push_back(g);
  }
  const QString caption = Translate(byMedium_ ? QStringLiteral("Media Type") : QStringLiteral("Collection Type"));
  // The menu is finished here, before any group's list exists, so its links need the final panel
  // names; beginGroup later writes the lists with those same names as ids.
  smallList_ = QStringLiteral("<a id='homeButton' class='button' href='#coltypes'>") + htmlText(caption) +
               QStringLiteral("</a>") + kCrLf + QStringLiteral("<ul id='coltypes' title='") + htmlText(caption) +
               QStringLiteral("' selected='true'>") + kCrLf;
  for (const HTMLListGroup& g : groups_)
    smallList_ += QStringLiteral("<li><a href='#") + htmlText(g.panel) + QStringLiteral("'>") + htmlText(g.shown) +
                  QStringLiteral("</a></li>") + kCrLf;
  smallList_ += QStringLiteral("</ul>") + kCrLf;
}

// Opens the table and the small list that endGroup closes, so groups must not overlap. index is
// the position in groups_; at() throws for one outside it.
void HTMLCollectionLists::beginGroup(int index) {
  const HTMLListGroup& g = groups_.at(size_t(index));
  const QString& id = g.id;  // letters, digits, "_" and "$" only
  // The fragments go to different files: tableScript_ to common/1.js, groupScript_ to common/0.js,
  // variables_ and tableSetup_ to index2.html, tabMenu_, sorting_ and listing_ to list.html, and
  // smallList_ to iphone.html. They find the table by the identifier plus "list", for example
  // "dvdlist", so that id must stay the same in all of them.
  tableScript_ += id + QStringLiteral(" = new SortableTable(document.getElementById('") + id +
                  QStringLiteral("list'),['CaseInsensitiveString','Number','CaseInsensitiveString']);") + kCrLf + id +
                  QStringLiteral(".onsort = colourTables;") + kCrLf;
  // Image 1 is the arrow in the collection-number head, because each of the two heads holds one
  // image and they stand before the rows. While it shows the blank picture the script sorts column
  // 0, the title, otherwise column 1. Another image in the head would shift this index.
  groupScript_ += QStringLiteral("        if (window.parent.document.getElementById('") + id +
                  QStringLiteral("list').getElementsByTagName('img')[1].getAttribute('src').indexOf('Images/blank.png') "
                                 "> -1) {") +
                  kCrLf;
  for (int i = 0; i < 2; ++i) groupScript_ += QStringLiteral("          window.parent.") + id + QStringLiteral(".sort(0);") + kCrLf;
  groupScript_ += QStringLiteral("        }") + kCrLf + QStringLiteral("        else {") + kCrLf;
  for (int i = 0; i < 2; ++i) groupScript_ += QStringLiteral("          window.parent.") + id + QStringLiteral(".sort(1);") + kCrLf;
  groupScript_ += QStringLiteral("        }") + kCrLf;
  variables_ += QStringLiteral("var ") + id + QLatin1Char(';') + kCrLf;
  tableSetup_ += QStringLiteral("      ") + id + QStringLiteral(" = new SortableTable(document.getElementById('") + id +
                 QStringLiteral("list'), ['CaseInsensitiveString', 'Number', 'CaseInsensitiveString']);") + kCrLf;
  // The number handed to changetab must be the group's own position, since index2.html is given
  // count - 1 as the last one. A group with an empty value has nothing to translate and uses its
  // shown text.
  tabMenu_ += QStringLiteral("<li onclick='changetab(") + QString::number(index) + QStringLiteral(")'>") +
              htmlText(g.value.isEmpty() ? g.shown : Translate(g.value)) + QStringLiteral("</li>");
  // Rows in collection-number order stay as written (a sort by the page
  // would put them in title order, or order the numbers otherwise than the
  // database does); the head only shows the column they are sorted by.
  if (sortByTitle_) sorting_ += id + QStringLiteral(".sort(0,null,'CaseInsensitiveString');") + kCrLf;
  else sorting_ += id + QStringLiteral(".markSorted(1,true);") + kCrLf;
  // Each head holds the arrow that shows whether the table is sorted by it.
  const QString arrow = QStringLiteral("<img class='sortarrow' src='Images/blank.png' alt=''>");
  // Two heads stand over rows of three cells: the third cell, written by addProfile with the class
  // "hide", carries the sort key and matches the third column type given to SortableTable.
  listing_ += QStringLiteral("<table id='") + id + QStringLiteral("list' style='display: none;'>") + kCrLf +
              QStringLiteral("<thead>") + kCrLf + QStringLiteral("<tr><th>") + htmlText(Translate(QStringLiteral("Title"))) +
              arrow + QStringLiteral("</th><th><abbr title='") + htmlText(Translate(QStringLiteral("Collection Number"))) +
              QStringLiteral("' style='border: none;'>Coll&nbsp;#</abbr>") + arrow +
              QStringLiteral("</th></tr></thead>") + kCrLf + QStringLiteral("<tbody>") + kCrLf;
  const QString title = g.value.isEmpty() ? QStringLiteral("Unsorted") : g.value;
  smallList_ += QStringLiteral("<ul id='") + htmlText(g.panel) + QStringLiteral("' title='") + htmlText(title) +
                QStringLiteral("'>") + kCrLf;
}

// Adds one row to the group that beginGroup opened last. children may be empty for a profile that
// cannot have any; otherwise it is called once.
void HTMLCollectionLists::addProfile(
    const QString& profileId, const QString& title, const QString& colNo, const QString& sortKey,
    const std::function<bool(QString& nested, QString& smallList, QString& panels)>& children) {
  const QString link = profileLink(profileId);
  // Starts by closing the title cell, so that the nested list of a box set can be put in front of
  // it and stays inside that cell.
  const QString cells = QStringLiteral("</td><td>") + htmlText(colNo) + QStringLiteral("</td><td class='hide'>") +
                        htmlText(sortKey) + QStringLiteral("</td></tr>") + kCrLf;
  QString nested;
  // The callback appends straight to smallList_ and panels_, while nested is kept apart because
  // the row's opening must come before it. On true it has already added the box set's own
  // small-list entry, which is why only the other branch writes one. On false it must have
  // appended nothing.
  if (children && children(nested, smallList_, panels_)) {
    listing_ += QStringLiteral("<tr><td class='boxset'><a href='") + link +
                QStringLiteral("' target='profiles' onclick='return jslink(this);'>") + htmlText(title) +
                QStringLiteral("</a>") + kCrLf + nested + cells;
  } else {
    listing_ += QStringLiteral("<tr><td><a href='") + link +
                QStringLiteral("' target='profiles' onclick='return jslink(this);'>") + htmlText(title) +
                QStringLiteral("</a>") + cells;
    smallList_ += QStringLiteral("<li><a href='") + link + QStringLiteral("'>") + htmlText(title) +
                  QStringLiteral("</a></li>") + kCrLf;
  }
}

// panels_ is not added here: it fills up while a group's list is still open, and write puts it
// behind the finished lists so that no panel ends up inside another list.
void HTMLCollectionLists::endGroup() {
  listing_ += QStringLiteral("</tbody>") + kCrLf + QStringLiteral("</table>");
  smallList_ += QStringLiteral("</ul>") + kCrLf;
}

// To be called after the last endGroup. All outputs are first made in memory and compared, then
// written, because the time in "start.html" depends on whether any of the others changed.
// siteChanged tells whether the caller has changed the site already.
SiteFilesWritten HTMLCollectionLists::write(const QString& htmlFolder, const QString& exportFolder,
                                            bool siteChanged) const {
  // template, output, UTF-8 with a byte-order mark (else "ANSI" text),
  // replacements in order
  struct Output {
    QString source, target;
    bool utf8;
    std::vector<std::pair<QString, QString>> replace;
  };
  const int count = int(groups_.size());
  // "start.html" is made with a mark in place of its time first: the time
  // goes in only when the site changed.
  const QString timeMark = QStringLiteral("\x01TRV-last-update\x01");
  // An empty source marks text that needs no template. With no groups the last index is -1.
  const std::vector<Output> outputs = {
      {QStringLiteral("list.html"), QStringLiteral("list.html"), true,
       {{QStringLiteral("%CollectionListing%"), listing_},
        {QStringLiteral("%CollectionTypeMenu%"), tabMenu_},
        {QStringLiteral("%CollectionTypeSorting%"), sorting_}}},
      {QStringLiteral("common/0.js"), QStringLiteral("common/0.js"), false,
       {{QStringLiteral("%CollectionTypes%"), groupScript_},
        {QStringLiteral("%CollectionTypeNumer%"), QString::number(count)}}},
      {QString(), QStringLiteral("common/1.js"), false, {}},
      {QStringLiteral("index2.html"), QStringLiteral("index2.html"), true,
       {{QStringLiteral("%CollectionTypeVariables%"), variables_},
        {QStringLiteral("%CollectionTypeTable%"), tableSetup_},
        {QStringLiteral("%LastCollectionTypeIndex%"), QString::number(count - 1)}}},
      {QStringLiteral("start.html"), QStringLiteral("start.html"), true,
       {{QStringLiteral("%LastUpdateString%"), timeMark}}},
      {QStringLiteral("iPhone.html"), QStringLiteral("iphone.html"), true,
       {{QStringLiteral("%iPhoneListing%"), smallList_ + kCrLf + panels_}}},
  };
  struct Made {
    QString target;
    QByteArray bytes;
    bool held = false;  // the file holds these bytes already
  };
  std::vector<Made> made;
  for (const Output& out : outputs) {
    QString text;
    if (out.source.isEmpty()) {
      text = tableScript_;
    } else {
      const QString source = htmlFolder + out.source;
      // Without its template an output is left out, and a file of that name already in the site
      // stays as it is.
      if (!CheckFileExists(source)) continue;
      text = out.utf8 ? ReadUTF8File(source) : ReadTextFile(source);
      text = fillTemplate(text, out.replace);
    }
    QByteArray bytes = StringToUTF8(text);
    if (out.utf8) bytes.prepend("\xEF\xBB\xBF");
    made.push_back({exportFolder + out.target, std::move(bytes)});
  }
  const QString startFile = exportFolder + QStringLiteral("start.html");
  for (Made& m : made) {
    // Its bytes still hold the mark and could not match the file. This loop must end before the
    // next one starts, as siteChanged is final only then.
    if (m.target == startFile) continue;
    m.held = SiteFileHolds(m.target, m.bytes);
    if (!m.held) siteChanged = true;
  }

  SiteFilesWritten result;
  for (Made& m : made) {
    if (m.held) continue;
    if (m.target == startFile) {
      const QByteArray mark = StringToUTF8(timeMark);
      const qsizetype at = m.bytes.indexOf(mark);
      // A template without the placeholder has no mark; its page is then written like the others,
      // with no time.
      if (at >= 0) {
        const QByteArray before = m.bytes.left(at), after = m.bytes.mid(at + mark.size());
        // Keeps the old page and its time when nothing else changed. If the template itself
        // changed, startPageOf fails and the page gets a new time even though siteChanged is
        // false.
        if (!siteChanged && startPageOf(startFile, before, after)) continue;
        const QString time = htmlText(Translate(QStringLiteral("Last Update")) + QStringLiteral(": ") +
                                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        m.bytes = before + StringToUTF8(time) + after;
      }
    }
    // The start page was never marked as held, so the comparison in WriteSiteFile still counts:
    // two runs within one minute can give the same bytes.
    WriteSiteFile(m.target, m.bytes, result);
  }
  return result;
}
