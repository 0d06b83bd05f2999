/*
 * Writes the events, loans, review marks and tags of a profile or episode to the current database.
 * Adding or updating an event catches a DbError and returns it as the status Refused, while the
 * removing, review and tag functions let it pass to their caller. AddEventWrite and
 * UpdateEventWrite do not call FinishEventChange, so lock, digest and audit are a separate step
 * after them; RemoveEventWrite calls it itself. Reviews and tags of one record go straight to
 * clearDigestAndAudit once their rows are written.
 */
#include "profilewin/ProfileWindowWrites.h"

#include <QRandomGenerator>

#include "core/DateText.h"
#include "core/Globals.h"
#include "database/AuditHooks.h"
#include "editors/RecordChecks.h"
#include "platform/Db.h"

namespace {
// Returned by reference so that SetEventIdSource can replace the function in place; the static is
// made on first use.
EventIdSource& idSource() {
  static EventIdSource source;
  return source;
}

// Exclusive bound: the largest ID is 2147483647, which still fits a signed 32-bit integer. The
// shift is done in qint64 because 2^31 itself does not fit an int.
constexpr qint64 kEventIdLimit = qint64(1) << 31;

// Runs after the change itself has been committed or executed, so a refused change leaves neither
// a cleared digest nor an audit entry. An episode has no digest cleared here and is audited
// through AuditEpisodeProfiles instead.
void clearDigestAndAudit(Database& db, const QString& recordId, bool isEpisode, const char* profileComment,
                         const char* episodeComment) {
  if (isEpisode) {
    AuditEpisodeProfiles(recordId, QString::fromLatin1(episodeComment));
  } else {
    db.execute(QStringLiteral("UPDATE Profiles SET MD5 = '' WHERE ProfileID = ?"), {recordId});
    AuditProfile(recordId, QString::fromLatin1(profileComment));
  }
}

// The loan step of an event of a profile: "Borrowed" opens a loan for the
// user, "Returned" ends whoever's loan.
void writeLoan(Database& db, const EventWrite& e) {
  if (e.isEpisode) return;
  if (e.storedType == QLatin1String("Borrowed")) {
    // Deleting first keeps one loan per profile: UpdateEventWrite does not look for an existing
    // loan, so another user's may still be there.
    db.executeChecked(QStringLiteral("DELETE FROM LoanInfo WHERE ProfileID = ?"), {e.recordId});
    db.executeChecked(QStringLiteral("INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES (?, ?, ?)"),
                      {e.recordId, e.userId, e.timestamp.addDays(LoanDueDays)});
  } else if (e.storedType == QLatin1String("Returned")) {
    db.executeChecked(QStringLiteral("DELETE FROM LoanInfo WHERE ProfileID = ?"), {e.recordId});
  }
}
}  // namespace

// ---- events and loans ----

void SetEventIdSource(EventIdSource source) { idSource() = std::move(source); }

// The double remainder also brings negative candidates into range: -1 becomes -1 + 2^31 =
// 2147483647, and 2^31 becomes 0.
qint64 NewEventID() {
  Database& db = CurrentDb();
  for (;;) {
    qint64 id = idSource() ? idSource()() : static_cast<qint64>(QRandomGenerator::global()->bounded(kEventIdLimit));
    // Whatever a source gives, the ID stays a long integer below 2^31.
    id = ((id % kEventIdLimit) + kEventIdLimit) % kEventIdLimit;
    if (db.scalar(QStringLiteral("SELECT 1 FROM Events WHERE EventID = ?"), {id}).isNull()) return id;
  }
}

QDateTime EventTimestamp(const QDate& day, const QDateTime& now) {
  if (day == now.date()) {
    // Copying now and resetting the time drops just the milliseconds: 14:05:09.730 becomes
    // 14:05:09.000.
    QDateTime t = now;
    t.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return t;
  }
  return QDateTime(day, QTime(0, 0));
}

QString EventRowText(const QDate& day, const QDateTime& now) {
  if (day == now.date()) return GeneralDateText(EventTimestamp(day, now));
  return day.toString(QStringLiteral("yyyy-MM-dd"));
}

EventWriteResult AddEventWrite(const EventWrite& e) {
  Database& db = CurrentDb();
  EventWriteResult result;
  // A second "Borrowed" would replace the first borrower's loan in writeLoan, so it is turned away
  // before anything is written.
  if (!e.isEpisode && e.storedType == QLatin1String("Borrowed")) {
    const QString borrower = LoanBorrower(e.recordId);
    if (!borrower.isEmpty()) {
      result.status = EventWriteResult::OnLoan;
      result.borrower = borrower;
      return result;
    }
  }
  try {
    Transaction t(db);
    // The ID is filled in before the commit, so a Refused result can carry one too; callers have
    // to look at the status first.
    result.eventId = NewEventID();
    db.executeChecked(QStringLiteral("INSERT INTO Events (EventID, UserID, EventType, EventTimeStamp, ProfileID, "
                                     "Comment) VALUES (?, ?, ?, ?, ?, ?)"),
                      {result.eventId, e.userId, e.storedType, e.timestamp, e.recordId, e.comment});
    writeLoan(db, e);
    t.commit();
  } catch (const DbError& error) {
    result.status = EventWriteResult::Refused;
    // In the program's words; the database's own text goes to the trace log.
    result.error = RefusalMessage(error, QStringLiteral("AddEventWrite: "));
  }
  return result;
}

EventWriteResult UpdateEventWrite(qint64 eventId, const QString& previousStoredType, const EventWrite& e) {
  Database& db = CurrentDb();
  EventWriteResult result;
  result.eventId = eventId;
  try {
    Transaction t(db);
    db.executeChecked(QStringLiteral("UPDATE Events SET UserID = ?, EventType = ?, EventTimeStamp = ?, Comment = ? "
                                     "WHERE EventID = ?"),
                      {e.userId, e.storedType, e.timestamp, e.comment, eventId});
    // The old loan goes before writeLoan runs. In the other order, an event that stays "Borrowed"
    // would open its new loan and lose it again at once.
    if (previousStoredType == QLatin1String("Borrowed"))
      db.executeChecked(QStringLiteral("DELETE FROM LoanInfo WHERE ProfileID = ?"), {e.recordId});
    writeLoan(db, e);
    t.commit();
  } catch (const DbError& error) {
    result.status = EventWriteResult::Refused;
    result.error = RefusalMessage(error, QStringLiteral("UpdateEventWrite: "));
  }
  return result;
}

void RemoveEventWrite(const QString& recordId, bool isEpisode, qint64 eventId, const QString& storedType) {
  Database& db = CurrentDb();
  {
    // The inner block ends the transaction before FinishEventChange; a DbError in here leaves the
    // function without lock, digest or audit being touched.
    Transaction t(db);
    db.executeChecked(QStringLiteral("DELETE FROM Events WHERE EventID = ?"), {eventId});
    if (!isEpisode && storedType == QLatin1String("Borrowed"))
      db.executeChecked(QStringLiteral("DELETE FROM LoanInfo WHERE ProfileID = ?"), {recordId});
    t.commit();
  }
  FinishEventChange(recordId, isEpisode);
}

QString LoanBorrower(const QString& profileId) {
  return CurrentDb().scalar(QStringLiteral("SELECT UserID FROM LoanInfo WHERE ProfileID = ?"), {profileId}).toString();
}

void FinishEventChange(const QString& recordId, bool isEpisode) {
  Database& db = CurrentDb();
  if (AutoLockEvents)
    db.execute(QStringLiteral("INSERT INTO Locks (ProfileID, LockName) VALUES (?, 'Events')"), {recordId});
  clearDigestAndAudit(db, recordId, isEpisode, "Edit Events", "Edit Episode Events");
}

// ---- review marks ----

void UpdateDbReview(const QString& recordId, bool isEpisode, const std::array<int, 4>& marks) {
  Database& db = CurrentDb();
  {
    // Delete and insert belong together: without the transaction, a refused insert would lose the
    // old marks. The marks are stored as given, with no range check.
    Transaction t(db);
    db.executeChecked(QStringLiteral("DELETE FROM Reviews WHERE ProfileID = ?"), {recordId});
    db.executeChecked(QStringLiteral("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES (?, ?, ?, ?, ?)"),
                      {recordId, marks[0], marks[1], marks[2], marks[3]});
    t.commit();
  }
  clearDigestAndAudit(db, recordId, isEpisode, "Edit Reviews", "Edit Episode Reviews");
}

// ---- tags ----

void StoreTagBranch(const QString& recordId, bool isEpisode, const QList<TagStep>& branch) {
  Database& db = CurrentDb();
  {
    Transaction t(db);
    // Steps are checked one by one, so their order does not matter. With "Watched" stored already,
    // ticking "Watched/2010" adds just the row for "Watched/2010".
    for (const TagStep& step : branch) {
      // A path the record carries already stays as it is.
      if (db.scalar(QStringLiteral("SELECT 1 FROM Tags WHERE ProfileID = ? AND FullyQualifiedName = ?"),
                    {recordId, step.second})
              .isValid())
        continue;
      db.executeChecked(QStringLiteral("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES (?, ?, ?)"),
                        {recordId, step.first, step.second});
    }
    t.commit();
  }
  clearDigestAndAudit(db, recordId, isEpisode, "Edit Tags", "Edit Episode Tags");
}

void DeleteRecordTag(const QString& recordId, bool isEpisode, const QString& path) {
  Database& db = CurrentDb();
  db.executeChecked(QStringLiteral("DELETE FROM Tags WHERE ProfileID = ? AND FullyQualifiedName = ?"), {recordId, path});
  clearDigestAndAudit(db, recordId, isEpisode, "Edit Tags", "Edit Episode Tags");
}

// Matches the exact path, so tags below it keep their rows.
void RemoveTagFromCollection(const QString& path) {
  CurrentDb().executeChecked(QStringLiteral("DELETE FROM Tags WHERE FullyQualifiedName = ?"), {path});
}
