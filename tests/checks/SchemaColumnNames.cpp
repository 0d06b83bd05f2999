#include "checks/SchemaColumnNames.h"

#include <QRegularExpression>
#include <algorithm>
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

struct ScannedSource {
  QList<SourceLiteral> literals;
  QString code;  // the text with comments and preprocessor lines blanked, literals kept
};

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
  auto addLiteral = [&](int at, const QString& text) {
    if (joinsLast && !r.literals.isEmpty()) r.literals.last().text += text;
    else r.literals.append({at, text});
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
          addLiteral(at, s.mid(open + 1, end - open - 1));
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
      addLiteral(line, decodedEscapes(QStringView(s).mid(i + 1, std::min(e, n) - i - 1)));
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

QStringList unknownSqlNames(const QList<SqlToken>& t, const SqlNames& known, const FileDefinitions& defs) {
  QStringList out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (!isNameToken(t[i])) continue;
    const QString word = t[i].text.toLower();
    if (t[i].kind == SqlToken::Quoted && word.contains(u'%')) continue;  // a name code fills in
    if (t[i].kind == SqlToken::Word && known.keywords.contains(word)) continue;
    if (isPunct(t, i + 1, u'(') && known.functions.contains(word)) continue;
    if (inPragma(t, i)) continue;
    if (known.tables.contains(word) || known.columns.contains(word) || known.indexes.contains(word) ||
        known.collations.contains(word) || known.systemTables.contains(word) || defs.names.contains(word) ||
        defs.systemColumns.contains(word) || pseudoNames().contains(word))
      continue;
    out << t[i].text;
  }
  return out;
}

// ------------------------------------------------------------ record sets

QStringList recordsetNames(const QString& code) {
  static const QRegularExpression declared(
      QStringLiteral(R"(\bRecordset\b\s*(?:&&|&|\*)?\s*([A-Za-z_]\w*)\s*(?=[=;,)\[{]))"));
  QStringList names;
  for (auto it = declared.globalMatch(code); it.hasNext();) {
    const QString name = it.next().captured(1);
    if (!names.contains(name)) names << name;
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

struct FieldUse {
  qsizetype at;  // where the name stands in the code
  QString name;
};

const QString& literalPattern() {
  static const QString p = QStringLiteral(
      R"re((?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromLatin1|QString::fromUtf8)\s*\(\s*)?u?"([^"\\\n]*)")re");
  return p;
}

// The literal names given to a record set's own functions, or to a helper
// right after the record set.
QList<FieldUse> fieldUses(const QString& code, const QStringList& recordsets, const QSet<QString>& helpers) {
  QList<FieldUse> out;
  if (recordsets.isEmpty()) return out;
  const QString names = recordsets.join(u'|');
  std::vector<QRegularExpression> patterns;
  patterns.emplace_back(QStringLiteral(R"(\b(?:%1)\s*(?:\.|->)\s*(?:text|value|integer|boolean|requireField|)"
                                       R"(fieldIndex|setValue|findFirst|findNext)\s*\(\s*)")
                            .arg(names) +
                        literalPattern());
  if (!helpers.isEmpty())
    patterns.emplace_back(QStringLiteral(R"(\b(?:%1)\s*\(\s*(?:%2)\s*,\s*)").arg(QStringList(helpers.begin(), helpers.end()).join(u'|'), names) +
                          literalPattern());
  static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z_]\w*$)"));
  for (const QRegularExpression& re : patterns)
    for (auto it = re.globalMatch(code); it.hasNext();) {
      const auto m = it.next();
      if (identifier.match(m.captured(1)).hasMatch()) out.append({m.capturedStart(1), m.captured(1)});
    }
  std::sort(out.begin(), out.end(), [](const FieldUse& a, const FieldUse& b) { return a.at < b.at; });
  return out;
}

}  // namespace

void AddSchemaNames(SqlNames& names, Database& db) {
  for (const QString& table : firstColumnOf(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"))) {
    names.tables.insert(table);
    for (const QString& column : firstColumnOf(
             db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QString(table).replace(u'\'', QLatin1String("''")))))
      names.columns.insert(column);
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
  };
  std::vector<Read> reads;
  QList<QList<SqlToken>> all;
  for (const SourceFile& f : folder) {
    Read r{&f, scanSource(f.text), {}, {}};
    for (const SourceLiteral& l : r.scanned.literals) {
      if (!IsSqlText(l.text)) continue;
      r.texts.append(sqlTokens(l.text));
      r.lines.append(l.line);
    }
    all += r.texts;
    result.sqlTexts += static_cast<int>(r.texts.size());
    reads.push_back(std::move(r));
  }
  // The files of a folder share their SQL (a sort expression with its AS
  // name, a FROM with its aliases): what one defines counts for all.
  const FileDefinitions defs = definitionsOf(all, names);
  for (const Read& r : reads) {
    const QString file = r.file->name.isEmpty() ? QString() : r.file->name + u':';
    for (qsizetype i = 0; i < r.texts.size(); ++i)
      for (const QString& word : unknownSqlNames(r.texts[i], names, defs))
        result.faults << QStringLiteral("%1%2: SQL %3").arg(file).arg(r.lines[i]).arg(word);
    // The helpers of the file itself and those its folder's headers and the
    // names declare for all.
    QSet<QString> helpers = names.columnHelpers;
    for (const Read& h : reads)
      if (&h == &r || h.file->name.endsWith(QLatin1String(".h"))) helpers.unite(columnHelpersIn(h.scanned.code));
    for (const FieldUse& use : fieldUses(r.scanned.code, recordsetNames(r.scanned.code), helpers)) {
      ++result.fields;
      const QString word = use.name.toLower();
      if (names.columns.contains(word) || defs.names.contains(word) || defs.systemColumns.contains(word) ||
          pseudoNames().contains(word))
        continue;
      const int line = static_cast<int>(QStringView(r.scanned.code).left(use.at).count(u'\n')) + 1;
      result.faults << QStringLiteral("%1%2: field %3").arg(file).arg(line).arg(use.name);
    }
  }
  return result;
}
