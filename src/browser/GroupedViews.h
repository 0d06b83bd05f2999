#pragma once
// The grouped and filtered views of the collection list, built without any
// window: groups with red headers by genre, rating, locality, case type or
// medium; flat lists of the profiles sharing a subtitle, feature, audio
// language or studio; the profiles a saved query returns; the saved queries
// usable as filters; and the random draw among the rows shown.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "browser/CollectionRows.h"
#include "platform/Db.h"

// Which profiles a view covers and how it orders them.
struct ViewScope {
  bool allTab = true;
  QString type;          // the tab's collection type (untranslated)
  bool useCustom = false;
  bool useOriginal = false;
  bool nested = false;   // box-set children under their box set (locality view)
};

// The rows of a grouped category ("Genre", "Rating", "Locality", "CaseType",
// "Medium") or of a flat one ("Subtitle", "Feature", "AudioFormat", "Studio",
// with value the entry chosen in the pane). Keys are "ProfileID|n", n the
// row's position from 1 (headers count); group rows are indented 4 blanks,
// nested children 4 more per level. An unknown category gives no rows.
std::vector<CollectionRow> BuildSpecialView(const QString& category, const ViewScope& scope,
                                            const QString& value = QString());
// The profiles a prepared statement returns (read-only: a writing statement
// is refused with DbError), in its order. Each record must carry the fields of
// ListTitleRow; a missing field raises DbError.
std::vector<CollectionRow> BuildQueryView(const QString& statement, const DbParams& params = {});

// True when the statement names, before its first "from", each of p.title,
// p.profileid, p.colno, p.sorttitle, p.originaltitle, p.originalsorttitle
// and p.description (letter case ignored).
bool IsFilterQuery(const QString& statement);
// The names of the saved queries usable as filters, in the order of Name.
QStringList FilterQueryNames();
// The statement saved under name; null when there is none.
QString SavedQueryStatement(const QString& name);

// A whole number 0 <= n < count from a draw 0 <= r < 1.
inline int DrawIndex(double r, int count) {
  const int n = int(r * count);
  return n < 0 ? 0 : (n >= count ? count - 1 : n);
}
