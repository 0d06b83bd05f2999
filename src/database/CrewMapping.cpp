/*
 * Sorts crew roles into categories by means of two global maps: the open database's own mapping
 * and a fixed standard set. Loading refills both, storing the built-in text first when the
 * database has none, and parses the text into the database's map. A lookup then needs both maps:
 * the first turns the role into a category, the second decides whether that category is a known
 * one. Whatever fails either step ends as "Other".
 */
#include "database/CrewMapping.h"

#include "core/Trace.h"
#include "database/DbInfo.h"

// The hash holds positions in items_, not the values themselves. Entries are only appended or
// cleared as a whole, so a stored position stays valid.
QString CrewCategoryMap::value(const QString& role, const QString& def) const {
  auto it = index_.constFind(role);
  return it == index_.constEnd() ? def : items_[*it].second;
}

bool CrewCategoryMap::add(const QString& role, const QString& category) {
  if (index_.contains(role)) return false;
  // The size before the append is the new entry's position, so this must come before emplace_back.
  index_.insert(role, static_cast<int>(items_.size()));
  items_.emplace_back(role, category);
  return true;
}

// Both containers must be emptied together, or the index would point to entries that are gone.
void CrewCategoryMap::clear() {
  items_.clear();
  index_.clear();
}

QStringList CrewCategoryMap::roles() const {
  QStringList r;
  for (const auto& p : items_) r << p.first;
  return r;
}

QStringList CrewCategoryMap::categories() const {
  QStringList r;
  for (const auto& p : items_)
    if (!r.contains(p.second)) r << p.second;
  return r;
}

namespace {

// The categories here are also the list of accepted ones for GetCrewCategory: a new category added
// only to the mapping below would come out as "Other".
const char* const kDefaultRoles[][2] = {
    {"Director", "Direction"},
    {"Original Material By", "Writing"},
    {"Screenwriter", "Writing"},
    {"Writer", "Writing"},
    {"Original Characters By", "Writing"},
    {"Created By", "Writing"},
    {"Story By", "Writing"},
    {"Producer", "Production"},
    {"Executive Producer", "Production"},
    {"Director of Photography", "Cinematography"},
    {"Cinematographer", "Cinematography"},
    {"Film Editor", "Film Editing"},
    {"Composer", "Music"},
    {"Song Writer", "Music"},
    {"Theme By", "Music"},
    {"Sound", "Sound"},
    {"Sound Designer", "Sound"},
    {"Supervising Sound Editor", "Sound"},
    {"Sound Editor", "Sound"},
    {"Sound Re-Recording Mixer", "Sound"},
    {"Production Sound Mixer", "Sound"},
    {"Production Designer", "Art"},
    {"Art Director", "Art"},
    {"Costume Designer", "Art"},
    {"Make-up Artist", "Art"},
    {"Visual Effects", "Art"},
    {"Make-up Effects", "Art"},
    {"Creature Design", "Art"},
};

// Becomes the "Role=Category|..." text, so no entry may contain "=" or "|".
const char* const kDefaultMapping[][2] = {
    {"Director", "Direction"},
    {"Original Material By", "Writing"},
    {"Screenwriter", "Writing"},
    {"Writer", "Writing"},
    {"Original Characters By", "Writing"},
    {"Created By", "Writing"},
    {"Story By", "Writing"},
    {"Executive Story Editor", "Writing"},
    {"Story Editor", "Writing"},
    {"Producer", "Production"},
    {"Executive Producer", "Production"},
    {"Line Producer", "Production"},
    {"Co-Producer", "Production"},
    {"Director of Photography", "Cinematography"},
    {"Cinematographer", "Cinematography"},
    {"Supervising Film Editor", "Film Editing"},
    {"Film Editor", "Film Editing"},
    {"Composer", "Music"},
    {"Song Writer", "Music"},
    {"Theme By", "Music"},
    {"Supervising Music Editor", "Music"},
    {"Music Editor", "Music"},
    {"Sound", "Sound"},
    {"Sound Director", "Sound"},
    {"Sound Supervisor", "Sound"},
    {"Supervising Sound Editor", "Sound"},
    {"Sound Editor", "Sound"},
    {"Dubbing Editor", "Sound"},
    {"Supervising Dialogue Editor", "Sound"},
    {"Dialogue Editor", "Sound"},
    {"Supervising ADR Editor", "Sound"},
    {"ADR Editor", "Sound"},
    {"Supervising Foley Editor", "Sound"},
    {"Foley Editor", "Sound"},
    {"Footsteps Editor", "Sound"},
    {"Supervising Sound Effects Editor", "Sound"},
    {"Sound Effects Edtior", "Sound"},
    {"Sound Design", "Sound"},
    {"Sound Designer", "Sound"},
    {"Sound Re-Recording Mixer", "Sound"},
    {"Sound Mixer", "Sound"},
    {"Dubbing Mixer", "Sound"},
    {"Production Sound Mixer", "Sound"},
    {"Location Sound", "Sound"},
    {"Sound Recordist", "Sound"},
    {"Production Designer", "Art"},
    {"Supervising Art Director", "Art"},
    {"Art Director", "Art"},
    {"Set Decorator", "Art"},
    {"Costume Designer", "Art"},
    {"Make-up Artist", "Art"},
    {"Make-up Effects", "Art"},
    {"Creature Design", "Art"},
    {"Visual Effects Supervisor", "Art"},
    {"Visual Effects", "Art"},
};

void fillDefaults() {
  DefaultCrewCategories.clear();
  for (const auto& p : kDefaultRoles) DefaultCrewCategories.add(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
}

}  // namespace

// The text is joined once, on the first call; the reference stays valid afterwards because the
// string is static.
const QString& DefaultCrewMappingText() {
  static const QString text = [] {
    QStringList pairs;
    for (const auto& p : kDefaultMapping) pairs << QString::fromLatin1(p[0]) + '=' + QString::fromLatin1(p[1]);
    return pairs.join('|');
  }();
  return text;
}

void ParseCrewMapping(const QString& mappingText) {
  CrewCategories.clear();
  // Splitting an empty text would still give one empty entry, which would be traced as malformed.
  if (mappingText.isEmpty()) return;
  for (const QString& entry : mappingText.split('|')) {
    const int eq = entry.indexOf('=');
    // A missing "=" is treated like an empty role, so one check below catches both.
    const QString role = eq < 0 ? QString() : entry.left(eq).trimmed();
    if (role.isEmpty()) {
      // An empty entry or one without "=" (a role with "|" in it can leave one): skip it.
      TraceLog(QStringLiteral("ParseCrewMapping: skipped malformed entry '%1'").arg(entry), TraceLevel::Error);
      continue;
    }
    // The category ends at a second "=": in "Director=Direction=x" the signs stand at 8 and 18, so
    // nine characters from 9 on give "Direction". An empty category, as in "Director=", is kept.
    const int next = entry.indexOf('=', eq + 1);
    const QString category = (next < 0 ? entry.mid(eq + 1) : entry.mid(eq + 1, next - eq - 1)).trimmed();
    CrewCategories.add(role, category);
  }
}

// Reading replaces what an earlier database left in the map. A missing entry and an empty one look
// the same here, and both bring back the built-in text.
void LoadCrewMapping() {
  CrewCategories.clear();
  fillDefaults();
  QString text = ReadDbInfo(QStringLiteral("CrewMapping"), QString());
  if (text.isEmpty()) {
    text = DefaultCrewMappingText();
    // Storing the text is optional: if the write throws, parsing still goes on with the text in
    // memory.
    try {
      WriteDbInfo(QStringLiteral("CrewMapping"), text, QStringLiteral("Crew role mapping table for crew tree"));
    } catch (...) {
      // The built-in mapping is used all the same.
    }
  }
  ParseCrewMapping(text);
}

QString GetCrewCategory(const QString& role) {
  // Covers a call before LoadCrewMapping. Only the standard set is filled here; with
  // CrewCategories still empty, the role gives "Other".
  if (DefaultCrewCategories.isEmpty()) fillDefaults();
  auto mapped = CrewCategories.value(role);
  if (!CrewCategories.contains(role)) return QStringLiteral("Other");
  // The comparison counts case. A role mapped to "Music" returns "Music", while one mapped to
  // "music" or to a category of the user's own falls through to "Other".
  for (const auto& p : DefaultCrewCategories.items())
    if (p.second == mapped) return p.second;
  return QStringLiteral("Other");
}
