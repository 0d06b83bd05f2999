#include "RevisionChains.h"

#include <algorithm>

#include "commands/AddRemoveCommands.h"
#include "core/Globals.h"
#include "core/XMLBasic.h"
#include "database/ChildRows.h"
#include "database/RecordOps.h"
#include "database/Schema.h"
#include "exchange/DatabaseDump.h"
#include "platform/Db.h"
#include "support/SchemaFixture.h"
#include "support/TestSupport.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/TVSeriesFile.h"

std::vector<ChainStep> DrawChainSteps(std::mt19937& rng) {
  std::vector<ChainStep> steps(4 + rng() % 3);
  for (ChainStep& s : steps) {
    // One step in eight is one of the rarer things a user does.
    constexpr unsigned kCommon = ChainStep::UserRetitle + 1, kRare = ChainStep::DeleteAllTV - kCommon + 1;
    s.kind = ChainStep::Kind(rng() % 8 ? rng() % kCommon : kCommon + rng() % kRare);
    s.a = int(rng() % 16);
    s.b = int(rng() % 16);
    s.mask = unsigned(rng() % 32);
    s.locked = rng() % 2;
    s.retitle = rng() % 2;
  }
  return steps;
}

const std::vector<NamedChain>& NamedChains() {
  using S = ChainStep;
  static const std::vector<NamedChain> chains = [] {
    std::vector<NamedChain> list = {
        {"(a) the user swaps two numbers, then every revision retitles all",
         {{S::UserRenumber, 1, 2}, {S::Retitle}, {S::Retitle}, {S::Retitle}}},
        {"(b) two numbers swapped and retitled at once, then retitled twice",
         {{.kind = S::Swap, .a = 1, .b = 2, .retitle = true}, {S::Retitle, 0, 0, 6}, {S::Retitle, 0, 0, 6}}},
        {"(c) a pilot, retitles, a guest, a swap with retitles, the own file, a retitle",
         {{S::Pilot},
          {S::Retitle},
          {S::Guest},
          {.kind = S::Swap, .a = 2, .b = 3, .retitle = true},
          {S::RoundTrip},
          {S::Retitle}}},
    };
    // After (b) the rows are Key_Ser11 to Key_Ser14 and the two set apart,
    // Key_Ser12_2 and Key_Ser13_2 (rows 2 and 4 in ID order).
    const std::pair<const char*, S> between[] = {
        {"the user renumbers two rows, locked", {S::UserRenumber, 2, 4, 0, true}},
        {"the user retitles a row set apart, locked", {S::UserRetitle, 2, 0, 0, true}},
        {"the own file", {S::RoundTrip}},
        {"the dump", {S::DumpRestore}},
        {"the user removes a row set apart", {S::DeleteRow, 2}},
        {"the user removes a stored row", {S::DeleteRow, 1}},
        {"the user removes the series", {S::RemoveSeries}},
        {"the user deletes all TV data", {S::DeleteAllTV}},
    };
    for (const auto& [what, step] : between)
      list.push_back({std::string("(b), then ") + what + ", then retitles",
                      {{.kind = S::Swap, .a = 1, .b = 2, .retitle = true}, step, {S::Retitle, 0, 0, 6}, {S::Retitle}}});
    return list;
  }();
  return chains;
}

RevisionChain::RevisionChain(bool oneCast, bool pool, Import importOnce, QString folder)
    : oneCast_(oneCast), pool_(pool), importOnce_(std::move(importOnce)), folder_(std::move(folder)) {
  int number = 0;
  for (const char* who : {"One", "Two", "Three", "Four"}) {
    ++number;
    episodes_.push_back({who, "Key_Ser1" + QString::number(number), who, number});
  }
  // The pilot under the ID a collection builds for a second episode of number 1.
  episodes_.push_back({"Pilot", "Key_Ser11_2", "Pilot", 0, false});
  for (const Episode& e : episodes_) titles_[e.who].insert(e.title);
}

std::vector<size_t> RevisionChain::presentByNumber() const {
  std::vector<size_t> list;
  for (size_t i = 0; i < episodes_.size(); ++i)
    if (episodes_[i].present) list.push_back(i);
  std::sort(list.begin(), list.end(), [this](size_t x, size_t y) { return episodes_[x].number < episodes_[y].number; });
  return list;
}

QString RevisionChain::revisionText() const {
  QString episodes;
  for (size_t i : presentByNumber()) {
    const Episode* e = &episodes_[i];
    QStringList cast{"Cast " + (oneCast_ ? QString("Regular") : e->who)};
    for (int g = 1; g <= guests_; ++g) cast << "Guest" + QString::number(g) + " Star";
    QString members;
    for (const QString& name : cast)
      members += pool_ ? QString("<Actor FirstName=\"%1\" LastName=\"%2\" Role=\"R\"/>")
                             .arg(name.section(' ', 0, 0), name.section(' ', 1))
                       : QString("<CastMember><Name>%1</Name><Role>R</Role></CastMember>").arg(name);
    const QString head =
        QString("<EpisodeID>%1</EpisodeID><EpisodeNumber>%2</EpisodeNumber>").arg(e->id).arg(e->number);
    if (pool_)
      episodes += QString("<Episode>%1<LocalTitle><en-US>%2</en-US></LocalTitle><ActorInformation><Actors>%3</Actors>"
                          "</ActorInformation><CreditInformation><Credits><Credit FirstName=\"Crew\" LastName=\"%4\" "
                          "CreditType=\"Direction\" CreditSubtype=\"Director\"/></Credits></CreditInformation>"
                          "</Episode>")
                      .arg(head, e->title, members, e->who);
    else
      episodes += QString("<Episode>%1<Title>%2</Title><Cast>%3</Cast><Crew><CrewMember><Name>Crew %4</Name><Role>"
                          "Director</Role></CrewMember></Crew></Episode>")
                      .arg(head, e->title, members, e->who);
  }
  const QString seasons =
      "<Seasons><Season><SeasonName>1</SeasonName><Episodes>" + episodes + "</Episodes></Season></Seasons>";
  if (pool_) return "<Series><SeriesID>Ser</SeriesID><OriginalTitle>Ser</OriginalTitle>" + seasons + "</Series>";
  return "<TRVTVCollection><Series><LanguageID>en-US</LanguageID><SeriesID>Key_Ser</SeriesID><OriginalTitle>Ser"
         "</OriginalTitle>" +
         seasons + "</Series></TRVTVCollection>";
}

QString RevisionChain::retitle(Episode* e, int stepNo) {
  e->title = e->who + " r" + QString::number(stepNo);
  titles_[e->who].insert(e->title);
  return e->who;
}

QString RevisionChain::apply(const ChainStep& step, int stepNo) {
  std::vector<Episode*> list;
  for (size_t i : presentByNumber()) list.push_back(&episodes_[i]);
  const size_t n = list.size();
  Episode* a = list[size_t(step.a) % n];
  Episode* b = list[size_t(step.b) % n];
  if (b == a) b = list[(size_t(step.a) + 1) % n];
  switch (step.kind) {
    case ChainStep::Swap:
      std::swap(a->number, b->number);
      if (step.retitle) retitle(a, stepNo), retitle(b, stepNo);
      return "the revision swaps the numbers of " + a->who + " and " + b->who +
             (step.retitle ? " and retitles both" : "");
    case ChainStep::Renumber: {
      QList<int> free;
      for (int number = 1; number <= 9; ++number)
        if (std::none_of(list.begin(), list.end(), [&](const Episode* e) { return e->number == number; }))
          free << number;
      a->number = free[step.b % free.size()];
      if (step.retitle) retitle(a, stepNo);
      return "the revision gives " + a->who + " number " + QString::number(a->number) +
             (step.retitle ? " and retitles it" : "");
    }
    case ChainStep::Retitle: {
      QStringList names;
      for (size_t i = 0; i < n; ++i)
        if (!step.mask || (step.mask & (1u << i))) names << retitle(list[i], stepNo);
      if (names.isEmpty()) names << retitle(a, stepNo);
      return "the revision retitles " + names.join(", ");
    }
    case ChainStep::Pilot: {
      Episode& pilot = episodes_.back();
      if (pilot.present) {
        for (Episode* e : list)
          if (e->number > pilot.number) --e->number;
        pilot.present = false;
        return "the revision removes the pilot";
      }
      for (Episode* e : list) ++e->number;
      pilot.number = 1;
      pilot.present = true;
      return "the revision inserts the pilot before all";
    }
    case ChainStep::Guest:
      ++guests_;
      return "the revision adds a guest to every cast";
    case ChainStep::UserRenumber:
    case ChainStep::UserRetitle:
      return userStep(step, stepNo);
    case ChainStep::RoundTrip:
      return "the collection's own file goes into a new collection";
    case ChainStep::DumpRestore:
      return "the collection goes through its dump";
    case ChainStep::DeleteRow:
    case ChainStep::RemoveSeries:
    case ChainStep::DeleteAllTV:
      return collectionStep(step);
  }
  return QString();
}

QString RevisionChain::collectionStep(const ChainStep& step) {
  Database& db = *CurrentDatabase;
  if (step.kind == ChainStep::RemoveSeries) {
    RemoveWholeSeries("Key_Ser");
    return "the user removes the series";
  }
  if (step.kind == ChainStep::DeleteAllTV) {
    ClearAllTVData();
    return "the user deletes all TV data";
  }
  QStringList ids;
  for (Recordset rs = db.openRecordset("SELECT EpisodeID FROM Episodes ORDER BY EpisodeID"); !rs.eof(); rs.moveNext())
    ids << rs.text("EpisodeID");
  if (ids.isEmpty()) return "the user finds no row to remove";
  const QString id = ids[step.a % ids.size()];
  DeleteEpisode(id);
  return "the user removes row " + id;
}

QString RevisionChain::userStep(const ChainStep& step, int stepNo) {
  Database& db = *CurrentDatabase;
  QStringList ids;
  for (Recordset rs = db.openRecordset("SELECT EpisodeID FROM Episodes ORDER BY EpisodeID"); !rs.eof(); rs.moveNext())
    ids << rs.text("EpisodeID");
  if (ids.isEmpty()) return "the user finds no row";
  const QString a = ids[step.a % ids.size()];
  QString b = ids[step.b % ids.size()];
  if (b == a) b = ids[(step.a + 1) % ids.size()];
  const QString lock = step.locked ? QString(", locked") : QString();
  if (step.kind == ChainStep::UserRetitle) {
    const QStringList crew = ChildValues(db, ChildList::EpisodeCrew, a, "Name");
    const QString who = crew.value(0).mid(5);
    const QString title = who + " u" + QString::number(stepNo);
    titles_[who].insert(title);
    db.executeChecked("UPDATE Episodes SET EpisodeTitle = ? WHERE EpisodeID = ?", {title, a});
    if (step.locked) db.executeChecked("INSERT OR IGNORE INTO Locks (ProfileID, LockName) VALUES (?, 'Title')", {a});
    return "the user retitles row " + a + lock;
  }
  const QVariant numberA = db.scalar("SELECT EpisodeNo FROM Episodes WHERE EpisodeID = ?", {a});
  const QVariant numberB = db.scalar("SELECT EpisodeNo FROM Episodes WHERE EpisodeID = ?", {b});
  db.executeChecked("UPDATE Episodes SET EpisodeNo = ? WHERE EpisodeID = ?", {numberB, a});
  db.executeChecked("UPDATE Episodes SET EpisodeNo = ? WHERE EpisodeID = ?", {numberA, b});
  if (step.locked)
    for (const QString& id : {a, b})
      db.executeChecked("INSERT OR IGNORE INTO Locks (ProfileID, LockName) VALUES (?, 'EpisodeNumber')", {id});
  return "the user swaps the numbers of rows " + a + " and " + b + lock;
}

namespace {
const char* const kSeriesTables[] = {"TVSeries", "Episodes", "TVCastCrew", "MetaInfo", "Profile2Episodes", "Locks"};
}  // namespace

QStringList SeriesRows(Database& db) {
  QStringList rows;
  for (const char* table : kSeriesTables) {
    QStringList part;
    for (Recordset rs = db.openRecordset(QString("SELECT * FROM ") + table); !rs.eof(); rs.moveNext()) {
      QStringList values;
      for (int c = 0; c < rs.fieldCount(); ++c)
        values << (rs.value(c).isNull() ? QString("<null>") : rs.value(c).toString());
      part << QString(table) + ": " + values.join(" | ");
    }
    part.sort();
    rows << part;
  }
  return rows;
}

void RemoveSeriesRows(Database& db) {
  for (const char* table : kSeriesTables) db.executeChecked(QString("DELETE FROM ") + table);
}

QString RevisionChain::importTwice() {
  const QString text = revisionText();
  if (QString why = importOnce_(text, false); !why.isEmpty()) return "nothing, as it failed: " + why;
  const QStringList first = SeriesRows(*CurrentDatabase);
  if (QString why = importOnce_(text, true); !why.isEmpty()) return "nothing, as it failed: " + why;
  const QStringList second = SeriesRows(*CurrentDatabase);
  if (first == second) return QString();
  QStringList changed;
  for (const QString& row : first)
    if (!second.contains(row)) changed << "- " + row;
  for (const QString& row : second)
    if (!first.contains(row)) changed << "+ " + row;
  return changed.join("\n  ");
}

// The collection's own file with all info goes into a collection without
// the series; the user's discs and locks, which the file does not bring,
// follow their rows.
QString RevisionChain::roundTrip() {
  Database& db = *CurrentDatabase;
  QString reason;
  const QString ownFile = folder_ + "own.xml";
  if (!ExportTVSeries(ownFile, true, {"Key_Ser"}, &reason)) return "the export failed: " + reason;
  const QStringList before = SeriesRows(db);
  QList<DbParams> discs, locks;
  for (Recordset rs = db.openRecordset("SELECT * FROM Profile2Episodes"); !rs.eof(); rs.moveNext())
    discs << DbParams{rs.value(0), rs.value(1)};
  for (Recordset rs = db.openRecordset("SELECT * FROM Locks"); !rs.eof(); rs.moveNext())
    locks << DbParams{rs.value(0), rs.value(1)};
  RemoveSeriesRows(db);
  QString error;
  const std::optional<XmlDocument> doc = XMLParse(QString::fromUtf8(readBytes(ownFile)), &error);
  if (!doc) return "the own file cannot be read: " + error;
  for (const XmlNode* s : doc->root->childElements("Series"))
    if (!ImportTVSeries(*s, false, &reason)) return "the own file cannot be imported: " + reason;
  for (const DbParams& row : discs) db.executeChecked("INSERT INTO Profile2Episodes VALUES (?, ?)", row);
  for (const DbParams& row : locks) db.executeChecked("INSERT INTO Locks VALUES (?, ?)", row);
  QStringList after = SeriesRows(db);
  if (before != after)
    return "the new collection differs:\n  " + before.join("\n  ") + "\nafter:\n  " + after.join("\n  ");
  return QString();
}

QString RevisionChain::dumpRestore() {
  Database& db = *CurrentDatabase;
  const QString file = folder_ + "dump.xml";
  const QStringList before = SeriesRows(db);
  if (const DumpWriteResult w = WriteDatabaseDump(db, file); !w.complete) return "the dump failed: " + w.error;
  if (const RestoreResult r = RestoreDatabaseDump(db, file); r.status != RestoreResult::Restored)
    return "the restore failed: " + r.message;
  const QStringList after = SeriesRows(db);
  if (before != after)
    return "the restored collection differs:\n  " + before.join("\n  ") + "\nafter:\n  " + after.join("\n  ");
  return QString();
}

void RevisionChain::markNewRows() {
  Database& db = *CurrentDatabase;
  for (Recordset rs = db.openRecordset("SELECT EpisodeID FROM Episodes WHERE COALESCE(Notes, '') = '' ORDER BY "
                                       "EpisodeID");
       !rs.eof(); rs.moveNext()) {
    const QString id = rs.text("EpisodeID");
    const QString who = ChildValues(db, ChildList::EpisodeCrew, id, "Name").value(0).mid(5);
    if (who.isEmpty() || marked_.contains(who)) continue;
    marked_.insert(who);
    db.executeChecked("UPDATE Episodes SET Notes = ? WHERE EpisodeID = ?", {"Note of " + who, id});
    db.executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES (?, ?)", {"Disc " + who, id});
  }
}

QString RevisionChain::check() {
  Database& db = *CurrentDatabase;
  struct Row {
    QString id, who, title, number;
    bool titleLocked, numberLocked;
  };
  std::vector<Row> rows;
  QStringList faults;
  QHash<QString, int> rowsOf;
  for (Recordset rs = db.openRecordset("SELECT EpisodeID, EpisodeNo, EpisodeTitle, Notes FROM Episodes ORDER BY "
                                       "EpisodeID");
       !rs.eof(); rs.moveNext()) {
    const QString id = rs.text("EpisodeID");
    const QStringList crew = ChildValues(db, ChildList::EpisodeCrew, id, "Name");
    const QString who = crew.size() == 1 ? crew.front().mid(5) : QString();
    const QString title = rs.text("EpisodeTitle"), note = rs.text("Notes");
    QStringList locks;
    for (Recordset l = db.openRecordset("SELECT LockName FROM Locks WHERE ProfileID = ?", {id}); !l.eof(); l.moveNext())
      locks << l.text("LockName");
    rows.push_back({id, who, title, rs.text("EpisodeNo"), locks.contains("Title"), locks.contains("EpisodeNumber")});
    if (!titles_.contains(who)) {
      faults << "row " + id + " holds the crew " + crew.join(",");
      continue;
    }
    ++rowsOf[who];
    if (!titles_[who].contains(title))
      faults << "row " + id + " holds the data of " + who + " under the title " + title;
    if (!note.isEmpty() && note != "Note of " + who) faults << "row " + id + " of " + who + " holds the " + note;
    for (Recordset d = db.openRecordset("SELECT ProfileID FROM Profile2Episodes WHERE EpisodeID = ?", {id}); !d.eof();
         d.moveNext())
      if (d.text("ProfileID") != "Disc " + who) faults << "row " + id + " of " + who + " is on " + d.text("ProfileID");
  }
  for (auto it = rowsOf.cbegin(); it != rowsOf.cend(); ++it)
    if (it.value() > 2) faults << it.key() + " has " + QString::number(it.value()) + " rows";
  for (const Episode& e : episodes_) {
    if (!e.present) continue;
    const bool reached = std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
      return r.who == e.who && (r.title == e.title || r.titleLocked) &&
             (r.number == QString::number(e.number) || r.numberLocked);
    });
    if (!reached) faults << e.who + " (" + e.title + ", number " + QString::number(e.number) + ") is on no row";
  }
  if (faults.isEmpty()) return QString();
  QStringList listing;
  for (const Row& r : rows)
    listing << r.id + "=" + r.number + " [" + r.title + "] of " + r.who + (r.titleLocked ? " (title locked)" : "") +
                   (r.numberLocked ? " (number locked)" : "");
  return faults.join("; ") + "\n  rows: " + listing.join("\n        ");
}

QString RevisionChain::run(const std::vector<ChainStep>& steps) {
  trail_ = {QString("one cast ") + (oneCast_ ? "for all" : "per episode") + (pool_ ? ", by pool" : ", by file")};
  auto failed = [this](const QString& what) { return what + "\n  chain: " + trail_.join("\n         "); };
  QString fault = importTwice();
  if (!fault.isEmpty()) return failed("the first revision imported again changed " + fault);
  markNewRows();
  if (fault = check(); !fault.isEmpty()) return failed(fault);
  int stepNo = 1;
  for (size_t i = 0; i < steps.size(); ++i) {
    const ChainStep& step = steps[i];
    ++stepNo;
    trail_ << QString::number(stepNo) + ": " + apply(step, stepNo);
    if (step.kind == ChainStep::RoundTrip)
      if (fault = roundTrip(); !fault.isEmpty()) return failed(fault);
    if (step.kind == ChainStep::DumpRestore)
      if (fault = dumpRestore(); !fault.isEmpty()) return failed(fault);
    // What the user does meets the next revision; after the last step the
    // revision comes again.
    if (step.kind >= ChainStep::UserRenumber && i + 1 < steps.size()) continue;
    if (fault = importTwice(); !fault.isEmpty()) return failed("the revision imported again changed " + fault);
    markNewRows();
    if (fault = check(); !fault.isEmpty()) return failed(fault);
  }
  return QString();
}
