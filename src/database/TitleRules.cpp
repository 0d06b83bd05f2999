/*
 * Turns the columns of a recordset's current row into display, sort and list texts by falling back
 * from a preferred column to the next filled one. The two Format routines hold the fallback rules
 * for profiles and take the title choices as arguments; GetProfileTitle and GetProfileSortTitle
 * ask the main window for those choices on every call and pass them on. The list texts ignore the
 * choices and join the differing titles instead. The series years come from a query of their own
 * on the current database, not from a row.
 */
#include "database/TitleRules.h"

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "platform/Db.h"

// The first filled column wins, with the custom title ahead of the other two. With useOriginal
// set, an empty OriginalTitle and the Title "Alien", the result is "Alien". CustomTitle is not
// read when useCustom is false, so a row without that column can be passed then.
QString FormatProfileTitle(const Recordset& rs, bool useOriginal, bool useCustom, bool withDescription) {
  QString title = useCustom ? rs.text(QStringLiteral("CustomTitle")) : QString();
  const char* const order[2][2] = {{"Title", "OriginalTitle"}, {"OriginalTitle", "Title"}};
  for (const char* col : order[useOriginal ? 1 : 0])
    if (title.isEmpty()) title = rs.text(QLatin1String(col));
  // With no title filled the result is an empty string, not a null one.
  if (title.isNull()) title = QStringLiteral("");
  if (withDescription) {
    const QString desc = rs.text(QStringLiteral("Description"));
    // The caller's withDescription is not enough: the main window's choice must allow the
    // description too.
    if (!desc.isEmpty() && mainWindow().ShowDescription()) {
      // For "Alien" with the description "Uncut", 1 gives "Alien: Uncut", 2 gives "Alien - Uncut"
      // and 3 gives "Alien (Uncut)"; other values leave the description out.
      switch (DescFormat) {
        case 1: title += QStringLiteral(": ") + desc; break;
        case 2: title += QStringLiteral(" - ") + desc; break;
        case 3: title += QStringLiteral(" (") + desc + QLatin1Char(')'); break;
        default: break;
      }
    }
  }
  return title;
}

QString GetProfileTitle(const Recordset& rs, bool noCustomTitle, bool withDescription) {
  // noCustomTitle can switch the custom title off but not on; the view's choice still has to allow
  // it.
  return FormatProfileTitle(rs, mainWindow().UseOriginalTitle(), !noCustomTitle && mainWindow().UseCustomTitle(),
                            withDescription);
}

// A custom or original display title outranks the plain sort title: with useCustom set, an empty
// CustomSortTitle and the CustomTitle "Alien 1", the sort is by "Alien 1" even when SortTitle is
// filled.
QString FormatSortTitle(const Recordset& rs, bool useOriginal, bool useCustom) {
  auto first = [&rs](std::initializer_list<const char*> cols) {
    for (const char* c : cols) {
      QString v = rs.text(QLatin1String(c));
      if (!v.isEmpty()) return v;
    }
    return QString();
  };
  QString t;
  if (useCustom) t = first({"CustomSortTitle", "CustomTitle"});
  if (t.isEmpty() && useOriginal) t = first({"OriginalSortTitle", "OriginalTitle"});
  // The original columns close this list even when useOriginal is false, so a row that has nothing
  // but an original title still sorts by it.
  if (t.isEmpty()) t = first({"SortTitle", "Title", "OriginalSortTitle", "OriginalTitle"});
  return t.isNull() ? QStringLiteral("") : t;
}

QString GetProfileSortTitle(const Recordset& rs, bool noCustomTitle) {
  return FormatSortTitle(rs, mainWindow().UseOriginalTitle(), !noCustomTitle && mainWindow().UseCustomTitle());
}

QString GetEpisodeTitle(const Recordset& rs) {
  const QString title = rs.text(QStringLiteral("EpisodeTitle"));
  const QString original = rs.text(QStringLiteral("EpisodeOriginalTitle"));
  if (mainWindow().UseOriginalTitle()) return original.isEmpty() ? title : original;
  return title.isEmpty() ? QStringLiteral("* ") + original : title;
}

QString GetProfileListText(const Recordset& rs) {
  const QString title = rs.text(QStringLiteral("Title"));
  QString original = rs.text(QStringLiteral("OriginalTitle"));
  QString custom = rs.text(QStringLiteral("CustomTitle"));
  const QString year = rs.text(QStringLiteral("ProdYear"));
  const QString medium = rs.text(QStringLiteral("Medium"));
  // Empty titles take the main title's text, so the comparisons below drop them as repeats.
  if (original.isEmpty()) original = title;
  if (custom.isEmpty()) custom = title;
  QString text = title;
  if (title != original) text += QLatin1Char('/') + original;
  if (custom != original && custom != title) text += QLatin1Char('/') + custom;
  // An empty main title leaves the separator in front: "/Das Boot" becomes "Das Boot".
  if (text.startsWith(QLatin1Char('/'))) text.remove(0, 1);
  if (!year.isEmpty() && year != QLatin1String("0")) text += QStringLiteral(" (") + year + QLatin1Char(')');
  if (!medium.isEmpty()) text += QStringLiteral(" - ") + medium;
  return text;
}

QString GetEpisodeListText(const Recordset& rs) {
  QString original = rs.text(QStringLiteral("EpisodeOriginalTitle"));
  const QString title = rs.text(QStringLiteral("EpisodeTitle"));
  const QString airdate = rs.text(QStringLiteral("Airdate"));
  QString year;
  if (!airdate.isEmpty()) {
    const QDateTime dt = fromDbDate(airdate);
    // A date that cannot be parsed still gives its first four characters as the year.
    year = dt.isValid() ? dt.toString(QStringLiteral("yyyy")) : airdate.left(4);
  }
  if (original.isEmpty()) original = title;
  QString text = title;
  if (original != title) text += QLatin1Char('/') + original;
  if (text.startsWith(QLatin1Char('/'))) text.remove(0, 1);
  // 1899 is the year of the no-date value and is not shown.
  if (!year.isEmpty() && year != QLatin1String("1899")) text += QStringLiteral(" (") + year + QLatin1Char(')');
  return text;
}

QString SeriesYearsText(const QString& seriesId) {
  // The stored dates begin with the four-digit year; the no-date value takes no part.
  Recordset rs = CurrentDb().openRecordset(
      QStringLiteral("SELECT MIN(CAST(substr(Airdate, 1, 4) AS INTEGER)) AS Min, "
                     "MAX(CAST(substr(Airdate, 1, 4) AS INTEGER)) AS Max FROM Episodes "
                     "WHERE SeriesID = ? AND Airdate IS NOT NULL AND Airdate <> '' "
                     "AND substr(Airdate, 1, 4) <> '1899'"),
      {seriesId});
  // Without a matching episode the aggregates still give one row, with Null in both columns; the
  // empty years text below then keeps the parentheses away.
  if (rs.eof()) return QString();
  const QString min = rs.text(QStringLiteral("Min"));
  const QString max = rs.text(QStringLiteral("Max"));
  const QString years = min == max ? min : min + QLatin1Char('-') + max;
  return years.isEmpty() ? QString() : QStringLiteral(" (") + years + QLatin1Char(')');
}

void GetSeriesYears(const QString& seriesId, const QString& caption) {
  mainWindow().SetCaption(caption + SeriesYearsText(seriesId));
}
