/*
 * Plays a made-up series through a chain of revisions. The constructor makes the first episodes,
 * apply changes them by one step and returns a sentence about it, and text writes the outcome as
 * XML for the pool or for a collection. An episode's record is never erased, only marked as not
 * present, so its index stays good for deriving its own ID. New episodes go through make, which
 * may move the whole vector: pointers and references taken before it must not be used after it.
 * Titles and IDs also go into the shared facts, which keep the earlier ones.
 */
#include "ChainSource.h"

#include <QMap>
#include <algorithm>

namespace {

const char* const kEpisodeNames[] = {"One",   "Two",   "Three", "Four", "Five",   "Six",
                                     "Seven", "Eight", "Nine",  "Ten",  "Eleven", "Twelve"};

QString sourceNumberText(const SourceEpisode& e) { return e.number ? QString::number(e.number) : QString(); }

}  // namespace

// Depends only on the index and the count of renamings. The first episode is tt0160u1 at the start
// and tt0161u1 after one renaming.
QString ChainSource::ownId(size_t k) const {
  return "tt" + QString::number(160 + renamed_).rightJustified(4, u'0') + "u" + QString::number(k + 1);
}

// usedIds_ and the facts only gain entries here, so an ID that a renaming replaced still leads to
// its episode. Lookups in either must fold the case first.
void ChainSource::giveId(SourceEpisode& e, const QString& id) {
  e.id = id;
  usedIds_.insert(id.toCaseFolded());
  facts_.whoOfId.insert(id.toCaseFolded(), e.who);
}

ChainSource::ChainSource(const ChainSetup& setup, ChainFacts& facts) : setup_(setup), facts_(facts) {
  const QString parts[] = {QStringLiteral("Part One"), QStringLiteral("Part Two")};
  // The table has twelve names, so a larger size is cut to twelve. With parts, only the first two
  // titles change; who stays One and Two.
  for (int i = 0; i < setup_.size && i < 12; ++i) {
    SourceEpisode& e = make(kEpisodeNames[i], setup_.parts && i < 2 ? parts[i] : kEpisodeNames[i], "1", i + 1);
    if (setup_.parts && i < 2) e.visitor = QStringLiteral("Visitor S1");
  }
  for (int k = 1; k <= setup_.specials; ++k) {
    const QString who = "Extra" + QString::number(k);
    make(who, who, "0", 0);
  }
  // Season 11 keeps it out of numbered(), so Swap or Merge pass it by. Built IDs can meet here:
  // season 11, number 2 and season 1, number 12 both give Key_Ser112, and the one made later gets
  // Key_Ser112_2.
  if (setup_.late) make("Late", "Late", "11", 2);
}

SourceEpisode& ChainSource::make(const QString& who, const QString& title, const QString& season, int number) {
  const unsigned k = unsigned(episodes_.size());
  const bool mixed = setup_.ids == ChainSetup::MixedOwn || setup_.ids == ChainSetup::MixedBuilt;
  // In the mixed modes bit k decides for episode k: a mask of 5 gives the first and third an ID
  // and the second none. Testing k >= 32 first keeps the shift in range, and episodes from there
  // on get an ID. ownIds_ overrides every mode, even None.
  const bool withId =
      ownIds_ || (setup_.ids != ChainSetup::None && (!mixed || k >= 32 || (setup_.withId >> k) & 1u));
  QString id;
  if (withId && (ownIds_ || setup_.ids == ChainSetup::Own || setup_.ids == ChainSetup::MixedOwn)) {
    id = ownId(k);
  } else if (withId) {
    // As a collection builds it: from the season and number the episode
    // first had, with "_2", "_3" ... where an episode had it before.
    const QString base = "Key_Ser" + season + (number ? QString::number(number) : QString());
    id = base;
    // Specials have no number and share the base Key_Ser0: the first takes it as it is, the next
    // get Key_Ser0_2 and Key_Ser0_3. IDs of episodes no longer present count as used too.
    for (int n = 2; usedIds_.contains(id.toCaseFolded()); ++n) id = base + "_" + QString::number(n);
  }
  episodes_.push_back({who, QString(), title, season, number, true, QString()});
  if (!id.isEmpty()) giveId(episodes_.back(), id);
  facts_.titles[who].insert(title);
  return episodes_.back();
}

std::vector<SourceEpisode*> ChainSource::numbered() {
  std::vector<SourceEpisode*> list;
  for (SourceEpisode& e : episodes_)
    if (e.present && e.number && e.season == "1") list.push_back(&e);
  std::sort(list.begin(), list.end(),
            [](const SourceEpisode* x, const SourceEpisode* y) { return x->number < y->number; });
  return list;
}

// The second loop's condition is the exact opposite of the one in numbered(), so no present
// episode is listed twice or left out.
std::vector<SourceEpisode*> ChainSource::present() {
  std::vector<SourceEpisode*> list = numbered();
  for (SourceEpisode& e : episodes_)
    if (e.present && !(e.number && e.season == "1")) list.push_back(&e);
  return list;
}

// The bound is inclusive: shift(1, 1) frees number 1, and shift(4, -1) closes the gap that number
// 3 left. Episodes not present, specials and other seasons keep their numbers.
void ChainSource::shift(int from, int by) {
  for (SourceEpisode& e : episodes_)
    if (e.present && e.season == "1" && e.number >= from) e.number += by;
}

// Any value but the two tested gives a title of its own, such as "Two r5" in step 5. Even an empty
// title is entered in the facts. The name is returned so that callers can list it.
QString ChainSource::retitle(SourceEpisode* e, ChainStep::Title how, int stepNo) {
  e->title = how == ChainStep::Untitled      ? QString()
             : how == ChainStep::Placeholder ? QStringLiteral("TBA")
                                             : e->who + " r" + QString::number(stepNo);
  facts_.titles[e->who].insert(e->title);
  return e->who;
}

QString ChainSource::pilot() {
  const auto found =
      std::find_if(episodes_.begin(), episodes_.end(), [](const SourceEpisode& e) { return e.who == "Pilot"; });
  if (found != episodes_.end() && found->present) {
    found->present = false;
    // A pilot that was moved to the specials has number 0 and leaves no gap to close.
    if (found->number) shift(found->number + 1, -1);
    return "the revision removes the pilot";
  }
  // Must come before the pilot takes number 1, or it would move to 2 with the others.
  shift(1, 1);
  if (found == episodes_.end()) {
    make("Pilot", "Pilot", "1", 1);
  } else {
    // The old record is used again, so the pilot returns with its title and ID. The season is set
    // because it may have been a special.
    found->present = true;
    found->season = "1";
    found->number = 1;
  }
  return "the revision inserts the pilot before all";
}

// A season of two episodes that reuse the titles the first two episodes
// had first; with a two-part, one of its own with a guest of its own.
QString ChainSource::season() {
  if (seasons_ == 10) ++seasons_;  // season 11 is Late's
  const QString number = QString::number(++seasons_);
  QStringList names;
  // The size is read anew each round: a source with one episode still gets two, because the first
  // round has added one.
  for (int k = 0; k < 2 && size_t(k) < episodes_.size(); ++k) {
    // The title the k-th episode made had first.
    const QString title = setup_.parts ? (k ? QStringLiteral("Part Two") : QStringLiteral("Part One"))
                                       : QString(kEpisodeNames[k]);
    const QString who = "Sequel" + QString::number(episodes_.size() + 1);
    SourceEpisode& e = make(who, title, number, k + 1);
    if (setup_.parts) e.visitor = "Visitor S" + number;
    names << who + " \"" + title + "\"";
  }
  return "the source adds season " + number + ", " + names.join(" and ");
}

QString ChainSource::apply(const ChainStep& step, int stepNo) {
  // Both lists show the state before the step, and their pointers must not be used once a case has
  // called make.
  const std::vector<SourceEpisode*> list = numbered(), all = present();
  const size_t n = list.size();
  // Wraps an index round the list: 7 in a list of 5 picks index 2. The list must not be empty;
  // needed sees to that for the cases that pick from the numbered episodes.
  auto pick = [](const std::vector<SourceEpisode*>& from, int at) { return from[size_t(at) % from.size()]; };
  auto titleWord = [](ChainStep::Title how) {
    return how == ChainStep::Untitled ? " untitled" : how == ChainStep::Placeholder ? " \"TBA\"" : "";
  };
  // A step the revision has too few episodes for changes nothing.
  using S = ChainStep;
  const size_t needed = step.kind == S::Swap                                  ? 2
                        : step.kind == S::Merge || step.kind == S::ToSpecials ? 3
                        : step.kind == S::Renumber || step.kind == S::Split   ? 1
                                                                              : 0;
  QString what;
  // Only the switch falls back to Again; the guest, the left out IDs and the single season set
  // after it still apply.
  switch (n < needed || (step.kind == S::Remove && all.size() < 3) ? S::Again : step.kind) {
    case ChainStep::Again:
    case ChainStep::Guest:
      what = "the revision changes nothing";
      break;
    case ChainStep::Swap: {
      SourceEpisode* a = pick(list, step.a);
      SourceEpisode* b = pick(list, step.b);
      // Two indices can wrap to the same episode, as 1 and 6 do in a list of 5. The next one
      // differs, because a swap needs at least two.
      if (b == a) b = pick(list, step.a + 1);
      std::swap(a->number, b->number);
      if (step.retitle) retitle(a, step.title, stepNo), retitle(b, step.title, stepNo);
      what = "the revision swaps the numbers of " + a->who + " and " + b->who +
             (step.retitle ? QString(" and retitles both") + titleWord(step.title) : QString());
      break;
    }
    case ChainStep::Renumber: {
      SourceEpisode* a = pick(list, step.a);
      QList<int> free;
      // Going three past the highest number means some number is always free. With 1, 2 and 4
      // taken, 3, 5, 6 and 7 are free, and a b of 5 picks index 1, number 5. The episode's own
      // number counts as taken, so it always changes.
      for (int number = 1; number <= list.back()->number + 3; ++number)
        if (std::none_of(list.begin(), list.end(), [&](const SourceEpisode* e) { return e->number == number; }))
          free << number;
      a->number = free[step.b % free.size()];
      if (step.retitle) retitle(a, step.title, stepNo);
      what = "the revision gives " + a->who + " number " + QString::number(a->number) +
             (step.retitle ? QString(" and retitles it") + titleWord(step.title) : QString());
      break;
    }
    case ChainStep::Retitle: {
      QStringList names;
      // Bit i of the mask stands for all[i], and a mask of 0 takes all. If its bits lie only past
      // the end, step.a chooses one episode below.
      for (size_t i = 0; i < all.size(); ++i)
        if (!step.mask || (step.mask & (1u << i))) names << retitle(all[i], step.title, stepNo);
      if (names.isEmpty()) names << retitle(pick(all, step.a), step.title, stepNo);
      what = "the revision retitles " + names.join(", ") + titleWord(step.title);
      break;
    }
    case ChainStep::Pilot:
      what = pilot();
      break;
    case ChainStep::Season:
      what = season();
      break;
    case ChainStep::GiveIds: {
      QStringList names;
      for (size_t k = 0; k < episodes_.size(); ++k) {
        SourceEpisode& e = episodes_[k];
        // An ID already given stays, built or own. Episodes not present get one too, so a pilot
        // that returns later has it.
        if (!e.id.isEmpty()) continue;
        giveId(e, ownId(k));
        if (e.present) names << e.who;
      }
      ownIds_ = true;
      what = names.isEmpty() ? QString("the source gives own IDs from now on")
                             : "the source gives own IDs to " + names.join(", ") + " and from now on";
      break;
    }
    case ChainStep::RenameIds: {
      // Each own ID gets a new name, which the source gives from now on
      // (the old one names nothing any more); a built ID stays.
      ++renamed_;
      QStringList names;
      for (size_t k = 0; k < episodes_.size(); ++k) {
        SourceEpisode& e = episodes_[k];
        // A built ID is known by its prefix. renamed_ was raised before the loop, so ownId already
        // yields the new name.
        if (e.id.isEmpty() || e.id.startsWith("Key_Ser")) continue;
        giveId(e, ownId(k));
        if (!e.present) continue;
        names << e.who;
        if (step.retitle) retitle(&e, step.title, stepNo);
      }
      what = names.isEmpty() ? QString("the source renames no ID")
                             : "the source renames the own IDs of " + names.join(", ") +
                                   (step.retitle ? QString(" and retitles them") + titleWord(step.title) : QString());
      break;
    }
    case ChainStep::Remove: {
      SourceEpisode* a = pick(all, step.a);
      a->present = false;
      if (a->number) freed_.push_back(a->number);
      what = "the revision removes " + a->who;
      break;
    }
    case ChainStep::Add: {
      // At a number an episode left, where one is free, else after all.
      QList<int> free;
      // freed_ is never cleared and can hold a number twice or one taken again since; both are
      // left out. From 3, 5 and 3 with 5 taken, only 3 remains.
      for (int number : freed_)
        if (std::none_of(list.begin(), list.end(), [&](const SourceEpisode* e) { return e->number == number; }) &&
            !free.contains(number))
          free << number;
      const int number = free.isEmpty() ? (n ? list.back()->number + 1 : 1) : free[step.b % free.size()];
      const QString who = "New" + QString::number(episodes_.size() + 1);
      SourceEpisode& e = make(who, who, "1", number);
      if (step.title != ChainStep::Named) retitle(&e, step.title, stepNo);
      what = "the revision adds " + who + " at number " + QString::number(number) + titleWord(step.title);
      break;
    }
    case ChainStep::Merge: {
      // The modulo n - 1 keeps a off the last place, so b always exists: with five episodes, 4
      // wraps to the first and second.
      SourceEpisode* a = list[size_t(step.a) % (n - 1)];
      SourceEpisode* b = list[size_t(step.a) % (n - 1) + 1];
      a->title = a->who + " and " + b->who;
      facts_.titles[a->who].insert(a->title);
      b->present = false;
      shift(b->number + 1, -1);
      what = "the revision merges " + b->who + " into " + a->who;
      break;
    }
    case ChainStep::Split: {
      SourceEpisode* a = pick(list, step.a);
      const QString first = a->who;
      const int number = a->number;
      a->title = first + " (1)";
      facts_.titles[first].insert(a->title);
      // Makes room before the second half exists: when number 2 is split, number 3 moves to 4 and
      // the half takes 3.
      shift(number + 1, 1);
      const QString who = "Half" + QString::number(episodes_.size() + 1);
      SourceEpisode& half = make(who, first + " (2)", "1", number + 1);  // a no longer valid
      if (step.title != ChainStep::Named) retitle(&half, step.title, stepNo);
      what = "the revision splits " + first + " in two, the second " + who + titleWord(step.title);
      break;
    }
    case ChainStep::ToSpecials: {
      SourceEpisode* a = pick(list, step.a);
      // Has to be noted before the number becomes 0. The ID stays, so a built one still shows the
      // old season and number.
      freed_.push_back(a->number);
      a->season = "0";
      a->number = 0;
      if (step.retitle) retitle(a, step.title, stepNo);
      what = "the revision moves " + a->who + " to the specials" +
             (step.retitle ? QString(" and retitles it") + titleWord(step.title) : QString());
      break;
    }
    default:
      break;
  }
  if (step.kind == ChainStep::Guest || step.guest) {
    ++guests_;
    what += step.kind == ChainStep::Guest ? QString(" but a guest joins every cast")
                                          : QString(", a guest joins every cast");
  }
  // Assigned by each step, not added up as the guests are, so both switches hold only until the
  // next step. The episodes keep their IDs meanwhile.
  noIds_ = step.noIds;
  if (noIds_) what += ", and gives no episode an ID this once";
  oneSeason_ = step.oneSeason;
  if (oneSeason_) what += ", listing season " + QString::number(seasons_) + " alone";
  return what;
}

QString ChainSource::text(int stamp) const {
  const bool pool = setup_.pool;
  // Counts in the order of the sorted list below, which goes by number across all seasons. With
  // two seasons of two episodes, the two first episodes run stamp and stamp + 1, the two second
  // ones stamp + 2 and stamp + 3.
  int k = 0;
  auto episodeText = [&](const SourceEpisode& e) {
    QStringList cast;
    if (!setup_.noCast) {
      cast << "Cast " + (setup_.oneCast ? QString("Regular") : e.who);
      if (!e.visitor.isEmpty()) cast << e.visitor;
      for (int g = 1; g <= guests_; ++g) cast << "Guest" + QString::number(g) + " Star";
    }
    QString members;
    for (const QString& name : cast)
      members += pool ? QString("<Actor FirstName=\"%1\" LastName=\"%2\" Role=\"R\"/>")
                            .arg(name.section(' ', 0, 0), name.section(' ', 1))
                      : QString("<CastMember><Name>%1</Name><Role>R</Role></CastMember>").arg(name);
    const QString head = (e.id.isEmpty() || noIds_ ? QString() : "<EpisodeID>" + e.id + "</EpisodeID>") +
                         "<EpisodeNumber>" + sourceNumberText(e) + "</EpisodeNumber>";
    const QString runs = "<RunningTime>" + QString::number(stamp + k++) + "</RunningTime>";
    if (pool)
      return QString(
                 "<Episode>%1<LocalTitle><en-US>%2</en-US></LocalTitle><ActorInformation>%5<Actors>%3</Actors>"
                 "</ActorInformation><CreditInformation><Credits><Credit FirstName=\"Crew\" LastName=\"%4\" "
                 "CreditType=\"Direction\" CreditSubtype=\"Director\"/></Credits></CreditInformation>"
                 "</Episode>")
          .arg(head, e.title, members, e.who, runs);
    return QString(
               "<Episode>%1<Title>%2</Title>%5<Cast>%3</Cast><Crew><CrewMember><Name>Crew %4</Name><Role>"
               "Director</Role></CrewMember></Crew></Episode>")
        .arg(head, e.title, members, e.who, runs);
  };
  // The seasons by their numbers, the specials ("0") first; season 1 always
  // (but in a revision that lists one season, that one alone).
  QMap<int, QString> bySeason{{oneSeason_ ? seasons_ : 1, QString()}};
  std::vector<const SourceEpisode*> list;
  for (const SourceEpisode& e : episodes_)
    if (e.present && (!oneSeason_ || e.season.toInt() == seasons_)) list.push_back(&e);
  // Stable, so specials, which all have number 0, keep the order they were made in. One sort
  // serves all seasons, as splitting the list keeps the order within each.
  std::stable_sort(list.begin(), list.end(),
                   [](const SourceEpisode* x, const SourceEpisode* y) { return x->number < y->number; });
  for (const SourceEpisode* e : list) bySeason[e->season.toInt()] += episodeText(*e);
  QString seasons;
  for (auto it = bySeason.cbegin(); it != bySeason.cend(); ++it)
    seasons += "<Season><SeasonName>" + QString::number(it.key()) + "</SeasonName><Episodes>" + it.value() +
               "</Episodes></Season>";
  seasons = "<Seasons>" + seasons + "</Seasons>";
  if (pool) return "<Series><SeriesID>Ser</SeriesID><OriginalTitle>Ser</OriginalTitle>" + seasons + "</Series>";
  return "<TRVTVCollection><Series><LanguageID>en-US</LanguageID><SeriesID>Key_Ser</SeriesID><OriginalTitle>Ser"
         "</OriginalTitle>" +
         seasons + "</Series></TRVTVCollection>";
}
