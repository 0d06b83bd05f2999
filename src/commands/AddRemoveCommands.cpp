/*
 * Does the database work for adding and removing episodes, seasons and series, and draws profile
 * IDs. For a new episode, the numbers read by SeasonEpisodeNumbers go into NextEpisodeNumber, and
 * its answer goes into AddBlankEpisodeRow, which checks it once more before writing. Both removal
 * functions hand their condition to removeEpisodes, so they share one transaction scheme and one
 * way of reporting errors. A caller that gets nullopt or false has nothing more to tell the user.
 */
#include "commands/AddRemoveCommands.h"

#include <QRandomGenerator>
#include <functional>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/EpisodeOrder.h"
#include "database/RecordOps.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "tvdata/SourceRecord.h"

namespace {

// A whole number the way the list shows it: optional blanks, digits only,
// within 32 bits.
std::optional<qint64> wholeNumber(const QString& text) {
  // toInt also fails on an empty text, on "12+13" and on a value past 32 bits. "-1" does parse, so
  // the sign needs its own test.
  bool ok = false;
  const qint32 v = text.trimmed().toInt(&ok);
  if (!ok || v < 0) return std::nullopt;
  return v;
}

// Pads but never cuts: 7 gives "07" and 100 stays "100".
QString padded(qint64 value) { return QString::number(value).rightJustified(2, u'0'); }

// Deletes the episodes the query lists, then runs the extra statements and
// then alsoRemove; one transaction.
bool removeEpisodes(const QString& where, const DbParams& params, const QStringList& extra,
                    const QString& traceName, const std::function<void(Database&)>& alsoRemove = {}) {
  // The condition is pasted into the SQL as it stands, so values belong in params, one for each
  // "?" and in the same order. params must not be empty, because its first value is used again
  // below.
  Database& db = CurrentDb();
  try {
    Transaction tx(db);
    // The IDs are collected first, so that the recordset is gone before DeleteEpisode changes the
    // table it reads from.
    QStringList ids;
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT EpisodeID FROM Episodes WHERE ") + where, params);
         !rs.eof(); rs.moveNext())
      ids << rs.value(QStringLiteral("EpisodeID")).toString();
    for (const QString& id : ids) DeleteEpisode(id);
    // Each extra statement is given the first parameter only, so it must hold exactly one "?" and
    // the series ID has to come first in params.
    for (const QString& sql : extra) db.executeChecked(sql, {params.front()});
    // Runs before the commit, so a DbError raised here undoes the episode deletions too.
    if (alsoRemove) alsoRemove(db);
    tx.commit();
    return true;
  } catch (const DbError& e) {
    // The transaction object has already been destroyed when this handler runs, so the message box
    // does not keep it open while waiting for the user.
    TraceLog(traceName + QStringLiteral(": ") + e.message(), 1);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error deleting"));
    return false;
  }
}

}  // namespace

std::optional<QString> NextEpisodeNumber(const QStringList& numbers, QWidget* owner) {
  if (const std::optional<QString> next = NextEpisodeNumberAfter(numbers)) return next;
  // last() needs a list that is not empty. The call above sees to that by answering "01" for an
  // empty one.
  const QString last = numbers.last().trimmed();
  const auto answer = prompts().inputText(
      tr_("Cannot assign an episode number!") + u'\n' + tr_("Please enter an episode number"),
      tr_("Enter episode number"), last, false, owner);
  if (!answer || answer->isEmpty()) return std::nullopt;
  QString number = *answer;
  // Padding comes before the comparison, so a typed "7" is checked and returned as "07", while
  // "5a" stays as typed.
  if (auto v = wholeNumber(number)) number = padded(*v);
  for (const QString& stored : numbers)
    if (stored.trimmed() == number.trimmed()) {
      prompts().message(tr_("Episode number already exists!"), MsgButtons::OK, MsgIcon::Exclamation,
                        tr_("Invalid Episode Number"), std::nullopt, owner);
      return std::nullopt;
    }
  return number;
}

QStringList SeasonEpisodeNumbers(const QString& seriesId, const QString& season) {
  return SeasonEpisodeNumbersOf(CurrentDb(), seriesId, season);
}

// Draws until the count for the ID is 0. The ID is not reserved by this: until a profile is stored
// under it, another draw could return it again.
QString DrawProfileId(Database& db, QRandomGenerator& random) {
  for (;;) {
    // bounded() stays below 2^31, which rounding a fraction times 2^31 could reach.
    const QString id = QStringLiteral("TRV") + QString::number(random.bounded(quint64(1) << 31));
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Profiles WHERE ProfileID = ?"), {id}, 0).toLongLong() == 0)
      return id;
  }
}

std::optional<QString> AddBlankEpisodeRow(Database& db, const QString& seriesId, const QString& season,
                                          const QString& episodeNo) {
  try {
    Transaction tx(db);
    // The test shares the transaction with the insert. Nothing has been written at this point, so
    // leaving without a commit changes nothing.
    if (EpisodeNumberTaken(db, seriesId, season, episodeNo)) {
      prompts().message(tr_("Episode number already exists!"), MsgButtons::OK, MsgIcon::Exclamation,
                        tr_("Invalid Episode Number"));
      return std::nullopt;
    }
    const QString id = FreeHandMadeEpisodeID(db, seriesId, season, episodeNo);
    Recordset rs = db.openTable(QStringLiteral("Episodes"));
    rs.addNew();
    // Day zero of OLE dates, used here to mean that there is no air date.
    rs.setValue(QStringLiteral("Airdate"), QStringLiteral("1899-12-30 00:00:00"));
    rs.setValue(QStringLiteral("Season"), season);
    rs.setValue(QStringLiteral("SeriesID"), seriesId);
    rs.setValue(QStringLiteral("EpisodeNo"), episodeNo);
    rs.setValue(QStringLiteral("EpisodeID"), id);
    rs.update();
    tx.commit();
    return id;
  } catch (const DbError& e) {
    // The database's own words go to the trace; the user reads what happened.
    TraceLog(QStringLiteral("mAddBlankEpisode_Click: ") + e.message(), 1);
    prompts().message(tr_("The new episode could not be stored."), MsgButtons::OK, MsgIcon::Exclamation,
                      tr_("Error updating"));
    return std::nullopt;
  }
}

bool RemoveSeasonEpisodes(const QString& seriesId, const QString& season) {
  return removeEpisodes(QStringLiteral("SeriesID = ? AND Season = ?"), {seriesId, season}, {},
                        QStringLiteral("RemoveSeason"));
}

// The order is episodes, then the TVSeries and Locks rows, then the kept records. Locks is
// searched by ProfileID, with the series ID as the value. The lambda may hold seriesId by
// reference because it runs before this call returns.
bool RemoveWholeSeries(const QString& seriesId) {
  // The records "Delete all TV data" kept for the series go with it; what the
  // user keeps under their IDs stays.
  return removeEpisodes(QStringLiteral("SeriesID = ?"), {seriesId},
                        {QStringLiteral("DELETE FROM TVSeries WHERE SeriesID = ?"),
                         QStringLiteral("DELETE FROM Locks WHERE ProfileID = ?")},
                        QStringLiteral("RemoveSeries"),
                        [&seriesId](Database& db) { RemoveLeftRecordsOfSeries(db, seriesId); });
}
