// The one entrance of every XML read: the bytes are decoded as the parser
// reads them (mark, first "<", declaration), the same text is pre-scanned and
// parsed, and pieces of markup longer than a read are read whole.
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <QTemporaryDir>

#include "core/XMLBasic.h"
#include "core/XmlInput.h"
#include "support/TestSupport.h"

namespace {

// Every token's kind and text (names for elements), in order.
QStringList tokensOf(XmlInput& input) {
  QStringList seen;
  while (!input.atEnd()) {
    switch (input.readNext()) {
      case QXmlStreamReader::StartElement: seen << "<" + input.parser().name().toString(); break;
      case QXmlStreamReader::Characters: seen << input.parser().text().toString(); break;
      case QXmlStreamReader::Comment: seen << "comment " + QString::number(input.parser().text().size()); break;
      default: break;
    }
  }
  return seen;
}

QByteArray encodedAs(const QString& text, QStringConverter::Encoding e, bool mark) {
  QStringEncoder encoder(e, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  return encoder.encode(text);
}

}  // namespace

TEST(XmlInput, EveryFormOfTheSameDocumentReadsAlike) {
  const QString text = QString::fromUtf8("<T a=\"\u00E9\">\u20AC caf\u00E9 \u201Cq\u201D</T>");
  const QString declared = "<?xml version=\"1.0\" encoding=\"%1\"?>\r\n" + text;
  // The euro sign and the quotes as windows-1252 writes them.
  const QByteArray cp1252("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<T a=\"\xE9\">\x80 caf\xE9 \x93q\x94</T>");
  const struct {
    const char* what;
    QByteArray bytes;
  } forms[] = {
      {"UTF-8", declared.arg("UTF-8").toUtf8()},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8()},
      {"UTF-16 LE with its mark", encodedAs(declared.arg("UTF-16"), QStringConverter::Utf16LE, true)},
      {"UTF-16 BE with its mark", encodedAs(declared.arg("UTF-16"), QStringConverter::Utf16BE, true)},
      {"UTF-16 LE without a mark", encodedAs(text, QStringConverter::Utf16LE, false)},
      {"UTF-16 BE with a mark and a declaration of another encoding",
       encodedAs(declared.arg("ISO-8859-1"), QStringConverter::Utf16BE, true)},
      {"UTF-32 LE with its mark", encodedAs(text, QStringConverter::Utf32LE, true)},
      {"windows-1252", cp1252},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.what);
    XmlInput input;
    ASSERT_TRUE(input.openBytes(f.bytes));
    std::optional<XmlDocument> doc = XMLReadDocument(input);
    ASSERT_TRUE(doc) << input.errorString().toStdString();
    EXPECT_EQ(doc->root->attribute("a"), QString::fromUtf8("\u00E9"));
    EXPECT_EQ(doc->root->textContent(), QString::fromUtf8("\u20AC caf\u00E9 \u201Cq\u201D"));
  }
  // A text decoded already is not decoded once more by its declaration.
  XmlInput input;
  input.openText(declared.arg("windows-1252"));
  std::optional<XmlDocument> doc = XMLReadDocument(input);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->root->textContent(), QString::fromUtf8("\u20AC caf\u00E9 \u201Cq\u201D"));
}

// The five codes windows-1252 leaves unassigned read as the C1 controls of
// the same number, as the WHATWG Encoding Standard and Windows read them: in
// text and in attributes, under each name of the encoding.
TEST(XmlInput, TheFiveUnassignedWindows1252BytesReadAsTheirControls) {
  for (const char* name : {"windows-1252", "cp1252", "ISO-8859-1"}) {
    for (const unsigned char byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
      SCOPED_TRACE(QString("%1, 0x%2").arg(name).arg(byte, 0, 16).toStdString());
      const QByteArray b(1, char(byte));
      XmlInput input;
      ASSERT_TRUE(input.openBytes("<?xml version=\"1.0\" encoding=\"" + QByteArray(name) + "\"?>\r\n<T a=\"x" + b +
                                  "\">\x80 " + b + " \xE9</T>"));
      std::optional<XmlDocument> doc = XMLReadDocument(input);
      ASSERT_TRUE(doc) << input.errorString().toStdString();
      const QString c = QChar(char16_t(byte));
      EXPECT_EQ(doc->root->attribute("a"), "x" + c);
      EXPECT_EQ(doc->root->textContent(), QString::fromUtf8("\u20AC ") + c + QString::fromUtf8(" \u00E9"));
    }
  }
}

// Bytes that are not in their encoding, and a document type where the parser
// would take one but none may stand, end the read with the place.
TEST(XmlInput, FaultsOfTheTextAreSaidWithTheirLine) {
  const struct {
    const char* what;
    QByteArray bytes;
    QString reason;
    qint64 line;
    QString source = QString();  // the line shown, when it matters: a refused byte as its hex value
  } cases[] = {
      {"not UTF-8", "<?xml version=\"1.0\"?>\n<T>\nok\n\xC3\x28</T>", "the file is not valid UTF-8 (the byte 0xC3)", 4,
       "[0xC3](</T>"},
      {"a byte above 127 in ASCII", "<?xml version=\"1.0\" encoding=\"us-ascii\"?>\n<T>caf\xE9</T>",
       "declared us-ascii but holds the byte 0xE9", 2, "<T>caf[0xE9]</T>"},
      {"a byte Shift_JIS has no character for", "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<T>\nab\xFF" "c</T>",
       "the file is not valid shift_jis (the byte 0xFF)", 3, "ab[0xFF]c</T>"},
      {"a Shift_JIS lead byte without its second", "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<T>x\x82 y</T>",
       "the file is not valid shift_jis (the byte 0x82)", 2, "<T>x[0x82] y</T>"},
      {"a cut UTF-16 character", encodedAs("<T>\nx</T>", QStringConverter::Utf16LE, true) + "\x41",
       "ends inside a character", 2},
      // The line shown is cut before a character that does not fit whole.
      {"not UTF-8, the line cut at a character outside the BMP",
       "<?xml version=\"1.0\"?>\n<T>" + QByteArray(296, 'a') + "\xF0\x9F\x98\x80\xC3\x28</T>",
       "the file is not valid UTF-8 (the byte 0xC3)", 2, "<T>" + QString(296, 'a')},
      {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><T/>", "Unsupported encoding", 1},
      {"a second document type", "<!DOCTYPE T>\n<!DOCTYPE T>\n<T/>", "may only stand once", 2},
      {"a document type after the root", "<T/>\n<!DOCTYPE T>\n", "may only stand once", 2},
      {"text after the root", "<T/>\n<U/>\n", "Extra content", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XmlInput input;
    input.openBytes(c.bytes);
    tokensOf(input);
    EXPECT_TRUE(input.hasError());
    EXPECT_TRUE(input.errorString().contains(c.reason)) << input.errorString().toStdString();
    EXPECT_EQ(input.errorLine(), c.line);
    if (!c.source.isNull()) {
      EXPECT_EQ(input.errorSource(), c.source);
    }
  }
}

// A comment and a CDATA section of megabytes, read from a file in pieces: the
// parser gets each whole, and the text kept for the reader holds what it
// asked to keep.
TEST(XmlInput, MarkupLongerThanAPieceIsReadWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("long.xml");
  const QString body(3 << 20, QLatin1Char('x'));
  ASSERT_TRUE(writeBytes(path, ("<?xml version=\"1.0\"?>\n<T><!--" + body + "--><C><![CDATA[" + body +
                                "]]></C><?pi " + body + "?><E>end</E></T>\n").toUtf8()));
  XmlInput input;
  ASSERT_TRUE(input.openFile(path));
  qint64 kept = -1;
  QStringList seen;
  while (!input.atEnd()) {
    const auto token = input.readNext();
    if (token == QXmlStreamReader::StartElement) {
      seen << "<" + input.parser().name().toString();
      if (input.parser().name() == u"C") {
        kept = input.parser().characterOffset();
        input.keepFrom(kept);
      }
    } else if (token == QXmlStreamReader::Characters) {
      seen << QString::number(input.parser().text().size());
    } else if (token == QXmlStreamReader::Comment) {
      seen << "comment " + QString::number(input.parser().text().size());
    } else if (token == QXmlStreamReader::ProcessingInstruction) {
      seen << "pi " + QString::number(input.parser().processingInstructionData().size());
    }
  }
  EXPECT_FALSE(input.hasError()) << input.errorString().toStdString();
  EXPECT_EQ(seen, QStringList({"<T", QString("comment %1").arg(3 << 20), "<C", QString::number(3 << 20),
                               QString("pi %1").arg(3 << 20), "<E", "3"}));
  ASSERT_GE(kept, input.textBase());
  EXPECT_TRUE(input.text().mid(kept - input.textBase()).startsWith("<![CDATA[xxx"));
}

// A piece of a document read on its own, within the namespace declarations
// of the element around it, reads as it does inside the whole document: the
// same tree, or the same refusal.
TEST(XmlInput, APieceReadsWithinTheNamespacesInScopeWhereItStands) {
  const QString longName = "urn:" + QString(5000, QLatin1Char('n'));  // longer than every piece
  const QString many = [] {
    QString declarations;
    for (int i = 1; i < kMaxXmlNamespaces; ++i) declarations += QString(" xmlns:p%1=\"urn:%1\"").arg(i);
    return declarations;
  }();
  struct Case {
    const char* what;
    QString declarations;  // on the element around the piece
    QString piece;
    bool ok;
  };
  const Case cases[] = {
      {"prefixes of the root used in the piece", " xmlns:xsi=\"urn:xsi\" xmlns:x=\"urn:x\"",
       "<DVD x:source=\"a\"><OriginalTitle xsi:nil=\"true\"/><Title xsi:type=\"s\">T</Title><x:Note/></DVD>", true},
      {"a default namespace, the xml prefix, a prefix in a text", " xmlns=\"urn:d\" xmlns:x=\"urn:x\"",
       "<DVD xml:lang=\"en\"><Overview>x:y http://a</Overview></DVD>", true},
      {"a prefix declared nowhere", " xmlns:x=\"urn:x\"", "<DVD><y:Note/></DVD>", false},
      {"a prefix declared again in the piece", " xmlns:x=\"urn:x\"", "<DVD xmlns:x=\"urn:y\" x:a=\"1\"/>", true},
      {"two prefixes of one namespace on one element", " xmlns:a=\"urn:s\" xmlns:b=\"urn:s\"",
       "<DVD a:n=\"1\" b:n=\"2\"/>", false},
      {"a prefix of the root and one of the piece for one namespace", " xmlns:a=\"urn:s\"",
       "<DVD a:n=\"1\" b:n=\"2\" xmlns:b=\"urn:s\"/>", false},
      {"a long name and a short one", " xmlns:a=\"" + longName + "\"", "<DVD a:n=\"1\" b:n=\"2\" xmlns:b=\"urn:s\"/>",
       true},
      {"two prefixes of one long name", " xmlns:a=\"" + longName + "\" xmlns:c=\"" + longName + "\"",
       "<DVD a:n=\"1\" c:n=\"2\"/>", false},
      {"as many declarations in scope as the limit", many, "<DVD xmlns:q=\"urn:q\" p7:a=\"1\"/>", true},
      {"one more in the piece", many, "<DVD xmlns:q=\"urn:q\"><e xmlns:r=\"urn:r\"/></DVD>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString wholeError, pieceError;
    const auto whole = XMLParse("<Collection" + c.declarations + ">" + c.piece + "</Collection>", &wholeError);
    // The declarations in scope where the piece stands, as a reader of the whole document finds them.
    XmlInput root;
    root.openText("<Collection" + c.declarations + ">");
    ASSERT_EQ(root.readNext(), QXmlStreamReader::StartDocument);
    ASSERT_EQ(root.readNext(), QXmlStreamReader::StartElement);
    const XmlNamespaceScope inScope({}, root.parser().namespaceDeclarations());
    const auto piece = XMLParse(c.piece, inScope, &pieceError);
    ASSERT_EQ(whole.has_value(), c.ok) << wholeError.toStdString();
    ASSERT_EQ(piece.has_value(), c.ok) << pieceError.toStdString();
    if (c.ok)
      EXPECT_EQ(XMLSerialize(*piece->root), XMLSerialize(*whole->root->children().front()));
    else
      EXPECT_EQ(pieceError.section(" (line", 0, 0), wholeError.section(" (line", 0, 0));
  }
}
