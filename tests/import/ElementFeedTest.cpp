// The import reads its file on threads of its own: a light scan finds the
// "DVD" elements, workers parse them, and a check reads the whole file ahead.
// Whatever the file holds, the elements, their fields and trees must be those
// the plain reader gives (also when an element's text is read again on its
// own, as a stored title's is), and the check must judge as the plain reader
// does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/XMLBasic.h"
#include "import/CollectionReader.h"
#include "import/CollectionScanner.h"
#include "import/ElementFeed.h"

namespace {

// One element as a reader delivered it. The plain reader leaves "again" empty; the feed's value is
// compared with the plain reader's tree instead.
struct Read {
  QString text;
  QHash<QString, QString> fields;
  QString tree;  // serialised, "" when none was built
  QString again{};  // the tree of text read again on its own within its namespaces, as a stored title's is
};

// Trees are compared as text, because two readers never share nodes and comparing pointers would
// say nothing.
QString serialised(const std::unique_ptr<XmlNode>& tree) { return tree ? XMLSerialize(*tree) : QString(); }

// What the plain reader gives, one element after the other.
std::vector<Read> readInOrder(const QString& path, bool* failed) {
  std::vector<Read> out;
  CollectionReader r;
  // The field maps are later compared whole, so this list must name the same fields as the feed
  // collects. One more or one less here would fail wherever an element holds that field.
  r.setWantedFields({"ID", "Title", "UPC"});
  r.setBuildTree(true);
  QString text;
  if (r.open(path))
    while (r.nextDvd(&text)) out.push_back({text, r.fields(), serialised(r.takeTree())});
  *failed = r.hasError();
  return out;
}

std::vector<Read> readByFeed(const QString& path, bool* failed) {
  std::vector<Read> out;
  ElementFeed feed(path, [](const QString&) { return true; });
  FeedElement e;
  while (feed.next(e)) {
    std::unique_ptr<XmlNode> again;
    QString error;
    // The element's text alone does not hold the prefixes declared on the root, so the namespaces
    // delivered with it must be passed along. EXPECT is used because a function that returns a
    // value cannot use ASSERT.
    EXPECT_TRUE(ParseCollectionElement(e.text, e.namespaces, nullptr, &again, {}, &error)) << error.toStdString();
    out.push_back({e.text, e.fields, serialised(e.tree), serialised(again)});
    // The element is moved away here, so everything needed from it has to be taken before. The
    // next call of next() fills it anew.
    feed.recycle(std::move(e));
  }
  *failed = feed.hasError();
  return out;
}

// Each test gets a temporary directory of its own, removed together with the fixture.
class ElementFeedTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString write(const QByteArray& content) {
    // The counter gives each file a new name, c1.xml, then c2.xml, so a test that loops over cases
    // never overwrites a file it read before.
    const QString path = dir.filePath(QString("c%1.xml").arg(++files_));
    // The file is closed, and its content flushed, when f goes out of scope, before the caller can
    // open the path.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }

 private:
  int files_ = 0;
};

// In windows-1252 the single byte 0x80 is a character, while in UTF-8 it would be invalid; the
// titles holding it thus show whether the declared encoding is honoured. The tests replace the
// root tag at the end to add declarations.
const char* const kHead = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Collection>\r\n";

}  // namespace

TEST_F(ElementFeedTest, ElementsFieldsAndTreesAreThoseOfThePlainReader) {
  struct Case {
    const char* what;
    QByteArray body;         // between the root's tags
    QByteArray declared{};   // namespaces the root declares
  };
  const QByteArray plain =
      "<DVD>\r\n<ID>1</ID>\r\n<UPC>0001</UPC>\r\n<Title>Plain \x80 Title</Title>\r\n"
      "<Actors><Actor FirstName=\"A\" LastName=\"B\" Role=\"x\"/></Actors>\r\n</DVD>\r\n";
  // The expected result is not written down but taken from the plain reader. Several cases put
  // plain elements before and after the odd one, so that an element lost or repeated where the
  // parser takes over from the scan would show.
  const Case cases[] = {
      {"plain elements", plain + plain},
      {"comments, instructions and CDATA that look like elements",
       "<!-- <DVD><ID>no</ID></DVD> -->\r\n<?pi </DVD> ?>\r\n"
       "<DVD><ID>2</ID><Overview><![CDATA[</DVD><DVD>]]></Overview><!-- </DVD> --><Title>T</Title></DVD>\r\n"},
      {"quoted > and /> in attributes", "<DVD><ID>3</ID><Actor Role='a > b' Note=\"c/>\"/><Title>T</Title></DVD>"},
      {"fields that need the parser",
       "<DVD><ID>4<!-- c -->4</ID><Title>Tom &amp; Jerry</Title><UPC><![CDATA[<9>]]></UPC></DVD>"
       "<DVD><ID>5</ID><Title>Line\r\nbreak</Title><UPC/></DVD>"
       "<DVD><Sub><ID>deep</ID></Sub><ID>6</ID><Title>first</Title><Title>second</Title><ID >7</ID ></DVD>"},
      {"an empty and a self-closing element", "<DVD/><DVD></DVD><DVD><ID></ID></DVD>"},
      {"another element beside them", "<Other><DVD><ID>inner</ID></DVD></Other><DVD><ID>8</ID></DVD> text "},
      {"a prefixed name after two elements (left to the reader)",
       plain + plain + "<x:Note xmlns:x=\"urn:x\"/>" + plain},
      {"a prefixed field", plain + "<DVD xmlns:p=\"urn:p\"><p:ID>9</p:ID><ID>10</ID></DVD>" + plain},
      {"prefixes the root declares, used in the elements",
       plain + "<DVD x:from=\"a\"><ID>11</ID><OriginalTitle xsi:nil=\"true\"/><Title xsi:type=\"s\">T</Title>"
               "<Actors><Actor x:note=\"n\" FirstName=\"A\"/></Actors></DVD>\r\n" + plain,
       " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:x=\"urn:x\" xmlns=\"urn:d\""},
      {"a prefix the root declares, on a name between the elements (left to the reader)",
       plain + "<x:Note/>" + plain + "<DVD x:from=\"a\"><ID>12</ID></DVD>", " xmlns:x=\"urn:x\""},
      {"every element prefixed, the prefix the root declares",
       "<dp:DVD>\r\n<dp:ID>13</dp:ID><dp:Title>T \x80</dp:Title><dp:Actors><dp:Actor FirstName=\"A\"/></dp:Actors>"
       "</dp:DVD>\r\n<dp:DVD/>" + plain,
       " xmlns:dp=\"urn:d\""},
      {"every element prefixed, the prefix declared on each",
       "<dp:DVD xmlns:dp=\"urn:d\"><dp:ID>14</dp:ID><dp:Title>T</dp:Title></dp:DVD>\r\n" + plain +
           "<q:DVD xmlns:q=\"urn:d\" q:from=\"b\"><q:ID>15</q:ID></q:DVD>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray head = kHead;
    // The text replaced includes the closing bracket, so the declarations land inside the root's
    // tag. Without any, the head stays as it was.
    head.replace("<Collection>", "<Collection" + c.declared + ">");
    const QString path = write(head + c.body + "\r\n</Collection>\r\n");
    // Both start as true, so a reading function that failed to set its flag would not pass
    // unnoticed.
    bool plainFailed = true, feedFailed = true;
    const std::vector<Read> expected = readInOrder(path, &plainFailed);
    const std::vector<Read> got = readByFeed(path, &feedFailed);
    // The plain reader is the measure, so the comparison means something only if it read the file
    // to the end without an error.
    ASSERT_FALSE(plainFailed);
    EXPECT_FALSE(feedFailed);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].text, expected[i].text);
      EXPECT_EQ(got[i].fields, expected[i].fields);
      EXPECT_EQ(got[i].tree, expected[i].tree);
      // Compared with the plain tree, not with expected[i].again, which is empty.
      EXPECT_EQ(got[i].again, expected[i].tree);
    }
    FileCheck check(path);
    // The check runs on a thread of its own; its verdict and count are final only after wait().
    check.wait();
    EXPECT_FALSE(check.failed());
    EXPECT_EQ(check.count(), int(expected.size()));
  }
}

TEST_F(ElementFeedTest, TheScanLeavesDocumentTypesAndPrefixesToTheParser) {
  struct Case {
    const char* what;
    QByteArray doc;
    CollectionScanner::State state;
    // How many elements the scan delivers before it stops. Those found before it declines or
    // breaks still count: the prefixed element is refused, but the one before it was delivered.
    int found;
  };
  // Declined means that the scan leaves the text to the parser, Broken that the text ends too
  // early. Text after the root's end tag still gives Done.
  const Case cases[] = {
      {"a document type", "<?xml version=\"1.0\"?><!DOCTYPE Collection [<!ENTITY e \"x\">]><Collection><DVD/></Collection>",
       CollectionScanner::State::Declined, 0},
      {"a prefixed element", "<Collection><DVD/><a:DVD xmlns:a=\"u\"/></Collection>", CollectionScanner::State::Declined,
       1},
      {"a cut file", "<Collection><DVD><ID>1</ID></DVD><DVD><ID>2</I", CollectionScanner::State::Broken, 1},
      {"an unclosed comment", "<Collection><DVD/><!-- ", CollectionScanner::State::Broken, 1},
      {"a whole file", "<Collection><DVD/></Collection> trailing", CollectionScanner::State::Done, 1},
      {"a root whose declarations the parser refuses", "<Collection xmlns:a=\"&e;\"><DVD/></Collection>",
       CollectionScanner::State::Declined, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CollectionScanner s;
    s.openText(QString::fromUtf8(c.doc));
    ScannedElement e;
    int found = 0;
    while (s.next(e)) ++found;
    // The state is read only after next() has returned false, as it tells why the scan ended.
    EXPECT_EQ(s.state(), c.state);
    EXPECT_EQ(found, c.found);
  }
}

TEST_F(ElementFeedTest, TheCheckJudgesEveryBrokenFileAsThePlainReaderDoes) {
  const QByteArray good = "<DVD><ID>1</ID><Title>T</Title></DVD>\r\n";
  // Within more namespace declarations than the limit: on the root, and on an element after the first.
  QByteArray many;
  // Each pass adds one declaration with a leading space, the first being xmlns:p0="urn:0", so the
  // whole can be put straight after the root's name. The element's own xmlns:q comes on top of
  // these thousand.
  for (int i = 0; i < 1000; ++i) many += " xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
  struct Broken {
    QByteArray body;
    QByteArray declared{};  // namespaces the root declares
  };
  // Each body starts with a good element, so the fault is met only after reading has begun well.
  const Broken files[] = {
      {good + "<DVD><ID>2</ID><Title>T</DVD>\r\n" + good},           // tags crossed
      {good + "<DVD><ID>2</ID><Title a=\"1\" a=\"2\">T</Title></DVD>"},  // an attribute twice
      {good + "<DVD><ID>3</ID><Title>T \x01</Title></DVD>"},           // a character XML forbids
      {good + "<DVD><ID>4</ID><Title>&nope;</Title></DVD>"},           // an unknown entity
      {good + "</Other>" + good},                                      // a stray end tag between elements
      {good + "text & more" + good},                                   // a bare & between elements
      {good + "<DVD xmlns:q=\"urn:q\"><ID>2</ID></DVD>", many},
      {good + "<DVD><ID>2</ID><Title xmlns:q=\"urn:q\">T</Title></DVD>", many},
  };
  for (const Broken& file : files) {
    SCOPED_TRACE(file.body.constData());
    QByteArray head = kHead;
    head.replace("<Collection>", "<Collection" + file.declared + ">");
    const QString path = write(head + file.body + "\r\n</Collection>\r\n");
    CollectionReader r;
    ASSERT_TRUE(r.open(path));
    // The texts are not wanted, hence the null. The loop only drives the reader on until it meets
    // the error.
    while (r.nextDvd(nullptr)) {
    }
    // Were the plain reader to accept the file, the comparisons below would prove nothing.
    ASSERT_TRUE(r.hasError());
    FileCheck check(path);
    check.wait();
    EXPECT_TRUE(check.failed());
    // Failing is not enough: message and line must equal the plain reader's, so a fault is
    // reported alike whichever of the two finds it.
    EXPECT_EQ(check.errorString(), r.errorString());
    EXPECT_EQ(check.errorLine(), r.errorLine());
  }
  // Cut short, and another root.
  for (const QByteArray& doc : {QByteArray(kHead) + good + "<DVD><ID>2</ID>", QByteArray("<Other><DVD/></Other>")}) {
    FileCheck check(write(doc));
    check.wait();
    EXPECT_TRUE(check.failed());
  }
  // A wrong root counts as a failure, as the loop above shows, but can also be told apart from
  // other faults.
  FileCheck wrongRoot(write("<Other><DVD/></Other>"));
  wrongRoot.wait();
  EXPECT_TRUE(wrongRoot.wrongRoot());
}

TEST_F(ElementFeedTest, AnElementParsedOnItsOwnMustBeExactlyOneElement) {
  QHash<QString, QString> fields;
  std::unique_ptr<XmlNode> tree;
  // Fields and tree are both asked for here; the bad texts below pass null for both and must be
  // refused all the same.
  EXPECT_TRUE(ParseCollectionElement("<DVD><ID>1</ID><Title>T</Title></DVD>", {}, &fields, &tree));
  EXPECT_EQ(fields.value("ID"), "1");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->name(), "DVD");
  // In turn: an element left open, two elements, an end and a new start of the root, text after
  // the element, and crossed tags. The third would still have balanced tags if set between
  // Collection tags, so balance alone does not prove a single element.
  for (const char* bad : {"<DVD><ID>1</ID>", "<DVD/><DVD/>", "<DVD/></Collection><Collection>", "<DVD/>tail",
                          "<DVD><a></DVD>"})
    EXPECT_FALSE(ParseCollectionElement(bad, {}, nullptr, nullptr)) << bad;
}
