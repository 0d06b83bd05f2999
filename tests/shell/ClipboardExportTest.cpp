// The clipboard forms of lists and query results.
#include <QApplication>
#include <QClipboard>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ClipboardExport.h"
#include "shell/ListUtilities.h"

namespace {
// Columns Title and Year, rows Alpha 1979 and Beta 1995.
struct TwoRows {
  QTreeWidget list;
  TwoRows() {
    list.setHeaderLabels({"Title", "Year"});
    // Both widths are set above zero because a column of width 0 counts as hidden in the text,
    // HTML and BBCode forms.
    list.setColumnWidth(0, 100);
    list.setColumnWidth(1, 50);
    new QTreeWidgetItem(&list, QStringList{"Alpha", "1979"});
    new QTreeWidgetItem(&list, QStringList{"Beta", "1995"});
  }
};

// Runs one copy with a scripted reply to the separator question and returns what the clipboard
// holds afterwards. The text "before" is put there first, so a copy that writes nothing shows up
// as "before" and not as the result of the previous case.
QString copied(const QTreeWidget& list, const QString& answer) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  p.answer(answer);
  QApplication::clipboard()->setText("before");
  CopyListViewToClipboard(&list);
  return QApplication::clipboard()->text();
}
}  // namespace

TEST(ClipboardExport, FormsOfAList) {
  TwoRows t;
  // The answer is either a format word, matched without regard to case, or the separator itself.
  // An empty answer is a valid separator and joins the cells directly, as in TitleYear; it is not
  // a cancel.
  struct Case { QString answer, text; };
  const Case cases[] = {
      {"|", "Title|Year\r\nAlpha|1979\r\nBeta|1995\r\n"},
      {"TAB", "Title\tYear\r\nAlpha\t1979\r\nBeta\t1995\r\n"},
      {"; ", "Title; Year\r\nAlpha; 1979\r\nBeta; 1995\r\n"},
      {"", "TitleYear\r\nAlpha1979\r\nBeta1995\r\n"},
      {"HTML",
       "<table>\r\n<tr><td><b>Title</b></td><td><b>Year</b></td></tr>\r\n<tr><td>Alpha</td><td>1979</td></tr>\r\n"
       "<tr><td>Beta</td><td>1995</td></tr>\r\n</table>"},
      {"bbcode",
       "[table]\r\n[tr][td][b]Title[/b][/td][td][b]Year[/b][/td][/tr]\r\n[tr][td]Alpha[/td][td]1979[/td][/tr]\r\n"
       "[tr][td]Beta[/td][td]1995[/td][/tr]\r\n[/table]"},
      {"xml",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<ListData>\r\n  <Item>\r\n"
       "    <Value Name=\"Title\">Alpha</Value>\r\n    <Value Name=\"Year\">1979</Value>\r\n  </Item>\r\n"
       "  <Item>\r\n    <Value Name=\"Title\">Beta</Value>\r\n    <Value Name=\"Year\">1995</Value>\r\n"
       "  </Item>\r\n</ListData>\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(copied(t.list, c.answer), c.text) << c.answer.toStdString();
}

TEST(ClipboardExport, HiddenColumnsEscapingAndCancel) {
  TwoRows t;
  t.list.headerItem()->setText(0, "A&B");
  new QTreeWidgetItem(&t.list, QStringList{"<b>x</b> & \"y\"", "2000"});
  // A row of blanks: plain text keeps its two spaces, while the XML writes it as an empty Item.
  new QTreeWidgetItem(&t.list, QStringList{"  ", ""});
  // Hides Year by width, the way a user drags a column shut.
  t.list.setColumnWidth(1, 0);
  EXPECT_EQ(copied(t.list, "|"), "A&B\r\nAlpha\r\nBeta\r\n<b>x</b> & \"y\"\r\n  \r\n");
  // Lower case here and upper case in the test above select the same format.
  const QString html = copied(t.list, "html");
  EXPECT_TRUE(html.contains("<td><b>A&amp;B</b></td></tr>")) << html.toStdString();
  EXPECT_TRUE(html.contains("<td>&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;</td>"));
  // BBCode turns the bold tags into their square-bracket form and leaves the ampersand and quotes
  // unescaped, unlike HTML and XML.
  EXPECT_TRUE(copied(t.list, "bbcode").contains("[td][b]x[/b] & \"y\"[/td]"));
  const QString xml = copied(t.list, "xml");
  EXPECT_TRUE(xml.contains("<Value Name=\"Year\">1979</Value>"));  // width 0: in the XML only
  EXPECT_TRUE(xml.contains("&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot;"));
  EXPECT_TRUE(xml.contains("  <Item/>\r\n</ListData>"));

  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  // A cancelled question must leave the clipboard as it was, which "kept" proves.
  p.cancel();
  QApplication::clipboard()->setText("kept");
  CopyListViewToClipboard(&t.list);
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");

  // With a single column there is nothing to separate, so the copy goes ahead without a question.
  // The hidden Year column above still counted as a second one, since that copy did ask.
  QTreeWidget one;
  one.setHeaderLabels({"Name"});
  new QTreeWidgetItem(&one, QStringList{"Jane"});
  CopyListViewToClipboard(&one);
  EXPECT_EQ(QApplication::clipboard()->text(), "Name\r\nJane\r\n");
  EXPECT_EQ(p.asked.size(), 1u);  // only the two-column copy asked
}

TEST(ClipboardExport, QueryResults) {
  auto db = Database::openMemory();
  CreateSchema(*db);
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  // A result without rows leaves the clipboard alone and asks nothing, yet its XML is still a
  // complete document with an empty root element.
  Recordset none = db->openRecordset("SELECT Title, ProdYear FROM Profiles");
  QApplication::clipboard()->setText("kept");
  CopyRecordsetToClipboard(none);
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");
  EXPECT_TRUE(p.asked.empty());
  EXPECT_EQ(RecordsetToXML(none, "Data"), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Data/>\r\n");

  db->execute("INSERT INTO Profiles (ProfileID, Title, ProdYear) VALUES ('Key_1', 'Alpha', 1979)");
  // ProdYear stays null for Beta. The text form keeps the separator and writes an empty cell,
  // "Beta|", while the XML form leaves the Value element out.
  db->execute("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_2', 'Beta')");
  Recordset rs = db->openRecordset("SELECT Title, ProdYear FROM Profiles ORDER BY Title");
  p.answer("|");
  CopyRecordsetToClipboard(rs);
  EXPECT_EQ(QApplication::clipboard()->text(), "Title|ProdYear\r\nAlpha|1979\r\nBeta|\r\n");
  // Opened anew because the text copy has already read through rs.
  Recordset again = db->openRecordset("SELECT Title, ProdYear FROM Profiles ORDER BY Title");
  // The second argument names the root element. No answer is queued, as the XML copy has no
  // separator to ask for.
  CopyRecordsetXMLToClipboard(again, "Awards");
  EXPECT_EQ(QApplication::clipboard()->text(),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Awards>\r\n  <Item>\r\n"
            "    <Value Name=\"Title\">Alpha</Value>\r\n    <Value Name=\"ProdYear\">1979</Value>\r\n  </Item>\r\n"
            "  <Item>\r\n    <Value Name=\"Title\">Beta</Value>\r\n  </Item>\r\n</Awards>\r\n");
}
