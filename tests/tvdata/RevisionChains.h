#pragma once
// Chains of revisions of a small series ("One" to "Four", and a "Pilot" that
// comes and goes), each revision as the pool or a collection file gives it,
// with what a user does to the collection between revisions, and the check
// that every episode keeps its row (set apart at most once) with its own note,
// disc and credits. Each episode carries its own ID through every revision and
// a crew of its own ("Crew Two"), which tells whose data a row holds.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>
#include <string>
#include <vector>

class Database;

struct ChainStep {
  enum Kind {
    // What the pool or the file does, each a revision of its own.
    Swap,          // the revision swaps the numbers of two episodes (IDs kept)
    Renumber,      // the revision gives one episode a number none has
    Retitle,       // the revision retitles some episodes
    Pilot,         // the revision inserts the pilot before all, or removes it
    Guest,         // the revision adds a guest to every cast
    // What the user does, which meets the next revision.
    UserRenumber,  // the user swaps the numbers of two rows
    UserRetitle,   // the user retitles a row
    RoundTrip,     // the collection's own file (all info) goes into a collection without the series
    DumpRestore,   // the collection goes through its database dump and back
    DeleteRow,     // the user removes a row
    RemoveSeries,  // the user removes the series
    DeleteAllTV,   // the user deletes all TV data
  } kind;
  int a = 0, b = 0;      // which episodes or rows, taken modulo how many there are
  unsigned mask = 0;     // Retitle: bit i for the i-th episode in number order (0: all)
  bool locked = false;   // user steps: the changed part is locked too
  bool retitle = false;  // Swap, Renumber: the same revision retitles the episodes it moves
};

// 4 to 6 steps drawn from rng: mostly revisions and the user's renumbering
// and retitling, now and then one of the other things a user does.
std::vector<ChainStep> DrawChainSteps(std::mt19937& rng);

// The chains seen to multiply rows, each with one cast for all: (a) the user
// swaps the numbers of Two and Three, then every revision retitles all; (b)
// the revision swaps Two and Three and retitles both, then retitles them
// again; (c) a pilot, retitles, a guest, a swap with retitles, the
// collection's own file into a new collection, and a retitle. Then (b) with
// each other thing a user does between the retitles.
struct NamedChain {
  std::string name;
  std::vector<ChainStep> steps;
};
const std::vector<NamedChain>& NamedChains();

class RevisionChain {
 public:
  // importOnce brings the revision text to the open collection (again: the
  // second time) and says why it could not ("" when it did). Round trips
  // and dumps write their files into folder.
  using Import = std::function<QString(const QString& text, bool again)>;
  RevisionChain(bool oneCast, bool pool, Import importOnce, QString folder);

  // Imports the first revision into the open collection, which holds no
  // series, puts a note and a disc on every row, then takes the steps; after
  // each revision (what the user does meets the next one), checks the
  // collection. "" when every check holds, else what failed with the chain
  // so far.
  QString run(const std::vector<ChainStep>& steps);

  // The revision as it stands: a "Series" element (pool) or a collection file.
  QString revisionText() const;

 private:
  struct Episode {
    QString who, id, title;
    int number = 0;
    bool present = true;
  };
  // The indexes of the episodes the revision holds, in number order.
  std::vector<size_t> presentByNumber() const;
  QString apply(const ChainStep& step, int stepNo);
  QString retitle(Episode* e, int stepNo);
  QString userStep(const ChainStep& step, int stepNo);
  QString collectionStep(const ChainStep& step);
  QString importTwice();
  QString roundTrip();
  QString dumpRestore();
  void markNewRows();
  QString check();

  bool oneCast_, pool_;
  Import importOnce_;
  QString folder_;
  std::vector<Episode> episodes_;
  int guests_ = 0;
  // Every title an episode had, in a revision or from the user.
  QHash<QString, QSet<QString>> titles_;
  // The episodes whose first row has its note and disc.
  QSet<QString> marked_;
  QStringList trail_;
};
