/*
 * Turns the text rows of DbInfo into one HTMLExportOptions and back. Loading reads single values
 * through helpers that fall back to a default, then checks the stored lists against what exists
 * now: collection types and media come from Profiles, filters from SQLQueries, skins from the skin
 * folders. A stored skin or filter that is no longer offered loads as "", and the next save stores
 * it that way. Saving joins the lists with '|' and writes the rows as one unit. Both directions
 * work on the globally open database, so loading needs one to be open.
 */
#include "htmlexport/HTMLExportOptions.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "database/DbInfo.h"
#include "platform/Db.h"
#include "skins/SkinRender.h"

namespace {

const QString kDefaultSkin;  // "" = the medium uses the default skin

QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

void traceBadValue(const QString& key, const QString& value, const QString& used) {
  TraceLog(QStringLiteral("HTML export options: %1 = \"%2\" is not a value the export writes; %3 is used")
               .arg(key, value, used),
           TraceLevel::Error);
}

// A stored flag ("1"/"0", "True"/"False", ...); the default for a missing row
// and, traced, for a text that is no flag.
bool readFlag(const QString& key, bool def) {
  // A control character serves as the default to mark a missing row, so that a row holding an
  // empty or odd text is still told apart from no row at all.
  const QString missing = QStringLiteral("\x01");
  const QString text = ReadDbInfo(key, missing);
  if (text == missing) return def;
  // Parsing with both defaults shows whether the text was understood: "0" gives false twice, while
  // "maybe" gives true and then false. Differing answers mean the text is no flag.
  const bool asTrue = ParseFlag(text, true), asFalse = ParseFlag(text, false);
  if (asTrue != asFalse) {
    traceBadValue(key, text, flagText(def));
    return def;
  }
  return asTrue;
}

// The cover source as a whole number: 1 and 2 as stored, any other number 3.
int readCoverSource() {
  const QString text = ReadDbInfo(QStringLiteral("HTML_CoverSource"), QStringLiteral("1"));
  bool ok = false;
  // Blanks around the number are accepted, so " 2 " is 2; "2x" or an empty text fails and is
  // traced.
  const qlonglong n = text.trimmed().toLongLong(&ok);
  if (!ok) {
    traceBadValue(QStringLiteral("HTML_CoverSource"), text, QStringLiteral("1"));
    return HTMLExportOptions::CopyLocalCovers;
  }
  if (n == 1) return HTMLExportOptions::CopyLocalCovers;
  if (n == 2) return HTMLExportOptions::CatalogueThumbnails;
  // Numbers outside the enum, such as 0 or 7, land here without a trace, so the result is one of
  // the three enum values.
  return HTMLExportOptions::LinkLocalFiles;
}

// Only a name equal to an offered entry is selected.
QString offered(const QStringList& names, const QString& name) { return names.contains(name) ? name : QString(); }

// The stored order, kept where the database still has profiles of the type,
// followed by the database's new types; the stored exclusions unticked.
std::vector<HTMLExportOptions::ColType> loadColTypes() {
  // ticked means that the type was found in Profiles; it is not the user's choice, which comes
  // from HTML_ExcludedColTypes below.
  struct Entry {
    QString type;
    bool ticked = false;
  };
  std::vector<Entry> entries;
  for (const QString& part : ReadDbInfo(QStringLiteral("HTML_ColTypesOrder"), QStringLiteral("Owned")).split('|'))
    entries.push_back({part, false});
  Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT DISTINCT ColType FROM Profiles ORDER BY ColType"));
  for (; !rs.eof(); rs.moveNext()) {
    const QString value = rs.text(QStringLiteral("ColType"));
    // An entry not yet matched is preferred, and the wider search that follows keeps a value
    // already matched from being appended again. With the stored order "Owned|Ordered" and the
    // types Ordered, Owned and Sold in Profiles, the result is Owned, Ordered, Sold.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return !e.ticked && e.type == value; });
    if (it == entries.end())
      it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.type == value; });
    if (it != entries.end()) it->ticked = true;
    else entries.push_back({value, true});
  }
  const QString excludedText = ReadDbInfo(QStringLiteral("HTML_ExcludedColTypes"), QString());
  // Splitting an empty text gives a list with one empty entry, which would exclude a type with an
  // empty name; hence the separate case.
  const QStringList excluded = excludedText.isEmpty() ? QStringList() : excludedText.split('|');
  // Entries without a ticked match are dropped here, so a type that has lost its last profile also
  // loses its stored place at the next save.
  std::vector<HTMLExportOptions::ColType> types;
  for (const Entry& e : entries)
    if (e.ticked) types.push_back({e.type, !excluded.contains(e.type)});
  return types;
}

// The media come from Profiles and only their skins from the stored pairs, so a pair for a medium
// no profile has any more is ignored and disappears at the next save.
std::vector<HTMLExportOptions::MediumSkin> loadMedia() {
  const QString stored = ReadDbInfo(QStringLiteral("HTML_MediaSkins"), QString());
  QList<std::pair<QString, QString>> pairs;
  if (!stored.isEmpty()) {
    for (const QString& pair : stored.split('|')) {
      // The first '=' divides the pair, so a skin name may itself contain one: "DVD=a=b" gives the
      // medium DVD and the skin "a=b".
      const qsizetype eq = pair.indexOf('=');
      if (eq < 0) {
        traceBadValue(QStringLiteral("HTML_MediaSkins"), pair, QStringLiteral("the default skin"));
        continue;
      }
      pairs.append({pair.left(eq), pair.mid(eq + 1)});
    }
  }
  std::vector<HTMLExportOptions::MediumSkin> media;
  Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT DISTINCT Medium FROM Profiles ORDER BY Medium"));
  for (; !rs.eof(); rs.moveNext()) {
    const QString medium = rs.text(QStringLiteral("Medium"));
    if (medium.isEmpty()) continue;
    QString skin = kDefaultSkin;
    // The loop runs to the end on purpose of the result: for a medium stored twice, the last pair
    // counts. The medium's name must match exactly, case included.
    for (const auto& [name, value] : pairs)
      if (name == medium) skin = value;
    media.push_back({medium, skin});
  }
  return media;
}

QStringList loadFilterNames() {
  QStringList names;
  Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT Name, SQLStatement FROM SQLQueries ORDER BY Name"));
  for (; !rs.eof(); rs.moveNext())
    if (IsHTMLExportFilter(rs.text(QStringLiteral("SQLStatement")))) names << rs.text(QStringLiteral("Name"));
  return names;
}

}  // namespace

QStringList HTMLExportOptions::includedColTypes() const {
  QStringList types;
  for (const ColType& t : colTypes)
    if (t.included) types << t.type;
  return types;
}

// An unknown medium gives the same "" as one that uses the default skin; the caller cannot tell
// the two apart.
QString HTMLExportOptions::mediumSkin(const QString& medium) const {
  for (const MediumSkin& m : media)
    if (m.medium == medium) return m.skin;
  return QString();
}

// Compares text positions and does not parse the SQL. In "SELECT p.ProfileID FROM Profiles p" the
// ID stands at 7 and "from" at 19, so it qualifies; with p.ProfileID only in the WHERE clause it
// does not.
bool IsHTMLExportFilter(const QString& sqlStatement) {
  const QString lower = sqlStatement.toLower();
  const qsizetype from = lower.indexOf(QStringLiteral("from"));
  if (from < 0) return false;
  const qsizetype id = lower.indexOf(QStringLiteral("p.profileid"));
  return id >= 0 && id < from;
}

// Reads the template from disk at each call and searches its lower-cased text, so the case of the
// tag does not matter, but the attribute must stand in double quotes without blanks around '='.
bool SkinHasEpisodes(const QString& skinName) {
  if (skinName.isEmpty()) return false;
  const QString folder = SkinFolder(skinName);
  if (folder.isEmpty()) return false;
  const QFileInfo file(FindFileNoCase(folder, QStringLiteral("Skin.html")));
  if (!file.isFile() || !file.isReadable()) return false;
  return ReadSkinTemplate(file.filePath()).toLower().contains(QStringLiteral("name=\"episodes\""));
}

HTMLExportOptions LoadHTMLExportOptions() {
  HTMLExportOptions o;
  o.exportPath = ReadDbInfo(QStringLiteral("HTML_ExportPath"), QString());
  o.sortBySortTitle = readFlag(QStringLiteral("HTML_SortByTitle"), true);
  o.useCollectionType = readFlag(QStringLiteral("HTML_UseCollectionType"), true);
  o.coverSource = readCoverSource();
  o.generateEpisodeHTML = readFlag(QStringLiteral("HTML_GenerateEpisodeHTML"), true);
  o.useTitle = readFlag(QStringLiteral("HTML_UseTitle"), !mainWindow().UseOriginalTitle());
  o.useCustomTitle = readFlag(QStringLiteral("HTML_UseCustomTitle"), false);
  o.appendEdition = readFlag(QStringLiteral("HTML_AppendEdition"), mainWindow().ShowDescription());
  o.generateCrosslinks = readFlag(QStringLiteral("HTML_GenerateCrosslinks"), true);

  o.skinNames = SkinNames();
  // The skin names must be loaded before this, and skin before skinEpisode, because the episode
  // skin defaults to the skin just accepted, which may be "".
  o.skin = offered(o.skinNames, ReadDbInfo(QStringLiteral("HTML_Skin"), CurrentSkin));
  o.skinEpisode = offered(o.skinNames, ReadDbInfo(QStringLiteral("HTML_SkinEpisode"), o.skin));

  o.colTypes = loadColTypes();
  o.media = loadMedia();
  o.filterNames = loadFilterNames();
  o.filter = offered(o.filterNames, ReadDbInfo(QStringLiteral("HTML_Filter"), QString()));
  return o;
}

void SaveHTMLExportOptions(const HTMLExportOptions& o) {
  QStringList order, excluded, mediaSkins;
  // Each type goes into the order, ticked or not, and the unticked ones also into the exclusions:
  // Owned ticked and Sold unticked give "Owned|Sold" and "Sold".
  for (const HTMLExportOptions::ColType& t : o.colTypes) {
    order << t.type;
    if (!t.included) excluded << t.type;
  }
  for (const HTMLExportOptions::MediumSkin& m : o.media)
    if (!m.skin.isEmpty()) mediaSkins << m.medium + QLatin1Char('=') + m.skin;
  const QString cover = o.coverSource == HTMLExportOptions::CopyLocalCovers       ? QStringLiteral("1")
                        : o.coverSource == HTMLExportOptions::CatalogueThumbnails ? QStringLiteral("2")
                                                                                  : QStringLiteral("3");
  const std::pair<const char*, QString> rows[] = {
      {"HTML_ExportPath", o.exportPath},
      {"HTML_SortByTitle", flagText(o.sortBySortTitle)},
      {"HTML_Skin", o.skin},
      {"HTML_UseCollectionType", flagText(o.useCollectionType)},
      {"HTML_CoverSource", cover},
      {"HTML_SkinEpisode", o.skinEpisode},
      {"HTML_GenerateEpisodeHTML", flagText(o.generateEpisodeHTML)},
      {"HTML_UseTitle", flagText(o.useTitle)},
      {"HTML_UseCustomTitle", flagText(o.useCustomTitle)},
      {"HTML_AppendEdition", flagText(o.appendEdition)},
      {"HTML_GenerateCrosslinks", flagText(o.generateCrosslinks)},
      {"HTML_ExcludedColTypes", excluded.join('|')},
      {"HTML_ColTypesOrder", order.join('|')},
      {"HTML_Filter", o.filter},
      {"HTML_MediaSkins", mediaSkins.join('|')},
  };
  // All options or none: a write that fails takes back those before it.
  std::optional<Transaction> all;
  // On a read-only database no transaction is begun; all stays empty and the commit at the end is
  // passed over.
  if (CurrentDatabase && !CurrentDatabase->isReadOnly()) all.emplace(CurrentDb());
  // Throwing leaves the function before the commit, so the transaction is destroyed uncommitted
  // and the rows already written are taken back.
  for (const auto& [key, value] : rows)
    if (!WriteDbInfo(QLatin1String(key), value))
      throw DbError(QStringLiteral("The setting %1 cannot be saved.").arg(QLatin1String(key)));
  if (all) all->commit();
}
