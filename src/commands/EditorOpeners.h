#pragma once
// The main window's editor openers: the Edit menu's and the popups' items
// that open an editor on the selected record. A guard decides from the
// selection whether the editor opens, on which record, or what the user is
// told instead; the window itself comes through the main window's opener
// hooks (a bare frame without the editors has none).
#include <QString>
#include <QStringList>

class frmMain;
class QTreeWidget;

// A list's selected row as the guards read it.
struct SelectedRow {
  bool selected = false;
  QString key;   // the row's key ("ProfileID|group" in grouped views)
  QString text;  // the shown text of its first column
  QString tag;   // "OrderCategory" for a group header row

  bool isGroupHeader() const { return tag == QLatin1String("OrderCategory"); }
  // The profile of a collection-list row: its key cut before the first "|".
  QString profileId() const { return key.section(u'|', 0, 0); }
};
SelectedRow SelectedRowOf(const QTreeWidget* list);

struct OpenerFacts {
  SelectedRow profileRow;  // collection list
  SelectedRow episodeRow;  // episode list
  QString currentId;       // the shown record
  QString currentSeriesId;
};

struct OpenerStep {
  enum Kind { Open, Nothing, Refuse } kind = Nothing;
  QString id;       // Open: the record the window opens on ("" for the table editors)
  QString message;  // Refuse: what the user is told (English), with its title
  QString title;
};

// The items that open editors, in menu order.
const QStringList& OpenerItems();
// What the item does with these facts. The profile's ID is the row's key
// cut before its first "|".
OpenerStep GuardOpener(const QString& item, const OpenerFacts& facts);

// Runs the item's opener on w: the guard, then the window's hook. An editor
// not attached (a bare frame) says so and changes nothing; one that fails to open, or
// leaves the main window disabled without a window to show, enables the main
// window again and says why.
void RunOpener(frmMain& w, const QString& item);

// "<caption> is not available yet." (caption: English, "..." dropped).
void SayNotAvailableYet(const QString& caption);
