// The result list of the SQL query window: a result held whole and one read
// in pages as the list is scrolled show the rows the statement reads, sort
// as a report list sorts, copy and save what the statement reads; a result
// of millions of rows is counted, shown and scrolled while only a few pages
// are held and nothing holds the collection's file between reads; rows of
// long texts show their beginnings and hold their text within a budget; a
// sort in pages sorts the rows of the statement as written; a print into a
// file on a full disk keeps the earlier file; a statement the database
// refuses leaves no earlier result shown.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>

#include "BrowserFixture.h"
#include "ResultListCells.h"
#include "SlowRows.h"
#include "browser/QueryResultList.h"
#include "browser/SQLQueryWork.h"
#include "browser/frmSQLQuery.h"
#include "core/LongJob.h"
#include "shell/ClipboardExport.h"
#include "shell/ListUtilities.h"
#include "shell/frmProgress.h"
#include "support/TestSupport.h"

namespace {
// Pages of 7 rows, at most 21 held, offered 50 at a time: the 225 rows of
// a cross join of the fixture's profiles are read in pages.
QueryResultModel::Limits smallPages() {
  QueryResultModel::Limits l;
  l.pageRows = 7;
  l.heldRows = 21;
  l.listedStep = 50;
  return l;
}

// What the statement reads, as the window showed it before it read in pages:
// every row at once into a table.
CopyTable readWhole(const QString& statement) {
  Recordset rs = CurrentDatabase->openReadOnly(statement);
  return TableOfRecordset(rs, true);
}

// Every row of the list, each read as the list is scrolled to it (the list
// offers more rows once it is scrolled to its end). Fails when a row is not
// read within seconds, or when more rows are held than the limits allow.
QList<QStringList> scrolledThrough(QueryResultView* list) {
  QueryResultModel* m = list->result();
  QList<QStringList> rows;
  for (int r = 0; r < ResultRows(list); ++r) {
    list->scrollTo(m->index(r, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m->rowCells(r).has_value(); }, 10000)) << "row " << r;
    rows << m->rowCells(r).value_or(QStringList());
    EXPECT_LE(m->rowsHeld(), std::max(m->limits().heldRows, m->recordCount()));
    if (!m->holdsWholeResult()) {
      EXPECT_LE(m->rowsHeld(), m->limits().heldRows);
    }
  }
  return rows;
}

// The rows of a report list holding the same rows, sorted by its own sort.
QList<QStringList> reportListSorted(const std::vector<QStringList>& rows, const QList<std::pair<int, Qt::SortOrder>>& sorts) {
  QTreeWidget tree;
  tree.setColumnCount(100);
  for (const QStringList& r : rows) tree.addTopLevelItem(new QTreeWidgetItem(r));
  for (const auto& [column, order] : sorts) tree.sortItems(column, order);
  QList<QStringList> out;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    QStringList cells;
    for (int c = 0; c < tree.topLevelItem(i)->columnCount(); ++c) cells << tree.topLevelItem(i)->text(c);
    out << cells;
  }
  return out;
}

QList<QStringList> heldRows(const QueryResultModel* m) {
  QList<QStringList> rows;
  for (int r = 0; r < m->rowCount(); ++r) rows << m->rowCells(r).value_or(QStringList{"not held"});
  return rows;
}

void clickHeader(QueryResultView* list, int column) {
  QHeaderView* header = list->horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
}
}  // namespace

TEST_F(ShownBrowser, TheResultListShowsTheRowsTheStatementReadsHeldOrInPages) {
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  QueryResultView* list = q.listQueryResult();
  const char* const statements[] = {
      "SELECT ProfileID, Title, ProdYear, Released, Description FROM Profiles ORDER BY ProfileID",
      // The statement's own order; two columns of one name.
      "SELECT a.Title, b.Title, b.ColNo FROM Profiles a, Profiles b",
      "SELECT 1.5 AS Ratio, NULL AS Missing, 'ab' & Null AS Joined, True AS Flag",
      "SELECT Title FROM Profiles WHERE Title LIKE 'A*' ORDER BY ProfileID",
  };
  for (const bool inPages : {false, true}) {
    list->result()->setLimits(inPages ? smallPages() : QueryResultModel::Limits());
    for (const char* statement : statements) {
      SCOPED_TRACE(std::string(statement) + (inPages ? ", in pages" : ", held whole"));
      const CopyTable expected = readWhole(statement);
      SendTyped(&q, statement);
      EXPECT_EQ(q.textError()->toPlainText(), "");
      EXPECT_EQ(q.windowTitle(), QString("SQL Queries (%1 records)").arg(expected.rows.size()));
      ASSERT_EQ(ResultColumns(list), expected.captions.size());
      for (int c = 0; c < expected.captions.size(); ++c) {
        EXPECT_EQ(ResultCaption(list, c), expected.captions[c]);
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal, NodeTagRole).toInt(), expected.types[size_t(c)]);
      }
      EXPECT_EQ(list->result()->holdsWholeResult(), !inPages || expected.rows.size() <= 21);
      EXPECT_EQ(scrolledThrough(list), QList<QStringList>(expected.rows.begin(), expected.rows.end()));
    }
  }
}

TEST_F(ShownBrowser, AHeaderClickSortsAsAReportListSortsHeldOrInPages) {
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  QueryResultView* list = q.listQueryResult();
  QueryResultModel* m = list->result();
  // Clicks flip the order, whatever the column: descending first.
  const QList<int> clicks = {1, 0, 1, 2, 2};
  const auto sortsAfter = [&](int n) {
    QList<std::pair<int, Qt::SortOrder>> sorts;
    for (int i = 0; i < n; ++i) sorts << std::pair{clicks[i], i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder};
    return sorts;
  };
  // Held whole: ties keep the order they were in, case counts (Alpha, alpha).
  const QString statement = "SELECT Title, ColNo, ColType FROM Profiles ORDER BY ProfileID";
  SendTyped(&q, statement);
  ASSERT_TRUE(m->holdsWholeResult());
  const std::vector<QStringList> rows = readWhole(statement).rows;
  for (int n = 1; n <= clicks.size(); ++n) {
    clickHeader(list, clicks[n - 1]);
    EXPECT_EQ(heldRows(m), reportListSorted(rows, sortsAfter(n))) << "after click " << n;
  }
  // The table list, whose rows have as many cells as their tables have fields.
  q.findChild<QPushButton*>("cbListTables")->click();
  std::vector<QStringList> tables;
  for (const TableListRow& t : TableList()) tables.push_back(QStringList{t.name} + t.fields);
  clickHeader(list, 0);  // the sixth click: ascending
  clickHeader(list, 5);
  EXPECT_EQ(heldRows(m), reportListSorted(tables, {{0, Qt::AscendingOrder}, {5, Qt::DescendingOrder}}));
  clickHeader(list, 0);

  // Read in pages, the database sorts: distinct texts come in the same order.
  m->setLimits(smallPages());
  const QString distinct =
      "SELECT a.Title || ' ' || b.ProfileID, b.ProfileID || a.ProfileID, a.ProdYear * 10000 + b.ProdYear "
      "FROM Profiles a, Profiles b";
  SendTyped(&q, distinct);
  ASSERT_FALSE(m->holdsWholeResult());
  const std::vector<QStringList> distinctRows = readWhole(distinct).rows;
  for (int n = 1; n <= 4; ++n) {
    clickHeader(list, clicks[n - 1]);
    EXPECT_EQ(scrolledThrough(list), reportListSorted(distinctRows, sortsAfter(n))) << "after click " << n;
  }
}

TEST_F(ShownBrowser, CopyAndSaveOfAResultReadInPagesHoldWhatTheStatementReads) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  QueryResultView* list = q.listQueryResult();
  const QString statement = "SELECT a.Title, b.ColNo, b.Released FROM Profiles a, Profiles b";
  CopyTable expected = readWhole(statement);
  for (const bool inPages : {false, true}) {
    SCOPED_TRACE(inPages ? "in pages" : "held whole");
    list->result()->setLimits(inPages ? smallPages() : QueryResultModel::Limits());
    SendTyped(&q, statement);
    ASSERT_EQ(list->result()->holdsWholeResult(), !inPages);
    list->setColumnWidth(1, 0);  // a column the user narrowed away: in the XML copy and the saved file only
    expected.shown = {true, false, true};
    for (const char* divider : {"|", "html", "bbcode"}) {
      p.answer(divider);
      QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
      EXPECT_EQ(QApplication::clipboard()->text(), CopyText(expected, divider, "ListData")) << divider;
    }
    q.findChild<QAction*>("mCopyXMLtoClipboard")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), ListDataXML(expected, "ListData"));
    const QString file = s.dir.path() + "/Result.txt";
    p.answer(file).answer("tab");
    q.findChild<QPushButton*>("cbSaveResult")->click();
    QByteArray text = (expected.captions.join("\t") + "\r\n").toUtf8();
    for (const QStringList& row : expected.rows) text += (row.join("\t") + "\r\n").toUtf8();
    EXPECT_EQ(readBytes(file), text);
  }

  // A page that cannot be read any more: the list shows no result and says why.
  c.db().executeChecked("CREATE TABLE Scratch (n INTEGER)");
  c.db().executeChecked("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 100) "
                        "INSERT INTO Scratch SELECT i FROM k");
  SendTyped(&q, "SELECT n FROM Scratch");
  ASSERT_FALSE(list->result()->holdsWholeResult());
  c.db().executeChecked("DROP TABLE Scratch");
  list->scrollTo(list->model()->index(80, 0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ResultRows(list) == 0; }, 10000));
  EXPECT_TRUE(q.textError()->toPlainText().contains("no such table")) << q.textError()->toPlainText().toStdString();
  EXPECT_EQ(q.windowTitle(), "SQL Queries");
}

// A careless join of 2,000 credits with themselves: four million rows,
// counted, shown and scrolled to their far end while a few pages are held;
// between reads nothing holds the collection's file, so another program
// writes to it and the program's own writes are stored at once; a copy
// that would not fit the clipboard says so.
TEST_F(ShownBrowser, AResultOfMillionsOfRowsIsShownWithABoundedPartHeld) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString path = s.dir.path() + "/films.mdb";
  std::unique_ptr<Database> fixture = std::move(CurrentDatabase);
  CurrentDatabase = Database::create(path);
  addSlowFunction(CurrentDatabase->handle());
  CreateSchema(*CurrentDatabase);
  CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title, SortTitle) VALUES ('Key_1', 'Heat', 'Heat')");
  CurrentDatabase->executeChecked(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, IsCast, IsCreditOnly) "
      "SELECT 'Name ' || (10000 + i), 'Role', 'Key_1', i, 0, 0, 0, 1, 0 FROM n");
  {
    frmSQLQuery q(&w);
    q.resize(900, 600);
    q.show();
    QueryResultView* list = q.listQueryResult();
    QueryResultModel* m = list->result();
    // (Its rows cost time to make only while the test says so.)
    const QString statement = "SELECT slow(a.Name), b.Name FROM CastCrew a, CastCrew b";
    SendTyped(&q, statement);
    EXPECT_EQ(q.windowTitle(), "SQL Queries (4000000 records)");
    EXPECT_EQ(ResultRows(list), m->limits().listedStep);
    EXPECT_LE(m->rowsHeld(), m->limits().heldRows);
    // The row at r as the statement reads it.
    const auto rowAt = [&](qint64 r) {
      Recordset rs = CurrentDatabase->openReadOnly(statement + QString(" LIMIT 1 OFFSET %1").arg(r));
      return TableOfRecordset(rs, true).rows.at(0);
    };
    EXPECT_EQ(m->rowCells(0), rowAt(0));
    // Scrolled to its end, the list offers the next million rows: read as they are scrolled to.
    for (int step = 1; step <= 2; ++step) {
      list->scrollToBottom();
      ASSERT_TRUE(QTest::qWaitFor([&] { return ResultRows(list) >= (step + 1) * m->limits().listedStep; }, 10000));
      const int last = (step + 1) * m->limits().listedStep - 1;
      ASSERT_TRUE(QTest::qWaitFor([&] {
        list->scrollTo(m->index(last, 0));
        return m->rowCells(last).has_value();
      }, 20000)) << last;
      EXPECT_EQ(m->rowCells(last), rowAt(last));
      EXPECT_LE(m->rowsHeld(), m->limits().heldRows);
    }

    // Another program writes to the collection, and the program's own write is stored at once.
    {
      std::unique_ptr<Database> other = Database::open(path, Database::Lock::None);
      other->executeChecked("INSERT INTO Users (UserID, IsActive) VALUES ('Other', 1)");
      CurrentDatabase->executeChecked("INSERT INTO Users (UserID, IsActive) VALUES ('Own', 1)");
      EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM Users").toInt(), 2);
    }

    // Copied, it would not fit the clipboard: a message, and the clipboard keeps what it held.
    QApplication::clipboard()->setText("kept");
    p.asked.clear();
    p.answer("|").button(MsgResult::OK);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_EQ(p.asked[1].kind, PromptRequest::Message);
    EXPECT_TRUE(p.asked[1].text.startsWith("The result is too large for the clipboard.")) << p.asked[1].text.toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    EXPECT_LE(m->rowsHeld(), m->limits().heldRows);

    // Saved, the result is read again straight into the file; stopped there
    // (the progress window's Stop), the file the user chose keeps its bytes
    // and nothing is left beside it. The rows cost time to read until then.
    const QString saved = s.dir.path() + "/saved/Result.txt";
    ASSERT_TRUE(QDir().mkpath(s.dir.path() + "/saved"));
    ASSERT_TRUE(writeBytes(saved, "an earlier result\r\n"));
    frmProgress* progress = w.progressWindow();
    ASSERT_TRUE(progress);
    bool stopped = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
      if (!progress->isVisible() || stopped) return;
      stopped = true;
      progress->close();
    });
    stopper.start(20);
    p.asked.clear();
    p.answer(saved).answer("|");
    slowRows = true;
    q.findChild<QPushButton*>("cbSaveResult")->click();
    slowRows = false;
    stopper.stop();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(p.asked.size(), 2u);  // the file and the divider, no message
    EXPECT_EQ(readBytes(saved), "an earlier result\r\n");
    EXPECT_EQ(QDir(s.dir.path() + "/saved").entryList(QDir::Files | QDir::Hidden), QStringList{"Result.txt"});
    EXPECT_FALSE(LongJobRunning());
    ProgressAborted = false;
  }
  CurrentDatabase = std::move(fixture);
}

namespace {
// The rows of a list in its order and the rows expected, sorted by a
// column's text: the column reads in the same order, and the rows are the
// same rows (rows of equal text may come in any order when the database
// sorts).
void expectSortedRows(const QList<QStringList>& shown, const QList<QStringList>& expected, int column) {
  ASSERT_EQ(shown.size(), expected.size());
  QStringList shownColumn, expectedColumn;
  for (const QStringList& r : shown) shownColumn << r.value(column);
  for (const QStringList& r : expected) expectedColumn << r.value(column);
  EXPECT_EQ(shownColumn, expectedColumn);
  QList<QStringList> a = shown, b = expected;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
}
}  // namespace

// A header click on a result read in pages sorts the rows of the statement
// as it stands: its TOP, LIMIT, DISTINCT, UNION and ORDER BY hold, a ";" or
// a comment after it change nothing, and a "%" in it is text of its own;
// the count stays.
TEST_F(ShownBrowser, ASortOfAResultReadInPagesSortsTheRowsOfTheStatement) {
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  QueryResultView* list = q.listQueryResult();
  QueryResultModel* m = list->result();
  m->setLimits(smallPages());
  struct Case {
    const char* statement;
    int rows;  // -1: as the database reads them
  };
  const Case cases[] = {
      {"SELECT TOP 100 a.Title AS A, b.Title AS B FROM Profiles a, Profiles b", 100},
      {"SELECT a.Title, b.ColNo FROM Profiles a, Profiles b LIMIT 40 OFFSET 30", 40},
      {"SELECT DISTINCT a.ColType, b.ProdYear FROM Profiles a, Profiles b", -1},
      {"SELECT Title FROM Profiles UNION SELECT ColType FROM Profiles UNION ALL SELECT ColNo FROM Profiles", -1},
      {"SELECT a.Title, b.Title FROM Profiles a, Profiles b ORDER BY b.Title DESC, a.ProfileID; -- the order", 225},
      {"SELECT TOP 60 a.Title, b.ProdYear FROM Profiles a, Profiles b -- sixty of them", 60},
      {"SELECT a.Title, b.Released FROM Profiles a, Profiles b WHERE a.Title NOT LIKE '%2%' /* no; two */", 225},
      {"SELECT TOP 30 a.ColNo, b.Title FROM Profiles a, Profiles b ;\n  ; -- two\n", 30},
  };
  bool descending = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const std::vector<QStringList> rows = readWhole(c.statement).rows;
    if (c.rows >= 0) {
      EXPECT_EQ(qint64(rows.size()), c.rows);
    }
    SendTyped(&q, c.statement);
    ASSERT_EQ(q.textError()->toPlainText(), "");
    ASSERT_FALSE(m->holdsWholeResult());
    const QString title = q.windowTitle();
    ASSERT_EQ(title, QString("SQL Queries (%1 records)").arg(rows.size()));
    clickHeader(list, 0);
    descending = !descending;
    EXPECT_EQ(q.textError()->toPlainText(), "");
    EXPECT_EQ(q.windowTitle(), title);
    expectSortedRows(scrolledThrough(list),
                     reportListSorted(rows, {{0, descending ? Qt::DescendingOrder : Qt::AscendingOrder}}), 0);
  }
}

namespace {
// What the list hands to its delegate, to size its columns and to paint its
// cells: counted, and laid out only while it is as short as the list shows
// a cell.
class CountingDelegate : public QStyledItemDelegate {
 public:
  CountingDelegate(QAbstractItemDelegate* shown, QObject* parent) : QStyledItemDelegate(parent), shown_(shown) {}
  mutable qint64 sizedChars = 0;
  mutable int longest = 0;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (count(index, nullptr) <= 1000) shown_->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return count(index, &sizedChars) <= 1000 ? shown_->sizeHint(option, index) : QSize(100, 20);
  }

 private:
  int count(const QModelIndex& index, qint64* total) const {
    const int n = int(index.data().toString().size());
    longest = std::max(longest, n);
    if (total) *total += n;
    return n;
  }
  QAbstractItemDelegate* shown_;
};

// The characters of the rows the list holds, as the model counts them.
qint64 charsHeld(const QueryResultModel* m) {
  qint64 n = 0;
  for (int r = 0; r < m->rowCount(); ++r) {
    const std::optional<QStringList> cells = m->rowCells(r);
    if (!cells) continue;
    n += 16;
    for (const QString& c : *cells) n += c.size() + 8;
  }
  return n;
}
}  // namespace

// Notes of 100,000 characters joined with the titles: the list shows the
// beginning of each note, sizes its columns from a bounded sample of such
// beginnings, and holds the text within its budget on the first read and
// while it is scrolled through; copies and saved results keep whole notes.
TEST_F(ShownBrowser, RowsOfLongTextsShowTheirBeginningAndHoldTheTextWithinItsBudget) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  c.db().executeChecked(
      "WITH RECURSIVE n(i) AS (SELECT 16 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
      "INSERT INTO Profiles (ProfileID, Title, SortTitle) SELECT 'Key_' || i, 'Film ' || i, 'Film ' || i FROM n");
  c.db().executeChecked(
      "UPDATE Profiles SET Notes = ProfileID || ': ' || substr(replace(hex(zeroblob(50000)), '00', 'long note '), 1, 100000)");
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  QueryResultView* list = q.listQueryResult();
  QueryResultModel* m = list->result();
  const QString join = "SELECT a.Notes, b.Title FROM Profiles a, Profiles b";
  // What the list shows of each row: the note's beginning, the title.
  const CopyTable beginnings = readWhole("SELECT substr(a.Notes, 1, 999), b.Title FROM Profiles a, Profiles b");
  ASSERT_EQ(beginnings.rows.size(), 1600u);

  auto* counting = new CountingDelegate(list->itemDelegate(), list);
  list->setItemDelegate(counting);
  SendTyped(&q, join);
  EXPECT_EQ(q.windowTitle(), "SQL Queries (1600 records)");
  EXPECT_LE(counting->longest, 1000);
  EXPECT_LE(counting->sizedChars, 2'002'000);
  EXPECT_LE(charsHeld(m), m->limits().heldChars);
  EXPECT_EQ(ResultCell(list, 0, 0), beginnings.rows[0][0] + QChar(0x2026));
  EXPECT_EQ(list->model()->index(0, 0).data(Qt::ToolTipRole).toString(), beginnings.rows[0][0] + QChar(0x2026));
  EXPECT_EQ(ResultCell(list, 0, 1), beginnings.rows[0][1]);

  // A budget of a million characters: scrolled through, the list reads and
  // drops runs of rows and never holds more.
  QueryResultModel::Limits budget;
  budget.pageRows = 50;
  budget.heldChars = 1 << 20;
  m->setLimits(budget);
  SendTyped(&q, join);
  EXPECT_LE(charsHeld(m), budget.heldChars);
  for (int r = 0; r < ResultRows(list); r += 7) {
    list->scrollTo(m->index(r, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m->rowCells(r).has_value(); }, 10000)) << r;
    ASSERT_LE(charsHeld(m), budget.heldChars) << r;
    EXPECT_EQ(ResultCell(list, r, 0), beginnings.rows[size_t(r)][0] + QChar(0x2026)) << r;
    EXPECT_EQ(ResultCell(list, r, 1), beginnings.rows[size_t(r)][1]) << r;
  }
  EXPECT_LE(counting->longest, 1000);

  // Copied and saved, the rows carry whole notes.
  const QString notes = "SELECT Notes, Title FROM Profiles ORDER BY ProfileID";
  const CopyTable whole = readWhole(notes);
  SendTyped(&q, notes);
  ASSERT_FALSE(m->holdsWholeResult());
  p.answer("|");
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text() == CopyText(whole, "|", "ListData"));
  const QString file = s.dir.path() + "/Notes.txt";
  p.answer(file).answer("tab");
  q.findChild<QPushButton*>("cbSaveResult")->click();
  QByteArray text = (whole.captions.join("\t") + "\r\n").toUtf8();
  for (const QStringList& row : whole.rows) text += (row.join("\t") + "\r\n").toUtf8();
  EXPECT_TRUE(readBytes(file) == text);
}

// Notes of 20,000 characters in 40 columns beside a title, 10,000 rows:
// rows far wider than a page's share of the text budget. Scrolled to the
// end by keys and to a row in the middle by the scroll bar, the list shows
// the rows there, holds the text within its budget, and its reads end.
TEST_F(ShownBrowser, RowsWiderThanAPageOfTheBudgetShowWhereTheListIsScrolled) {
  c.db().executeChecked(
      "WITH RECURSIVE n(i) AS (SELECT 16 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
      "INSERT INTO Profiles (ProfileID, Title, SortTitle) SELECT 'Key_' || i, 'Film ' || i, 'Film ' || i FROM n");
  c.db().executeChecked(
      "UPDATE Profiles SET Notes = ProfileID || ': ' || substr(replace(hex(zeroblob(10000)), '00', 'wide note '), 1, 20000)");
  QStringList notes, beginnings;
  for (int k = 1; k <= 40; ++k) {
    notes << QString("a.Notes AS n%1").arg(k);
    beginnings << "substr(a.Notes, 1, 999)";
  }
  const QString wide = "SELECT " + notes.join(", ") + ", b.Title FROM Profiles a, Profiles b";
  // What the list shows of the row at r: each note's beginning, the title.
  const auto shownAt = [&](int r) {
    return readWhole("SELECT " + beginnings.join(", ") + QString(", b.Title FROM Profiles a, Profiles b LIMIT 1 OFFSET %1").arg(r))
        .rows.at(0);
  };
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  QueryResultView* list = q.listQueryResult();
  QueryResultModel* m = list->result();
  SendTyped(&q, wide);
  ASSERT_EQ(q.windowTitle(), "SQL Queries (10000 records)");
  ASSERT_FALSE(m->holdsWholeResult());
  int reads = 0;
  QObject::connect(m, &QAbstractItemModel::dataChanged, [&] { ++reads; });
  // The rows the list shows now, each as the list shows its cells.
  const auto visibleRows = [&] {
    const int top = list->rowAt(0);
    const int bottom = list->rowAt(list->viewport()->height() - 1);
    return std::make_pair(top, bottom < 0 ? ResultRows(list) - 1 : bottom);
  };
  const auto allShown = [&] {
    const auto [top, bottom] = visibleRows();
    for (int r = top; r <= bottom; ++r)
      if (!m->rowCells(r)) return false;
    return top >= 0;
  };
  const std::function<void()> moves[] = {
      [&] {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
      },
      [&] { list->verticalScrollBar()->setValue(5000); },
  };
  for (const auto& move : moves) {
    move();
    ASSERT_TRUE(QTest::qWaitFor(allShown, 60000)) << "rows " << visibleRows().first << " to " << visibleRows().second;
    const auto [top, bottom] = visibleRows();
    ASSERT_LT(top, bottom);
    for (int r = top; r <= bottom; ++r) {
      const QStringList cells = shownAt(r);
      EXPECT_EQ(ResultCell(list, r, 0), cells[0] + QChar(0x2026)) << r;
      EXPECT_EQ(ResultCell(list, r, 39), cells[39] + QChar(0x2026)) << r;
      EXPECT_EQ(ResultCell(list, r, 40), cells[40]) << r;
    }
    EXPECT_LE(charsHeld(m), m->limits().heldChars);
    // The reads end: a second passes without one while the list stays where it is.
    bool ended = false;
    for (int wait = 0; wait < 20 && !ended; ++wait) {
      reads = 0;
      QTest::qWait(1000);
      ended = reads == 0 && !m->reading();
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(allShown());
    EXPECT_LE(charsHeld(m), m->limits().heldChars);
  }
  EXPECT_EQ(visibleRows().first, 5000);
}

// A print into a PDF file on a full disk: the earlier file stays whole,
// nothing is left beside it, and the failure is said once; with room, the
// print replaces it.
TEST_F(ShownBrowser, APrintToAFileOnAFullDiskKeepsTheEarlierFile) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  SendTyped(&q, "SELECT Title, ProdYear, Released FROM Profiles ORDER BY ProfileID");
  const QString folder = s.dir.path() + "/prints";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString pdf = folder + "/Result.pdf";
  const QByteArray earlier = "%PDF-1.4\n" + QByteArray(20000, 'x') + "\n%%EOF\n";
  ASSERT_TRUE(writeBytes(pdf, earlier));
  QAction* print = q.findChild<QAction*>("mPrint");
  ASSERT_TRUE(print);
  {
    FileSizeLimit full(4096);
    ASSERT_TRUE(full.active());
    p.answer("|").answer(pdf).button(MsgResult::OK);
    print->trigger();
  }
  EXPECT_EQ(readBytes(pdf), earlier);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Result.pdf"});
  int messages = 0;
  for (const PromptRequest& r : p.asked) {
    if (r.kind != PromptRequest::Message) continue;
    ++messages;
    EXPECT_TRUE(r.text.startsWith("Printing failed.")) << r.text.toStdString();
    EXPECT_TRUE(r.text.contains(pdf)) << r.text.toStdString();
  }
  EXPECT_EQ(messages, 1);

  p.asked.clear();
  p.answer("|").answer(pdf);
  print->trigger();
  const QByteArray printed = readBytes(pdf);
  EXPECT_TRUE(printed.startsWith("%PDF"));
  EXPECT_NE(printed, earlier);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Result.pdf"});
  for (const PromptRequest& r : p.asked) EXPECT_NE(r.kind, PromptRequest::Message) << r.text.toStdString();
}

// A statement the database refuses has no result: the list and the caption
// show none, not the result before it as if it were its own.
TEST_F(ShownBrowser, AStatementTheDatabaseRefusesLeavesNoEarlierResultShown) {
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  QueryResultView* list = q.listQueryResult();
  const char* const refused[] = {
      "SELECT Title FROM Profiles WHERE",
      "SELECT Titel FROM Profiles",
      "SELECT Title FROM Profile",
      "UPDATE Profiles SET Notes = 'changed' WHERE Titel = 'Beta'",
  };
  for (const char* statement : refused) {
    SCOPED_TRACE(statement);
    SendTyped(&q, "SELECT Title FROM Profiles WHERE ProfileID = 'Key_2'");
    ASSERT_EQ(q.windowTitle(), q.baseCaption() + " (1 records)");
    ASSERT_EQ(ResultCell(list, 0, 0), "Beta");
    SendTyped(&q, statement);
    EXPECT_NE(q.textError()->toPlainText(), "");
    EXPECT_EQ(q.windowTitle(), q.baseCaption());
    EXPECT_EQ(ResultRows(list), 0);
    EXPECT_EQ(ResultColumns(list), 0);
  }
}
