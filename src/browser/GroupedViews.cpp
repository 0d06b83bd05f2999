/*
 * Builds the rows of the grouped, flat and saved-query views. BuildSpecialView looks the category
 * up in two tables: a match in kGroups gives a header for each distinct value with its profiles
 * below, a match in kFlat gives one list for a single value, and an unknown category gives no
 * rows. Locality has a group builder of its own, because it can nest box sets. ViewBuilder
 * collects the rows and counts their positions, which become part of the keys. Table and column
 * names come from the fixed tables, while types and values are bound as parameters in the order of
 * their question marks.
 */
#include "browser/GroupedViews.h"

#include <QHash>
#include <QSet>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Db.h"

namespace {
// Holds what ListTitleRow and the title helpers read by name, so a field they newly need must be
// added here. All queries using it must name Profiles p.
const QString kFields = QStringLiteral(
    "p.Title, p.ColNo, p.SortTitle, p.OriginalSortTitle, p.Description, p.ProfileID, p.OriginalTitle, "
    "p.CustomTitle, p.CustomSortTitle");

// The fields after the first pair only break ties. With both choices on, the order is custom sort
// title, custom title, original sort title, original title, sort title, title.
QString orderFields(const ViewScope& s) {
  QString order;
  if (s.useCustom) order = QStringLiteral("p.CustomSortTitle, p.CustomTitle, ");
  order += s.useOriginal ? QStringLiteral("p.OriginalSortTitle, p.OriginalTitle, p.SortTitle, p.Title")
                         : QStringLiteral("p.SortTitle, p.Title, p.OriginalSortTitle, p.OriginalTitle");
  return order;
}

// Collects the rows of one view and numbers them by position.
class ViewBuilder {
 public:
  std::vector<CollectionRow> rows;
  int group = 1;  // the position the next row takes

  // The key stays empty, which is how other code tells a header from a profile. A header still
  // uses up a number: after a header at 1, the first title gets "ProfileID|2".
  void header(const QString& caption) {
    CollectionRow row;
    row.text = caption;
    row.tag = QStringLiteral("OrderCategory");
    row.header = true;
    rows.push_back(std::move(row));
    ++group;
  }
  // ListTitleRow receives the counter by reference and advances it, so it must not be raised here
  // again.
  void title(const Recordset& rs, int indent) { rows.push_back(ListTitleRow(rs, group, indent)); }
  // A row made earlier (without its number) at its place now.
  void add(CollectionRow row, const QString& id) {
    row.key = id + QLatin1Char('|') + QString::number(group++);
    rows.push_back(std::move(row));
  }
};

// Describes a view with one group per value. When profileColumn is false, join must name a table
// with a ProfileID column; when it is true, join is not read and may be null.
struct GroupKind {
  const char* category;
  const char* column;       // the grouped column
  bool profileColumn;       // a column of Profiles (else of the joined table)
  const char* join;         // the joined table, when not a Profiles column
  const char* emptyCaption;
  bool translateValues;     // every header translated, else only the empty-value caption
};

const GroupKind kGroups[] = {
    {"Genre", "Genre", false, "Genres", "No Genre given", true},
    {"Rating", "Rating", true, nullptr, "No Rating given", false},
    {"CaseType", "CaseType", true, nullptr, "No Case Type specified", true},
    {"Medium", "Medium", true, nullptr, "No Medium given", false},
    {"Locality", "Locality", true, nullptr, "No Locality given", true},
};

// Describes a view of the profiles that have one given value. distinct matters where the joined
// table can hold the same value several times for a profile, such as two audio tracks in one
// language; the profile is then listed once.
struct FlatKind {
  const char* category;
  const char* join;
  const char* column;
  bool distinct;
};
const FlatKind kFlat[] = {
    {"Subtitle", "Subtitles", "Subtitle", false},
    {"Feature", "Features", "Feature", false},
    {"AudioFormat", "AudioFormats", "Language", true},
    {"Studio", "Studios", "Studio", true},
};

// The type condition ("p.ColType = ? AND ") and its parameter.
QString typeAnd(const ViewScope& s, DbParams& params) {
  // On the "All" tab neither text nor parameter is added. Otherwise the text ends in AND, so the
  // caller must append another condition.
  if (s.allTab) return QString();
  params.push_back(s.type);
  return QStringLiteral("p.ColType = ? AND ");
}

// The value condition of a group: the value itself, or for the group of the
// empty value also a missing one.
QString valueCondition(const QString& column, const QString& value, DbParams& params) {
  params.push_back(value);
  // The parentheses keep the OR inside this condition. Without them "type AND value OR missing"
  // would also let in profiles of other types.
  QString cond = QStringLiteral("(") + column + QStringLiteral(" = ?");
  if (value.isEmpty()) cond += QStringLiteral(" OR ") + column + QStringLiteral(" IS NULL");
  return cond + QLatin1Char(')');
}

// The locality view: every profile of the tab in the group of its locality;
// with nesting, a box-set child under its box set when both share the group
// (any depth, stopping at a profile already on the path).
void localityGroup(ViewBuilder& b, const ViewScope& s, const QString& value) {
  // Parameters are added in the order their marks stand in the text.
  DbParams params;
  // The LEFT JOIN keeps profiles that belong to no box set; their BoxSetID then reads as empty.
  QString sql = QStringLiteral("SELECT ") + kFields +
                QStringLiteral(", bs.BoxSetID FROM Profiles p LEFT JOIN BoxSet bs ON bs.ChildID = p.ProfileID WHERE ");
  sql += typeAnd(s, params);
  sql += valueCondition(QStringLiteral("p.Locality"), value, params);
  sql += QStringLiteral(" ORDER BY ") + (s.nested ? orderFields(s) : QStringLiteral("p.SortTitle"));
  Recordset rs = CurrentDatabase->openRecordset(sql, params);
  struct Member { QString id, parent; CollectionRow row; };
  std::vector<Member> members;
  for (; !rs.eof(); rs.moveNext()) {
    // The final position is not known until the tree is laid out, so the row is made with a
    // throwaway number and indent 0. add() later writes the real key, and the blanks are put in
    // front at that point.
    int unused = 0;
    CollectionRow row = ListTitleRow(rs, unused, 0);
    members.push_back({rs.text(QStringLiteral("ProfileID")), rs.text(QStringLiteral("BoxSetID")), std::move(row)});
  }
  const QString text0 = QStringLiteral("    ");
  if (!s.nested) {
    for (Member& m : members) {
      m.row.text = text0 + m.row.text;
      b.add(std::move(m.row), m.id);
    }
    return;
  }
  QHash<QString, int> index;
  // Maps a profile to its position in members, and so also answers whether a box set belongs to
  // this group at all.
  for (int i = 0; i < int(members.size()); ++i) index.insert(members[size_t(i)].id, i);
  QHash<QString, std::vector<int>> children;
  for (int i = 0; i < int(members.size()); ++i)
    if (!members[size_t(i)].parent.isEmpty() && index.contains(members[size_t(i)].parent))
      children[members[size_t(i)].parent].push_back(i);
  QSet<QString> listed, path;
  // Places one member and then, recursively, its children. A std::function is used because the
  // lambda has to call itself by name. The indent is 4 blanks plus 4 per level, so a child of a
  // top member gets 8 and its own child 12.
  std::function<void(int, int)> list = [&](int i, int level) {
    Member& m = members[size_t(i)];
    listed.insert(m.id);
    CollectionRow row = m.row;
    row.text = QString(4 + 4 * level, QLatin1Char(' ')) + row.text;
    b.add(std::move(row), m.id);
    path.insert(m.id);
    for (int c : children.value(m.id))
      if (!path.contains(members[size_t(c)].id) && !listed.contains(members[size_t(c)].id)) list(c, level + 1);
    path.remove(m.id);
  };
  for (int i = 0; i < int(members.size()); ++i) {
    const Member& m = members[size_t(i)];
    // A member starts a tree if it has no box set or its box set lies in another group. A disc
    // from one locality whose box set has another is thus listed at the top of its own group.
    if (m.parent.isEmpty() || !index.contains(m.parent)) list(i, 0);
  }
  // Profiles whose box sets only reach each other (a cycle) are still listed.
  for (int i = 0; i < int(members.size()); ++i)
    if (!listed.contains(members[size_t(i)].id)) list(i, 0);
}
}  // namespace

// value is used by the flat views only; grouped views find their values themselves.
std::vector<CollectionRow> BuildSpecialView(const QString& category, const ViewScope& scope, const QString& value) {
  ViewBuilder b;
  if (!CurrentDatabase) return b.rows;
  const QString order = orderFields(scope);
  for (const GroupKind& g : kGroups) {
    if (category != QLatin1String(g.category)) continue;
    const QString column = QString::fromLatin1(g.column);
    DbParams distinctParams;
    QString distinct;
    if (g.profileColumn) {
      distinct = QStringLiteral("SELECT DISTINCT ") + column + QStringLiteral(" FROM Profiles p");
      if (!scope.allTab) {
        distinct += QStringLiteral(" WHERE p.ColType = ?");
        distinctParams.push_back(scope.type);
      }
    } else {
      distinct = QStringLiteral("SELECT DISTINCT ") + column + QStringLiteral(" FROM ") + QLatin1String(g.join);
    }
    distinct += QStringLiteral(" ORDER BY ") + column;
    Recordset values = CurrentDatabase->openRecordset(distinct, distinctParams);
    bool emptyDone = false;
    for (; !values.eof(); values.moveNext()) {
      const QString v = values.value(0).isNull() ? QString() : values.value(0).toString();
      // A missing and an empty value form one group.
      if (v.isEmpty()) {
        if (emptyDone) continue;
        emptyDone = true;
      }
      // The caption for the empty group is always translated, a value only where the table says
      // so. The query below uses the untranslated v, so translation affects nothing but the
      // header.
      const QString caption = v.isEmpty() ? Translate(QLatin1String(g.emptyCaption)) : (g.translateValues ? Translate(v) : v);
      b.header(caption);
      if (category == QLatin1String("Locality")) {
        localityGroup(b, scope, v);
        continue;
      }
      DbParams params;
      QString sql = QStringLiteral("SELECT ") + kFields + QStringLiteral(" FROM Profiles p");
      if (!g.profileColumn)
        sql += QStringLiteral(" INNER JOIN ") + QLatin1String(g.join) + QStringLiteral(" j ON p.ProfileID = j.ProfileID");
      sql += QStringLiteral(" WHERE ");
      sql += typeAnd(scope, params);
      // The prefix names the table that holds the column, p or the joined j.
      sql += valueCondition((g.profileColumn ? QStringLiteral("p.") : QStringLiteral("j.")) + column, v, params);
      sql += QStringLiteral(" ORDER BY ") + order;
      Recordset rs = CurrentDatabase->openRecordset(sql, params);
      for (; !rs.eof(); rs.moveNext()) b.title(rs, 4);
    }
    return b.rows;
  }
  // Reached only when no group kind matched, as a match above returns.
  for (const FlatKind& f : kFlat) {
    if (category != QLatin1String(f.category)) continue;
    DbParams params;
    QString sql = QStringLiteral("SELECT ") + (f.distinct ? QStringLiteral("DISTINCT ") : QString()) + kFields +
                  QStringLiteral(" FROM Profiles p INNER JOIN ") + QLatin1String(f.join) +
                  QStringLiteral(" j ON j.ProfileID = p.ProfileID WHERE ");
    sql += typeAnd(scope, params);
    sql += QStringLiteral("j.") + QLatin1String(f.column) + QStringLiteral(" = ? ORDER BY ") + order;
    // Pushed after typeAnd has added the type, because the type's question mark stands first in
    // the text.
    params.push_back(value);
    Recordset rs = CurrentDatabase->openRecordset(sql, params);
    for (; !rs.eof(); rs.moveNext()) b.title(rs, 0);
    return b.rows;
  }
  return b.rows;
}

// Runs a statement written by the user, hence the read-only opening. Errors are not caught here:
// SpecialProfileOrder turns them into a message. The fields are read by name, and the rows come
// without headers or indent in the order the statement gives.
std::vector<CollectionRow> BuildQueryView(const QString& statement, const DbParams& params) {
  ViewBuilder b;
  if (!CurrentDatabase) return b.rows;
  Recordset rs = CurrentDatabase->openReadOnly(statement, params);
  for (; !rs.eof(); rs.moveNext()) b.title(rs, 0);
  return b.rows;
}

// A text search without regard to case, not a parse of the SQL: each listed field must occur
// before the first "from", written with the alias p. "SELECT p.Title FROM Profiles p" is refused
// because the other six are missing.
bool IsFilterQuery(const QString& statement) {
  const QString lower = statement.toLower();
  const int from = lower.indexOf(QLatin1String("from"));
  if (from < 0) return false;
  const QString head = lower.left(from + 1);
  for (const char* field : {"p.title", "p.profileid", "p.colno", "p.sorttitle", "p.originaltitle",
                            "p.originalsorttitle", "p.description"})
    if (!head.contains(QLatin1String(field))) return false;
  return true;
}

// Supplies the saved queries offered in the filter box, sorted by name. Those without the needed
// columns stay stored but are left out.
QStringList FilterQueryNames() {
  QStringList names;
  if (!CurrentDatabase) return names;
  Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT Name, SQLStatement FROM SQLQueries ORDER BY Name"));
  for (; !rs.eof(); rs.moveNext())
    if (IsFilterQuery(rs.text(QStringLiteral("SQLStatement")))) names << rs.text(QStringLiteral("Name"));
  return names;
}

// A null result means no such query or no open database, an empty one means a query saved without
// text. Callers test this with isNull, so the difference must be kept.
QString SavedQueryStatement(const QString& name) {
  if (!CurrentDatabase) return QString();
  Recordset rs =
      CurrentDatabase->openRecordset(QStringLiteral("SELECT SQLStatement FROM SQLQueries WHERE Name = ?"), {name});
  if (rs.eof()) return QString();
  QString s = rs.text(QStringLiteral("SQLStatement"));
  // A missing text in an existing record becomes empty but not null, so it is not mistaken for an
  // unknown name.
  if (s.isNull()) s = QStringLiteral("");
  return s;
}
