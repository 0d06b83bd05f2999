/*
 * Keeps one reusable list window that other code fills with rows and shows under a caption. Clicks
 * are acted on through data stored in the row's columns, and the work itself goes to the main
 * window or to functions in a shared set of actions, which are tested before use because they may
 * be unset. An event filter on the list and its viewport adds copying, a tools menu and focus
 * under the mouse. Place, size and grid lines are read from the settings when the window is made
 * and written back when it closes.
 */
#include "shell/frmListView.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/ValueHelpers.h"
#include "shell/ListUtilities.h"
#include "shell/ShellText.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

namespace {
const QString kListViewSection = QStringLiteral("ListViewWindow");


// The guarded pointer becomes null when the window is deleted on closing, so the next request
// makes a new window instead of using a dead one.
QPointer<frmListView>& listWindow() {
  static QPointer<frmListView> w;
  return w;
}
}  // namespace

ListViewActions& listViewActions() {
  static ListViewActions a;
  return a;
}

// With create false the result is null when no window is open, so callers must test it.
frmListView* ListViewWindow(bool create) {
  QPointer<frmListView>& w = listWindow();
  if (!w && create) {
    w = new frmListView(mainWindow().widget());
    w->setAttribute(Qt::WA_DeleteOnClose);
  }
  return w.data();
}

frmListView::frmListView(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("frmListView"));
  setWindowTitle(QStringLiteral("ListView"));
  list_ = new ReportList(this);
  list_->setObjectName(QStringLiteral("MultiList"));
  // The list reads with the window's caption (what it lists), which follows it.
  list_->setAccessibleName(windowTitle());
  // No column until a filler names its columns: an empty window shows (and a
  // screen reader reads) no header captioned "1".
  list_->setColumnCount(0);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMouseTracking(true);
  // Without tracking, mouse moves arrive only while a button is held, and eventFilter could not
  // move the focus on hovering.
  list_->viewport()->setMouseTracking(true);
  list_->installEventFilter(this);
  // Both objects are watched because keys go to the list itself, while mouse events of a scrolling
  // view go to its viewport.
  list_->viewport()->installEventFilter(this);
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(false);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &frmListView::HeaderClicked);
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { RowClicked(row); });

  tools_ = new QMenu(QStringLiteral("List Tools"), this);
  tools_->setObjectName(QStringLiteral("mListTools"));
  toggleGrid_ = tools_->addAction(ShellTranslate(QStringLiteral("Toggle Gridlines")));
  toggleGrid_->setObjectName(QStringLiteral("mToggleGridlines"));
  copy_ = tools_->addAction(ShellTranslate(QStringLiteral("Copy to clipboard")));
  copy_->setObjectName(QStringLiteral("mCopyToClipboard"));
  connect(toggleGrid_, &QAction::triggered, this, [this] { list_->setGridLines(!list_->GridLines()); });
  connect(copy_, &QAction::triggered, this, &frmListView::CopyToClipboard);

  // The design size, then the stored place.
  resize(PixelsFromTwips(5790), PixelsFromTwips(3810));
  // A first start places the window at 500 twips, 33 pixels, from the left and the top. Width and
  // Height fall back to the size set just above.
  const int left = GetINIInt(kListViewSection, QStringLiteral("Left"), 500, SettingsFile);
  const int top = GetINIInt(kListViewSection, QStringLiteral("Top"), 500, SettingsFile);
  const int width = GetINIInt(kListViewSection, QStringLiteral("Width"), TwipsFromPixels(this->width()), SettingsFile);
  const int height = GetINIInt(kListViewSection, QStringLiteral("Height"), TwipsFromPixels(this->height()), SettingsFile);
  move(PixelsFromTwips(left), PixelsFromTwips(top));
  resize(std::max(1, PixelsFromTwips(width)), std::max(1, PixelsFromTwips(height)));
  list_->setGridLines(ToBoolean(GetINIString(QStringLiteral("GridLines"), QStringLiteral("MultiList"),
                                             QStringLiteral("False"), SettingsFile)));
}

// The new caption also becomes the list's accessible name, through changeEvent. The columns are
// fitted again at the end because their number may have changed while the window kept its size.
void frmListView::Present(const QString& caption) {
  setWindowTitle(caption);
  show();
  raise();
  FitColumns();
}

// Shares 98 percent of the width equally. A list 400 pixels wide is 6000 twips, so four columns
// get 1470 twips, or 98 pixels, each. With no columns it returns before the division by n.
void frmListView::FitColumns() {
  const int n = list_->columnCount();
  if (n <= 0) return;
  const int w = PixelsFromTwips(WidthTwips(list_) * 0.98 / n);
  for (int i = 0; i < n; ++i) list_->setColumnWidth(i, w);
}

void frmListView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  list_->setGeometry(rect());
  FitColumns();
}

void frmListView::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowTitleChange && list_) list_->setAccessibleName(windowTitle());
  QWidget::changeEvent(e);
}

void frmListView::closeEvent(QCloseEvent* e) {
  // A minimized or maximized window, or one whose left or top is not above 0, leaves the stored
  // place as it was. The grid line setting below is written in either case.
  if (x() > 0 && y() > 0 && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
    WriteINIString(kListViewSection, QStringLiteral("Top"), QString::number(TwipsFromPixels(y())), SettingsFile);
    WriteINIString(kListViewSection, QStringLiteral("Left"), QString::number(TwipsFromPixels(x())), SettingsFile);
    WriteINIString(kListViewSection, QStringLiteral("Height"), QString::number(TwipsFromPixels(height())), SettingsFile);
    WriteINIString(kListViewSection, QStringLiteral("Width"), QString::number(TwipsFromPixels(width())), SettingsFile);
  }
  WriteINIString(QStringLiteral("GridLines"), QStringLiteral("MultiList"),
                 list_->GridLines() ? QStringLiteral("1") : QStringLiteral("0"), SettingsFile);
  e->accept();
}

bool frmListView::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      if (watched == list_ && k->key() == Qt::Key_C && k->modifiers() == Qt::ControlModifier) {
        CopyToClipboard();
        // Consuming the key keeps the list's own handling of the copy shortcut from running as
        // well.
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      if (watched == list_->viewport() && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        tools_->popup(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return true;
      }
      break;
    case QEvent::MouseMove:
      // Limited to the active window, so hovering does not take the focus while the user works
      // elsewhere. The event is passed on.
      if (watched == list_->viewport() && isActiveWindow()) list_->setFocus();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}

// One direction is shared by the whole list and flips before each sort, so clicking a second
// column also reverses it instead of starting afresh.
void frmListView::HeaderClicked(int column) {
  order_ = order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  list_->sortItems(column, order_);
}

void frmListView::CopyToClipboard() {
  if (listViewActions().copyList) listViewActions().copyList(list_);
}

// The tag in column 0 has two uses: "Credit" marks a credit row, and in a movie row it is the
// value handed to ShowMovie. The kind of the row is the tag of column 3, and an episode's key is
// in column 2. A credit row is not finished after its action; it goes through the tests below too.
void frmListView::RowClicked(QTreeWidgetItem* row) {
  if (!row) return;
  const QString tag = row->data(0, NodeTagRole).toString();
  if (tag == QLatin1String("Credit") && listViewActions().addCredit)
    listViewActions().addCredit(row->text(0), row->text(1));
  // The kind is read from column index 3, so a row needs at least four columns to go on.
  if (row->columnCount() < 4) return;  // fewer than three sub-items
  const QString kind = row->data(3, NodeTagRole).toString();
  if (kind == QLatin1String("Movie")) {
    // Deselects the current entry of listSeries before the movie is shown. If the main window is
    // not a frmMain this is skipped and the movie is still shown.
    if (auto* main = qobject_cast<frmMain*>(mainWindow().widget()))
      if (QTreeWidgetItem* selected = main->ui().listSeries->currentItem()) selected->setSelected(false);
    mainWindow().ShowMovie(tag, true);
  } else if (kind == QLatin1String("Episode")) {
    if (listViewActions().showEpisode) listViewActions().showEpisode(row->data(2, NodeKeyRole).toString());
  }
}
