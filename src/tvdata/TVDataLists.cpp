/*
 * Builds the rows the TV data window shows for a series file or for the open database, loads the
 * series file the user picks, and clears the TV tables. Each list function fills TVDataItem rows
 * from its source, stores in tag the key by which a later run finds the entry again, and sorts by
 * sortText as its last step. Loading turns unreadable XML and a foreign root element into the same
 * refusal message, whose details come from XmlProblemText.
 */
#include "tvdata/TVDataLists.h"
#include "tvdata/SourceRecord.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "database/RecordOps.h"
#include "database/TitleRules.h"
#include "exchange/ExchangeSupport.h"
#include "platform/Collation.h"
#include "platform/Prompts.h"

namespace {

// By the second column, as the dictionary sorts; equal sort titles keep their order.
void sortBySortText(std::vector<TVDataItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const TVDataItem& a, const TVDataItem& b) {
    return compareNoCase(a.sortText, b.sortText) < 0;
  });
}

void tellInvalid(const LoadedXml& loaded) {
  QString text = tr_("Invalid TV Series collection data");
  const QString problem = XmlProblemText(loaded);
  if (!problem.isEmpty()) text += QStringLiteral("\r\n") + problem;
  prompts().message(text, MsgButtons::OK, MsgIcon::None, QString(), std::nullopt, mainWindow().widget());
}

}  // namespace

QString XmlProblemText(const LoadedXml& loaded) {
  QStringList lines;
  if (!loaded.reason.trimmed().isEmpty()) lines << loaded.reason.trimmed();
  if (!loaded.sourceText.trimmed().isEmpty()) lines << loaded.sourceText;
  if (loaded.line > 0) lines << tr_("Line") + u' ' + QString::number(loaded.line);
  return lines.join(QStringLiteral("\r\n"));
}

SeriesFileTitles SeriesTitlesOf(const XmlNode& series, bool useOriginal) {
  const QString title = XMLGetChildText(&series, QStringLiteral("Title"));
  // Each lookup from here on passes an earlier result as its default. A series holding nothing but
  // OriginalTitle "Harbour" gives an empty title and sortTitle, then "Harbour" twice, and the last
  // return fills both fields with "Harbour".
  const QString sortTitle = XMLGetChildText(&series, QStringLiteral("SortTitle"), title);
  const QString original = XMLGetChildText(&series, QStringLiteral("OriginalTitle"), title);
  const QString originalSort = XMLGetChildText(&series, QStringLiteral("OriginalSortTitle"), original);
  if (useOriginal) return {original, originalSort};
  return {title.isEmpty() ? original : title, sortTitle.isEmpty() ? originalSort : sortTitle};
}

std::vector<TVDataItem> SeriesFileItems(const XmlNode& collection, bool useOriginal) {
  std::vector<TVDataItem> items;
  int position = 0;
  for (const XmlNode* series : collection.childElements(QStringLiteral("Series"))) {
    const SeriesFileTitles t = SeriesTitlesOf(*series, useOriginal);
    TVDataItem item;
    item.text = t.title;
    item.sortText = t.sortTitle;
    // Numbered in file order before the sort below moves the rows: RunSeriesFileImport uses this
    // number as an index into the same childElements list. Leaving out an element here without
    // counting it would import the wrong series.
    item.tag = QString::number(position++);
    item.toolTip = t.title;
    item.ticked = true;
    items.push_back(std::move(item));
  }
  sortBySortText(items);
  return items;
}

std::vector<TVDataItem> DatabaseSeriesItems() {
  std::vector<TVDataItem> items;
  for (Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT * FROM TVSeries")); !rs.eof(); rs.moveNext()) {
    TVDataItem item;
    item.text = GetProfileTitle(rs, true, false);
    item.sortText = GetProfileSortTitle(rs, true);
    item.tag = rs.text(QStringLiteral("SeriesID"));
    item.toolTip = item.text;
    items.push_back(std::move(item));
  }
  sortBySortText(items);
  return items;
}

std::vector<TVDataItem> DatabaseProfileItems() {
  std::vector<TVDataItem> items;
  for (Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT * FROM Profiles")); !rs.eof(); rs.moveNext()) {
    TVDataItem item;
    const QString title = GetProfileTitle(rs, false, false);
    // The year belongs to the shown text alone; tooltip and sort text go without it, and an empty
    // ProdYear leaves "Title ()".
    item.text = title + QStringLiteral(" (") + rs.text(QStringLiteral("ProdYear")) + u')';
    item.sortText = GetProfileSortTitle(rs, false);
    item.tag = rs.text(QStringLiteral("ProfileID"));
    item.toolTip = title;
    item.ticked = true;
    items.push_back(std::move(item));
  }
  sortBySortText(items);
  return items;
}

std::optional<XmlDocument> ChooseSeriesCollectionFile() {
  const QString chosen = prompts().openFile(tr_("Please select the TV Series collection file"), QString(),
                                            tr_("TV Series Collection File") + QStringLiteral(" (*.xml *.7z)"),
                                            mainWindow().widget());
  if (chosen.isEmpty()) return std::nullopt;
  if (!QFileInfo(chosen).isFile()) {
    prompts().message(tr_("Entered file does not exist"), MsgButtons::OK, MsgIcon::Information, tr_("Wrong Path"),
                      std::nullopt, mainWindow().widget());
    return std::nullopt;
  }
  TraceLog(QStringLiteral("ChooseSeriesCollectionFile(") + chosen + u')', TraceLevel::Enter);
  // A packed file is unpacked into a fresh folder, so only its own member is read.
  std::optional<UnpackedSideFile> unpacked;
  QString file = chosen;
  if (LowerSuffix(chosen) == QLatin1String("7z")) {
    unpacked.emplace(chosen, QStringLiteral(".xml"));
    if (unpacked->member().isEmpty()) {
      LoadedXml none;
      none.reason = unpacked->reason();
      tellInvalid(none);
      return std::nullopt;
    }
    file = unpacked->member();
  }
  LoadedXml loaded = LoadSideFileXml(file);
  if (loaded.doc && loaded.doc->root->name() != QLatin1String("TRVTVCollection")) {
    // The name is read before doc is reset, as it belongs to the document. Clearing doc sends a
    // well-formed file with another root through the same refusal as one that did not parse.
    loaded.reason = tr_("The file's root element is") + QStringLiteral(" \"") + loaded.doc->root->name() +
                    QStringLiteral("\", ") + tr_("not") + QStringLiteral(" \"TRVTVCollection\".");
    loaded.line = loaded.rootLine;
    loaded.doc.reset();
  }
  if (!loaded.doc) {
    tellInvalid(loaded);
    return std::nullopt;
  }
  // doc is a member of a local object, so a plain return would not move it; the explicit move
  // hands the parsed tree over.
  return std::move(loaded.doc);
}

void ClearAllTVData() {
  TraceLog(QStringLiteral("ClearAllTVData()"), TraceLevel::Enter);
  Database& db = CurrentDb();
  Transaction t(db);
  // What the sources said of the episodes stays beside the discs and locks
  // the delete leaves, so that they come back to their own episodes only.
  KeepRecordsOfRemovedEpisodes(db);
  // The IDs files gave the episodes go with them (the records hold them); their locks stay.
  db.executeChecked(QStringLiteral("DELETE FROM MetaInfo WHERE InfoName = ? AND ProfileID IN (SELECT EpisodeID FROM "
                                   "Episodes)"),
                    {kSourceEpisodeIdInfo});
  // The MetaInfo delete above takes its IDs from Episodes, so it has to stay ahead of this loop;
  // afterwards its subquery would find none.
  for (const char* table : {"TVCastCrew", "Episodes", "TVSeries"})
    db.executeChecked(QStringLiteral("DELETE FROM ") + QLatin1String(table));
  // Written before the commit, so that the emptied tables and the reset revision take effect
  // together.
  WriteDbInfo(QStringLiteral("LastTVUpdate"), QStringLiteral("0"),
              QStringLiteral("Last downloaded online TV update revision"));
  t.commit();
}
