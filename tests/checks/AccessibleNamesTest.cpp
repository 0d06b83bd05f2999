// The check that a screen reader can name what it reads must find every kind
// of unnamed control it claims to (a check that always passed would let every
// window pass), and must take a name from wherever Qt and the program give
// one: the control's own name, a label that names it, the frame it is in.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

#include "shell/ShellWidgets.h"
#include "support/AccessibleNames.h"

namespace {
template <class W>
W* control(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}
}  // namespace

TEST(AccessibleNames, EveryKindOfUnnamedControlIsFoundAndANamedOneIsNot) {
  struct Case {
    const char* fault;                                       // "" for a control that reads with a name
    std::function<void(QWidget* window)> add;
  } cases[] = {
      {"list: list", [](QWidget* w) { control<QListWidget>(w, "list"); }},
      {"tree: tree", [](QWidget* w) {
         auto* tree = control<QTreeWidget>(w, "tree");
         tree->setHeaderHidden(true);
         tree->setHeaderLabels({"Rows"});
         tree->addTopLevelItem(new QTreeWidgetItem({"row"}));
       }},
      {"table: table", [](QWidget* w) { control<QTableWidget>(w, "table"); }},
      {"combo box: combo", [](QWidget* w) { control<QComboBox>(w, "combo"); }},
      {"value box: date", [](QWidget* w) { control<QDateEdit>(w, "date"); }},
      {"text box: text", [](QWidget* w) { control<QPlainTextEdit>(w, "text"); }},
      {"text box: edit", [](QWidget* w) { control<QLineEdit>(w, "edit"); }},
      {"tab strip: tabs", [](QWidget* w) { control<QTabBar>(w, "tabs")->addTab("One"); }},
      {"progress bar: bar", [](QWidget* w) { control<QProgressBar>(w, "bar"); }},
      // A combo box that reads its shown text alone says what is chosen, not what it is.
      {"combo box read by its value only: combo", [](QWidget* w) { control<QComboBox>(w, "combo")->addItem("Watched"); }},
      {"combo box read by its value only: combo", [](QWidget* w) {
         auto* box = control<QComboBox>(w, "combo");
         box->setEditable(true);
         box->setEditText("Watched");
       }},
      {"", [](QWidget* w) {
         auto* box = control<QComboBox>(w, "combo");
         box->setEditable(true);
         box->setEditText("Watched");
         box->setAccessibleName("Event Type");
       }},
      {"", [](QWidget* w) { control<QProgressBar>(w, "bar")->setAccessibleName("Progress"); }},
      // Named: by itself, by its label, by its frame; a list's rows are not read as controls.
      {"", [](QWidget* w) { control<QListWidget>(w, "list")->setAccessibleName("Genres"); }},
      {"", [](QWidget* w) {
         auto* label = new QLabel("&Title", w);
         label->setBuddy(control<QLineEdit>(w, "edit"));
       }},
      {"", [](QWidget* w) { control<QLineEdit>(new QGroupBox("Price", w), "edit"); }},
      {"", [](QWidget* w) { control<QListWidget>(new QGroupBox("Genres", w), "list")->addItem("Drama"); }},
      {"", [](QWidget* w) {
         auto* label = new QLabel("Saved Queries", w);
         label->setBuddy(control<QListWidget>(w, "list"));
       }},
      {"", [](QWidget* w) { control<TabStrip>(w, "strip")->setAccessibleName("Pages"); }},
      // What is not shown is not read.
      {"", [](QWidget* w) { control<QListWidget>(w, "list")->hide(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    QWidget window;
    window.setObjectName("window");
    ExemptFromAccessibleNameCheck(&window);
    window.setAccessibleName("A window");
    window.resize(300, 200);
    c.add(&window);
    window.show();
    EXPECT_EQ(UnnamedControls(&window), c.fault[0] ? QStringList{c.fault} : QStringList());
  }
}

// A shown column header reads each section as it shows it and in the order it
// shows them; a section that reads a bare number has no caption, shown or not.
TEST(AccessibleNames, HeadersThatReadANumberOrOtherwiseThanShownAreFound) {
  const auto tree = [](QWidget* w, const QStringList& labels) {
    auto* t = control<QTreeWidget>(w, "tree");
    t->setAccessibleName("Fields");
    t->setColumnCount(2);
    if (!labels.isEmpty()) t->setHeaderLabels(labels);
    t->addTopLevelItem(new QTreeWidgetItem({"a", "b"}));
    return t;
  };
  struct Case {
    const char* what;
    QStringList faults;
    std::function<void(QWidget* window)> add;
  } cases[] = {
      {"no captions", {"header read as a bare number (1, 2): tree"}, [&](QWidget* w) { tree(w, {}); }},
      {"one caption missing", {"header read as a bare number (2): tree"}, [&](QWidget* w) { tree(w, {"Name"}); }},
      {"moved section",
       {"header read as \"Value, Name\" while it shows \"Name, Value\": tree"},
       [&](QWidget* w) { tree(w, {"Value", "Name"})->header()->moveSection(1, 0); }},
      {"a hidden section is not read", {}, [&](QWidget* w) {
         QTreeWidget* t = tree(w, {"Name", "Value", "Sort"});
         t->setColumnCount(3);
         t->setColumnHidden(2, true);
       }},
      {"captions in the shown order", {}, [&](QWidget* w) { tree(w, {"Name", "Value"}); }},
      // Qt reads a hidden header too: a column nobody captioned reads with the tree's name.
      {"hidden header without captions", {}, [&](QWidget* w) { tree(w, {})->setHeaderHidden(true); }},
      {"hidden header with a number", {"hidden header read as a bare number (2): tree"},
       [&](QWidget* w) { tree(w, {"2", "Value"})->setHeaderHidden(true); }},
      {"table without captions", {"header read as a bare number (1, 2): table"}, [](QWidget* w) {
         auto* t = new QTableWidget(1, 2, w);
         t->setObjectName("table");
         t->setAccessibleName("Rows");
       }},
      {"table with captions", {}, [](QWidget* w) {
         auto* t = new QTableWidget(1, 2, w);
         t->setObjectName("table");
         t->setAccessibleName("Rows");
         t->setHorizontalHeaderLabels({"Name", "Value"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    ExemptFromAccessibleNameCheck(&window);
    window.setAccessibleName("A window");
    window.resize(300, 200);
    c.add(&window);
    window.show();
    EXPECT_EQ(UnnamedControls(&window), c.faults);
  }
}

TEST(AccessibleNames, AMenuWithoutATitleOrNameIsFound) {
  QMenu menu;
  ExemptFromAccessibleNameCheck(&menu);
  menu.setObjectName("mTools");
  menu.addAction("Copy");
  menu.popup(QPoint(10, 10));
  EXPECT_EQ(UnnamedControls(&menu), QStringList{"menu: mTools"});
  menu.setAccessibleName("List Tools");
  EXPECT_EQ(UnnamedControls(&menu), QStringList());
  menu.hide();
}
