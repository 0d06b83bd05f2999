// Every XML the program reads goes through the one XML input, which decodes
// the bytes as its parser reads them, pre-scans that text and parses it: no
// file of src/ makes an XML reader of its own. The check's own cases feed it
// each form of making one, and the forms that make none.
#include <gtest/gtest.h>

#include "checks/BuiltSymbols.h"
#include "checks/XmlReaders.h"
#include "support/TestSupport.h"

namespace {

// One source text and the exact report it should give. The field what appears only in the failure
// message, and an empty expected list means that nothing in the text counts as making a reader.
struct ReaderCase {
  const char* what;
  const char* source;
  QStringList expected;
};

class XmlReaderForms : public ::testing::TestWithParam<ReaderCase> {};

// Compares whole lists, so an extra entry, a lost one, a wrong line or a changed order all fail
// the case.
TEST_P(XmlReaderForms, AreFoundWithTheirLine) {
  EXPECT_EQ(XmlReadersMade(QString::fromUtf8(GetParam().source)), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, XmlReaderForms,
    ::testing::Values(
        ReaderCase{"a variable over bytes, a device, nothing",
                   "void f(const QByteArray& b, QIODevice* d) {\n  QXmlStreamReader r(b);\n"
                   "  QXmlStreamReader fromDevice{d};\n  QXmlStreamReader empty;\n}\n",
                   {"2: QXmlStreamReader", "3: QXmlStreamReader", "4: QXmlStreamReader"}},
        ReaderCase{"a member", "class Reader {\n  QXmlStreamReader xml_;\n};\n", {"2: QXmlStreamReader"}},
        ReaderCase{"new, make_unique, make_shared and a temporary",
                   "auto* a = new QXmlStreamReader(bytes);\nauto b = std::make_unique<QXmlStreamReader>(&file);\n"
                   "auto c = std::make_shared< QXmlStreamReader >();\nauto d = QXmlStreamReader(text);\n",
                   {"1: QXmlStreamReader", "2: QXmlStreamReader", "3: QXmlStreamReader", "4: QXmlStreamReader"}},
        ReaderCase{"another name, a derived class, a container of readers",
                   "using Parser = QXmlStreamReader;\ntypedef QXmlStreamReader P2;\n"
                   "class Mine : public QXmlStreamReader {};\nstd::vector<QXmlStreamReader> many;\n",
                   {"1: QXmlStreamReader", "2: QXmlStreamReader", "3: QXmlStreamReader", "4: QXmlStreamReader"}},
        ReaderCase{"the other readers",
                   "QDomDocument doc;\ndoc.setContent(bytes);\nQXmlSimpleReader sax;\n"
                   "xmlDocPtr p = xmlReadMemory(data, size, nullptr, nullptr, 0);\nXML_Parser e = XML_ParserCreate(nullptr);\n",
                   {"1: QDomDocument", "3: QXmlSimpleReader", "4: xmlReadMemory", "5: XML_ParserCreate"}},
        ReaderCase{"libxml2's context reads, text readers and push parsers, expat's parsers",
                   "doc = xmlCtxtReadFile(ctxt, path, nullptr, 0);\nxmlTextReaderPtr r = xmlReaderForMemory(b, n, u, e, 0);\n"
                   "auto push = xmlCreatePushParserCtxt(sax, user, chunk, size, name);\n"
                   "auto html = htmlCreatePushParserCtxt(sax, user, chunk, size, name, enc);\n"
                   "XML_Parser p = XML_ParserCreateNS(nullptr, '|');\n",
                   {"1: xmlCtxtReadFile", "2: xmlReaderForMemory", "3: xmlCreatePushParserCtxt",
                    "4: htmlCreatePushParserCtxt", "5: XML_ParserCreateNS"}},
        ReaderCase{"a document made by QDomImplementation",
                   "QDomImplementation impl;\nauto doc = QDomImplementation().createDocument(ns, name, type);\n",
                   {"1: QDomImplementation", "2: QDomImplementation"}},
        ReaderCase{"uses that make none",
                   "#include <QXmlStreamReader>\nclass QXmlStreamReader;\n"
                   "void f(const QXmlStreamReader& r, QXmlStreamReader* p, QXmlStreamReader&& m);\n"
                   "QXmlStreamReader::TokenType t = QXmlStreamReader::StartElement;\n"
                   "std::unique_ptr<QXmlStreamReader> held;\nconst std::vector<QXmlStreamReader>& seen = v;\n"
                   "// QXmlStreamReader r(bytes);\n/* new QXmlStreamReader */\n"
                   "const char* s = \"QXmlStreamReader r;\";\nauto raw = R\"(QDomDocument d;)\";\n"
                   "QXmlStreamReaderLike other;\nMyQDomDocument mine;\n",
                   {}}));

// The built code by its undefined symbols: each symbol that makes a reader
// is named, whatever the source called it; a copy of a document, the
// readers' other members and the writers are not.
TEST(XmlReaders, EachReaderMakingSymbolIsNamedAndOthersAreNot) {
  // Each pair holds a demangled symbol and the name expected for it. Constructors and member
  // functions are expected without their argument lists, and the closing rows are near misses: a
  // copy constructor, a destructor, a plain member, a writer and a class of similar name.
  const std::pair<const char*, const char*> symbols[] = {
      {"xmlReadMemory", "xmlReadMemory"},
      {"xmlCtxtReadFile", "xmlCtxtReadFile"},
      {"xmlReaderForMemory", "xmlReaderForMemory"},
      {"xmlCreatePushParserCtxt", "xmlCreatePushParserCtxt"},
      {"htmlCreatePushParserCtxt", "htmlCreatePushParserCtxt"},
      {"XML_ParserCreate", "XML_ParserCreate"},
      {"XML_ParserCreateNS", "XML_ParserCreateNS"},
      {"QXmlStreamReader::QXmlStreamReader()", "QXmlStreamReader::QXmlStreamReader"},
      {"QXmlStreamReader::QXmlStreamReader(QByteArray const&)", "QXmlStreamReader::QXmlStreamReader"},
      {"QDomDocument::QDomDocument()", "QDomDocument::QDomDocument"},
      {"QDomDocument::setContent(QByteArray const&, QFlags<QDomDocument::ParseOption>)", "QDomDocument::setContent"},
      {"QDomImplementation::createDocument(QString const&, QString const&, QDomDocumentType const&)",
       "QDomImplementation::createDocument"},
      {"QDomDocument::QDomDocument(QDomDocument const&)", ""},
      {"QXmlStreamReader::readNext()", ""},
      {"QXmlStreamReader::~QXmlStreamReader()", ""},
      {"QXmlStreamWriter::QXmlStreamWriter(QIODevice*)", ""},
      {"xmlFreeDoc", ""},
      {"XmlInput::XmlInput(XmlPreScan::DocumentTypes)", ""},
  };
  for (const auto& [symbol, reader] : symbols) EXPECT_EQ(XmlReaderOfSymbol(symbol), reader) << symbol;
  // The exemption looks for the source path inside the object path. A merged object such as
  // unity_1_cxx.cxx.o does not show which sources it holds, so it is never exempt.
  EXPECT_TRUE(ObjectMayMakeXmlReaders("/b/CMakeFiles/trv_core.dir/src/core/XmlInput.cpp.o"));
  EXPECT_FALSE(ObjectMayMakeXmlReaders("/b/CMakeFiles/trv_core.dir/Unity/unity_1_cxx.cxx.o"));
}

// The checks' own object makes each reader once: read as the built code is
// read, every one is reported.
TEST(XmlReaders, TheBuiltFormsObjectIsReportedForEachReader) {
  QString error;
  const QMap<QString, QStringList> built = BuiltObjects(&error);
  // Stops here with the reason from BuiltObjects; otherwise value would yield an empty list and
  // each reader below would fail without telling why.
  ASSERT_TRUE(built.contains("forms")) << error.toStdString();
  // The predicate answers false for every object, so none is exempt. This test shows that the
  // symbol reading does find readers, which gives weight to the empty result the next test asks
  // for.
  const QStringList found =
      CallsInBuiltCode({{"forms", built.value("forms")}}, [](const QString&, const QString&) { return false; },
                       XmlReaderOfSymbol);
  const QString all = found.join(u'\n');
  // The names mirror the calls in trvCheckedXmlReaders, so a form added there belongs here as
  // well. The parentheses are part of the searched text: "(XML_ParserCreate)" is not satisfied by
  // a report of "(XML_ParserCreateNS)". EXPECT lets one run show every reader that went
  // unreported.
  for (const char* reader :
       {"(xmlReadMemory)", "(xmlCtxtReadFile)", "(xmlReaderForMemory)", "(xmlCreatePushParserCtxt)",
        "(htmlCreatePushParserCtxt)", "(XML_ParserCreate)", "(QXmlStreamReader::QXmlStreamReader)",
        "(QDomImplementation::createDocument)", "(QDomDocument::setContent)"})
    EXPECT_TRUE(all.contains(QLatin1String(reader))) << reader << "\n" << all.toStdString();
}

// No library of the program (nor the program itself) makes a reader outside
// the XML input, in whatever spelling.
TEST(XmlReaders, NoBuiltCodeMakesAnXmlReaderOutsideTheXmlInput) {
  QString error;
  QMap<QString, QStringList> built = BuiltObjects(&error);
  // With no objects to read, the list of findings would be empty and the test would pass without
  // having checked anything.
  ASSERT_FALSE(built.isEmpty()) << error.toStdString();
  // The forms object makes readers on purpose and would always be reported, so it is taken out
  // before the program's own code is read.
  built.remove("forms");
  // These three must be present for the same reason as above: a library absent from the map would
  // count as having no readers.
  ASSERT_TRUE(built.contains("core") && built.contains("import") && built.contains("app"));
  // Same reading as for the forms object, but now the predicate exempts objects by path. The
  // object's name, the first argument, plays no part in the decision.
  const QStringList found = CallsInBuiltCode(
      built, [](const QString&, const QString& object) { return ObjectMayMakeXmlReaders(object); }, XmlReaderOfSymbol);
  EXPECT_TRUE(found.isEmpty()) << "Read XML through XmlInput (core/XmlInput.h):\n" << found.join(u'\n').toStdString();
}

// The program's sources make no XML reader outside the XML input.
TEST(XmlReaders, NoFileOfTheProgramMakesAnXmlReaderOutsideTheXmlInput) {
  // The folder has to be src itself, because the exempt files are compared as core/XmlInput.h and
  // core/XmlInput.cpp relative to it. Unlike the symbol check, this one needs no built objects and
  // names the line to change.
  const QStringList found = XmlReadersMadeOutsideTheInput(sourcePath(QStringLiteral("src")));
  // Files that could not be opened are in this list too, so they fail the test along with real
  // uses.
  EXPECT_TRUE(found.isEmpty()) << "Read XML through XmlInput (core/XmlInput.h):\n"
                               << found.join(u'\n').toStdString();
}

}  // namespace
