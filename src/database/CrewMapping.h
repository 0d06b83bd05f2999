#pragma once
// Crew roles and their categories. DefaultCrewCategories holds the 28
// standard roles; CrewCategories the open database's mapping, read from the
// DbInfo text "CrewMapping" ("Role=Category" pairs joined by "|").
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// A dictionary from role to category: keys compare with case, entries keep
// their insertion order.
class CrewCategoryMap {
 public:
  bool contains(const QString& role) const { return index_.contains(role); }
  QString value(const QString& role, const QString& def = QString()) const;
  // Adds the pair unless the role is already there; false when it was.
  bool add(const QString& role, const QString& category);
  void clear();
  int size() const { return static_cast<int>(items_.size()); }
  bool isEmpty() const { return items_.empty(); }
  const std::vector<std::pair<QString, QString>>& items() const { return items_; }
  QStringList roles() const;
  // Distinct categories in the order of their first appearance.
  QStringList categories() const;

 private:
  std::vector<std::pair<QString, QString>> items_;
  QHash<QString, int> index_;
};

inline CrewCategoryMap CrewCategories;
inline CrewCategoryMap DefaultCrewCategories;

// The built-in mapping text of 55 pairs.
const QString& DefaultCrewMappingText();
// Fills DefaultCrewCategories with the 28 standard roles and CrewCategories
// from DbInfo "CrewMapping", writing the built-in text there first when the
// entry is missing or empty.
void LoadCrewMapping();
// Empties CrewCategories and fills it from the text; the first pair of a role
// wins. Malformed entries (empty, without "=", with an empty role) are skipped.
void ParseCrewMapping(const QString& mappingText);
// The category of a role when it is one of the eight built-in categories, else "Other".
QString GetCrewCategory(const QString& role);
