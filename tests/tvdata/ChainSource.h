#pragma once
// The source of a chain's revisions: the series as its latest revision gives
// it, each episode with its identity, and every title and ID the source ever
// gave an episode, which the check of the collections reads.
#include "RevisionChains.h"

// What the chain knows of every episode, whichever collection's file or
// revision brought it: the titles it had (from the source or a user) and the
// IDs the source gave it (case folded).
struct ChainFacts {
  QHash<QString, QSet<QString>> titles;
  QHash<QString, QString> whoOfId;
};

struct SourceEpisode {
  QString who, id, title, season = QStringLiteral("1");
  int number = 0;  // 0: a special, which has no number
  bool present = true;
  QString visitor;  // the guest a two-part's casts share (ChainSetup::parts)
};

class ChainSource {
 public:
  ChainSource(const ChainSetup& setup, ChainFacts& facts);
  // Takes a revision step; what the revision did, in words.
  QString apply(const ChainStep& step, int stepNo);
  // The revision as it stands: a "Series" element (pool) or a collection file.
  // Its k-th episode (from 0) runs stamp + k minutes: the import writes it on
  // the row it finds or makes for that episode. A revision that gives no IDs
  // (ChainStep::noIds) leaves out every episode's ID; one that lists one
  // season (ChainStep::oneSeason), every other season.
  QString text(int stamp) const;

 private:
  // The present numbered episodes of season 1 in number order, and those
  // with the specials (and "Late") after them.
  std::vector<SourceEpisode*> numbered();
  std::vector<SourceEpisode*> present();
  SourceEpisode& make(const QString& who, const QString& title, const QString& season, int number);
  // The own ID of the k-th episode made (from 0), as the source names it now.
  QString ownId(size_t k) const;
  void giveId(SourceEpisode& e, const QString& id);
  QString retitle(SourceEpisode* e, ChainStep::Title how, int stepNo);
  QString pilot();
  QString season();
  void shift(int from, int by);

  ChainSetup setup_;
  ChainFacts& facts_;
  std::vector<SourceEpisode> episodes_;  // in the order they were made
  QSet<QString> usedIds_;                // every ID the source gave, case folded
  std::vector<int> freed_;               // numbers episodes left (removed, moved to the specials)
  int guests_ = 0;
  bool ownIds_ = false;  // GiveIds: every episode made from now on gets an own ID
  int renamed_ = 0;      // how often the source renamed its own IDs (RenameIds)
  bool noIds_ = false;   // the latest revision gives no IDs
  int seasons_ = 1;      // the last season the source added (Season)
  bool oneSeason_ = false;  // the latest revision lists only that season
};
