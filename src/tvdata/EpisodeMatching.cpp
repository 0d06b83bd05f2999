#include "tvdata/EpisodeMatching.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <type_traits>

#include "database/EpisodeOrder.h"
#include "platform/Collation.h"

namespace {

// Whether the ID's key is beside it (an empty ID has none).
bool keyed(const QString& id, const QString& key) { return id.isEmpty() || !key.isEmpty(); }
bool keyed(const QStringList& ids, const QStringList& keys) { return ids.size() == keys.size(); }
bool keyed(const StoredEpisode& row) {
  return keyed(row.id, row.idKey) && keyed(row.keptId, row.keptIdKey) && keyed(row.sourceIds, row.sourceIdKeys);
}
bool keyed(const FileEpisode& f) {
  return keyed(f.id, f.idKey) && keyed(f.sourceId, f.sourceIdKey) && keyed(f.moreIds, f.moreIdKeys);
}
void key(const QString& id, QString& key) {
  if (!keyed(id, key)) key = NoCaseKey(id);
}
void key(const QStringList& ids, QStringList& keys) {
  if (keyed(ids, keys)) return;
  keys.clear();
  keys.reserve(ids.size());
  for (const QString& id : ids) keys << NoCaseKey(id);
}

}  // namespace

void KeyIds(StoredEpisode& row) {
  key(row.id, row.idKey);
  key(row.keptId, row.keptIdKey);
  key(row.sourceIds, row.sourceIdKeys);
}

void KeyIds(FileEpisode& f) {
  key(f.id, f.idKey);
  key(f.sourceId, f.sourceIdKey);
  key(f.moreIds, f.moreIdKeys);
}

QStringList GivenIds(const FileEpisode& f) {
  QStringList ids;
  for (const QString* id : {&f.id, &f.sourceId})
    if (!id->isEmpty()) ids << *id;
  return ids + f.moreIds;
}

QStringList GivenIdKeys(const FileEpisode& f) {
  if (!keyed(f)) {
    FileEpisode copy = f;
    KeyIds(copy);
    return GivenIdKeys(copy);
  }
  QStringList keys;
  if (!f.id.isEmpty()) keys << f.idKey;
  if (!f.sourceId.isEmpty()) keys << f.sourceIdKey;
  return keys + f.moreIdKeys;
}

void ClearSharedEpisodeIds(std::vector<FileEpisode>& file, WorkTicker* tick) {
  // An episode's ID may well be what another keeps as its source (a row set
  // apart beside the one that has the ID); only two of one kind clash.
  // (An episode without IDs costs next to nothing here.)
  auto count = [tick](const FileEpisode& f) {
    if (tick) (*tick)(size_t(f.id.isEmpty() ? 0 : 1) + size_t(f.sourceId.isEmpty() ? 0 : 1) + size_t(f.moreIds.size()));
  };
  QHash<QString, int> ids, sources;
  for (FileEpisode& f : file) {
    count(f);
    KeyIds(f);
    if (!f.id.isEmpty()) ++ids[f.idKey];
    if (!f.sourceId.isEmpty()) ++sources[f.sourceIdKey];
    for (const QString& more : std::as_const(f.moreIdKeys)) ++sources[more];
  }
  auto shared = [&](const QString& more) { return sources.value(more) > 1; };
  for (FileEpisode& f : file) {
    count(f);
    if (!f.id.isEmpty() && ids.value(f.idKey) > 1) {
      f.id.clear();
      f.idKey.clear();
    }
    if (!f.sourceId.isEmpty() && sources.value(f.sourceIdKey) > 1) {
      f.sourceId.clear();
      f.sourceIdKey.clear();
    }
    if (std::none_of(f.moreIdKeys.cbegin(), f.moreIdKeys.cend(), shared)) continue;
    QStringList more, keys;
    for (qsizetype i = 0; i < f.moreIds.size(); ++i)
      if (!shared(f.moreIdKeys[i])) {
        more << f.moreIds[i];
        keys << f.moreIdKeys[i];
      }
    f.moreIds = std::move(more);
    f.moreIdKeys = std::move(keys);
  }
}

void CastReading::count(const QStringList& cast, bool fromFile) {
  if (cast.isEmpty()) return;
  ++casts_;
  if (fromFile) ++fileCasts_;
  QSet<QString> once;
  for (const QString& name : cast)
    if (!once.contains(name)) {
      once.insert(name);
      ++castsWithName_[name];
      if (fromFile) ++fileCastsWithName_[name];
    }
}

void CastReading::standsIn(const QString& season, bool fromFile) {
  (fromFile ? fileSeasons_ : rowSeasons_).insert(season);
}

bool CastReading::fileListsEverySeason() const {
  if (!fileListsEverySeason_)
    fileListsEverySeason_ = std::all_of(rowSeasons_.begin(), rowSeasons_.end(),
                                        [this](const QString& season) { return fileSeasons_.contains(season); });
  return *fileListsEverySeason_;
}

bool CastReading::regular(const QString& name) const {
  return castsWithName_.value(name) * 2 > casts_ ||
         (fileCasts_ > 1 && fileCastsWithName_.value(name) * 2 > fileCasts_ && fileListsEverySeason());
}

bool CastReading::Names::contains(const QString& name) const {
  return list.size() > kShort ? set.contains(name) : list.contains(name);
}

void CastReading::Names::add(const QString& name) {
  if (contains(name)) return;
  list << name;
  if (list.size() == kShort + 1) set = QSet<QString>(list.begin(), list.end());
  else if (list.size() > kShort) set.insert(name);
}

namespace {

// The names that keep takes, once each.
template <class Keep>
CastReading::Names namesOf(const QStringList& names, Keep keep) {
  CastReading::Names once;
  for (const QString& n : names)
    if (keep(n)) once.add(n);
  if (once.list.size() == names.size()) once.list = names;
  return once;
}

bool within(const CastReading::Names& few, const CastReading::Names& many) {
  return few.list.size() <= many.list.size() &&
         std::all_of(few.list.begin(), few.list.end(), [&](const QString& n) { return many.contains(n); });
}

}  // namespace

CastReading::Gathered CastReading::gather(const QStringList& cast) const {
  Gathered made;
  made.all = namesOf(cast, [](const QString&) { return true; });
  made.specific = std::any_of(made.all.list.begin(), made.all.list.end(),
                              [this](const QString& n) { return !regular(n); });
  return made;
}

CastsSay CastReading::compare(const Gathered& a, const Gathered& b) const {
  if (within(a.all, b.all) || within(b.all, a.all)) return CastsSay::Agree;
  if (!a.specific || !b.specific) return CastsSay::Nothing;
  // A name both have that is no regular: they meet.
  const Names &few = a.all.list.size() <= b.all.list.size() ? a.all : b.all, &many = &few == &a.all ? b.all : a.all;
  return std::any_of(few.list.begin(), few.list.end(),
                     [&](const QString& n) { return many.contains(n) && !regular(n); })
             ? CastsSay::Nothing
             : CastsSay::Apart;
}

namespace {

// A title that stands for one not known yet ("TBA"): many episodes carry it
// in turn.
bool PlaceholderTitle(const QString& title) {
  static const QSet<QString> words = {"tba", "tbd", "tbc", "to be announced", "to be determined"};
  return words.contains(title.simplified().toCaseFolded());
}

// What the parts of an episode and a row say of each other.
struct Evidence {
  int agree = 0, differ = 0;
  bool castsApart = false;  // the casts are apart (castsCompared)
  // No part differs (also where none is compared).
  bool forIt() const { return differ == 0; }
  // Casts apart tell two episodes, whatever their titles say (a placeholder
  // title such as "TBA" is often shared).
  bool against() const { return castsApart; }
};

class EpisodeMatcher {
 public:
  EpisodeMatcher(const QString& seriesKey, const std::vector<StoredEpisode>& stored,
                 const std::vector<FileEpisode>& file, const std::function<void()>& pump)
      : pump_(pump), seriesKey_(seriesKey), builtPrefix_(NoCaseKey(seriesKey)), rows_(stored), eps_(file),
        rowOf_(file.size(), -1), episodeOf_(stored.size(), -1), rowCasts_(stored.size()),
        episodeCasts_(file.size()) {
    for (size_t r = 0; r < rows_.size(); ++r) {
      tickRow(r);
      if (!rows_[r].idBuiltHere) byId_.insert(rows_[r].idKey, qsizetype(r));
      storedAs_.insert(rows_[r].idKey, qsizetype(r));
      anyKeptId(rows_[r], [&](const QString&, const QString& key) {
        byKept_[key].push_back(qsizetype(r));
        return false;
      });
    }
    for (size_t r = 0; r < rows_.size(); ++r) {
      tick();
      const Position at = positionOf(rows_[r].season, rows_[r].number);
      rowsAtPositionList_[at].push_back(qsizetype(r));
      casts_.standsIn(at.first);
      if (rows_[r].parts.cast) {
        tick(size_t(rows_[r].parts.cast->size()));
        casts_.count(*rows_[r].parts.cast);
      }
    }
    for (const FileEpisode& f : eps_) {
      casts_.standsIn(positionOf(f.season, f.number).first, true);
      if (f.parts.cast) {
        tick(1 + size_t(f.parts.cast->size()));
        casts_.count(*f.parts.cast, true);
      }
    }
    for (size_t e = 0; e < eps_.size(); ++e) {
      tickEpisode(e);
      anyGivenId(eps_[e], [&](const QString&, const QString& key) {
        const auto at = givers_.find(key);
        if (at == givers_.end()) givers_.insert(key, qsizetype(e));
        else if (*at != qsizetype(e)) *at = kSeveral;
        return false;
      });
    }
    // An episode whose built IDs name no row (no row has one as its own ID
    // that its source gave, keeps one, or its record holds one) and that
    // gives no own ID says of itself what its place says, no more.
    placeLike_.resize(eps_.size(), false);
    for (size_t e = 0; e < eps_.size(); ++e) {
      tickEpisode(e);
      const bool given = idCount(eps_[e]) > 0;
      placeLike_[e] = given && !anyGivenId(eps_[e], [this](const QString&, const QString& key) {
        return !(built(key) && rowWithId(key) < 0 && rowsKeeping(key).empty());
      });
      fileNamesEpisodes_ = fileNamesEpisodes_ || given;
    }
    // Of such an episode, the row stored under one of its IDs, which this
    // collection built for it (kSeveral: rows under two of them).
    builtHereRow_.assign(eps_.size(), -1);
    for (size_t e = 0; e < eps_.size(); ++e) {
      if (!placeLike_[e]) continue;
      tickEpisode(e);
      anyGivenId(eps_[e], [&](const QString&, const QString& key) {
        const qsizetype r = rowStoredAs(key);
        if (r < 0) return false;
        qsizetype& mine = builtHereRow_[e];
        mine = mine == -1 || mine == r ? r : kSeveral;
        return false;
      });
    }
  }

  // The rules in their order (docs/tv-episode-matching.md).
  std::vector<qsizetype> run() {
    findWhatTells();
    byOwnId();
    findWhatTells();
    bySourceId();
    findWhatTells();
    byBuiltIdAtItsPosition();
    byWhatTells();
    byKeptId();
    byBuiltIdElsewhere();
    byPosition();
    return rowOf_;
  }

 private:
  static constexpr qsizetype kSeveral = -2;

  // Whether the ID (its key) is an own ID, or one of the form this collection builds.
  bool own(const QString& key) const { return !key.isEmpty() && !key.startsWith(builtPrefix_); }
  bool built(const QString& key) const { return !key.isEmpty() && !own(key); }
  bool free(qsizetype r) const { return episodeOf_[size_t(r)] < 0; }
  static bool idless(const FileEpisode& f) { return f.id.isEmpty() && f.sourceId.isEmpty() && f.moreIds.isEmpty(); }
  // Whether the episode gives an ID of the built form that names a row.
  bool givesBuiltId(size_t e) const {
    return !placeLike_[e] && (built(eps_[e].idKey) || built(eps_[e].sourceIdKey));
  }

  // The IDs below are gone through as texts and keys, fn(text, key) for each
  // in order until it returns true (then these return true).
  // Every ID the episode gives (GivenIds), and how many.
  template <class Fn>
  static bool anyGivenId(const FileEpisode& f, Fn&& fn) {
    if (!f.id.isEmpty() && fn(f.id, f.idKey)) return true;
    return anyPassId(f, true, fn);
  }
  static size_t idCount(const FileEpisode& f) {
    return (f.id.isEmpty() ? 0 : 1) + (f.sourceId.isEmpty() ? 0 : 1) + size_t(f.moreIds.size());
  }
  // The IDs an episode gives that a rule tries first (its "EpisodeID"), or
  // after (its "SourceEpisodeID" and those it carries besides).
  template <class Fn>
  static bool anyPassId(const FileEpisode& f, bool source, Fn&& fn) {
    if (!source) return !f.id.isEmpty() && fn(f.id, f.idKey);
    if (!f.sourceId.isEmpty() && fn(f.sourceId, f.sourceIdKey)) return true;
    for (qsizetype i = 0; i < f.moreIds.size(); ++i)
      if (fn(f.moreIds[i], f.moreIdKeys[i])) return true;
    return false;
  }
  // The IDs a row keeps besides its own: those its record holds, or, for a
  // row without one, the one a file gave it where it is stored under another.
  // (A row with a record is known by the IDs its source gave it; the one a
  // file gave it may be an ID another collection built.)
  template <class Fn>
  static bool anyKeptId(const StoredEpisode& row, Fn&& fn) {
    if (!row.recorded) return anyMadeForId(row, fn);
    for (qsizetype i = 0; i < row.sourceIds.size(); ++i)
      if (fn(row.sourceIds[i], row.sourceIdKeys[i])) return true;
    return false;
  }
  static size_t keptCount(const StoredEpisode& row) {
    return row.recorded ? size_t(row.sourceIds.size()) : row.keptId.isEmpty() ? 0 : 1;
  }
  // The ID the row was made for, where it is stored under another (the
  // "SourceEpisodeID" it keeps since it was set apart).
  template <class Fn>
  static bool anyMadeForId(const StoredEpisode& row, Fn&& fn) {
    return !row.keptId.isEmpty() && fn(row.keptId, row.keptIdKey);
  }
  // Every ID the row is known by: its own (but one built here) and those it keeps.
  template <class Fn>
  static bool anyIdOf(const StoredEpisode& row, Fn&& fn) {
    return anyKeptId(row, fn) || (!row.idBuiltHere && fn(row.id, row.idKey));
  }
  // The IDs a source gave the row, by which it is known: a row with a
  // record, those its record holds and its own ID where its source gave it;
  // a row without one, the ID it keeps and its own ID where that is an own
  // ID (one of the built form may be one this collection built).
  template <class Fn>
  bool anyGivenIdOf(const StoredEpisode& row, Fn&& fn) const {
    if (row.recorded) return anyIdOf(row, fn);
    return anyMadeForId(row, fn) || (own(row.idKey) && fn(row.id, row.idKey));
  }
  static bool any(const QString&, const QString&) { return true; }
  bool open(size_t e) const { return rowOf_[e] < 0; }
  void pair(size_t e, qsizetype r) {
    rowOf_[e] = r;
    episodeOf_[size_t(r)] = qsizetype(e);
  }

  // Whether the row is known by a kept ID rather than its own: a row without
  // a record that keeps one (its own was built here). A row with a record
  // whose own ID the source never gave is not found by that ID at all.
  static bool keeps(const StoredEpisode& row) { return !row.recorded && !row.keptId.isEmpty(); }

  // What the IDs say of an episode and a row (the one reading of IDs that
  // differ, for every row): Nothing where the episode gives none or no
  // source gave the row any; else they differ where they share none (a
  // source names an episode by one ID in every revision, own or built), or
  // where both give own IDs and share none of those (an own ID names one
  // episode in every collection; a built ID both have may be one that two
  // collections built for two). BuiltApart: they differ and neither side's
  // is an own ID, so they say no more than two places do (a built ID may be
  // one a collection built); Apart: one side's is an own ID.
  enum class IdsSay { Nothing, Shared, BuiltApart, Apart };
  // told: the row each episode's texts tell, where an episode without IDs
  // is compared (else none is).
  IdsSay idsCompared(const FileEpisode& f, const StoredEpisode& row,
                     const std::vector<qsizetype>* told = nullptr) const {
    if (!anyGivenIdOf(row, any)) return IdsSay::Nothing;
    const size_t mine = idCount(f);
    tick(mine + keptCount(row));
    if (mine == 0) {
      // An episode without IDs differs from a row whose ID the file gives
      // another episode that it names (the file names the row's episode by
      // it). Only idsDiffer asks this, for which apart and built apart are one.
      if (!told) return IdsSay::Nothing;
      return namedByAnother(qsizetype(&row - rows_.data()), *told, false) ? IdsSay::Apart : IdsSay::Nothing;
    }
    QSet<QString> given, givenOwn;
    anyGivenId(f, [&](const QString&, const QString& key) {
      (own(key) ? givenOwn : given).insert(key);
      return false;
    });
    bool shared = false, ownShared = false, theirsOwn = false;
    auto weigh = [&](const QString&, const QString& key) {
      const bool isOwn = own(key);
      theirsOwn = theirsOwn || isOwn;
      if (isOwn ? givenOwn.contains(key) : given.contains(key)) {
        shared = true;
        ownShared = ownShared || isOwn;
      }
      return false;
    };
    anyGivenIdOf(row, weigh);
    if (shared && !(theirsOwn && !givenOwn.isEmpty() && !ownShared)) return IdsSay::Shared;
    return theirsOwn || !givenOwn.isEmpty() ? IdsSay::Apart : IdsSay::BuiltApart;
  }
  // Whether an ID the row was given (an own one, where ownOnly) is one the
  // file gives an episode that it names (told: the row each episode's texts
  // tell).
  bool namedByAnother(qsizetype r, const std::vector<qsizetype>& told, bool ownOnly) const {
    return anyGivenIdOf(rows_[size_t(r)], [&](const QString&, const QString& key) {
      const qsizetype giver = givers_.value(key, -1);
      return (!ownOnly || own(key)) && giver >= 0 && idNamesRowFor(size_t(giver), key, r, told[size_t(giver)]);
    });
  }
  // Whether the IDs differ (a title that tells outweighs them or a place that
  // differs, never both).
  bool idsDiffer(const FileEpisode& f, const StoredEpisode& row, const std::vector<qsizetype>& told) const {
    const IdsSay say = idsCompared(f, row, &told);
    return say == IdsSay::Apart || say == IdsSay::BuiltApart;
  }
  // Whether the ID that episode k gives names row r for it: their casts are
  // not apart, k's titles or cast tell it no other row (told: the row they
  // tell), and no other row here has the ID as its own (two rows know it,
  // and it outweighs no text).
  bool idNamesRowFor(size_t k, const QString& key, qsizetype r, qsizetype told) const {
    const qsizetype owner = rowStoredAs(key);
    return (owner < 0 || owner == r) && !(told >= 0 && told != r) && !evidence(eps_[k], rows_[size_t(r)]).against();
  }
  // Whether IDs keep a pair apart where no title or cast tells it: they
  // differ and one side's is an own ID.
  bool idsApart(const FileEpisode& f, const StoredEpisode& row) const { return idsCompared(f, row) == IdsSay::Apart; }

  // Two casts as the one reading of casts says (CastReading), each row's and
  // episode's names gathered once, when first compared.
  CastsSay castsCompared(const FileEpisode& f, const StoredEpisode& row) const {
    return casts_.compare(gathered(episodeCasts_[size_t(&f - eps_.data())], *f.parts.cast),
                                gathered(rowCasts_[size_t(&row - rows_.data())], *row.parts.cast));
  }
  bool castsAgree(const FileEpisode& f, const StoredEpisode& row) const {
    return castsCompared(f, row) == CastsSay::Agree;
  }
  const CastReading::Gathered& gathered(std::optional<CastReading::Gathered>& made, const QStringList& cast) const {
    if (!made) {
      tick(size_t(cast.size()));
      made = casts_.gather(cast);
    }
    return *made;
  }

  Evidence evidence(const FileEpisode& f, const StoredEpisode& row) const {
    Evidence ev;
    auto title = [&ev](const std::optional<QString>& mine, const std::optional<QString>& stored, bool locked) {
      if (!mine || locked || !stored || mine->isEmpty() || stored->isEmpty()) return;
      ++(*mine == *stored ? ev.agree : ev.differ);
    };
    title(f.parts.title, row.parts.title, row.titleLocked);
    title(f.parts.original, row.parts.original, row.originalLocked);
    if (f.parts.cast && row.parts.cast && !row.castLocked && !f.parts.cast->isEmpty() && !row.parts.cast->isEmpty()) {
      switch (castsCompared(f, row)) {
        case CastsSay::Agree: ++ev.agree; break;
        case CastsSay::Nothing: break;
        case CastsSay::Apart:
          ++ev.differ;
          ev.castsApart = true;
          break;
      }
    }
    return ev;
  }

  // A season or number the user locked agrees with any.
  static bool positionAgrees(const FileEpisode& f, const StoredEpisode& row) {
    return (row.seasonLocked || row.season.toCaseFolded() == f.season.toCaseFolded()) &&
           (row.numberLocked || numberKey(row.number) == numberKey(f.number));
  }

  // Whether an episode of the file other than e gives the row's ID or the ID it keeps.
  bool givenByAnother(size_t e, const StoredEpisode& row) const {
    return anyIdOf(row, [&](const QString&, const QString& key) {
      const auto at = givers_.constFind(key);
      return at != givers_.cend() && *at != qsizetype(e);
    });
  }

  // The row that has the ID as its own (-1: none), and the rows that keep
  // it, in stored order (a file that gives one episode twice, as its ID and
  // as another's source, leaves two).
  // (Each by the ID's key.)
  qsizetype rowWithId(const QString& key) const { return byId_.value(key, -1); }
  // The row stored under the ID, whoever built it (-1: none).
  qsizetype rowStoredAs(const QString& key) const { return storedAs_.value(key, -1); }
  const std::vector<qsizetype>& rowsKeeping(const QString& key) const {
    static const std::vector<qsizetype> none;
    const auto at = byKept_.constFind(key);
    return at == byKept_.cend() ? none : *at;
  }
  // The first free row that keeps the ID and that accept takes; -1: none.
  template <class Accept>
  qsizetype freeRowKeeping(const QString& key, Accept&& accept) const {
    for (const qsizetype r : rowsKeeping(key))
      if (free(r) && accept(r)) return r;
    return -1;
  }

  // Rule 1a: an own ID names its row by itself, but where the episode's
  // titles or cast tell another row where it stands (toldAtItsPlace). The
  // IDs episodes carry first, then the IDs they keep from another file.
  void byOwnId() {
    for (const bool source : {false, true})
      for (size_t e = 0; e < eps_.size(); ++e) {
        tickEpisode(e);
        anyPassId(eps_[e], source, [&](const QString&, const QString& key) {
          if (!open(e) || !own(key)) return false;
          qsizetype r = rowWithId(key);
          if (r < 0) r = onlyRowKeeping(key);
          if (r >= 0 && free(r) && !toldAtItsPlace(e, r)) pair(e, r);
          return false;
        });
      }
  }
  // Whether the episode's titles or cast tell another row than r, one that
  // IDs and a place keep from it, and it stands elsewhere than r: a built
  // ID alone does not take r then (an ID that its place agrees with does).
  bool toldAnotherRow(size_t e, qsizetype r) const {
    return toldElsewhere_[e] >= 0 && toldElsewhere_[e] != r && !positionAgrees(eps_[e], rows_[size_t(r)]);
  }
  // Whether titles or cast tell otherwise than that the episode is row r
  // (the table's "told otherwise"): they tell the episode another row, or
  // one that IDs and a place keep from it where it stands elsewhere than r,
  // or tell r another episode (loose: rowsToldLoose). A built ID takes no
  // such row by itself (rules 1b, 2, 4 and 5).
  bool toldOtherwise(size_t e, qsizetype r, const QHash<qsizetype, bool>& loose) const {
    return told_[e] != r && (told_[e] >= 0 || loose.value(r) || toldAnotherRow(e, r));
  }
  // Whether the episode's titles or cast tell a row that IDs and a place keep
  // from it, in that row's season: though it does not take the row, no ID
  // of another takes the row by itself (another season's episode of that
  // title says nothing of the row).
  bool toldInItsSeason(size_t e) const {
    const qsizetype r = toldElsewhere_[e];
    return r >= 0 && inRowsSeason(e, r);
  }
  bool inRowsSeason(size_t e, qsizetype r) const {
    return rows_[size_t(r)].season.toCaseFolded() == eps_[e].season.toCaseFolded();
  }
  // Per row an open episode's titles or cast tell, whether one of them
  // leaves it loose for an ID of another (toldOtherwise): an episode that no
  // ID places (candidate: the row an ID offers it, -1 none), or, where
  // anyTeller (rule 1b), any: one an ID offers another row (a swap the IDs
  // do not show), or this one (the teller goes before any order of the
  // IDs); and a row a text tells in its season where IDs and a place keep
  // the teller from it. A row told otherwise maps to false.
  QHash<qsizetype, bool> rowsToldLoose(const std::vector<qsizetype>& candidate, bool anyTeller) const {
    QHash<qsizetype, bool> loose;
    for (size_t e = 0; e < eps_.size(); ++e) {
      if (!open(e)) continue;
      if (const qsizetype t = told_[e]; t >= 0)
        loose[t] = loose.value(t) || candidate[e] < 0 || anyTeller;
      if (toldInItsSeason(e)) loose[toldElsewhere_[e]] = true;
    }
    return loose;
  }
  // Whether the episode's titles or cast tell another row than r, where
  // the episode stands and r does not, and no own IDs clash with that one:
  // a title and a place outweigh an own ID (a file whose collection handed
  // the ID's row to another episode where a text could not tell).
  bool toldAtItsPlace(size_t e, qsizetype r) const {
    const qsizetype told = told_[e];
    if (told < 0 || told == r) return false;
    const FileEpisode& f = eps_[e];
    return positionAgrees(f, rows_[size_t(told)]) && !positionAgrees(f, rows_[size_t(r)]) &&
           !idsDiffer(f, rows_[size_t(told)], told_);
  }
  // The one row that keeps the ID; -1 where none or several do, also where
  // an earlier pairing took one of them (else which of them the episode is
  // would hang on the order of the file's episodes).
  qsizetype onlyRowKeeping(const QString& key) const {
    const std::vector<qsizetype>& rows = rowsKeeping(key);
    return rows.size() == 1 ? rows.front() : -1;
  }

  // Rule 1b, for an ID of the built form: an ID the row's source gave it
  // (its record holds it) names that row where no other row's record holds
  // it too, the casts are not apart (another collection's file may give an
  // ID it built for another episode) and nothing tells otherwise. The
  // episode gives an ID the row is known by, so no IDs keep them apart.
  void bySourceId() {
    QHash<QString, qsizetype> holder;
    for (size_t r = 0; r < rows_.size(); ++r) {
      tickRow(r);
      if (!rows_[r].recorded) continue;
      anyIdOf(rows_[r], [&](const QString&, const QString& key) {
        const auto at = holder.find(key);
        if (at == holder.end()) holder.insert(key, qsizetype(r));
        else if (*at != qsizetype(r)) *at = kSeveral;
        return false;
      });
    }
    if (holder.isEmpty()) return;
    std::vector<qsizetype> candidate(eps_.size(), -1);
    // Per episode, when its candidate goes: 0 one that keeps the ID another
    // episode of the file gives as its "EpisodeID" (that file's collection
    // stored the other under the ID and set this one apart for it: this
    // one's file gave it the ID, which the other's collection may have
    // built), 1 by the "EpisodeID", 2 by an ID it keeps.
    std::vector<int> turn(eps_.size(), 1);
    for (const bool source : {false, true})
      for (size_t e = 0; e < eps_.size(); ++e) {
        tickEpisode(e);
        anyPassId(eps_[e], source, [&](const QString&, const QString& key) {
          if (!open(e) || !built(key) || candidate[e] >= 0) return false;
          const qsizetype r = holder.value(key, -1);
          if (r >= 0 && free(r) && !evidence(eps_[e], rows_[size_t(r)]).against()) {
            candidate[e] = r;
            turn[e] = !source ? 1 : 2;
          }
          return false;
        });
      }
    // (The row may hold the ID the episode keeps beside the one that found it.)
    for (size_t e = 0; e < eps_.size(); ++e) {
      if (candidate[e] < 0) continue;
      tickEpisode(e);
      anyPassId(eps_[e], true, [&](const QString&, const QString& key) {
        if (built(key) && givers_.value(key) == kSeveral && holder.value(key, -1) == candidate[e]) turn[e] = 0;
        return false;
      });
    }
    // Titles or cast that tell the row another episode outweigh the ID
    // (one no such ID places, one such an ID offers another row, or one it
    // offers this row: that one goes first, whatever the turns), and so do
    // titles or cast that tell this episode another row (a built ID may be
    // one a collection built for another episode, or one a row kept when
    // another episode took it by its place).
    // A row offered to two episodes at one turn (its record holds the IDs
    // the file gives both) goes to neither by these IDs.
    const QHash<qsizetype, bool> toldLoose = rowsToldLoose(candidate, true);
    QHash<qsizetype, int> offered;
    for (const int now : {0, 1, 2}) {
      std::vector<size_t> taking;
      for (size_t e = 0; e < eps_.size(); ++e) {
        tick();
        const qsizetype r = candidate[e];
        if (r < 0 || turn[e] != now || !open(e) || !free(r) || offered.value(r) > 1 || toldOtherwise(e, r, toldLoose))
          continue;
        taking.push_back(e);
        ++offered[r];
      }
      for (const size_t e : taking)
        if (offered.value(candidate[e]) == 1) pair(e, candidate[e]);
    }
  }

  // What tells (rule 3): a title, an original title or a cast name that
  // agrees and that no other row of the series and no other episode of the
  // file holds. A part's texts as they are compared (0 title, 1 original,
  // 2 the cast's names, each once).
  QStringList partTexts(const EpisodeParts& p, int k) const {
    QStringList list;
    if (k < 2) {
      const std::optional<QString>& t = k == 0 ? p.title : p.original;
      if (t && !t->isEmpty()) list << *t;
    } else if (p.cast) {
      tick(size_t(p.cast->size()));
      const QSet<QString> names(p.cast->begin(), p.cast->end());
      list = QStringList(names.begin(), names.end());
    }
    return list;
  }
  void findWhatTells() {
    // Per part and text, the row holding it, or kSeveral; and how many
    // episodes hold it (counted once: every row and episode counts, paired
    // or not).
    if (!textsCounted_) {
      textsCounted_ = true;
      for (size_t r = 0; r < rows_.size(); ++r)
        for (int k = 0; k < 3; ++k)
          for (const QString& t : partTexts(rows_[r].parts, k)) {
            const auto at = rowsWith_[k].find(t);
            if (at == rowsWith_[k].end()) rowsWith_[k].insert(t, qsizetype(r));
            else *at = kSeveral;
          }
      for (const FileEpisode& f : eps_)
        for (int k = 0; k < 3; ++k)
          for (const QString& t : partTexts(f.parts, k)) ++episodesWith_[k][t];
    }
    told_.assign(eps_.size(), -1);
    toldElsewhere_.assign(eps_.size(), -1);
    tellers_.clear();
    for (size_t e = 0; e < eps_.size(); ++e) {
      tick();
      if (!open(e)) continue;
      const FileEpisode& f = eps_[e];
      // Whether the casts agree, per row a name tells (compared once a row).
      QHash<qsizetype, bool> castAgrees;
      for (int k = 0; k < 3; ++k)
        for (const QString& t : partTexts(f.parts, k)) {
          const qsizetype r = rowsWith_[k].value(t, -1);
          if (r < 0 || episodesWith_[k].value(t) != 1) continue;
          const StoredEpisode& row = rows_[size_t(r)];
          const bool locked = k == 0 ? row.titleLocked : k == 1 ? row.originalLocked : row.castLocked;
          if (locked || (k == 2 && !castAgreesWith(castAgrees, f, r))) continue;
          // A title shared with a row whose cast shares no name tells nothing;
          // a placeholder tells nothing of an episode under a built ID.
          if (k < 2 && (evidence(f, row).against() || (PlaceholderTitle(t) && (built(f.idKey) || built(f.sourceIdKey)))))
            continue;
          if (told_[e] == -1) told_[e] = r;
          else if (told_[e] != r) told_[e] = kSeveral;
        }
    }
    // Never both: a title or cast that tells outweighs IDs that differ or a
    // place that differs, not both at once (another season's episode of that
    // title); such an episode is told elsewhere. This is the one place that
    // decides it. (Which rows the texts tell is read before: an ID another
    // episode gives a row names it unless that one's texts tell it another.)
    // An episode without IDs whose text tells a row that the file names by
    // another episode's own ID is not told elsewhere: that ID names the row
    // in every collection, so the text is not this episode's (a title
    // episodes carry in turn); it pairs nothing, and the episode's place
    // speaks as it would without it. (A built ID may be one a collection
    // built for whatever it stored there: the text keeps its doubt.)
    const std::vector<qsizetype> toldFirst = told_;
    for (size_t e = 0; e < eps_.size(); ++e) {
      tick();
      const qsizetype r = toldFirst[e];
      if (r >= 0 && idsDiffer(eps_[e], rows_[size_t(r)], toldFirst) && !positionAgrees(eps_[e], rows_[size_t(r)])) {
        if (!idless(eps_[e]) || !namedByAnother(r, toldFirst, true)) toldElsewhere_[e] = r;
        told_[e] = -1;
      }
      if (told_[e] >= 0) ++tellers_[told_[e]];
    }
  }
  bool castAgreesWith(QHash<qsizetype, bool>& known, const FileEpisode& f, qsizetype r) const {
    auto at = known.find(r);
    if (at == known.end()) at = known.insert(r, castsAgree(f, rows_[size_t(r)]));
    return *at;
  }
  // Rule 3: an episode and the row its titles or cast tell, each telling
  // only the other, also under other IDs: a source that gives its episodes
  // other IDs still gives them their titles and cast (an episode told
  // elsewhere tells none).
  void byWhatTells() {
    for (size_t e = 0; e < eps_.size(); ++e) {
      tick();
      const qsizetype r = told_[e];
      if (open(e) && r >= 0 && tellers_.value(r) == 1 && free(r)) pair(e, r);
    }
  }

  // Rule 2: a built ID names the row made for it that stands where the
  // episode stands with its parts, else the row that has it where that row
  // stands at the episode's season and number and the parts do not speak
  // against it, unless a part differs or is locked and another row there
  // could be the episode (another collection may have built the ID for
  // another episode of that number, twins in another order), or titles or
  // cast tell otherwise (a title is more than an ID a collection built for
  // an episode its source gave none). A row that keeps an ID is known by
  // that one: its own was built here, where the file's source may have
  // built it for another episode.
  void byBuiltIdAtItsPosition() {
    std::vector<qsizetype> candidate(eps_.size(), -1);
    std::vector<bool> bySource(eps_.size(), false), weakly(eps_.size(), false);
    for (size_t e = 0; e < eps_.size(); ++e) {
      tick();
      if (!open(e)) continue;
      for (const bool source : {false, true}) {
        const QString& id = source ? eps_[e].sourceIdKey : eps_[e].idKey;
        if (!built(id)) continue;
        // The row made for the ID, where it stands at the episode's place
        // with the episode's parts or the episode's titles or cast tell it,
        // is the one the last import left for it.
        // (Own IDs that differ keep a pair apart where only its place and
        // parts speak for it.)
        const qsizetype made = freeRowKeeping(id, [&](qsizetype r) {
          return told_[e] == r || (sameAsLastTime(e, r) && !idsApart(eps_[e], rows_[size_t(r)]));
        });
        if (made >= 0) {
          candidate[e] = made;
          bySource[e] = source;
          break;
        }
        const qsizetype r = rowWithId(id);
        if (r < 0 || !free(r)) continue;
        const StoredEpisode& row = rows_[size_t(r)];
        const Evidence ev = evidence(eps_[e], row);
        const bool weak = !ev.forIt() || (lockMaskOf(row) & shapeOf(eps_[e].parts));
        if (keeps(row) || idsApart(eps_[e], row) || ev.against() || !positionAgrees(eps_[e], row) ||
            (weak && (twinAt(e, r) || keptByAnother(id, r))))
          continue;
        candidate[e] = r;
        bySource[e] = source;
        weakly[e] = weak;
        break;
      }
    }
    // Titles or cast that tell the row another episode that no ID places,
    // or that tell this episode another row, outweigh the ID.
    const QHash<qsizetype, bool> toldLoose = rowsToldLoose(candidate, false);
    // Where two episodes name one row (a file that gives an episode twice),
    // the one whose parts are the row's goes first, then the one whose ID is
    // its own before the one that keeps it.
    for (const bool weak : {false, true})
      for (const bool source : {false, true})
        for (size_t e = 0; e < eps_.size(); ++e) {
          tick();
          const qsizetype r = candidate[e];
          if (r < 0 || weakly[e] != weak || bySource[e] != source || !open(e) || !free(r)) continue;
          if (!toldOtherwise(e, r, toldLoose)) pair(e, r);
        }
  }

  // Rule 5: a built ID names the row that has it at another season and
  // number where no part differs (a swap or a renumbering under IDs; casts
  // apart are a part that differs) and nothing tells otherwise.
  void byBuiltIdElsewhere() {
    const QHash<qsizetype, bool> toldLoose = rowsToldLoose(std::vector<qsizetype>(eps_.size(), -1), false);
    for (const bool source : {false, true})
      for (size_t e = 0; e < eps_.size(); ++e) {
        tick();
        const QString& id = source ? eps_[e].sourceIdKey : eps_[e].idKey;
        if (!open(e) || !built(id)) continue;
        const qsizetype r = rowWithId(id);
        if (r < 0 || !free(r)) continue;
        const StoredEpisode& row = rows_[size_t(r)];
        const Evidence ev = evidence(eps_[e], row);
        if (!keeps(row) && !idsApart(eps_[e], row) && ev.forIt() && !toldOtherwise(e, r, toldLoose))
          pair(e, r);
      }
  }

  // Rule 4a: the first row that keeps the episode's built ID (its record
  // holds it, or it was made for it when the row that has it was not the
  // episode), where the parts do not speak against it and nothing tells
  // otherwise. 4b: an episode that the file's collection left behind when
  // it set its ID apart (another episode of the file keeps that ID) is the
  // row left behind here under that ID, where a row here keeps it too.
  void byKeptId() {
    auto fits = [this](size_t e, qsizetype r) {
      return !idsApart(eps_[e], rows_[size_t(r)]) && !evidence(eps_[e], rows_[size_t(r)]).against();
    };
    // Titles or cast that tell the row another episode outweigh an ID its
    // record holds (a collection may have built it), but not the ID the row
    // was made for (set apart for it: that one's).
    const QHash<qsizetype, bool> toldLoose = rowsToldLoose(std::vector<qsizetype>(eps_.size(), -1), false), none;
    for (const bool source : {false, true})
      for (size_t e = 0; e < eps_.size(); ++e) {
        tick();
        const QString& id = source ? eps_[e].sourceIdKey : eps_[e].idKey;
        if (!open(e) || !built(id)) continue;
        const qsizetype r = freeRowKeeping(id, [&](qsizetype k) { return fits(e, k); });
        const QString& text = source ? eps_[e].sourceId : eps_[e].id;
        const bool madeFor = r >= 0 && anyMadeForId(rows_[size_t(r)], [&text](const QString& kept, const QString&) {
                               return kept.compare(text, Qt::CaseInsensitive) == 0;
                             });
        if (r >= 0 && !toldOtherwise(e, r, madeFor ? none : toldLoose)) pair(e, r);
      }
    QSet<QString> keptInFile;
    for (const FileEpisode& f : eps_)
      if (!f.sourceId.isEmpty()) keptInFile.insert(f.sourceIdKey);
    for (size_t e = 0; e < eps_.size(); ++e) {
      tick();
      const QString& id = eps_[e].idKey;
      if (!open(e) || !built(id) || !keptInFile.contains(id) || !byKept_.contains(id)) continue;
      // This collection set the ID apart as the file's did: the row left
      // behind under it is found by it, also where this collection built it;
      // but not where a row that keeps it here went to an episode that does
      // not keep it (the two collections set two episodes apart for it).
      const qsizetype r = rowStoredAs(id);
      const std::vector<qsizetype>& keepers = rowsKeeping(id);
      const bool apartAlike = std::none_of(keepers.begin(), keepers.end(), [&](qsizetype k) {
        tick();
        return !free(k) && eps_[size_t(episodeOf_[size_t(k)])].sourceIdKey != id;
      });
      if (r >= 0 && free(r) && !keeps(rows_[size_t(r)]) && apartAlike && fits(e, r) && !toldOtherwise(e, r, toldLoose))
        pair(e, r);
    }
  }

  // Whether the row stands at the episode's season and number (or the user
  // locked it where it stands) with all the parts the episode gives, none of
  // them locked.
  bool sameAsLastTime(size_t e, qsizetype r) const {
    const FileEpisode& f = eps_[e];
    const StoredEpisode& row = rows_[size_t(r)];
    const int shape = shapeOf(f.parts);
    return shape && !(lockMaskOf(row) & shape) && positionAgrees(f, row) &&
           partsText(row.parts, shape) == partsText(f.parts, shape);
  }

  // Whether a row other than r keeps the ID (this collection set one apart
  // for it): two rows here know it, so it says no more than its place.
  bool keptByAnother(const QString& key, qsizetype r) const {
    const std::vector<qsizetype>& keepers = rowsKeeping(key);
    return std::any_of(keepers.begin(), keepers.end(), [r](qsizetype k) { return k != r; });
  }

  // Whether another row than r at the episode's season and number could be
  // it: its titles and cast are the episode's, none of them locked, and it
  // was not made for an ID that another episode of the file gives (that
  // episode's, rule 4). Each season and number is read once per shape of the
  // parts an episode gives.
  bool twinAt(size_t e, qsizetype r) {
    const FileEpisode& f = eps_[e];
    const Position here = positionOf(f.season, f.number);
    const int shape = shapeOf(f.parts);
    const auto list = rowsAtPositionList_.constFind(here);
    if (list == rowsAtPositionList_.cend() || !shape) return false;
    // A place the user locked is no evidence of the file's.
    auto looksAlike = [&](const StoredEpisode& row) {
      return !(lockMaskOf(row) & shape) && !row.seasonLocked && !row.numberLocked;
    };
    auto& counts = twinTexts_[{here, shape}];
    if (counts.isEmpty()) {
      counts.insert(QString(), 0);  // read
      for (const qsizetype other : *list) {
        const StoredEpisode& row = rows_[size_t(other)];
        tickRow(size_t(other));
        if (looksAlike(row) &&
            !anyKeptId(row, [this](const QString&, const QString& key) { return givers_.contains(key); }))
          ++counts[partsText(row.parts, shape)];
      }
    }
    const QString mine = partsText(f.parts, shape);
    auto alikeHere = [&](const StoredEpisode& row) {
      return looksAlike(row) && positionOf(row.season, row.number) == here && partsText(row.parts, shape) == mine;
    };
    // r itself was counted where it has no kept ID (else it is no candidate).
    if (counts.value(mine) - (alikeHere(rows_[size_t(r)]) ? 1 : 0) > 0) return true;
    // The rows made for this episode's own IDs were left out above.
    for (const QString* id : {&f.idKey, &f.sourceIdKey})
      if (!id->isEmpty())
        for (const qsizetype k : rowsKeeping(*id))
          if (k != r && alikeHere(rows_[size_t(k)])) return true;
    return false;
  }

  // Season and number as rule 6 groups them.
  using Position = std::pair<QString, QString>;
  static Position positionOf(const QString& season, const QString& number) {
    return {season.toCaseFolded(), numberKey(number)};
  }
  // A number as places compare it: digits as the number they write ("01" is
  // "1", the form the program gives an episode it makes), else the text.
  static QString numberKey(const QString& number) {
    const QString t = number.trimmed();
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
      return number.toCaseFolded();
    qsizetype first = 0;
    while (first < t.size() - 1 && t[first] == u'0') ++first;
    return t.mid(first);
  }

  // Whether rule 6 may pair them at all: the row is free and no other
  // episode of the file gives its IDs; an episode without IDs (or one whose
  // built IDs name no row, weighed against a row with a record) is not taken
  // for a row whose source gave it an ID, unless the file gives no episode
  // an ID that may name one (then IDs say nothing either way); any other
  // gives no built ID (that ID says it is not the episode its collection
  // stores at that position) and no own IDs keep them apart.
  // alike: the episode stands at the row's place with its titles (a text,
  // no placeholder) and a cast that agrees (6a), which outweighs own IDs
  // that differ (a source that renamed its IDs).
  bool positionMayPair(size_t e, qsizetype r, bool alike = false) const {
    const FileEpisode& f = eps_[e];
    const StoredEpisode& row = rows_[size_t(r)];
    if (!free(r) || givenByAnother(e, row)) return false;
    // An episode whose built IDs name no row is weighed against a row with a
    // record as one without IDs (a row without one knows no better).
    // So is one under a built ID against a row whose source never gave it
    // an ID (a revision without IDs made it): its place and parts say what
    // they would say of an episode without one (6a only).
    if (idless(f) || (placeLike_[e] && row.recorded) || (row.recorded && !hasSourceId(row) && givesBuiltId(e)))
      return !(fileNamesEpisodes_ && hasSourceId(row));
    return !givesBuiltId(e) && !placeLike_[e] && (alike || !idsApart(f, row));
  }
  // Whether the row's source gave it an ID: that source names the episode
  // by it, so an episode it gives no ID is another.
  static bool hasSourceId(const StoredEpisode& row) { return row.recorded && anyIdOf(row, any); }
  // What of that weighs the episode alone.
  bool episodeMayPairByPosition(size_t e) const { return !givesBuiltId(e); }

  // Of an episode whose built IDs name no row by what a source gave, the
  // row stored under one of them, which this collection built for it: the
  // ID says the episode stood where that row was built, as much as its
  // place now says it stands here. Where the two name two rows, neither is
  // the episode by its place (6c), nor by titles that both rows have (6a),
  // unless titles or a cast tell (rule 3). -1: none; kSeveral: two such rows.
  qsizetype idPlaceRow(size_t e) const { return idPlace_[e]; }

  // Whether the parts give a title that is a text (not empty, no placeholder).
  static bool namedTitles(const EpisodeParts& p) {
    auto named = [](const std::optional<QString>& t) { return t && !t->isEmpty() && !PlaceholderTitle(*t); };
    return named(p.title) || named(p.original);
  }

  // The parts an episode gives, as bits: 1 title, 2 original, 4 cast.
  static int shapeOf(const EpisodeParts& p) { return (p.title ? 1 : 0) | (p.original ? 2 : 0) | (p.cast ? 4 : 0); }
  static int lockMaskOf(const StoredEpisode& row) {
    return (row.titleLocked ? 1 : 0) | (row.originalLocked ? 2 : 0) | (row.castLocked ? 4 : 0);
  }
  static QString partsText(const EpisodeParts& p, int shape) {
    QString text;
    if (shape & 1) text += p.title.value_or(QString());
    text += u'\x1f';
    if (shape & 2) text += p.original.value_or(QString());
    text += u'\x1f';
    if (shape & 4) text += p.cast ? p.cast->join(u'\n') : QString();
    return text;
  }

  // Rule 6, among the episodes and rows of one season and number.
  void byPosition() {
    QHash<Position, std::vector<size_t>> episodesAt;
    std::vector<Position> order;
    for (size_t e = 0; e < eps_.size(); ++e) {
      tick();
      const Position p = positionOf(eps_[e].season, eps_[e].number);
      std::vector<size_t>& list = episodesAt[p];
      if (list.empty()) order.push_back(p);
      list.push_back(e);
    }
    // A season or number the user locked is the user's, no evidence of the
    // file's: such a row is found by its IDs, its texts or the ID built
    // from the place the file gave it (6d), not where it stands.
    QHash<Position, std::vector<qsizetype>> rowsAt;
    for (size_t r = 0; r < rows_.size(); ++r)
      if (!rows_[r].seasonLocked && !rows_[r].numberLocked)
        rowsAt[positionOf(rows_[r].season, rows_[r].number)].push_back(qsizetype(r));
    // A record "Delete all TV data" left stands at its place only where no
    // row does: a row stands where a later revision put it.
    for (auto it = rowsAt.begin(); it != rowsAt.end(); ++it) {
      std::vector<qsizetype>& list = it.value();
      if (std::any_of(list.begin(), list.end(), [this](qsizetype r) { return !rows_[size_t(r)].left; }))
        list.erase(std::remove_if(list.begin(), list.end(), [this](qsizetype r) { return rows_[size_t(r)].left; }),
                   list.end());
    }
    // An ID this collection built for a row (idPlaceRow), where that row's
    // cast is not apart from the episode's (also where another episode took
    // that row: the ID still says the episode stood there).
    idPlace_.assign(eps_.size(), -1);
    for (size_t e = 0; e < eps_.size(); ++e) {
      const qsizetype r = builtHereRow_[e];
      if (r == kSeveral || (r >= 0 && !evidence(eps_[e], rows_[size_t(r)]).against())) idPlace_[e] = r;
    }
    for (const Position& p : order) {
      tick();
      const auto rows = rowsAt.constFind(p);
      if (rows != rowsAt.cend() && !rows->empty()) sameParts(episodesAt[p], *rows);
    }
    // 6c: the lone episode of a number (one under a built ID is none that a
    // place finds) and the lone row of it that no earlier rule paired.
    for (const Position& p : order) {
      tick();
      std::vector<size_t> list = episodesAt[p];
      list.erase(std::remove_if(list.begin(), list.end(), [this](size_t e) { return !episodeMayPairByPosition(e); }),
                 list.end());
      std::vector<qsizetype> rows = rowsAt.value(p);
      rows.erase(std::remove_if(rows.begin(), rows.end(), [this](qsizetype r) { return !free(r); }), rows.end());
      if (list.size() != 1 || rows.size() != 1 || p.second.trimmed().isEmpty()) continue;
      const size_t e = list.front();
      if (open(e) && toldElsewhere_[e] < 0 && positionMayPair(e, rows.front()) &&
          !evidence(eps_[e], rows_[size_t(rows.front())]).against() &&
          (idPlace_[e] == -1 || idPlace_[e] == rows.front()))
        pair(e, rows.front());
    }
    // 6d: an episode without an ID, alone at a number where no row stands,
    // and the row under the ID built from that season and number where the
    // user locked its season or number (so its place tells nothing of the
    // file's); not one whose own season and number join to that text. A row
    // whose place is not locked stands where the last file put it, which
    // says more than the place it was first built for.
    for (const Position& p : order) {
      tick();
      const std::vector<size_t>& list = episodesAt[p];
      if (list.size() != 1 || rowsAt.contains(p) || p.second.trimmed().isEmpty()) continue;
      const size_t e = list.front();
      const FileEpisode& f = eps_[e];
      if (!open(e) || !idless(f)) continue;
      const qsizetype r = rowWithId(NoCaseKey(BuiltEpisodeID(seriesKey_, f.season, f.number)));
      if (r < 0 || !positionMayPair(e, r)) continue;
      const StoredEpisode& row = rows_[size_t(r)];
      if (!row.seasonLocked && !row.numberLocked) continue;
      if (positionOf(row.season, row.number) != p &&
          (row.season + row.number).toCaseFolded() == (f.season + f.number).toCaseFolded())
        continue;
      if (!evidence(f, row).against()) pair(e, r);
    }
  }

  // 6a and 6b at one position. 6a: the rows whose titles are the episode's
  // and whose cast agrees with its own, as far as it gives them, none of
  // them locked; alike ones pair in stored and file order (nothing else
  // tells twins apart). 6b: a row with a locked part and an episode whose
  // other parts agree with it, each the other's only one.
  void sameParts(const std::vector<size_t>& episodes, const std::vector<qsizetype>& rows) {
    std::vector<qsizetype> locked;
    for (const qsizetype r : rows)
      if (lockMaskOf(rows_[size_t(r)])) locked.push_back(r);
    const auto firstIdless = std::find_if(episodes.begin(), episodes.end(), [this](size_t e) {
      return idless(eps_[e]);
    });
    // Per shape, the unlocked rows by their titles, each list in stored
    // order; and, for an episode under a built ID that names a row, those
    // whose source never gave them an ID: it takes the first free one alike
    // (positionMayPair).
    QHash<int, QHash<QString, AlikeRows>> tables, tablesWithoutSourceIds;
    for (const size_t e : episodes) {
      tick();
      if (!open(e) || toldElsewhere_[e] >= 0) continue;
      const int shape = shapeOf(eps_[e].parts);
      if (!shape) continue;
      const bool builtIdOnly = !episodeMayPairByPosition(e);
      // The titles must be the same; the casts agree (a guest added).
      auto& tablesHere = builtIdOnly ? tablesWithoutSourceIds : tables;
      if (!tablesHere.contains(shape)) {
        auto& table = tablesHere[shape];
        for (const qsizetype r : rows) {
          tick();
          const StoredEpisode& row = rows_[size_t(r)];
          if (!(lockMaskOf(row) & shape) && (!builtIdOnly || (row.recorded && !hasSourceId(row))))
            table[partsText(row.parts, shape & 3)].rows.push_back(r);
        }
      }
      const auto found = tablesHere[shape].find(partsText(eps_[e].parts, shape & 3));
      if (found == tablesHere[shape].end()) continue;
      AlikeRows& alike = found.value();
      while (alike.next < alike.rows.size() && !free(alike.rows[alike.next])) ++alike.next;
      if (builtIdOnly) {
        if (alike.next == alike.rows.size()) continue;
        const qsizetype r = alike.rows[alike.next];
        if (positionMayPair(e, r) && castsAgreeHere(e, r, shape)) pair(e, r);
        continue;
      }
      const int at = firstAlike(e, shape, alike);
      if (at >= 0) pair(e, alike.rows[size_t(at)]);
    }
    if (!locked.empty()) sameLockedParts(episodes, locked, firstIdless);
  }
  // Whether the casts agree as 6a asks, where the episode gives one.
  bool castsAgreeHere(size_t e, qsizetype r, int shape) const {
    return !(shape & 4) || (eps_[e].parts.cast->isEmpty() && rows_[size_t(r)].parts.cast->isEmpty()) ||
           castsAgree(eps_[e], rows_[size_t(r)]);
  }

  // The rows at one place with one text of titles (6a), in stored order,
  // and what finds among them the first an episode may take without going
  // through the others one by one (a place may hold thousands of rows).
  struct AlikeRows {
    std::vector<qsizetype> rows;
    size_t next = 0;  // the rows before it are paired
    // Made when an episode looks here with a cast of names: the positions of
    // the rows that have each name; of those without a cast; and, by the
    // name of each row's cast that the fewest rows here have, the rows.
    bool indexed = false;
    QHash<QString, std::vector<int>> withName, byRarest;
    std::vector<int> castless, all;
    QHash<qsizetype, int> position;
    // Per episode cast (its names, sorted) a number; and per cast, kind of
    // episode and list, how far the list was gone through: a row passed
    // over there is paired, or its cast does not agree, or no episode of
    // that kind may take it (rowMayPair), which stays so.
    QHash<QString, int> castNumbers;
    QHash<quint64, size_t> gone;
  };
  void indexAlike(AlikeRows& alike) {
    alike.indexed = true;
    alike.all.resize(alike.rows.size());
    for (size_t i = 0; i < alike.rows.size(); ++i) {
      tick();
      alike.all[i] = int(i);
      alike.position.insert(alike.rows[i], int(i));
      const CastReading::Names& names = rowNames(alike.rows[i]);
      if (names.list.isEmpty()) alike.castless.push_back(int(i));
      for (const QString& n : names.list) alike.withName[n].push_back(int(i));
    }
    for (size_t i = 0; i < alike.rows.size(); ++i) {
      const CastReading::Names& names = rowNames(alike.rows[i]);
      const QString* rarest = nullptr;
      for (const QString& n : names.list) {
        tick();
        if (!rarest || alike.withName[n].size() < alike.withName[*rarest].size()) rarest = &n;
      }
      if (rarest) alike.byRarest[*rarest].push_back(int(i));
    }
  }
  const CastReading::Names& rowNames(qsizetype r) const {
    return gathered(rowCasts_[size_t(r)], *rows_[size_t(r)].parts.cast).all;
  }

  // The kinds of episode for which a row's answer to positionMayPair is the
  // row's alone (but for the rows the episode's own IDs name, which no other
  // episode may take and which are asked apart): without IDs; under built IDs
  // that name no row; and under other IDs, with titles that outweigh IDs
  // that differ or not, and giving an own ID or not.
  enum AlikeKind { kIdless, kPlaceLike, kOther };
  int alikeKind(size_t e, bool titled) const {
    const FileEpisode& f = eps_[e];
    if (idless(f)) return kIdless;
    if (placeLike_[e]) return kPlaceLike;
    const bool mineOwn = anyGivenId(f, [this](const QString&, const QString& key) { return own(key); });
    return kOther + (titled ? 1 : 0) + (mineOwn ? 2 : 0);
  }
  // positionMayPair for an episode of that kind and a row its IDs do not
  // name (a row whose IDs the file gives is no other episode's, so the IDs
  // share none: they keep the pair apart where one side's is an own ID).
  bool rowMayPair(int kind, qsizetype r) {
    const StoredEpisode& row = rows_[size_t(r)];
    if (givenByAny(r)) return false;
    if (kind == kIdless) return !(fileNamesEpisodes_ && hasSourceId(row));
    if (kind == kPlaceLike) return row.recorded && !(fileNamesEpisodes_ && hasSourceId(row));
    const bool titled = (kind - kOther) & 1, mineOwn = (kind - kOther) & 2;
    if (titled) return true;
    return !anyGivenIdOf(row, any) ||
           (!mineOwn && !anyGivenIdOf(row, [this](const QString&, const QString& key) { return own(key); }));
  }
  bool givenByAny(qsizetype r) {
    auto at = givenRows_.find(r);
    if (at == givenRows_.end())
      at = givenRows_.insert(r, [&] {
        tickRow(size_t(r));
        return anyIdOf(rows_[size_t(r)], [this](const QString&, const QString& key) { return givers_.contains(key); });
      }());
    return *at;
  }

  // 6a: the first row of alike (by position) that the episode may take:
  // free, its cast agreeing, positionMayPair; -1 for none. The rows are
  // found by the episode's cast names: a row whose cast holds the
  // episode's has the name of it that the fewest rows have; one whose cast
  // the episode's holds has its own rarest name among them; one without a
  // cast agrees with any.
  int firstAlike(size_t e, int shape, AlikeRows& alike) {
    const FileEpisode& f = eps_[e];
    const bool titled = namedTitles(f.parts);
    // An ID this collection built for another row that has these titles
    // too, or where the episode gives no title that is a text (its place
    // alone): the ID says as much as the place, so neither decides.
    if (const qsizetype idRow = idPlaceRow(e); idRow != -1) {
      if (idRow == kSeveral ||
          (titled && partsText(rows_[size_t(idRow)].parts, shape & 3) != partsText(f.parts, shape & 3)))
        ;  // the titles tell the ID's row from this one
      else {
        if (!alike.indexed) indexAlike(alike);
        const auto at = alike.position.constFind(idRow);
        return at != alike.position.cend() && free(idRow) && positionMayPair(e, idRow, titled) &&
                       castsAgreeHere(e, idRow, shape)
                   ? *at
                   : -1;
      }
    }
    // One row of these titles here (the titles of most episodes are their
    // own): it is looked at as the lists below would, without them.
    if (alike.rows.size() == 1) {
      tick();
      const qsizetype r = alike.rows.front();
      if (!free(r) || !castsAgreeHere(e, r, shape) || !positionMayPair(e, r, titled)) return -1;
      if (rowMayPair(alikeKind(e, titled), r)) return 0;
      // (A row the episode's own IDs name, which rowMayPair leaves out.)
      return anyGivenId(f, [&](const QString&, const QString& id) {
               const std::vector<qsizetype>& keeping = rowsKeeping(id);
               return rowWithId(id) == r || std::find(keeping.begin(), keeping.end(), r) != keeping.end();
             })
                 ? 0
                 : -1;
    }
    if (!alike.indexed) indexAlike(alike);
    const int kind = alikeKind(e, titled);
    const CastReading::Names* names = (shape & 4) ? &gathered(episodeCasts_[e], *f.parts.cast).all : nullptr;
    // The names sorted: episodes with one cast go through the same lists.
    QStringList sorted;
    if (names) sorted = names->list;
    sorted.sort();
    const QString castKey = sorted.join(u'\n');
    auto numbered = alike.castNumbers.constFind(castKey);
    if (numbered == alike.castNumbers.cend())
      numbered = alike.castNumbers.insert(castKey, int(alike.castNumbers.size()));
    const quint64 number = quint64(*numbered);
    int best = -1;
    auto look = [&](const std::vector<int>& list, quint64 which) {
      size_t& from = alike.gone[number << 32 | quint64(kind) << 28 | which];
      for (; from < list.size(); ++from) {
        tick();
        const int at = list[size_t(from)];
        if (best >= 0 && at >= best) return;
        const qsizetype r = alike.rows[size_t(at)];
        if (free(r) && castsAgreeHere(e, r, shape) && rowMayPair(kind, r)) {
          if (positionMayPair(e, r, titled)) best = at;
          return;
        }
      }
    };
    if (sorted.isEmpty()) {
      look(alike.all, 0);
    } else {
      look(alike.castless, 1);
      const std::vector<int>* rarest = nullptr;
      for (const QString& n : std::as_const(sorted)) {
        tick();
        const auto with = alike.withName.constFind(n);
        if (with == alike.withName.cend()) {
          rarest = nullptr;
          break;
        }
        if (!rarest || with->size() < rarest->size()) rarest = &*with;
      }
      if (rarest) look(*rarest, 2);
      quint64 which = 2;
      for (const QString& n : std::as_const(sorted)) {
        ++which;
        if (const auto by = alike.byRarest.constFind(n); by != alike.byRarest.cend()) look(*by, which);
      }
    }
    // The rows the episode's own IDs name, which rowMayPair leaves out.
    anyGivenId(f, [&](const QString&, const QString& id) {
      std::vector<qsizetype> named = rowsKeeping(id);
      if (const qsizetype r = rowWithId(id); r >= 0) named.push_back(r);
      for (const qsizetype r : named) {
        tick();
        const auto at = alike.position.constFind(r);
        if (at != alike.position.cend() && (best < 0 || *at < best) && free(r) && castsAgreeHere(e, r, shape) &&
            positionMayPair(e, r, titled))
          best = *at;
      }
      return false;
    });
    return best;
  }
  // 6b, found by texts rather than row by row (a number may hold thousands
  // of rows). The locked rows of one lock mask whose parts an episode
  // compares alike are one group, weighed once by one row's evidence; an
  // episode finds the groups it may agree with by the titles it compares
  // (each of the row's must be the episode's or empty, else it differs).
  // An episode without IDs takes a group as a whole, as positionMayPair
  // says for the first episode here without IDs (firstIdless), which is
  // what it says for each (sameParts): rows it answers differently for are
  // in different groups, so asking it row by row would be the same rule,
  // only slower. An episode with IDs is asked row by row (its IDs may keep
  // it from one row and not another). Each table (a mask, the titles compared
  // and whether the casts are) is made when first asked, from the rows of
  // its mask.
  void sameLockedParts(const std::vector<size_t>& episodes, const std::vector<qsizetype>& locked,
                       std::vector<size_t>::const_iterator firstIdless) {
    // Per lock mask its rows, each with whether an episode without IDs may take it.
    QHash<int, std::vector<std::pair<qsizetype, bool>>> byMask;
    for (const qsizetype r : locked)
      byMask[lockMaskOf(rows_[size_t(r)])].emplace_back(
          r, firstIdless != episodes.end() && positionMayPair(*firstIdless, r));
    struct Group {
      std::vector<qsizetype> rows;
      bool idlessMay = false;
      int hits = 0;  // the episodes without IDs that each of its rows may be
    };
    struct Table {
      QHash<QString, std::vector<size_t>> byTitles;
      std::vector<Group> groups;
    };
    QHash<int, Table> tables;
    auto tableFor = [&](int mask, int compared, bool casts) -> Table& {
      const int key = mask | compared << 3 | (casts ? 32 : 0);
      if (const auto at = tables.find(key); at != tables.end()) return *at;
      Table& table = tables[key];
      QHash<QString, size_t> groupOf;
      for (const auto& [r, idlessMay] : *byMask.constFind(mask)) {
        const EpisodeParts& parts = rows_[size_t(r)].parts;
        const QString titles = titlesKey(parts, compared, 0);
        const QString key = titles + (casts ? castKey(parts) : QString()) + (idlessMay ? u'1' : u'0');
        auto group = groupOf.find(key);
        if (group == groupOf.end()) {
          group = groupOf.insert(key, table.groups.size());
          table.groups.push_back({{}, idlessMay, 0});
          table.byTitles[titles].push_back(*group);
        }
        table.groups[*group].rows.push_back(r);
      }
      return table;
    };
    std::vector<qsizetype> candidate(episodes.size(), -1);
    QHash<qsizetype, int> candidates;
    for (size_t i = 0; i < episodes.size(); ++i) {
      tick();
      const size_t e = episodes[i];
      if (!open(e) || !episodeMayPairByPosition(e) || toldElsewhere_[e] >= 0) continue;
      const FileEpisode& f = eps_[e];
      const int shape = shapeOf(f.parts);
      const bool idless = EpisodeMatcher::idless(f);
      auto take = [&](qsizetype r) { candidate[i] = candidate[i] == -1 ? r : kSeveral; };
      for (auto m = byMask.cbegin(); m != byMask.cend(); ++m) {
        const int mask = m.key();
        if (!(shape & ~mask)) continue;
        const auto given = [&](const std::optional<QString>& part, int bit) {
          return part && !part->isEmpty() && !(mask & bit) ? bit : 0;
        };
        const int compared = given(f.parts.title, 1) | given(f.parts.original, 2);
        const bool casts = f.parts.cast && !f.parts.cast->isEmpty() && !(mask & 4);
        Table& table = tableFor(mask, compared, casts);
        // Each title the row leaves empty (a subset of those compared).
        for (int empty = compared;; empty = (empty - 1) & compared) {
          // Where no title agrees only the cast can.
          const auto found = empty == compared && !casts
                                 ? table.byTitles.cend()
                                 : table.byTitles.constFind(titlesKey(f.parts, compared, empty));
          if (found != table.byTitles.cend())
            for (const size_t g : *found) {
              Group& group = table.groups[g];
              const Evidence ev = evidence(f, rows_[size_t(group.rows.front())]);
              if (!ev.forIt() || ev.agree == 0) continue;
              if (idless) {
                if (!group.idlessMay) continue;
                ++group.hits;
                for (size_t k = 0; k < group.rows.size() && k < 2; ++k) take(group.rows[k]);
              } else {
                for (const qsizetype r : group.rows)
                  if (positionMayPair(e, r)) {
                    ++candidates[r];
                    take(r);
                  }
              }
            }
          if (empty == 0) break;
        }
      }
    }
    for (const Table& table : std::as_const(tables))
      for (const Group& group : table.groups)
        if (group.hits)
          for (const qsizetype r : group.rows) candidates[r] += group.hits;
    for (size_t i = 0; i < episodes.size(); ++i) {
      tick();
      const qsizetype r = candidate[i];
      if (r >= 0 && candidates.value(r) == 1 && free(r)) pair(episodes[i], r);
    }
  }
  // The titles that compared names (1 the title, 2 the original), each as
  // its length and text (no two texts share a key), those in empty as empty.
  static QString titlesKey(const EpisodeParts& p, int compared, int empty) {
    QString key;
    for (const auto& [bit, part] : {std::pair(1, &p.title), std::pair(2, &p.original)}) {
      if (!(compared & bit)) continue;
      const QString text = empty & bit ? QString() : part->value_or(QString());
      key += QString::number(text.size()) + u':' + text;
    }
    return key;
  }
  // The cast's names in their order, each as its length and text; "-" for none.
  static QString castKey(const EpisodeParts& p) {
    if (!p.cast || p.cast->isEmpty()) return QStringLiteral("-");
    QString key = QStringLiteral("c");
    for (const QString& name : *p.cast) key += QString::number(name.size()) + u':' + name;
    return key;
  }

  // Counts steps of any rule (units: a long cast read counts a step a
  // name) and calls the pump every kTicksBetweenPumps of them.
  void tick(size_t units = 1) const {
    if (!pump_) return;
    ticks_ += units;
    if (ticks_ < nextPump_) return;
    nextPump_ = ticks_ + kTicksBetweenPumps;
    pump_();
  }
  // A step of a loop over episodes or rows that goes through its IDs.
  void tickEpisode(size_t e) const { tick(1 + idCount(eps_[e])); }
  void tickRow(size_t r) const { tick(1 + keptCount(rows_[r])); }
  static constexpr size_t kTicksBetweenPumps = WorkTicker::kUnitsBetweenPumps;
  const std::function<void()>& pump_;
  mutable size_t ticks_ = 0, nextPump_ = kTicksBetweenPumps;
  const QString seriesKey_, builtPrefix_;
  const std::vector<StoredEpisode>& rows_;
  const std::vector<FileEpisode>& eps_;
  std::vector<qsizetype> rowOf_, episodeOf_;
  // Per episode, whether it gives IDs of the built form only and none names
  // a row; and whether an episode of the file gives an ID that may name one.
  std::vector<bool> placeLike_;
  // Per such episode, the row stored under one of its IDs (-1 none,
  // kSeveral two), and that row where it still counts at rule 6 (idPlaceRow).
  std::vector<qsizetype> builtHereRow_, idPlace_;
  // Per row, whether an episode of the file gives one of its IDs.
  QHash<qsizetype, bool> givenRows_;
  bool fileNamesEpisodes_ = false;
  QHash<QString, qsizetype> byId_, storedAs_;
  QHash<QString, std::vector<qsizetype>> byKept_;
  // Per ID the file gives (NoCaseKey), as an episode's ID or its source ID,
  // the episode giving it; kSeveral where one episode gives it as its ID and
  // another as its source.
  QHash<QString, qsizetype> givers_;
  // Per episode, the row its titles or cast tell (-1 none, kSeveral more
  // than one), and per row how many episodes tell it.
  std::vector<qsizetype> told_;
  // Per part (0 title, 1 original, 2 cast name) and text, the row holding it
  // (kSeveral: more than one), and how many episodes hold it.
  QHash<QString, qsizetype> rowsWith_[3];
  QHash<QString, int> episodesWith_[3];
  bool textsCounted_ = false;
  // Per episode, the row its titles or cast tell where IDs and a place keep
  // it from it (-1 none): it takes no other row by its place either, and no
  // ID of another takes that row by the ID alone.
  std::vector<qsizetype> toldElsewhere_;
  QHash<qsizetype, int> tellers_;
  // The rows at each season and number, in stored order; per season and
  // number and shape, how many rows that may be look-alikes hold each text
  // (for twinAt).
  QHash<Position, std::vector<qsizetype>> rowsAtPositionList_;
  QHash<std::pair<Position, int>, QHash<QString, int>> twinTexts_;
  // The series' regulars, over the rows' casts and the file's.
  CastReading casts_;
  // Per row and per episode its cast's names (gathered), once compared.
  mutable std::vector<std::optional<CastReading::Gathered>> rowCasts_, episodeCasts_;
};

}  // namespace

std::vector<qsizetype> MatchEpisodes(const QString& seriesKey, const std::vector<StoredEpisode>& stored,
                                     const std::vector<FileEpisode>& file, const std::function<void()>& pump) {
  // Rows and episodes whose IDs are not keyed yet are keyed on a copy.
  auto keyedCopy = [](const auto& list) {
    using List = std::decay_t<decltype(list)>;
    std::optional<List> copy;
    if (!std::all_of(list.begin(), list.end(), [](const auto& item) { return keyed(item); })) {
      copy = list;
      for (auto& item : *copy) KeyIds(item);
    }
    return copy;
  };
  const auto rows = keyedCopy(stored);
  const auto eps = keyedCopy(file);
  return EpisodeMatcher(seriesKey, rows ? *rows : stored, eps ? *eps : file, pump).run();
}
