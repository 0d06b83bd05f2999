#pragma once
// Chains of revisions of a series ("Ser", key "Key_Ser") as a source (the TV
// pool, or the collection its files come from) gives them, with what users do
// to their collections between revisions and the files collections trade, and
// the check that every episode keeps its row with its own note and disc.
//
// The source knows each episode's identity ("who": "One" to "Twelve", "Pilot",
// "New<k>" for an episode added later, "Half<k>" for the second half of one
// split in two, "Extra<k>" for a special, "Late" for episode 2 of season 11,
// "Sequel<k>" for an episode of a season added later).
// Every revision gives each episode a crew of its own ("Crew Two"), which the
// import writes whatever it matches and does not match on, so it tells whose
// data a row holds; and a running time of its own for each import, which tells
// which episode of the text each row was found for (ChainOracle.h).
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

class Database;

// What a chain starts from.
struct ChainSetup {
  int size = 4;      // numbered episodes of season 1 in the first revision, 4 to 12
  int specials = 0;  // unnumbered episodes of season "0" in it
  // The IDs the source gives: its own ("tt0160u<k>"), built from the first
  // season and number as a collection builds them ("Key_Ser14", then
  // "Key_Ser14_2" for a later episode whose built ID is taken), none, or
  // some of either (withId).
  enum Ids { Own, Built, None, MixedOwn, MixedBuilt } ids = Built;
  unsigned withId = ~0u;  // the mixed kinds: bit k gives the k-th episode made (from 0) an ID
  bool oneCast = true;    // one cast for all ("Cast Regular"), else one each ("Cast <who>")
  bool pool = false;      // revisions in the pool's single-series form, else as a collection file
  int collections = 1;    // 1, or 3 (A, B, C) that trade their own files
  unsigned first = 1;     // bit i: collection i imports the first revision
  bool noCast = false;    // the source gives no cast at all
  // The first revision also gives "Late", episode 2 of season 11, whose ID
  // joined from season and number ("Key_Ser112") is that of episode 12 of
  // season 1; with 12 episodes.
  bool late = false;
  // One and Two are a two-part, "Part One" and "Part Two", whose casts share
  // a guest ("Visitor S1"); a season added later (ChainStep::Season) has a
  // two-part of its own, under the same titles with its own guest.
  bool parts = false;
};

struct ChainStep {
  enum Kind {
    // What the source does, each a revision of its own, which the
    // collections named in `to` import.
    Again,       // nothing changes (a collection that lags catches up)
    Swap,        // two episodes swap their numbers (IDs kept)
    Renumber,    // one episode gets a number none has
    Retitle,     // some episodes get new titles
    Pilot,       // a pilot inserted at number 1 (all others move up), or removed (they move down)
    Remove,      // an episode goes; its number stays free
    Add,         // a new episode, at the number of one removed before where there is one, else after all
    Merge,       // two episodes become one (the first stays, the second goes, those after move down)
    Split,       // an episode becomes two (the second half is new, those after move up)
    ToSpecials,  // an episode moves to the specials (season "0", no number)
    Guest,       // a guest joins every cast
    GiveIds,     // the source gives its own ID to every episode that has none, and to each it makes from now on
    RenameIds,   // the source renames every own ID it gave (and gives the new ones from now on)
    // What the user of collection `in` does; it meets that collection's next import.
    UserSwap,      // swaps the numbers of two rows
    UserRenumber,  // gives a row a number none has
    UserRetitle,   // retitles a row
    DeleteRow,     // removes a row
    RemoveSeries,  // removes the series
    DeleteAllTV,   // "Delete all TV data"
    RoundTrip,     // the collection's own file (all info) into a collection without the series
    DumpRestore,   // the database dump and its restore
    // Exchange among collections.
    Trade,  // collection `in` imports collection `from`'s own file (or the copy `from` saved); alone, its own copy
    Save,   // collection `from` writes its own file and keeps it for later
    // A revision too: the source adds a season (2, then 3 ...) of two
    // episodes that reuse the titles the first two episodes had first (with
    // ChainSetup::parts, a two-part "Part One" and "Part Two").
    Season,
  } kind = Again;
  int a = 0, b = 0;      // which episodes or rows (in ID order), taken modulo how many there are
  unsigned mask = 0;     // Retitle: bit i for the i-th episode in number order (0: all)
  bool locked = false;   // user steps: the changed part is locked too
  bool retitle = false;  // Swap, Renumber, ToSpecials, RenameIds: the revision retitles the episodes it changes
  bool guest = false;    // a revision: a guest joins every cast too
  bool noIds = false;    // a revision: the source gives no episode an ID this once (the next one gives them back)
  enum Title { Named, Untitled, Placeholder } title = Named;  // Retitle, Add, Split: the new titles
  unsigned to = 1;                                            // a revision: bit i, collection i imports it
  int in = 0, from = 0;                                       // user steps and exchange
  bool allInfo = false;                                       // Trade, Save: the file with all info
  bool saved = false;  // Trade: the copy `from` saved before (its current file when it saved none)
  // Trade, Save: the file as an earlier build wrote it, without the "SourceRecord" elements.
  bool noRecords = false;
  // A revision: its text lists only one season, the one the source added
  // last (Season), season 1 where it added none.
  bool oneSeason = false;
};

struct Chain {
  ChainSetup setup;
  std::vector<ChainStep> steps;
};

// A chain drawn from rng: a series of 4 to 12 episodes, sometimes with
// specials, under one of the ID schemes, with one cast or one each, by pool or
// by file, in one collection or three; 4 to 10 steps, mostly revisions and the
// user's renumbering and retitling, now and then one of the other things
// (rarely a source that renames its own IDs, a revision without IDs, a file
// without records, or a collection's own file kept and imported again; a
// two-part that shares a guest, a season whose episodes reuse the titles of
// season 1, a revision that lists one season, a source that renames its IDs
// after such a season, the numbers of two episodes swapped under IDs a
// collection built without IDs, as its file without records gives them to
// another, and a pilot before the records "Delete all TV data" left).
Chain DrawChain(std::mt19937& rng);

// The chains seen to go wrong, each named after what it does. The first
// three, with one cast for all and IDs built by the pool: (a) the user swaps
// the numbers of Two and Three, then every revision retitles all; (b) the
// revision swaps Two and Three and retitles both, then retitles them again;
// (c) a pilot, retitles, a guest, a swap with retitles, the collection's own
// file into a new collection, and a retitle. Then (b) with each other thing
// a user does between the retitles, and the smallest chain of each family
// of faults the drawn chains found: a new episode at a dropped one's number
// ("a dropped number"), a locked or agreeing part through a renumbering ("an
// agreeing part"), a title or cast that alone tells a row ("a telling title",
// "a telling cast"), an ID built again after "Delete all TV data", files
// traded among collections, and episodes without IDs ("no IDs"). Last, what
// the files said of a row finds it: own IDs a source gives episodes it gave
// none ("IDs given later", "an own ID after built ones"), the same file after
// a lock ("a lock and the same file"), the season and number "Delete all TV
// data" leaves with the discs where joined IDs collide, and the titles of a
// file of another collection. And the built IDs of a file without records
// (as an earlier build wrote it) at the rows' places, a revision that gives
// no IDs this once, a source that renames its own IDs, and a record "Delete
// all TV data" left alone whose cast is apart but for a regular. Last, files
// without records whose collection set an episode apart under a built ID,
// or built its IDs one place off; two episodes at one number; titles that
// tell the rows a revision without IDs handed over; records left under two
// IDs of one episode; a title a left record holds as well; IDs that two
// collections built, each in its own order; and a row a revision without
// IDs handed over, with the IDs back. Last, IDs a row's record took from
// another collection's file, a half split off twice at its first half's
// place, untitled specials, and an episode whose built ID and title name
// two rows of it at two places.
struct NamedChain {
  std::string name;
  Chain chain;
};
const std::vector<NamedChain>& NamedChains();

// The chain as C++ that NamedChains() takes, and in words.
QString ChainCode(const Chain& chain);

// The kind of a chain's fault: its first clause without names, IDs and
// numbers ("row <id> of <episode> now holds the data of <episode>"); and the
// family of a chain with that fault: the kind, the IDs and casts of its
// setup and the kinds of its steps.
QString FaultKind(const QString& fault);
QString ChainFamily(const Chain& chain, const QString& fault);

// The smallest chain found that still fails: steps left out one at a time,
// the series made smaller, the specials, the other collections and the
// guests left out, while fails says it fails.
Chain ShrinkChain(const Chain& chain, const std::function<bool(const Chain&)>& fails);

// Every row of the tables a series lives in, sorted, for comparing a
// collection before and after; and their removal.
QStringList SeriesRows(Database& db);
void RemoveSeriesRows(Database& db);

struct ChainFacts;
class ChainSource;
class ChainOracle;
struct ChainCollection;

class RevisionChain {
 public:
  // importOnce brings the revision text to the open collection (again: the
  // second time) and says why it could not ("" when it did). Round trips,
  // dumps and traded files are written into folder.
  using Import = std::function<QString(const QString& text, bool again)>;
  RevisionChain(const ChainSetup& setup, Import importOnce, QString folder);
  ~RevisionChain();

  // Imports the first revision into the collections it names (the open
  // collection is A; B and C are in-memory collections of their own, opened
  // in turn), puts a note and a disc on the first row of every episode,
  // then takes the steps; after every import, checks that collection; at the
  // end every collection imports the last revision. "" when every check
  // holds, else what failed with the chain so far.
  QString run(const std::vector<ChainStep>& steps);

 private:
  QString step(const ChainStep& s, int stepNo);
  QString userStep(ChainCollection& c, const ChainStep& s, int stepNo);
  QString importRevision(ChainCollection& c);
  QString importText(ChainCollection& c, const QString& text, bool revision);
  void debugText(const ChainCollection& c, const QString& text) const;
  QString ownFile(ChainCollection& c, bool allInfo);
  QString restamp(const QString& text);
  QString roundTrip();
  QString dumpRestore();
  void markNewRows(ChainCollection& c);
  void use(ChainCollection& c);

  ChainSetup setup_;
  Import importOnce_;
  QString folder_;
  std::unique_ptr<ChainFacts> facts_;
  std::unique_ptr<ChainSource> source_;
  std::unique_ptr<ChainOracle> oracle_;
  std::vector<std::unique_ptr<ChainCollection>> collections_;
  ChainCollection* open_ = nullptr;  // the collection that is CurrentDatabase
  int revision_ = 0;
  // Imports so far: the running times of the k-th import's episodes begin at
  // k * kStampStep (ChainOracle.h).
  int imports_ = 0;
  static constexpr int kStampStep = 1000;
  QStringList trail_;
};
