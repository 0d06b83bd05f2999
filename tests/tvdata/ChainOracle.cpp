#include "ChainOracle.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/XMLBasic.h"
#include "database/RecordOps.h"
#include "platform/Db.h"

namespace {

QString foldedId(const QString& id) { return id.toCaseFolded(); }

bool builtId(const QString& id) { return foldedId(id).startsWith(foldedId("Key_Ser")); }

// The episode a note or a disc of the chain names ("Note of Two in A", "Disc Two in A").
QString whoNamed(const QString& text, const QString& prefix) {
  return text.startsWith(prefix) ? text.mid(prefix.size()).section(' ', 0, 0) : text;
}

// Whether every name of part is in whole.
bool castHolds(const QStringList& whole, const QStringList& part) {
  return std::all_of(part.begin(), part.end(),
                     [&](const QString& name) { return whole.contains(name, Qt::CaseInsensitive); });
}

// A title that stands for one not known yet: many episodes carry it in turn.
bool PlaceholderTitle(const QString& title) {
  static const QSet<QString> words = {"tba", "tbd", "tbc", "to be announced", "to be determined"};
  return words.contains(title.simplified().toCaseFolded());
}

// Whether two casts agree: one has none, or the names of one hold the
// other's (a guest added). Whether they are apart: ChainCasts.
bool castsAgree(const QStringList& a, const QStringList& b) {
  return a.isEmpty() || b.isEmpty() || castHolds(a, b) || castHolds(b, a);
}

// Cast names as the import compares them: trimmed and case folded, empty
// names left out.
QStringList foldedNames(const QStringList& names) {
  QStringList folded;
  for (const QString& name : names)
    if (const QString f = name.trimmed().toCaseFolded(); !f.isEmpty()) folded << f;
  return folded;
}

// The rows as the texts said them (ChainRecord): the season, number, title
// and cast of the last text that found each, no lock (a lock is no evidence
// either way, and what the user changed is not the file's), and the IDs of
// the source the texts gave it.
// The row as its record says: place, title, cast and IDs.
void takeRecord(ChainRow& r, const ChainRecord& rec) {
  r.season = rec.season;
  r.number = rec.number;
  r.title = rec.title;
  r.cast = rec.cast;
  r.said = rec.ids;
  r.given = rec.given;
}

ChainRows asSaid(const ChainCollection& c, const ChainRows& rows) {
  ChainRows view = rows;
  for (ChainRow& r : view) {
    const auto rec = c.said.constFind(foldedId(r.id));
    if (rec == c.said.cend()) continue;
    takeRecord(r, *rec);
    r.titleLocked = r.numberLocked = false;
  }
  return view;
}

QString childText(const XmlNode* e, const char* name) {
  const XmlNode* c = e ? e->firstChild(QLatin1String(name)) : nullptr;
  return c ? c->textContent() : QString();
}

QString rowListing(const ChainRows& rows) {
  QStringList lines;
  for (const ChainRow& r : rows)
    lines << r.id + "=" + r.season + "/" + r.number + " [" + r.title + "] of " + r.who +
                 (r.kept.isEmpty() ? QString() : " keeping " + r.kept) +
                 (r.note.isEmpty() ? QString() : ", " + r.note) +
                 (r.discs.isEmpty() ? QString() : ", " + r.discs.join(", ")) +
                 (r.titleLocked ? " (title locked)" : "") + (r.numberLocked ? " (number locked)" : "");
  return lines.join("\n        ");
}

}  // namespace

ChainRows ReadChainRows(Database& db) {
  ChainRows rows;
  QHash<QString, size_t> at;
  for (Recordset rs = db.openRecordset("SELECT EpisodeID, Season, EpisodeNo, EpisodeTitle, Notes, Runtime FROM "
                                       "Episodes ORDER BY EpisodeID");
       !rs.eof(); rs.moveNext()) {
    ChainRow r;
    r.id = rs.text("EpisodeID");
    r.season = rs.text("Season");
    r.number = rs.text("EpisodeNo");
    r.title = rs.text("EpisodeTitle");
    r.note = rs.text("Notes");
    r.stamp = rs.value("Runtime").toInt();
    at.insert(foldedId(r.id), rows.size());
    rows.push_back(std::move(r));
  }
  auto row = [&](const QString& id) -> ChainRow* {
    const auto found = at.constFind(foldedId(id));
    return found == at.cend() ? nullptr : &rows[*found];
  };
  QHash<QString, QStringList> crews;
  for (Recordset rs = db.openRecordset("SELECT EpisodeID, Name, IsCast FROM TVCastCrew ORDER BY EpisodeID, IsCast, "
                                       "Position");
       !rs.eof(); rs.moveNext()) {
    ChainRow* r = row(rs.text("EpisodeID"));
    if (!r) continue;
    if (rs.value("IsCast").toInt())
      r->cast << rs.text("Name").trimmed();
    else
      crews[foldedId(r->id)] << rs.text("Name");
  }
  for (ChainRow& r : rows) {
    const QStringList crew = crews.value(foldedId(r.id));
    r.who = crew.size() == 1 && crew.front().startsWith("Crew ") ? crew.front().mid(5)
                                                                 : "(the crew \"" + crew.join(", ") + "\")";
  }
  for (Recordset rs =
           db.openRecordset("SELECT ProfileID, InfoValue FROM MetaInfo WHERE InfoName = ?", {kSourceEpisodeIdInfo});
       !rs.eof(); rs.moveNext())
    if (ChainRow* r = row(rs.text("ProfileID"))) r->kept = rs.text("InfoValue");
  for (Recordset rs = db.openRecordset("SELECT ProfileID, EpisodeID FROM Profile2Episodes ORDER BY ProfileID");
       !rs.eof(); rs.moveNext())
    if (ChainRow* r = row(rs.text("EpisodeID"))) r->discs << rs.text("ProfileID");
  for (Recordset rs = db.openRecordset("SELECT ProfileID, LockName FROM Locks"); !rs.eof(); rs.moveNext())
    if (ChainRow* r = row(rs.text("ProfileID"))) {
      if (rs.text("LockName") == "Title") r->titleLocked = true;
      if (rs.text("LockName") == "EpisodeNumber") r->numberLocked = true;
    }
  return rows;
}

std::vector<TextEpisode> TextEpisodes(const QString& text) {
  std::vector<TextEpisode> list;
  const std::optional<XmlDocument> doc = XMLParse(text);
  if (!doc) return list;
  std::vector<XmlNode*> series{doc->root.get()};
  if (doc->root->name() != "Series") series = doc->root->childElements("Series");
  for (const XmlNode* s : series) {
    const XmlNode* seasons = s->firstChild("Seasons");
    for (const XmlNode* season : seasons ? seasons->childElements("Season") : std::vector<XmlNode*>()) {
      const XmlNode* episodes = season->firstChild("Episodes");
      for (const XmlNode* ep : episodes ? episodes->childElements("Episode") : std::vector<XmlNode*>()) {
        TextEpisode e;
        e.id = childText(ep, "EpisodeID");
        e.source = childText(ep, "SourceEpisodeID");
        e.season = ep->firstChild("Season") ? childText(ep, "Season") : childText(season, "SeasonName");
        e.number = childText(ep, "EpisodeNumber");
        e.note = childText(ep, "Notes");
        QString crew;
        if (const XmlNode* local = ep->firstChild("LocalTitle")) {
          e.title = childText(local, "en-US");
          e.titled = local->firstChild("en-US") != nullptr;
          const XmlNode* information = ep->firstChild("ActorInformation");
          e.stamp = childText(information, "RunningTime").toInt();
          const XmlNode* actors = information ? information->firstChild("Actors") : nullptr;
          for (const XmlNode* a : actors ? actors->childElements("Actor") : std::vector<XmlNode*>())
            e.cast << a->attribute("FirstName") + " " + a->attribute("LastName");
          const XmlNode* credits = ep->firstChild("CreditInformation");
          credits = credits ? credits->firstChild("Credits") : nullptr;
          if (const XmlNode* c = credits ? credits->firstChild("Credit") : nullptr)
            crew = c->attribute("FirstName") + " " + c->attribute("LastName");
        } else {
          // An untitled episode of a collection's own file has no "Title".
          e.title = ep->firstChild("Title") ? childText(ep, "Title") : childText(ep, "OriginalTitle");
          e.titled = ep->firstChild("Title") != nullptr;
          e.stamp = childText(ep, "RunningTime").toInt();
          const XmlNode* cast = ep->firstChild("Cast");
          for (const XmlNode* m : cast ? cast->childElements("CastMember") : std::vector<XmlNode*>())
            e.cast << childText(m, "Name").trimmed();
          const XmlNode* crewList = ep->firstChild("Crew");
          if (const XmlNode* m = crewList ? crewList->firstChild("CrewMember") : nullptr) crew = childText(m, "Name");
        }
        e.who = crew.mid(5);
        if (const XmlNode* r = ep->firstChild("SourceRecord")) {
          TextEpisode::Carried carried;
          for (const XmlNode* id : r->childElements("SourceID")) carried.ids << id->textContent();
          carried.season = childText(r, "SourceSeason");
          carried.number = childText(r, "SourceNumber");
          carried.title = childText(r, "SourceTitle");
          carried.titled = r->firstChild("SourceTitle") != nullptr;
          const XmlNode* names = r->firstChild("SourceCast");
          for (const XmlNode* n : names ? names->childElements("SourceName") : std::vector<XmlNode*>())
            carried.cast << n->textContent().trimmed();
          e.carried = carried;
        }
        list.push_back(std::move(e));
      }
    }
  }
  return list;
}

// Whether the text gives the episode an ID that is its own: one the source
// gave it, as its "EpisodeID" or "SourceEpisodeID". Every other episode
// counts as one without an ID: the text gives it none, or one a collection
// built for it (which another collection may have built for another
// episode), or one the source gave another episode (its collection's row held
// that one before, as below).
bool ChainOracle::idNames(const TextEpisode& e) const {
  for (const QString& id : GivenIds(e))
    if (facts_.whoOfId.value(foldedId(id)) == e.who) return true;
  return false;
}

void ChainCasts::count(const QStringList& names, const QString& season, bool inText) {
  (inText ? textSeasons_ : rowSeasons_).insert(season.toCaseFolded());
  const QSet<QString> once(names.begin(), names.end());
  if (once.isEmpty()) return;
  ++casts_;
  if (inText) ++textCasts_;
  for (const QString& name : once) {
    ++withName_[name];
    if (inText) ++inText_[name];
  }
}

ChainCasts::Say ChainCasts::compare(const QStringList& a, const QStringList& b) const {
  if (castHolds(a, b) || castHolds(b, a)) return Agree;
  auto specific = [this](const QString& name) { return !regular(name); };
  if (std::none_of(a.begin(), a.end(), specific) || std::none_of(b.begin(), b.end(), specific)) return Nothing;
  return std::any_of(a.begin(), a.end(), [&](const QString& name) { return specific(name) && b.contains(name); })
             ? Nothing
             : Apart;
}

// Whether two casts are apart (ChainCasts), over the casts of the import
// (the rows', those left by "Delete all TV data" and the text's, counted in
// check).
bool ChainOracle::castsApart(const QStringList& a, const QStringList& b) const {
  return casts_.compare(foldedNames(a), foldedNames(b)) == ChainCasts::Apart;
}

// Whether the episode's title or cast tells the row: it agrees with the
// row's (a locked title is no evidence; casts agree when the names of one
// hold the other's; a title tells nothing where the casts are apart, and a
// placeholder title nothing of an episode under a built ID) and its text
// (for the cast, one of its names) is held by no other row (nor record
// "Delete all TV data" left) and no other episode of the text.
bool ChainOracle::tells(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                        const ChainRows& before) const {
  auto heldElsewhere = [&](auto&& holds) {
    auto byRow = [&](const ChainRow& r) { return r.id != row.id && holds(r.title, r.cast); };
    return std::any_of(text.begin(), text.end(),
                       [&](const TextEpisode& o) { return &o != &e && holds(o.title, o.cast); }) ||
           std::any_of(before.begin(), before.end(), byRow) || std::any_of(left_.begin(), left_.end(), byRow);
  };
  const QString title = e.title.toCaseFolded();
  const bool placeholder = (builtId(e.id) || builtId(e.source)) && PlaceholderTitle(title);
  if (!title.isEmpty() && !placeholder && !row.titleLocked && row.title.toCaseFolded() == title &&
      !castsApart(row.cast, e.cast) &&
      !heldElsewhere([&](const QString& t, const QStringList&) { return t.toCaseFolded() == title; }))
    return true;
  if (row.cast.isEmpty() || e.cast.isEmpty() || !(castHolds(row.cast, e.cast) || castHolds(e.cast, row.cast)))
    return false;
  return std::any_of(e.cast.begin(), e.cast.end(), [&](const QString& name) {
    return row.cast.contains(name, Qt::CaseInsensitive) && !heldElsewhere([&](const QString&, const QStringList& cast) {
             return cast.contains(name, Qt::CaseInsensitive);
           });
  });
}

// Whether a title or a cast tells otherwise: another episode of the text
// tells the row (but one that its ID places on another row first), or the
// episode tells another row (but one that another episode's ID names
// first).
bool ChainOracle::toldOtherwise(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                                const ChainRows& before) const {
  return std::any_of(text.begin(), text.end(),
                     [&](const TextEpisode& o) {
                       return &o != &e && tells(o, row, text, before) && !idElsewhere(o, row, before);
                     }) ||
         std::any_of(before.begin(), before.end(), [&](const ChainRow& r) {
           return r.id != row.id && tells(e, r, text, before) && !idOfAnother(e, r, text, before);
         });
}

// Whether the ID names the row before a title or cast may: an own ID the
// row was given, or a built ID the source gave the episode that the row
// alone was given.
bool ChainOracle::idClaims(const TextEpisode& e, const QString& id, const ChainRow& row,
                           const ChainRows& before) const {
  const QString key = foldedId(id);
  if (!row.given.contains(key) && (builtId(id) || foldedId(row.id) != key)) return false;
  return !builtId(id) || (facts_.whoOfId.value(key) == e.who &&
                          std::none_of(before.begin(), before.end(), [&](const ChainRow& r) {
                            return r.id != row.id && r.given.contains(key);
                          }));
}

// Whether an ID the episode gives names another row than this one first
// (idClaims).
bool ChainOracle::idElsewhere(const TextEpisode& e, const ChainRow& row, const ChainRows& before) const {
  const QStringList ids = GivenIds(e);
  return std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
    return !row.given.contains(foldedId(id)) && std::any_of(before.begin(), before.end(), [&](const ChainRow& r) {
             return r.id != row.id && idClaims(e, id, r, before);
           });
  });
}

// Whether another episode of the text gives an ID that names the row first
// (idClaims).
bool ChainOracle::idOfAnother(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                                 const ChainRows& before) const {
  return std::any_of(text.begin(), text.end(), [&](const TextEpisode& o) {
    const QStringList ids = GivenIds(o);
    return &o != &e &&
           std::any_of(ids.begin(), ids.end(), [&](const QString& id) { return idClaims(o, id, row, before); });
  });
}

// The IDs an episode gives that may name a row: all it gives, but where
// it gives only IDs of the built form that the texts gave no row (another
// collection, or an earlier build, built them from the place the episode
// had there), none: those say no more than its place.
QStringList ChainOracle::namingIds(const TextEpisode& e, const ChainRows& before) {
  const QStringList ids = GivenIds(e);
  const bool placeLike = std::all_of(ids.begin(), ids.end(), [&](const QString& id) {
    return builtId(id) && std::none_of(before.begin(), before.end(),
                                       [&](const ChainRow& r) { return r.given.contains(foldedId(id)); });
  });
  return placeLike ? QStringList() : ids;
}

// Whether own IDs differ: the texts gave the row IDs (ChainRecord::given),
// the episode gives IDs that may name a row (namingIds), they share none,
// and one side's is an own ID (the source names each episode by its own).
bool ChainOracle::ownIdsDiffer(const TextEpisode& e, const ChainRow& row, const ChainRows& before) {
  if (row.given.isEmpty()) return false;
  const QStringList mine = namingIds(e, before);
  if (mine.isEmpty() ||
      std::any_of(mine.begin(), mine.end(), [&](const QString& id) { return row.given.contains(foldedId(id)); }))
    return false;
  return std::any_of(mine.begin(), mine.end(), [](const QString& id) { return !builtId(id); }) ||
         std::any_of(row.given.begin(), row.given.end(), [](const QString& id) { return !builtId(id); });
}

// Whether the IDs keep the episode from the row, as the import reads them:
// own IDs differ, or the texts gave the row IDs and the episode gives no ID
// that may name a row (namingIds) but another episode of the text gives one
// (a text that gives no ID is read by place, titles and cast only; where it
// gives only IDs that name no row, the import may read it either way).
bool ChainOracle::apartByIds(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                             const ChainRows& before) const {
  if (row.given.isEmpty()) return false;
  if (namingIds(e, before).isEmpty())
    return std::any_of(text.begin(), text.end(), [&](const TextEpisode& o) { return !GivenIds(o).isEmpty(); });
  return ownIdsDiffer(e, row, before);
}

// Whether the IDs keep the episode from the row where it stands at the
// row's place alike (alikeAt): that outweighs own IDs that differ, not a
// text that gives the episode no ID and another one.
bool ChainOracle::keptApart(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                            const ChainRows& before) const {
  return apartByIds(e, row, text, before) && !(!namingIds(e, before).isEmpty() && alikeAt(e, row));
}

// Whether the episode stands at the row's place (as the texts said it) with
// its title, one that is neither empty nor a placeholder, and a cast that
// agrees.
bool ChainOracle::alikeAt(const TextEpisode& e, const ChainRow& row) {
  return !placeDiffers(e, row) && !e.title.isEmpty() && !PlaceholderTitle(e.title) && !row.titleLocked &&
         row.title.toCaseFolded() == e.title.toCaseFolded() && castsAgree(row.cast, e.cast);
}

// Whether the episode's place (season and number) differs from the row's.
bool ChainOracle::placeDiffers(const TextEpisode& e, const ChainRow& row) {
  return row.season.toCaseFolded() != e.season.toCaseFolded() || (row.number != e.number && !row.numberLocked);
}

// Whether the episode's IDs and the row's say two episodes: the texts gave
// the row IDs (ChainRecord::given) and they share none of those the text
// gives the episode (a source names an episode by one ID in every revision,
// own or built, and a row's record keeps what the texts gave it). Where the
// text gives the episode none, whether it gives another episode an ID the
// row was given, by which it names that row: no other row has that ID as its
// own, that one's title or cast tells no other row, and their casts are not
// apart.
bool ChainOracle::idsDiffer(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                            const ChainRows& before) const {
  if (row.given.isEmpty()) return false;
  const QStringList mine = GivenIds(e);
  if (!mine.isEmpty())
    return std::none_of(mine.begin(), mine.end(), [&](const QString& id) { return row.given.contains(foldedId(id)); });
  return std::any_of(text.begin(), text.end(), [&](const TextEpisode& o) {
    const QStringList ids = GivenIds(o);
    return &o != &e && !castsApart(o.cast, row.cast) &&
           std::none_of(before.begin(), before.end(),
                        [&](const ChainRow& r) { return r.id != row.id && tells(o, r, text, before); }) &&
           std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
             return row.given.contains(foldedId(id)) && std::none_of(before.begin(), before.end(), [&](const ChainRow& r) {
                      return r.id != row.id && foldedId(r.id) == foldedId(id);
                    });
           });
  });
}

// Whether a title or cast that tells the row (tells) pairs them: it
// outweighs IDs that differ or a place that differs, never both.
bool ChainOracle::tellsPair(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                            const ChainRows& before) const {
  return tells(e, row, text, before) && !(placeDiffers(e, row) && idsDiffer(e, row, text, before));
}

// Whether the episode is told elsewhere (its title or cast tells a row whose
// IDs and place both differ from its own, so that it pairs nothing) and
// stands elsewhere than this row: its text says it is another, which a
// built ID alone does not outweigh.
bool ChainOracle::toldElsewhereFrom(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                                    const ChainRows& before) const {
  return placeDiffers(e, row) && std::any_of(before.begin(), before.end(), [&](const ChainRow& r) {
           return r.id != row.id && tells(e, r, text, before) && placeDiffers(e, r) && idsDiffer(e, r, text, before);
         });
}

// Whether the ID is of the built form and the records of two rows hold it:
// it names neither (a row took it where an episode that had it took the row
// over, and the episode got a row of its own under it later).
bool ChainOracle::sharedBuiltId(const QString& id, const ChainRows& before) {
  return builtId(id) && std::count_if(before.begin(), before.end(), [&](const ChainRow& r) {
           return r.given.contains(foldedId(id));
         }) > 1;
}

// The row whose own ID, one this collection built (no text gave the row
// that ID), the episode gives as a built ID that no row keeps or was given:
// that ID says where the episode's collection built it, which here is that
// row's place. None: nullptr.
const ChainRow* ChainOracle::builtPlaceRow(const TextEpisode& e, const ChainRows& before) {
  for (const QString& id : GivenIds(e)) {
    const QString key = foldedId(id);
    if (!builtId(id) || std::any_of(before.begin(), before.end(), [&](const ChainRow& r) {
          return r.given.contains(key) || foldedId(r.kept) == key;
        }))
      continue;
    for (const ChainRow& r : before)
      if (foldedId(r.id) == key) return &r;
  }
  return nullptr;
}

namespace {

// The rows, and what the texts said of each ID whose discs and locks
// "Delete all TV data" left (the import reads them as rows).
ChainRows withLeftRecords(const ChainCollection& c, const ChainRows& rows) {
  ChainRows all = rows;
  QSet<QString> storedIds;
  for (const ChainRow& r : rows) storedIds.insert(foldedId(r.id));
  for (auto rec = c.said.cbegin(); rec != c.said.cend(); ++rec) {
    if (storedIds.contains(rec.key())) continue;
    ChainRow left;
    left.id = rec->id;
    takeRecord(left, *rec);
    left.who = c.holder.value(rec.key());
    all.push_back(std::move(left));
  }
  return all;
}

}  // namespace

// Whether episode X may have taken over a row that held episode Y (Y's note
// and discs now on X's row), or an ID that Y's discs and locks still name
// after "Delete all TV data" (judged by what the texts said of it): only
// where the text gives nothing that tells X from Y. Every part is compared
// with what the texts said of the row (ChainRecord), never with what the
// user changed or locked. X may take it
// 1. where the row carries an ID the source gave X (its ID where a text gave
//    it as the source's, the one it keeps, or one a text gave its episode)
//    and the text gives X that ID: the row is X's, Y took it before within
//    what follows; or where X held the row before Y took it over where a
//    text could not tell (X takes it back); or
//    where X's title or cast tells the row (the text itself says it is
//    X's: titles and a cast that tell outweigh own IDs that differ or a
//    place that differs, never both: tellsPair) and no other
//    episode of the text gives an ID of its source that names the row; or
//    where X stands at the row's place alike (alikeAt: its title, neither
//    empty nor a placeholder, and a cast that agrees), which outweighs own
//    IDs that differ and a built ID that names another row's place, and no
//    title, cast or other episode's ID tells otherwise (a title X shares with Y tells neither); or where a
//    collection's own file gives X an own ID the source gave Y that names
//    the row (that collection's row of Y went to X where a text could not
//    tell, and its file says so); or where a text gave the row an ID the
//    source gives X now (a file without records may carry one its
//    collection built, a collection's own file one it gave Y, whose row
//    there had been X's), their casts are not apart and no title or cast
//    tells otherwise; or where a text gave the row a built ID the source
//    gave no episode or another than X and the text gives X that ID (a
//    collection built it), as far as nothing tells otherwise;
// 2. else only where the text gives X no ID of the source (or only IDs of
//    the built form that name no row: namingIds), or gives one but
//    the row carries no ID the source gave another episode (such an ID tells
//    the row's episode from every other) and the text's own ID of X is no
//    built ID but the row's (a built ID names the row its collection built
//    it for); and then only where one of these leaves the text unable to
//    tell X from Y:
//    - X is a special and the row a special of its season with X's title and
//      a cast that agrees: a special has no number, and one of them alike is
//      X as much as another;
//    - the row stood at X's season and number, their casts are not apart
//      (a title says nothing where a place pairs), no title or cast tells
//      otherwise, and the text gives X no ID that this collection built for
//      another row (builtPlaceRow: that ID names that row as a place does,
//      and of two places that name two rows neither is X's): without an ID
//      a place is all a text says of an episode.
bool ChainOracle::takenOver(const ChainCollection& c, const QString& key, const QString& who, const QString& holder,
                            const std::vector<TextEpisode>& text, const ChainRows& rows) const {
  // The rows and the records "Delete all TV data" left (a title or cast
  // they hold tells no other row).
  const ChainRows before = withLeftRecords(c, rows);
  QSet<QString> storedIds;
  for (const ChainRow& r : rows) storedIds.insert(foldedId(r.id));
  const auto found =
      std::find_if(before.begin(), before.end(), [&](const ChainRow& r) { return foldedId(r.id) == key; });
  const bool stored = found != before.end() && storedIds.contains(key);
  const ChainRow* old = found != before.end() ? &*found : nullptr;
  // The IDs the row carries: the one it keeps, those the texts gave it as
  // the source's, and its own ID where a text gave it as the source's (a
  // collection that built it may have built it for another episode).
  QSet<QString> carried{key};
  if (old) {
    if (!old->kept.isEmpty()) carried.insert(foldedId(old->kept));
    carried.unite(old->said);
    if (!old->said.contains(key)) carried.remove(key);
  }
  const bool holderWithout = std::none_of(carried.begin(), carried.end(),
                                          [&](const QString& id) { return facts_.whoOfId.value(id) == holder; });
  const bool givenAnother = old && std::any_of(old->said.begin(), old->said.end(), [&](const QString& id) {
                              return facts_.whoOfId.value(id) != who;
                            });
  for (const TextEpisode& e : text) {
    if (e.who != who) continue;
    const QStringList ids = GivenIds(e);
    for (const QString& id : ids)
      if (facts_.whoOfId.value(foldedId(id)) == who && carried.contains(foldedId(id))) return true;
    // X held the row before Y took it over where a text could not tell: X
    // may take its row back (the notes and discs on it are of the episodes
    // that held it), where their casts are not apart.
    if (c.shared.value(key).contains(who) && !(old && castsApart(old->cast, e.cast))) return true;
    // X's title or cast tells the row: the text itself says it is X's, where
    // only its own IDs or only its place differ (a source may rename its
    // IDs, or renumber), not both (tellsPair), and no other episode of the
    // text comes under an ID of its source that names the row (idClaims: a
    // title another season's episode shares says no more than that ID).
    if (old && tellsPair(e, *old, text, before) && !idOfAnother(e, *old, text, before)) return true;
    // The row's record holds an ID the text gives X as the source's, their
    // casts are not apart and nothing tells otherwise: a file without
    // records gave the row an ID its collection built, which the source
    // gives X now (the import cannot tell one from the other), or a
    // collection's own file gave Y an own ID of X (that collection's row of
    // X had gone to Y where a text could not tell).
    if (old &&
        std::any_of(ids.begin(), ids.end(),
                    [&](const QString& id) {
                      return facts_.whoOfId.value(foldedId(id)) == who && old->given.contains(foldedId(id));
                    }) &&
        !castsApart(old->cast, e.cast) && !toldOtherwise(e, *old, text, before))
      return true;
    // A built ID the source gave no episode or another than X, which a text
    // gave the row and this text gives X: a collection built it for the
    // episode it stored under it (files without records bring it), and the
    // row's may be the source's or another collection's; the import cannot
    // tell whose, where their casts are not apart and nothing tells
    // otherwise.
    if (old && std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
          return builtId(id) && facts_.whoOfId.value(foldedId(id)) != who && old->given.contains(foldedId(id));
        }) && !castsApart(old->cast, e.cast) && !toldOtherwise(e, *old, text, before))
      return true;
    // A collection's own file that gives X an own ID the source gave the
    // holder (as its row's ID, or one its record carries): that collection's
    // row of the holder went to X where a text could not tell (one without
    // IDs), and the ID names this row by itself. (A revision gives each
    // episode the IDs its source gave it.)
    if (old && std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
          return !builtId(id) && facts_.whoOfId.value(foldedId(id)) == holder &&
                 (foldedId(id) == key || old->given.contains(foldedId(id)));
        }))
      return true;
    // X stands at the row's place with its titles and a cast that agrees
    // (alikeAt), which outweighs own IDs that differ (a source that renamed
    // its IDs) and a built ID that names another row's place
    // (builtPlaceRow, where that row's title is not X's): where no title or
    // cast tells otherwise and no other episode comes under an ID that
    // names the row, nothing tells X from Y.
    if (old && stored && alikeAt(e, *old) && !toldOtherwise(e, *old, text, before) &&
        !idOfAnother(e, *old, text, before))
      return true;
    // IDs of the built form that name no row say no more than a place.
    const bool placeLike = !ids.isEmpty() && namingIds(e, before).isEmpty();
    const bool ownOrNone = e.id.isEmpty() || !builtId(e.id) || foldedId(e.id) == key;
    if (idNames(e) && !placeLike && (!(holderWithout && ownOrNone) || givenAnother)) continue;
    if (!old) continue;
    if (e.number.isEmpty()) {
      // A special is its titles and cast: a row of them alike is it as much
      // as another.
      if (old->number.isEmpty() && old->season.toCaseFolded() == e.season.toCaseFolded() && !old->titleLocked &&
          old->title.toCaseFolded() == e.title.toCaseFolded() && castsAgree(old->cast, e.cast))
        return true;
      continue;
    }
    const bool at = old->season.toCaseFolded() == e.season.toCaseFolded() &&
                    (old->number == e.number || old->numberLocked);
    // A built ID that this collection built for another row names that
    // row's place: of two places that name two rows neither is X's.
    const ChainRow* byBuilt = builtPlaceRow(e, before);
    if (at && !castsApart(old->cast, e.cast) && !toldOtherwise(e, *old, text, before) &&
        !(byBuilt && foldedId(byBuilt->id) != key))
      return true;
  }
  return false;
}

// The rows of the episode that the import must find for it and update (its
// title and number, where the user did not lock them), one of them at least:
// the one row the episode's title or cast tells, where only its own IDs or
// only its place differs, not both (tellsPair), unless another episode of
// the text tells it or names it by an own ID or by an ID its source gave it
// that the row was given (a built one not where that one's title or cast
// tells it another row: they outweigh its ID); the row that has the ID the text
// gives it as its ID or keeps it, where a text gave the row that ID, when the
// source gave the episode that ID and it is an own ID (one that does not begin
// with the series key); when it is a built ID, the one row the texts gave
// that ID, where their casts are not apart and no other episode of the text
// names the row by an own ID; or the row that has or keeps it where the row's
// cast and the episode's agree or the row's title is the episode's, and the
// row keeps the ID, or stands at the episode's season and number (a special
// has none), or neither its title nor its cast differs, unless another
// episode of the text tells the row or names it by an ID too (a collection's
// own file may give one episode twice: its row and the row set apart for it).
QStringList ChainOracle::namedRows(const TextEpisode& e, const std::vector<TextEpisode>& text,
                                   const ChainRows& before) const {
  // Whether another episode of the text tells the row or names it by an ID
  // (an own ID only, or any).
  // Whether the other episode's title or cast tells one row, not r.
  auto toldAway = [&](const TextEpisode& o, const ChainRow& r) {
    const auto told = std::count_if(before.begin(), before.end(),
                                    [&](const ChainRow& x) { return tells(o, x, text, before); });
    return told == 1 && !tells(o, r, text, before);
  };
  auto claimedByAnother = [&](const ChainRow& r, bool anyId, bool told = true) {
    return std::any_of(text.begin(), text.end(), [&](const TextEpisode& o) {
      if (&o == &e) return false;
      if (told && tells(o, r, text, before)) return true;
      // A row that keeps an ID is known by that one: its own was built here.
      // A built ID the source gave the other episode and the row's record
      // holds names the row before a title or cast does, but where the
      // other's own title or cast tells it another row (that outweighs its ID).
      for (const QString& id : GivenIds(o))
        if ((anyId || !builtId(id)) &&
            ((r.kept.isEmpty() && foldedId(id) == foldedId(r.id)) || foldedId(id) == foldedId(r.kept) ||
             (!builtId(id) && r.said.contains(foldedId(id)))))
          return true;
        else if (facts_.whoOfId.value(foldedId(id)) == o.who && r.given.contains(foldedId(id)) &&
                 !(builtId(id) && toldAway(o, r)))
          return true;
      return false;
    });
  };
  QStringList rows;
  std::vector<const ChainRow*> told;
  for (const ChainRow& r : before)
    if (tellsPair(e, r, text, before)) told.push_back(&r);
  // A row the episode took over where a text could not tell (a doubt) and
  // that its title or cast tells now is its own, whatever ID named it before.
  // (Where only built IDs of the other's name it: an own ID names its row
  // by itself; and where the row's record holds an ID the source gave the
  // episode too, IDs name it for both, and either may take it.)
  auto tookOverBefore = [&](const ChainRow& r) {
    const QStringList mine = GivenIds(e);
    if (std::any_of(mine.begin(), mine.end(), [&](const QString& id) {
          return facts_.whoOfId.value(foldedId(id)) == e.who && r.given.contains(foldedId(id));
        }))
      return false;
    QSet<QString> ids = r.given;
    ids << foldedId(r.id) << foldedId(r.kept);
    bool built = false;
    for (const QString& id : ids) {
      const QString who = facts_.whoOfId.value(id);
      if (who.isEmpty() || who == e.who) continue;
      if (!builtId(id)) return false;
      built = true;
    }
    return built;
  };
  if (told.size() == 1 && told.front()->who == e.who &&
      (!claimedByAnother(*told.front(), false) || tookOverBefore(*told.front())))
    rows << told.front()->id;
  for (const QString& id : GivenIds(e)) {
    if (facts_.whoOfId.value(foldedId(id)) != e.who) continue;
    const bool built = builtId(id);
    // The one row whose record holds the built ID the source gave the
    // episode: that ID names it before a title or cast does.
    if (built) {
      const ChainRow* holder = nullptr;
      int holders = 0;
      for (const ChainRow& r : before)
        if (r.given.contains(foldedId(id))) ++holders, holder = &r;
      if (holders == 1 && holder->who == e.who && !castsApart(holder->cast, e.cast) &&
          !toldElsewhereFrom(e, *holder, text, before) &&
          !claimedByAnother(*holder, false, false))
        rows << holder->id;
    }
    // A row is found by an ID its record holds (a row's own ID that this
    // collection built names nothing; a built ID two records hold, neither).
    if (built && sharedBuiltId(id, before)) continue;
    for (const ChainRow& r : before) {
      if (r.who != e.who || !r.given.contains(foldedId(id))) continue;
      const bool castAgrees = castsAgree(r.cast, e.cast);
      const bool titleAgrees = !r.titleLocked && r.title.toCaseFolded() == e.title.toCaseFolded();
      const bool at = !e.number.isEmpty() && r.season.toCaseFolded() == e.season.toCaseFolded() &&
                      (r.number == e.number || r.numberLocked);
      // A row that keeps the ID was made for the episode of that ID: nothing
      // but the casts and titles against it keeps it from the episode.
      const bool kept = foldedId(r.id) != foldedId(id);
      if (built && !kept && !r.kept.isEmpty()) continue;  // a row that keeps another ID is known by that one
      if (built &&
          !((castAgrees || titleAgrees) && (kept || at || (castAgrees && (titleAgrees || r.titleLocked)))))
        continue;
      if (!claimedByAnother(r, true)) rows << r.id;
    }
  }
  rows.removeDuplicates();
  return rows;
}

// How many rows episode X may gain in this import beyond the one it has:
// one for each episode of the text that is X and where the text gives
// nothing that tells which row is X's, so that the import cannot know X had
// one: the text gives X no ID of its own that a row of X here was given
// before (but a built one two rows' records hold), X tells no row
// (tellsPair: a title or cast that tells a row whose own IDs and place both
// differ pairs nothing), and no row of X that the IDs do not keep from X
// (keptApart: own IDs that differ do not where X stands at the row's place
// alike) stood at X's season and number as the texts
// said it (X was renumbered, or is a special), or several rows stood there
// and not one alone has X's title and a cast that agrees with X's (or another
// episode of the text stands there too and the row there is not alike), or
// the text gives X another collection's built ID that no row of X has or
// keeps here, or one this collection built for a row that does not stand at
// X's place while another does (builtPlaceRow: two places, two rows), or
// only built IDs that two rows' records hold (sharedBuiltId). And a
// collection's own file that gives X twice (the row it kept and the one it
// set apart) may add a row for each where neither is sure here.
int ChainOracle::doubts(const QString& who, const std::vector<TextEpisode>& text, const ChainRows& before) const {
  const auto given = std::count_if(text.begin(), text.end(), [&](const TextEpisode& e) { return e.who == who; });
  if (given > 1) return int(given);
  int n = 0;
  for (const TextEpisode& e : text) {
    // An ID of the source's that no row here was given before (the source
    // gives its IDs late) ties the episode to no row, as no ID does.
    const QStringList ids = GivenIds(e);
    auto saidOf = [&](const ChainRow& r, const QStringList& of) {
      return std::any_of(of.begin(), of.end(), [&](const QString& id) { return r.said.contains(foldedId(id)); });
    };
    // A built ID that two rows' records hold names neither (sharedBuiltId).
    QStringList naming;
    for (const QString& id : ids)
      if (!sharedBuiltId(id, before)) naming << id;
    const bool namesNeither = !ids.isEmpty() && naming.isEmpty();
    const bool idKnownHere = idNames(e) && std::any_of(before.begin(), before.end(), [&](const ChainRow& r) {
                               return r.who == who && saidOf(r, naming) && !toldElsewhereFrom(e, r, text, before);
                             });
    if (e.who != who || idKnownHere) continue;
    // The rows that stood at X's place, but those another episode of the
    // text names by an ID their source gave them (they are that one's).
    auto namedByAnother = [&](const ChainRow& r) {
      return std::any_of(text.begin(), text.end(),
                         [&](const TextEpisode& o) { return o.who != who && saidOf(r, GivenIds(o)); });
    };
    std::vector<const ChainRow*> at;
    for (const ChainRow& r : before)
      if (!e.number.isEmpty() && r.season.toCaseFolded() == e.season.toCaseFolded() && r.number == e.number &&
          !namedByAnother(r))
        at.push_back(&r);
    // Alike: a row the IDs do not keep from X with X's title and a cast
    // that agrees (each row there counts against a lone one, rule 6c).
    const auto alike = std::count_if(at.begin(), at.end(), [&](const ChainRow* r) {
      return (r->titleLocked || r->title.toCaseFolded() == e.title.toCaseFolded()) && castsAgree(r->cast, e.cast) &&
             !keptApart(e, *r, text, before);
    });
    // A row that the source's IDs name another episode is that one's as far
    // as an ID the source gives X can say (X may have taken it over where a
    // text could not tell): X neither stood there nor is told it.
    auto anothersById = [&](const ChainRow& r) {
      return idNames(e) && std::any_of(r.said.begin(), r.said.end(), [&](const QString& id) {
               return facts_.whoOfId.contains(id) && facts_.whoOfId.value(id) != who;
             });
    };
    const bool stood = std::any_of(at.begin(), at.end(), [&](const ChainRow* r) {
      return r->who == who && !anothersById(*r) && !keptApart(e, *r, text, before);
    });
    // A built ID that is not the source's (another collection's) and that no
    // row of X has or keeps here: that collection stores X where it first
    // reached it, which says X is not what stands at its place here as much
    // as the place says it is.
    const bool elsewhere = builtId(e.id) && std::none_of(before.begin(), before.end(), [&](const ChainRow& r) {
                             return r.who == who &&
                                    (foldedId(r.id) == foldedId(e.id) || foldedId(r.kept) == foldedId(e.id));
                           });
    // Another episode of the text at X's season and number (but one whose
    // built ID names a row: a place does not find that one): the place
    // tells neither, and where the row there is not alike, X is new.
    const bool placeShared = std::any_of(text.begin(), text.end(), [&](const TextEpisode& o) {
      return &o != &e && !o.number.isEmpty() && o.season.toCaseFolded() == e.season.toCaseFolded() &&
             o.number == e.number && !((builtId(o.id) || builtId(o.source)) && !namingIds(o, before).isEmpty());
    });
    // A built ID this collection built for another row than one at X's
    // place: the two places name two rows (builtPlaceRow).
    const ChainRow* byBuilt = builtPlaceRow(e, before);
    const bool twoPlaces =
        byBuilt && std::any_of(at.begin(), at.end(), [&](const ChainRow* r) { return r->id != byBuilt->id; });
    if ((!stood || elsewhere || twoPlaces || namesNeither || ((at.size() > 1 || placeShared) && alike != 1)) &&
        std::none_of(before.begin(), before.end(),
                     [&](const ChainRow& r) { return !anothersById(r) && tellsPair(e, r, text, before); }))
      ++n;
  }
  return n;
}

// The discs and locks "Delete all TV data" left under an ID come back to
// their episode where the text gives it (once), it has no row, and nothing
// else could be it: the text gives it an ID of the source that the texts gave
// it before (and gives no other episode one the record holds, no other
// record holds it where it is a built ID, and no other episode's title or
// cast tells the record from elsewhere in its season); or its title
// or cast tells the record left (as the texts said it, tellsPair), nothing
// tells otherwise and no ID places it or the record first; or it gives it no
// ID at all and it stands at the season and number the texts gave it before
// (a special has no number), where no other episode of the text stands and
// no row nor other ID left by the delete was said to stand (a record left
// stands at its place only where no row does), the IDs do not keep it from
// the record (apartByIds) and no other episode's title or cast tells the
// record (a season that reuses its title: the title outweighs the place). Season and number are read apart, never from
// the ID joined of them (episode 12 of season 1 and episode 2 of season 11
// both join to "112").
// Where it left records under several IDs (a row more, where a text could not
// tell), it comes back to one of them.
QStringList ChainOracle::leftBehind(const ChainCollection& c, const std::vector<TextEpisode>& text,
                                    const ChainRows& before, const ChainRows& after) const {
  QSet<QString> stored;
  for (const ChainRow& r : before) stored.insert(foldedId(r.id));
  const ChainRows all = withLeftRecords(c, before);
  auto samePlace = [](const QString& season, const QString& number, const TextEpisode& e) {
    return !number.isEmpty() && season.toCaseFolded() == e.season.toCaseFolded() && number == e.number;
  };
  QStringList faults;
  for (const ChainRow& left : all) {
    const QString holder = left.who;
    if (stored.contains(foldedId(left.id)) || holder.isEmpty() ||
        std::any_of(before.begin(), before.end(), [&](const ChainRow& r) { return r.who == holder; }))
      continue;
    const TextEpisode* mine = nullptr;
    int given = 0;
    for (const TextEpisode& e : text)
      if (e.who == holder) ++given, mine = &e;
    if (given != 1) continue;
    const QStringList ids = GivenIds(*mine);
    // (A built ID that two records hold names neither: sharedBuiltId.)
    auto saidOfLeft = [&](const TextEpisode& e) {
      const QStringList given = GivenIds(e);
      return std::any_of(given.begin(), given.end(), [&](const QString& id) {
        return facts_.whoOfId.value(foldedId(id)) == e.who && left.said.contains(foldedId(id)) &&
               !sharedBuiltId(id, all);
      });
    };
    // Where the record holds IDs the source gave another episode of the text
    // too (that one's row went to this one where a text could not tell),
    // either may take it; and where another episode's title or cast tells
    // the record from elsewhere in its season (IDs and place both differ),
    // neither takes it.
    const bool byId = saidOfLeft(*mine) && std::none_of(text.begin(), text.end(), [&](const TextEpisode& e) {
                        return e.who != holder &&
                               (saidOfLeft(e) || (tells(e, left, text, all) && placeDiffers(e, left) &&
                                                  e.season.toCaseFolded() == left.season.toCaseFolded() &&
                                                  idsDiffer(e, left, text, all)));
                      });
    const bool byTell = tellsPair(*mine, left, text, all) && !toldOtherwise(*mine, left, text, all) &&
                        !idElsewhere(*mine, left, all) && !idOfAnother(*mine, left, text, all);
    const bool byPlace =
        ids.isEmpty() && samePlace(left.season, left.number, *mine) &&
        std::count_if(text.begin(), text.end(),
                      [&](const TextEpisode& e) { return samePlace(e.season, e.number, *mine); }) == 1 &&
        std::none_of(all.begin(), all.end(), [&](const ChainRow& other) {
          return &other != &left && samePlace(other.season, other.number, *mine);
        }) &&
        !apartByIds(*mine, left, text, all) && std::none_of(text.begin(), text.end(), [&](const TextEpisode& e) {
          return e.who != holder && tellsPair(e, left, text, all);
        });
    // An episode that left records under several IDs (it had a row more
    // where a text could not tell) comes back to one of them. A record of a
    // row that the episode took over where a text could not tell may come
    // back to the episode whose row it was before.
    const QSet<QString> heldBefore = c.shared.value(foldedId(left.id));
    const bool backToAnother = std::any_of(after.begin(), after.end(), [&](const ChainRow& r) {
      return foldedId(r.id) == foldedId(left.id) && heldBefore.contains(r.who);
    });
    const bool cameBack = std::any_of(after.begin(), after.end(), [&](const ChainRow& r) {
      return r.who == holder && std::any_of(all.begin(), all.end(), [&](const ChainRow& other) {
               return other.who == holder && foldedId(other.id) == foldedId(r.id) &&
                      !stored.contains(foldedId(other.id));
             });
    });
    if ((byId || byTell || byPlace) && !backToAnother && !cameBack)
      faults << holder + " (\"" + mine->title + "\", " + mine->season + "/" + mine->number +
                    ") did not come back to the discs and locks left under " + left.id;
  }
  return faults;
}

// Keeps what the text said of each row an episode of it found or made: the
// row runs that episode's time. The import keeps every ID the episode gave
// (a collection's own file: every ID its record carries), but one that two
// episodes give as their ID, or two as their source or further IDs (that
// names neither); a row that was there before takes no ID that another row
// was given (the file's collection may have built it for this episode, or
// the episode's titles found this row beside the row of that ID, but here
// it names the other).
void ChainOracle::record(ChainCollection& c, const std::vector<TextEpisode>& text, const ChainRows& after) const {
  QHash<int, const TextEpisode*> byStamp;
  QHash<QString, int> ids, sources;
  for (const TextEpisode& e : text) {
    if (e.stamp) byStamp.insert(e.stamp, &e);
    if (!e.id.isEmpty()) ++ids[foldedId(e.id)];
    if (!e.source.isEmpty()) ++sources[foldedId(e.source)];
    for (const QString& more : e.more) ++sources[foldedId(more)];
  }
  QHash<QString, QString> givenTo;  // per ID the texts gave a row, that row ("" for several)
  for (auto rec = c.said.cbegin(); rec != c.said.cend(); ++rec)
    for (const QString& id : rec->given) {
      const auto at = givenTo.find(id);
      if (at == givenTo.end()) givenTo.insert(id, rec.key());
      else if (*at != rec.key()) at->clear();
    }
  for (const ChainRow& r : after) {
    const TextEpisode* e = r.stamp ? byStamp.value(r.stamp) : nullptr;
    if (!e) continue;
    const QString key = foldedId(r.id);
    const bool existed = c.said.contains(key);
    auto takes = [&](const QString& id) {
      const auto at = givenTo.constFind(foldedId(id));
      return !existed || at == givenTo.cend() || *at == key;
    };
    ChainRecord& rec = c.said[key];
    rec.id = r.id;
    rec.season = e->season;
    rec.number = e->number;
    if (e->titled || !existed) rec.title = e->title;
    rec.cast = e->cast;
    for (const QString& id : GivenIds(*e))
      if (facts_.whoOfId.value(foldedId(id)) == e->who && takes(id)) rec.ids.insert(foldedId(id));
    // (A collection's own file: every ID it carries but one it gives
    // another episode too.)
    QStringList given;
    if (!e->id.isEmpty() && ids.value(foldedId(e->id)) == 1) given << e->id;
    for (const QString& id : QStringList{e->source} + e->more)
      if (!id.isEmpty() && sources.value(foldedId(id)) == 1) given << id;
    for (const QString& id : given)
      if (takes(id)) rec.given.insert(foldedId(id));
    // A new row from a collection's own file: also the IDs it gives another
    // episode too, that no row had or was given before.
    if (!existed && e->carried)
      for (const QString& id : GivenIds(*e))
        if (!givenTo.contains(foldedId(id)) && !c.said.contains(foldedId(id))) rec.given.insert(foldedId(id));
  }
}

QStringList GivenIds(const TextEpisode& e) {
  QStringList ids;
  for (const QString& id : {e.id, e.source})
    if (!id.isEmpty()) ids << id;
  return ids + e.more;
}

std::vector<TextEpisode> AsCarried(const std::vector<TextEpisode>& text) {
  std::vector<TextEpisode> seen = text;
  for (TextEpisode& e : seen) {
    if (!e.carried) continue;
    // The IDs its source gave it: an ID the file's collection built is none.
    QStringList ids;
    for (const QString& id : {e.id, e.source})
      if (!id.isEmpty() && e.carried->ids.contains(id, Qt::CaseInsensitive)) ids << id;
    for (const QString& id : e.carried->ids)
      if (!ids.contains(id, Qt::CaseInsensitive)) ids << id;
    e.id = ids.value(0);
    e.source = ids.value(1);
    e.more = ids.mid(2);
    e.season = e.carried->season;
    e.number = e.carried->number;
    e.title = e.carried->title;
    e.titled = e.carried->titled;
    e.cast = e.carried->cast;
  }
  return seen;
}

QString ChainOracle::check(ChainCollection& c, const std::vector<TextEpisode>& written,
                           const ChainRows& stored) const {
  // What the text says of each episode as the import compares it; where a
  // collection's own file carries what its source said, that.
  const std::vector<TextEpisode> text = AsCarried(written);
  const ChainRows before = asSaid(c, stored);
  const ChainRows after = ReadChainRows(*CurrentDatabase);
  // The casts as the import reads them: every row's (and every record's that
  // "Delete all TV data" left) and every episode's of the text.
  casts_ = ChainCasts();
  left_ = withLeftRecords(c, before);
  left_.erase(left_.begin(), left_.begin() + std::ptrdiff_t(before.size()));
  for (const ChainRow& r : withLeftRecords(c, before)) casts_.count(foldedNames(r.cast), r.season);
  for (const TextEpisode& e : text) casts_.count(foldedNames(e.cast), e.season, true);
  QStringList faults = leftBehind(c, text, before, after);
  QHash<QString, const ChainRow*> was;
  QHash<QString, int> rowsBefore, rowsAfter;
  QSet<QString> tookOver;
  for (const ChainRow& r : stored) {
    was.insert(foldedId(r.id), &r);
    ++rowsBefore[r.who];
  }
  // A record "Delete all TV data" left counts as a row of its episode.
  for (auto it = c.said.cbegin(); it != c.said.cend(); ++it)
    if (const QString holder = c.holder.value(it.key());
        !was.contains(it.key()) && facts_.titles.contains(holder))
      ++rowsBefore[holder];
  for (const TextEpisode& e : text)
    if (const QString noteOf = whoNamed(e.note, "Note of "); !e.note.isEmpty() && noteOf != e.who)
      c.notesFrom[e.who].insert(noteOf);
  for (const ChainRow& r : after) {
    if (!facts_.titles.contains(r.who)) {
      faults << "row " + r.id + " holds " + r.who;
      continue;
    }
    ++rowsAfter[r.who];
    const QString key = foldedId(r.id);
    QString& holder = c.holder[key];
    if (!holder.isEmpty() && holder != r.who) {
      if (takenOver(c, key, r.who, holder, text, before)) {
        c.shared[key].insert(holder);
        tookOver.insert(r.who);
      } else {
        faults << "row " + r.id + " of " + holder + " now holds the data of " + r.who;
      }
    }
    holder = r.who;
    QSet<QString> whose = c.shared.value(key);
    whose.insert(r.who);
    if (std::none_of(whose.begin(), whose.end(), [&](const QString& w) { return facts_.titles[w].contains(r.title); }))
      faults << "row " + r.id + " holds the data of " + r.who + " under the title \"" + r.title + "\"";
    if (const QString noteOf = whoNamed(r.note, "Note of ");
        !r.note.isEmpty() && std::none_of(whose.begin(), whose.end(), [&](const QString& w) {
          return w == noteOf || c.notesFrom.value(w).contains(noteOf);
        }))
      faults << "row " + r.id + " of " + r.who + " holds the " + r.note;
    for (const QString& disc : r.discs)
      if (!whose.contains(whoNamed(disc, "Disc "))) faults << "row " + r.id + " of " + r.who + " is on " + disc;
    if (const ChainRow* old = was.value(key)) {
      if (old->titleLocked && r.titleLocked && old->title != r.title)
        faults << "row " + r.id + " changed its locked title \"" + old->title + "\" to \"" + r.title + "\"";
      if (old->numberLocked && r.numberLocked && old->number != r.number)
        faults << "row " + r.id + " changed its locked number " + old->number + " to " + r.number;
    }
  }
  // An episode has one row, and one more for each doubt of an import that
  // gave it one beyond its first (doubts); an episode that took over another's
  // row where nothing told them apart leaves its own row as it was, one more.
  // A record "Delete all TV data" left counts as a row of its episode (one
  // that comes back later meets the row the episode gained meanwhile).
  QSet<QString> afterIds;
  for (const ChainRow& r : after) afterIds.insert(foldedId(r.id));
  for (auto it = c.said.cbegin(); it != c.said.cend(); ++it)
    if (const QString holder = c.holder.value(it.key());
        !afterIds.contains(it.key()) && facts_.titles.contains(holder))
      ++rowsAfter[holder];
  for (auto it = rowsAfter.cbegin(); it != rowsAfter.cend(); ++it) {
    const int gained = it.value() - std::max(rowsBefore.value(it.key()), 1);
    if (gained > 0)
      c.extraRows[it.key()] +=
          std::min(gained, doubts(it.key(), text, before) + (tookOver.contains(it.key()) ? 1 : 0));
    if (it.value() > 1 + c.extraRows.value(it.key()))
      faults << it.key() + " has " + QString::number(it.value()) + " rows";
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const TextEpisode& e = written[i];
    // An episode that took over another's row within the rule found its row.
    // Where the text gives the episode twice (a collection's own file with
    // a doubt of its own), the other may have found that row.
    QStringList rows = tookOver.contains(e.who) ? QStringList() : namedRows(text[i], text, before);
    // A row that another episode of the text held before this one took it
    // over where a text could not tell, and whose title or cast tells it
    // now, may go back to that one.
    rows.removeIf([&](const QString& id) {
      const QSet<QString> held = c.shared.value(foldedId(id));
      const auto row = std::find_if(before.begin(), before.end(), [&](const ChainRow& r) { return r.id == id; });
      return row != before.end() && std::any_of(text.begin(), text.end(), [&](const TextEpisode& o) {
               return o.who != e.who && held.contains(o.who) && tellsPair(o, *row, text, before);
             });
    });
    // An episode that came back, by an ID of its source, to a record
    // "Delete all TV data" left of it found a row of its own.
    const QStringList givenIds = GivenIds(text[i]);
    const bool backToLeft = std::any_of(after.begin(), after.end(), [&](const ChainRow& r) {
      const auto rec = c.said.constFind(foldedId(r.id));
      return r.who == e.who && !was.contains(foldedId(r.id)) && rec != c.said.cend() &&
             std::any_of(givenIds.begin(), givenIds.end(), [&](const QString& id) {
               return facts_.whoOfId.value(foldedId(id)) == e.who && rec->ids.contains(foldedId(id));
             });
    });
    const bool twice =
        std::count_if(text.begin(), text.end(), [&](const TextEpisode& o) { return o.who == e.who; }) > 1;
    if (!rows.isEmpty() && !backToLeft && std::none_of(after.begin(), after.end(), [&](const ChainRow& r) {
          return rows.contains(r.id) && r.who == e.who &&
                 (twice || ((r.number == e.number || r.numberLocked) && (r.title == e.title || r.titleLocked)));
        }))
      faults << e.who + " (\"" + e.title + "\", " + e.season + "/" + e.number +
                    ") is not on the row its ID or text names (" + rows.join(", ") + ")";
    const bool reached = std::any_of(after.begin(), after.end(), [&](const ChainRow& r) {
      return r.who == e.who && r.season.toCaseFolded() == e.season.toCaseFolded() &&
             (r.number == e.number || r.numberLocked) && (r.title == e.title || r.titleLocked);
    });
    if (!reached) faults << e.who + " (\"" + e.title + "\", " + e.season + "/" + e.number + ") is on no row";
  }
  record(c, text, after);
  if (faults.isEmpty()) return QString();
  faults.removeDuplicates();
  if (faults.size() > 4) faults = faults.mid(0, 4) << "and " + QString::number(faults.size() - 4) + " more";
  return faults.join("; ") + "\n  rows before: " + rowListing(stored) + "\n  rows after:  " + rowListing(after);
}

void ChainOracle::forget(ChainCollection& c) const {
  Database& db = *CurrentDatabase;
  QSet<QString> named, recorded;
  for (const char* sql :
       {"SELECT EpisodeID FROM Episodes", "SELECT EpisodeID FROM Profile2Episodes", "SELECT ProfileID FROM Locks"})
    for (Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) named.insert(foldedId(rs.text(0)));
  // What the texts said of an ID no row has stays while its record of the
  // series does ("Remove Series" takes the records "Delete all TV data" left).
  for (const char* sql : {"SELECT EpisodeID FROM Episodes", "SELECT ProfileID FROM MetaInfo WHERE InfoName = "
                                                              "'SourceRecord' AND InfoValue LIKE '%\"Key_Ser\"%'"})
    for (Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) recorded.insert(foldedId(rs.text(0)));
  for (auto it = c.holder.begin(); it != c.holder.end();)
    it = named.contains(it.key()) ? std::next(it) : c.holder.erase(it);
  for (auto it = c.shared.begin(); it != c.shared.end();)
    it = named.contains(it.key()) ? std::next(it) : c.shared.erase(it);
  for (auto it = c.said.begin(); it != c.said.end();)
    it = named.contains(it.key()) && recorded.contains(it.key()) ? std::next(it) : c.said.erase(it);
}
