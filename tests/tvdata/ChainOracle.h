#pragma once
// The check of a collection after each import of a chain (RevisionChains.h):
// whose data each row holds (its crew), whose note and discs it has, how many
// rows each episode has and whether every episode of the import reached a
// row with its title and number.
#include <memory>
#include <optional>

#include "ChainSource.h"

// A stored episode as the check reads it.
struct ChainRow {
  QString id, who, season, number, title, note, kept;
  QStringList cast, discs;
  bool titleLocked = false, numberLocked = false;
  // What the last file or revision the row was matched with said of it (the
  // import compares that, never the user's values): its IDs, place, title
  // and cast; none for a row the import never matched.
  struct Said {
    QStringList ids;
    QString season, number, title;
    QStringList cast;
  };
  std::optional<Said> said;
  bool left = false;  // no row: a record "Delete all TV data" left beside the user's discs and locks
};
using ChainRows = std::vector<ChainRow>;
ChainRows ReadChainRows(Database& db);
ChainRow::Said SaidOfRecord(const QString& json);  // from the JSON the import keeps

// An episode of an imported text (a revision, or a collection's own file).
struct TextEpisode {
  QString who, id, source, title, season, number, note;
  QStringList cast;
  std::optional<ChainRow::Said> said;  // what a collection's own file carries of the episode's source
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
  // By episode: the rows it may have beyond two (ChainOracle::check).
  QHash<QString, int> extraRows;
  // By episode: whose notes a file brought onto it (a collection's own file
  // with all info carries the notes of that collection's rows).
  QHash<QString, QSet<QString>> notesFrom;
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
  static bool tells(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                    const ChainRows& before);
  bool takenOver(const QString& key, const QString& who, const QString& holder, const std::vector<TextEpisode>& text,
                 const ChainRows& before) const;
  QStringList namedRows(const TextEpisode& e, const std::vector<TextEpisode>& text, const ChainRows& before) const;
  bool mayGainRow(const QString& who, const std::vector<TextEpisode>& text, const ChainRows& before) const;

  const ChainFacts& facts_;
};
