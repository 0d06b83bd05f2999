#include "core/SQLHelpers.h"

#include <QStringList>
#include <optional>
#include <vector>

#include "core/Globals.h"
#include "core/Translate.h"
#include "platform/Prompts.h"

QString SQLQuote(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\''), QLatin1String("''"));
  return out;
}

QString NormalizeSQLBooleans(const QString& sql) {
  QString s = sql;
  for (const char* w : {"'true'", "'True'", "'yes'"}) s.replace(QLatin1String(w), QLatin1String("True"));
  for (const char* w : {"'false'", "'False'", "'no'"}) s.replace(QLatin1String(w), QLatin1String("False"));
  for (const char* w : {"'X'", "'x'"}) s.replace(QLatin1String(w), QLatin1String("True"));
  return s;
}

namespace {
struct Variable {
  int open;   // position of the opening "$"
  int close;  // position of the closing "$"
  QString name;
};

// The "$name$" spans of a statement, paired from the left.
std::vector<Variable> findVariables(const QString& text) {
  std::vector<Variable> out;
  int pos = 0;
  while (true) {
    const int open = static_cast<int>(text.indexOf(QLatin1Char('$'), pos));
    if (open < 0) break;
    const int close = static_cast<int>(text.indexOf(QLatin1Char('$'), open + 1));
    if (close < 0)
      throw SQLTextError(QStringLiteral("The query has a \"$\" without its closing \"$\": %1").arg(text.mid(open)));
    out.push_back({open, close, text.mid(open + 1, close - open - 1)});
    pos = close + 1;
  }
  return out;
}

// The default a later part gives a variable, if it names that variable.
std::optional<QString> defaultFrom(const QString& part, const QString& name) {
  const int open = static_cast<int>(part.indexOf(QLatin1Char('$')));
  if (open < 0) return std::nullopt;
  const int close = static_cast<int>(part.indexOf(QLatin1Char('$'), open + 1));
  if (close < 0 || part.mid(open + 1, close - open - 1) != name) return std::nullopt;
  const int q1 = static_cast<int>(part.indexOf(QLatin1Char('"'), open));
  const int q2 = q1 < 0 ? -1 : static_cast<int>(part.indexOf(QLatin1Char('"'), q1 + 1));
  if (q2 < 0)
    throw SQLTextError(QStringLiteral("The default for the variable '%1' is not enclosed in double quotes: %2").arg(name, part));
  return part.mid(q1 + 1, q2 - q1 - 1);
}
}  // namespace

QString ReplaceSQLVariables(const QString& sql) {
  // Split first: a value of the current record may itself hold a ";".
  QStringList parts = sql.split(QLatin1Char(';'));
  // The statement gets the values quoted for SQL; the later parts, which only
  // give prompt defaults, get them as they are (a default is quoted once the
  // user has confirmed it).
  for (int i = 0; i < parts.size(); ++i) {
    auto quote = [i](const QString& v) { return i == 0 ? SQLQuote(v) : v; };
    QString& part = parts[i];
    part.replace(QLatin1String("TRV_CurrentIDIsEpisode"), CurrentIDIsEpisode ? QLatin1String("True") : QLatin1String("False"));
    part.replace(QLatin1String("TRV_CurrentID"), quote(CurrentID));
    part.replace(QLatin1String("TRV_CurrentSeriesID"), quote(CurrentSeriesID));
    if (part.contains(QLatin1String("TRV_CurrentColType")))
      part.replace(QLatin1String("TRV_CurrentColType"), quote(ReverseTranslate(CurrentColType, false)));
  }
  QString result = parts[0];

  const std::vector<Variable> spans = findVariables(result);
  QStringList names;
  for (const Variable& v : spans)
    if (!names.contains(v.name)) names << v.name;
  if (names.size() > kMaxSQLVariables)
    throw SQLTextError(QStringLiteral("The query has more than %1 variables.").arg(kMaxSQLVariables));

  QStringList values;
  for (const QString& name : names) {
    QString def;
    for (int i = 1; i < parts.size(); ++i)
      if (auto d = defaultFrom(parts[i], name)) def = *d;
    const auto answer = prompts().inputText(Translate(QStringLiteral("Please enter the value for the variable")) +
                                                QStringLiteral(" '") + name + QStringLiteral("'"),
                                            Translate(QStringLiteral("Enter Value For Variable")), def);
    if (!answer) return QString("");
    values << SQLQuote(*answer);
  }
  // Replace every span in one pass, so that an answer that itself looks like
  // "$name$" stays as typed.
  QString out;
  int pos = 0;
  for (const Variable& v : spans) {
    out += QStringView(result).mid(pos, v.open - pos);
    out += values[names.indexOf(v.name)];
    pos = v.close + 1;
  }
  out += QStringView(result).mid(pos);
  return out;
}

// Both search from the first row on every call, wherever an earlier call
// left the rows.
bool IsLocked(Recordset& locks, const QString& lockName) {
  if (locks.recordCount() == 0) return false;
  const QString wanted = lockName.toLower();
  for (locks.moveFirst(); !locks.eof(); locks.moveNext())
    if (locks.text(QStringLiteral("LockName")).toLower() == wanted) return true;
  return false;
}

bool RecordsetContains(Recordset& rows, const QString& fieldName, const QString& value) {
  if (rows.recordCount() == 0) return false;
  for (rows.moveFirst(); !rows.eof(); rows.moveNext())
    if (rows.text(fieldName) == value) return true;
  return false;
}
