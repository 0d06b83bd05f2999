/*
 * Builds and runs a window in which episodes picked from a tree of series and seasons are assigned
 * to one profile or taken off it again. The constructor only creates and wires the widgets;
 * Form_Load must follow it to attach the split panes, restore the stored geometry and fill the
 * tree and the assigned list. Choosing a season fills the available list, and each add or remove
 * goes straight to the database, after which both lists are read again, the assigned one first
 * because the available one is computed from its rows. Closing the window runs Form_Unload, which
 * enables the other windows again, refreshes the profile in the main window and stores the
 * geometry. Database errors end in a message or a log line within the handlers that catch them, so
 * the window stays usable.
 */
#include "tvdata/frmAssignEpisodes.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/AuditHooks.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"
#include "tvdata/EpisodeAssignment.h"

namespace {
const QString kAssignEpisodesSection = QStringLiteral("AssignEpisodes");
// Column 0 of every row in both episode lists carries the episode ID under this role; selection,
// assignment and the filter for available episodes all read it from there, not from the visible
// text.
constexpr int kEpisodeIdRole = Qt::UserRole;
constexpr int kDefaultHeightTwips = 10000;

// Rows stay in the order they are added, since sorting is off and the header does not react to
// clicks. The column names are translated here, so callers pass them untranslated.
ReportList* episodeList(QWidget* parent, const char* name, const QStringList& columns) {
  auto* list = new ReportList(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSortingEnabled(false);
  list->header()->setSectionsClickable(false);
  list->header()->setStretchLastSection(false);
  list->setColumnCount(static_cast<int>(columns.size()));
  QStringList shown;
  for (const QString& c : columns) shown << Translate(c);
  list->setHeaderLabels(shown);
  return list;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(tr_(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

QLabel* label(QWidget* parent, const char* name, const char* caption) {
  auto* l = new QLabel(tr_(caption), parent);
  l->setObjectName(QString::fromLatin1(name));
  QFont small = l->font();
  small.setPointSize(8);
  l->setFont(small);
  return l;
}

void setTwipsRect(QWidget* w, const QRect& r) { SetTwipsGeometry(w, r.left(), r.top(), r.width(), r.height()); }

// Walks the rows from top to bottom, so the IDs come in display order and not in the order of
// selection. The result is a copy of the keys, which stays valid when the list is cleared
// afterwards.
QStringList selectedKeys(const QTreeWidget* list) {
  QStringList keys;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (const QTreeWidgetItem* item = list->topLevelItem(i); item->isSelected())
      keys << item->data(0, kEpisodeIdRole).toString();
  return keys;
}
}  // namespace

// A null listText is kept as null, because Form_Load tells it apart from an empty one when it
// builds the caption.
frmAssignEpisodes::frmAssignEpisodes(const QString& profileId, const QString& listText, QWidget* owner)
    : QWidget(owner, Qt::Window), profileId_(profileId), listText_(listText) {
  setObjectName(QStringLiteral("frmAssignEpisodes"));
  split_ = new SplitPanel(this);
  split_->setObjectName(QStringLiteral("Split"));
  treeSeriesSeason_ = new QTreeWidget(this);
  treeSeriesSeason_->setObjectName(QStringLiteral("treeSeriesSeason"));
  treeSeriesSeason_->setAccessibleName(tr_("Series and Seasons"));
  treeSeriesSeason_->setHeaderHidden(true);
  treeSeriesSeason_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click toggles a series node itself; the tree's own toggling (arrow,
  // double click) would toggle it twice.
  treeSeriesSeason_->setItemsExpandable(false);
  treeSeriesSeason_->setExpandsOnDoubleClick(false);
  frameRight_ = new QFrame(this);
  frameRight_->setObjectName(QStringLiteral("FrameRight"));
  labelEpisodes_ = label(frameRight_, "labelEpisodes", "Available Episodes");
  listEpisodes_ = episodeList(frameRight_, "listEpisodes", {QStringLiteral("#"), QStringLiteral("Episode Title")});
  cbAddEpisode_ = button(frameRight_, "cbAddEpisode", "Add Assignment");
  cbRemoveEpisode_ = button(frameRight_, "cbRemoveEpisode", "Remove Assignment");
  cbDone_ = button(frameRight_, "cbDone", "Done");
  labelAssignedEpisodes_ = label(frameRight_, "labelAssignedEpisodes", "Assigned Episodes");
  listAssignedEpisodes_ =
      episodeList(frameRight_, "listAssignedEpisodes",
                  {QStringLiteral("Series"), QStringLiteral("Season"), QStringLiteral("#"), QStringLiteral("Episode Title")});
  labelEpisodes_->setBuddy(listEpisodes_);
  labelAssignedEpisodes_->setBuddy(listAssignedEpisodes_);
  // These sizes are read back later, for the minimum window size below and on every layout pass,
  // so they must be set before either. At 15 twips a pixel, 2700 by 375 twips is a button of 180
  // by 25 pixels.
  for (QPushButton* b : {cbAddEpisode_, cbRemoveEpisode_}) b->resize(PixelsFromTwips(2700), PixelsFromTwips(375));
  cbDone_->resize(PixelsFromTwips(1200), PixelsFromTwips(375));
  for (QLabel* l : {labelEpisodes_, labelAssignedEpisodes_}) l->resize(PixelsFromTwips(1900), PixelsFromTwips(200));

  // Key events reach the list widget itself while mouse events reach its viewport, so the filter
  // goes on both. Without mouse tracking, moves would be reported only while a button is held, and
  // focus could not follow the pointer.
  for (QTreeWidget* w : {treeSeriesSeason_, listEpisodes_, static_cast<QTreeWidget*>(listAssignedEpisodes_)}) {
    w->installEventFilter(this);
    w->viewport()->installEventFilter(this);
    w->viewport()->setMouseTracking(true);
  }
  connect(cbAddEpisode_, &QPushButton::clicked, this, &frmAssignEpisodes::AddSelectedEpisodes);
  connect(cbRemoveEpisode_, &QPushButton::clicked, this, &frmAssignEpisodes::RemoveSelectedEpisodes);
  connect(cbDone_, &QPushButton::clicked, this, &QWidget::close);
  connect(listEpisodes_, &QTreeWidget::itemDoubleClicked, this, &frmAssignEpisodes::episodeDoubleClicked);
  connect(treeSeriesSeason_, &QTreeWidget::itemClicked, this, &frmAssignEpisodes::treeClicked);
  connect(split_, &SplitPanel::LayoutChanged, this, &frmAssignEpisodes::ResizeEpisodeLists);
  // No smaller than what shows every control whole and apart.
  const QSize smallest = AssignWindowMinimumTwips(QSize(WidthTwips(cbAddEpisode_), HeightTwips(cbAddEpisode_)),
                                                  QSize(WidthTwips(cbDone_), HeightTwips(cbDone_)));
  // The extra pixel makes up for a fraction lost when twips are turned into whole pixels, which
  // could otherwise leave the window just short of the computed minimum.
  setMinimumSize(PixelsFromTwips(smallest.width()) + 1, PixelsFromTwips(smallest.height()) + 1);
  resize(std::max(PixelsFromTwips(9600), minimumWidth()), PixelsFromTwips(kDefaultHeightTwips));
}

frmAssignEpisodes::~frmAssignEpisodes() = default;

// Must run once after construction. It takes the other windows out of use, and Form_Unload gives
// them back; loaded_ links the two, so closing a window that was not loaded neither enables
// anything nor writes settings.
void frmAssignEpisodes::Form_Load() {
  TraceLog(QStringLiteral("frmAssignEpisodes.Form_Load(%1)").arg(profileId_), TraceLevel::Enter);
  assignmentsChanged_ = false;
  DisableOtherForms(this, true);
  // Disabling the owner disabled this window with it; a window may be
  // enabled on its own.
  setEnabled(true);
  loaded_ = true;
  split_->setControl1(treeSeriesSeason_);
  split_->setControl2(frameRight_);

  // Positions and sizes are stored in twips. A missing entry falls back to the current geometry,
  // except for the height, which falls back to the fixed default.
  const int left = GetINIInt(kAssignEpisodesSection, QStringLiteral("Left"), TwipsFromPixels(x()), SettingsFile);
  const int top = GetINIInt(kAssignEpisodesSection, QStringLiteral("Top"), TwipsFromPixels(y()), SettingsFile);
  const int width = GetINIInt(kAssignEpisodesSection, QStringLiteral("Width"), TwipsFromPixels(this->width()), SettingsFile);
  const int height = GetINIInt(kAssignEpisodesSection, QStringLiteral("Height"), kDefaultHeightTwips, SettingsFile);
  move(PixelsFromTwips(left), PixelsFromTwips(top));
  // The floor of 200 pixels catches tiny or negative stored sizes; Qt also holds the result to the
  // minimum size set in the constructor.
  resize(std::max(200, PixelsFromTwips(width)), std::max(200, PixelsFromTwips(height)));

  QString caption = tr_("Assign Episodes to Profile");
  if (!listText_.isNull()) caption += QLatin1Char(' ') + listText_.trimmed();
  setWindowTitle(caption);

  fillTree();
  UpdateAssignedEpisodes();
}

// Only season nodes get the series ID and season roles. A series node has neither, and
// UpdateSeasonEpisodes recognises it by the empty ID.
void frmAssignEpisodes::fillTree() {
  treeSeriesSeason_->clear();
  for (const SeriesTreeNode& s : SeriesTree()) {
    auto* series = new QTreeWidgetItem(treeSeriesSeason_, {s.title});
    for (const QString& season : s.seasons) {
      auto* node = new QTreeWidgetItem(series, {season});
      node->setData(0, SeriesIdRole, s.seriesId);
      node->setData(0, SeasonRole, season);
    }
  }
}

void frmAssignEpisodes::report(const QString& where, const QString& message) {
  TraceLog(where + QStringLiteral(": ") + message, TraceLevel::Error);
  prompts().message(message, MsgButtons::OK, MsgIcon::Exclamation, windowTitle(), std::nullopt, this);
}

// The list is cleared before the query, so after a failed query it is empty and does not show
// outdated rows.
void frmAssignEpisodes::UpdateAssignedEpisodes() {
  listAssignedEpisodes_->clear();
  try {
    for (const EpisodeListRow& r : AssignedEpisodes(profileId_)) {
      auto* item = new QTreeWidgetItem(listAssignedEpisodes_, {r.series, r.season, r.number, r.title});
      item->setData(0, kEpisodeIdRole, r.episodeId);
    }
  } catch (const DbError& e) {
    report(QStringLiteral("UpdateAssignedEpisodes"), e.message());
  }
}

// Needs an up-to-date assigned list, as the IDs to pass on are collected from its rows; call
// UpdateAssignedEpisodes first. A null node leaves the available list as it is, while a series
// node empties it.
void frmAssignEpisodes::UpdateSeasonEpisodes(QTreeWidgetItem* node) {
  if (!node) return;
  listEpisodes_->clear();
  const QString seriesId = node->data(0, SeriesIdRole).toString();
  if (seriesId.isEmpty()) return;
  QSet<QString> assigned;
  for (int i = 0; i < listAssignedEpisodes_->topLevelItemCount(); ++i)
    assigned.insert(listAssignedEpisodes_->topLevelItem(i)->data(0, kEpisodeIdRole).toString());
  try {
    for (const EpisodeListRow& r : AvailableEpisodes(seriesId, node->data(0, SeasonRole).toString(), assigned)) {
      auto* item = new QTreeWidgetItem(listEpisodes_, {r.number, r.title});
      item->setData(0, kEpisodeIdRole, r.episodeId);
    }
  } catch (const DbError& e) {
    report(QStringLiteral("UpdateSeasonEpisodes"), e.message());
  }
}

// Assigns the selected episodes one by one and stops at the first failure. The changed flag is set
// after each success: if the second of three fails, the first still counts as a change when the
// window closes. Both lists are reloaded in either case, so they show what was really stored.
void frmAssignEpisodes::AddSelectedEpisodes() {
  try {
    for (const QString& id : selectedKeys(listEpisodes_)) {
      AssignEpisode(profileId_, id);
      assignmentsChanged_ = true;
    }
  } catch (const DbError& e) {
    report(QStringLiteral("AddSelectedEpisodes"), e.message());
  }
  UpdateAssignedEpisodes();
  UpdateSeasonEpisodes(treeSeriesSeason_->currentItem());
}

// Mirrors AddSelectedEpisodes for the assigned list, with the same stop at the first failure and
// the same reload order.
void frmAssignEpisodes::RemoveSelectedEpisodes() {
  try {
    for (const QString& id : selectedKeys(listAssignedEpisodes_)) {
      UnassignEpisode(profileId_, id);
      assignmentsChanged_ = true;
    }
  } catch (const DbError& e) {
    report(QStringLiteral("RemoveSelectedEpisodes"), e.message());
  }
  UpdateAssignedEpisodes();
  UpdateSeasonEpisodes(treeSeriesSeason_->currentItem());
}

// Assigns the current row alone, even when several are selected. The selection check matters
// because a double click with Ctrl held can leave the current row unselected.
void frmAssignEpisodes::episodeDoubleClicked() {
  QTreeWidgetItem* item = listEpisodes_->currentItem();
  if (!item || !item->isSelected()) return;
  try {
    AssignEpisode(profileId_, item->data(0, kEpisodeIdRole).toString());
    assignmentsChanged_ = true;
  } catch (const DbError& e) {
    report(QStringLiteral("listEpisodes_DblClick"), e.message());
  }
  UpdateAssignedEpisodes();
  UpdateSeasonEpisodes(treeSeriesSeason_->currentItem());
}

// Serves mouse clicks and, through eventFilter, the keyboard, where there may be no current node.
// Toggling a season node shows nothing, as it has no children.
void frmAssignEpisodes::treeClicked(QTreeWidgetItem* node) {
  if (!node) return;
  node->setExpanded(!node->isExpanded());
  UpdateSeasonEpisodes(node);
}

// Works in twips throughout and runs on window resizes as well as when the split panel reports a
// new layout. The column widths come last because they depend on the list widths just set.
void frmAssignEpisodes::ResizeEpisodeLists() {
  const AssignFrameLayout l = ComputeAssignFrameLayout(
      WidthTwips(frameRight_), HeightTwips(frameRight_), HeightTwips(this),
      QSize(WidthTwips(cbAddEpisode_), HeightTwips(cbAddEpisode_)), QSize(WidthTwips(cbDone_), HeightTwips(cbDone_)),
      QSize(WidthTwips(labelEpisodes_), HeightTwips(labelEpisodes_)));
  setTwipsRect(labelEpisodes_, l.labelEpisodes);
  setTwipsRect(listEpisodes_, l.listEpisodes);
  setTwipsRect(cbAddEpisode_, l.cbAdd);
  setTwipsRect(cbRemoveEpisode_, l.cbRemove);
  setTwipsRect(cbDone_, l.cbDone);
  setTwipsRect(labelAssignedEpisodes_, l.labelAssigned);
  setTwipsRect(listAssignedEpisodes_, l.listAssigned);
  // An empty rectangle still gives a one-pixel list; show none instead.
  listEpisodes_->setVisible(l.listEpisodes.height() > 0);
  listAssignedEpisodes_->setVisible(l.listAssigned.height() > 0);
  const std::vector<int> available = AvailableColumnWidths(listEpisodes_->width());
  for (int i = 0; i < static_cast<int>(available.size()); ++i) listEpisodes_->setColumnWidth(i, available[i]);
  const std::vector<int> assigned = AssignedColumnWidths(listAssignedEpisodes_->width());
  for (int i = 0; i < static_cast<int>(assigned.size()); ++i) listAssignedEpisodes_->setColumnWidth(i, assigned[i]);
}

void frmAssignEpisodes::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  split_->setGeometry(rect());
  // Every resize puts the divider back at a fifth of the window width, wherever it was before; a
  // window 9600 twips wide gets 1920. The lists are laid out afterwards, since they are measured
  // against the right frame.
  split_->setPosition(NearestInt(0.2 * WidthTwips(this)));
  ResizeEpisodeLists();
}

// Returning true swallows an event and false lets the list handle it as usual. Keys are handled
// only when sent to the list itself.
bool frmAssignEpisodes::eventFilter(QObject* watched, QEvent* e) {
  QTreeWidget* control = nullptr;
  for (QTreeWidget* w : {treeSeriesSeason_, listEpisodes_, listAssignedEpisodes_})
    if (watched == w || watched == w->viewport()) control = w;
  if (!control) return QWidget::eventFilter(watched, e);
  if (e->type() == QEvent::MouseMove && watched == control->viewport()) {
    // The list under the pointer takes the focus, but only in the active window, so moving the
    // mouse across an inactive one changes nothing.
    if (isActiveWindow()) control->setFocus();
    return false;
  }
  if (watched != control || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease))
    return QWidget::eventFilter(watched, e);
  auto* key = static_cast<QKeyEvent*>(e);
  // The modifiers must be exactly Ctrl, so Ctrl+Shift+C is not taken as a copy. The tree is left
  // out.
  const bool copy = control != treeSeriesSeason_ && key->key() == Qt::Key_C &&
                    key->modifiers() == Qt::ControlModifier;
  if (e->type() == QEvent::KeyRelease) {
    // Copying happens on release. A held key also sends repeated releases, which are skipped, so
    // one long press copies once.
    if (copy && !key->isAutoRepeat()) mainWindow().CopyListViewToClipboard(control);
    return copy;
  }
  if (copy) return true;  // the list's own copy of one cell would run first
  // Enter or the space bar on a node does what a click does, for those who
  // walk the tree by keyboard.
  if (control == treeSeriesSeason_ &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
    treeClicked(treeSeriesSeason_->currentItem());
    return true;
  }
  if (control == listEpisodes_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    AddSelectedEpisodes();
    return true;
  }
  if (control == listAssignedEpisodes_ && key->key() == Qt::Key_Delete) {
    RemoveSelectedEpisodes();
    return true;
  }
  return false;
}

// Runs its work at most once per window object, however often a close event arrives, because
// Form_Load does not clear unloaded_.
void frmAssignEpisodes::Form_Unload() {
  if (unloaded_ || !loaded_) return;
  unloaded_ = true;
  // Comes before the database calls, so an error there cannot leave the other windows disabled.
  DisableOtherForms(this, false);
  try {
    mainWindow().GetProfileInfos(profileId_, false, false);
    if (assignmentsChanged_) AuditProfile(profileId_, QStringLiteral("Edit Assigned Episodes"));
  } catch (const DbError& e) {
    // The window is already closing, so an error is only logged and the geometry below is still
    // saved.
    TraceLog(QStringLiteral("frmAssignEpisodes.Form_Unload: ") + e.message(), TraceLevel::Error);
  }
  // The size of a minimized or maximized window is not one to restore, so the entries stored
  // earlier are kept.
  if (!isMinimized() && !isMaximized()) {
    WriteINIString(kAssignEpisodesSection, QStringLiteral("Left"), QString::number(TwipsFromPixels(x())), SettingsFile);
    WriteINIString(kAssignEpisodesSection, QStringLiteral("Top"), QString::number(TwipsFromPixels(y())), SettingsFile);
    WriteINIString(kAssignEpisodesSection, QStringLiteral("Width"), QString::number(TwipsFromPixels(width())), SettingsFile);
    WriteINIString(kAssignEpisodesSection, QStringLiteral("Height"), QString::number(TwipsFromPixels(height())), SettingsFile);
  }
}

void frmAssignEpisodes::closeEvent(QCloseEvent* e) {
  Form_Unload();
  e->accept();
}
