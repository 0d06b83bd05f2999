#pragma once
// The crew role mapping as the mapping editor holds it: categories in order,
// each with its roles in order. Parsed from and written to the stored text
// ("role=category" entries joined by "|").
#include <QString>
#include <QStringList>
#include <vector>

struct CrewMappingCategory {
  QString name;
  QStringList roles;
};
using CrewMappingTree = std::vector<CrewMappingCategory>;

// Categories in the order the entries first name them, roles in entry order.
// Entries without "=" or with an empty role or category are skipped.
CrewMappingTree ParseCrewMappingTree(const QString& text);
// The stored text in tree order; categories without roles are left out.
QString BuildCrewMappingText(const CrewMappingTree& tree);

// Where Add Category puts a new category: before the selected category, after
// the category of the selected role, at the end without a selection.
// selectedCategory -1 for none.
int NewCategoryIndex(const CrewMappingTree& tree, int selectedCategory, bool roleSelected);
// A name the stored text can hold: neither "=" nor "|" in it.
bool IsStorableCrewName(const QString& name);
// The category index of an exact (case-sensitive) name, -1 for none.
int FindCrewCategory(const CrewMappingTree& tree, const QString& name);

// A place in the tree: a category (role -1) or one of its roles.
struct CrewNodeRef {
  int category = -1;
  int role = -1;
  bool isRole() const { return role >= 0; }
  bool valid() const { return category >= 0; }
};
// Applies a drop of dragged onto target inside the tree; returns the dropped
// node's new place (invalid when nothing happened). A role onto a role lands
// right after it; a role onto a category becomes its last role; a category
// onto a role or a category goes before the (role's) category with its roles.
CrewNodeRef DropCrewNode(CrewMappingTree& tree, CrewNodeRef dragged, CrewNodeRef target);

// Stores the tree as the mapping ("CrewMapping" in DbInfo) and makes it the
// program's crew categories once stored. Raises DbError with both unchanged
// when the write fails.
void SaveCrewMappingTree(const CrewMappingTree& tree);
