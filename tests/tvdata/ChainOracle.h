#pragma once
// The check of a collection after each import of a chain (RevisionChains.h):
// whose data each row holds (its crew), whose note and discs it has, how many
// rows each episode has, whether every episode of the import reached a row
// with its title and number, and whether the discs and locks "Delete all TV
// data" left came back to their episode. Each row is judged by what the files
// said of it (ChainRecord), never by what the user changed or locked.
#include <memory>
#include <optional>

#include "ChainSource.h"

class Database;

// A stored episode as the check reads it.
struct ChainRow {
  QString id, who, season, number, title, note, kept;
  QStringList cast, discs;
  bool titleLocked = false, numberLocked = false;
  int stamp = 0;       // its running time: the import and the episode of its text that last found it
  QSet<QString> said;   // as the check reads it: the IDs of the source the texts gave it (ChainRecord)
  QSet<QString> given;  // and every ID the texts gave it (ChainRecord)
};
using ChainRows = std::vector<ChainRow>;
ChainRows ReadChainRows(Database& db);

// An episode of an imported text (a revision, or a collection's own file).
struct TextEpisode {
  QString who, id, source, title, season, number, note;
  // Whether the text gives the title at all (a part it does not give leaves
  // the row's record as it was).
  bool titled = true;
  QStringList more;  // the IDs it carries besides (AsCarried)
  QStringList cast;
  int stamp = 0;  // its running time, which the import writes on the row it finds or makes for it
  // What a collection's own file carries of what its source said of the
  // episode ("SourceRecord"): the IDs the source gave it, its place, title
  // and cast. The import compares that, not what the file's collection made
  // of it.
  struct Carried {
    QStringList ids;
    QString season, number, title;
    bool titled = true;
    QStringList cast;
  };
  std::optional<Carried> carried;
};
// The episodes as the import compares them: each with what its file carries
// of its source, where it carries it: the first two IDs its source gave it as
// its ID and source ID, any others as `more`.
std::vector<TextEpisode> AsCarried(const std::vector<TextEpisode>& text);
// Every ID the episode gives: its ID, source ID and those it carries besides.
QStringList GivenIds(const TextEpisode& e);

// What the texts said of a row: the season, number, title and cast of the
// last episode of a text that found the row (or made it), and every ID of the
// source a text gave an episode that found it (ids, case folded), besides
// every ID a text gave it, whoever built it (given: as the import's record
// keeps them). The import matches an episode against this, never against
// what the user changed or locked; after "Delete all TV data" it stays with
// the discs and locks left under the row's ID.
struct ChainRecord {
  QString id;  // the row's ID as it is written
  QString season, number, title;
  QStringList cast;
  QSet<QString> ids, given;
};
std::vector<TextEpisode> TextEpisodes(const QString& text);

// One collection that follows the source, and what the check knows of it.
struct ChainCollection {
  QString name;                  // "A", "B", "C"
  std::unique_ptr<Database> db;  // empty while it is the open collection
  bool current = false;          // it imported the latest revision and changed nothing since
  QString saved;                 // its own file, kept by a Save step
  QSet<QString> marked;          // the episodes this collection put a note and a disc on
  // By row ID (case folded): the episode whose data the row holds, or whose
  // discs and locks the ID still carries after "Delete all TV data".
  QHash<QString, QString> holder;
  // By row ID: the episodes that held the row before one without an ID took
  // it over, as far as the file lets anyone know (ChainOracle::check).
  QHash<QString, QSet<QString>> shared;
  // By row ID: what the texts said of it (also of an ID whose row "Delete all
  // TV data" removed, while a disc or a lock names it).
  QHash<QString, ChainRecord> said;
  // By episode: the rows it may have beyond one (ChainOracle::check).
  QHash<QString, int> extraRows;
  // By episode: whose notes a file brought onto it (a collection's own file
  // with all info carries the notes of that collection's rows).
  QHash<QString, QSet<QString>> notesFrom;
};

// The casts of one import as the check reads them, written apart from the
// import's own reading. A regular is a name that more than half of the
// series' non-empty casts have: the rows' casts, the records "Delete all TV
// data" left and the text's episodes', the two compared among them; or that
// more than half of the text's non-empty casts have, where it has more than
// one and gives an episode in every season a row stands in. Two casts agree
// when the names of one hold all names of the other; they are
// apart when, leaving out the regulars, each has names and they share none;
// else they say nothing. Names are compared as given: fold them first.
class ChainCasts {
 public:
  enum Say { Agree, Nothing, Apart };
  // One cast of the series (an empty one counts for none) and the season
  // it stands in; inText: one of the text's episodes.
  void count(const QStringList& names, const QString& season, bool inText = false);
  Say compare(const QStringList& a, const QStringList& b) const;

 private:
  bool regular(const QString& name) const {
    if (2 * withName_.value(name) > casts_) return true;
    if (textCasts_ < 2 || 2 * inText_.value(name) <= textCasts_) return false;
    for (const QString& season : rowSeasons_)
      if (!textSeasons_.contains(season)) return false;
    return true;
  }
  QHash<QString, int> withName_, inText_;
  int casts_ = 0, textCasts_ = 0;
  QSet<QString> rowSeasons_, textSeasons_;
};

class ChainOracle {
 public:
  explicit ChainOracle(const ChainFacts& facts) : facts_(facts) {}
  // After an import of text into c (the open collection), whose rows were
  // before: "" when every check holds, else what failed and the rows.
  QString check(ChainCollection& c, const std::vector<TextEpisode>& text, const ChainRows& before) const;
  // After a step of the user that removed rows: forgets the rows whose IDs
  // no row, disc or lock of c names any more.
  void forget(ChainCollection& c) const;

 private:
  bool idNames(const TextEpisode& e) const;
  bool castsApart(const QStringList& a, const QStringList& b) const;
  bool tells(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
             const ChainRows& before) const;
  bool toldOtherwise(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                     const ChainRows& before) const;
  bool idClaims(const TextEpisode& e, const QString& id, const ChainRow& row, const ChainRows& before) const;
  bool idElsewhere(const TextEpisode& e, const ChainRow& row, const ChainRows& before) const;
  bool idOfAnother(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                      const ChainRows& before) const;
  static QStringList namingIds(const TextEpisode& e, const ChainRows& before);
  bool apartByIds(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                  const ChainRows& before) const;
  static bool ownIdsDiffer(const TextEpisode& e, const ChainRow& row, const ChainRows& before);
  bool idsDiffer(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                 const ChainRows& before) const;
  bool keptApart(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                 const ChainRows& before) const;
  static bool alikeAt(const TextEpisode& e, const ChainRow& row);
  static bool placeDiffers(const TextEpisode& e, const ChainRow& row);
  bool tellsPair(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                 const ChainRows& before) const;
  static const ChainRow* builtPlaceRow(const TextEpisode& e, const ChainRows& before);
  bool toldElsewhereFrom(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                         const ChainRows& before) const;
  static bool sharedBuiltId(const QString& id, const ChainRows& before);
  bool takenOver(const ChainCollection& c, const QString& key, const QString& who, const QString& holder,
                 const std::vector<TextEpisode>& text, const ChainRows& before) const;
  QStringList namedRows(const TextEpisode& e, const std::vector<TextEpisode>& text, const ChainRows& before) const;
  int doubts(const QString& who, const std::vector<TextEpisode>& text, const ChainRows& before) const;
  QStringList leftBehind(const ChainCollection& c, const std::vector<TextEpisode>& text, const ChainRows& before,
                         const ChainRows& after) const;
  void record(ChainCollection& c, const std::vector<TextEpisode>& text, const ChainRows& after) const;

  const ChainFacts& facts_;
  // The casts of the import being checked (ChainCasts); and the records
  // "Delete all TV data" left (rows to the import).
  mutable ChainCasts casts_;
  mutable ChainRows left_;
};
