#include "database/DbInfo.h"

#include <QHash>

#include "core/ValueHelpers.h"

#include "core/Globals.h"
#include "core/Trace.h"

namespace {
// Settings written while the open collection is read-only: kept for this run,
// per database file. A removed setting is kept as a null text.
QHash<QString, QString>& inMemory() {
  static QHash<QString, QString> values;
  return values;
}
QString memoryKey(const QString& name) { return CurrentDatabase->path() + QChar(0x1f) + name.toLower(); }
}  // namespace

QString ReadDbInfo(const QString& name, const QString& def) {
  TraceLog(QStringLiteral("ReadDbInfo(%1, %2)").arg(name, def), TraceLevel::Enter);
  QString result = def;
  try {
    const auto kept = CurrentDatabase && CurrentDatabase->isReadOnly() ? inMemory().constFind(memoryKey(name))
                                                                        : inMemory().constEnd();
    if (kept != inMemory().constEnd()) {
      result = kept->isNull() ? def : *kept;
    } else if (CurrentDatabase) {
      Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT InfoValue FROM DbInfo WHERE InfoName = ?"),
                                                    {name});
      result = rs.eof() ? def : rs.value(0).toString();
    }
  } catch (const std::exception& e) {
    // A setting that cannot be read counts as not set.
    TraceLog(QStringLiteral("ReadDbInfo(%1): %2").arg(name, QString::fromUtf8(e.what())), 1);
    result = def;
  }
  TraceLog(QStringLiteral("ReadDbInfo: ") + result, TraceLevel::Exit);
  return result;
}

bool WriteDbInfo(const QString& name, const QString& value, const QString& comment) {
  if (!CurrentDatabase) return false;
  TraceLog(QStringLiteral("WriteDbInfo(%1, %2, %3)").arg(name, value, comment), TraceLevel::Enter);
  if (CurrentDatabase->isReadOnly()) {
    inMemory().insert(memoryKey(name), value.isEmpty() ? QString() : value);
    return true;
  }
  Database& db = CurrentDb();
  // Delete and insert as one unit: a failing insert keeps the old value.
  Transaction tx(db);
  db.executeChecked(QStringLiteral("DELETE FROM DbInfo WHERE InfoName = ?"), {name});
  if (!value.isEmpty())
    db.executeChecked(QStringLiteral("INSERT INTO DbInfo (InfoName, InfoValue, Comment) VALUES (?, ?, ?)"),
                      {name, value, comment.isNull() ? QString("") : comment});
  tx.commit();
  return true;
}

bool ParseFlag(const QString& text, bool def) {
  bool ok = false;
  const bool value = ToBoolean(text, &ok);
  return ok ? value : def;
}

bool ReadDbInfoBool(const QString& name, bool def) {
  return ParseFlag(ReadDbInfo(name, def ? QStringLiteral("True") : QStringLiteral("False")), def);
}
