// Grouped views, saved-query filters, the random title, the SQL query window
// and the tag filter.
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <algorithm>
#include <QToolBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "browser/GroupedViews.h"
#include "browser/SQLQueryWork.h"
#include "browser/TagFilter.h"
#include "browser/frmFilterTags.h"
#include "browser/frmSQLQuery.h"
#include "ResultListCells.h"
#include "shell/ListUtilities.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

namespace {
// The fixture with genres, ratings, localities, studios, audio tracks and tags.
void fillViews(BrowserCollection& c) {
  c.fill();
  auto& db = c.db();
  db.execute("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Drama'), ('Key_2', 'Drama'), "
             "('Key_2', 'Comedy'), ('Key_3', 'Western')");
  db.execute("UPDATE Profiles SET Rating = 'PG' WHERE ProfileID IN ('Key_1', 'Key_2')");
  db.execute("UPDATE Profiles SET Rating = '' WHERE ProfileID = 'Key_10'");
  db.execute("UPDATE Profiles SET Locality = 'Germany' WHERE ProfileID IN ('Key_4', 'Key_6', 'Key_7')");
  db.execute("UPDATE Profiles SET Locality = 'France' WHERE ProfileID = 'Key_5'");
  db.execute("UPDATE Profiles SET Locality = '' WHERE ProfileID = 'Key_14'");
  db.execute("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('Key_2', 'Bob''s Pictures', 'Studio')");
  db.execute("INSERT INTO AudioFormats (ProfileID, OrderPos, Language) VALUES ('Key_1', 1, 'English'), "
             "('Key_1', 2, 'English'), ('Key_2', 1, 'German')");
}

ViewScope ownedTab() {
  ViewScope s;
  s.allTab = false;
  s.type = "Owned";
  return s;
}

QStringList keysOf(const std::vector<CollectionRow>& rows) {
  QStringList k;
  for (const auto& r : rows) k << (r.header ? "[" + r.text + "]" : r.key.section('|', 0, 0));
  return k;
}
}  // namespace

TEST(GroupedViews, GenreRatingAndFlatViews) {
  BrowserCollection c;
  fillViews(c);
  const auto genre = BuildSpecialView("Genre", ownedTab());
  // Every genre of the database has a header, also one no Owned profile carries.
  EXPECT_EQ(keysOf(genre), (QStringList{"[Comedy]", "Key_2", "[Drama]", "Key_1", "Key_2", "[Western]"}));
  for (size_t i = 0; i < genre.size(); ++i) {
    if (genre[i].header) {
      EXPECT_TRUE(genre[i].key.isEmpty());
      EXPECT_EQ(genre[i].tag, "OrderCategory");
    } else {
      EXPECT_EQ(genre[i].key.section('|', 1), QString::number(i + 1));  // its position
      EXPECT_TRUE(genre[i].text.startsWith("    ") && genre[i].text[4] != ' ');
    }
  }

  const auto rating = BuildSpecialView("Rating", ownedTab());
  const QStringList r = keysOf(rating);
  EXPECT_EQ(r.count("[No Rating given]"), 1);
  EXPECT_EQ(r.indexOf("[PG]"), r.size() - 3);
  EXPECT_TRUE(r.mid(1, r.indexOf("[PG]") - 1).contains("Key_10"));  // empty and missing together
  EXPECT_FALSE(r.contains("Key_3"));                                 // another type

  ViewScope all;
  EXPECT_EQ(keysOf(BuildSpecialView("AudioFormat", all, "English")), QStringList{"Key_1"});
  EXPECT_EQ(keysOf(BuildSpecialView("Studio", all, "Bob's Pictures")), QStringList{"Key_2"});
  EXPECT_TRUE(BuildSpecialView("Nothing", all).empty());
}

TEST(GroupedViews, LocalityListsEveryProfileOnce) {
  BrowserCollection c;
  fillViews(c);
  ViewScope all;
  all.nested = true;
  const auto rows = BuildSpecialView("Locality", all);
  QStringList keys = keysOf(rows);
  EXPECT_EQ(keys.count("[No Locality given]"), 1);
  // Every profile once: the child of another locality in its own group, the child of a child too.
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(keys.count(QString("Key_%1").arg(i)), 1) << i;
  // Top (Germany) with its child Side (Germany) under it; its child Inner (France) stands in
  // France, and Inner's child Child (Germany) at the top of Germany.
  const int top = keys.indexOf("Key_4");
  ASSERT_GE(top, 0);
  ASSERT_LT(top + 1, keys.size());
  EXPECT_EQ(keys[top + 1], "Key_7");
  EXPECT_TRUE(rows[size_t(top + 1)].text.startsWith("        "));
  EXPECT_EQ(rows[size_t(keys.indexOf("Key_6"))].text, "    Child");
  EXPECT_LT(keys.indexOf("[France]"), keys.indexOf("Key_5"));
  EXPECT_LT(keys.indexOf("[France]"), keys.indexOf("[Germany]"));
}

TEST(GroupedViews, FilterQueries) {
  struct Case { const char* sql; bool usable; };
  const Case cases[] = {
      {"SELECT p.Title, p.ProfileID, p.ColNo, p.SortTitle, p.OriginalTitle, p.OriginalSortTitle, p.Description FROM Profiles p", true},
      {"SELECT P.TITLE, P.PROFILEID, P.COLNO, P.SORTTITLE, P.ORIGINALTITLE, P.ORIGINALSORTTITLE, P.DESCRIPTION FROM Profiles p", true},
      {"SELECT * FROM Profiles p", false},
      {"SELECT x FROM Profiles p WHERE p.Title <> p.ProfileID AND p.ColNo AND p.SortTitle AND p.OriginalTitle AND p.OriginalSortTitle AND p.Description", false},
      {"SELECT p.Title, p.ProfileID, p.SortTitle, p.OriginalTitle, p.OriginalSortTitle, p.Description FROM Profiles p", false},
      {"p.Title p.ProfileID p.ColNo p.SortTitle p.OriginalTitle p.OriginalSortTitle p.Description", false},
  };
  for (const Case& k : cases) EXPECT_EQ(IsFilterQuery(k.sql), k.usable) << k.sql;

  BrowserSettings s;
  BrowserCollection c;
  fillViews(c);
  BrowserWindow w;
  w.open();
  auto entries = [&] {
    QStringList e;
    for (int i = 0; i < w.ui().comboFilter->count(); ++i) e << w.ui().comboFilter->itemText(i);
    return e;
  };
  EXPECT_EQ(entries(), (QStringList{"Clear Filter", "Filter Profiles by Tags", "Add/Edit Filter"}));
  const QString fields = "p.ProfileID, p.Title, p.ColNo, p.SortTitle, p.OriginalTitle, p.OriginalSortTitle, p.Description, "
                         "p.CustomTitle, p.CustomSortTitle";
  StoreQuery("Dramas", "SELECT " + fields + " FROM Profiles p INNER JOIN Genres g ON g.ProfileID = p.ProfileID "
                       "WHERE g.Genre = 'Drama' ORDER BY p.SortTitle");
  StoreQuery("Wipe", "DELETE " + fields + " FROM Profiles p");
  StoreQuery("NoColNo", "SELECT p.ProfileID, p.Title, p.SortTitle, p.OriginalTitle, p.OriginalSortTitle, "
                        "p.Description FROM Profiles p");
  w.b->UpdateFilters();
  EXPECT_EQ(entries(), (QStringList{"Clear Filter", "Filter Profiles by Tags", "Dramas", "Wipe", "Add/Edit Filter"}));

  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  w.ui().comboFilter->setCurrentText("Dramas");
  w.b->FilterChosen("Dramas");
  EXPECT_EQ(w.keys(), (QStringList{"Key_1|1", "Key_2|2"}));
  EXPECT_EQ(w.ui().labelFilterCount->text(), "Filtered: 2");
  EXPECT_TRUE(p.asked.empty());

  // A writing statement is refused and deletes nothing.
  w.ui().comboFilter->setCurrentText("Wipe");
  w.b->FilterChosen("Wipe");
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].text, "SQL Query is invalid!");
  EXPECT_EQ(c.db().scalar("SELECT COUNT(*) FROM Profiles").toInt(), 15);
  // A query without ColNo is invalid too.
  w.ui().comboFilter->addItem("NoColNo");
  w.ui().comboFilter->setCurrentText("NoColNo");
  w.b->FilterChosen("NoColNo");
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[1].title, "SQL Query invalid!");

  // A grouped view in the window: the first row is a header, so the panes are cleared.
  w.calls.clear();
  w.selectTab("Owned");
  w.trigger("mOrderByGenre");
  EXPECT_TRUE(w.GroupedViewActive);
  EXPECT_TRUE(w.calls.contains("GetProfileInfos  0"));
  // Titles are counted, not rows: Beta under Comedy and Drama counts once.
  EXPECT_EQ(w.ui().labelFilterCount->text(), "Filtered: 2");
  QTreeWidgetItem* header = w.list()->topLevelItem(0);
  EXPECT_TRUE(header->font(0).bold());
  EXPECT_EQ(header->foreground(0).color(), QColor(Qt::red));
  w.b->FilterChosen("Clear Filter");
  EXPECT_FALSE(w.GroupedViewActive);
}

TEST(GroupedViews, UntickingAnOrderKeepsTheSelectedTitle) {
  BrowserSettings s;
  BrowserCollection c;
  fillViews(c);
  BrowserWindow w;
  w.open();
  w.selectTab("Owned");
  w.b->GetMovieNames();
  // Grouped by genre, Beta (Key_2) is listed under Comedy and Drama; the
  // user picks its row under Drama, not the first row of the list.
  w.trigger("mOrderByGenre");
  ASSERT_TRUE(w.GroupedViewActive);
  QTreeWidgetItem* picked = nullptr;
  for (int i = 0; i < w.list()->topLevelItemCount(); ++i)
    if (w.list()->topLevelItem(i)->data(0, Qt::UserRole).toString().startsWith("Key_2|")) picked = w.list()->topLevelItem(i);
  ASSERT_NE(picked, nullptr);
  w.list()->setCurrentItem(picked);
  ASSERT_NE(w.keys().first(), "Key_2");
  w.calls.clear();
  w.trigger("mOrderByGenre");  // unticked: the plain list again
  ASSERT_FALSE(w.GroupedViewActive);
  ASSERT_NE(w.list()->currentItem(), nullptr);
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_2");
  EXPECT_TRUE(w.list()->currentItem()->isSelected());
  EXPECT_EQ(w.list()->selectedItems().size(), 1);
  EXPECT_TRUE(w.calls.contains("GetProfileInfos Key_2 0")) << w.calls.join(";").toStdString();
}

TEST(GroupedViews, RandomTitle) {
  BrowserSettings s;
  BrowserCollection c;
  fillViews(c);
  BrowserWindow w;
  w.open();
  std::vector<double> draws;
  w.b->random = [&] {
    const double r = draws.empty() ? 0.0 : draws.front();
    if (!draws.empty()) draws.erase(draws.begin());
    return r;
  };
  // A grouped view: the draw is among profile rows only (never a header).
  w.trigger("mOrderByGenre");
  draws = {0.0};
  w.calls.clear();
  w.trigger("mSelectRandom");
  EXPECT_TRUE(w.calls.contains("UpdateCredits Key_2")) << w.calls.join(";").toStdString();

  // An empty list changes nothing.
  w.list()->clear();
  w.calls.clear();
  w.trigger("mSelectRandom");
  EXPECT_TRUE(w.calls.isEmpty());

  // TV mode: series, season and episode drawn.
  w.b->ChangeMode(false);
  draws = {0.99, 0.6, 0.0};
  w.trigger("mSelectRandom");
  EXPECT_EQ(CurrentSeriesID, "Key_S1");
  EXPECT_EQ(w.ui().listSeasons->currentRow(), 1);
  ASSERT_TRUE(w.ui().listEpisodes->currentItem());
  EXPECT_EQ(w.ui().listEpisodes->currentItem()->data(0, Qt::UserRole).toString(), "Key_S1201");
  EXPECT_EQ(CurrentID, "Key_S1201");
}

// The toolbar's SQL button and the window follow each other, also when the
// button is toggled without a click (as a screen reader does).
TEST(SQLQueryWindow, ToolbarButtonOpensAndFollowsTheWindow) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  BrowserWindow w;
  w.open();
  auto* button = w.ui().toolMain->findChild<QToolButton*>("SQL");
  ASSERT_TRUE(button);
  button->toggle();
  ASSERT_TRUE(SQLQueryWindow(false));
  EXPECT_TRUE(SQLQueryWindow(false)->isVisible());
  SQLQueryWindow(false)->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(SQLQueryWindow(false));
  button->click();
  ASSERT_TRUE(SQLQueryWindow(false));
  button->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(SQLQueryWindow(false));
  EXPECT_FALSE(button->isChecked());
}

TEST(SQLQueryWindow, TablesQueriesAndResults) {
  BrowserSettings s;
  BrowserCollection c;
  fillViews(c);
  BrowserWindow w;
  w.open();
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  frmSQLQuery q(&w);
  // The table list: no SQLite tables, type marks, columns Field1..FieldN.
  auto* result = q.listQueryResult();
  QStringList tables;
  for (int i = 0; i < ResultRows(result); ++i) tables << ResultCell(result, i, 0);
  EXPECT_TRUE(tables.contains("Profiles"));
  for (const QString& t : tables) EXPECT_FALSE(t.startsWith("sqlite_")) << t.toStdString();
  EXPECT_EQ(ResultCaption(result, 0), "Tables");
  EXPECT_EQ(ResultCaption(result, 1), "Field1");
  QStringList marks;
  for (int i = 0; i < ResultRows(result); ++i)
    for (int col = 1; col < ResultColumns(result); ++col) marks << ResultCell(result, i, col);
  for (const char* m : {" [int]", " [bool]", " [date]", " [double]"})
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [m](const QString& s) { return s.endsWith(m); })) << m;
  EXPECT_TRUE(q.textError()->toPlainText().startsWith("Usage:"));

  q.textQuery()->setPlainText("SELECT ProfileID, Title, ProdYear FROM Profiles WHERE ColType = 'Owned' ORDER BY Title");
  q.SendQuery();
  EXPECT_EQ(ResultColumns(result), 3);
  EXPECT_EQ(q.windowTitle(), "SQL Queries (6 records)");
  const int yearType = result->model()->headerData(2, Qt::Horizontal, NodeTagRole).toInt();
  EXPECT_TRUE(yearType == DaoType::dbInteger || yearType == DaoType::dbLong) << yearType;
  // Every column of "SELECT *" starts as wide as its caption and its cells (a long one up to two thirds of the list).
  q.resize(900, 600);
  q.show();
  q.textQuery()->setPlainText("SELECT * FROM Profiles ORDER BY Title");
  q.SendQuery();
  ASSERT_GT(ResultColumns(result), 10);
  QStringList faults = LayoutFaults(&q);
  for (int col = 0; col < ResultColumns(result); ++col) {
    const QString caption = ResultCaption(result, col);
    EXPECT_GE(result->columnWidth(col), result->horizontalHeader()->fontMetrics().horizontalAdvance(caption))
        << caption.toStdString();
    // Cells in their whole width (the list scrolls sideways to them).
    result->scrollTo(result->model()->index(0, 0), QAbstractItemView::EnsureVisible);
    result->horizontalScrollBar()->setValue(result->horizontalHeader()->sectionPosition(col));
    faults << CutCells(result, col);
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
  q.textQuery()->setPlainText("SELECT ProfileID, Title, ProdYear FROM Profiles WHERE ColType = 'Owned' ORDER BY Title");
  q.SendQuery();
  // A DELETE runs and leaves the result as it was.
  q.textQuery()->setPlainText("DELETE FROM Profiles WHERE ProfileID = 'Key_15'");
  q.SendQuery();
  EXPECT_EQ(c.db().scalar("SELECT COUNT(*) FROM Profiles").toInt(), 14);
  EXPECT_EQ(ResultRows(result), 6);
  EXPECT_EQ(q.windowTitle(), "SQL Queries");
  // An UPDATE containing "select" fails and changes nothing.
  q.textQuery()->setPlainText("UPDATE Profiles SET Title = 'x' WHERE ProfileID IN (SELECT ProfileID FROM Profiles)");
  q.SendQuery();
  EXPECT_FALSE(q.textError()->toPlainText().isEmpty());
  EXPECT_EQ(c.db().scalar("SELECT COUNT(*) FROM Profiles WHERE Title = 'x'").toInt(), 0);
  // A row that starts with "Key_" shows that profile.
  q.textQuery()->setPlainText("SELECT ProfileID FROM Profiles WHERE ProfileID = 'Key_2'");
  q.SendQuery();
  ASSERT_NE(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_2");
  QTest::mouseClick(result->viewport(), Qt::LeftButton, {}, result->visualRect(result->model()->index(0, 0)).center());
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_2");

  // Saving under an existing name in other letter case asks and replaces.
  StoreQuery("Mine", "SELECT 1");
  q.UpdateQueryList();
  q.textQuery()->setPlainText("SELECT 2");
  p.answer("MINE").button(MsgResult::Yes);
  q.SaveQuery();
  EXPECT_EQ(p.asked.back().title, "Name exists");
  EXPECT_EQ(c.db().scalar("SELECT COUNT(*) FROM SQLQueries").toInt(), 1);
  EXPECT_EQ(c.db().scalar("SELECT SQLStatement FROM SQLQueries WHERE Name = 'Mine'").toString(), "SELECT 2");
}

TEST(SQLQueryWindow, EachResultRowIsOneTextLineHigh) {
  BrowserSettings s;
  BrowserCollection c;
  fillViews(c);
  // A long overview of many lines first: it set every row's height.
  QStringList lines;
  for (int i = 1; i <= 30; ++i) lines << QString("Line %1 of the overview").arg(i);
  c.db().executeChecked("UPDATE Profiles SET Overview = ? WHERE ProfileID = 'Key_1'", {lines.join("\r\n")});
  BrowserWindow w;
  w.open();
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  q.textQuery()->setPlainText("SELECT ProfileID, Overview FROM Profiles ORDER BY ProfileID");
  q.SendQuery();
  auto* result = q.listQueryResult();
  ASSERT_GT(ResultRows(result), 5);
  ASSERT_EQ(ResultCell(result, 0, 0), "Key_1");
  const int line = result->fontMetrics().height();
  for (int i = 0; i < ResultRows(result); ++i)
    EXPECT_LT(result->visualRect(result->model()->index(i, 1)).height(), 2 * line) << i;
  // The cell keeps the whole value (tool tip, copy, saved result).
  EXPECT_EQ(ResultCell(result, 0, 1), lines.join("\r\n"));
  EXPECT_EQ(result->model()->index(0, 1).data(Qt::ToolTipRole).toString(), lines.join("\r\n"));
}

TEST(SQLQueryWindow, SaveAndPrintResult) {
  BrowserSettings s;
  BrowserCollection c;
  fillViews(c);
  BrowserWindow w;
  w.open();
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  frmSQLQuery q(&w);
  q.textQuery()->setPlainText("SELECT Title, ProdYear FROM Profiles WHERE ProfileID IN ('Key_1', 'Key_2') ORDER BY Title");
  q.SendQuery();
  const QString file = s.dir.path() + "/Result.txt";
  p.answer(file).answer("tab");
  q.SaveResult();
  EXPECT_EQ(readBytes(file), QByteArray("Title\tProdYear\r\nAlpha\t1979\r\nBeta\t1995\r\n"));
  // Cancel in the divider prompt leaves the file as it was.
  p.answer(file).cancel();
  q.SaveResult();
  EXPECT_EQ(readBytes(file), QByteArray("Title\tProdYear\r\nAlpha\t1979\r\nBeta\t1995\r\n"));
  // A place that cannot be written: a clear message, nothing written.
  p.asked.clear();
  p.answer(s.dir.path() + "/missing/folder/Result.txt").answer("|");
  q.SaveResult();
  ASSERT_EQ(p.asked.size(), 3u);
  EXPECT_EQ(p.asked[2].kind, PromptRequest::Message);

  const QString pdf = s.dir.path() + "/print.pdf";
  p.answer("|").answer(pdf);
  q.PrintResult();
  EXPECT_TRUE(readBytes(pdf).startsWith("%PDF"));
  EXPECT_GT(readBytes(pdf).size(), 1000);
  const QString none = s.dir.path() + "/none.pdf";
  p.cancel();
  q.PrintResult();
  EXPECT_FALSE(QFile::exists(none));
}

TEST(TagFilter, TreeAndModes) {
  BrowserCollection c;
  c.fill();
  auto& db = c.db();
  db.execute("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES "
             "('Key_1', 'Action', 'Genre/Action'), ('Key_2', 'Drama', 'Genre/Drama'), ('Key_3', 'Misc', 'Misc')");
  const auto nodes = BuildTagNodes();
  QStringList keys, tags;
  for (const TagNode& n : nodes) keys << n.key, tags << n.tag;
  EXPECT_EQ(keys, (QStringList{"tGenre", "tGenre/Action", "tGenre/Drama", "tMisc"}));
  EXPECT_EQ(tags[0], "Genre/Action");
  EXPECT_EQ(nodes[1].parentKey, "tGenre");

  // Profiles tagged A, B, both and none.
  BrowserCollection d;
  d.profile("Key_A", "Only A", "Owned");
  d.profile("Key_B", "Only B", "Owned");
  d.profile("Key_AB", "Both", "Owned");
  d.profile("Key_N", "None", "Owned");
  d.db().execute("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_A', 'A', 'A'), "
                 "('Key_B', 'B', 'B '), ('Key_AB', 'A', 'A'), ('Key_AB', 'B', 'B')");
  struct Case { TagMode mode; QStringList checked; QStringList listed; };
  const Case cases[] = {
      {TagMode::And, {"A", "B"}, {"Key_AB"}},
      {TagMode::Or, {"A", "B"}, {"Key_AB", "Key_A", "Key_B"}},
      {TagMode::Not, {"A", "B"}, {"Key_N"}},
      {TagMode::And, {}, {"Key_AB", "Key_N", "Key_A", "Key_B"}},
      {TagMode::And, {"A", "A"}, {"Key_AB", "Key_A"}},  // a tag checked twice counts once
  };
  for (const Case& k : cases) {
    const auto rows = TagFilterRows(k.checked, k.mode, false, ViewScope());
    EXPECT_EQ(keysOf(rows), k.listed) << int(k.mode) << k.checked.join(",").toStdString();
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].key.section('|', 1), QString::number(i + 1));
  }
}

TEST(TagFilter, WindowFillsTheList) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  c.db().execute("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES "
                 "('Key_1', 'Action', 'Genre/Action'), ('Key_2', 'Drama', 'Genre/Drama'), ('Key_2', 'Misc', 'Misc')");
  BrowserWindow w;
  w.open();
  frmFilterTags* f = w.b->tagFilter(true);
  QTreeWidget* tree = f->treeTags();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* genre = tree->topLevelItem(0);
  EXPECT_TRUE(genre->isExpanded());
  genre->child(1)->setCheckState(0, Qt::Checked);  // Drama
  EXPECT_EQ(w.keys(), QStringList{"Key_2|1"});
  EXPECT_EQ(w.ui().labelFilterCount->text(), "Filtered: 1");
  f->checkNOT()->click();
  EXPECT_FALSE(f->opAND()->isEnabled());
  EXPECT_EQ(w.list()->topLevelItemCount(), 14);
  f->close();
}

TEST_F(ShownBrowser, TheFilterBoxTellsWhetherTheListIsFilteredWhenTheTagWindowCloses) {
  c.db().execute("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_2', 'Drama', 'Genre/Drama')");
  QComboBox* combo = w.ui().comboFilter;
  ASSERT_EQ(combo->currentText(), "Clear Filter");
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);  // the user picks "Filter Profiles by Tags"
  frmFilterTags* f = TagFilterWindow(false);
  ASSERT_TRUE(f && f->isVisible());
  EXPECT_EQ(combo->currentText(), "Filter Profiles by Tags");
  f->close();  // nothing ticked: the list is not filtered
  EXPECT_EQ(combo->currentText(), "Clear Filter");

  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  f = TagFilterWindow(false);
  ASSERT_TRUE(f);
  f->treeTags()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
  ASSERT_EQ(w.keys(), QStringList{"Key_2|1"});
  f->close();
  EXPECT_EQ(combo->currentText(), "Filter Profiles by Tags");
  // Back to the plain list through the box: it says so.
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(w.list()->topLevelItemCount(), w.keys().size());
  EXPECT_EQ(combo->currentText(), "Clear Filter");
  EXPECT_FALSE(w.keys().contains("Key_2|1"));
}

TEST_F(ShownBrowser, SavedQueriesInDictionaryOrderAndWritesAskFirst) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  for (const char* name : {"zeta", "Ärger", "beta", "Alpha", "Arges"}) StoreQuery(name, "SELECT 1");
  StoreQuery("Wipe", "DELETE FROM Profiles WHERE ProfileID = 'Key_14'");
  frmSQLQuery q(&w);
  q.show();
  auto* names = q.findChild<QListWidget*>("listQueries");
  ASSERT_TRUE(names);
  QStringList shown;
  for (int i = 0; i < names->count(); ++i) shown << names->item(i)->text();
  EXPECT_EQ(shown, (QStringList{"Alpha", "Ärger", "Arges", "beta", "Wipe", "zeta"}));

  // A typed statement that writes runs as typed, and the collection list follows it.
  ASSERT_TRUE(w.row("Key_15"));
  q.textQuery()->setPlainText("DELETE FROM Profiles WHERE ProfileID = 'Key_15'");
  const size_t before = p.asked.size();
  q.SendQuery();
  EXPECT_EQ(p.asked.size(), before);
  EXPECT_FALSE(w.row("Key_15"));

  // A saved one that writes asks first, naming the statement; No runs nothing.
  QListWidgetItem* wipe = names->findItems("Wipe", Qt::MatchExactly).value(0);
  ASSERT_TRUE(wipe);
  const QPoint at = names->visualItemRect(wipe).center();
  p.button(MsgResult::No);
  QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(p.asked.size(), before + 1);
  EXPECT_TRUE(p.asked.back().text.contains("DELETE FROM Profiles WHERE ProfileID = 'Key_14'"));
  EXPECT_EQ(c.db().scalar("SELECT COUNT(*) FROM Profiles WHERE ProfileID = 'Key_14'").toInt(), 1);
  p.button(MsgResult::Yes);
  QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(c.db().scalar("SELECT COUNT(*) FROM Profiles WHERE ProfileID = 'Key_14'").toInt(), 0);
  EXPECT_FALSE(w.row("Key_14"));
  // A saved query that reads runs without a question.
  QListWidgetItem* alpha = names->findItems("Alpha", Qt::MatchExactly).value(0);
  const size_t asked = p.asked.size();
  QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(alpha).center());
  QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(alpha).center());
  EXPECT_EQ(p.asked.size(), asked);
}
