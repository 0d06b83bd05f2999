/*
 * Checks writing and reading of XML in three ways: as lines of text, as a tree of nodes and
 * through Qt's stream writer. Field values share one formatting step that depends on the database
 * type, and its table of cases runs under two locales because files must not change with the
 * user's settings. Trees are built from a document root, indented, serialised and parsed back, so
 * the exact output and the round trip are both held. The last tests cover joined text, stopping a
 * long read and very deep nesting.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QXmlStreamWriter>

#include "core/XMLBasic.h"
#include "core/XmlInput.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

// Readable failure output for texts.

namespace {

// Sets the default locale for the lifetime of the object.
struct LocaleScope {
  // A default-constructed QLocale is the current default, so it is saved in the initialiser,
  // before the body replaces it.
  explicit LocaleScope(const QLocale& l) : old(QLocale()) { QLocale::setDefault(l); }
  // The default locale belongs to the whole process. Restoring it here also covers a test that
  // returns early, so later tests do not format numbers the German way.
  ~LocaleScope() { QLocale::setDefault(old); }
  QLocale old;
};

const QChar kEuro(0x20AC);

TEST(XMLBasic, TextLineWriters) {
  struct Case {
    QString got, want;
  };
  // Each level indents by two spaces, so level 2 gives four. A line end is CR LF and is written
  // only when its flag is set. The element cases show the order of the flags: first encoding, then
  // line end, then the default and the Type attribute.
  const Case cases[] = {
      {XMLOpenTag("DVD", 0, false), "<DVD>"},
      {XMLOpenTag("Regions", 2, true), "    <Regions>\r\n"},
      {XMLCloseTag("Regions", 1, true), "  </Regions>\r\n"},
      {XMLCloseTag("DVD", 0, false), "</DVD>"},
      {XMLElementLine("Title", "Fish & Chips", 2, true, false), "    <Title>Fish &amp; Chips</Title>"},
      {XMLElementLine("Title", "Fish & Chips", 0, false, false), "<Title>Fish & Chips</Title>"},
      {XMLElementLine("Wide", "", 1, true, true, "False"), "  <Wide>False</Wide>\r\n"},
      // the default is never encoded
      {XMLElementLine("Note", "", 0, true, false, "a&b"), "<Note>a&b</Note>"},
      // empty value without default: start and end tag, never self-closing
      {XMLElementLine("Note", "", 0, true, false), "<Note></Note>"},
      {XMLElementLine("Rating", "R", 1, true, false, "", "MPAA"), "  <Rating Type=\"MPAA\">R</Rating>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(XMLBasic, GetTagValue) {
  const QString notes = "Intro <Genres>Drama, Comedy</Genres> <TAGLINE x=\"1\">Run &amp; hide</TAGLINE><Empty/> tail";
  EXPECT_EQ(XMLGetTagValue(notes, "genres", 1, "def"), "Drama, Comedy");
  // Positions count from 1: "Intro " takes six characters, so the opening tag starts at 7 and is
  // still found from there.
  EXPECT_EQ(XMLGetTagValue(notes, "GENRES", 7, "def"), "Drama, Comedy");
  // attributes in the opening tag are accepted; decoding on request
  EXPECT_EQ(XMLGetTagValue(notes, "Tagline", 1, "def"), "Run &amp; hide");
  EXPECT_EQ(XMLGetTagValue(notes, "Tagline", 1, "def", true), "Run & hide");
  // a self-closing element, a start after the last opening tag, a missing tag
  EXPECT_EQ(XMLGetTagValue(notes, "Empty", 1, "def"), "def");
  // Position 10 lies inside the opening tag, so the search misses it and the closing tag further
  // on does not count.
  EXPECT_EQ(XMLGetTagValue(notes, "Genres", 10, "def"), "def");
  EXPECT_EQ(XMLGetTagValue(notes, "Country", 1, "def"), "def");
  // An empty element gives the default, and so does one whose closing tag is missing on the next
  // line.
  EXPECT_EQ(XMLGetTagValue("<A></A>", "A", 1, "def"), "def");
  EXPECT_EQ(XMLGetTagValue("<A>x", "A", 1, "def"), "def");
  // the value is taken from the text itself, not from its lower-cased copy
  EXPECT_EQ(XMLGetTagValue("<Country>ÉTATS-UNIS</Country>", "country", 1), "ÉTATS-UNIS");
}

// Two tests share this table, one under the default locale and one under German, so each expected
// text must be the same in both.
void expectFormatTable() {
  struct Case {
    QVariant value;
    int type;
    bool blankFalse;
    QString want;
  };
  // Doubles get at least two and at most five decimals: 3.0 becomes 3.00 and 1.23456789 becomes
  // 1.23457, while -0.000001 rounds to 0.00 without a minus. A date at midnight is written without
  // a time; otherwise the clock time stays as it is and only gets the Z ending. blankFalse empties
  // False and leaves True alone.
  const Case cases[] = {
      {true, DaoType::dbBoolean, false, "True"},
      {false, DaoType::dbBoolean, false, "False"},
      {false, DaoType::dbBoolean, true, ""},
      {QVariant(), DaoType::dbBoolean, false, "False"},
      {qlonglong(1), DaoType::dbBoolean, false, "True"},
      {QString("-1"), DaoType::dbBoolean, false, "True"},
      {QString("Yes"), DaoType::dbBoolean, false, "True"},
      {QString("0"), DaoType::dbBoolean, true, ""},
      {qlonglong(0), DaoType::dbLong, false, "0"},
      {QString(""), DaoType::dbInteger, false, "0"},
      {qlonglong(-123456), DaoType::dbLong, false, "-123456"},
      {QString("42"), DaoType::dbInteger, false, "42"},
      {3.0, DaoType::dbDouble, false, "3.00"},
      {1.23456789, DaoType::dbDouble, false, "1.23457"},
      {12.1, DaoType::dbDouble, false, "12.10"},
      {1234567.5, DaoType::dbDouble, false, "1234567.50"},
      {-0.000001, DaoType::dbDouble, false, "0.00"},
      {0.125, 21, false, "0.125"},
      {QString("2008-05-17 20:15:00"), DaoType::dbDate, false, "2008-05-17T20:15:00.000Z"},
      {QString("2008-05-17 00:00:00"), DaoType::dbDate, false, "2008-05-17"},
      {QDateTime(QDate(2008, 5, 17), QTime(20, 15)), DaoType::dbDate, false, "2008-05-17T20:15:00.000Z"},
      {QDate(2008, 5, 17), DaoType::dbDate, false, "2008-05-17"},
      {QString("1899-12-30 00:00:00"), DaoType::dbDate, false, "1899-12-30"},
      {QString("a\r\nb\nc"), DaoType::dbText, false, "a\nb\nc"},
      {QString("x\r\ny"), DaoType::dbMemo, false, "x\ny"},
      // the euro-sign repair belongs to currency symbols only
      {QString("?"), DaoType::dbText, false, "?"},
      {QString("Who?"), DaoType::dbText, false, "Who?"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatXMLValue(c.value, c.type, c.blankFalse), c.want)
        << c.value.toString().toStdString() << " type " << c.type;
}

TEST(XMLBasic, FormatXMLValueTable) { expectFormatTable(); }

TEST(XMLBasic, FormatXMLValueUnderDecimalComma) {
  LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  expectFormatTable();
  // text as a German list shows it still gives the invariant form
  EXPECT_EQ(FormatXMLValue(QString("1,5"), DaoType::dbDouble), "1.50");
  // In "1.234,5" the dot is a group mark and the comma the decimal sign. In "2.5" the dot cannot
  // separate a group of three, and it is read as the decimal point.
  EXPECT_EQ(FormatXMLValue(QString("1.234,5"), DaoType::dbDouble), "1234.50");
  EXPECT_EQ(FormatXMLValue(QString("2.5"), DaoType::dbDouble), "2.50");
  // other types are written as the user's locale writes them
  EXPECT_EQ(FormatXMLValue(1.5, DaoType::dbCurrency), "1,5");
  // The locale supplies the comma but no group mark, so the result is not "1.234,5".
  EXPECT_EQ(FormatXMLValue(1234.5, DaoType::dbSingle), "1234,5");
}

TEST(XMLBasic, SmallConversions) {
  EXPECT_EQ(BoolToText(true), "True");
  EXPECT_EQ(BoolToText(false, true), "false");
  // The T becomes a space, and the fraction and the Z are cut off without moving the time to
  // another zone.
  EXPECT_EQ(XMLDateToDBDate("2008-05-17T20:15:00.000Z"), "2008-05-17 20:15:00");
  EXPECT_EQ(XMLDateToDBDate("2008-05-17"), "2008-05-17");
  // An empty date becomes 1899-12-30, the day that the tree builders treat as no date when told to
  // skip empty values.
  EXPECT_EQ(XMLDateToDBDate(""), "1899-12-30");
  // Currency symbols: only the lost euro sign comes back.
  EXPECT_EQ(FixEuroSign("?"), QString(kEuro));
  EXPECT_EQ(FixEuroSign("$"), "$");
  EXPECT_EQ(FixEuroSign(QString(QChar(0x20B9))), QString(QChar(0x20B9)));  // rupee sign stays
  // Only a text that is exactly one question mark is repaired; a longer one stays as it is.
  EXPECT_EQ(FixEuroSign("??"), "??");
}

TEST(XMLBasic, TreeBuildersSkipEmptyAndIndent) {
  XmlDocument doc = XmlDocument::withRoot("Row");
  XmlNode* root = doc.root.get();
  // with skipEmpty: Long 0, no date, False and Null add nothing
  EXPECT_EQ(XMLAddFieldNode(root, "L", qlonglong(0), DaoType::dbLong, 1, true), nullptr);
  EXPECT_EQ(XMLAddFieldNode(root, "D", QString("1899-12-30 00:00:00"), DaoType::dbDate, 1, true), nullptr);
  EXPECT_EQ(XMLAddFieldNode(root, "B", false, DaoType::dbBoolean, 1, true), nullptr);
  EXPECT_EQ(XMLAddFieldNode(root, "N", QVariant(), DaoType::dbText, 1, true), nullptr);
  // an Integer keeps its 0, a Double its 0.00
  EXPECT_NE(XMLAddFieldNode(root, "I", qlonglong(0), DaoType::dbInteger, 1, true), nullptr);
  EXPECT_NE(XMLAddFieldNode(root, "F", 0.0, DaoType::dbDouble, 1, true), nullptr);
  // Two elements were added, yet there are four children: before each stands a text node with its
  // line break and indent.
  EXPECT_EQ(root->children().size(), 4u);
  // without skipEmpty the same fields are written
  XmlDocument doc2 = XmlDocument::withRoot("Row", false);
  // The second argument leaves out the XML declaration, so the expected text below starts directly
  // with the root.
  XmlNode* r2 = doc2.root.get();
  XMLAddFieldNode(r2, "L", qlonglong(0), DaoType::dbLong, 1, false);
  XMLAddFieldNode(r2, "D", QString("1899-12-30 00:00:00"), DaoType::dbDate, 1, false);
  XMLAddFieldNode(r2, "B", false, DaoType::dbBoolean, 1, false);
  XMLAddFieldNode(r2, "N", QVariant(), DaoType::dbText, 1, false);
  XMLAddValueNode(r2, "V", QString(""), 1, DaoType::dbText, false);
  // Skipping returns null and adds no node, so V appears only once in the output.
  EXPECT_EQ(XMLAddValueNode(r2, "V", QString(""), 1, DaoType::dbText, true), nullptr);
  XmlNode* list = XMLAddNode(r2, "List", 1);
  XMLAddValueNode(list, "Item", QString("a & <b>"), 2, DaoType::dbText, true);
  // Indenting comes after the last child, since it places the closing tag on a line of its own:
  // level 1 puts two spaces before the end of List, level 0 none before the end of Row.
  XMLIndent(list, 1);
  XMLIndent(r2, 0);
  EXPECT_EQ(XMLSerialize(doc2),
            "<Row>\r\n  <L>0</L>\r\n  <D>1899-12-30</D>\r\n  <B>False</B>\r\n  <N/>\r\n  <V/>\r\n"
            "  <List>\r\n    <Item>a &amp; &lt;b&gt;</Item>\r\n  </List>\r\n</Row>\r\n");
}

TEST(XMLBasic, SerialiserExactTextAndRoundTrip) {
  XmlDocument doc = XmlDocument::withRoot("Root");
  XmlNode* root = doc.root.get();
  auto e = XmlNode::element("Actor");
  e->setAttribute("FirstName", "Jo \"JJ\" <&>");
  // Line feed, tab and CR in an attribute are written as character references, because a parser
  // turns the raw characters into spaces and the text would not survive the round trip.
  e->setAttribute("Role", "Line1\nLine2\tTab\rCR");
  e->setAttribute("Empty", "");
  // The node moves into the tree here, so its attributes are set beforehand and e is not used
  // again.
  XMLAppendNode(root, std::move(e), 1);
  // XML 1.0 does not allow U+0001, and the serialiser drops it. The CR is written as a reference,
  // since a parser would read a raw one as a line feed.
  XMLAddValueNode(root, "Text", QString("x\ry & z") + QChar(0x1) + QChar(0x20AC), 1, DaoType::dbMemo, false);
  XMLIndent(root, 0);
  const QString xml = XMLSerialize(doc);
  EXPECT_EQ(xml,
            QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Root>\r\n  <Actor FirstName=\"Jo &quot;JJ&quot; "
                    "&lt;&amp;&gt;\" Role=\"Line1&#10;Line2&#9;Tab&#13;CR\" Empty=\"\"/>\r\n  <Text>x&#13;y &amp; z") +
                QChar(0x20AC) + "</Text>\r\n</Root>\r\n");

  QString err;
  auto back = XMLParse(xml, &err);
  ASSERT_TRUE(back) << err.toStdString();
  EXPECT_TRUE(back->declaration);
  const XmlNode* actor = back->root->firstChild("Actor");
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(XMLGetAttribute(actor, "FirstName"), "Jo \"JJ\" <&>");
  EXPECT_EQ(XMLGetAttribute(actor, "Role"), "Line1\nLine2\tTab\rCR");
  // An attribute that is present but empty gives its own empty text; the default is for a missing
  // one.
  EXPECT_EQ(XMLGetAttribute(actor, "Empty", "def"), "");
  EXPECT_EQ(XMLGetChildText(back->root.get(), "Text"), QString("x\ry & z") + QChar(0x20AC));
  // the serialiser's output of a parsed document is stable
  EXPECT_EQ(XMLSerialize(*back).remove('\r'), QString(xml).remove('\r'));
}

TEST(XMLBasic, ParserRejectsBrokenText) {
  QString err;
  EXPECT_FALSE(XMLParse("<a><b></a>", &err));
  EXPECT_FALSE(err.isEmpty());
  EXPECT_FALSE(XMLParse("", &err));
  // XML predefines only five entities, and nbsp is not among them, so it is an error without a
  // declaration.
  EXPECT_FALSE(XMLParse("<a>&nbsp;</a>", &err));
}

// Text broken by comments and CDATA sections is one text node; a reader
// that is told to stop ends, whatever the document.
TEST(XMLBasic, TextPiecesJoinAndAReadingStops) {
  const auto doc = XMLParse("<a>x<!-- c -->y<![CDATA[<z>]]>&amp;w<b/>v</a>");
  ASSERT_TRUE(doc);
  // Only the element b splits the text, which leaves three children: text, element, text.
  ASSERT_EQ(doc->root->children().size(), 3u);
  EXPECT_EQ(doc->root->children().front()->value(), "xy<z>&w");
  EXPECT_EQ(doc->root->children().back()->value(), "v");

  QByteArray many = "<a>";
  // Each x is cut off by an empty comment, giving 100000 pieces, a document long enough for the
  // stop question to be asked while reading.
  for (int i = 0; i < 100000; ++i) many += "x<!---->";
  many += "</a>";
  int looks = 0;
  for (const bool stop : {false, true}) {
    XmlInput input;
    input.openBytes(many);
    // It starts as true, so the unstopped run passes only if the reader itself sets it to false.
    bool wasStopped = true;
    // The comma operator counts the question first and then returns stop as the answer.
    const auto read = XMLReadDocument(input, QString(), [&] { return ++looks, stop; }, &wasStopped);
    EXPECT_EQ(read.has_value(), !stop);
    EXPECT_EQ(wasStopped, stop);
    if (read) {
      EXPECT_EQ(read->root->children().front()->value(), QString(100000, 'x'));
    }
  }
  EXPECT_GT(looks, 1);
}

TEST(XMLBasic, AttributeAndChildReaders) {
  auto doc = XMLParse("<r xmlns:t=\"urn:x\" id=\"low\" t:ID=\"up\"><Overview>Plot</Overview><Empty/>"
                      "<RunningTime>90</RunningTime></r>");
  ASSERT_TRUE(doc);
  const XmlNode* r = doc->root.get();
  EXPECT_EQ(XMLGetAttribute(r, "ID", "none"), "up");  // local name, case counts
  EXPECT_EQ(XMLGetAttribute(r, "id", "none"), "low");
  EXPECT_EQ(XMLGetAttribute(r, "Id", "none"), "none");
  EXPECT_EQ(XMLGetChildText(r, "Overview", "d"), "Plot");
  EXPECT_EQ(XMLGetChildText(r, "RunningTime", "0"), "90");
  // An empty child gives the default just like a missing one, unlike an empty attribute, which
  // counts as present.
  EXPECT_EQ(XMLGetChildText(r, "Empty", "d"), "d");
  EXPECT_EQ(XMLGetChildText(r, "Missing", "d"), "d");
  // A null parent is allowed and gives the default, so a lookup can be passed on without its own
  // check.
  EXPECT_EQ(XMLGetChildText(nullptr, "Missing", "d"), "d");
}

TEST(XMLBasic, StreamingWriters) {
  QString out;
  QXmlStreamWriter w(&out);
  w.writeStartElement("R");
  SAXWriteElement(w, "Empty", QString(), DaoType::dbText, true);
  SAXWriteElement(w, "Kept", QString(), DaoType::dbText, false);
  SAXWriteElement(w, "Price", 3.5, DaoType::dbDouble, true);
  SAXWriteField(w, "Count", qlonglong(0), DaoType::dbLong, true);
  SAXWriteField(w, "Flag", false, DaoType::dbBoolean, false);
  SAXWriteField(w, "Flag2", false, DaoType::dbBoolean, true);
  SAXWriteField(w, "Date", QString("2001-02-03 00:00:00"), DaoType::dbDate, true);
  w.writeEndElement();
  // Empty, Count and Flag2 are absent: with the last argument true, a null text, a Long 0 and
  // False are skipped. With false, Kept and Flag are written.
  EXPECT_EQ(out, "<R><Kept/><Price>3.50</Price><Flag>False</Flag><Date>2001-02-03</Date></R>");
}

}  // namespace

TEST(XMLBasic, DeepTreesAreReadWrittenAndFreedWithoutRecursion) {
  // Far deeper than a recursive walk survives on an 8 MB stack.
  const int depth = 300000;
  {
    auto root = XmlNode::element("a");
    XmlNode* n = root.get();
    // appendChild returns the new child, so each turn goes one level deeper and the result is a
    // single chain.
    for (int i = 0; i < depth; ++i) n = n->appendChild(XmlNode::element("b"));
    n->appendText("x");
    EXPECT_EQ(root->textContent(), "x");
    const QString text = XMLSerialize(*root);
    EXPECT_TRUE(text.startsWith("<a><b><b>"));
    EXPECT_TRUE(text.endsWith("</b></b></a>"));
    // The outer pair and the x take 3 + 1 + 4 = 8 characters, and each inner pair 3 + 4 = 7. That
    // makes 2100008 for this depth and leaves no room for indents or a line end.
    EXPECT_EQ(text.size(), 8 + 7 * depth);
  }  // freed here
  // The parser refuses such a text with the line, and keeps the usual depths.
  QString error;
  EXPECT_FALSE(XMLParse("<r>\n" + QString("<b>").repeated(depth) + QString("</b>").repeated(depth) + "</r>", &error));
  EXPECT_TRUE(error.contains("nested more than 256 levels")) << error.toStdString();
  EXPECT_TRUE(error.contains("line 2")) << error.toStdString();
  // Exactly 256 levels below the root are still accepted, so the root does not count towards the
  // limit.
  const auto ok = XMLParse("<r>" + QString("<b>").repeated(256) + "y" + QString("</b>").repeated(256) + "</r>");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->root->textContent(), "y");
}
