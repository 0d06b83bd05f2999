#include "checks/SchemaColumnNames.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <vector>
#include <sqlite3.h>

#include "platform/Db.h"

namespace {

// ------------------------------------------------------------ the database

QStringList columnNamesOf(sqlite3* handle, const QString& select) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  // Prepared only: a pragma function is never run.
  if (sqlite3_prepare_v2(handle, select.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && st)
    for (int i = 0; i < sqlite3_column_count(st); ++i) out << QString::fromUtf8(sqlite3_column_name(st, i)).toLower();
  sqlite3_finalize(st);
  return out;
}

QStringList firstColumnOf(Database& db, const QString& sql) {
  QStringList out;
  for (Recordset rs = db.openRecordset(sql); !rs.eof(); rs.moveNext()) out << rs.text(0).toLower();
  return out;
}

// ------------------------------------------------------------ the source

// Whether the quote at i separates the digits of a number (1'000).
bool quoteInNumber(const QString& s, qsizetype i) {
  qsizetype k = i;
  while (k > 0 && (s[k - 1].isLetterOrNumber() || s[k - 1] == u'\'' || s[k - 1] == u'.')) --k;
  return k < i && s[k].isDigit();
}

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

QString decodedEscapes(QStringView body) {
  QString out;
  for (qsizetype i = 0; i < body.size(); ++i) {
    if (body[i] != u'\\' || i + 1 >= body.size()) {
      out += body[i];
      continue;
    }
    const QChar e = body[++i];
    switch (e.unicode()) {
      case 'n': out += u'\n'; break;
      case 't': out += u'\t'; break;
      case 'r': out += u'\r'; break;
      case '0': out += QChar(0); break;
      case 'x': {
        qsizetype k = i + 1;
        while (k < body.size() && k < i + 3 && isxdigit(body[k].toLatin1())) ++k;
        out += QChar(body.mid(i + 1, k - i - 1).toString().toUShort(nullptr, 16));
        i = k - 1;
        break;
      }
      default: out += e; break;  // \" \' \\ \?
    }
  }
  return out;
}

// Whether code joins a literal to what follows it ("..." + where).
struct Joins {
  bool after = false;
};

struct LiteralSpan {
  qsizetype begin;  // where the first of the joined literals starts in the text
  qsizetype end;    // after the last
};

struct ScannedSource {
  QList<SourceLiteral> literals;
  QList<LiteralSpan> spans;  // one for each literal
  QList<Joins> joins;        // one for each literal
  QString code;  // the text with comments and preprocessor lines blanked, literals kept
  QString bare;  // the code with the literals blanked too
};

// How code joins the literal at span: past the macro that wraps it
// (QStringLiteral("...")).
Joins joinsOf(const QString& bare, const LiteralSpan& span) {
  static const QStringList wrappers{"QStringLiteral", "QLatin1String", "QLatin1StringView", "QString::fromLatin1",
                                    "QString::fromUtf8"};
  auto back = [&](qsizetype k) {
    while (k > 0 && bare[k - 1].isSpace()) --k;
    return k;
  };
  auto forward = [&](qsizetype k) {
    while (k < bare.size() && bare[k].isSpace()) ++k;
    return k;
  };
  const qsizetype before = back(span.begin);
  qsizetype after = forward(span.end);
  if (before > 0 && bare[before - 1] == u'(' && after < bare.size() && bare[after] == u')') {
    const qsizetype nameEnd = back(before - 1);
    qsizetype nameStart = nameEnd;
    while (nameStart > 0 && (isIdentChar(bare[nameStart - 1]) || bare[nameStart - 1] == u':')) --nameStart;
    if (wrappers.contains(bare.mid(nameStart, nameEnd - nameStart))) after = forward(after + 1);
  }
  return {after < bare.size() && (bare[after] == u'+' || bare[after] == u'%')};
}

ScannedSource scanSource(const QString& s) {
  ScannedSource r;
  r.code = s;
  const qsizetype n = s.size();
  int line = 1;
  bool lineStart = true;
  bool joinsLast = false;  // only blanks and comments since the last literal
  auto blank = [&](qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to && k < n; ++k) {
      if (s[k] == u'\n') ++line;
      else r.code[k] = u' ';
    }
  };
  auto addLiteral = [&](int at, const QString& text, qsizetype begin, qsizetype end) {
    if (joinsLast && !r.literals.isEmpty()) {
      r.literals.last().text += text;
      r.spans.last().end = end;
    } else {
      r.literals.append({at, text});
      r.spans.append({begin, end});
    }
    joinsLast = true;
  };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c == u'\n') {
      ++line;
      lineStart = true;
      ++i;
      continue;
    }
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (lineStart && c == u'#') {
      qsizetype e = i;
      while (e < n && !(s[e] == u'\n' && s[e - 1] != u'\\')) ++e;
      blank(i, e);
      i = e;
      continue;
    }
    lineStart = false;
    if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
      qsizetype e = s.indexOf(u'\n', i);
      if (e < 0) e = n;
      blank(i, e);
      i = e;
      continue;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
      e = e < 0 ? n : e + 2;
      blank(i, e);
      i = e;
      continue;
    }
    if (isIdentChar(c)) {
      qsizetype e = i;
      while (e < n && isIdentChar(s[e])) ++e;
      const QString word = s.mid(i, e - i);
      static const QStringList prefixes{"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"};
      if (e < n && s[e] == u'"' && prefixes.contains(word) && (i == 0 || !isIdentChar(s[i - 1]))) {
        const int at = line;
        if (word.endsWith(u'R')) {
          const qsizetype open = s.indexOf(u'(', e + 1);
          if (open < 0) break;
          const QString close = u')' + s.mid(e + 1, open - e - 1) + u'"';
          qsizetype end = s.indexOf(close, open);
          if (end < 0) end = n;
          addLiteral(at, s.mid(open + 1, end - open - 1), i, std::min(n, end + close.size()));
          line += static_cast<int>(s.mid(i, end - i).count(u'\n'));
          i = std::min(n, end + close.size());
          continue;
        }
        i = e;  // the quote opens an ordinary literal with this prefix
        continue;
      }
      joinsLast = false;
      i = e;
      continue;
    }
    if (c == u'"') {
      qsizetype e = i + 1;
      while (e < n && s[e] != u'"' && s[e] != u'\n') e += s[e] == u'\\' ? 2 : 1;
      addLiteral(line, decodedEscapes(QStringView(s).mid(i + 1, std::min(e, n) - i - 1)), i, std::min(n, e + 1));
      i = e + 1;
      continue;
    }
    joinsLast = false;
    if (c == u'\'' && !quoteInNumber(s, i)) {
      qsizetype e = i + 1;
      while (e < n && s[e] != u'\'' && s[e] != u'\n') e += s[e] == u'\\' ? 2 : 1;
      i = e + 1;
      continue;
    }
    ++i;
  }
  r.bare = r.code;
  for (const LiteralSpan& span : r.spans)
    for (qsizetype k = span.begin; k < span.end; ++k)
      if (r.bare[k] != u'\n') r.bare[k] = u' ';
  for (const LiteralSpan& span : r.spans) r.joins.append(joinsOf(r.bare, span));
  return r;
}

// ------------------------------------------------------------ SQL words

struct SqlToken {
  enum Kind { Word, Quoted, Number, Parameter, Placeholder, Text, Punct } kind;
  QString text;
};

QList<SqlToken> sqlTokens(const QString& s) {
  QList<SqlToken> out;
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto quotedUntil = [&](QChar close, SqlToken::Kind kind) {
    QString body;
    qsizetype e = i + 1;
    while (e < n) {
      if (s[e] == close) {
        if (close != u']' && e + 1 < n && s[e + 1] == close) {  // a doubled quote
          body += close;
          e += 2;
          continue;
        }
        break;
      }
      body += s[e++];
    }
    out.append({kind, body});
    i = e + 1;
  };
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      const qsizetype e = s.indexOf(u'\n', i);
      i = e < 0 ? n : e;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
      i = e < 0 ? n : e + 2;
    } else if (c == u'\'') {
      quotedUntil(u'\'', SqlToken::Text);
    } else if (c == u'"' || c == u'`') {
      quotedUntil(c, SqlToken::Quoted);
    } else if (c == u'[') {
      quotedUntil(u']', SqlToken::Quoted);
    } else if (c.isLetter() || c == u'_') {
      qsizetype e = i;
      while (e < n && (isIdentChar(s[e]) || s[e] == u'$')) ++e;
      out.append({SqlToken::Word, s.mid(i, e - i)});
      i = e;
    } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
      qsizetype e = i;
      while (e < n && (isIdentChar(s[e]) || s[e] == u'.')) ++e;
      out.append({SqlToken::Number, s.mid(i, e - i)});
      i = e;
    } else if (c == u'?' || c == u':' || c == u'@' || c == u'$') {
      qsizetype e = i + 1;
      while (e < n && isIdentChar(s[e])) ++e;
      if (e == i + 1 && c != u'?') out.append({SqlToken::Punct, QString(c)});
      else out.append({SqlToken::Parameter, s.mid(i, e - i)});
      i = e;
    } else if (c == u'%' && i + 1 < n && s[i + 1].isDigit()) {
      qsizetype e = i + 1;
      while (e < n && s[e].isDigit()) ++e;
      out.append({SqlToken::Placeholder, s.mid(i, e - i)});
      i = e;
    } else {
      out.append({SqlToken::Punct, QString(c)});
      ++i;
    }
  }
  return out;
}

bool isNameToken(const SqlToken& t) { return t.kind == SqlToken::Word || t.kind == SqlToken::Quoted; }
bool isPunct(const QList<SqlToken>& t, qsizetype i, QChar c) {
  return i >= 0 && i < t.size() && t[i].kind == SqlToken::Punct && t[i].text == QString(c);
}

// Whether token i belongs to a PRAGMA statement, which names no column (its
// setting's name and value).
bool inPragma(const QList<SqlToken>& t, qsizetype i) {
  for (qsizetype k = i - 1; k >= 0; --k) {
    if (isPunct(t, k, u';')) return false;
    if (t[k].kind == SqlToken::Word && t[k].text.compare(QLatin1String("PRAGMA"), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// What the SQL texts of a folder define: result names, table aliases, common
// table expressions and their columns; and the columns of the system tables
// they name.
struct FileDefinitions {
  QSet<QString> names;
  QSet<QString> systemColumns;
};

FileDefinitions definitionsOf(const QList<QList<SqlToken>>& texts, const SqlNames& known) {
  FileDefinitions d;
  auto isKeyword = [&](const SqlToken& t) {
    return t.kind == SqlToken::Word && known.keywords.contains(t.text.toLower());
  };
  for (const QList<SqlToken>& t : texts) {
    for (qsizetype i = 0; i < t.size(); ++i) {
      if (!isNameToken(t[i])) continue;
      const QString word = t[i].text.toLower();
      if (known.systemTables.contains(word)) d.systemColumns.unite(known.systemTables.value(word));
      const bool keyword = isKeyword(t[i]);
      if (keyword && word == QLatin1String("as") && i + 1 < t.size() && isNameToken(t[i + 1])) {
        d.names.insert(t[i + 1].text.toLower());
        continue;
      }
      if (keyword) continue;
      // A name right after a name, a bracket or a text filled in by code is
      // an alias ("FROM Profiles p", "COUNT(*) n", "%1 j").
      if (i > 0 && ((isNameToken(t[i - 1]) && !isKeyword(t[i - 1])) || isPunct(t, i - 1, u')') ||
                    t[i - 1].kind == SqlToken::Placeholder))
        d.names.insert(word);
      // A join's alias at the start of a piece whose table code names.
      if (i == 0 && i + 1 < t.size() && t[i + 1].kind == SqlToken::Word &&
          t[i + 1].text.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0)
        d.names.insert(word);
      // A common table expression: name [(columns)] AS (.
      qsizetype k = i + 1;
      if (isPunct(t, k, u'(')) {
        QSet<QString> columns;
        ++k;
        while (k < t.size() && !isPunct(t, k, u')')) {
          if (isNameToken(t[k])) columns.insert(t[k].text.toLower());
          ++k;
        }
        ++k;
        if (k + 1 < t.size() && t[k].kind == SqlToken::Word && t[k].text.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0 &&
            isPunct(t, k + 1, u'(')) {
          d.names.insert(word);
          d.names.unite(columns);
        }
      } else if (k + 1 < t.size() && t[k].kind == SqlToken::Word &&
                 t[k].text.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0 && isPunct(t, k + 1, u'(')) {
        d.names.insert(word);
      }
    }
  }
  return d;
}

// Words of SQL that stand for no table or column wherever they appear.
const QSet<QString>& pseudoNames() {
  static const QSet<QString> names{"rowid", "oid", "_rowid_", "true", "false", "main", "temp"};
  return names;
}

bool isWord(const SqlToken& t, QLatin1String word) {
  return t.kind == SqlToken::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isTable(const SqlNames& known, const QString& lower) {
  return known.tableColumns.contains(lower) || known.systemTables.contains(lower);
}

// The columns of a table or system table (lower case).
QSet<QString> columnsOf(const SqlNames& known, const QString& lower) {
  const auto it = known.tableColumns.constFind(lower);
  return it != known.tableColumns.cend() ? *it : known.systemTables.value(lower);
}

// The tables a row comes from, as far as the text says.
struct Tables {
  bool known = false;
  QMap<QString, QString> names;  // lower case -> as spelt
  QSet<QString> defined;         // the result names its SQL gives
  bool open = false;             // a table is left to code
  int texts = 0;                 // the SQL texts read

  bool holds(const SqlNames& known, const QString& lower) const {
    for (auto it = names.cbegin(); it != names.cend(); ++it)
      if (columnsOf(known, it.key()).contains(lower)) return true;
    return false;
  }
  QString list() const { return QStringList(names.begin(), names.end()).join(QLatin1String(", ")); }
};

// The tables one SQL text names, with their aliases.
struct TextTables {
  QMap<QString, QString> tables;     // lower case -> as spelt
  QHash<QString, QString> aliases;   // lower case -> the table, lower case
  bool open = false;   // code fills in a table ("FROM %1", "FROM " + table)
  bool whole = false;  // a statement, or a piece with a table of its own level
  // Whether the text's plain column names can only be of its tables.
  bool bounds() const { return whole && !open && !tables.isEmpty(); }
};

// A text is a statement when it starts one or has a FROM (not a JOIN only,
// which continues a FROM that code began) at its own level. A text whose FROM
// clause code continues leaves tables to code.
TextTables tablesOf(const QList<SqlToken>& t, const SqlNames& known, Joins joins = {}) {
  static const QSet<QString> statements{"select", "insert", "update", "delete", "with",
                                        "create", "alter",  "drop",   "replace", "values"};
  static const QSet<QString> places{"from", "join", "into", "update", "table"};
  static const QSet<QString> ownPlaces{"from", "into", "update", "table"};
  static const QSet<QString> clauses{"select", "from",  "join",  "on",    "using", "where", "group",
                                     "order",  "having", "limit", "union", "set",   "values"};
  static const QSet<QString> fromClause{"from", "join", "on", "using"};
  TextTables r;
  r.whole = !t.isEmpty() && t[0].kind == SqlToken::Word && statements.contains(t[0].text.toLower());
  bool leftLevel = false;  // a bracket closed that the text did not open: the rest is an outer query's
  QString lastClause;      // at the text's own level
  int depth = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (isPunct(t, i, u'(')) ++depth;
    if (isPunct(t, i, u')') && --depth < 0) {
      leftLevel = true;
      depth = 0;
    }
    const QString lower = t[i].kind == SqlToken::Word ? t[i].text.toLower() : QString();
    if (depth == 0 && clauses.contains(lower)) lastClause = lower;
    if (places.contains(lower)) {
      const bool filled = i + 1 == t.size() || t[i + 1].kind == SqlToken::Placeholder ||
                          t[i + 1].kind == SqlToken::Parameter ||
                          (t[i + 1].kind == SqlToken::Quoted && t[i + 1].text.contains(u'%'));
      if (filled) r.open = true;
      if (depth == 0 && ownPlaces.contains(lower)) r.whole = true;
      continue;
    }
    if (!isNameToken(t[i]) || isPunct(t, i - 1, u'.')) continue;
    const QString word = t[i].text.toLower();
    if (!isTable(known, word)) continue;
    r.tables.insert(word, t[i].text);
    // Its alias: "Profiles p", "Profiles AS p", "pragma_table_info(?) c".
    qsizetype k = i + 1;
    if (isPunct(t, k, u'(') && known.systemTables.contains(word))
      for (int d = 0; k < t.size(); ++k) {
        if (isPunct(t, k, u'(')) ++d;
        if (isPunct(t, k, u')') && --d == 0) {
          ++k;
          break;
        }
      }
    if (k < t.size() && isWord(t[k], QLatin1String("AS"))) ++k;
    const bool keyword = k < t.size() && t[k].kind == SqlToken::Word && known.keywords.contains(t[k].text.toLower());
    if (k < t.size() && isNameToken(t[k]) && !keyword) r.aliases.insert(t[k].text.toLower(), word);
  }
  if (leftLevel) r.whole = false;
  if (joins.after && fromClause.contains(lastClause)) r.open = true;
  return r;
}

QStringList unknownSqlNames(const QList<SqlToken>& t, Joins joins, const SqlNames& known,
                            const FileDefinitions& defs) {
  QStringList out;
  const TextTables tables = tablesOf(t, known, joins);
  std::optional<FileDefinitions> own;  // what this text defines itself
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (!isNameToken(t[i])) continue;
    const QString word = t[i].text.toLower();
    if (t[i].kind == SqlToken::Quoted && word.contains(u'%')) continue;  // a name code fills in
    if (t[i].kind == SqlToken::Word && known.keywords.contains(word)) continue;
    if (isPunct(t, i + 1, u'(') && known.functions.contains(word)) continue;
    if (inPragma(t, i)) continue;
    if (known.tables.contains(word) || known.indexes.contains(word) || known.collations.contains(word) ||
        known.systemTables.contains(word) || pseudoNames().contains(word))
      continue;
    if (!known.columns.contains(word)) {
      if (!defs.names.contains(word) && !defs.systemColumns.contains(word)) out << t[i].text;
      continue;
    }
    // A column: of the table its qualifier names, else of the text's tables,
    // unless the text names a result so.
    Tables from;
    if (isPunct(t, i - 1, u'.') && i >= 2 && isNameToken(t[i - 2])) {
      const QString q = t[i - 2].text.toLower();
      const QString table = tables.aliases.value(q, isTable(known, q) ? q : QString());
      if (table.isEmpty()) continue;  // an alias of SQL that code joins on
      from.names.insert(table, tables.tables.value(table, t[i - 2].text));
    } else if (tables.bounds()) {
      from.names = tables.tables;
    } else {
      continue;
    }
    if (from.holds(known, word)) continue;
    if (!own) own = definitionsOf({t}, known);
    if (!own->names.contains(word)) out << t[i].text + QLatin1String(", not in ") + from.list();
  }
  return out;
}

// ------------------------------------------------------------ rows read by name

// A variable that holds one row and is read by column name: a record set
// (its SQL names the tables) or the row a record editor holds (EditedRow,
// opened on the table it names).
enum class RowKind { Records, Edited };

const QString& literalPattern() {
  static const QString p = QStringLiteral(
      R"re((?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromLatin1|QString::fromUtf8)\s*\(\s*)?u?"([^"\\\n]*)")re");
  return p;
}

// A literal, or the two of "cond ? A : B"; the groups are named a, b and c.
QString literalArgument() {
  QString single = literalPattern();
  single.replace(QLatin1String("\"(["), QLatin1String("\"(?<a>["));
  QString first = literalPattern(), second = literalPattern();
  first.replace(QLatin1String("\"(["), QLatin1String("\"(?<b>["));
  second.replace(QLatin1String("\"(["), QLatin1String("\"(?<c>["));
  // (The first literal's closing bracket when a macro wraps it.)
  return QStringLiteral(R"((?:%1|[^;"(){}?]*\?\s*%2(?:\s*\))?\s*:\s*%3))").arg(single, first, second);
}

QStringList literalsOf(const QRegularExpressionMatch& m) {
  QStringList out;
  for (const char* group : {"a", "b", "c"})
    if (m.capturedStart(QLatin1String(group)) >= 0) out << m.captured(QLatin1String(group));
  return out;
}

// The row variables a (bare) text declares, with their kind.
QMap<QString, RowKind> rowNamesIn(const QString& bare) {
  static const QRegularExpression declared(
      QStringLiteral(R"(\b(Recordset|EditedRow)\b\s*(?:&&|&|\*)?\s*([A-Za-z_]\w*)\s*(?=[=;,)\[{]))"));
  QMap<QString, RowKind> names;
  for (auto it = declared.globalMatch(bare); it.hasNext();) {
    const auto m = it.next();
    names.insert(m.captured(2), m.captured(1) == QLatin1String("EditedRow") ? RowKind::Edited : RowKind::Records);
  }
  return names;
}

QSet<QString> columnHelpersIn(const QString& code) {
  static const QRegularExpression helper(QStringLiteral(
      R"(\b([A-Za-z_]\w*)\s*\(\s*(?:const\s+)?Recordset\s*&\s*\w+\s*,\s*(?:const\s+)?(?:QString\s*&|char\s*\*|QLatin1String|)"
      R"(QStringView)\s*(?:column|columnName|field|fieldName|valueColumn|name)\b)"));
  QSet<QString> out;
  for (auto it = helper.globalMatch(code); it.hasNext();) out.insert(it.next().captured(1));
  return out;
}

// Where a statement that starts at from ends: its semicolon, or the bracket
// that closes around it.
qsizetype statementEnd(const QString& bare, qsizetype from) {
  int depth = 0;
  for (qsizetype k = from; k < bare.size(); ++k) {
    const QChar c = bare[k];
    if (c == u'(' || c == u'{' || c == u'[') ++depth;
    else if ((c == u')' || c == u'}' || c == u']') && --depth < 0) return k;
    else if (c == u';' && depth == 0) return k;
  }
  return bare.size();
}

// From where on a row variable holds rows of which tables.
struct RowScope {
  qsizetype at;
  QString name;
  Tables tables;
};

// The tables of the SQL texts in [from, to) of a file and of the tables it
// opens by name: known when they name tables and leave none to code.
Tables sqlTablesBetween(const ScannedSource& s, qsizetype from, qsizetype to, const SqlNames& known) {
  Tables out;
  bool open = false;
  QList<QList<SqlToken>> texts;
  for (qsizetype i = 0; i < s.literals.size(); ++i) {
    if (s.spans[i].begin < from || s.spans[i].begin >= to || !IsSqlText(s.literals[i].text)) continue;
    texts.append(sqlTokens(s.literals[i].text));
    const TextTables t = tablesOf(texts.last(), known, s.joins[i]);
    open = open || t.open;
    out.names.insert(t.tables);
  }
  // A table opened by its name: db.openTable("Episodes").
  static const QRegularExpression opened(QStringLiteral(R"(\bopenTable\s*\(\s*)") + literalArgument());
  for (auto it = opened.globalMatch(s.code.mid(from, to - from)); it.hasNext();)
    for (const QString& table : literalsOf(it.next()))
      if (isTable(known, table.toLower())) out.names.insert(table.toLower(), table);
  out.open = open;
  out.texts = static_cast<int>(texts.size());
  out.known = !open && !out.names.isEmpty();
  out.defined = definitionsOf(texts, known).names;
  return out;
}

const QRegularExpression& editedRowOpening() {
  static const QRegularExpression re(QStringLiteral(R"(\bEditedRow\s*::\s*(?:Open|Blank)\s*\(\s*[^,;()]*,\s*)") +
                                     literalArgument());
  return re;
}

// The tables the text gives to EditedRow's Open or Blank in [from, to).
Tables editedTablesBetween(const QString& code, qsizetype from, qsizetype to, const SqlNames& known) {
  Tables out;
  const QString piece = code.mid(from, to - from);
  for (auto it = editedRowOpening().globalMatch(piece); it.hasNext();)
    for (const QString& table : literalsOf(it.next()))
      if (isTable(known, table.toLower())) out.names.insert(table.toLower(), table);
  out.known = !out.names.isEmpty();
  return out;
}

// The tables of a record set that the statement in [from, to) opens: those
// of its SQL text, or of the variable it passes as its SQL
// (openRecordset(sql.arg(x))), as the variable was last set before and added
// to since.
Tables recordsetTablesBetween(const ScannedSource& s, qsizetype from, qsizetype to, const SqlNames& known) {
  Tables direct = sqlTablesBetween(s, from, to, known);
  if (!direct.names.isEmpty()) return direct;
  static const QRegularExpression viaVariable(
      QStringLiteral(R"(\b(?:openRecordset|SkinRows|query)\s*\(\s*([A-Za-z_]\w*)\s*(?:[,)]|\.\s*arg\b))"));
  const auto m = viaVariable.match(s.bare.mid(from, to - from));
  if (!m.hasMatch()) return direct;
  // Each assignment, or a parameter of that name (whose text the caller
  // gives).
  const QRegularExpression set(
      QStringLiteral(R"(\b%1\s*(\+?)=(?!=)|\b(QString|QStringView)\s*&?\s*%1\s*(?=[,)]))").arg(m.captured(1)));
  Tables out;
  for (auto it = set.globalMatch(s.bare.left(from)); it.hasNext();) {
    const auto a = it.next();
    if (!a.captured(2).isEmpty()) {
      out = {};
      out.open = true;
      continue;
    }
    const Tables t = sqlTablesBetween(s, a.capturedEnd(0), statementEnd(s.bare, a.capturedEnd(0)), known);
    if (a.captured(1).isEmpty()) out = {};  // set anew
    // Code that adds no SQL text of its own may add a table.
    out.open = out.open || t.open || t.texts == 0;
    out.names.insert(t.names);
    out.defined.unite(t.defined);
  }
  out.known = !out.open && !out.names.isEmpty();
  return out;
}

// Each assignment to a row variable (declarations with "=" among them) says
// which tables it holds from there on; a declaration without one holds rows
// of unknown tables.
QList<RowScope> rowScopes(const ScannedSource& s, const QMap<QString, RowKind>& rows, const SqlNames& known) {
  QList<RowScope> out;
  if (rows.isEmpty()) return out;
  const QString names = QStringList(rows.keyBegin(), rows.keyEnd()).join(u'|');
  const QRegularExpression assigned(QStringLiteral(R"(\b(%1)\s*=(?!=))").arg(names));
  for (auto it = assigned.globalMatch(s.bare); it.hasNext();) {
    const auto m = it.next();
    const qsizetype from = m.capturedEnd(0), to = statementEnd(s.bare, from);
    out.append({m.capturedStart(1), m.captured(1),
                rows.value(m.captured(1)) == RowKind::Edited ? editedTablesBetween(s.code, from, to, known)
                                                             : recordsetTablesBetween(s, from, to, known)});
  }
  const QRegularExpression bare(
      QStringLiteral(R"(\b(?:Recordset|EditedRow)\b\s*(?:&&|&|\*)?\s*(%1)\s*(?=[;,)]))").arg(names));
  for (auto it = bare.globalMatch(s.bare); it.hasNext();) {
    const auto m = it.next();
    out.append({m.capturedStart(1), m.captured(1), {}});
  }
  std::sort(out.begin(), out.end(), [](const RowScope& a, const RowScope& b) { return a.at < b.at; });
  return out;
}

struct FieldUse {
  qsizetype at;  // where the name stands in the code
  QString name;
  QString row;  // the variable it is read from
};

// The literal names given to a row variable's own functions, or to a helper
// right after a record set.
QList<FieldUse> fieldUses(const QString& code, const QMap<QString, RowKind>& rows, const QSet<QString>& helpers) {
  QList<FieldUse> out;
  QStringList records, edited;
  for (auto it = rows.cbegin(); it != rows.cend(); ++it) (*it == RowKind::Edited ? edited : records) << it.key();
  std::vector<QRegularExpression> patterns;
  if (!records.isEmpty())
    patterns.emplace_back(QStringLiteral(R"(\b(%1)\s*(?:\.|->)\s*(?:text|value|integer|boolean|requireField|)"
                                         R"(fieldIndex|setValue|findFirst|findNext)\s*\(\s*)")
                              .arg(records.join(u'|')) +
                          literalArgument());
  if (!edited.isEmpty())
    patterns.emplace_back(QStringLiteral(R"(\b(%1)\s*(?:\.|->)\s*(?:value|setValue|setText|indexOf|displayText)\s*\(\s*)")
                              .arg(edited.join(u'|')) +
                          literalArgument());
  if (!helpers.isEmpty() && !records.isEmpty())
    patterns.emplace_back(QStringLiteral(R"(\b(?:%1)\s*\(\s*(%2)\s*,\s*)")
                              .arg(QStringList(helpers.begin(), helpers.end()).join(u'|'), records.join(u'|')) +
                          literalArgument());
  static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z_]\w*$)"));
  for (const QRegularExpression& re : patterns)
    for (auto it = re.globalMatch(code); it.hasNext();) {
      const auto m = it.next();
      for (const char* group : {"a", "b", "c"}) {
        const QString name = m.captured(QLatin1String(group));
        if (m.capturedStart(QLatin1String(group)) >= 0 && identifier.match(name).hasMatch())
          out.append({m.capturedStart(QLatin1String(group)), name, m.captured(1)});
      }
    }
  std::sort(out.begin(), out.end(), [](const FieldUse& a, const FieldUse& b) { return a.at < b.at; });
  return out;
}

// The file names a source includes with quotes, without their folders.
QStringList includedFiles(const QString& source) {
  static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                          QRegularExpression::MultilineOption);
  QStringList out;
  for (auto it = include.globalMatch(source); it.hasNext();) out << it.next().captured(1).section(u'/', -1);
  return out;
}

}  // namespace

void AddSchemaNames(SqlNames& names, Database& db) {
  for (const QString& table : firstColumnOf(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"))) {
    names.tables.insert(table);
    for (const QString& column : firstColumnOf(
             db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QString(table).replace(u'\'', QLatin1String("''"))))) {
      names.columns.insert(column);
      names.tableColumns[table].insert(column);
    }
  }
  for (const QString& index : firstColumnOf(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
    names.indexes.insert(index);
}

void AddConnectionNames(SqlNames& names, Database& db) {
  for (const QString& f : firstColumnOf(db, QStringLiteral("SELECT name FROM pragma_function_list"))) names.functions.insert(f);
  for (const QString& c : firstColumnOf(db, QStringLiteral("SELECT name FROM pragma_collation_list"))) names.collations.insert(c);
  sqlite3* handle = db.handle();
  for (const char* schema : {"sqlite_master", "sqlite_schema", "sqlite_temp_master"}) {
    const QStringList columns = columnNamesOf(handle, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(schema)));
    names.systemTables[QString::fromLatin1(schema)].unite(QSet<QString>(columns.begin(), columns.end()));
  }
  for (const QString& pragma : firstColumnOf(db, QStringLiteral("SELECT name FROM pragma_pragma_list"))) {
    const QStringList columns = columnNamesOf(handle, QStringLiteral("SELECT * FROM pragma_%1").arg(pragma));
    if (!columns.isEmpty())
      names.systemTables[QStringLiteral("pragma_") + pragma].unite(QSet<QString>(columns.begin(), columns.end()));
  }
  for (int i = 0; i < sqlite3_keyword_count(); ++i) {
    const char* word = nullptr;
    int size = 0;
    if (sqlite3_keyword_name(i, &word, &size) == SQLITE_OK) names.keywords.insert(QString::fromUtf8(word, size).toLower());
  }
}

QList<SourceLiteral> StringLiterals(const QString& source) { return scanSource(source).literals; }

bool IsSqlText(const QString& text) {
  static const QRegularExpression quoted(QStringLiteral(R"('(?:[^']|'')*')"));
  QString t = text;
  t.replace(quoted, QStringLiteral("''"));
  static const QRegularExpression sqlWord(
      QStringLiteral(R"(\b(SELECT|FROM|WHERE|INSERT|UPDATE|DELETE|ORDER BY|GROUP BY|JOIN|VALUES|SET|ON|AND|OR|AS|IN|)"
                     R"(EXISTS|CREATE|DROP|ALTER|PRAGMA|WITH|UNION)\b)"));
  // A sentence, a label ("Example: ...") or a pattern is no SQL, even when it
  // quotes some.
  static const QRegularExpression prose(
      QStringLiteral(R"(\\|\b[A-Za-z]+:\s|\b[a-z]{2,} [a-z]{2,} [a-z]{2,}\b|[.!]\s*$)"));
  return sqlWord.match(t).hasMatch() && !prose.match(t).hasMatch();
}

void AddColumnHelpers(SqlNames& names, const QString& source) { names.columnHelpers.unite(columnHelpersIn(scanSource(source).code)); }

UnknownNames FindUnknownNames(const QList<SourceFile>& folder, const SqlNames& known) {
  UnknownNames result;
  const SqlNames& names = known;
  struct Read {
    const SourceFile* file;
    ScannedSource scanned;
    QList<QList<SqlToken>> texts;
    QList<int> lines;
    QList<Joins> joins;
  };
  std::vector<Read> reads;
  QList<QList<SqlToken>> all;
  for (const SourceFile& f : folder) {
    Read r{&f, scanSource(f.text), {}, {}, {}};
    for (qsizetype i = 0; i < r.scanned.literals.size(); ++i) {
      if (!IsSqlText(r.scanned.literals[i].text)) continue;
      r.texts.append(sqlTokens(r.scanned.literals[i].text));
      r.lines.append(r.scanned.literals[i].line);
      r.joins.append(r.scanned.joins[i]);
    }
    all += r.texts;
    result.sqlTexts += static_cast<int>(r.texts.size());
    reads.push_back(std::move(r));
  }
  // The files of a folder share their SQL (a sort expression with its AS
  // name, a FROM with its aliases): what one defines counts for all.
  const FileDefinitions defs = definitionsOf(all, names);
  // An edited row whose table the code chooses holds one of the tables the
  // folder opens edited rows on.
  Tables editedTables;
  for (const Read& r : reads) {
    const Tables t = editedTablesBetween(r.scanned.code, 0, r.scanned.code.size(), names);
    editedTables.names.insert(t.names);
  }
  editedTables.known = !editedTables.names.isEmpty();
  QHash<QString, const Read*> byName;
  for (const Read& r : reads) byName.insert(r.file->name.section(u'/', -1), &r);
  for (const Read& r : reads) {
    const QString file = r.file->name.isEmpty() ? QString() : r.file->name + u':';
    for (qsizetype i = 0; i < r.texts.size(); ++i)
      for (const QString& word : unknownSqlNames(r.texts[i], r.joins[i], names, defs))
        result.faults << QStringLiteral("%1%2: SQL %3").arg(file).arg(r.lines[i]).arg(word);
    // The row variables and helpers of the file itself and of the folder's
    // headers it includes, directly or through another; the helpers the
    // names declare count everywhere.
    QMap<QString, RowKind> rows = rowNamesIn(r.scanned.bare);
    QSet<QString> helpers = names.columnHelpers;
    helpers.unite(columnHelpersIn(r.scanned.code));
    QSet<const Read*> seen{&r};
    QList<const Read*> pending{&r};
    while (!pending.isEmpty()) {
      for (const QString& included : includedFiles(pending.takeFirst()->file->text)) {
        const Read* header = byName.value(included);
        if (!header || seen.contains(header)) continue;
        seen.insert(header);
        pending << header;
        rows.insert(rowNamesIn(header->scanned.bare));
        helpers.unite(columnHelpersIn(header->scanned.code));
      }
    }
    // A header's helpers count in the whole folder.
    for (const Read& h : reads)
      if (h.file->name.endsWith(QLatin1String(".h"))) helpers.unite(columnHelpersIn(h.scanned.code));
    const QList<RowScope> scopes = rowScopes(r.scanned, rows, names);
    for (const FieldUse& use : fieldUses(r.scanned.code, rows, helpers)) {
      ++result.fields;
      const QString word = use.name.toLower();
      if (pseudoNames().contains(word)) continue;
      const int line = static_cast<int>(QStringView(r.scanned.code).left(use.at).count(u'\n')) + 1;
      if (!names.columns.contains(word)) {
        if (!defs.names.contains(word) && !defs.systemColumns.contains(word))
          result.faults << QStringLiteral("%1%2: field %3").arg(file).arg(line).arg(use.name);
        continue;
      }
      // The tables of the row's last assignment before the use.
      Tables from;
      for (const RowScope& s : scopes)
        if (s.name == use.row && s.at < use.at) from = s.tables;
      if (!from.known && rows.value(use.row) == RowKind::Edited) from = editedTables;
      if (from.known && !from.holds(names, word) && !from.defined.contains(word))
        result.faults << QStringLiteral("%1%2: field %3, not in %4").arg(file).arg(line).arg(use.name, from.list());
    }
  }
  return result;
}

namespace {

bool isValueToken(const SqlToken& t) {
  return t.kind == SqlToken::Parameter || t.kind == SqlToken::Placeholder || t.kind == SqlToken::Text ||
         t.kind == SqlToken::Number;
}

// Whether the name at i (a column) belongs to table: qualified by the table
// or one of its aliases, or unqualified in a text that names the table.
bool columnOfTable(const QList<SqlToken>& t, qsizetype i, const TextTables& tables, const QString& table) {
  if (isPunct(t, i - 1, u'.')) {
    if (i < 2 || !isNameToken(t[i - 2])) return false;
    const QString q = t[i - 2].text.toLower();
    return q == table || tables.aliases.value(q) == table;
  }
  return tables.tables.contains(table);
}

// Whether the text reads one owner's rows of the table: its owner column
// compared with a value.
bool readsOneOwner(const QList<SqlToken>& t, const TextTables& tables, const ChildTable& child) {
  for (qsizetype i = 0; i + 2 < t.size(); ++i)
    if (isNameToken(t[i]) && t[i].text.compare(child.owner, Qt::CaseInsensitive) == 0 &&
        columnOfTable(t, i, tables, child.table) && isPunct(t, i + 1, u'=') && isValueToken(t[i + 2]))
      return true;
  return false;
}

enum class RowOrder { None, Stored, Other };

// The order the text gives the table's rows: its last ORDER BY at its own
// level (qualifiers, COLLATE and ASC aside), or a LIMIT without one.
RowOrder orderOf(const QList<SqlToken>& t, const TextTables& tables, const ChildTable& child, bool codeContinues) {
  qsizetype orderAt = -1;
  bool limit = false;
  int depth = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (isPunct(t, i, u'(')) ++depth;
    if (isPunct(t, i, u')')) depth = std::max(0, depth - 1);
    if (depth > 0) continue;
    if (isWord(t[i], QLatin1String("ORDER")) && i + 1 < t.size() && isWord(t[i + 1], QLatin1String("BY"))) orderAt = i + 2;
    if (isWord(t[i], QLatin1String("LIMIT"))) limit = true;
  }
  if (orderAt < 0) return limit || codeContinues ? RowOrder::Other : RowOrder::None;
  QStringList terms;
  QString term;
  bool plain = true;  // each term a column of the table, ascending
  for (qsizetype i = orderAt; i <= t.size(); ++i) {
    const bool end = i == t.size() || isPunct(t, i, u',') || isPunct(t, i, u')') || isPunct(t, i, u';') ||
                     isWord(t[i], QLatin1String("LIMIT"));
    if (end) {
      if (term.isEmpty()) plain = false;
      terms << term;
      term.clear();
      if (i == t.size() || !isPunct(t, i, u',')) break;
      continue;
    }
    if (isPunct(t, i, u'.')) continue;
    if (isWord(t[i], QLatin1String("COLLATE"))) {
      ++i;  // and its collation
      continue;
    }
    if (isWord(t[i], QLatin1String("ASC"))) continue;
    if (isNameToken(t[i]) && isPunct(t, i + 1, u'.')) {
      const QString q = t[i].text.toLower();
      if (q != child.table && tables.aliases.value(q) != child.table) plain = false;
      continue;
    }
    if (!isNameToken(t[i]) || !term.isEmpty()) plain = false;
    term = t[i].text.toLower();
  }
  if (codeContinues && terms.size() == 1 && terms[0].isEmpty()) return RowOrder::Other;  // "ORDER BY " + code
  if (!plain || terms.size() > child.order.size()) return RowOrder::Other;
  for (qsizetype k = 0; k < terms.size(); ++k)
    if (terms[k] != child.order[k]) return RowOrder::Other;
  return RowOrder::Stored;
}

}  // namespace

QStringList FindChildRowReads(const QList<SourceFile>& folder, const SqlNames& names,
                              const QList<ChildTable>& childTables) {
  QStringList faults;
  for (const SourceFile& f : folder) {
    const ScannedSource scanned = scanSource(f.text);
    const QString file = f.name.isEmpty() ? QString() : f.name + u':';
    for (qsizetype i = 0; i < scanned.literals.size(); ++i) {
      if (!IsSqlText(scanned.literals[i].text)) continue;
      const QList<SqlToken> t = sqlTokens(scanned.literals[i].text);
      // A read (a SELECT, or a piece of one with its FROM), not a statement that writes.
      bool read = false;
      for (const SqlToken& k : t) read = read || isWord(k, QLatin1String("SELECT")) || isWord(k, QLatin1String("FROM"));
      if (!read || isWord(t[0], QLatin1String("DELETE")) || isWord(t[0], QLatin1String("UPDATE")) ||
          isWord(t[0], QLatin1String("INSERT")))
        continue;
      // A test for a row ("SELECT 1 ... LIMIT 1") reads none of them.
      if (t.size() > 1 && isWord(t[0], QLatin1String("SELECT")) && t[1].kind == SqlToken::Number) continue;
      const TextTables tables = tablesOf(t, names, scanned.joins[i]);
      for (const ChildTable& child : childTables) {
        if (!tables.tables.contains(child.table) || !readsOneOwner(t, tables, child)) continue;
        if (orderOf(t, tables, child, scanned.joins[i].after) == RowOrder::Other)
          faults << QStringLiteral("%1%2: %3").arg(file).arg(scanned.literals[i].line).arg(tables.tables.value(child.table));
      }
    }
  }
  return faults;
}
