#pragma once
// The main window's menu tree as a table: every item's name, the menu that
// holds it, its English design caption and whether the caption pass
// (TranslateMainWindow) re-captions it. The design captions are the keys of
// the translation table.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QMainWindow;
class QWidget;

namespace MenuFlag {
enum : unsigned {
  Passed = 1,     // re-captioned by TranslateMainWindow
  Hidden = 2,     // not visible at design time (popup holders, hidden entries)
  Checkable = 4,  // carries a check mark
};
}

struct MenuCaption {
  const char* name;     // object name; empty for a separator
  const char* parent;   // object name of the holding menu; empty for the menu bar
  const char* caption;  // design caption; "-" for a separator
  unsigned flags;
};

// The menu tree in display order: a menu precedes its items.
const std::vector<MenuCaption>& MainMenuTable();
// Builds the menu bar of w from the table: every entry with children becomes a
// QMenu, every entry a QAction; both carry the entry's name as object name.
void BuildMainMenus(QMainWindow* w);

// One caption outside the menus that the pass re-captions: a frame's title, a
// check box's caption or a text box's text, found by object name; for any
// other control (a list, a tab strip, a popup menu) the name a screen reader
// reads.
struct PaneCaption {
  const char* name;
  const char* design;
  bool recordText;  // holds the shown record's text; passes only while it shows the design text
};
const std::vector<PaneCaption>& MainPaneCaptions();

// (text, reverse) -> shown text: forward into the user's texts, or back to
// the design text.
using CaptionTranslator = std::function<QString(const QString& text, bool reverse)>;

// Passes every re-captioned text of the main window through t and writes the
// result back: the menu items marked Passed, then the pane captions. The
// title and original title of the shown record are left alone: those two text
// boxes pass only while they hold their design texts "Title" and "OTitle".
void TranslateMainWindow(QWidget* mainWindow, bool reverse, const CaptionTranslator& t);
