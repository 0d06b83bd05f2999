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
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class XmlNode;

// The bounds of a record. A source gives an episode an ID or two, and a few
// more over its revisions; a record that holds more IDs, or whose text
// (MetaInfo) or values (file) run longer, is none that a collection wrote:
// it is read as no record (not cut: what it says beyond the bounds is no
// more trustworthy than what it says within them), and a record beyond them
// is never written. A file's record is read no further than the bounds.
inline constexpr qsizetype kMaxSourceRecordIds = 64;
inline constexpr qsizetype kMaxSourceRecordText = qsizetype(1) << 20;  // characters

// The IDs of a record: in the order first given, each once (without case, as
// the database's keys compare), at most kMaxSourceRecordIds; looked up and
// added in constant time.
class SourceIds {
 public:
  bool holds(const QString& id) const;
  // By the ID's key (NoCaseKey), where it is folded already.
  bool holdsKey(const QString& key) const { return keys_.contains(key); }
  // Adds id unless it is empty, held already or the record is full; key,
  // where given, is its NoCaseKey (so it is not folded again).
  void add(const QString& id);
  void add(const QString& id, const QString& key);
  const QStringList& list() const { return list_; }
  // The NoCaseKey of each ID of list(), in its order.
  const QStringList& keys() const { return keyList_; }
  qsizetype size() const { return list_.size(); }
  bool isEmpty() const { return list_.isEmpty(); }
  QStringList::const_iterator begin() const { return list_.cbegin(); }
  QStringList::const_iterator end() const { return list_.cend(); }

 private:
  QStringList list_, keyList_;
  QSet<QString> keys_;  // NoCaseKey of each
};

struct SourceRecord {
  QString series;  // the series' key ("Key_Ser")
  SourceIds ids;   // every ID the source gave the episode, in the order first given
  QString season, number;
  std::optional<QString> title, original;  // as given; unknown where no revision gave it
  std::optional<QStringList> cast;         // the cast names, in their order

  bool holdsId(const QString& id) const { return ids.holds(id); }
  void addId(const QString& id) { ids.add(id); }
  QString toText() const;
  // Whether toText gives the same text for both.
  bool sameAs(const SourceRecord& other) const {
    return series == other.series && ids.list() == other.ids.list() && season == other.season &&
           number == other.number && title == other.title && original == other.original && cast == other.cast;
  }
  // nullopt: not a record. That is any text but a JSON object of the fields
  // toText writes, each of its type ("series", "ids" of strings, "season" and
  // "number" always; "title", "original" as strings and "cast" of strings
  // where given), nothing else; *tooLarge (where given) tells one beyond the
  // bounds.
  static std::optional<SourceRecord> fromText(const QString& text, bool* tooLarge = nullptr);
};

// The record kept for an episode ID, where there is one (a row that is no
// record, as fromText reads it, is none; *tooLarge as there). A record whose
// text runs beyond the bounds is not written: the ID then keeps none.
std::optional<SourceRecord> ReadSourceRecord(Database& db, const QString& episodeId, bool* tooLarge = nullptr);
bool HasSourceRecord(Database& db, const QString& episodeId);
void WriteSourceRecord(Database& db, const QString& episodeId, const SourceRecord& record);

// The IDs of removed episodes whose records stay beside what the user keeps
// under them (discs, locks ...), per series; written by "Delete all TV data",
// read and thinned by the import (an entry that is no text is passed over).
QStringList LeftEpisodeIds(Database& db, const QString& seriesKey);
void SetLeftEpisodeIds(Database& db, const QString& seriesKey, const QStringList& ids);

// "Remove Series" for the records: the series' list of left records goes,
// and each record it lists that is this series' and no episode's; what the
// user keeps under those IDs stays. Where the user's rows still name a built
// ID of the series (it begins with the key), the ID keeps a record of no
// series, which says nothing and no import reads as a row: no episode takes
// that ID (nor what the user keeps under it) for standing at its season and
// number, as it would an ID without a record. Runs in the caller's
// transaction, after the series' episodes are removed.
void RemoveLeftRecordsOfSeries(Database& db, const QString& seriesKey);

// "Delete all TV data" for the records: the records of episodes that no row
// of the user's names go; the others stay and are listed per series. Runs in
// the caller's transaction, before the episodes are removed.
void KeepRecordsOfRemovedEpisodes(Database& db);

// The "SourceRecord" element of an episode in the collection's own file, and
// its reading: nullopt where the episode has none, or where it is not what
// AddSourceRecordNode writes (one such element of "SourceID" elements, one
// "SourceSeason" and one "SourceNumber", at most one "SourceTitle",
// "SourceOriginalTitle" and "SourceCast" of "SourceName" elements, each value
// a text without elements; blanks between them), or beyond the bounds
// (*tooLarge, where given: the reading stops there).
void AddSourceRecordNode(XmlNode* episode, const SourceRecord& record, int level);
std::optional<SourceRecord> SourceRecordOfNode(const XmlNode* episode, const QString& seriesKey,
                                              bool* tooLarge = nullptr);
