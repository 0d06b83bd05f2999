#include "core/SQLHelpers.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/Globals.h"
#include "core/Translate.h"
#include "platform/JetSql.h"
#include "platform/Prompts.h"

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

namespace {
// One piece of a statement: SQL text as written, or the value of a variable.
struct Piece {
  QString text;
  bool isValue = false;
};

const char* const kRecordVariables[] = {"TRV_CurrentIDIsEpisode", "TRV_CurrentID", "TRV_CurrentSeriesID",
                                        "TRV_CurrentColType"};

QString recordValue(const QString& name) {
  if (name == QLatin1String("TRV_CurrentIDIsEpisode"))
    return CurrentIDIsEpisode ? QStringLiteral("True") : QStringLiteral("False");
  if (name == QLatin1String("TRV_CurrentID")) return CurrentID;
  if (name == QLatin1String("TRV_CurrentSeriesID")) return CurrentSeriesID;
  return ReverseTranslate(CurrentColType, false);
}

// Splits SQL text at the current-record variables.
void splitRecordVariables(const QString& text, std::vector<Piece>& out) {
  int pos = 0;
  while (pos < text.size()) {
    int best = -1;
    QString name;
    for (const char* v : kRecordVariables) {
      const int at = static_cast<int>(text.indexOf(QLatin1String(v), pos));
      // The longest name wins where two start at the same place.
      if (at >= 0 && (best < 0 || at < best || (at == best && qstrlen(v) > size_t(name.size())))) {
        best = at;
        name = QLatin1String(v);
      }
    }
    if (best < 0) break;
    if (best > pos) out.push_back({text.mid(pos, best - pos), false});
    // True/False is a word of the SQL itself, never a value from outside.
    if (name == QLatin1String("TRV_CurrentIDIsEpisode")) out.push_back({recordValue(name), false});
    else out.push_back({recordValue(name), true});
    pos = best + static_cast<int>(name.size());
  }
  if (pos < text.size()) out.push_back({text.mid(pos), false});
}

// True when the SQL written so far ends in LIKE (the literal that follows is its pattern).
bool endsInLike(const QString& sqlSoFar) {
  static const QRegularExpression re(QStringLiteral("\\bLIKE\\s*\\(?\\s*$"), QRegularExpression::CaseInsensitiveOption);
  return re.match(sqlSoFar).hasMatch();
}

// Joins the pieces into SQL with "?" markers: a value outside a literal is
// one marker, a literal holding values is one marker for the whole literal.
BoundSQL bindPieces(const std::vector<Piece>& pieces) {
  BoundSQL b;
  QChar quote;             // the open literal's quote, null outside
  qsizetype literalAt = 0;  // where the open literal starts in b.sql
  QString body;            // its text, with the values in place
  bool holdsValue = false;
  auto closeLiteral = [&](bool terminated) {
    if (holdsValue) {
      const bool like = endsInLike(b.sql.left(literalAt));
      b.sql.truncate(literalAt);
      b.sql += QLatin1Char('?');
      b.params.push_back(like ? jetLikePattern(body) : body);
    } else if (terminated) {
      b.sql += quote;
    }
    quote = QChar();
  };
  for (const Piece& p : pieces) {
    if (p.isValue) {
      if (quote.isNull()) {
        b.sql += QLatin1Char('?');
        b.params.push_back(p.text);
      } else {
        body += p.text;
        holdsValue = true;
      }
      continue;
    }
    const QString& t = p.text;
    for (qsizetype i = 0; i < t.size(); ++i) {
      const QChar c = t[i];
      if (quote.isNull()) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
          quote = c;
          literalAt = b.sql.size();
          body.clear();
          holdsValue = false;
          b.sql += c;
        } else if (c == QLatin1Char('[')) {
          // A bracketed name is copied whole: a quote in it opens no literal.
          const qsizetype close = t.indexOf(QLatin1Char(']'), i);
          const qsizetype end = close < 0 ? t.size() : close + 1;
          b.sql += t.mid(i, end - i);
          i = end - 1;
        } else {
          b.sql += c;
        }
      } else if (c == quote) {
        if (i + 1 < t.size() && t[i + 1] == quote) {  // a doubled quote inside the literal
          body += c;
          b.sql += c;
          b.sql += c;
          ++i;
        } else {
          closeLiteral(true);
        }
      } else {
        body += c;
        b.sql += c;
      }
    }
  }
  if (!quote.isNull()) closeLiteral(false);
  return b;
}
}  // namespace

BoundSQL ReplaceSQLVariables(const QString& sql) {
  // The statement ends at its first ";" outside strings, quoted names and
  // comments; what is left open there is refused, never closed for the
  // user (a string closed where the text ends may name every row). Found
  // first: a value of the current record may itself hold a ";".
  const JetStatementEnd first = jetFirstStatementEnd(sql);
  if (first.leftOpen) throw SQLTextError(Translate(QStringLiteral("the statement has an unclosed string")));
  QStringList parts{first.end < 0 ? sql : sql.left(first.end)};
  if (first.end >= 0) parts += sql.mid(first.end + 1).split(QLatin1Char(';'));
  // The later parts only give prompt defaults: they get the record's values as they are.
  for (int i = 1; i < parts.size(); ++i) {
    std::vector<Piece> pieces;
    splitRecordVariables(parts[i], pieces);
    QString joined;
    for (const Piece& p : pieces) joined += p.text;
    parts[i] = joined;
  }
  const QString statement = parts[0];

  const std::vector<Variable> spans = findVariables(statement);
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
    if (!answer) {
      BoundSQL none;
      none.sql = QString("");
      none.cancelled = true;
      return none;
    }
    values << *answer;
  }
  // The statement in pieces: the text between the prompt variables (split
  // again at the record's variables) and the answers. An answer that itself
  // looks like "$name$" or a record variable stays as typed.
  std::vector<Piece> pieces;
  int pos = 0;
  for (const Variable& v : spans) {
    splitRecordVariables(statement.mid(pos, v.open - pos), pieces);
    pieces.push_back({values[names.indexOf(v.name)], true});
    pos = v.close + 1;
  }
  splitRecordVariables(statement.mid(pos), pieces);
  return bindPieces(pieces);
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
