/*
 * Turns database records into the display rows of the browser's lists, with titles, numbers and
 * dates already formatted as text. BuildMovieRows composes one query from the request and walks
 * its records once; for a nested list a MovieListBuilder has read the box-set children beforehand
 * and appends them directly behind their parent, so the order of the vector is the order on
 * screen. Both write into the same vector, which the builder holds by reference. The other
 * functions map single records to rows, or hand back a recordset for the caller to walk. Reading
 * goes through the global CurrentDatabase, which the callers of CollectionTypeTabs and
 * OpenSeasonEpisodes must have open.
 */
#include "browser/CollectionRows.h"

#include <QHash>
#include <QSet>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "database/DbInfo.h"
#include "database/EpisodeOrder.h"
#include "database/TitleRules.h"
#include "platform/Db.h"

namespace {
// Shared by the top-level and the child query, so titleTagOf and the title helpers find the same
// fields in both. The FROM clause that follows must define the aliases p and pi.
const QString kColumns = QStringLiteral(
    "SELECT p.Title, p.ColNo, p.SortTitle, p.OriginalSortTitle, p.Description, p.ProfileID, p.OriginalTitle, "
    "pi.PurchaseDate, p.ProdYear, p.Released, p.CustomTitle, p.CustomSortTitle ");

// A row's tag: its original title, else its title.
QString titleTagOf(const Recordset& rs) {
  const QString original = rs.text(QStringLiteral("OriginalTitle"));
  return original.isEmpty() ? rs.text(QStringLiteral("Title")) : original;
}

// What a box-set child shows, read once for the whole list.
struct ChildData {
  QString id, display, tag, sortTitle, colNo, year, purchase, released;
};

// Tests the shape only, not whether month and day exist: "2004-05-01" and "2004-05-01 00:00:00"
// pass, "2004-05-011" and "1.5.2004" do not.
bool looksLikeIsoDate(const QString& s) {
  if (s.size() < 10) return false;
  for (int i = 0; i < 10; ++i) {
    const QChar c = s.at(i);
    if (i == 4 || i == 7) {
      if (c != QLatin1Char('-')) return false;
    } else if (!c.isDigit()) {
      return false;
    }
  }
  return s.size() == 10 || s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T');
}

// State for building one nested list. children_ maps a box set's ID to its children, path_ holds
// the box sets from the top level down to the one being expanded, and listed_ holds every profile
// placed so far. loadChildren must run before the first addChildren, which would otherwise find
// nothing to add.
class MovieListBuilder {
 public:
  explicit MovieListBuilder(std::vector<CollectionRow>& rows) : rows_(rows) {}

  // One query fetches the children of all box sets, which spares a query for each box set later.
  // Sorting by SortTitle within a box set fixes the order in each vector, and the inner join drops
  // children that have no profile.
  void loadChildren() {
    Recordset rs = CurrentDatabase->openRecordset(
        kColumns + QStringLiteral(", b.BoxSetID FROM (BoxSet b JOIN Profiles p ON b.ChildID = p.ProfileID) "
                                  "LEFT JOIN PurchaseInfo pi ON pi.ProfileID = p.ProfileID "
                                  "ORDER BY b.BoxSetID, p.SortTitle"));
    for (; !rs.eof(); rs.moveNext()) {
      ChildData c;
      c.id = rs.text(QStringLiteral("ProfileID"));
      c.display = GetProfileTitle(rs, false, true);
      c.tag = titleTagOf(rs);
      c.sortTitle = GetProfileSortTitle(rs, false);
      c.colNo = rs.text(QStringLiteral("ColNo"));
      c.year = rs.text(QStringLiteral("ProdYear"));
      c.purchase = ListDateText(rs.text(QStringLiteral("PurchaseDate")));
      c.released = ListDateText(rs.text(QStringLiteral("Released")));
      children_[rs.text(QStringLiteral("BoxSetID"))].push_back(std::move(c));
    }
  }

  // The children of boxSetId and their own children, one level deeper each.
  void addChildren(const QString& boxSetId, int level, const QString& parentSort) {
    TraceLog(QStringLiteral("GetBoxsetChilds(%1, %2, %3)").arg(boxSetId).arg(level).arg(parentSort), TraceLevel::Enter);
    // constFind never inserts, so the hash cannot rehash while outer levels of the recursion are
    // still looping over their own entries.
    const auto found = children_.constFind(boxSetId);
    if (found == children_.constEnd()) return;
    path_.insert(boxSetId);
    for (const ChildData& c : *found) {
      // Box-set data that forms a cycle stops at a profile already on the path.
      if (path_.contains(c.id) || listed_.contains(c.id)) continue;
      // Entered before the recursion, so deeper levels skip this profile too. A child of two box
      // sets therefore appears once, under the one expanded first.
      listed_.insert(c.id);
      CollectionRow row;
      row.key = c.id;
      row.text = QString(level * 5, QLatin1Char(' ')) + c.display;
      row.tag = c.tag;
      row.toolTip = c.tag;
      // The sort text grows by one part per level: "Box" with child "Set" and grandchild "Disc"
      // gives "Box - Set" and "Box - Set - Disc". It stays in a variable of its own because the
      // row is moved away before the recursion needs it.
      const QString sortText = parentSort + QStringLiteral(" - ") + c.sortTitle;
      row.sub = {ColNoText(c.colNo, false), sortText, c.year, c.purchase, c.released};
      rows_.push_back(std::move(row));
      addChildren(c.id, level + 1, sortText);
    }
    path_.remove(boxSetId);
  }

  void markListed(const QString& id) { listed_.insert(id); }

 private:
  std::vector<CollectionRow>& rows_;
  QHash<QString, std::vector<ChildData>> children_;
  QSet<QString> path_, listed_;
};
}  // namespace

// Padding with blanks makes a plain text comparison sort numbers by value: "    9" comes before "
// 12". With plain false, "1234567" becomes "34567".
QString ColNoText(const QString& colNo, bool plain) {
  if (colNo.size() > 5) return plain ? colNo : colNo.right(5);
  return colNo.rightJustified(5, QLatin1Char(' '));
}

QString ListDateText(const QString& stored) {
  QString day;
  if (looksLikeIsoDate(stored)) {
    day = stored.left(10);
  } else {
    const QDateTime dt = fromDbDate(stored);
    if (!dt.isValid()) return stored;
    day = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
  }
  // Tested after both branches, so the no-date value is caught with or without a time part and in
  // either stored form.
  if (day == QLatin1String("1899-12-30")) return QString();
  return day;
}

QString EpisodeNumberText(const QString& episodeNo) {
  return episodeNo.section(QLatin1Char('+'), 0, 0).rightJustified(3, QLatin1Char(' '));
}

// With useProfilerColTypes the three fixed tabs appear even when no profile has that type, and the
// query loop skips them to avoid a second tab. Stored types "Owned" and "Sold" give Owned,
// Ordered, WishList, Sold with the flag and Owned, Sold without it.
QStringList CollectionTypeTabs(bool useProfilerColTypes) {
  static const QStringList profilerTypes{QStringLiteral("Owned"), QStringLiteral("Ordered"),
                                         QStringLiteral("WishList")};
  QStringList tabs;
  if (useProfilerColTypes) tabs = profilerTypes;
  Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT DISTINCT ColType FROM Profiles ORDER BY ColType"));
  for (; !rs.eof(); rs.moveNext()) {
    const QVariant v = rs.value(0);
    if (v.isNull()) continue;
    const QString type = v.toString();
    if (useProfilerColTypes && profilerTypes.contains(type, Qt::CaseSensitive)) continue;
    tabs << type;
  }
  return tabs;
}

std::vector<CollectionRow> BuildMovieRows(const MovieListRequest& request) {
  std::vector<CollectionRow> rows;
  if (!CurrentDatabase) return rows;
  const bool original = mainWindow().UseOriginalTitle();
  const QString order = original ? QStringLiteral(" ORDER BY p.OriginalSortTitle, p.OriginalTitle, p.SortTitle, p.Title")
                                 : QStringLiteral(" ORDER BY p.SortTitle, p.Title");
  DbParams params;
  QString typeCondition;
  if (!request.allTab) {
    typeCondition = QStringLiteral("(p.ColType = ?");
    params.push_back(request.type);
    if (request.ownedTab) {
      // The stored text is split at "|": "A|B" yields "(p.ColType = ? OR p.ColType = ? OR
      // p.ColType = ?)" with request.type, A and B as parameters. The parentheses matter, since a
      // nested list adds an AND condition that would otherwise bind to the last type alone.
      const QString further = ReadDbInfo(QStringLiteral("IncludeInOwned"), QString());
      if (!further.isEmpty()) {
        for (const QString& part : further.split(QLatin1Char('|'))) {
          typeCondition += QStringLiteral(" OR p.ColType = ?");
          params.push_back(part);
        }
      }
    }
    typeCondition += QLatin1Char(')');
  }
  QString sql = kColumns + QStringLiteral("FROM Profiles p LEFT JOIN PurchaseInfo pi ON pi.ProfileID = p.ProfileID");
  if (request.nested) {
    sql += QStringLiteral(" WHERE ");
    if (!typeCondition.isEmpty()) sql += typeCondition + QStringLiteral(" AND ");
    // The join with Profiles also removes Null child IDs; a single Null in a NOT IN list would
    // make the condition fail for every profile.
    sql += QStringLiteral(
        "p.ProfileID NOT IN (SELECT b.ChildID FROM BoxSet b JOIN Profiles c ON b.ChildID = c.ProfileID)");
  } else if (!typeCondition.isEmpty()) {
    sql += QStringLiteral(" WHERE ") + typeCondition;
  }
  sql += order;

  MovieListBuilder builder(rows);
  if (request.nested) builder.loadChildren();
  Recordset rs = CurrentDatabase->openRecordset(sql, params);
  rows.reserve(4096);
  for (; !rs.eof(); rs.moveNext()) {
    CollectionRow row;
    row.key = rs.text(QStringLiteral("ProfileID"));
    row.text = GetProfileTitle(rs, false, true);
    row.tag = titleTagOf(rs);
    row.toolTip = row.text;
    const QString sortText = GetProfileSortTitle(rs, false);
    row.sub = {ColNoText(rs.text(QStringLiteral("ColNo")), true), sortText, rs.text(QStringLiteral("ProdYear")),
               ListDateText(rs.text(QStringLiteral("PurchaseDate"))),
               ListDateText(rs.text(QStringLiteral("Released")))};
    // ID and sort text are kept apart from the row, which is empty once moved into the vector but
    // whose values the children still need.
    const QString id = row.key;
    rows.push_back(std::move(row));
    if (request.nested) {
      builder.markListed(id);
      builder.addChildren(id, 1, sortText);
    }
  }
  return rows;
}

// The group number in the key tells apart rows of one profile that stands in several groups. The
// caller owns the counter and must pass the same variable for all rows of a view; a negative
// indent counts as 0.
CollectionRow ListTitleRow(const Recordset& rs, int& group, int indent) {
  TraceLog(QStringLiteral("ListTitle(iRS,%1, %2)").arg(group).arg(indent), TraceLevel::Enter);
  CollectionRow row;
  row.key = rs.text(QStringLiteral("ProfileID")) + QLatin1Char('|') + QString::number(group);
  row.text = QString(std::max(0, indent), QLatin1Char(' ')) + GetProfileTitle(rs, true, false);
  row.tag = titleTagOf(rs);
  row.sub[0] = ColNoText(rs.text(QStringLiteral("ColNo")), false);
  row.sub[1] = GetProfileSortTitle(rs, false);
  ++group;
  return row;
}

std::vector<CollectionRow> BuildSeriesRows() {
  std::vector<CollectionRow> rows;
  if (!CurrentDatabase) return rows;
  // The field name is one of two constants, so it can be joined into the SQL text directly.
  const QString field = mainWindow().UseOriginalTitle() ? QStringLiteral("OriginalSortTitle") : QStringLiteral("SortTitle");
  Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM TVSeries ORDER BY ") + field);
  for (; !rs.eof(); rs.moveNext()) {
    CollectionRow row;
    row.key = rs.text(QStringLiteral("SeriesID"));
    row.text = GetProfileTitle(rs, true, false);
    const QString original = rs.text(QStringLiteral("OriginalTitle"));
    row.tag = original.isEmpty() ? row.text : original;
    row.sub[1] = GetProfileSortTitle(rs, true);
    row.toolTip = row.text;
    rows.push_back(std::move(row));
  }
  return rows;
}

QStringList SeasonsOf(const QString& seriesId) {
  if (!CurrentDatabase) return {};
  return SeasonsOfSeries(*CurrentDatabase, seriesId);
}

EpisodeRow EpisodeRowOf(const Recordset& rs) {
  EpisodeRow e;
  e.key = rs.text(QStringLiteral("EpisodeID"));
  e.number = EpisodeNumberText(rs.text(QStringLiteral("EpisodeNo")));
  const QString original = rs.text(QStringLiteral("EpisodeOriginalTitle"));
  e.tag = original.isEmpty() ? rs.text(QStringLiteral("EpisodeTitle")) : original;
  e.title = GetEpisodeTitle(rs);
  e.season = rs.text(QStringLiteral("Season"));
  return e;
}

// EpisodeID as the last sort field gives episodes with equal numbers a fixed order. Series and
// season are bound as parameters; only the order expression becomes part of the text.
Recordset OpenSeasonEpisodes(const QString& seriesId, const QString& season) {
  return CurrentDatabase->openRecordset(
      QStringLiteral("SELECT DISTINCT * FROM Episodes WHERE SeriesID = ? AND Season = ? ORDER BY ") +
          EpisodeNumberOrderSql(QStringLiteral("EpisodeNo")) + QStringLiteral(", EpisodeID"),
      {seriesId, season});
}
