// Removal of birth years that no other credit of the same name needs.
#include <QElapsedTimer>

#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "import/ImportExport.h"
#include "import/ProfileImport.h"

void RemoveUnneededBirthYears() {
  const LongJob job(QStringLiteral("RemoveUnneededBirthYears"));
  TraceLog(QStringLiteral("RemoveUnneededBirthYears()"), TraceLevel::Enter);
  Database& db = CurrentDb();
  progress().AddInfo(ImportText(QStringLiteral("Removing unneeded BirthYears")), QString());
  progress().SetCaption(ImportText(QStringLiteral("Removing unneeded BirthYears...")));
  progress().Pump();
  progress().AddSubInfo(QStringLiteral("Identify BirthYears"));

  // Every (name, birth year) pair of both credit tables, with the number of
  // different non-zero birth years among the credits of that name and of the
  // aliases whose common name it is. A pair is unneeded when that number is 1
  // (its own year). One pass over the tables instead of one query per pair.
  struct Pair {
    QString name;
    int year;
    bool unneeded;
  };
  std::vector<Pair> pairs;
  {
    Recordset rs = db.openRecordset(QStringLiteral(
        "WITH years(Name, BirthYear) AS ("
        "  SELECT Name, BirthYear FROM CastCrew WHERE BirthYear <> 0"
        "  UNION SELECT Name, BirthYear FROM TVCastCrew WHERE BirthYear <> 0),"
        " owners(Owner, BirthYear) AS ("
        "  SELECT Name, BirthYear FROM years"
        "  UNION SELECT a.CommonName, y.BirthYear FROM years y JOIN Alias a ON a.AliasName = y.Name),"
        " counts(Owner, N) AS ("
        "  SELECT Owner COLLATE NOCASE, COUNT(DISTINCT BirthYear) FROM owners GROUP BY Owner COLLATE NOCASE)"
        " SELECT y.Name, y.BirthYear, c.N FROM years y JOIN counts c ON c.Owner = y.Name COLLATE NOCASE"));
    for (; !rs.eof(); rs.moveNext())
      pairs.push_back({rs.value(0).toString(), rs.value(1).toInt(), rs.value(2).toLongLong() == 1});
  }
  const int total = static_cast<int>(pairs.size());
  if (total > 0) progress().SetMax(total);
  progress().SubItemDone();

  Transaction t(db);
  QElapsedTimer shown;
  shown.start();
  qint32 passed = 0;
  for (const Pair& p : pairs) {
    if (p.unneeded) {
      progress().AddSubInfo(QStringLiteral("Removing BY of ") + p.name);
      TraceLog(QStringLiteral("Removing BY of ") + p.name, TraceLevel::Info);
      db.execute(QStringLiteral("UPDATE CastCrew SET BirthYear = 0 WHERE Name = ? AND BirthYear = ?"), {p.name, p.year});
      db.execute(QStringLiteral("UPDATE TVCastCrew SET BirthYear = 0 WHERE Name = ? AND BirthYear = ?"),
                 {p.name, p.year});
      progress().SubItemDone();
    }
    ++passed;
    if (shown.elapsed() >= 50 || passed == total) {
      progress().SetValue(passed);
      progress().SetLabel(ImportText(QStringLiteral("Checking BY")) + QLatin1Char(' ') + QString::number(passed) +
                          QLatin1Char('/') + QString::number(total));
      progress().Pump();
      shown.restart();
    }
    if (ProgressAborted) break;
  }
  t.commit();
}
