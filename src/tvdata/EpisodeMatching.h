#pragma once
// Which stored episode of a series each episode of a TV series file is, by
// the rules written in docs/tv-episode-matching.md: an ID the source gave a
// row (an own ID, or one its record holds) names it; titles or a cast that
// tell one row; a built ID where the parts do not speak against it; then,
// for an episode that no ID sets apart, its season and number. A row with a
// record is compared as its source last said it (the import fills the row
// so), never as the user changed it. Nothing is handed on by elimination: a
// row no rule pairs stays as it is, an episode no rule pairs is a new one. No
// database work here; the import reads the rows and the file and writes what
// this decides.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// How two casts compare, one reading for the import and the docs. They
// agree when the names of one hold all names of the other (a guest added).
// They are apart when, leaving out the series' regulars, each has names and
// they share none. Else they say nothing (a name corrected, one cast for
// all). A regular is a name that more than half of the series' casts have,
// counted over every cast that has names: every stored row's (and every
// record's "Delete all TV data" left) and every episode's of the file, the
// two compared among them (so two casts alone that share a name share only
// a regular, and a guest most episodes have is one); and a name that more
// than half of the file's casts have, where it gives more than one and
// lists every season a row stands in (a guest that joins the file's
// episodes is a regular before the rows take it, so the same file again
// reads its casts alike; but a guest of the one season a file lists is no
// regular of the seasons it leaves out). Names compare exactly: fold them
// before (the import trims and case folds).
enum class CastsSay { Agree, Nothing, Apart };
class CastReading {
 public:
  // One row's or one episode's cast (fromFile: the file's), each name
  // counted once (an empty cast counts for none). Count every cast before
  // the first comparison.
  void count(const QStringList& cast, bool fromFile = false);
  // The season a row (or a record "Delete all TV data" left) or an episode
  // of the file (fromFile) stands in, as places compare it; every one,
  // with a cast or not, before the first comparison.
  void standsIn(const QString& season, bool fromFile = false);

  // A cast's names once each: a list to go through (a set's walk visits its
  // empty slots too) and, for a long one, a set to look up (a set takes about
  // a kilobyte even for one name). A cast that names each once is shared.
  struct Names {
    static constexpr qsizetype kShort = 16;
    QStringList list;
    QSet<QString> set;
    bool contains(const QString& name) const;
    void add(const QString& name);
  };
  // A cast's names, and whether one of them is no regular.
  struct Gathered {
    Names all;
    bool specific = false;
  };
  Gathered gather(const QStringList& cast) const;
  // Two counted casts. A comparison costs about the smaller cast's size.
  CastsSay compare(const Gathered& a, const Gathered& b) const;
  CastsSay compare(const QStringList& a, const QStringList& b) const { return compare(gather(a), gather(b)); }

 private:
  // Whether more than half the casts counted have the name, or more than
  // half the file's casts (where it gives more than one and lists every
  // season a row stands in).
  bool regular(const QString& name) const;
  bool fileListsEverySeason() const;
  QHash<QString, int> castsWithName_, fileCastsWithName_;
  int casts_ = 0, fileCasts_ = 0;
  QSet<QString> rowSeasons_, fileSeasons_;
  mutable std::optional<bool> fileListsEverySeason_;
};

// What tells episodes apart, each part only where it is known: the titles
// and the cast names, as the import compares them (case folded, the names
// trimmed, empty names left out, in their stored or file order).
struct EpisodeParts {
  std::optional<QString> title, original;
  std::optional<QStringList> cast;
};

// A stored episode (row) of the series, in the order the rows were stored.
struct StoredEpisode {
  QString id;
  QString keptId;  // the ID a file gave it where it is stored under another ("SourceEpisodeID")
  // Where the row has a record of what its source said (SourceRecord.h): the
  // IDs the source gave it besides its own ID and keptId; its season, number
  // and parts are the record's, and no lock is set (the user's values never
  // enter the comparison). idBuiltHere: the source never gave the row's own
  // ID (this collection built it), so no ID finds the row by it.
  QStringList sourceIds;
  // The keys of id, keptId and sourceIds (NoCaseKey: as the database's keys
  // compare), beside them where the reader folded them (KeyIds); the
  // matching folds those not given.
  QString idKey, keptIdKey;
  QStringList sourceIdKeys;
  bool recorded = false, idBuiltHere = false;
  bool left = false;  // no row: a record that "Delete all TV data" left beside the user's rows under its ID
  QString season, number;
  EpisodeParts parts;  // a row always has its titles and its cast (maybe none)
  // The user's locks: a locked part or position is no evidence either way.
  bool titleLocked = false, originalLocked = false, castLocked = false;
  bool seasonLocked = false, numberLocked = false;
};

// An episode of the file, in file order.
struct FileEpisode {
  QString id;        // its "EpisodeID"
  QString sourceId;  // its "SourceEpisodeID"
  // Further IDs its source gave it, beyond those two, where the file carries
  // them (a collection's own file carries every ID in the episode's record).
  QStringList moreIds;
  // The keys of id, sourceId and moreIds, as a row's are (KeyIds).
  QString idKey, sourceIdKey;
  QStringList moreIdKeys;
  QString season, number;
  EpisodeParts parts;
};

// Folds each ID whose key is not beside it yet: the readers fold an ID once
// and keep its key with it, so no step of the matching folds it again.
void KeyIds(StoredEpisode& row);
void KeyIds(FileEpisode& f);

// Counts the work of a long loop in units (about one ID looked up, one cast
// name read or one credit written) and calls pump once every `every` units
// (a long series answers Stop through it: pump may throw).
class WorkTicker {
 public:
  explicit WorkTicker(std::function<void()> pump = {}, size_t every = kUnitsBetweenPumps)
      : pump_(std::move(pump)), every_(every), next_(every) {}
  void operator()(size_t units = 1) {
    if (!pump_) return;
    done_ += units;
    if (done_ < next_) return;
    next_ = done_ + every_;
    pump_();
  }
  static constexpr size_t kUnitsBetweenPumps = 4096;

 private:
  std::function<void()> pump_;
  size_t every_, done_ = 0, next_;
};

// Clears every ID that more than one episode of the file gives as its ID,
// and every source ID that more than one gives as its source or as a
// further ID: such an ID names none of them, for the matching and for the
// ID of a new row. Their keys go with them (the IDs are keyed first); tick,
// where given, counts the IDs gone through.
void ClearSharedEpisodeIds(std::vector<FileEpisode>& file, WorkTicker* tick = nullptr);

// Every ID the episode gives: its "EpisodeID", its "SourceEpisodeID" and the
// further IDs it carries, in that order (none empty); and their keys, in the
// same order (the episode's IDs keyed).
QStringList GivenIds(const FileEpisode& f);
QStringList GivenIdKeys(const FileEpisode& f);

// Per episode of the file, the index in stored of the row it is, or -1 where
// it is a new episode. seriesKey is the series' key ("Key_Ser"): an ID that
// begins with it is one a collection builds. IDs compare as the database's
// keys do (without case, every letter folded). pump, where given, is called
// now and then during the work (a long series answers Stop through it: it
// may throw, and the matching ends there). The rows' and episodes' IDs are
// compared by their keys (those not given are folded first).
std::vector<qsizetype> MatchEpisodes(const QString& seriesKey, const std::vector<StoredEpisode>& stored,
                                     const std::vector<FileEpisode>& file, const std::function<void()>& pump = {});
