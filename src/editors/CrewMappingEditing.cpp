/*
 * Turns the stored text of the crew role mapping into an editable tree of categories and back, and
 * works out where added or dragged nodes go. The text is parsed into a tree, which the drop
 * function changes in place, and saving writes the rebuilt text before the program takes it over.
 * Places are plain indexes, so one taken before a change may point at another node after it.
 */
#include "editors/CrewMappingEditing.h"

#include "database/CrewMapping.h"
#include "database/DbInfo.h"

CrewMappingTree ParseCrewMappingTree(const QString& text) {
  CrewMappingTree tree;
  for (const QString& entry : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
    const int eq = entry.indexOf(QLatin1Char('='));
    // Covers a missing "=" (-1), an empty role (0) and an empty category ("=" at the end). Only
    // the first "=" splits, so a later one stays in the category.
    if (eq <= 0 || eq == entry.size() - 1) continue;
    const QString role = entry.left(eq);
    const QString category = entry.mid(eq + 1);
    // Entries of one category need not be adjacent: "a=X|b=Y|c=X" gives X with a and c, then Y
    // with b.
    int i = FindCrewCategory(tree, category);
    if (i < 0) {
      tree.push_back({category, {}});
      i = int(tree.size()) - 1;
    }
    tree[size_t(i)].roles << role;
  }
  return tree;
}

QString BuildCrewMappingText(const CrewMappingTree& tree) {
  QStringList entries;
  for (const CrewMappingCategory& c : tree)
    for (const QString& role : c.roles) entries << role + QLatin1Char('=') + c.name;
  return entries.join(QLatin1Char('|'));
}

int NewCategoryIndex(const CrewMappingTree& tree, int selectedCategory, bool roleSelected) {
  if (selectedCategory < 0 || selectedCategory >= int(tree.size())) return int(tree.size());
  return roleSelected ? selectedCategory + 1 : selectedCategory;
}

bool IsStorableCrewName(const QString& name) {
  return !name.contains(QLatin1Char('=')) && !name.contains(QLatin1Char('|'));
}

int FindCrewCategory(const CrewMappingTree& tree, const QString& name) {
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].name == name) return int(i);
  return -1;
}

CrewNodeRef DropCrewNode(CrewMappingTree& tree, CrewNodeRef dragged, CrewNodeRef target) {
  const auto inTree = [&](CrewNodeRef r) {
    if (r.category < 0 || r.category >= int(tree.size())) return false;
    return r.role < 0 || r.role < int(tree[size_t(r.category)].roles.size());
  };
  if (!inTree(dragged) || !inTree(target)) return {};
  if (dragged.category == target.category && dragged.role == target.role) return {};
  if (dragged.isRole()) {
    const QString role = tree[size_t(dragged.category)].roles.takeAt(dragged.role);
    QStringList& into = tree[size_t(target.category)].roles;
    int at = into.size();
    if (target.isRole()) {
      // With roles A, B, C, dropping A onto C starts at 3; A has already been taken out, so 2 is
      // the right place and the result is B, C, A.
      at = target.role + 1;
      // The dragged role stood before the target in the same category.
      if (dragged.category == target.category && dragged.role < target.role) --at;
    }
    into.insert(at, role);
    return {target.category, at};
  }
  // A category goes before the target's category, with its roles.
  if (dragged.category == target.category) return {};
  CrewMappingCategory moved = tree[size_t(dragged.category)];
  tree.erase(tree.begin() + dragged.category);
  int at = target.category;
  // Erasing an earlier category moves the target down by one: category 0 dropped onto 2 goes in at
  // 1.
  if (dragged.category < target.category) --at;
  tree.insert(tree.begin() + at, moved);
  return {at, -1};
}

void SaveCrewMappingTree(const CrewMappingTree& tree) {
  const QString text = BuildCrewMappingText(tree);
  WriteDbInfo(QStringLiteral("CrewMapping"), text, QStringLiteral("Crew role mapping table for crew tree"));
  ParseCrewMapping(text);
}
