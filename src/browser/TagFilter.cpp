/*
 * Turns the stored tag paths into tree nodes and a set of checked tags into the rows of the
 * collection list. The two are tied by the node's tag text: a trailing blank is dropped when the
 * nodes are made, so the row query looks for both spellings. One query collects the profiles that
 * carry checked tags, and the mode then decides whether those profiles or the remaining ones of
 * the tab are listed. Without an open database both results are empty.
 */
#include "browser/TagFilter.h"

#include <QHash>
#include <QSet>

#include "core/Globals.h"
#include "core/Trace.h"
#include "platform/Db.h"

namespace {
// Both row queries select this list, since ListTitleRow reads its row from either of them.
const QString kTagFilterFields = QStringLiteral(
    "p.ProfileID, p.Title, p.ColNo, p.SortTitle, p.OriginalTitle, p.OriginalSortTitle, p.CustomTitle, "
    "p.CustomSortTitle, p.Description");

// Drops a single blank, so a name ending in two keeps one.
QString withoutOneBlank(QString name) {
  if (name.endsWith(QLatin1Char(' '))) name.chop(1);
  return name;
}

// Pushes the type before the caller adds its own values, because the parameters are bound in the
// order of the question marks. On the "all" tab there is neither condition nor parameter.
QString typeWhere(const ViewScope& s, DbParams& params, const char* joiner) {
  if (s.allTab) return QString();
  params.push_back(s.type);
  return QStringLiteral("p.ColType = ?") + QLatin1String(joiner);
}
}  // namespace

std::vector<TagNode> BuildTagNodes() {
  std::vector<TagNode> nodes;
  if (!CurrentDatabase) return nodes;
  Recordset rs = CurrentDatabase->openRecordset(
      QStringLiteral("SELECT DISTINCT FullyQualifiedName FROM Tags ORDER BY FullyQualifiedName"));
  QSet<QString> made;
  for (; !rs.eof(); rs.moveNext()) {
    const QString name = withoutOneBlank(rs.text(QStringLiteral("FullyQualifiedName")));
    if (name.isEmpty()) continue;  // a tag without a level gives no node
    const QStringList levels = name.split(QLatin1Char('/'));
    QString path, parent;
    for (int i = 0; i < levels.size(); ++i) {
      parent = path;
      path = i == 0 ? levels[0] : path + QLatin1Char('/') + levels[i];
      // "A/B" and "A/C" share the level "A": the first makes tA and tA/B, the second adds only
      // tA/C. If "A" is no tag row itself, its node carries the tag "A/B". A parent is pushed
      // before its children.
      if (made.contains(path)) continue;
      made.insert(path);
      nodes.push_back({QStringLiteral("t") + path, levels[i], name, i == 0 ? QString() : QStringLiteral("t") + parent});
    }
  }
  return nodes;
}

std::vector<CollectionRow> TagFilterRows(const QStringList& checkedTags, TagMode mode, bool singleNode,
                                         const ViewScope& scope) {
  std::vector<CollectionRow> rows;
  if (!CurrentDatabase) return rows;
  // Each tag counts once, also when two nodes (one made on the way) carry it.
  QStringList tags;
  // A tag counted twice would raise the number that AND asks for beyond what a profile can carry.
  for (const QString& t : checkedTags)
    if (!tags.contains(t)) tags << t;
  int number = 1;
  auto addRow = [&](CollectionRow row, const QString& id) {
    row.key = id + QLatin1Char('|') + QString::number(number++);
    rows.push_back(std::move(row));
  };

  // The profiles that carry the checked tags, with the tags each carries.
  QHash<QString, QSet<QString>> carried;
  // Keeps the order of the query, which the hash would lose.
  std::vector<std::pair<QString, CollectionRow>> tagged;
  if (!tags.isEmpty()) {
    DbParams params;
    QString where = typeWhere(scope, params, " AND ");
    QStringList marks;
    for (const QString& t : tags) {
      // A stored name may end in the one blank the tree leaves out.
      params.push_back(t);
      params.push_back(t + QLatin1Char(' '));
      marks << QStringLiteral("?, ?");
    }
    Recordset rs = CurrentDatabase->openRecordset(
        QStringLiteral("SELECT ") + kTagFilterFields + QStringLiteral(", t.FullyQualifiedName AS TagPath FROM Profiles p "
                                                             "INNER JOIN Tags t ON t.ProfileID = p.ProfileID WHERE ") +
            where + QStringLiteral("t.FullyQualifiedName IN (") + marks.join(QStringLiteral(", ")) +
            QStringLiteral(") ORDER BY p.SortTitle, p.ProfileID"),
        params);
    for (; !rs.eof(); rs.moveNext()) {
      const QString id = rs.text(QStringLiteral("ProfileID"));
      // The join gives one record per profile and tag; the first makes the row, the others only
      // add their tag.
      if (!carried.contains(id)) {
        int unused = 0;
        tagged.push_back({id, ListTitleRow(rs, unused, 0)});
      }
      carried[id].insert(withoutOneBlank(rs.text(QStringLiteral("TagPath"))));
    }
  }

  if (mode == TagMode::Not || tags.isEmpty()) {
    // The profiles of the tab without any of the tags (every one when no tag is checked).
    DbParams params;
    const QString where = typeWhere(scope, params, "");
    Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT ") + kTagFilterFields + QStringLiteral(" FROM Profiles p") +
                                                      (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
                                                      QStringLiteral(" ORDER BY p.SortTitle"),
                                                  params);
    for (; !rs.eof(); rs.moveNext()) {
      const QString id = rs.text(QStringLiteral("ProfileID"));
      // With no tag checked, carried is empty and nothing is skipped.
      if (carried.contains(id)) continue;
      int unused = 0;
      addRow(ListTitleRow(rs, unused, 0), id);
    }
    return rows;
  }
  for (auto& [id, row] : tagged) {
    // The query returns checked tags only, so comparing counts is enough: with A and B checked, a
    // profile carrying just A has 1 of 2 and is listed under OR but not under AND.
    const bool all = carried.value(id).size() >= tags.size();
    if (mode == TagMode::Or || singleNode || all) addRow(std::move(row), id);
  }
  return rows;
}
