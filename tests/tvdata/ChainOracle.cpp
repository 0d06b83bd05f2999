#include "ChainOracle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/Globals.h"
#include "core/XMLBasic.h"
#include "database/RecordOps.h"
#include "platform/Db.h"

namespace {

QString foldedId(const QString& id) { return id.toCaseFolded(); }

// The episode a note or a disc of the chain names ("Note of Two in A", "Disc Two in A").
QString whoNamed(const QString& text, const QString& prefix) {
  return text.startsWith(prefix) ? text.mid(prefix.size()).section(' ', 0, 0) : text;
}

// Whether every name of part is in whole.
bool castHolds(const QStringList& whole, const QStringList& part) {
  return std::all_of(part.begin(), part.end(),
                     [&](const QString& name) { return whole.contains(name, Qt::CaseInsensitive); });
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
                 (r.titleLocked ? " (title locked)" : "") + (r.numberLocked ? " (number locked)" : "") +
                 (r.said ? " {said " + r.said->ids.join(",") + " " + r.said->season + "/" + r.said->number + " [" +
                               r.said->title + "]}"
                         : QString());
  return lines.join("\n        ");
}

QStringList stringsOf(const QJsonValue& v) {
  QStringList list;
  for (const QJsonValue& e : v.toArray()) list << e.toString();
  return list;
}

}  // namespace

ChainRow::Said SaidOfRecord(const QString& json) {
  const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
  ChainRow::Said said;
  said.ids = stringsOf(o.value("ids"));
  said.season = o.value("season").toString();
  said.number = o.value("number").toString();
  said.title = o.value("title").toString();
  for (const QString& name : stringsOf(o.value("cast"))) said.cast << name.trimmed();
  return said;
}

ChainRows ReadChainRows(Database& db) {
  ChainRows rows;
  QHash<QString, size_t> at;
  for (Recordset rs = db.openRecordset("SELECT EpisodeID, Season, EpisodeNo, EpisodeTitle, Notes FROM Episodes ORDER "
                                       "BY EpisodeID");
       !rs.eof(); rs.moveNext()) {
    ChainRow r;
    r.id = rs.text("EpisodeID");
    r.season = rs.text("Season");
    r.number = rs.text("EpisodeNo");
    r.title = rs.text("EpisodeTitle");
    r.note = rs.text("Notes");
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
  for (Recordset rs = db.openRecordset("SELECT ProfileID, InfoValue FROM MetaInfo WHERE InfoName = 'SourceRecord'");
       !rs.eof(); rs.moveNext()) {
    if (ChainRow* r = row(rs.text("ProfileID"))) {
      r->said = SaidOfRecord(rs.text("InfoValue"));
      continue;
    }
    ChainRow left;
    left.id = rs.text("ProfileID");
    left.left = true;
    left.said = SaidOfRecord(rs.text("InfoValue"));
    rows.push_back(std::move(left));
  }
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
          const XmlNode* actors = ep->firstChild("ActorInformation");
          actors = actors ? actors->firstChild("Actors") : nullptr;
          for (const XmlNode* a : actors ? actors->childElements("Actor") : std::vector<XmlNode*>())
            e.cast << a->attribute("FirstName") + " " + a->attribute("LastName");
          const XmlNode* credits = ep->firstChild("CreditInformation");
          credits = credits ? credits->firstChild("Credits") : nullptr;
          if (const XmlNode* c = credits ? credits->firstChild("Credit") : nullptr)
            crew = c->attribute("FirstName") + " " + c->attribute("LastName");
        } else {
          // An untitled episode of a collection's own file has no "Title".
          e.title = ep->firstChild("Title") ? childText(ep, "Title") : childText(ep, "OriginalTitle");
          const XmlNode* cast = ep->firstChild("Cast");
          for (const XmlNode* m : cast ? cast->childElements("CastMember") : std::vector<XmlNode*>())
            e.cast << childText(m, "Name").trimmed();
          const XmlNode* crewList = ep->firstChild("Crew");
          if (const XmlNode* m = crewList ? crewList->firstChild("CrewMember") : nullptr) crew = childText(m, "Name");
        }
        e.who = crew.mid(5);
        if (const XmlNode* r = ep->firstChild("SourceRecord")) {
          ChainRow::Said said;
          for (const XmlNode* id : r->childElements("SourceID")) said.ids << id->textContent();
          said.season = childText(r, "SourceSeason");
          said.number = childText(r, "SourceNumber");
          said.title = childText(r, "SourceTitle");
          const XmlNode* cast = r->firstChild("SourceCast");
          for (const XmlNode* n : cast ? cast->childElements("SourceName") : std::vector<XmlNode*>())
            said.cast << n->textContent().trimmed();
          e.said = said;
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
  for (const QString& id : {e.id, e.source})
    if (!id.isEmpty() && facts_.whoOfId.value(foldedId(id)) == e.who) return true;
  return false;
}

// Whether the episode's title or cast tells the row: it agrees with the
// row's (a locked title is no evidence; casts agree when the names of one
// hold the other's) and its text (for the cast, one of its names) is held by
// no other row and no other episode of the text.
bool ChainOracle::tells(const TextEpisode& e, const ChainRow& row, const std::vector<TextEpisode>& text,
                        const ChainRows& before) {
  auto heldElsewhere = [&](auto&& holds) {
    return std::any_of(text.begin(), text.end(),
                       [&](const TextEpisode& o) { return &o != &e && holds(o.title, o.cast); }) ||
           std::any_of(before.begin(), before.end(),
                       [&](const ChainRow& r) { return r.id != row.id && holds(r.title, r.cast); });
  };
  const QString title = e.title.toCaseFolded();
  if (!title.isEmpty() && !row.titleLocked && row.title.toCaseFolded() == title &&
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

// What a text lets anyone know of an episode it gives no ID of its own
// (idNames), or of an episode stored without one: its season and number, its
// titles and its cast. So:
// 1. An episode X may take over a row that held episode Y (Y's note and
//    discs then on X's row), or an ID that Y's discs and locks still name
//    after "Delete all TV data", when the row has or keeps the ID the source
//    gave X and the text gives X that ID (Y took X's row before, as below), or
//    when
//    - the text gives X no ID of its own, or the row carries no ID the source
//      gave Y while X's ID is none, one that is not of the built form, or the
//      row's own;
//    - and X's title or cast tells the row, or before the import the row
//      stood at X's season and number (a number the user locked stands at
//      any), or the row's ID is the one a collection builds from X's season
//      and number and no row stood at that number (or no row had the ID, only
//      discs and locks that "Delete all TV data" left); an unnumbered episode (a
//      special) takes no row by its place, only a special of its season
//      whose title, not locked, is X's and whose cast and X's do not differ;
//    - and, taken by its place, the row's cast and X's did not differ (the
//      names of one hold the other's, or one has none) or the row's title,
//      not locked, was X's; no other episode of the text tells the row, and X
//      tells no other row.
//    Also an ID that the text's collection built for X, its source giving
//    none, is what that collection says of X, as a place is: X may take
//    over the row that has or keeps that ID here when their casts do not
//    differ.
// 2. An episode X that the text gives no ID of its own may gain a row beyond
//    two when X tells no row, and no row of X stood at its season and number
//    (it was renumbered, or it is a special), or several rows stood there and
//    not one alone has X's title (or a locked one) and a cast that does not
//    differ from X's. And any episode that a collection's own file gives
//    twice (the row it kept and the one it set apart) may gain a row for
//    each.
// Everything else gets the full checks.
bool ChainOracle::takenOver(const QString& key, const QString& who, const QString& holder,
                            const std::vector<TextEpisode>& text, const ChainRows& before) const {
  const auto old = std::find_if(before.begin(), before.end(), [&](const ChainRow& r) { return foldedId(r.id) == key; });
  const bool stored = old != before.end();
  const bool holderWithout =
      stored ? facts_.whoOfId.value(foldedId(old->id)) != holder && facts_.whoOfId.value(foldedId(old->kept)) != holder
             : facts_.whoOfId.value(key) != holder;
  for (const TextEpisode& e : text) {
    if (e.who != who) continue;
    // X comes back to the row of its own ID, which another took over before.
    for (const QString& id : {e.id, e.source})
      if (!id.isEmpty() && facts_.whoOfId.value(foldedId(id)) == who &&
          (foldedId(id) == key || (stored && foldedId(id) == foldedId(old->kept))))
        return true;
    const bool ownOrNone = e.id.isEmpty() || !foldedId(e.id).startsWith(foldedId("Key_Ser")) || foldedId(e.id) == key;
    if (idNames(e) && !(holderWithout && ownOrNone)) continue;
    // An ID that the text's collection built for an episode its source gave
    // none is what that collection says of X, as a place is: X may take the
    // row that has or keeps it here, when their casts are not apart.
    if (!idNames(e) && !e.id.isEmpty() && stored &&
        (foldedId(e.id) == key || foldedId(e.id) == foldedId(old->kept)) &&
        (old->cast.isEmpty() || e.cast.isEmpty() || old->cast == e.cast || castHolds(old->cast, e.cast) ||
         castHolds(e.cast, old->cast)))
      return true;
    if (stored && tells(e, *old, text, before)) return true;
    if (e.number.isEmpty()) {
      // A special is its titles and cast: a row of them alike is it as much
      // as another.
      if (stored && old->number.isEmpty() && old->season.toCaseFolded() == e.season.toCaseFolded() &&
          !old->titleLocked && old->title.toCaseFolded() == e.title.toCaseFolded() &&
          (old->cast.isEmpty() || e.cast.isEmpty() || castHolds(old->cast, e.cast) || castHolds(e.cast, old->cast)))
        return true;
      continue;
    }
    bool at = stored && old->season.toCaseFolded() == e.season.toCaseFolded() &&
              (old->number == e.number || old->numberLocked);
    // The ID a collection builds from X's season and number: a row under it
    // while no row stands at X's number, or discs and locks under it that
    // "Delete all TV data" left.
    if (!at && key == foldedId("Key_Ser" + e.season + e.number))
      at = !stored || std::none_of(before.begin(), before.end(), [&](const ChainRow& r) {
        return r.season.toCaseFolded() == e.season.toCaseFolded() && r.number == e.number;
      });
    if (!at) continue;
    if (!stored) return true;
    const bool alike = old->cast.isEmpty() || e.cast.isEmpty() || castHolds(old->cast, e.cast) ||
                       castHolds(e.cast, old->cast) ||
                       (!old->titleLocked && old->title.toCaseFolded() == e.title.toCaseFolded());
    const bool toldElsewhere =
        std::any_of(text.begin(), text.end(),
                    [&](const TextEpisode& o) { return &o != &e && tells(o, *old, text, before); }) ||
        std::any_of(before.begin(), before.end(),
                    [&](const ChainRow& r) { return r.id != old->id && tells(e, r, text, before); });
    if (alike && !toldElsewhere) return true;
  }
  return false;
}

// The rows of the episode that the import must find for it and update (its
// title and number, where the user did not lock them), one of them at least:
// the one row the episode's title or cast tells, unless another episode of
// the text tells it or names it by an own ID; the row that has the ID the text
// gives it as its ID or keeps it, when the source gave the episode that ID and
// it is an own ID (one that does not begin with the series key); when it is a
// built ID, such a row where the row's cast and the episode's do not differ
// or the row's title is the episode's, and the row keeps the ID, or stands at
// the episode's season and number (a special has none), or neither its title
// nor its cast differs, unless another episode of the text tells the row or
// names it by an ID too (a collection's own file may give one episode twice:
// its row and the row set apart for it).
QStringList ChainOracle::namedRows(const TextEpisode& e, const std::vector<TextEpisode>& text,
                                   const ChainRows& before) const {
  // Whether another episode of the text tells the row or names it by an ID
  // (an own ID only, or any).
  auto claimedByAnother = [&](const ChainRow& r, bool anyId) {
    return std::any_of(text.begin(), text.end(), [&](const TextEpisode& o) {
      if (&o == &e) return false;
      if (tells(o, r, text, before)) return true;
      // A row that keeps an ID is known by that one: its own was built here.
      for (const QString& id : {o.id, o.source})
        if (!id.isEmpty() && (anyId || !foldedId(id).startsWith(foldedId("Key_Ser"))) &&
            ((r.kept.isEmpty() && foldedId(id) == foldedId(r.id)) || foldedId(id) == foldedId(r.kept)))
          return true;
      return false;
    });
  };
  QStringList rows;
  std::vector<const ChainRow*> told;
  for (const ChainRow& r : before)
    if (tells(e, r, text, before)) told.push_back(&r);
  if (told.size() == 1 && told.front()->who == e.who && !claimedByAnother(*told.front(), false))
    rows << told.front()->id;
  for (const QString& id : {e.id, e.source}) {
    if (id.isEmpty() || facts_.whoOfId.value(foldedId(id)) != e.who) continue;
    const bool built = foldedId(id).startsWith(foldedId("Key_Ser"));
    for (const ChainRow& r : before) {
      if (r.who != e.who || (foldedId(r.id) != foldedId(id) && foldedId(r.kept) != foldedId(id))) continue;
      const bool castsAgree =
          r.cast.isEmpty() || e.cast.isEmpty() || castHolds(r.cast, e.cast) || castHolds(e.cast, r.cast);
      const bool titleAgrees = !r.titleLocked && r.title.toCaseFolded() == e.title.toCaseFolded();
      const bool at = !e.number.isEmpty() && r.season.toCaseFolded() == e.season.toCaseFolded() &&
                      (r.number == e.number || r.numberLocked);
      // A row that keeps the ID was made for the episode of that ID: nothing
      // but the casts and titles against it keeps it from the episode.
      const bool kept = foldedId(r.id) != foldedId(id);
      if (built && !kept && !r.kept.isEmpty()) continue;  // a row that keeps another ID is known by that one
      if (built && !((castsAgree || titleAgrees) && (kept || at || (castsAgree && (titleAgrees || r.titleLocked)))))
        continue;
      if (!claimedByAnother(r, true)) rows << r.id;
    }
  }
  return rows;
}

bool ChainOracle::mayGainRow(const QString& who, const std::vector<TextEpisode>& text, const ChainRows& before) const {
  // A collection's file that gives X twice (the row it kept and the one it
  // set apart) may add a row for each where neither is sure here.
  if (std::count_if(text.begin(), text.end(), [&](const TextEpisode& e) { return e.who == who; }) > 1) return true;
  for (const TextEpisode& e : text) {
    if (e.who != who || idNames(e)) continue;
    std::vector<const ChainRow*> at;
    for (const ChainRow& r : before)
      if (!e.number.isEmpty() && r.season.toCaseFolded() == e.season.toCaseFolded() && r.number == e.number)
        at.push_back(&r);
    // Where more than one row stands at X's place, the one whose parts are
    // X's (a locked title agrees with any) is X's; where none or several are,
    // nothing tells which.
    const auto alike = std::count_if(at.begin(), at.end(), [&](const ChainRow* r) {
      return (r->titleLocked || r->title.toCaseFolded() == e.title.toCaseFolded()) &&
             (r->cast.isEmpty() || e.cast.isEmpty() || castHolds(r->cast, e.cast) || castHolds(e.cast, r->cast));
    });
    const bool stood = std::any_of(at.begin(), at.end(), [&](const ChainRow* r) { return r->who == who; });
    if ((!stood || (at.size() > 1 && alike != 1)) &&
        std::none_of(before.begin(), before.end(), [&](const ChainRow& r) { return tells(e, r, text, before); }))
      return true;
  }
  return false;
}

// The rows as the import compares them: what the last file or revision said
// of each (never the user's values: a lock is no part of it), and the records
// that "Delete all TV data" left beside the user's discs and locks, each as a
// row of the episode whose data the ID held.
static ChainRows ComparedRows(const ChainRows& before, const ChainCollection& c) {
  ChainRows rows;
  auto apply = [](ChainRow& r, const ChainRow::Said& said) {
    r.season = said.season;
    r.number = said.number;
    r.title = said.title;
    r.cast = said.cast;
    r.titleLocked = r.numberLocked = false;
  };
  for (ChainRow r : before) {
    if (r.left) r.who = c.holder.value(foldedId(r.id));
    if (r.said) apply(r, *r.said);
    rows.push_back(std::move(r));
  }
  return rows;
}

// The episodes of a text as the import compares them: a collection's own
// file carries what its source said of each, with the IDs that source gave.
static std::vector<TextEpisode> ComparedText(const std::vector<TextEpisode>& text) {
  std::vector<TextEpisode> seen = text;
  for (TextEpisode& e : seen) {
    if (!e.said) continue;
    QStringList ids;
    for (const QString& id : {e.id, e.source})
      if (!id.isEmpty() && e.said->ids.contains(id, Qt::CaseInsensitive)) ids << id;
    for (const QString& id : e.said->ids)
      if (!ids.contains(id, Qt::CaseInsensitive)) ids << id;
    e.id = ids.value(0);
    e.source = ids.value(1);
    e.season = e.said->season;
    e.number = e.said->number;
    e.title = e.said->title;
    e.cast = e.said->cast;
  }
  return seen;
}

QString ChainOracle::check(ChainCollection& c, const std::vector<TextEpisode>& text, const ChainRows& before) const {
  ChainRows after = ReadChainRows(*CurrentDatabase);
  after.erase(std::remove_if(after.begin(), after.end(), [](const ChainRow& r) { return r.left; }), after.end());
  const ChainRows compared = ComparedRows(before, c);
  const std::vector<TextEpisode> seen = ComparedText(text);
  QStringList faults;
  QHash<QString, const ChainRow*> was;
  QHash<QString, int> rowsBefore, rowsAfter;
  QSet<QString> tookOver;
  for (const ChainRow& r : before) {
    if (r.left) continue;
    was.insert(foldedId(r.id), &r);
    ++rowsBefore[r.who];
  }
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
      if (takenOver(key, r.who, holder, seen, compared)) {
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
  for (auto it = rowsAfter.cbegin(); it != rowsAfter.cend(); ++it) {
    const int gained = it.value() - rowsBefore.value(it.key());
    if (gained > 0 && mayGainRow(it.key(), seen, compared)) c.extraRows[it.key()] += gained;
    if (it.value() > 2 + c.extraRows.value(it.key()))
      faults << it.key() + " has " + QString::number(it.value()) + " rows";
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const TextEpisode& e = text[i];
    // An episode that took over another's row within the rule found its row.
    const QStringList rows = tookOver.contains(e.who) ? QStringList() : namedRows(seen[i], seen, compared);
    if (!rows.isEmpty() && std::none_of(after.begin(), after.end(), [&](const ChainRow& r) {
          return rows.contains(r.id) && r.who == e.who && (r.number == e.number || r.numberLocked) &&
                 (r.title == e.title || r.titleLocked);
        }))
      faults << e.who + " (\"" + e.title + "\", " + e.season + "/" + e.number +
                    ") is not on the row its ID or text names (" + rows.join(", ") + ")";
    const bool reached = std::any_of(after.begin(), after.end(), [&](const ChainRow& r) {
      return r.who == e.who && r.season.toCaseFolded() == e.season.toCaseFolded() &&
             (r.number == e.number || r.numberLocked) && (r.title == e.title || r.titleLocked);
    });
    if (!reached) faults << e.who + " (\"" + e.title + "\", " + e.season + "/" + e.number + ") is on no row";
  }
  if (faults.isEmpty()) return QString();
  faults.removeDuplicates();
  if (faults.size() > 4) faults = faults.mid(0, 4) << "and " + QString::number(faults.size() - 4) + " more";
  return faults.join("; ") + "\n  rows before: " + rowListing(compared) + "\n  rows after:  " + rowListing(after);
}

void ChainOracle::forget(ChainCollection& c) const {
  Database& db = *CurrentDatabase;
  QSet<QString> named;
  for (const char* sql :
       {"SELECT EpisodeID FROM Episodes", "SELECT EpisodeID FROM Profile2Episodes", "SELECT ProfileID FROM Locks"})
    for (Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) named.insert(foldedId(rs.text(0)));
  for (auto it = c.holder.begin(); it != c.holder.end();)
    it = named.contains(it.key()) ? std::next(it) : c.holder.erase(it);
  for (auto it = c.shared.begin(); it != c.shared.end();)
    it = named.contains(it.key()) ? std::next(it) : c.shared.erase(it);
}
