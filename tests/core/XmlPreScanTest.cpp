// The pre-scan that refuses, before the parser sees them, a start tag of too
// many attributes, an element within too many namespace declarations and a
// document type that declares anything: each text is fed whole and one
// character at a time (a file is read in pieces), and read as a file through
// the XML input in UTF-8, UTF-16 LE and UTF-16 BE (its declaration naming the
// encoding), where the refusal is the same.
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "core/XmlInput.h"
#include "core/XmlPreScan.h"

namespace {

struct PreScanCase {
  const char* what;
  QString text;
  XmlPreScan::DocumentTypes accepted;
  XmlPreScan::Refusal refusal;
  qint64 line;
  QString reason;
};

}  // namespace

TEST(XmlPreScan, RefusesDeclarationsAndDocumentTypesWhereTheParserWould) {
  using D = XmlPreScan::DocumentTypes;
  using R = XmlPreScan::Refusal;
  QString attributes;
  for (int i = 0; i <= kMaxXmlAttributes; ++i) attributes += QString(" a%1=\"\"").arg(i);
  // Elements n deep, each declaring a namespace (or with an attribute
  // named like a declaration), or n empty ones.
  const auto nested = [](int n, const char* attribute) {
    return QString("<g %1=\"urn:x\">").arg(attribute).repeated(n) + QString("</g>").repeated(n);
  };
  const QString deepButClosed = "<r xmlns=\"urn:r\">\n" + nested(kMaxXmlNamespaces - 1, "xmlns:p") +
                                nested(kMaxXmlNamespaces - 1, "xmlns") +
                                QString("<g xmlns:p='urn:x' xmlns:q='urn:y'/>").repeated(kMaxXmlNamespaces) + "</r>";
  // For a refused declaration, reason holds the start of it that the message names.
  const PreScanCase cases[] = {
      {"a bare document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE Collection>\n<Collection/>", D::WithoutDeclarations,
       R::None, 0, ""},
      {"an empty subset and an external identifier with \"[\"",
       "<!DOCTYPE Collection SYSTEM \"a[b].dtd\" [ \n ]>\n<Collection/>", D::WithoutDeclarations, R::None, 0, ""},
      {"markup in comments, CDATA and values",
       "<a b=\"<!DOCTYPE x [<!ENTITY\"><!-- <!DOCTYPE x [<!ENTITY e 'x'>] -->"
       "<![CDATA[<!DOCTYPE x [<!ENTITY e 'x'>]>]]><?pi <!DOCTYPE x [<!ENTITY?></a>",
       D::None, R::None, 0, ""},
      {"an entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE Collection [\n  <!ENTITY nm \"x\">\n]>\n<Collection/>",
       D::WithoutDeclarations, R::Declaration, 3, "<!ENTITY nm"},
      {"attribute defaults after a quoted identifier",
       "<!DOCTYPE C PUBLIC \"-//x\" 'y.dtd' [<!ATTLIST DVD a CDATA \"1\">]><C/>", D::WithoutDeclarations,
       R::Declaration, 1, "<!ATTLIST DVD"},
      {"a name beyond ASCII", "<!DOCTYPE C [\n<!ENTITY caf\u00E9 \"x\">]><C/>", D::WithoutDeclarations,
       R::Declaration, 2, "<!ENTITY caf\u00E9"},
      {"a parameter entity reference", "<!DOCTYPE C [%pe;]><C/>", D::WithoutDeclarations, R::Declaration, 1, "%pe;"},
      {"a document type inside the root", "<C>\n<x/>\n<!DOCTYPE C [<!ELEMENT C ANY>]></C>", D::WithoutDeclarations,
       R::Declaration, 3, "<!ELEMENT C"},
      {"any document type where none is accepted", "<?xml version=\"1.0\"?>\n\n<!DOCTYPE C>\n<C/>", D::None,
       R::DocumentType, 3, "Document type declarations are not accepted."},
      {"too many attributes", "<C>\n<x" + attributes + "/></C>", D::WithoutDeclarations, R::Attributes, 2,
       "An element has more than 1000 attributes; the limit is 1000."},
      {"namespace declarations that leave scope, attributes named like them", deepButClosed +
       "<!-- <g xmlns:p='x'> --><a b=\"<g xmlns:p='x'>\"/>" + nested(kMaxXmlNamespaces + 1, "xmlnsx") +
       nested(kMaxXmlNamespaces + 1, "p:xmlns"), D::WithoutDeclarations, R::None, 0, ""},
      {"too many namespace declarations in scope", "<r xmlns=\"urn:r\">\n" + nested(kMaxXmlNamespaces, "xmlns:p") + "</r>",
       D::WithoutDeclarations, R::Namespaces, 2,
       "An element lies within more than 1000 namespace declarations; the limit is 1000."},
  };
  for (const PreScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    XmlPreScan whole(c.accepted), piecewise(c.accepted);
    whole.feed(QStringView(c.text));
    for (qsizetype i = 0; i < c.text.size(); ++i) piecewise.feed(QStringView(c.text).sliced(i, 1));
    for (const XmlPreScan* s : {&whole, &piecewise}) {
      EXPECT_EQ(s->refusal(), c.refusal);
      EXPECT_EQ(s->refused(), c.refusal != R::None);
      EXPECT_EQ(s->line(), c.line);
      EXPECT_EQ(s->reason(), c.refusal == R::Declaration
                                 ? "The document type declares \"" + c.reason +
                                       "\"; declarations in a document type are not accepted."
                                 : c.reason);
    }
    const struct {
      const char* name;
      QStringConverter::Encoding encoding;
    } encodings[] = {{"UTF-8", QStringConverter::Utf8},
                     {"UTF-16", QStringConverter::Utf16LE},
                     {"UTF-16", QStringConverter::Utf16BE}};
    for (const auto& e : encodings) {
      SCOPED_TRACE(QStringConverter::nameForEncoding(e.encoding));
      QString text = c.text;
      text.replace("<?xml version=\"1.0\"?>", QString("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(e.name));
      QStringEncoder encoder(e.encoding, e.encoding == QStringConverter::Utf8 ? QStringConverter::Flag::Default
                                                                              : QStringConverter::Flag::WriteBom);
      XmlInput input(c.accepted);
      ASSERT_TRUE(input.openBytes(encoder.encode(text)));
      while (!input.atEnd()) input.readNext();
      EXPECT_EQ(input.refusal(), c.refusal);
      if (c.refusal == R::None) continue;
      EXPECT_EQ(input.errorLine(), c.line);
      EXPECT_EQ(input.errorString(), c.refusal == R::Declaration
                                         ? "The document type declares \"" + c.reason +
                                               "\"; declarations in a document type are not accepted."
                                         : c.reason);
    }
  }
}
