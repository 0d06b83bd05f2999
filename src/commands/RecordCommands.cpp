/*
 * Reads and changes locks, seasons, collection types, episode copies and links in the database
 * that CurrentDb gives. The multi-row writes hand a lambda to inTransaction, which commits it or
 * reports the DbError and gives false, so their callers need no error message of their own.
 * StoreLink stands outside that scheme and leaves a DbError to its caller. Copying an episode ties
 * several functions together: DuplicateEpisodeRows writes the new Episodes row, then runs
 * DuplicateData for each of the DuplicatedTables inside the same transaction.
 */
#include "commands/RecordCommands.h"

#include <QUrl>
#include <functional>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/ChildRows.h"
#include "database/EpisodeOrder.h"
#include "database/RecordOps.h"
#include "database/Schema.h"
#include "platform/Collation.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

// Runs work in one transaction; a failure rolls back, is shown and traced.
bool inTransaction(Database& db, const QString& traceName, const std::function<void()>& work) {
  try {
    // tx lives inside the try block, so it is destroyed before the handler runs; the message box
    // does not wait for the user with the transaction still open. Only DbError is caught, any
    // other exception passes through to the caller.
    Transaction tx(db);
    work();
    tx.commit();
    return true;
  } catch (const DbError& e) {
    TraceLog(traceName + QStringLiteral(": ") + e.message(), 1);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"));
    return false;
  }
}

// The names one lock is stored under (the audio list and the additional
// infos each have two).
QStringList lockForms(const QString& name) {
  const QStringList pairs[] = {{QStringLiteral("AudioTracks"), QStringLiteral("AudioFormats")},
                               {QStringLiteral("AdditionalInfo"), QStringLiteral("AdditionalInfos")}};
  // The match ignores letter case, and either name of a pair gives both: "audioformats" yields
  // AudioTracks and AudioFormats.
  for (const QStringList& pair : pairs)
    if (pair.contains(name, Qt::CaseInsensitive)) return pair;
  return {name};
}

}  // namespace

QString GetLockNames() {
  QStringList shown;
  // RecordMenu::LockSelectedProfiles splits this text at "|" again, so a translated caption must
  // not contain that character.
  for (const QString& caption : ProfileLockCaptions()) shown << Translate(caption);
  return shown.join(u'|');
}

QString LockNameOfAnswer(const QString& answer) { return LockNameFromCaption(ReverseTranslate(answer)); }

bool SetLocks(const QStringList& ids, const QString& lockName, bool lock) {
  Database& db = CurrentDb();
  return inTransaction(db, lock ? QStringLiteral("LockProfiles") : QStringLiteral("UnlockProfiles"), [&] {
    // An empty ID list runs no statement, commits and counts as success.
    for (const QString& id : ids) {
      if (lock) {
        // A lock that is there already breaks the key: nothing is added.
        db.execute(QStringLiteral("INSERT INTO Locks (ProfileID, LockName) VALUES (?, ?)"), {id, lockName});
      } else {
        // Adding writes just the given name, but an older row may carry the other one, so both
        // forms are deleted.
        for (const QString& form : lockForms(lockName))
          db.executeChecked(QStringLiteral("DELETE FROM Locks WHERE ProfileID = ? AND LockName = ?"), {id, form});
      }
    }
  });
}

QStringList SeasonEpisodeIds(const QString& seriesId, const QString& season) {
  QStringList ids;
  // The query sets no order; callers must not rely on one.
  for (Recordset rs = CurrentDb().openRecordset(
           QStringLiteral("SELECT EpisodeID FROM Episodes WHERE SeriesID = ? AND Season = ?"), {seriesId, season});
       !rs.eof(); rs.moveNext())
    ids << rs.text(QStringLiteral("EpisodeID"));
  return ids;
}

std::optional<QString> CollectionTypeOfName(const QString& typed, const QStringList& storedTypes) {
  // Blanks around a name are no part of it ("Owned " is Owned, " all" is All).
  const QString name = typed.trimmed();
  const QString all = QStringLiteral("All");
  if (compareNoCase(name, all) == 0 || compareNoCase(name, Translate(all)) == 0) return std::nullopt;
  // The exact spelling is looked for first. With "DVD" and "dvd" both stored, typing "dvd" gives
  // "dvd" and not whichever of the two comes first in the list.
  if (storedTypes.contains(name)) return name;
  for (const QString& type : storedTypes)
    if (compareNoCase(name, type) == 0) return type;
  // An unknown name is a new type and is returned trimmed. A name of blanks only comes back as "",
  // not as nullopt, so a caller that wants no empty type has to test for it.
  return name;
}

void SayAllIsNoCollectionType(QWidget* owner) {
  prompts().message(tr_("'%1' lists every profile and cannot be the name of a collection type.")
                        .arg(Translate(QStringLiteral("All"))),
                    MsgButtons::OK, MsgIcon::Exclamation, tr_("Collection Type"), std::nullopt, owner);
}

bool SetCollectionType(const QStringList& profileIds, const QString& type, const QString& traceName) {
  Database& db = CurrentDb();
  return inTransaction(db, traceName, [&] {
    for (const QString& id : profileIds)
      db.executeChecked(QStringLiteral("UPDATE Profiles SET ColType = ? WHERE ProfileID = ?"), {type, id});
  });
}

bool RenameSeason(const QString& seriesId, const QString& oldName, const QString& newName) {
  Database& db = CurrentDb();
  return inTransaction(db, QStringLiteral("mRenameSeason_Click()"), [&] {
    // Episodes are matched by the season's text alone. If the series already has episodes under
    // newName, both sets form one season afterwards and can no longer be told apart by it.
    db.executeChecked(QStringLiteral("UPDATE Episodes SET Season = ? WHERE Season = ? AND SeriesID = ?"),
                      {newName, oldName, seriesId});
  });
}

const QStringList& DuplicatedTables() {
  static const QStringList tables = {"TVCastCrew", "VideoFormat", "AudioFormats", "Subtitles",
                                     "Features",   "Genres",      "Studios",      "Locks"};
  return tables;
}

void DuplicateData(Database& db, const QString& table, const QString& oldId, const QString& newId) {
  TraceLog(QStringLiteral("DuplicateData(%1, %2, %3)").arg(table, oldId, newId), 2);
  // The table name comes from DuplicatedTables, never from outside.
  const QStringList columns = SchemaColumns(table);
  const QString owner = table == QLatin1String("TVCastCrew") ? QStringLiteral("EpisodeID") : QStringLiteral("ProfileID");
  // All rows are read before the first insert, because the copies go into the same table that is
  // being read and must not turn up in the loop.
  QList<DbParams> copies;
  // Reading in the order of ChildRowsOrder means the copies are inserted in that order too.
  for (Recordset rs = db.openRecordset(
           QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3").arg(table, owner, ChildRowsOrder(table)), {oldId});
       !rs.eof(); rs.moveNext()) {
    DbParams row;
    for (const QString& column : columns) {
      // Either ID column is replaced, whichever the table has; every other column keeps its value.
      const bool isOwner = column.compare(QLatin1String("EpisodeID"), Qt::CaseInsensitive) == 0 ||
                           column.compare(QLatin1String("ProfileID"), Qt::CaseInsensitive) == 0;
      row.push_back(isOwner ? QVariant(newId) : rs.value(column));
    }
    copies << row;
  }
  if (copies.isEmpty()) return;
  QStringList marks;
  // One mark per column: three columns give "?,?,?". The values in each row were pushed in the
  // order of columns, so they line up with the names in the statement.
  for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  const QString insert =
      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks.join(u','));
  for (const DbParams& row : copies) db.executeChecked(insert, row);
}

std::optional<QString> DuplicateEpisodeRows(Database& db, const QString& oldId, const QString& episodeNo) {
  std::optional<QString> newId;
  const bool ok = inTransaction(db, QStringLiteral("mDuplicateEpisode_Click()"), [&] {
    Recordset source =
        db.openRecordset(QStringLiteral("SELECT * FROM Episodes WHERE EpisodeID = ?"), {oldId});
    // Throwing DbError here and below sends these refusals down the same path as a database
    // failure: rollback, message, nullopt.
    if (source.eof()) throw DbError(tr_("The episode to copy no longer exists!"));
    const QString seriesId = source.text(QStringLiteral("SeriesID"));
    const QString season = source.text(QStringLiteral("Season"));
    if (EpisodeNumberTaken(db, seriesId, season, episodeNo))
      throw DbError(tr_("Episode number already exists!"));
    const QString id = FreeHandMadeEpisodeID(db, seriesId, season, episodeNo);
    Recordset rs = db.openTable(QStringLiteral("Episodes"));
    rs.addNew();
    rs.setValue(QStringLiteral("EpisodeID"), id);
    rs.setValue(QStringLiteral("EpisodeNo"), episodeNo);
    rs.setValue(QStringLiteral("Season"), season);
    rs.setValue(QStringLiteral("SeriesID"), seriesId);
    // Runtime and Rating are handed on as variants, without a detour through text.
    rs.setValue(QStringLiteral("Runtime"), source.value(QStringLiteral("Runtime")));
    rs.setValue(QStringLiteral("Rating"), source.value(QStringLiteral("Rating")));
    rs.update();
    for (const QString& table : DuplicatedTables()) DuplicateData(db, table, oldId, id);
    newId = id;
  });
  // newId is already set when the commit runs, and the commit can still fail. ok decides, so the
  // ID of a rolled back episode is not returned.
  return ok ? newId : std::nullopt;
}

QString ImdbSearchAddress(const QString& base, const QString& title) {
  const QUrl baseUrl(base.trimmed());
  const QString scheme = baseUrl.scheme().toLower();
  // A base typed without its scheme is parsed by QUrl as a mere path, which leaves scheme and host
  // empty, and gives "".
  if (!baseUrl.isValid() || baseUrl.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return QString();
  QUrl url;
  url.setScheme(scheme);
  url.setHost(baseUrl.host());
  // port() is -1 when base names none, and setPort(-1) means the same. Path, query and user info
  // of base are dropped.
  url.setPort(baseUrl.port());
  url.setPath(QStringLiteral("/find"));
  // Encoding the title first keeps its own "&", ";" or "=" from splitting the query: "Tom & Jerry"
  // becomes "Tom%20%26%20Jerry". StrictMode then takes these escapes as they are.
  url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(title)) + QStringLiteral(";tt=on"),
               QUrl::StrictMode);
  return url.toString(QUrl::FullyEncoded);
}

void StoreLink(const QString& id, const QString& name, const QString& url) {
  if (url.isEmpty()) return;
  SetAdditionalInfo(id, name, url, QStringLiteral("Link"));
}

QStringList LinkNames() {
  QStringList names;
  // Only rows of type 'Link' count, the type StoreLink writes, so other additional infos do not
  // show up among the names.
  for (Recordset rs = CurrentDb().openRecordset(
           QStringLiteral("SELECT DISTINCT InfoName FROM AdditionalInfo WHERE InfoType = 'Link' ORDER BY InfoName"));
       !rs.eof(); rs.moveNext())
    names << rs.text(QStringLiteral("InfoName"));
  return names;
}
