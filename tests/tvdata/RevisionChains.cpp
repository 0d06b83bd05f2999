#include "RevisionChains.h"

#include <QRegularExpression>
#include <algorithm>

#include "ChainOracle.h"
#include "commands/AddRemoveCommands.h"
#include "core/Globals.h"
#include "core/XMLBasic.h"
#include "database/ChildRows.h"
#include "database/RecordOps.h"
#include "database/Schema.h"
#include "exchange/DatabaseDump.h"
#include "platform/Db.h"
#include "support/TestSupport.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/TVSeriesFile.h"

namespace {

const char* const kStepNames[] = {
    "Again",     "Swap",         "Renumber",    "Retitle",   "Pilot",       "Remove",   "Add",          "Merge",
    "Split",     "ToSpecials",   "Guest",       "GiveIds",   "RenameIds",   "UserSwap", "UserRenumber", "UserRetitle",
    "DeleteRow", "RemoveSeries", "DeleteAllTV", "RoundTrip", "DumpRestore", "Trade",    "Save",
    "Season"};
static_assert(std::size(kStepNames) == ChainStep::Season + 1);
const char* const kIdNames[] = {"Own", "Built", "None", "MixedOwn", "MixedBuilt"};
const char* const kTitleNames[] = {"Named", "Untitled", "Placeholder"};
const char* const kCollectionNames[] = {"A", "B", "C"};

bool isRevision(ChainStep::Kind kind) { return kind <= ChainStep::RenameIds || kind == ChainStep::Season; }

// A collection's own file as an earlier build wrote it: without the records
// of what its source said of each episode.
QString withoutRecords(QString text) {
  return text.remove(
      QRegularExpression("\\s*<SourceRecord>.*?</SourceRecord>", QRegularExpression::DotMatchesEverythingOption));
}

// How often each kind of step is drawn, in a chain of one collection and in
// one of three.
struct StepWeight {
  ChainStep::Kind kind;
  int one, three;
};
const StepWeight kStepWeights[] = {
    {ChainStep::Again, 1, 3},        {ChainStep::Swap, 8, 6},        {ChainStep::Renumber, 6, 5},
    {ChainStep::Retitle, 8, 6},      {ChainStep::Pilot, 5, 4},       {ChainStep::Remove, 5, 4},
    {ChainStep::Add, 6, 4},          {ChainStep::Merge, 3, 2},       {ChainStep::Split, 3, 2},
    {ChainStep::ToSpecials, 2, 1},   {ChainStep::Guest, 3, 2},       {ChainStep::UserSwap, 5, 3},
    {ChainStep::UserRenumber, 4, 3}, {ChainStep::UserRetitle, 6, 4}, {ChainStep::DeleteRow, 2, 1},
    {ChainStep::RemoveSeries, 1, 1}, {ChainStep::DeleteAllTV, 2, 1}, {ChainStep::RoundTrip, 2, 1},
    {ChainStep::DumpRestore, 1, 1},  {ChainStep::Trade, 0, 12},      {ChainStep::Save, 0, 3},
};

QString setupWords(const ChainSetup& s) {
  const char* ids[] = {"own IDs", "IDs built from the first number", "no IDs", "own IDs for some",
                       "built IDs for some"};
  QString words = QString::number(s.size) + " episodes";
  if (s.specials) words += " and " + QString::number(s.specials) + (s.specials == 1 ? " special" : " specials");
  if (s.late) words += " and Late, episode 2 of season 11";
  if (s.parts) words += ", One and Two a two-part that shares a guest";
  words += QString(", ") + ids[s.ids] + (s.noCast ? ", no cast" : s.oneCast ? ", one cast for all" : ", a cast each") +
           (s.pool ? ", by pool" : ", by file");
  if (s.collections > 1) words += ", in collections A, B and C";
  return words;
}

// The step with every field its kind does not read set to its default, so
// that the chain does the same and reads as what it does.
ChainStep plainStep(const ChainStep& s, int collections) {
  using S = ChainStep;
  const S::Kind k = s.kind;
  const bool revision = isRevision(k), user = k >= S::UserSwap && k <= S::DumpRestore;
  const bool moves = k == S::Swap || k == S::Renumber || k == S::ToSpecials || k == S::RenameIds;
  ChainStep p;
  p.kind = k;
  if (k == S::Swap || k == S::Renumber || k == S::Retitle || k == S::Remove || k == S::Merge || k == S::Split ||
      k == S::ToSpecials || k == S::UserSwap || k == S::UserRenumber || k == S::UserRetitle || k == S::DeleteRow)
    p.a = s.a;
  if (k == S::Swap || k == S::Renumber || k == S::Add || k == S::UserSwap || k == S::UserRenumber) p.b = s.b;
  if (k == S::Retitle) p.mask = s.mask;
  if (k == S::UserSwap || k == S::UserRenumber || k == S::UserRetitle) p.locked = s.locked;
  if (moves) p.retitle = s.retitle;
  if (revision) p.guest = s.guest;
  if (revision) p.noIds = s.noIds;
  if (revision) p.oneSeason = s.oneSeason;
  if (k == S::Retitle || k == S::Add || k == S::Split || (moves && s.retitle)) p.title = s.title;
  if (revision) p.to = collections > 1 ? s.to & 7u : s.to & 1u;
  if (collections > 1 && (user || k == S::Trade)) p.in = s.in % collections;
  if (collections > 1 && (k == S::Trade || k == S::Save)) p.from = s.from % collections;
  if (k == S::Trade || k == S::Save) p.allInfo = s.allInfo;
  if (k == S::Trade) p.saved = s.saved;
  if (k == S::Trade || k == S::Save) p.noRecords = s.noRecords;
  return p;
}

Chain plainChain(const Chain& chain) {
  Chain p = chain;
  if (p.setup.ids != ChainSetup::MixedOwn && p.setup.ids != ChainSetup::MixedBuilt)
    p.setup.withId = ChainSetup().withId;
  if (p.setup.collections == 1) p.setup.first = 1;
  for (ChainStep& s : p.steps) s = plainStep(s, p.setup.collections);
  return p;
}

}  // namespace

Chain DrawChain(std::mt19937& rng) {
  Chain chain;
  ChainSetup& s = chain.setup;
  s.size = 4 + int(rng() % 9);
  s.specials = rng() % 4 ? 0 : 1 + int(rng() % 2);
  s.ids = ChainSetup::Ids(rng() % 5);
  s.withId = unsigned(rng());
  s.oneCast = rng() % 2;
  s.pool = rng() % 2;
  s.collections = rng() % 4 ? 1 : 3;
  s.first = s.collections == 1 || rng() % 2 ? 1 : 1 + unsigned(rng() % 7);
  const bool three = s.collections == 3;
  int total = 0;
  for (const StepWeight& w : kStepWeights) total += three ? w.three : w.one;
  chain.steps.resize(size_t(three ? 6 + rng() % 5 : 4 + rng() % 5));
  for (ChainStep& step : chain.steps) {
    int at = int(rng() % unsigned(total));
    for (const StepWeight& w : kStepWeights) {
      at -= three ? w.three : w.one;
      if (at < 0) {
        step.kind = w.kind;
        break;
      }
    }
    step.a = int(rng() % 16);
    step.b = int(rng() % 16);
    step.mask = rng() % 4 ? (1u << rng() % 12) | (rng() % 2 ? 1u << rng() % 12 : 0u) : 0u;
    step.locked = rng() % 2;
    step.retitle = rng() % 2;
    step.guest = rng() % 6 == 0;
    step.title = ChainStep::Title(rng() % 6 < 4 ? 0 : 1 + rng() % 2);
    step.to = three ? (rng() % 3 ? 7u : 1u + unsigned(rng() % 7)) : (rng() % 8 ? 1u : 0u);
    step.in = int(rng() % 3);
    step.from = int(rng() % 3);
    step.allInfo = rng() % 2;
    step.saved = rng() % 3 == 0;
  }
  // Drawn after all the above, so that a seed draws the chain it drew before
  // these came, but where one of them comes in: no cast at all; Late, whose
  // joined ID is that of Twelve; the source giving its own IDs from a step on.
  s.noCast = rng() % 12 == 0;
  s.late = s.size == 12 && rng() % 3 == 0;
  if (s.ids != ChainSetup::Own && rng() % 6 == 0) chain.steps[rng() % chain.steps.size()].kind = ChainStep::GiveIds;
  // Then, as rarely: the source renaming the own IDs it gives; a revision
  // that gives no IDs this once, where the source gives any; a file traded
  // or kept as an earlier build wrote it, without records; and in one
  // collection its own file kept and imported again later.
  const bool givesLater = std::any_of(chain.steps.begin(), chain.steps.end(),
                                      [](const ChainStep& x) { return x.kind == ChainStep::GiveIds; });
  const bool givesIds = s.ids != ChainSetup::None || givesLater;
  if ((s.ids == ChainSetup::Own || s.ids == ChainSetup::MixedOwn || givesLater) && rng() % 5 == 0) {
    ChainStep& step = chain.steps[rng() % chain.steps.size()];
    step.kind = ChainStep::RenameIds;
    step.retitle = rng() % 3 == 0;
  }
  for (ChainStep& step : chain.steps) {
    const unsigned r = rng();
    step.noIds = givesIds && isRevision(step.kind) && r % 24 == 0;
    step.noRecords = r / 24 % 4 == 0;
  }
  if (!three && rng() % 10 == 0) {
    const size_t i = rng() % chain.steps.size(), j = rng() % chain.steps.size();
    if (i != j) {
      chain.steps[std::min(i, j)] = {.kind = ChainStep::Save, .noRecords = rng() % 2 == 0};
      chain.steps[std::max(i, j)] = {.kind = ChainStep::Trade};
    }
  }
  // Then, now and then: One and Two a two-part whose casts share a guest; a
  // season whose episodes reuse the first titles of One and Two, after
  // which a source of own IDs may rename them all; a revision that lists
  // one season; with three collections and no IDs, the numbers of two
  // episodes swapped under the IDs that B built, as B's file without records
  // gives them to A (or C, or B itself), retitled (and again, retitled once
  // more); and "Delete
  // all TV data" (after a row removed) before a pilot (with an episode
  // dropped).
  const size_t n = chain.steps.size();
  s.parts = rng() % 6 == 0;
  if (rng() % 6 == 0) {
    const size_t at = rng() % n;
    chain.steps[at].kind = ChainStep::Season;
    chain.steps[at].oneSeason = rng() % 2 == 0;
    if ((s.ids == ChainSetup::Own || s.ids == ChainSetup::MixedOwn || givesLater) && at + 1 < n && rng() % 2 == 0) {
      ChainStep& step = chain.steps[at + 1 + rng() % (n - at - 1)];
      step.kind = ChainStep::RenameIds;
      step.retitle = rng() % 4 == 0;
    }
  }
  for (ChainStep& step : chain.steps)
    if (isRevision(step.kind) && rng() % 20 == 0) step.oneSeason = true;
  if (three && s.ids == ChainSetup::None && rng() % 3 == 0) {
    std::vector<size_t> at(n);
    for (size_t i = 0; i < n; ++i) at[i] = i;
    std::shuffle(at.begin(), at.end(), rng);
    at.resize(n >= 5 && rng() % 2 ? 5 : 3);
    std::sort(at.begin(), at.end());
    s.first |= 3u;
    chain.steps[at[0]] = {.kind = ChainStep::Swap, .a = int(rng() % 16), .b = int(rng() % 16), .to = 2};
    // Into A, C or B itself (which keeps its file the first time and
    // imports the copy it kept the next).
    for (size_t k = 1; k + 1 < at.size(); k += 2) {
      chain.steps[at[k]] = {.kind = ChainStep::Retitle, .to = 2};
      chain.steps[at[k + 1]] = {.kind = ChainStep::Trade, .in = rng() % 2 ? 0 : int(rng() % 3), .from = 1,
                                .noRecords = true};
    }
  }
  if (rng() % 12 == 0) {
    const size_t i = rng() % (n - 1), j = i + 1 + rng() % (n - i - 1);
    const int in = three ? int(rng() % 3) : 0;
    chain.steps[i] = {.kind = ChainStep::DeleteAllTV, .in = in};
    chain.steps[j] = {.kind = ChainStep::Pilot, .to = three ? 7u : 1u};
    if (i > 0 && rng() % 2) chain.steps[i - 1] = {.kind = ChainStep::DeleteRow, .a = int(rng() % 16), .in = in};
    // Now and then an episode dropped with the pilot's coming, in one revision.
    if (j + 1 < n && rng() % 2) {
      chain.steps[j].to = 0;
      chain.steps[j + 1] = {.kind = ChainStep::Remove, .a = int(rng() % 16), .to = three ? 7u : 1u};
    }
  }
  return chain;
}

const std::vector<NamedChain>& NamedChains() {
  using S = ChainStep;
  static const std::vector<NamedChain> chains = [] {
    const ChainSetup four;  // One to Four, IDs built by the pool, one cast for all
    std::vector<NamedChain> list = {
        {"(a) the user swaps two numbers, then every revision retitles all",
         {four, {{S::UserSwap, 1, 2}, {S::Retitle}, {S::Retitle}, {S::Retitle}}}},
        {"(b) two numbers swapped and retitled at once, then retitled twice",
         {four, {{.kind = S::Swap, .a = 1, .b = 2, .retitle = true}, {S::Retitle, 0, 0, 6}, {S::Retitle, 0, 0, 6}}}},
        {"(c) a pilot, retitles, a guest, a swap with retitles, the own file, a retitle",
         {four,
          {{S::Pilot},
           {S::Retitle},
           {S::Guest},
           {.kind = S::Swap, .a = 2, .b = 3, .retitle = true},
           {S::RoundTrip},
           {S::Retitle}}}},
    };
    // After (b) the rows are Key_Ser11 to Key_Ser14 and the two set apart,
    // Key_Ser12_2 and Key_Ser13_2 (rows 2 and 4 in ID order).
    const std::pair<const char*, S> between[] = {
        {"the user swaps two rows, locked", {S::UserSwap, 2, 4, 0, true}},
        {"the user retitles a row set apart, locked", {S::UserRetitle, 2, 0, 0, true}},
        {"the own file", {S::RoundTrip}},
        {"the dump", {S::DumpRestore}},
        {"the user removes a row set apart", {S::DeleteRow, 2}},
        {"the user removes a stored row", {S::DeleteRow, 1}},
        {"the user removes the series", {S::RemoveSeries}},
        {"the user deletes all TV data", {S::DeleteAllTV}},
    };
    for (const auto& [what, step] : between)
      list.push_back(
          {std::string("(b), then ") + what + ", then retitles",
           {four, {{.kind = S::Swap, .a = 1, .b = 2, .retitle = true}, step, {S::Retitle, 0, 0, 6}, {S::Retitle}}}});
    // A note goes with a new episode that takes the row of one dropped
    // before, under IDs of their own (the pool's own, or built with "_2").
    const ChainSetup own{.ids = ChainSetup::Own, .oneCast = false};
    const ChainSetup builtEach{.oneCast = false};
    const std::vector<NamedChain> more = {
        {"a dropped number: the pool drops Four, then adds New5 at 4 under an own ID; a cast each",
         {own, {{.kind = S::Remove, .a = 3}, {.kind = S::Add}}}},
        {"a dropped number: the pool drops Four, then adds New5 at 4 as Key_Ser14_2; a cast each",
         {builtEach, {{.kind = S::Remove, .a = 3}, {.kind = S::Add}}}},
        {"a dropped number: the pool drops One, then inserts a pilot at 1; own IDs, a cast each",
         {{.size = 3, .ids = ChainSetup::Own, .oneCast = false}, {{.kind = S::Remove}, {.kind = S::Pilot}}}},
        {"a dropped number: the user removes One's row, then the pool drops the pilot it had inserted; a cast each",
         {builtEach, {{.kind = S::Pilot}, {.kind = S::DeleteRow}, {.kind = S::Pilot}}}},
        {"a dropped number: the pool merges Five into Four, then adds New6 at 5; own IDs, a cast each",
         {{.size = 5, .ids = ChainSetup::Own, .oneCast = false}, {{.kind = S::Merge, .a = 3}, {.kind = S::Add}}}},
        {"a dropped number: the user removes Three's row, then meets the pool's merge of Two into One; own IDs",
         {{.size = 5, .ids = ChainSetup::Own}, {{.kind = S::Merge, .to = 0}, {.kind = S::DeleteRow, .a = 2}}}},
        // A part the user locked, or one that agrees, is no evidence against
        // the episode its ID names.
        {"an agreeing part: the user locks Two's title, then the pool inserts a pilot and adds a guest; one cast",
         {four, {{.kind = S::UserRetitle, .a = 1, .locked = true}, {.kind = S::Pilot, .guest = true}}}},
        {"an agreeing part: the user locks Two's title, then the pool inserts a pilot and adds a guest; a cast each",
         {builtEach, {{.kind = S::UserRetitle, .a = 1, .locked = true}, {.kind = S::Pilot, .guest = true}}}},
        {"an agreeing part: the user swaps two rows, locked, then the pool splits Two",
         {{.size = 2}, {{.kind = S::UserSwap, .a = 1, .b = 0, .locked = true}, {.kind = S::Split, .a = 1}}}},
        {"an agreeing part: the pool swaps One and Two and titles both TBA, then renumbers One with a guest; a cast "
         "each",
         {{.size = 2, .oneCast = false},
          {{.kind = S::Swap, .a = 1, .b = 0, .retitle = true, .title = S::Placeholder},
           {.kind = S::Renumber, .a = 1, .b = 5, .guest = true}}}},
        {"a telling cast: the pool retitles the specials and adds a guest; a cast each",
         {{.size = 2, .specials = 2, .oneCast = false}, {{.kind = S::Retitle, .guest = true}}}},
        {"a telling cast: the pool moves One to the specials and retitles it, then adds a guest; a cast each",
         {{.size = 3, .oneCast = false},
          {{.kind = S::ToSpecials, .retitle = true, .to = 0}, {.kind = S::Add, .guest = true}}}},
        // An ID the import builds is never one the user's rows still name.
        {"Delete all TV data: all TV data deleted, then a season that reuses the titles, Two retitled; no IDs",
         {{.size = 2, .ids = ChainSetup::None, .pool = true},
          {{.kind = S::DeleteAllTV}, {.kind = S::Season, .to = 0}, {.kind = S::Retitle, .a = 15, .mask = 514}}}},
        {"Delete all TV data: a pilot comes and goes, all TV data deleted, then One is set apart under the pilot's old "
         "ID",
         {four,
          {{.kind = S::Pilot},
           {.kind = S::Pilot},
           {.kind = S::DeleteAllTV},
           {.kind = S::Again},
           {.kind = S::UserSwap, .a = 0, .b = 1},
           {.kind = S::Retitle}}}},
        {"Delete all TV data: One's record left under the source's ID, which a split gives One (1), while Two, TBA "
         "without an ID at another number, tells the record too; built IDs for some",
         {{.ids = ChainSetup::MixedBuilt, .withId = 0x416e1391u, .pool = true},
          {{.kind = S::Swap, .a = 1, .b = 4, .retitle = true, .title = S::Placeholder},
           {.kind = S::DeleteAllTV},
           {.kind = S::Split, .a = 1}}}},
        // Collections that trade their own files.
        {"files traded: C imports A's file, which leaves out the title the source dropped (the record keeps it), then "
         "a season whose episodes reuse the titles",
         {{.size = 2, .ids = ChainSetup::None, .collections = 3},
          {{.kind = S::Renumber, .a = 5, .b = 1, .to = 7},
           {.kind = S::Retitle, .a = 6, .title = S::Untitled},
           {.kind = S::Trade, .in = 2, .noRecords = true},
           {.kind = S::Season, .to = 7}}}},
        {"files traded: the pilot takes One's row where nothing tells, then B's file without records gives One "
         "there again; no IDs, no cast",
         {{.size = 2, .ids = ChainSetup::None, .oneCast = false, .collections = 3, .first = 7, .noCast = true},
          {{.kind = S::Trade, .in = 2, .from = 1, .noRecords = true},
           {.kind = S::Retitle, .to = 2},
           {.kind = S::Pilot, .to = 4},
           {.kind = S::Trade, .in = 1, .from = 1, .noRecords = true}}}},
        {"files traded: B imports A's file twice after A set One and Two apart",
         {{.size = 2, .collections = 3},
          {{.kind = S::Swap, .a = 1, .b = 0, .retitle = true, .to = 7}, {.kind = S::Trade, .in = 1}}}},
        {"files traded: C imports A's file, then A imports C's: a third row of One",
         {{.size = 2, .collections = 3},
          {{.kind = S::Renumber, .retitle = true, .to = 7},
           {.kind = S::Trade, .in = 2},
           {.kind = S::Trade, .in = 0, .from = 2}}}},
        {"files traded: A imports C's file, where C's ID of a row set apart for Four is A's ID of the one set apart "
         "for One",
         {{.size = 7, .collections = 3, .first = 3},
          {{.kind = S::Trade, .in = 2},
           {.kind = S::Renumber, .a = 10, .b = 4, .retitle = true, .to = 4},
           {.kind = S::Swap, .a = 6, .retitle = true, .title = S::Placeholder, .to = 4},
           {.kind = S::Renumber, .a = 7, .b = 1, .to = 7},
           {.kind = S::Trade, .in = 0, .from = 2}}}},
        {"files traded: A imports C's file twice, and the second import adds a row",
         {{.size = 2, .collections = 3},
          {{.kind = S::Swap, .a = 1, .b = 0, .retitle = true, .title = S::Placeholder, .to = 2},
           {.kind = S::Pilot, .to = 7},
           {.kind = S::Pilot, .to = 3},
           {.kind = S::Retitle, .to = 7},
           {.kind = S::Trade, .from = 2}}}},
        {"files traded: A's file gives Five twice (its row and the one set apart), C gains a third row",
         {{.size = 6, .pool = true, .collections = 3, .first = 4},
          {{.kind = S::Swap, .a = 8, .b = 4, .retitle = true, .to = 3},
           {.kind = S::Renumber, .a = 2, .b = 11, .retitle = true},
           {.kind = S::Trade, .in = 2}}}},
        {"files traded: B imports C's file, whose own ID of the pilot is B's ID of One; no IDs, all titled TBA",
         {{.size = 2, .ids = ChainSetup::None, .collections = 3, .first = 2},
          {{.kind = S::Pilot, .to = 7},
           {.kind = S::Retitle, .title = S::Placeholder, .to = 7},
           {.kind = S::Trade, .in = 1, .from = 2}}}},
        {"files traded: B's row of Four holds its own ID from A's file and Four's from the source; C's file gives the "
         "one to Two, the other to Four, both at 2",
         {{.size = 5, .collections = 3, .first = 5},
          {{.kind = S::Swap, .a = 13, .b = 1, .retitle = true, .noIds = true, .to = 3},
           {.kind = S::Remove, .a = 13, .to = 7},
           {.kind = S::Trade, .in = 1},
           {.kind = S::Trade, .in = 1, .from = 2}}}},
        {"files traded: B imports the copy C kept of its file without records, whose IDs C built are the source's "
         "for the other episode; one cast, retitled",
         {{.size = 2, .pool = true, .collections = 3},
          {{.kind = S::Swap, .a = 13, .b = 5, .noIds = true, .to = 7},
           {.kind = S::Save, .from = 2},
           {.kind = S::Trade, .in = 1},
           {.kind = S::Retitle, .a = 12, .to = 7},
           {.kind = S::Trade, .in = 1, .from = 2, .saved = true, .noRecords = true}}}},
        {"files traded: C's row of One r4 holds B's ID of One, which B's file without records gives One r4 and keeps "
         "for Two (TBA), set apart; no IDs, one cast",
         {{.size = 2, .ids = ChainSetup::None, .collections = 3, .first = 3},
          {{.kind = S::Swap, .a = 15, .b = 4, .to = 2},
           {.kind = S::Retitle, .a = 12, .mask = 513, .title = S::Placeholder, .to = 7},
           {.kind = S::Retitle, .to = 2},
           {.kind = S::Trade, .in = 1, .from = 1, .noRecords = true},
           {.kind = S::Trade, .in = 1, .from = 2},
           {.kind = S::Trade, .in = 1, .from = 1, .noRecords = true}}}},
        {"files traded: C imports B's file without records, whose ID of One is C's of Two, each collection having set "
         "the other apart for it; no IDs, one cast",
         {{.size = 2, .ids = ChainSetup::None, .collections = 3, .first = 3},
          {{.kind = S::Swap, .a = 15, .b = 4, .to = 2},
           {.kind = S::Retitle, .a = 12, .mask = 513, .title = S::Placeholder, .to = 7},
           {.kind = S::Retitle, .to = 2},
           {.kind = S::Trade, .in = 1, .from = 1, .noRecords = true},
           {.kind = S::Retitle, .to = 2},
           {.kind = S::Trade, .in = 1, .from = 2},
           {.kind = S::Trade, .in = 1, .from = 1, .noRecords = true}}}},
        {"files traded: A's own ID of One is the pool's ID of the pilot, which B keeps for its special",
         {{.size = 9, .ids = ChainSetup::MixedBuilt, .withId = 0x78b7af2au, .pool = true, .collections = 3},
          {{.kind = S::Pilot, .to = 7},
           {.kind = S::Swap, .a = 1, .b = 15, .retitle = true, .to = 4},
           {.kind = S::ToSpecials, .a = 10, .retitle = true, .title = S::Untitled, .to = 7},
           {.kind = S::Trade}}}},
        // A title that tells, against an ID that names another row.
        {"a telling title: New4 added as TBA takes the row of Two, merged away as TBA; a cast each",
         {{.size = 3, .oneCast = false},
          {{.kind = S::Swap, .a = 1, .b = 2, .retitle = true, .title = S::Placeholder},
           {.kind = S::Merge, .a = 1},
           {.kind = S::Add, .title = S::Placeholder}}}},
        {"a telling title: Two retitled TBA takes the row of New4, retitled from TBA",
         {{.size = 3},
          {{.kind = S::Add, .title = S::Placeholder},
           {.kind = S::Retitle, .a = 7, .mask = 2, .title = S::Placeholder, .to = 0},
           {.kind = S::Retitle, .a = 7, .mask = 16}}}},
        // Without IDs, what the titles and casts tell.
        {"no IDs: the pool inserts a pilot; the titles tell",
         {{.size = 2, .ids = ChainSetup::None}, {{.kind = S::Pilot}}}},
        {"no IDs: the pool swaps One and Two; the casts tell",
         {{.size = 2, .ids = ChainSetup::None, .oneCast = false}, {{.kind = S::Swap}}}},
        {"no IDs: the pool renumbers One; its title tells",
         {{.size = 2, .ids = ChainSetup::None}, {{.kind = S::Renumber, .b = 1}}}},
        {"no IDs: the pool moves One to the specials; its title tells",
         {{.size = 3, .ids = ChainSetup::None}, {{.kind = S::ToSpecials}}}},
        {"no IDs: the user removes One's row, then meets the pool's swap of One and Two",
         {{.size = 2, .ids = ChainSetup::None}, {{.kind = S::Swap, .to = 0}, {.kind = S::DeleteRow}}}},
        {"no IDs: the user locks a row's number, then the pool splits and titles all TBA; the second import moves rows",
         {{.size = 7, .ids = ChainSetup::None, .pool = true},
          {{.kind = S::Add},
           {.kind = S::UserRenumber, .a = 10, .b = 15, .locked = true},
           {.kind = S::Split, .a = 14},
           {.kind = S::Retitle, .title = S::Placeholder}}}},
        {"files traded: B deletes all TV data, then imports A's file twice, and the second import adds a row",
         {{.size = 2, .collections = 3},
          {{.kind = S::Swap, .a = 0, .b = 1, .retitle = true, .title = S::Untitled, .to = 7},
           {.kind = S::DeleteAllTV, .in = 1},
           {.kind = S::Trade, .in = 1}}}},
        {"no IDs: the user swaps two rows, then the pool titles both TBA",
         {{.size = 2, .ids = ChainSetup::None},
          {{.kind = S::UserSwap, .a = 1, .b = 1}, {.kind = S::Retitle, .title = S::Placeholder}}}},
        // Found while the rules were settled, each the smallest chain of its family.
        {"no IDs: a title and a number locked, all TV data deleted; the locked row is found under its place's ID",
         {{.size = 9, .ids = ChainSetup::None},
          {{.kind = S::UserRetitle, .a = 14, .locked = true},
           {.kind = S::Split, .a = 4},
           {.kind = S::UserSwap, .a = 15, .b = 9, .locked = true},
           {.kind = S::DeleteAllTV}}}},
        {"no IDs: a cast each and two guests in every cast, then New4 at dropped Three's number; the casts are apart",
         {{.size = 3, .ids = ChainSetup::None, .oneCast = false},
          {{.kind = S::Guest}, {.kind = S::Guest}, {.kind = S::Remove, .a = 5}, {.kind = S::Add, .b = 13}}}},
        {"no IDs: a split half dropped, then New4 at its number; the casts but for the guest are apart",
         {{.size = 2, .ids = ChainSetup::None, .oneCast = false},
          {{.kind = S::Retitle, .a = 8, .mask = 4, .guest = true},
           {.kind = S::Split, .a = 4, .guest = true},
           {.kind = S::Remove, .a = 1},
           {.kind = S::Add, .b = 4}}}},
        {"no IDs: a special's title locked, Three moved to the specials untitled, then a guest; Three's row is its own",
         {{.size = 3, .specials = 1, .ids = ChainSetup::None, .pool = true},
          {{.kind = S::UserRetitle, .locked = true},
           {.kind = S::ToSpecials, .a = 5, .retitle = true, .title = S::Untitled},
           {.kind = S::Add, .b = 4, .guest = true}}}},
        {"built IDs: all untitled, then a merge moves every number; the IDs are followed",
         {{.size = 5}, {{.kind = S::Retitle, .a = 11, .title = S::Untitled}, {.kind = S::Merge, .a = 8}}}},
        {"built IDs: a pilot, all untitled, the pilot gone; the IDs are followed",
         {{.size = 2, .pool = true},
          {{.kind = S::Pilot}, {.kind = S::Retitle, .a = 8, .title = S::Untitled}, {.kind = S::Pilot}}}},
        {"built IDs for some: all untitled, then a pilot; the IDs are followed",
         {{.size = 3, .ids = ChainSetup::MixedBuilt, .withId = 0xee604563u, .pool = true},
          {{.kind = S::Retitle, .a = 10, .title = S::Untitled}, {.kind = S::Pilot}}}},
        {"built IDs: Six dropped, its row's title locked, New13 at its number as Key_Ser16_2, then retitled",
         {{.size = 12, .pool = true},
          {{.kind = S::Remove, .a = 5},
           {.kind = S::UserRetitle, .a = 8, .locked = true},
           {.kind = S::Add, .b = 13},
           {.kind = S::Retitle, .a = 5}}}},
        {"files traded: A built its IDs after a swap its source gave no IDs for; C's titles tell",
         {{.size = 5, .ids = ChainSetup::None, .pool = true, .collections = 3, .first = 5},
          {{.kind = S::UserRetitle, .a = 6, .in = 2},
           {.kind = S::RemoveSeries},
           {.kind = S::Swap, .a = 5, .b = 11, .to = 3},
           {.kind = S::Trade, .in = 2}}}},
        {"built IDs: a row's number locked where One stands, both titled TBA; One's ID is followed",
         {{.size = 10, .pool = true},
          {{.kind = S::Merge, .a = 6},
           {.kind = S::UserSwap, .a = 9, .b = 9, .locked = true},
           {.kind = S::Renumber, .a = 7, .b = 14, .retitle = true, .title = S::Placeholder},
           {.kind = S::Retitle, .a = 12, .mask = 1, .title = S::Placeholder}}}},
        {"no IDs: a number locked by a swap, then a merge; Four is not found under Five's place's ID",
         {{.size = 7, .ids = ChainSetup::None, .pool = true},
          {{.kind = S::Add, .b = 8},
           {.kind = S::Pilot},
           {.kind = S::UserSwap, .a = 15, .b = 4, .locked = true},
           {.kind = S::Merge, .a = 12}}}},
        {"built IDs: Two set apart into the specials as TBA, then New7 titled TBA; the row made for Two's ID is Two's",
         {{.size = 6},
          {{.kind = S::ToSpecials, .a = 7, .retitle = true, .title = S::Placeholder},
           {.kind = S::Retitle, .a = 11, .mask = 2048, .to = 0},
           {.kind = S::Add, .b = 14, .title = S::Placeholder}}}},
        {"files traded: A's numbers locked, then C's file gives each episode twice",
         {{.size = 2, .collections = 3, .first = 4},
          {{.kind = S::Swap, .a = 10, .b = 2, .to = 7},
           {.kind = S::UserSwap, .a = 4, .b = 4, .locked = true},
           {.kind = S::Swap, .a = 5, .b = 13, .retitle = true, .to = 7},
           {.kind = S::Trade, .from = 2}}}},
        {"built IDs: a row made for Four, its number locked elsewhere, is Four's again after a pilot",
         {{.size = 5},
          {{.kind = S::Swap, .a = 8, .b = 7, .retitle = true, .title = S::Placeholder},
           {.kind = S::UserSwap, .a = 10, .b = 7, .locked = true},
           {.kind = S::Pilot}}}},
        {"built IDs: a row made for Six's ID stands at Four's place as TBA; Four is its own row",
         {{.size = 6},
          {{.kind = S::Swap, .a = 15, .b = 5, .retitle = true, .title = S::Placeholder},
           {.kind = S::Swap, .a = 11, .b = 2},
           {.kind = S::Pilot, .to = 0},
           {.kind = S::DeleteRow, .a = 7}}}},
        {"built IDs: Two dropped as TBA, then Five to the specials as TBA; Five stays on its row",
         {{.size = 7},
          {{.kind = S::Retitle, .a = 15, .mask = 2, .title = S::Placeholder},
           {.kind = S::Remove, .a = 15},
           {.kind = S::ToSpecials, .a = 9, .retitle = true, .title = S::Placeholder}}}},
        {"built IDs: One dropped as TBA, then New6 added as TBA; One's row stays One's",
         {{.size = 5},
          {{.kind = S::Remove, .a = 1},
           {.kind = S::Retitle, .a = 8, .mask = 2048, .title = S::Placeholder},
           {.kind = S::Remove, .a = 12},
           {.kind = S::Add, .b = 8, .title = S::Placeholder}}}},
        {"built IDs: Two untitled at One's place, its row's number locked elsewhere; Two is its row",
         {{},
          {{.kind = S::Retitle, .a = 12, .mask = 256, .title = S::Untitled},
           {.kind = S::Split, .a = 11},
           {.kind = S::Add, .b = 12},
           {.kind = S::UserSwap, .a = 13, .b = 2, .locked = true},
           {.kind = S::Swap, .a = 12, .b = 6, .retitle = true, .title = S::Untitled}}}},
        {"built IDs: the user moves Two's row, a merge gives Two a row of its own; its title tells that one",
         {{.size = 6},
          {{.kind = S::Retitle, .a = 7, .mask = 64, .title = S::Placeholder},
           {.kind = S::Pilot},
           {.kind = S::UserSwap, .a = 3, .b = 2},
           {.kind = S::Merge, .a = 2},
           {.kind = S::Split, .a = 7, .title = S::Placeholder}}}},
        {"built IDs: Eleven left its TBA row in a swap, then New12 added as TBA; the row stays Eleven's",
         {{.size = 11, .pool = true},
          {{.kind = S::Retitle, .a = 2, .mask = 1024, .title = S::Placeholder},
           {.kind = S::Swap, .a = 5, .b = 10, .retitle = true},
           {.kind = S::Add, .b = 11, .title = S::Placeholder}}}},
        // What the files said of a row, not what the user changed or locked,
        // is what an episode is found by: the IDs a source gives later, a
        // title under a lock, the season and number "Delete all TV data"
        // leaves with the discs (never the ID joined of them), and the titles
        // in a file of another collection.
        {"IDs given later: four untitled without IDs, then the pool gives own IDs, then a pilot under its own ID",
         {{.ids = ChainSetup::None},
          {{.kind = S::Retitle, .title = S::Untitled}, {.kind = S::GiveIds}, {.kind = S::Pilot}}}},
        {"IDs given later: Three's title locked, then the pool gives own IDs, then a pilot; Three keeps its row",
         {{.ids = ChainSetup::None},
          {{.kind = S::UserRetitle, .a = 2, .locked = true}, {.kind = S::GiveIds}, {.kind = S::Pilot}}}},
        {"an own ID after built ones: the pool drops Four and gives New5 its number under an own ID; one cast",
         {four, {{.kind = S::GiveIds, .to = 0}, {.kind = S::Remove, .a = 3, .to = 0}, {.kind = S::Add}}}},
        {"a lock and the same file: three specials and One, no IDs, no cast; a special's title locked, the file again",
         {{.size = 1, .specials = 3, .ids = ChainSetup::None, .noCast = true},
          {{.kind = S::UserRetitle, .locked = true}, {.kind = S::Again}}}},
        {"a lock and the same file: three specials and One, no IDs, one cast; two titles locked, the file again",
         {{.size = 1, .specials = 3, .ids = ChainSetup::None},
          {{.kind = S::UserRetitle, .locked = true},
           {.kind = S::UserRetitle, .a = 1, .locked = true},
           {.kind = S::Again}}}},
        {"Delete all TV data: 1/12 and 11/2 join to one ID, all TV data deleted, then Twelve renumbered",
         {{.size = 12, .ids = ChainSetup::None, .late = true},
          {{.kind = S::DeleteAllTV}, {.kind = S::Renumber, .a = 11}}}},
        {"Delete all TV data: 1/12 and 11/2 join to one ID, all TV data deleted, then the same file",
         {{.size = 12, .ids = ChainSetup::None, .late = true}, {{.kind = S::DeleteAllTV}, {.kind = S::Again}}}},
        {"files traded: A has One and Two, B's file the pilot, One and Two under B's IDs; no IDs, the titles tell",
         {{.size = 2, .ids = ChainSetup::None, .collections = 3},
          {{.kind = S::Pilot, .to = 2}, {.kind = S::Trade, .from = 1}, {.kind = S::Trade, .from = 1}}}},
        // An ID a collection built, which no row's record names, says no more
        // than a place: a file without records (as an earlier build wrote it,
        // or another collection's) gives the rows' own built IDs at their
        // places with new titles, under one cast for all.
        {"a file without records: B's file as an earlier build wrote it gives A's built IDs at their places, retitled",
         {{.ids = ChainSetup::None, .collections = 3, .first = 3},
          {{.kind = S::Retitle, .to = 2}, {.kind = S::Trade, .from = 1, .noRecords = true}}}},
        {"a file without records: the collection's own file as an earlier build wrote it, again after a retitle",
         {{.ids = ChainSetup::None}, {{.kind = S::Save, .noRecords = true}, {.kind = S::Retitle}, {.kind = S::Trade}}}},
        // A revision that gives no episode an ID is a file without IDs: by
        // place, titles and cast it finds rows whose source gave them IDs.
        {"no IDs this once: own IDs given later, then a revision without IDs retitles all, then the IDs come back",
         {{.size = 3, .ids = ChainSetup::None},
          {{.kind = S::GiveIds}, {.kind = S::Retitle, .noIds = true}, {.kind = S::Again}}}},
        // An episode under a new own ID is the row its titles or cast tell
        // (the row keeps both IDs); where nothing tells, a new row.
        {"renamed IDs: the source renames both own IDs; titles and casts tell; a cast each",
         {{.size = 2, .ids = ChainSetup::Own, .oneCast = false}, {{.kind = S::RenameIds}}}},
        {"renamed IDs: Two's title locked, both own IDs renamed, all TV data deleted, the same revision again",
         {{.size = 2, .ids = ChainSetup::Own},
          {{.kind = S::UserRetitle, .a = 1, .locked = true},
           {.kind = S::RenameIds},
           {.kind = S::DeleteAllTV},
           {.kind = S::Again}}}},
        {"renamed IDs: all TV data deleted, then both own IDs renamed; the titles tell the records left",
         {{.size = 2, .ids = ChainSetup::Own}, {{.kind = S::DeleteAllTV}, {.kind = S::RenameIds}}}},
        {"renamed IDs: both own IDs renamed and retitled at once, one cast; nothing tells, each a new row",
         {{.size = 2, .ids = ChainSetup::Own}, {{.kind = S::RenameIds, .retitle = true}}}},
        // Casts apart but for a regular of the series' other casts: a
        // record "Delete all TV data" left alone is not the episode the
        // revision puts at its place.
        {"Delete all TV data: Two's record left alone, then One at its number; the casts but for the guest are apart",
         {{.size = 3, .ids = ChainSetup::None, .oneCast = false},
          {{.kind = S::Guest},
           {.kind = S::DeleteRow},
           {.kind = S::DeleteRow, .a = 1},
           {.kind = S::DeleteAllTV},
           {.kind = S::Remove, .a = 1, .to = 0},
           {.kind = S::Pilot}}}},
        // A file without records whose collection set an episode apart under
        // a built ID (its own row had it): the one that keeps the ID is the
        // one whose file gave it, and a row left behind here under an ID
        // this collection built and set apart as the file's did is the one
        // the file left behind. Titles that tell a row outweigh a built ID of
        // another collection that names it (the IDs one place off).
        {"a file without records: A set Half5 apart under its ID that A's row of Two had; C's row of it is Half5's",
         {{.ids = ChainSetup::MixedBuilt, .withId = 0xee7391f0u, .collections = 3},
          {{.kind = S::Split, .to = 7},
           {.kind = S::Retitle, .a = 1, .to = 6},
           {.kind = S::Trade, .in = 2, .noRecords = true}}}},
        {"a file without records: New6 set apart in B and C alike, the row left behind under the ID built for it is "
         "New7's",
         {{.size = 5, .collections = 3},
          {{.kind = S::Add, .noIds = true, .title = S::Placeholder, .to = 7},
           {.kind = S::Merge, .a = 2, .to = 7},
           {.kind = S::Add, .b = 5, .title = S::Untitled, .to = 7},
           {.kind = S::Trade, .in = 1, .from = 2, .noRecords = true}}}},
        {"a file without records: A's built IDs one place off C's; Four's title tells its row, which Five's ID names",
         {{.size = 5, .ids = ChainSetup::None, .collections = 3},
          {{.kind = S::Pilot, .to = 6},
           {.kind = S::Trade, .from = 1},
           {.kind = S::Trade, .in = 2, .from = 1, .noRecords = true},
           {.kind = S::Retitle, .a = 3, .mask = 33, .to = 3},
           {.kind = S::Trade, .in = 2, .noRecords = true}}}},
        // Two episodes at one number, the row there retitled since: nothing
        // tells which it is.
        {"no IDs: A's own file gives Two and Three one number after a merge; B's row there, retitled, is neither",
         {{.size = 3, .ids = ChainSetup::None, .collections = 3},
          {{.kind = S::Merge, .a = 6, .to = 7},
           {.kind = S::Retitle, .a = 13, .mask = 256, .to = 6},
           {.kind = S::Trade, .in = 1}}}},
        // Titles that tell outweigh the source's built IDs: a revision without
        // IDs gave Four the row of Eight; with the IDs back, each title tells
        // the row it had then.
        {"built IDs: a revision without IDs hands Eight's row to Four; with the IDs back the titles tell the rows",
         {{.size = 10, .collections = 3},
          {{.kind = S::Pilot, .to = 7},
           {.kind = S::Renumber, .a = 4, .b = 5, .to = 4},
           {.kind = S::Swap, .a = 7, .b = 10, .retitle = true, .noIds = true, .to = 7},
           {.kind = S::Renumber, .a = 10, .b = 6, .to = 7}}}},
        // Records under two IDs: a revision without IDs swapped Four and
        // Five; after "Delete all TV data" Five comes back to one of them.
        {"built IDs: a revision without IDs swaps Four and Five; after Delete all TV data Five comes back to a record "
         "it left",
         {{.size = 6, .ids = ChainSetup::MixedBuilt, .withId = 0x65d6b734u, .pool = true},
          {{.kind = S::Swap, .a = 4, .b = 1, .retitle = true},
           {.kind = S::Swap, .a = 3, .b = 13, .retitle = true, .noIds = true},
           {.kind = S::Swap, .a = 4, .b = 9},
           {.kind = S::DeleteAllTV}}}},
        // A title that a record "Delete all TV data" left holds as well
        // tells no row.
        {"no IDs: Eight and Six both TBA; after Delete all TV data Eight's title tells neither",
         {{.size = 10, .ids = ChainSetup::None, .pool = true},
          {{.kind = S::Swap, .a = 7, .b = 5, .retitle = true, .title = S::Placeholder},
           {.kind = S::DeleteAllTV},
           {.kind = S::Renumber, .a = 7, .b = 13, .retitle = true, .to = 0},
           {.kind = S::Renumber, .a = 2, .b = 10, .to = 0},
           {.kind = S::Add, .b = 5},
           {.kind = S::Swap, .a = 15, .b = 11}}}},
        // A file without records from a collection with the pilot first:
        // the half of a split takes no row another episode's ID was made for.
        {"a file without records from a collection with the pilot: Half11 takes no row of Four's",
         {{.size = 9,
           .ids = ChainSetup::MixedBuilt,
           .withId = 0x97976d14u,
           .oneCast = false,
           .collections = 3,
           .first = 5,
           .noCast = true},
          {{.kind = S::Pilot, .to = 7},
           {.kind = S::Remove, .a = 9, .to = 4},
           {.kind = S::Trade, .from = 1, .noRecords = true},
           {.kind = S::Split, .a = 12, .to = 7}}}},
        // Two collections built their IDs each for the episode it stored
        // under them, and placeholder titles tell nothing: either row will do.
        {"no IDs: One and Two swapped and both TBA; C's file after A's, its IDs built in C's order",
         {{.size = 2, .ids = ChainSetup::None, .pool = true, .collections = 3},
          {{.kind = S::Swap, .a = 15, .b = 9, .to = 7},
           {.kind = S::Swap, .a = 9, .b = 11, .retitle = true, .title = S::Placeholder, .to = 7},
           {.kind = S::Trade, .in = 1, .noRecords = true},
           {.kind = S::Trade, .in = 1, .from = 2, .noRecords = true}}}},
        // A revision without IDs handed Three's row to Four and Five merged,
        // by its place; with the IDs back that title keeps the row, and
        // Three takes the row that revision made for it, at its place.
        {"built IDs: a revision without IDs hands Three's row to Four and Five; with the IDs back Three finds the row "
         "made for it",
         {{.size = 9, .pool = true, .collections = 3, .first = 2, .noCast = true},
          {{.kind = S::Retitle, .a = 14, .mask = 132, .to = 7},
           {.kind = S::Renumber, .a = 11, .b = 8, .retitle = true, .title = S::Placeholder, .to = 6},
           {.kind = S::Merge, .a = 10, .to = 4},
           {.kind = S::Merge, .a = 14, .noIds = true, .to = 7},
           {.kind = S::Renumber, .a = 11, .b = 6, .to = 7}}}},
        // The same with own IDs: Four's own ID takes its row back from Three,
        // whose title there tells it; Three, without an ID, arrives anew.
        {"own IDs for some: a revision without IDs hands Four's row to Three; with the IDs back Four's own ID takes it",
         {{.ids = ChainSetup::MixedOwn, .withId = 0xd249006au},
          {{.kind = S::Swap, .a = 2, .b = 3, .retitle = true, .noIds = true}, {.kind = S::Guest}}}},
        // The only episode with an own ID dropped, a revision gives no ID:
        // New7 at Five's number takes Five's row in A (nothing tells), and
        // A's own file gives it Five's own ID, which names B's row of Five.
        {"own IDs for some: Five, the only one with an ID, dropped; A's New7 took its row, and A's file gives B's",
         {{.size = 5, .ids = ChainSetup::MixedOwn, .withId = 0xb2724310u, .pool = true, .collections = 3},
          {{.kind = S::Swap, .a = 7, .b = 9, .to = 3},
           {.kind = S::Retitle, .a = 7, .mask = 8, .to = 5},
           {.kind = S::Pilot, .to = 7},
           {.kind = S::Remove, .a = 9, .to = 7},
           {.kind = S::Add, .b = 5, .to = 7},
           {.kind = S::Trade, .in = 1}}}},
        // A title that tells outweighs own IDs that differ or a place that
        // differs, never both: a revision that lists only season 2, whose
        // "Part One" and "Part Two" come under new own IDs, takes no row of
        // season 1's (no cast tells them apart).
        {"one season: a revision lists only season 2, whose two-part reuses the titles of season 1's; own IDs, no cast",
         {{.size = 2, .ids = ChainSetup::Own, .noCast = true, .parts = true},
          {{.kind = S::Season, .oneSeason = true}}}},
        // An episode at its row's place with its titles and a cast that
        // agrees outweighs own IDs that differ: a source renames every own ID
        // of two two-parts whose titles recur in two seasons (a regular in
        // every cast and a guest a season, so no title or name tells).
        {"renamed IDs: the source renames the own IDs of two two-parts, Part One and Part Two in seasons 1 and 2",
         {{.size = 2, .ids = ChainSetup::Own, .parts = true}, {{.kind = S::Season}, {.kind = S::RenameIds}}}},
        // A built ID this collection built for a row says that row's place:
        // B's file without records gives Two under B's ID of it at Three's
        // number and Three under its ID at Two's, both retitled; in A those
        // IDs name A's rows of Two and Three, each at the other's number, so
        // neither takes either row; the same two retitled again add no row.
        {"built IDs swapped: B's file without records gives Two and Three swapped and retitled under B's built IDs",
         {{.ids = ChainSetup::None, .collections = 3, .first = 3},
          {{.kind = S::Swap, .a = 1, .b = 2, .to = 2},
           {.kind = S::Retitle, .to = 2},
           {.kind = S::Trade, .in = 0, .from = 1, .noRecords = true},
           {.kind = S::Retitle, .to = 2},
           {.kind = S::Trade, .in = 0, .from = 1, .noRecords = true}}}},
        // Regulars counted over every cast, the two compared among them: the
        // two-part's guest, in Two's record left alone and in One's cast, is
        // a regular beside the pilot (two casts of three), so One at Two's
        // number is apart from Two's record, which keeps Two's disc.
        {"Delete all TV data: a pilot, Two dropped, before Two's record left alone; One at its number shares only the "
         "two-part's guest",
         {{.size = 2, .ids = ChainSetup::None, .oneCast = false, .parts = true},
          {{.kind = S::DeleteRow},
           {.kind = S::DeleteAllTV},
           {.kind = S::Pilot, .to = 0},
           {.kind = S::Remove, .a = 2}}}},
        // Two chains drawn from seeds that failed (the smallest of each).
        // A revision without IDs handed Four's row, under Four's own ID, to
        // One (nothing told them apart); A's own file of then, without
        // records, gives One under that ID: the ID names the row by itself.
        {"own IDs for some: a revision without IDs hands Four's row to One; A's own file of then gives One under "
         "Four's own ID",
         {{.ids = ChainSetup::MixedOwn, .withId = 0x42751368u, .noCast = true},
          {{.kind = S::Swap, .b = 3, .retitle = true, .noIds = true},
           {.kind = S::Save, .noRecords = true},
           {.kind = S::Renumber, .a = 6, .b = 7},
           {.kind = S::Trade}}}},
        // A row made for B's built ID of One keeps that ID, which the pool
        // gives the pilot later: One's title tells the row, at another place.
        {"built IDs for some: A's row made for B's ID of One keeps the ID the pool gives the pilot; One's title tells "
         "it",
         {{.size = 6, .ids = ChainSetup::MixedBuilt, .withId = 0xa6178cc8u, .pool = true, .collections = 3, .first = 5},
          {{.kind = S::Retitle, .a = 10, .to = 2},
           {.kind = S::Trade, .from = 2, .noRecords = true},
           {.kind = S::Trade, .from = 1},
           {.kind = S::Pilot}}}},
        // Season 2 reuses the titles "One" and "Two" while Two and Four swap
        // numbers under the source's built IDs, retitled: the file names
        // Two's row by the ID its record holds, and season 2's "Two", from
        // another place, takes no row of season 1's.
        {"built IDs for some: season 2 reuses One and Two, then Two and Four swap numbers, retitled",
         {{.size = 8, .ids = ChainSetup::MixedBuilt, .withId = 0xb2bb61b3u},
          {{.kind = S::Season, .to = 0}, {.kind = S::Swap, .a = 3, .b = 1, .retitle = true}}}},
        {"built IDs for some, by pool: Three split, season 2 reuses One and Two, then Two split",
         {{.ids = ChainSetup::MixedBuilt, .withId = 0x5019ef3bu, .oneCast = false, .pool = true, .noCast = true},
          {{.kind = S::Split, .a = 2}, {.kind = S::Season, .to = 0}, {.kind = S::Split, .a = 1}}}},
        // The source gives a moved episode's built ID to the episode now at
        // its old place (the half of Nine split off before): Ten, moved to
        // the specials, keeps its row by its title.
        {"built IDs for some: Nine split, then Ten to the specials, its built ID to the half at its place",
         {{.size = 10, .ids = ChainSetup::MixedBuilt, .withId = 0x538a6d38u},
          {{.kind = S::Split, .a = 8, .to = 0}, {.kind = S::ToSpecials, .a = 10}}}},
        // An untitled half under the ID this collection built for Six (now
        // told at another number) has only a place, where the row the first
        // half gained in doubt stands: neither that row nor Six's is it.
        {"built IDs for some, by pool: an untitled half split off twice, after a merge, takes no row of the first",
         {{.size = 11, .ids = ChainSetup::MixedBuilt, .withId = 0x4108955cu, .pool = true},
          {{.kind = S::Split, .a = 4, .title = S::Untitled},
           {.kind = S::ToSpecials, .a = 2},
           {.kind = S::Merge, .a = 1},
           {.kind = S::Split, .a = 13, .title = S::Untitled}}}},
        // A file without records gives the half of a split under the ID its
        // collection set apart and keeps the ID that file gives another
        // episode: imported twice, the half keeps its row, whose record took
        // both IDs the first time.
        {"built IDs for some, three collections: a file without records after a split, imported twice",
         {{.size = 11, .ids = ChainSetup::MixedBuilt, .withId = 0x6541b8b6u, .collections = 3, .first = 6},
          {{.kind = S::Trade, .from = 2},
           {.kind = S::Trade, .in = 1, .noRecords = true},
           {.kind = S::Split, .a = 8, .to = 7},
           {.kind = S::Trade, .from = 1, .noRecords = true}}}},
        // A's file without records gives One under the ID A built for it,
        // which C's row of season 2's "One" takes (its title tells it); the
        // source gives that ID to the pilot later, which takes the row: the
        // import cannot tell an ID another collection built from the source's.
        {"built IDs for some, three collections: C's row took the ID A built for One, which the pool gives the pilot",
         {{.size = 7,
           .specials = 2,
           .ids = ChainSetup::MixedBuilt,
           .withId = 0x662818a6u,
           .oneCast = false,
           .collections = 3,
           .noCast = true},
          {{.kind = S::Season, .to = 4, .oneSeason = true},
           {.kind = S::Trade, .in = 2, .noRecords = true},
           {.kind = S::Pilot, .to = 6}}}},
        // Four split twice: the second half, under a built ID of the source
        // that this collection built for Five's row, stands at the place of
        // the first half's row with its title; the first half, moved on,
        // arrives anew.
        {"built IDs for some: Four split twice; the second half takes the row of the first at its place and title",
         {{.size = 10, .ids = ChainSetup::MixedBuilt, .withId = 0x1443eaaeu},
          {{.kind = S::Split, .a = 13}, {.kind = S::Split, .a = 3}}}},
        // Untitled specials without IDs: one special is as much another
        // untitled one as itself.
        {"no IDs: all untitled, then Three to the specials; the untitled specials take each other's rows",
         {{.size = 3, .specials = 2, .ids = ChainSetup::None, .pool = true},
          {{.kind = S::Retitle, .a = 5, .title = S::Untitled}, {.kind = S::ToSpecials, .a = 14}}}},
        // A's file without records gives One and Two under A's built IDs,
        // which the rows of B that their titles tell take into their records
        // (B's own IDs are other); C's file without records, under the IDs C
        // built for the two swapped, retitled TBA, Two renumbered, finds B's
        // rows by those records: two collections built them, each in its own
        // order, and nothing tells whose they are.
        {"no IDs: B's records hold A's built IDs, which C built for the other episode; C's file after A's, Two "
         "renumbered",
         {{.size = 2, .ids = ChainSetup::None, .collections = 3},
          {{.kind = S::Pilot, .to = 2},
           {.kind = S::Trade, .in = 1, .from = 0, .noRecords = true},
           {.kind = S::Pilot, .to = 0},
           {.kind = S::Swap, .a = 0, .b = 1, .to = 4},
           {.kind = S::Renumber, .a = 0, .b = 0, .to = 4},
           {.kind = S::Retitle, .title = S::Placeholder, .to = 4},
           {.kind = S::Trade, .in = 1, .from = 2, .noRecords = true}}}},
        // A revision without IDs hands One's row to Two and Two's to One, all
        // TBA; A's own file gives Two under One's own ID, which B's row of
        // Two takes into its record; the next revision gives One that ID,
        // which names the row.
        {"own IDs: A's file gives Two under One's own ID after a revision without IDs swapped them as TBA; B's row "
         "of Two is One's by it",
         {{.size = 2, .ids = ChainSetup::Own, .collections = 3},
          {{.kind = S::Swap, .a = 0, .b = 1, .retitle = true, .noIds = true, .title = S::Placeholder, .to = 3},
           {.kind = S::Trade, .in = 1, .from = 0},
           {.kind = S::Again, .to = 2}}}},
        // A revision without IDs gives Ten's row to Nine, retitled, at Ten's
        // number; after a pilot Nine's built ID names its first row and its
        // title the other, from another place: neither takes it.
        {"built IDs: Ten dropped, a revision without IDs gives Nine its number and a new title, then a pilot",
         {{.size = 10},
          {{.kind = S::Remove, .a = 9},
           {.kind = S::Renumber, .a = 8, .b = 3, .retitle = true, .noIds = true},
           {.kind = S::Pilot}}}},
        // A guest that joins every cast of a file is a regular from the
        // file's first import on: a revision without IDs swapped One (with
        // the two-part's guest) and Four, both TBA; with the IDs back and
        // another guest in every cast, Four's ID finds its row the first time
        // as the second.
        {"a guest joins every cast: One and Four swapped as TBA without IDs, then the IDs back with another guest",
         {{.specials = 1, .parts = true},
          {{.kind = S::Swap, .b = 3, .retitle = true, .guest = true, .noIds = true, .title = S::Placeholder},
           {.kind = S::RenameIds, .guest = true}}}},
        // A row whose record holds the IDs that a file gives two episodes is
        // neither's by them: A's row made for B's ID of One holds that ID and,
        // after B's file without records gives it its own ID too, both; B's
        // file gives them to its TBA and to "One r3", whose title tells it.
        {"files traded: A's row holds two IDs of B's file without records, one given to TBA; the title tells it",
         {{.size = 2, .ids = ChainSetup::None, .pool = true, .collections = 3, .first = 7},
          {{.kind = S::Swap, .a = 1, .b = 8, .to = 2},
           {.kind = S::Retitle, .to = 2},
           {.kind = S::Trade, .from = 1, .noRecords = true},
           {.kind = S::Retitle, .a = 11, .title = S::Placeholder, .to = 7},
           {.kind = S::Trade},
           {.kind = S::Trade, .from = 1, .noRecords = true}}}},
        {"files traded: a season that reuses the titles, listed alone and without IDs, whose guest all its episodes "
         "have, takes none of season 1's rows, which go on through two collections' files; a two-part",
         {{.size = 3, .collections = 3, .parts = true},
          {{.kind = S::Season, .noIds = true, .to = 7, .oneSeason = true},
           {.kind = S::Trade, .in = 1},
           {.kind = S::Renumber, .a = 10, .b = 11, .to = 7},
           {.kind = S::Trade, .in = 2, .from = 1}}}},
        {"own file: after a swap without IDs, the next revision gives Three's and Eight's built IDs to episodes "
         "their rows' titles do not tell, so two records hold each; the new collection reads them as they are",
         {{.size = 8},
          {{.kind = S::Swap, .a = 2, .b = 7, .retitle = true, .noIds = true},
           {.kind = S::Split, .a = 10},
           {.kind = S::RoundTrip}}}},
        {"files traded: own IDs renamed, A sets apart Two's row that B renumbered, B imports A's file back; B's own "
         "file brings each record's IDs in their order",
         {{.size = 2, .ids = ChainSetup::Own, .oneCast = false, .pool = true, .collections = 3, .first = 6},
          {{.kind = S::RenameIds, .to = 7},
           {.kind = S::UserRenumber, .a = 7, .b = 3, .in = 1},
           {.kind = S::Trade, .from = 1, .noRecords = true},
           {.kind = S::Trade, .in = 1},
           {.kind = S::RoundTrip, .in = 1}}}},
        {"own file: a revision without IDs sets One apart under a new title and number, the next gives One's own ID "
         "there; the new collection reads every record's IDs",
         {{.size = 3, .ids = ChainSetup::Own, .oneCast = false, .noCast = true},
          {{.kind = S::Renumber, .a = 15, .b = 14, .retitle = true, .noIds = true},
           {.kind = S::Renumber, .a = 1, .b = 14},
           {.kind = S::RoundTrip}}}},
        {"files traded: a revision without IDs sets Two apart under a new title and number, the next gives Two's own "
         "ID there; A's two files set Two apart twice in B, where one row keeps the ID, so B's own file keeps it",
         {{.size = 2, .ids = ChainSetup::Own, .oneCast = false, .collections = 3, .noCast = true},
          {{.kind = S::Renumber, .a = 15, .b = 14, .retitle = true, .noIds = true, .to = 7},
           {.kind = S::Renumber, .a = 1, .b = 14, .to = 7},
           {.kind = S::Trade},
           {.kind = S::Trade, .in = 1, .noRecords = true},
           {.kind = S::RoundTrip, .in = 1}}}},
    };
    list.insert(list.end(), more.begin(), more.end());
    return list;
  }();
  return chains;
}

QString ChainCode(const Chain& whole) {
  const Chain chain = plainChain(whole);
  const ChainSetup& s = chain.setup;
  const ChainSetup d;
  QStringList setup;
  if (s.size != d.size) setup << ".size = " + QString::number(s.size);
  if (s.specials != d.specials) setup << ".specials = " + QString::number(s.specials);
  if (s.ids != d.ids) setup << QString(".ids = ChainSetup::") + kIdNames[s.ids];
  if (s.ids == ChainSetup::MixedOwn || s.ids == ChainSetup::MixedBuilt)
    setup << ".withId = 0x" + QString::number(s.withId, 16) + "u";
  if (s.oneCast != d.oneCast) setup << ".oneCast = false";
  if (s.pool != d.pool) setup << ".pool = true";
  if (s.collections != d.collections) setup << ".collections = " + QString::number(s.collections);
  if (s.first != d.first) setup << ".first = " + QString::number(s.first);
  if (s.noCast) setup << ".noCast = true";
  if (s.late) setup << ".late = true";
  if (s.parts) setup << ".parts = true";
  QStringList steps;
  for (const ChainStep& step : chain.steps) {
    const ChainStep x;
    QStringList f{QString(".kind = S::") + kStepNames[step.kind]};
    auto add = [&](bool differs, const QString& text) {
      if (differs) f << text;
    };
    add(step.a != x.a, ".a = " + QString::number(step.a));
    add(step.b != x.b, ".b = " + QString::number(step.b));
    add(step.mask != x.mask, ".mask = " + QString::number(step.mask));
    add(step.locked, ".locked = true");
    add(step.retitle, ".retitle = true");
    add(step.guest, ".guest = true");
    add(step.noIds, ".noIds = true");
    add(step.title != x.title, QString(".title = S::") + kTitleNames[step.title]);
    add(step.to != x.to, ".to = " + QString::number(step.to));
    add(step.in != x.in, ".in = " + QString::number(step.in));
    add(step.from != x.from, ".from = " + QString::number(step.from));
    add(step.allInfo, ".allInfo = true");
    add(step.saved, ".saved = true");
    add(step.noRecords, ".noRecords = true");
    add(step.oneSeason, ".oneSeason = true");
    steps << "{" + f.join(", ") + "}";
  }
  return "{{" + setup.join(", ") + "},\n {" + steps.join(",\n  ") + "}}";
}

QString FaultKind(const QString& fault) {
  QString k = fault.section('\n', 0, 0).section("; ", 0, 0);
  k.remove(QRegularExpression("^in [ABC], "));
  k.replace(QRegularExpression("\\b(Key_Ser\\w*|tt\\d+u\\d+)"), "<id>");
  k.replace(QRegularExpression("\"[^\"]*\""), "<title>");
  k.replace(QRegularExpression("\\b(One|Two|Three|Four|Five|Six|Seven|Eight|Nine|Ten|Eleven|Twelve|Pilot|New\\d+|"
                               "Half\\d+|Extra\\d+|Sequel\\d+|Late)\\b"),
            "<episode>");
  k.replace(QRegularExpression("\\d+"), "<n>");
  return k;
}

QString ChainFamily(const Chain& chain, const QString& fault) {
  const char* ids[] = {"own IDs", "built IDs", "no IDs", "own IDs for some", "built IDs for some"};
  QStringList steps;
  for (const ChainStep& step : chain.steps) {
    // A revision without IDs and a file without records are kinds of their own.
    const QString kind = QString(kStepNames[step.kind]) + (step.noIds ? " without IDs" : "") +
                         (step.noRecords ? " without records" : "") + (step.oneSeason ? " of one season" : "");
    if (!steps.contains(kind)) steps << kind;
  }
  return FaultKind(fault) + " (" + ids[chain.setup.ids] + (chain.setup.parts ? ", a two-part" : "") +
         (chain.setup.noCast ? ", no cast" : chain.setup.oneCast ? ", one cast" : ", a cast each") +
         (chain.setup.collections > 1 ? ", three collections" : "") +
         (steps.isEmpty() ? QString() : "; " + steps.join(", ")) + ")";
}

Chain ShrinkChain(const Chain& chain, const std::function<bool(const Chain&)>& fails) {
  Chain best = plainChain(chain);
  if (!fails(best)) best = chain;
  int tries = 0;
  auto accept = [&](const Chain& candidate) {
    if (++tries > 600 || !fails(candidate)) return false;
    best = candidate;
    return true;
  };
  for (bool shrunk = true; shrunk;) {
    shrunk = false;
    for (size_t i = best.steps.size(); i-- > 0;) {
      Chain c = best;
      c.steps.erase(c.steps.begin() + std::ptrdiff_t(i));
      shrunk = accept(c) || shrunk;
    }
    if (best.setup.collections > 1) {
      Chain c = best;
      c.setup.collections = 1;
      c.setup.first = 1;
      for (ChainStep& s : c.steps) s.to = s.to ? 1 : 0;
      shrunk = accept(c) || shrunk;
    }
    while (best.setup.size > 2 && !best.setup.late) {
      Chain c = best;
      --c.setup.size;
      if (!accept(c)) break;
      shrunk = true;
    }
    if (best.setup.ids == ChainSetup::MixedOwn || best.setup.ids == ChainSetup::MixedBuilt) {
      for (const ChainSetup::Ids ids :
           {best.setup.ids == ChainSetup::MixedOwn ? ChainSetup::Own : ChainSetup::Built, ChainSetup::None}) {
        Chain c = best;
        c.setup.ids = ids;
        if (accept(c)) {
          shrunk = true;
          break;
        }
      }
    }
    if (best.setup.specials) {
      Chain c = best;
      c.setup.specials = 0;
      shrunk = accept(c) || shrunk;
    }
    if (best.setup.late) {
      Chain c = best;
      c.setup.late = false;
      shrunk = accept(c) || shrunk;
    }
    if (best.setup.parts) {
      Chain c = best;
      c.setup.parts = false;
      shrunk = accept(c) || shrunk;
    }
    // Each flag of a step cleared, and its new titles named.
    for (size_t i = 0; i < best.steps.size(); ++i) {
      for (bool ChainStep::*flag : {&ChainStep::guest, &ChainStep::retitle, &ChainStep::locked, &ChainStep::saved,
                                    &ChainStep::allInfo, &ChainStep::noIds, &ChainStep::noRecords,
                                    &ChainStep::oneSeason}) {
        if (!(best.steps[i].*flag)) continue;
        Chain c = best;
        c.steps[i].*flag = false;
        shrunk = accept(c) || shrunk;
      }
      if (best.steps[i].title != ChainStep::Named) {
        Chain c = best;
        c.steps[i].title = ChainStep::Named;
        shrunk = accept(c) || shrunk;
      }
    }
  }
  return best;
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

RevisionChain::RevisionChain(const ChainSetup& setup, Import importOnce, QString folder)
    : setup_(setup), importOnce_(std::move(importOnce)), folder_(std::move(folder)) {
  facts_ = std::make_unique<ChainFacts>();
  source_ = std::make_unique<ChainSource>(setup_, *facts_);
  oracle_ = std::make_unique<ChainOracle>(*facts_);
  for (int i = 0; i < std::clamp(setup_.collections, 1, 3); ++i) {
    auto c = std::make_unique<ChainCollection>();
    c->name = kCollectionNames[i];
    if (i) {
      c->db = Database::openMemory();
      CreateSchema(*c->db);
    }
    collections_.push_back(std::move(c));
  }
  open_ = collections_.front().get();
}

RevisionChain::~RevisionChain() { use(*collections_.front()); }

void RevisionChain::use(ChainCollection& c) {
  if (open_ == &c) return;
  open_->db = std::move(CurrentDatabase);
  CurrentDatabase = std::move(c.db);
  open_ = &c;
}

QString RevisionChain::run(const std::vector<ChainStep>& steps) {
  trail_ = {setupWords(setup_)};
  auto failed = [this](const QString& what) { return what + "\n  chain: " + trail_.join("\n         "); };
  const bool several = collections_.size() > 1;
  auto into = [&](unsigned mask) {
    QStringList names;
    for (size_t i = 0; i < collections_.size(); ++i)
      if (mask >> i & 1u) names << collections_[i]->name;
    return several ? " (into " + (names.isEmpty() ? QString("none") : names.join(", ")) + ")" : QString();
  };
  trail_ << "1: the first revision" + into(setup_.first);
  for (size_t i = 0; i < collections_.size(); ++i)
    if (setup_.first >> i & 1u)
      if (QString fault = importRevision(*collections_[i]); !fault.isEmpty()) return failed(fault);
  int stepNo = 1;
  for (const ChainStep& s : steps)
    if (QString fault = step(s, ++stepNo); !fault.isEmpty()) return failed(fault);
  // Every collection meets the last revision.
  QStringList late;
  for (const auto& c : collections_)
    if (!c->current) late << c->name;
  if (!late.isEmpty())
    trail_ << "at the end the last revision" + (several ? " (into " + late.join(", ") + ")" : QString());
  for (const auto& c : collections_)
    if (!c->current)
      if (QString fault = importRevision(*c); !fault.isEmpty()) return failed(fault);
  use(*collections_.front());
  return QString();
}

QString RevisionChain::step(const ChainStep& s, int stepNo) {
  const size_t n = collections_.size();
  const bool several = n > 1;
  auto collection = [&](int i) -> ChainCollection& { return *collections_[size_t(i) % n]; };
  const QString at = QString::number(stepNo) + ": ";
  if (isRevision(s.kind)) {
    QString what = source_->apply(s, stepNo);
    QStringList names;
    for (size_t i = 0; i < n; ++i)
      if (s.to >> i & 1u) names << collections_[i]->name;
    if (several)
      what += " (into " + (names.isEmpty() ? QString("none") : names.join(", ")) + ")";
    else if (names.isEmpty())
      what += " (not imported)";
    trail_ << at + what;
    for (size_t i = 0; i < n; ++i)
      if (s.to >> i & 1u)
        if (QString fault = importRevision(*collections_[i]); !fault.isEmpty()) return fault;
    return QString();
  }
  if (s.kind == ChainStep::Save || s.kind == ChainStep::Trade) {
    // Another collection than `from` imports: the next one where both are the same.
    // Alone, a collection imports the copy it kept of its own file.
    const size_t fromAt = size_t(s.from) % n, inAt = size_t(s.in) % n;
    ChainCollection& from = *collections_[fromAt];
    ChainCollection& in = *collections_[inAt == fromAt ? (inAt + 1) % n : inAt];
    const QString form =
        QString(s.allInfo ? " with all info" : "") + (s.noRecords ? " as an earlier build wrote it" : "");
    if (s.kind == ChainStep::Save || (&from == &in && from.saved.isEmpty())) {
      from.saved = ownFile(from, s.allInfo);
      if (s.noRecords) from.saved = withoutRecords(from.saved);
      trail_ << at + from.name + " writes its own file" + form + " and keeps it";
      return QString();
    }
    const bool old = (s.saved || &from == &in) && !from.saved.isEmpty();
    QString text = restamp(old ? from.saved : ownFile(from, s.allInfo));
    if (s.noRecords) text = withoutRecords(text);
    trail_ << at + in.name + " imports " +
                  (old ? "the copy " + from.name + " kept of its own file" +
                             (s.noRecords ? QString(" as an earlier build wrote it") : QString())
                       : from.name + "'s own file" + form);
    in.current = false;
    if (QString fault = importText(in, text, false); !fault.isEmpty()) return fault;
    return QString();
  }
  ChainCollection& c = collection(s.in);
  use(c);
  c.current = false;
  QString what = userStep(c, s, stepNo);
  trail_ << at + (several ? "in " + c.name + ", " : QString()) + what;
  if (s.kind == ChainStep::RoundTrip) return roundTrip();
  if (s.kind == ChainStep::DumpRestore) return dumpRestore();
  return QString();
}

QString RevisionChain::userStep(ChainCollection& c, const ChainStep& s, int stepNo) {
  Database& db = *CurrentDatabase;
  switch (s.kind) {
    case ChainStep::RemoveSeries:
      RemoveWholeSeries("Key_Ser");
      oracle_->forget(c);
      c.marked.clear();
      return "the user removes the series";
    case ChainStep::DeleteAllTV:
      ClearAllTVData();
      oracle_->forget(c);
      return "the user deletes all TV data";
    case ChainStep::RoundTrip:
      return "the collection's own file goes into a collection without the series";
    case ChainStep::DumpRestore:
      return "the collection goes through its dump";
    default:
      break;
  }
  QStringList ids, numbered;
  for (Recordset rs = db.openRecordset("SELECT EpisodeID, EpisodeNo FROM Episodes ORDER BY EpisodeID"); !rs.eof();
       rs.moveNext()) {
    ids << rs.text("EpisodeID");
    if (!rs.text("EpisodeNo").isEmpty()) numbered << rs.text("EpisodeID");
  }
  const QString lock = s.locked ? QString(", locked") : QString();
  if (s.kind == ChainStep::DeleteRow) {
    if (ids.isEmpty()) return "the user finds no row to remove";
    const QString id = ids[s.a % ids.size()];
    DeleteEpisode(id);
    oracle_->forget(c);
    return "the user removes row " + id;
  }
  if (s.kind == ChainStep::UserRetitle) {
    if (ids.isEmpty()) return "the user finds no row to retitle";
    const QString id = ids[s.a % ids.size()];
    const QStringList crew = ChildValues(db, ChildList::EpisodeCrew, id, "Name");
    const QString who = crew.value(0).mid(5);
    const QString title = who + " u" + QString::number(stepNo);
    facts_->titles[who].insert(title);
    db.executeChecked("UPDATE Episodes SET EpisodeTitle = ? WHERE EpisodeID = ?", {title, id});
    if (s.locked) db.executeChecked("INSERT OR IGNORE INTO Locks (ProfileID, LockName) VALUES (?, 'Title')", {id});
    return "the user retitles row " + id + lock;
  }
  auto lockNumber = [&](const QString& id) {
    if (s.locked)
      db.executeChecked("INSERT OR IGNORE INTO Locks (ProfileID, LockName) VALUES (?, 'EpisodeNumber')", {id});
  };
  if (s.kind == ChainStep::UserRenumber) {
    if (numbered.isEmpty()) return "the user finds no numbered row";
    const QString id = numbered[s.a % numbered.size()];
    QList<int> used, free;
    for (Recordset rs = db.openRecordset("SELECT EpisodeNo FROM Episodes"); !rs.eof(); rs.moveNext())
      used << rs.text(0).toInt();
    const int top = used.isEmpty() ? 0 : *std::max_element(used.begin(), used.end());
    for (int number = 1; number <= top + 3; ++number)
      if (!used.contains(number)) free << number;
    const QString number = QString::number(free[s.b % free.size()]);
    db.executeChecked("UPDATE Episodes SET EpisodeNo = ? WHERE EpisodeID = ?", {number, id});
    lockNumber(id);
    return "the user gives row " + id + " number " + number + lock;
  }
  if (numbered.size() < 2) return "the user finds no two numbered rows";
  const QString a = numbered[s.a % numbered.size()];
  QString b = numbered[s.b % numbered.size()];
  if (b == a) b = numbered[(s.a + 1) % numbered.size()];
  const QVariant numberA = db.scalar("SELECT EpisodeNo FROM Episodes WHERE EpisodeID = ?", {a});
  const QVariant numberB = db.scalar("SELECT EpisodeNo FROM Episodes WHERE EpisodeID = ?", {b});
  db.executeChecked("UPDATE Episodes SET EpisodeNo = ? WHERE EpisodeID = ?", {numberB, a});
  db.executeChecked("UPDATE Episodes SET EpisodeNo = ? WHERE EpisodeID = ?", {numberA, b});
  lockNumber(a);
  lockNumber(b);
  return "the user swaps the numbers of rows " + a + " and " + b + lock;
}

QString RevisionChain::importRevision(ChainCollection& c) {
  c.current = true;
  return importText(c, source_->text(++imports_ * kStampStep), true);
}

// A file of a collection carries the running times of that collection's
// rows: each episode gets one of this import instead.
QString RevisionChain::restamp(const QString& text) {
  static const QRegularExpression runs("<RunningTime>[^<]*</RunningTime>");
  const int stamp = ++imports_ * kStampStep;
  QString out;
  qsizetype from = 0;
  int k = 0;
  for (auto it = runs.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += text.mid(from, m.capturedStart() - from) + "<RunningTime>" + QString::number(stamp + k++) + "</RunningTime>";
    from = m.capturedEnd();
  }
  return out + text.mid(from);
}

// With TRV_DEBUG_TEXT set, what a failing import read: each episode of the
// text as the import compares it, and what the check keeps of each row.
static void printText(const QString& text) {
  for (const TextEpisode& e : AsCarried(TextEpisodes(text)))
    fprintf(stderr, "  TEXT %s id=%s src=%s more=%s %s/%s [%s] cast=%s\n", qPrintable(e.who), qPrintable(e.id),
            qPrintable(e.source), qPrintable(e.more.join(",")), qPrintable(e.season), qPrintable(e.number),
            qPrintable(e.title), qPrintable(e.cast.join(",")));
}

void RevisionChain::debugText(const ChainCollection& c, const QString& text) const {
  if (!qEnvironmentVariableIsSet("TRV_DEBUG_TEXT")) return;
  printText(text);
  for (const auto& [k, rec] : c.said.asKeyValueRange())
    fprintf(stderr, "  SAID %s: %s/%s [%s] ids=%s given=%s\n", qPrintable(k), qPrintable(rec.season),
            qPrintable(rec.number), qPrintable(rec.title), qPrintable(QStringList(rec.ids.values()).join(",")),
            qPrintable(QStringList(rec.given.values()).join(",")));
}

QString RevisionChain::importText(ChainCollection& c, const QString& text, bool revision) {
  use(c);
  Database& db = *CurrentDatabase;
  const QString where = collections_.size() > 1 ? "in " + c.name + ", " : QString();
  const ChainRows before = ReadChainRows(db);
  // With TRV_DEBUG_IMPORT set, the rows and records before each import and its text.
  if (qEnvironmentVariableIsSet("TRV_DEBUG_IMPORT")) {
    fprintf(stderr, "IMPORT into %s\n", qPrintable(c.name));
    for (const QString& l : SeriesRows(db))
      if (l.startsWith("Episodes") || l.startsWith("MetaInfo")) fprintf(stderr, "  DB %s\n", qPrintable(l));
    printText(text);
  }
  std::optional<XmlDocument> doc;
  auto once = [&](bool again) -> QString {
    if (revision) return importOnce_(text, again);
    QString reason;
    if (!doc) doc = XMLParse(text, &reason);
    if (!doc) return "the file cannot be read: " + reason;
    for (const XmlNode* s : doc->root->childElements("Series"))
      if (!ImportTVSeries(*s, false, &reason)) return reason;
    return QString();
  };
  if (QString why = once(false); !why.isEmpty()) return where + "the import failed: " + why;
  const QStringList first = SeriesRows(db);
  if (QString why = once(true); !why.isEmpty()) return where + "the second import failed: " + why;
  const QStringList second = SeriesRows(db);
  if (first != second) {
    debugText(c, text);
    QStringList changed;
    for (const QString& row : first)
      if (!second.contains(row)) changed << "- " + row;
    for (const QString& row : second)
      if (!first.contains(row)) changed << "+ " + row;
    return where + "the same text imported again changed\n  " + changed.join("\n  ");
  }
  markNewRows(c);
  const std::vector<TextEpisode> episodes = TextEpisodes(text);
  // A collection's own file gives an episode the title its row has there,
  // which may be the title of the row's episode before (ChainOracle.cpp).
  for (const TextEpisode& e : episodes)
    if (facts_->titles.contains(e.who)) facts_->titles[e.who].insert(e.title);
  const QString fault = oracle_->check(c, episodes, before);
  if (!fault.isEmpty()) debugText(c, text);
  return fault.isEmpty() ? fault : where + fault;
}

QString RevisionChain::ownFile(ChainCollection& c, bool allInfo) {
  use(c);
  QString reason;
  const QString file = folder_ + "own" + c.name + ".xml";
  if (!ExportTVSeries(file, allInfo, {"Key_Ser"}, &reason)) return QString();
  return QString::fromUtf8(readBytes(file));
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
  QList<DbParams> discs, locks, left;
  for (Recordset rs = db.openRecordset("SELECT * FROM Profile2Episodes"); !rs.eof(); rs.moveNext())
    discs << DbParams{rs.value(0), rs.value(1)};
  // What "Delete all TV data" left beside the discs and locks stays with them.
  for (Recordset rs = db.openRecordset("SELECT ProfileID, InfoName, InfoValue FROM MetaInfo WHERE ProfileID NOT IN "
                                       "(SELECT EpisodeID FROM Episodes)");
       !rs.eof(); rs.moveNext())
    left << DbParams{rs.value(0), rs.value(1), rs.value(2)};
  for (Recordset rs = db.openRecordset("SELECT * FROM Locks"); !rs.eof(); rs.moveNext())
    locks << DbParams{rs.value(0), rs.value(1)};
  RemoveSeriesRows(db);
  QString error;
  const std::optional<XmlDocument> doc = XMLParse(QString::fromUtf8(readBytes(ownFile)), &error);
  if (!doc) return "the own file cannot be read: " + error;
  for (const XmlNode* s : doc->root->childElements("Series"))
    if (!ImportTVSeries(*s, false, &reason)) return "the own file cannot be imported: " + reason;
  for (const DbParams& row : discs) db.executeChecked("INSERT OR IGNORE INTO Profile2Episodes VALUES (?, ?)", row);
  for (const DbParams& row : locks) db.executeChecked("INSERT OR IGNORE INTO Locks VALUES (?, ?)", row);
  for (const DbParams& row : left)
    db.executeChecked("INSERT OR IGNORE INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES (?, ?, ?)", row);
  const QStringList after = SeriesRows(db);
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

void RevisionChain::markNewRows(ChainCollection& c) {
  Database& db = *CurrentDatabase;
  for (const ChainRow& r : ReadChainRows(db)) {
    if (!r.note.isEmpty() || c.marked.contains(r.who) || !facts_->titles.contains(r.who)) continue;
    c.marked.insert(r.who);
    db.executeChecked("UPDATE Episodes SET Notes = ? WHERE EpisodeID = ?",
                      {"Note of " + r.who + " in " + c.name, r.id});
    db.executeChecked("INSERT OR IGNORE INTO Profile2Episodes (ProfileID, EpisodeID) VALUES (?, ?)",
                      {"Disc " + r.who + " in " + c.name, r.id});
  }
}
