#pragma once
// What a TV series file or the TV pool said of an episode, apart from what
// the user made of it: every ID the source gave it, and the season, number,
// titles and cast of the last revision that matched it. The import compares
// each episode of a file with it, never with the user's values; it is kept in
// MetaInfo under the episode's ID (so the database dump carries it), in the
// collection's own TV series file ("SourceRecord" in each episode, which an
// earlier build passes over), and after "Delete all TV data" beside the discs
// and locks the delete leaves, listed under the series' key, so that they come
// back to their own episode only.
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class XmlNode;

struct SourceRecord {
  QString series;   // the series' key ("Key_Ser")
  QStringList ids;  // every ID the source gave the episode, in the order first given
  QString season, number;
  std::optional<QString> title, original;  // as given; unknown where no revision gave it
  std::optional<QStringList> cast;         // the cast names, in their order

  bool holdsId(const QString& id) const;  // without case, as the database's keys compare
  void addId(const QString& id);          // when not held yet
  QString toText() const;
  static std::optional<SourceRecord> fromText(const QString& text);  // nullopt: not a record
};

// The record kept for an episode ID, where there is one.
std::optional<SourceRecord> ReadSourceRecord(Database& db, const QString& episodeId);
bool HasSourceRecord(Database& db, const QString& episodeId);
void WriteSourceRecord(Database& db, const QString& episodeId, const SourceRecord& record);

// The IDs of removed episodes whose records stay beside what the user keeps
// under them (discs, locks ...), per series; written by "Delete all TV data",
// read and thinned by the import.
QStringList LeftEpisodeIds(Database& db, const QString& seriesKey);
void SetLeftEpisodeIds(Database& db, const QString& seriesKey, const QStringList& ids);

// "Delete all TV data" for the records: the records of episodes that no row
// of the user's names go; the others stay and are listed per series. Runs in
// the caller's transaction, before the episodes are removed.
void KeepRecordsOfRemovedEpisodes(Database& db);

// The "SourceRecord" element of an episode in the collection's own file, and
// its reading (nullopt where the episode has none).
void AddSourceRecordNode(XmlNode* episode, const SourceRecord& record, int level);
std::optional<SourceRecord> SourceRecordOfNode(const XmlNode* episode, const QString& seriesKey);
