#include "core/SQLHelpers.h"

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

// The "$name$" spans of one stretch of a statement, paired from the left.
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

// A stretch of a statement as its tokens read: SQL text outside literals,
// quoted names and comments; one text literal; or text of its own that no
// variable reaches (a comment, a quoted name).
struct Stretch {
  enum Kind { Code, Literal, Own } kind;
  QString text;  // as written; a literal's text between its quotes, its doubled quotes undone
  QChar quote;   // a literal's
  bool likePattern = false;  // a literal that is the pattern of a LIKE
  std::vector<Variable> variables;
};

// The literal at tokens[i] is the pattern of a LIKE: LIKE comes before it,
// maybe with an opening bracket between.
bool followsLike(const std::vector<JetToken>& tokens, size_t i) {
  bool bracket = false;
  while (i-- > 0) {
    const JetToken& t = tokens[i];
    if (t.kind == JetToken::Kind::Space || t.kind == JetToken::Kind::Comment) continue;
    if (!bracket && t.is(JetToken::Kind::Punct, QLatin1String("("))) {
      bracket = true;
      continue;
    }
    return t.kind == JetToken::Kind::Word && t.text.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0;
  }
  return false;
}

// The stretches of a statement that ends inside no literal, quoted name or comment.
std::vector<Stretch> readStretches(const QString& statement) {
  const std::vector<JetToken> tokens = jetTokens(statement);
  std::vector<Stretch> out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const JetToken& t = tokens[i];
    if (t.kind == JetToken::Kind::SString || t.kind == JetToken::Kind::DString) {
      const QChar q = t.text[0];
      out.push_back({Stretch::Literal, t.text.mid(1, t.text.size() - 2).replace(QString(2, q), QString(q)), q,
                     followsLike(tokens, i), {}});
    } else if (t.kind == JetToken::Kind::Comment || t.quoted()) {
      out.push_back({Stretch::Own, t.text, QChar(), false, {}});
    } else if (!out.empty() && out.back().kind == Stretch::Code) {
      out.back().text += t.text;
    } else {
      out.push_back({Stretch::Code, t.text, QChar(), false, {}});
    }
  }
  for (Stretch& s : out)
    if (s.kind != Stretch::Own) s.variables = findVariables(s.text);
  return out;
}

// A stretch in pieces: its text between the prompt variables (split again
// at the record's variables) and the answers. An answer that itself looks
// like "$name$" or a record variable stays as typed.
std::vector<Piece> stretchPieces(const Stretch& s, const QStringList& names, const QStringList& values) {
  std::vector<Piece> pieces;
  int pos = 0;
  for (const Variable& v : s.variables) {
    splitRecordVariables(s.text.mid(pos, v.open - pos), pieces);
    pieces.push_back({values[names.indexOf(v.name)], true});
    pos = v.close + 1;
  }
  splitRecordVariables(s.text.mid(pos), pieces);
  return pieces;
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
  // Variables are read in the statement's SQL text and in its literals,
  // never in its comments and quoted names.
  const std::vector<Stretch> stretches = readStretches(parts[0]);

  QStringList names;
  for (const Stretch& s : stretches)
    for (const Variable& v : s.variables)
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
  // No value is pasted into the text: a value in the SQL text is one marker,
  // a literal that holds values is one marker for the whole literal.
  BoundSQL b;
  for (const Stretch& s : stretches) {
    if (s.kind == Stretch::Own) {
      b.sql += s.text;
      continue;
    }
    const std::vector<Piece> pieces = stretchPieces(s, names, values);
    if (s.kind == Stretch::Code) {
      for (const Piece& p : pieces) {
        if (!p.isValue) {
          b.sql += p.text;
          continue;
        }
        b.sql += QLatin1Char('?');
        b.params.push_back(p.text);
      }
      continue;
    }
    QString text;
    bool holdsValue = false;
    for (const Piece& p : pieces) {
      text += p.text;
      holdsValue = holdsValue || p.isValue;
    }
    if (holdsValue) {
      b.sql += QLatin1Char('?');
      b.params.push_back(s.likePattern ? jetLikePattern(text) : text);
    } else {
      b.sql += s.quote + text.replace(s.quote, QString(2, s.quote)) + s.quote;
    }
  }
  return b;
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
