#include "checks/XmlReaders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// The types (and C functions) that read XML.
const QStringList& xmlReaderTypes() {
  static const QStringList types{
      QStringLiteral("QXmlStreamReader"), QStringLiteral("QDomDocument"),   QStringLiteral("QXmlSimpleReader"),
      QStringLiteral("QXmlInputSource"),  QStringLiteral("QXmlReader"),     QStringLiteral("xmlReadMemory"),
      QStringLiteral("xmlReadFile"),      QStringLiteral("xmlParseMemory"), QStringLiteral("xmlParseFile"),
      QStringLiteral("xmlReadDoc"),       QStringLiteral("xmlCtxtReadMemory"), QStringLiteral("XML_ParserCreate"),
  };
  return types;
}

// Whether the quote at i separates the digits of a number (1'000) rather
// than opening a character literal.
bool xmlCheckDigitQuote(const QString& s, qsizetype i) {
  qsizetype k = i;
  while (k > 0 && (s[k - 1].isLetterOrNumber() || s[k - 1] == u'\'' || s[k - 1] == u'.')) --k;
  return k < i && s[k].isDigit();
}

// The text with comments, string and character literals (raw strings too)
// and preprocessor lines turned into blanks; line breaks stay.
QString xmlCheckCode(const QString& s) {
  QString out = s;
  const qsizetype n = s.size();
  auto blank = [&](qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to && k < n; ++k)
      if (out[k] != u'\n') out[k] = u' ';
  };
  bool lineStart = true;
  qsizetype i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c == u'\n') {
      lineStart = true;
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
    } else if (c == u'R' && i + 1 < n && s[i + 1] == u'"' &&
               (i == 0 || !(s[i - 1].isLetterOrNumber() || s[i - 1] == u'_') || s[i - 1] == u'u' ||
                s[i - 1] == u'L' || s[i - 1] == u'8')) {
      const qsizetype open = s.indexOf(u'(', i + 2);
      if (open < 0) {
        ++i;
        continue;
      }
      const QString close = u')' + s.mid(i + 2, open - i - 2) + u'"';
      qsizetype e = s.indexOf(close, open);
      e = e < 0 ? n : e + close.size();
      blank(i + 1, e);
      i = e;
    } else if (c == u'"' || (c == u'\'' && !xmlCheckDigitQuote(s, i))) {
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

// Whether the use of a reader type that ends at end (and starts at start)
// makes none: a nested name, a reference or pointer, a forward declaration,
// a smart pointer's type argument.
bool makesNoReader(const QString& code, qsizetype start, qsizetype end) {
  qsizetype a = end;
  while (a < code.size() && code[a].isSpace()) ++a;
  const QStringView after = QStringView(code).mid(a);
  if (after.startsWith(u"::") || after.startsWith(u'&') || after.startsWith(u'*')) return true;
  if (after.startsWith(u'>') && after.mid(1).trimmed().startsWith(u'*')) return true;
  if (after.startsWith(u'>') && after.mid(1).trimmed().startsWith(u'&')) return true;
  qsizetype b = start;
  while (b > 0 && code[b - 1].isSpace()) --b;
  const QStringView before = QStringView(code).left(b);
  if ((before.endsWith(u"class") || before.endsWith(u"struct")) && after.startsWith(u';')) return true;
  static const QRegularExpression holder(QStringLiteral("(unique_ptr|shared_ptr|weak_ptr|QScopedPointer|"
                                                        "QSharedPointer|QPointer)\\s*<\\s*(const\\s+)?$"));
  return holder.match(before.right(40)).hasMatch();
}

}  // namespace

QStringList XmlReadersMade(const QString& source) {
  const QString code = xmlCheckCode(source);
  static const QRegularExpression use(
      QStringLiteral("(?<![A-Za-z0-9_])(%1)(?![A-Za-z0-9_])").arg(xmlReaderTypes().join(u'|')));
  QStringList made;
  for (auto it = use.globalMatch(code); it.hasNext();) {
    const auto m = it.next();
    if (makesNoReader(code, m.capturedStart(), m.capturedEnd())) continue;
    const qsizetype line = QStringView(code).left(m.capturedStart()).count(u'\n') + 1;
    made << QStringLiteral("%1: %2").arg(line).arg(m.captured(1));
  }
  return made;
}

QStringList XmlReadersMadeOutsideTheInput(const QString& folder) {
  const QDir top(folder);
  QStringList found;
  QStringList files;
  for (QDirIterator it(folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    files << top.relativeFilePath(it.next());
  files.sort();
  for (const QString& path : files) {
    if (path == QLatin1String("core/XmlInput.h") || path == QLatin1String("core/XmlInput.cpp")) continue;
    QFile f(top.filePath(path));
    if (!f.open(QIODevice::ReadOnly)) {
      found << path + QStringLiteral(": unreadable");
      continue;
    }
    for (const QString& use : XmlReadersMade(QString::fromUtf8(f.readAll()))) found << path + u':' + use;
  }
  return found;
}
