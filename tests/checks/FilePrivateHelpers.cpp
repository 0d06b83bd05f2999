#include "checks/FilePrivateHelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

// Whether the quote at i separates the digits of a number (1'000, 0xFF'FF)
// rather than opening a character literal (u'/').
bool inNumber(const QString& s, qsizetype i) {
  qsizetype k = i;
  while (k > 0 && (s[k - 1].isLetterOrNumber() || s[k - 1] == u'\'' || s[k - 1] == u'.')) --k;
  return k < i && s[k].isDigit();
}

// The text with comments, string and character literals (raw strings
// included) and preprocessor lines turned into spaces, so that only code is
// left to count braces in.
QString codeOnly(const QString& s) {
  QString out = s;
  const qsizetype n = s.size();
  qsizetype i = 0;
  bool lineStart = true;
  auto blank = [&](qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to && k < n; ++k)
      if (out[k] != u'\n') out[k] = u' ';
  };
  while (i < n) {
    const QChar c = s[i];
    if (c == u'\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (lineStart && c == u'#') {
      // A preprocessor line, with its continuations.
      qsizetype e = i;
      while (e < n && !(s[e] == u'\n' && (e == 0 || s[e - 1] != u'\\'))) ++e;
      blank(i, e);
      i = e;
      continue;
    }
    if (!c.isSpace()) lineStart = false;
    if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
      qsizetype e = s.indexOf(u'\n', i);
      if (e < 0) e = n;
      blank(i, e);
      i = e;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
      e = e < 0 ? n : e + 2;
      blank(i, e);
      i = e;
    } else if (c == u'R' && i + 1 < n && s[i + 1] == u'"' && (i == 0 || !(s[i - 1].isLetterOrNumber() || s[i - 1] == u'_') ||
                                                          s[i - 1] == u'u' || s[i - 1] == u'L' || s[i - 1] == u'8')) {
      const qsizetype open = s.indexOf(u'(', i + 2);
      if (open < 0) { ++i; continue; }
      const QString close = u')' + s.mid(i + 2, open - i - 2) + u'"';
      qsizetype e = s.indexOf(close, open);
      e = e < 0 ? n : e + close.size();
      blank(i + 1, e);
      i = e;
    } else if (c == u'"' || (c == u'\'' && !inNumber(s, i))) {
      qsizetype e = i + 1;
      while (e < n && s[e] != c && s[e] != u'\n') e += s[e] == u'\\' ? 2 : 1;
      blank(i + 1, e);
      i = e + 1;
    } else {
      ++i;
    }
  }
  return out;
}

enum class Block { UnnamedNamespace, Namespace, Other };

// The name a block's head defines when it is a function's definition
// ("QString rows(const char* sql) const"), else an empty text. The second
// value says whether the head declares it static.
std::pair<QString, bool> definedFunction(const QString& head) {
  static const QRegularExpression keyword(QStringLiteral(R"(^\s*(class|struct|union|enum|namespace|extern)\b)"));
  if (keyword.match(head).hasMatch()) return {};
  // The first parenthesis outside template brackets opens the parameters.
  int angle = 0;
  qsizetype open = -1;
  for (qsizetype k = 0; k < head.size(); ++k) {
    const QChar c = head[k];
    if (c == u'<') ++angle;
    else if (c == u'>' && angle > 0) --angle;
    else if (c == u'=' && angle == 0) return {};  // a variable set from a lambda or a list
    else if (c == u'(' && angle == 0) {
      open = k;
      break;
    }
  }
  if (open < 0) return {};
  int depth = 0;
  qsizetype close = -1;
  for (qsizetype k = open; k < head.size(); ++k) {
    if (head[k] == u'(') ++depth;
    else if (head[k] == u')' && --depth == 0) {
      close = k;
      break;
    }
  }
  if (close < 0) return {};
  // After the parameters only qualifiers and a trailing return type may
  // follow.
  static const QRegularExpression tail(QStringLiteral(R"(^\s*((const|noexcept|override|final|mutable)\s*)*(->[^{]*)?$)"));
  if (!tail.match(head.mid(close + 1)).hasMatch()) return {};
  static const QRegularExpression name(QStringLiteral(R"(([A-Za-z_][A-Za-z_0-9]*)\s*$)"));
  const QString before = head.left(open);
  const auto m = name.match(before);
  if (!m.hasMatch()) return {};
  const QString fn = m.captured(1);
  const QString prefix = before.left(m.capturedStart(1)).trimmed();
  // A member defined outside its class (A::f, A::~A), an operator, a macro's
  // call (TEST_F(...) and the like: nothing stands before the name).
  if (prefix.endsWith(QLatin1String("::")) || prefix.endsWith(u'~') || prefix.endsWith(QLatin1String("operator")) ||
      prefix.isEmpty())
    return {};
  static const QRegularExpression isStatic(QStringLiteral(R"(\bstatic\b)"));
  return {fn, isStatic.match(prefix).hasMatch()};
}

}  // namespace

DefinedFunctions DefinedFunctionNames(const QString& source) {
  const QString code = codeOnly(source);
  DefinedFunctions found;
  std::vector<Block> blocks;
  qsizetype headStart = 0;  // where the present declaration's text begins
  int parens = 0;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'(') ++parens;
    else if (c == u')') --parens;
    // Braces between parentheses belong to the declaration around them: a
    // default argument ("= {}"), a list or a lambda passed to a call.
    else if (parens > 0) continue;
    else if (c == u';') headStart = i + 1;
    else if (c == u'{') {
      const QString head = code.mid(headStart, i - headStart).simplified();
      const bool atNamespaceScope =
          std::all_of(blocks.begin(), blocks.end(), [](Block b) { return b != Block::Other; });
      Block kind = Block::Other;
      static const QRegularExpression unnamed(QStringLiteral(R"(^(inline\s+)?namespace$)"));
      static const QRegularExpression named(QStringLiteral(R"(^(inline\s+)?namespace\s+[A-Za-z_:][A-Za-z_0-9:]*$)"));
      if (atNamespaceScope && unnamed.match(head).hasMatch()) kind = Block::UnnamedNamespace;
      else if (atNamespaceScope && named.match(head).hasMatch()) kind = Block::Namespace;
      else if (atNamespaceScope) {
        const auto [fn, isStatic] = definedFunction(head);
        const bool inUnnamed = std::find(blocks.begin(), blocks.end(), Block::UnnamedNamespace) != blocks.end();
        QStringList& into = inUnnamed || isStatic ? found.filePrivate : found.external;
        if (!fn.isEmpty() && !into.contains(fn)) into << fn;
      }
      blocks.push_back(kind);
      headStart = i + 1;
    } else if (c == u'}') {
      if (!blocks.empty()) blocks.pop_back();
      headStart = i + 1;
    }
  }
  return found;
}

QStringList FilePrivateFunctions(const QString& source) { return DefinedFunctionNames(source).filePrivate; }

QMap<QString, QStringList> SharedFilePrivateNames(const QString& folder) {
  struct Files {
    QStringList all;
    bool anyPrivate = false;
  };
  QMap<QString, Files> where;
  const QDir dir(folder);
  for (const QString& file : dir.entryList({QStringLiteral("*.cpp")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(file));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const DefinedFunctions defined = DefinedFunctionNames(QString::fromUtf8(f.readAll()));
    for (const QString& fn : defined.filePrivate) {
      where[fn].all << file;
      where[fn].anyPrivate = true;
    }
    for (const QString& fn : defined.external)
      if (!defined.filePrivate.contains(fn)) where[fn].all << file + QStringLiteral(" (public)");
  }
  // Two public functions of one name are overloads the headers declare; a
  // file-private helper beside any other function of its name is not.
  QMap<QString, QStringList> shared;
  for (auto it = where.cbegin(); it != where.cend(); ++it)
    if (it->anyPrivate && it->all.size() > 1) shared.insert(it.key(), it->all);
  return shared;
}

QString SourceCodeOnly(const QString& source) { return codeOnly(source); }
