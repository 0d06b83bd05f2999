/*
 * Recognises the making of an XML reader in two independent ways: by type or function name in
 * source text, and by symbol name in built code. For sources, XmlReadersMadeOutsideTheInput walks
 * a folder and hands each file's text to XmlReadersMade, which matches the names of xmlReaderTypes
 * and drops the matches that makesNoReader turns down. For built code, XmlReaderOfSymbol
 * classifies one symbol at a time and ObjectMayMakeXmlReaders tells by its path whether an object
 * is exempt. The two ways keep separate name lists, so a new parser has to be entered in both.
 */
#include "checks/XmlReaders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "checks/FilePrivateHelpers.h"

namespace {

// The types (and C functions) that read XML.
const QStringList& xmlReaderTypes() {
  // The names go into a regular expression unescaped, so an entry must hold no pattern characters.
  // Order does not matter even where one name begins another: in XML_ParserCreateNS the shorter
  // XML_ParserCreate fails at the boundary check, and the match goes on to the longer entry.
  static const QStringList types{
      QStringLiteral("QXmlStreamReader"), QStringLiteral("QDomDocument"),   QStringLiteral("QXmlSimpleReader"),
      QStringLiteral("QXmlInputSource"),  QStringLiteral("QXmlReader"),     QStringLiteral("xmlReadMemory"),
      QStringLiteral("xmlReadFile"),      QStringLiteral("xmlParseMemory"), QStringLiteral("xmlParseFile"),
      QStringLiteral("xmlReadDoc"),       QStringLiteral("xmlCtxtReadMemory"), QStringLiteral("XML_ParserCreate"),
      QStringLiteral("xmlReadFd"),        QStringLiteral("xmlReadIO"),      QStringLiteral("xmlCtxtReadFile"),
      QStringLiteral("xmlCtxtReadDoc"),   QStringLiteral("xmlCtxtReadFd"),  QStringLiteral("xmlCtxtReadIO"),
      QStringLiteral("xmlReaderForMemory"), QStringLiteral("xmlReaderForFile"), QStringLiteral("xmlReaderForDoc"),
      QStringLiteral("xmlReaderForFd"),   QStringLiteral("xmlReaderForIO"), QStringLiteral("xmlNewTextReader"),
      QStringLiteral("xmlNewTextReaderFilename"), QStringLiteral("xmlParseDoc"), QStringLiteral("xmlSAXUserParseMemory"),
      QStringLiteral("xmlSAXUserParseFile"), QStringLiteral("xmlCreatePushParserCtxt"),
      QStringLiteral("xmlCreateMemoryParserCtxt"), QStringLiteral("xmlCreateFileParserCtxt"),
      QStringLiteral("xmlCreateIOParserCtxt"), QStringLiteral("xmlCreateDocParserCtxt"),
      QStringLiteral("htmlCreatePushParserCtxt"), QStringLiteral("htmlReadMemory"), QStringLiteral("htmlReadFile"),
      QStringLiteral("htmlReadDoc"),      QStringLiteral("htmlCtxtReadMemory"), QStringLiteral("htmlParseDoc"),
      QStringLiteral("htmlParseFile"),    QStringLiteral("XML_ParserCreateNS"), QStringLiteral("XML_ParserCreate_MM"),
      QStringLiteral("XML_ExternalEntityParserCreate"), QStringLiteral("QDomImplementation"),
  };
  return types;
}

// Whether the use of a reader type that ends at end (and starts at start)
// makes none: a nested name, a reference or pointer, a forward declaration,
// a smart pointer's type argument.
bool makesNoReader(const QString& code, qsizetype start, qsizetype end) {
  qsizetype a = end;
  while (a < code.size() && code[a].isSpace()) ++a;
  const QStringView after = QStringView(code).mid(a);
  // Testing one & covers rvalue references too, as in "QXmlStreamReader&& m".
  if (after.startsWith(u"::") || after.startsWith(u'&') || after.startsWith(u'*')) return true;
  // Here the name is a template argument and the whole template is pointed or referred to:
  // "std::vector<QXmlStreamReader>& seen" makes nothing, while "std::vector<QXmlStreamReader>
  // many" passes on and counts.
  if (after.startsWith(u'>') && after.mid(1).trimmed().startsWith(u'*')) return true;
  if (after.startsWith(u'>') && after.mid(1).trimmed().startsWith(u'&')) return true;
  qsizetype b = start;
  while (b > 0 && code[b - 1].isSpace()) --b;
  const QStringView before = QStringView(code).left(b);
  // Both sides are needed: "class QXmlStreamReader;" only declares, but a name followed by a
  // semicolon also ends "using Parser = QXmlStreamReader;", which counts.
  if ((before.endsWith(u"class") || before.endsWith(u"struct")) && after.startsWith(u';')) return true;
  // Anchored at the end, so the holder must directly enclose the name. "make_unique<" does not
  // match, since a call to it does create the reader.
  static const QRegularExpression holder(QStringLiteral("(unique_ptr|shared_ptr|weak_ptr|QScopedPointer|"
                                                        "QSharedPointer|QPointer)\\s*<\\s*(const\\s+)?$"));
  return holder.match(before.right(40)).hasMatch();
}

}  // namespace

// Line numbers are counted in the text SourceCodeOnly returns, so they fit the source only as long
// as that function keeps the line breaks.
QStringList XmlReadersMade(const QString& source) {
  const QString code = SourceCodeOnly(source);
  // The lookarounds demand a whole identifier: neither MyQDomDocument nor QXmlStreamReaderLike
  // matches.
  static const QRegularExpression use(
      QStringLiteral("(?<![A-Za-z0-9_])(%1)(?![A-Za-z0-9_])").arg(xmlReaderTypes().join(u'|')));
  QStringList made;
  for (auto it = use.globalMatch(code); it.hasNext();) {
    const auto m = it.next();
    if (makesNoReader(code, m.capturedStart(), m.capturedEnd())) continue;
    // Counts the line breaks before the match: a name on the third line has two before it and
    // gives 3.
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
  // The directory iterator promises no order; sorting keeps the report the same from run to run.
  files.sort();
  for (const QString& path : files) {
    // These are exact paths relative to folder, so the exemption works only when folder is the
    // directory that holds core.
    if (path == QLatin1String("core/XmlInput.h") || path == QLatin1String("core/XmlInput.cpp")) continue;
    QFile f(top.filePath(path));
    if (!f.open(QIODevice::ReadOnly)) {
      // A file that cannot be opened becomes a finding, so a check expecting an empty list fails
      // instead of passing over it.
      found << path + QStringLiteral(": unreadable");
      continue;
    }
    for (const QString& use : XmlReadersMade(QString::fromUtf8(f.readAll()))) found << path + u':' + use;
  }
  return found;
}

QString XmlReaderOfSymbol(const QString& symbol) {
  // The optional tail accepts a symbol version after @, which stays out of the captured name; the
  // anchors reject longer names that merely contain an entry.
  static const QRegularExpression cParser(QStringLiteral(
      "^(xmlRead(?:Memory|File|Doc|Fd|IO)|xmlCtxtRead(?:Memory|File|Doc|Fd|IO)|xmlReaderFor(?:Memory|File|Doc|Fd|IO)|"
      "xmlNewTextReader(?:Filename)?|xmlParse(?:Memory|File|Doc)|xmlSAXUserParse(?:Memory|File)|xmlSAXParse\\w*|"
      "xmlCreate(?:Push|Memory|File|IO|Doc|URL)ParserCtxt|htmlRead(?:Memory|File|Doc|Fd|IO)|htmlCtxtRead\\w+|"
      "htmlParse(?:Doc|File)|htmlSAXParse\\w*|htmlCreate(?:Push|Memory|File)ParserCtxt|XML_ParserCreate\\w*|"
      "XML_ExternalEntityParserCreate)(?:@.*)?$"));
  if (const auto m = cParser.match(symbol); m.hasMatch()) return m.captured(1);
  // Each pattern ends at the opening parenthesis, so every overload gives the same name and the
  // arguments are left off.
  static const QRegularExpression qtReader(QStringLiteral(
      "^(QXmlStreamReader::QXmlStreamReader|QDomDocument::setContent|QDomImplementation::createDocument|"
      "QXmlSimpleReader::QXmlSimpleReader|QXmlInputSource::QXmlInputSource)\\("));
  if (const auto m = qtReader.match(symbol); m.hasMatch()) return m.captured(1);
  // A document made anew, not copied or moved from another.
  static const QRegularExpression document(QStringLiteral("^QDomDocument::QDomDocument\\((?!QDomDocument const&|QDomDocument&&)"));
  // This pattern captures nothing, hence the name written out.
  if (document.match(symbol).hasMatch()) return QStringLiteral("QDomDocument::QDomDocument");
  return QString();
}

bool ObjectMayMakeXmlReaders(const QString& objectPath) { return objectPath.contains(QLatin1String("/src/core/XmlInput")); }
