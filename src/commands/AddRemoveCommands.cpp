#include "commands/AddRemoveCommands.h"

#include <QRandomGenerator>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/RecordOps.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

// A whole number the way the list shows it: optional blanks, digits only,
// within 32 bits.
std::optional<qint64> wholeNumber(const QString& text) {
  bool ok = false;
  const qint32 v = text.trimmed().toInt(&ok);
  if (!ok || v < 0) return std::nullopt;
  return v;
}

QString padded(qint64 value) { return QString::number(value).rightJustified(2, u'0'); }

// Deletes the episodes the query lists, then runs the extra statements; one transaction.
bool removeEpisodes(const QString& where, const DbParams& params, const QStringList& extra,
                    const QString& traceName) {
  Database& db = CurrentDb();
  try {
    Transaction tx(db);
    QStringList ids;
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT EpisodeID FROM Episodes WHERE ") + where, params);
         !rs.eof(); rs.moveNext())
      ids << rs.value(QStringLiteral("EpisodeID")).toString();
    for (const QString& id : ids) DeleteEpisode(id);
    for (const QString& sql : extra) db.executeChecked(sql, {params.front()});
    tx.commit();
    return true;
  } catch (const DbError& e) {
    TraceLog(traceName + QStringLiteral(": ") + e.message(), 1);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error deleting"));
    return false;
  }
}

}  // namespace

std::optional<QString> NextEpisodeNumber(const QStringList& numbers, QWidget* owner) {
  if (numbers.isEmpty()) return QStringLiteral("01");
  // The highest number stored, compared as a number; every part of a double
  // episode ("12+13") counts.
  std::optional<qint64> highest;
  for (const QString& stored : numbers)
    for (const QString& part : stored.split(u'+'))
      if (auto v = wholeNumber(part); v && (!highest || *v > *highest)) highest = v;
  if (highest && *highest < 2147483647) return padded(*highest + 1);
  const QString last = numbers.last().trimmed();
  const auto answer = prompts().inputText(
      tr_("Cannot assign an episode number!") + u'\n' + tr_("Please enter an episode number"),
      tr_("Enter episode number"), last, false, owner);
  if (!answer || answer->isEmpty()) return std::nullopt;
  QString number = *answer;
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
  QStringList numbers;
  for (Recordset rs = CurrentDb().openRecordset(
           QStringLiteral("SELECT EpisodeNo FROM Episodes WHERE SeriesID = ? AND Season = ? ORDER BY "
                          "CASE WHEN TRIM(EpisodeNo) GLOB '[0-9]*' THEN 0 ELSE 1 END, EpisodeNo, EpisodeID"),
           {seriesId, season});
       !rs.eof(); rs.moveNext())
    numbers << rs.text(QStringLiteral("EpisodeNo"));
  return numbers;
}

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
  const QString id = seriesId + season + episodeNo;
  try {
    Transaction tx(db);
    Recordset rs = db.openTable(QStringLiteral("Episodes"));
    rs.addNew();
    rs.setValue(QStringLiteral("Airdate"), QStringLiteral("1899-12-30 00:00:00"));
    rs.setValue(QStringLiteral("Season"), season);
    rs.setValue(QStringLiteral("SeriesID"), seriesId);
    rs.setValue(QStringLiteral("EpisodeNo"), episodeNo);
    rs.setValue(QStringLiteral("EpisodeID"), id);
    rs.update();
    tx.commit();
    return id;
  } catch (const DbError& e) {
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"));
    TraceLog(QStringLiteral("mAddBlankEpisode_Click: ") + e.message(), 1);
    return std::nullopt;
  }
}

bool RemoveSeasonEpisodes(const QString& seriesId, const QString& season) {
  return removeEpisodes(QStringLiteral("SeriesID = ? AND Season = ?"), {seriesId, season}, {},
                        QStringLiteral("RemoveSeason"));
}

bool RemoveWholeSeries(const QString& seriesId) {
  return removeEpisodes(QStringLiteral("SeriesID = ?"), {seriesId},
                        {QStringLiteral("DELETE FROM TVSeries WHERE SeriesID = ?"),
                         QStringLiteral("DELETE FROM Locks WHERE ProfileID = ?")},
                        QStringLiteral("RemoveSeries"));
}
