#pragma once
// What the profile window's commands write: events with their loans, review
// marks and tags of the shown profile or episode. Each change clears the
// profile's digest (MD5) and is audited; every value is bound.
#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <array>
#include <functional>

// ---- events and loans ----

// Draws a candidate EventID: a whole number from 0 to 2^31 - 1. Tests install
// their own; an empty function restores the random one.
using EventIdSource = std::function<qint64()>;
void SetEventIdSource(EventIdSource source);
// A free EventID (drawn again while taken), below 2^31.
qint64 NewEventID();

// The event's time stamp: the present moment (whole seconds) when the day is
// today, else midnight of the day.
QDateTime EventTimestamp(const QDate& day, const QDateTime& now = QDateTime::currentDateTime());
// The event list's text of a new row: the general date text of the present
// moment for today, else the day as "yyyy-MM-dd".
QString EventRowText(const QDate& day, const QDateTime& now = QDateTime::currentDateTime());

struct EventWrite {
  QString recordId;     // the profile's or episode's ID
  bool isEpisode = false;
  QString userId;
  QString storedType;   // untranslated
  QDateTime timestamp;
  QString comment;
};
struct EventWriteResult {
  enum Status { Written, OnLoan, Refused } status = Written;
  qint64 eventId = 0;
  QString borrower;  // OnLoan: who has the profile
  QString error;     // Refused: what the database said
};
// Adds the event and, for a profile, its loan ("Borrowed" opens one unless
// the profile is on loan already: OnLoan, nothing written; "Returned" closes
// it) in one transaction.
EventWriteResult AddEventWrite(const EventWrite& e);
// Rewrites the event: a "Borrowed" before the change ends its loan, the new
// type opens or closes one as adding does (never refused for a loan).
EventWriteResult UpdateEventWrite(qint64 eventId, const QString& previousStoredType, const EventWrite& e);
// Deletes the event and, for a profile's "Borrowed", its loan, then
// FinishEventChange. Raises DbError when the database refuses.
void RemoveEventWrite(const QString& recordId, bool isEpisode, qint64 eventId, const QString& storedType);
// Who has the profile on loan ("" when nobody has).
QString LoanBorrower(const QString& profileId);
// After a change of a record's events: the "Events" lock (with
// AutoLockEvents), the cleared digest of a profile, the audit entry.
void FinishEventChange(const QString& recordId, bool isEpisode);

// ---- review marks ----

// Replaces the record's Reviews row by the four marks (film, video, audio,
// extras) in one transaction, clears a profile's digest and audits.
void UpdateDbReview(const QString& recordId, bool isEpisode, const std::array<int, 4>& marks);

// ---- tags ----

// A tag's name and path.
using TagStep = QPair<QString, QString>;
// Stores a ticked tag with its ancestors (the branch from the node up) in one
// transaction; rows already stored under the same path stay. Tags are told
// apart by their path: a name the record carries under another path is
// another tag ("Watched/2010" beside "Bought/2010").
void StoreTagBranch(const QString& recordId, bool isEpisode, const QList<TagStep>& branch);
// Deletes the record's row of that path (only that one).
void DeleteRecordTag(const QString& recordId, bool isEpisode, const QString& path);
// Deletes the tag from every profile and episode (no digest, no audit).
void RemoveTagFromCollection(const QString& path);
