// Every XML the program reads goes through the one XML input, which decodes
// the bytes as its parser reads them, pre-scans that text and parses it: no
// file of src/ makes an XML reader of its own. The check's own cases feed it
// each form of making one, and the forms that make none.
#include <gtest/gtest.h>

#include "checks/XmlReaders.h"
#include "support/TestSupport.h"

namespace {

struct ReaderCase {
  const char* what;
  const char* source;
  QStringList expected;
};

class XmlReaderForms : public ::testing::TestWithParam<ReaderCase> {};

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
        ReaderCase{"uses that make none",
                   "#include <QXmlStreamReader>\nclass QXmlStreamReader;\n"
                   "void f(const QXmlStreamReader& r, QXmlStreamReader* p, QXmlStreamReader&& m);\n"
                   "QXmlStreamReader::TokenType t = QXmlStreamReader::StartElement;\n"
                   "std::unique_ptr<QXmlStreamReader> held;\nconst std::vector<QXmlStreamReader>& seen = v;\n"
                   "// QXmlStreamReader r(bytes);\n/* new QXmlStreamReader */\n"
                   "const char* s = \"QXmlStreamReader r;\";\nauto raw = R\"(QDomDocument d;)\";\n"
                   "QXmlStreamReaderLike other;\nMyQDomDocument mine;\n",
                   {}}));

// The program's sources make no XML reader outside the XML input.
TEST(XmlReaders, NoFileOfTheProgramMakesAnXmlReaderOutsideTheXmlInput) {
  const QStringList found = XmlReadersMadeOutsideTheInput(sourcePath(QStringLiteral("src")));
  EXPECT_TRUE(found.isEmpty()) << "Read XML through XmlInput (core/XmlInput.h):\n"
                               << found.join(u'\n').toStdString();
}

}  // namespace
