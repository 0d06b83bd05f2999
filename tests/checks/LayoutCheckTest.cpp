// The layout check must find what a user would see as broken: two controls
// on top of each other, a control cut off by the window's edge or by the
// frame that holds it. A checker that always passed would let every window
// test pass, so it is given faulty windows here.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>
#include <QWidget>
#include <memory>

#include "support/LayoutCheck.h"

namespace {

template <class W>
W* placed(QWidget* parent, const char* name, QRect geometry) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(geometry);
  return w;
}

// A window of 300 x 200 with a list, a frame holding two buttons, and an
// edit below: sound as placed.
std::unique_ptr<QWidget> soundWindow() {
  auto window = std::make_unique<QWidget>();
  window->setObjectName("window");
  window->resize(300, 200);
  placed<QListWidget>(window.get(), "list", {10, 10, 140, 150});
  auto* frame = placed<QGroupBox>(window.get(), "frame", {160, 10, 130, 100});
  placed<QPushButton>(frame, "cbOne", {10, 20, 110, 30});
  placed<QPushButton>(frame, "cbTwo", {10, 60, 110, 30});
  placed<QLineEdit>(window.get(), "edit", {160, 120, 130, 25});
  // Named as a screen reader reads them (the shared check of shown windows).
  window->findChild<QWidget*>("list")->setAccessibleName("Items");
  window->findChild<QWidget*>("edit")->setAccessibleName("Text");
  return window;
}

TEST(LayoutCheck, ASoundWindowHasNoFaults) {
  auto window = soundWindow();
  window->show();
  EXPECT_EQ(LayoutFaults(window.get()), QStringList());
}

struct FaultCase {
  const char* what;
  const char* control;
  QRect geometry;
  QString fault;
};

class LayoutCheckFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LayoutCheckFaults, AreFoundAndNamed) {
  auto window = soundWindow();
  window->show();
  window->findChild<QWidget*>(QString::fromLatin1(GetParam().control))->setGeometry(GetParam().geometry);
  EXPECT_EQ(LayoutFaults(window.get()), QStringList{GetParam().fault}) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutCheckFaults,
    ::testing::Values(FaultCase{"two controls overlap", "edit", {100, 120, 130, 25}, "overlap: list and edit"},
                      FaultCase{"a control overlaps a frame", "edit", {160, 100, 130, 25}, "overlap: frame and edit"},
                      FaultCase{"two buttons in a frame overlap", "cbTwo", {10, 40, 110, 30}, "overlap: cbOne and cbTwo"},
                      FaultCase{"cut off by the window's right edge", "edit", {200, 120, 130, 25},
                                "leaves the window: edit"},
                      FaultCase{"cut off by the window's bottom edge", "list", {10, 10, 140, 195},
                                "leaves the window: list"},
                      FaultCase{"cut off by its frame", "cbTwo", {10, 80, 110, 30}, "leaves frame: cbTwo"}));

// Both faults of one window are found, also when the window is made smaller
// than its controls need.
TEST(LayoutCheck, OverlapAndCutOffAreFoundTogetherAndAtTheSmallestSize) {
  auto window = soundWindow();
  window->findChild<QWidget*>("edit")->setGeometry(100, 120, 250, 25);
  window->show();
  const QStringList faults = LayoutFaults(window.get());
  EXPECT_TRUE(faults.contains("overlap: list and edit")) << faults.join('\n').toStdString();
  EXPECT_TRUE(faults.contains("leaves the window: edit")) << faults.join('\n').toStdString();

  auto shrinking = soundWindow();
  shrinking->setMinimumSize(150, 100);
  const QStringList small = LayoutFaultsAtDefaultAndSmallest(shrinking.get());
  EXPECT_TRUE(small.contains("150x100: leaves the window: list")) << small.join('\n').toStdString();
  EXPECT_TRUE(small.contains("150x100: leaves the window: edit")) << small.join('\n').toStdString();
  EXPECT_FALSE(small.join('\n').contains("300x200")) << small.join('\n').toStdString();
  EXPECT_EQ(shrinking->size(), QSize(300, 200));
}

// A tab narrower than its caption shows it cut short: a tab bar that may not
// scroll squeezes its tabs when it is made narrower than they need.
TEST(LayoutCheck, ATabTooNarrowForItsCaptionIsFound) {
  QWidget window;
  window.setObjectName("window");
  window.resize(400, 100);
  auto* bar = placed<QTabBar>(&window, "tabs", {0, 0, 400, 30});
  bar->setAccessibleName("Pages");
  bar->setUsesScrollButtons(false);
  bar->setElideMode(Qt::ElideRight);
  for (const char* caption : {"Cast/Crew", "Details", "Audio && Video"}) bar->addTab(QString::fromLatin1(caption));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(LayoutFaults(&window), QStringList());
  bar->setGeometry(0, 0, 90, 30);
  QApplication::processEvents();
  EXPECT_EQ(LayoutFaults(&window), (QStringList{"cut caption: tabs \"Cast/Crew\"", "cut caption: tabs \"Details\"",
                                                 "cut caption: tabs \"Audio & Video\""}));
}

// A cell is cut when its column is narrower than its text, or when the list
// shows only part of the column; each text is named once. Report lists and
// table views alike.
TEST(LayoutCheck, CellsTooNarrowForTheirTextAreFound) {
  const char* const numbers[] = {"7", "12115", "12115", "3"};
  QTreeWidget tree;
  tree.setHeaderLabels({"Title", "#"});
  tree.header()->setStretchLastSection(false);
  for (const char* number : numbers) tree.addTopLevelItem(new QTreeWidgetItem({"Heat", number}));
  QTableWidget table(4, 2);
  table.setHorizontalHeaderLabels({"Title", "#"});
  table.horizontalHeader()->setStretchLastSection(false);
  for (int row = 0; row < 4; ++row) {
    table.setItem(row, 0, new QTableWidgetItem("Heat"));
    table.setItem(row, 1, new QTableWidgetItem(numbers[row]));
  }
  struct Kind {
    const char* name;
    QAbstractItemView* list;
    std::function<QStringList(int)> cut;
  };
  const Kind kinds[] = {
      {"report list", &tree, [&](int column) { return CutCells(&tree, column); }},
      {"table view", &table, [&](int column) { return CutCells(&table, column); }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    QAbstractItemView* list = k.list;
    list->setObjectName("listSeries");
    list->setAccessibleName("Series");
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->resize(300, 200);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    const auto setWidth = [list](int column, int width) {
      if (auto* t = qobject_cast<QTreeView*>(list)) t->setColumnWidth(column, width);
      else static_cast<QTableView*>(list)->setColumnWidth(column, width);
    };
    const int number = list->fontMetrics().horizontalAdvance("12115");
    setWidth(0, 150);
    setWidth(1, number + 20);
    EXPECT_EQ(k.cut(1), QStringList());
    setWidth(1, number / 2);
    EXPECT_EQ(k.cut(1), QStringList{"cut cell: listSeries # \"12115\""});
    // Wide enough, but partly beyond the list's right edge.
    setWidth(1, number + 20);
    setWidth(0, list->viewport()->width() - number / 2);
    EXPECT_EQ(k.cut(1), QStringList{"cut cell: listSeries # \"12115\""});
    EXPECT_EQ(k.cut(2), QStringList{"no such column"});
    list->hide();
  }
}

// Hidden controls and controls of no size are not seen.
TEST(LayoutCheck, HiddenControlsAreNotSeen) {
  auto window = soundWindow();
  placed<QLabel>(window.get(), "hidden", {10, 10, 100, 20})->hide();
  placed<QLabel>(window.get(), "empty", {10, 10, 0, 0});
  window->show();
  EXPECT_EQ(LayoutFaults(window.get()), QStringList());
}

}  // namespace
