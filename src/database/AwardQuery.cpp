/*
 * Builds and runs the award SELECT for one title, with every searched value bound as a parameter.
 * The public function trims the title, queries by year or nominee, and on an empty year search
 * tries a shortened title.
 */
#include "database/AwardQuery.h"

#include "core/Globals.h"
#include "core/Trace.h"

namespace {

// "%", "_" and the escape character itself stand for themselves.
QString likeLiteral(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    // The query declares the backslash as its escape character, so "50%" becomes "50\%" and
    // matches a real percent sign.
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
    out += c;
  }
  return out;
}

Recordset query(Database& db, const QString& title, const QString& yearOrEpisode, bool byNominee) {
  QString sql = QStringLiteral("SELECT * FROM Awards WHERE MovieTitle = ?");
  DbParams params{title};
  if (byNominee) {
    sql += QStringLiteral(" AND Nominee LIKE ? ESCAPE '\\'");
    params.emplace_back(QLatin1Char('%') + likeLiteral(yearOrEpisode) + QLatin1Char('%'));
  } else {
    bool ok = false;
    const qlonglong year = yearOrEpisode.trimmed().toLongLong(&ok);
    // For 1994 the bound values are 1994, 1993 and 1996. A row with Year 1995 matches when its
    // MovieYear is Null, 0 or 1995, but not when it is 1990. Without a usable number no condition
    // is added.
    if (ok && year != 0) {
      sql += QStringLiteral(
          " AND (MovieYear = ? OR (Year BETWEEN ? AND ? AND (MovieYear IS NULL OR MovieYear = 0 OR Year = MovieYear))"
          " OR Year = 0)");
      params.emplace_back(year);
      params.emplace_back(year - 1);
      params.emplace_back(year + 2);
    }
  }
  sql += QStringLiteral(" ORDER BY Award, Category, Year, Nominee");
  return db.openRecordset(sql, params);
}

}  // namespace

Recordset GetMovieAwards(Database& db, const QString& title, const QString& yearOrEpisode, bool byNominee) {
  TraceLog(QStringLiteral("GetMovieAwards(") + title + QStringLiteral(", ") + yearOrEpisode + QLatin1Char(')'), 2);
  QString t = title.trimmed();
  Recordset rs = query(db, t, yearOrEpisode, byNominee);
  if (rs.eof() && !byNominee) {
    const qsizetype colon = t.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
      // "A: B: C" is retried as "A: B" only; the shortened title is not cut again.
      t = t.left(colon).trimmed();
      rs = query(db, t, yearOrEpisode, byNominee);
    }
  }
  return rs;
}

Recordset GetMovieAwards(const QString& title, const QString& yearOrEpisode, bool byNominee) {
  // Checked first, so that CurrentDb() is reached only with a database open.
  if (!CurrentDatabase) throw DbError(QStringLiteral("No open database!"));
  return GetMovieAwards(CurrentDb(), title, yearOrEpisode, byNominee);
}
