#pragma once
// Record operations that the windows, the imports and the exports share: the
// quick edit of one field, the deletion of a profile or an episode with every
// row kept under its ID, locks, additional and meta infos, the values a
// collection file carries as tags inside a profile's notes, and a profile's
// features that are not standard DVD Profiler flags.
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;
class Recordset;
class Database;

// Asks for a new value of one column of the profile (or episode) ID and stores
// it: a number column takes only a whole number, a date column a date. The
// update, LastEdited/MD5 of a profile and (with AutoLock) the lock lockName are
// written in one transaction, the lock only with a successful update; the audit
// trail hears of it afterwards. lockName "" becomes fieldName. Returns the
// value now stored: the answer, or the old value after Cancel, an unchanged
// answer or an invalid one ("The data you have entered is invalid for" ...).
// listSource: "" for free text, values joined by "|", or a SELECT whose first
// column gives the choices.
QString UpdateProfileValue(const QString& fieldName, const QString& id, bool isEpisode, QWidget* owner,
                           const QString& listSource, QString& lockName);

// Deletes every row that the collection keeps under the ID, in one transaction.
void DeleteEpisode(const QString& episodeId);
// The same for a profile; then its front and back cover files (CoverFolder +
// ID + "f.jpg"/"b.jpg"), after one question when askForImages is set.
void DeleteProfile(const QString& profileId, bool askForImages);

// Switches lockName of the current record (CurrentID): checked is the menu
// item's check mark, inverted here; checked now adds the lock, unchecked
// removes it. A profile's change goes to the audit trail ("Edit Lock").
void ToggleLock(bool& checked, const QString& lockName);
// True when the record has the lock (names compare without case).
bool HasLock(const QString& id, const QString& lockName);

// Replaces one named value; an empty value removes it.
void SetAdditionalInfo(const QString& profileId, const QString& infoName, const QString& infoValue,
                       const QString& infoType = QString());
void SetMetaInfo(const QString& profileId, const QString& infoName, const QString& infoValue);
// The name under which an episode keeps in MetaInfo the EpisodeID that a TV
// series file gave it where the collection stores it under another ID (the
// file's ID stood for another stored episode, or was taken): later files
// find the episode by that ID. It goes with the episode.
inline const QString kSourceEpisodeIdInfo = QStringLiteral("SourceEpisodeID");
// The name under which an episode keeps in MetaInfo what the file or pool said
// of it (tvdata/SourceRecord.h).
inline const QString kSourceRecordInfo = QStringLiteral("SourceRecord");
// The value, or def when the row is missing or its value empty.
QString GetAdditionalInfo(const QString& profileId, const QString& infoName, const QString& def = QString());
QString GetMetaInfo(const QString& profileId, const QString& infoName, const QString& def = QString());

// Stores the value of the notes tag <tag> under target (tag when empty):
// "Studios" and "Genres" are split at "," into rows of those tables unless the
// profile has that lock; other targets become additional infos unless the
// profile has the lock "AdditionalInfo". locks: the profile's lock names.
void ImportListNode(const QStringList& locks, const QString& profileId, const QString& text, const QString& tag,
                    const QString& target);
// ImportListNode for every tag the collection import reads from notes.
void ImportNotesTags(const QStringList& locks, const QString& profileId, const QString& notes);

// One standard feature flag of the DVD Profiler files: its element in the
// collection files, the caption the collection stores, the skins' header
// variable and its place among them, and whether the 2.x file has it (13 do).
struct ProfilerFeature {
  const char* element;
  const char* stored;
  const char* headerVar;
  int headerOrder;
  bool in2x;
};
// The 20 flags in the order of the 3.x file (the 2.x file writes its 13 in
// the same order).
const std::vector<ProfilerFeature>& ProfilerFeatures();
// The features that are not standard flags (with profiler3Flags, neither of
// the 3.x file), joined by ", ".
QString GetOtherFeatures(const QStringList& features, bool profiler3Flags);
// The same over a recordset of Feature rows (from its current row to the end).
QString GetOtherFeatures(Recordset& features, bool profiler3Flags);

// Lock captions offered to the user (the stored name drops the blanks).
const QStringList& ProfileLockCaptions();  // locking chosen profiles
// The profile and episode editor: 21 captions of every record, then 3 of an
// episode or 22 of a profile.
const QStringList& EditorLockCaptions(bool isEpisode);
QString LockNameFromCaption(const QString& caption);

// A free key for a new Events row: a random whole number below 2^31, drawn
// again while a row of db already holds it.
qint64 NewEventID(Database& db);
