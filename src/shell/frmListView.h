#pragma once
// The list window: one resizable, modeless window with a report list that its
// callers fill and show (the overdue loans, the appearances of a person, the
// credits already used in a series, ...). A click on a row shows what the row
// names, by the tags the caller set:
//   row tag "Credit"            the row's text (a name) and its first sub-item
//                               (the role) go to the open credit editor;
//   third sub-item tag "Movie"  the row's tag holds a ProfileID: shown in the
//                               main window;
//   third sub-item tag "Episode" the second sub-item's key holds an EpisodeID:
//                               shown in the web pane and the profile window.
// Sub-item j is column j; tags and keys are the item data roles NodeTagRole
// and NodeKeyRole (ListUtilities.h) of that column. The window keeps its place
// in [ListViewWindow] and its grid lines in [GridLines] "MultiList".
#include <QPointer>
#include <QWidget>
#include <functional>

#include "shell/ShellWidgets.h"

class QAction;
class QMenu;

class frmListView : public QWidget {
  Q_OBJECT
 public:
  explicit frmListView(QWidget* owner = nullptr);

  ReportList* MultiList() const { return list_; }
  QMenu* mListTools() const { return tools_; }
  QAction* mToggleGridlines() const { return toggleGrid_; }
  QAction* mCopyToClipboard() const { return copy_; }

  // Titles the window, shows it modeless (raised when it is open already) and
  // gives every column the same share of the list's width.
  void Present(const QString& caption);
  // Every column: the list's width x 0.98 / the number of columns.
  void FitColumns();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void RowClicked(class QTreeWidgetItem* row);
  void HeaderClicked(int column);
  void CopyToClipboard();

  ReportList* list_ = nullptr;
  QMenu* tools_;
  QAction* toggleGrid_;
  QAction* copy_;
  Qt::SortOrder order_ = Qt::AscendingOrder;
};

// The one list window: created on demand, owned by the main window's widget,
// released when the user closes it. With create false, nullptr while it is
// not loaded.
frmListView* ListViewWindow(bool create = true);

// What a click or a key in the list window hands to windows above the shell;
// each is empty until the window that serves it is built.
struct ListViewActions {
  // The credit editor's AddCreditToList (name, role); only while it is open.
  std::function<void(const QString& name, const QString& role)> addCredit;
  // Shows an episode in the web pane (and in the profile window when it is open).
  std::function<void(const QString& episodeId)> showEpisode;
  // Ctrl+C and "Copy to clipboard": the clipboard export of a report list.
  std::function<void(QTreeWidget* list)> copyList;
};
ListViewActions& listViewActions();
