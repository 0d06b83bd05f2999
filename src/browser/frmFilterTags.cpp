/*
 * Shows the tags as a tree with check boxes and sends the matching profiles to the collection
 * list. The constructor fills the tree before it connects the signals; from then on a changed
 * check mark or a click on NOT, AND or OR leads to UpdateCollectionList. That method gathers the
 * tags from the nodes, gets the rows from TagFilterRows and hands them to showRows. The owner sets
 * the callbacks showRows, scope and onClosed, and an unset one is tolerated. Position and size are
 * kept in the settings file in twips.
 */
#include "browser/frmFilterTags.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/Twips.h"

namespace {
const QString kFilterTagsSection = QStringLiteral("FilterTags");

// QPointer turns null when the window is deleted, so a closed window leaves no dangling pointer
// and the next request makes a new one.
QPointer<frmFilterTags>& theWindow() {
  static QPointer<frmFilterTags> w;
  return w;
}


// Each node counts by its own check mark: checking a parent does not include its children.
void collectChecked(QTreeWidgetItem* node, QStringList& tags) {
  if (node->checkState(0) == Qt::Checked) tags << node->data(0, NodeTagRole).toString();
  for (int i = 0; i < node->childCount(); ++i) collectChecked(node->child(i), tags);
}
}  // namespace

frmFilterTags* TagFilterWindow(bool create) {
  QPointer<frmFilterTags>& w = theWindow();
  if (!w && create) {
    w = new frmFilterTags(mainWindow().widget());
    // Closing deletes the window, so a window made later reads the tags afresh.
    w->setAttribute(Qt::WA_DeleteOnClose);
  }
  return w.data();
}

frmFilterTags::frmFilterTags(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName(QStringLiteral("frmFilterTags"));
  setWindowTitle(Translate(QStringLiteral("Filter Profiles")));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("treeTags"));
  tree_->setAccessibleName(Translate(QStringLiteral("Tags")));
  tree_->setHeaderHidden(true);
  tree_->setFont(QFont(QStringLiteral("Arial")));
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  not_ = new QCheckBox(Translate(QStringLiteral("NOT")), this);
  not_->setObjectName(QStringLiteral("checkNOT"));
  and_ = new QRadioButton(Translate(QStringLiteral("AND")), this);
  and_->setObjectName(QStringLiteral("opAND"));
  // The two radio buttons share a parent, which makes Qt keep them exclusive; AND is the initial
  // mode.
  and_->setChecked(true);
  or_ = new QRadioButton(Translate(QStringLiteral("OR")), this);
  or_->setObjectName(QStringLiteral("opOR"));

  // A database error is only logged here, and the window still opens with the nodes made so far.
  try {
    QHash<QString, QTreeWidgetItem*> byKey;
    for (const TagNode& n : BuildTagNodes()) {
      // BuildTagNodes puts parents before children, so the parent is already in byKey. A key that
      // is not found would give nullptr and place the node at the top level.
      QTreeWidgetItem* parent = n.parentKey.isEmpty() ? nullptr : byKey.value(n.parentKey);
      auto* node = parent ? new QTreeWidgetItem(parent, QStringList{n.text}) : new QTreeWidgetItem(tree_, QStringList{n.text});
      node->setData(0, NodeKeyRole, n.key);
      node->setData(0, NodeTagRole, n.tag);
      node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
      node->setCheckState(0, Qt::Unchecked);
      byKey.insert(n.key, node);
    }
    tree_->expandAll();
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("frmFilterTags: ") + e.message(), TraceLevel::Error);
  }

  // Connected only after the tree is filled, because setCheckState sends itemChanged as well and
  // each new node would start a query.
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
    if (column == 0) UpdateCollectionList(tree_, false);
  });
  // clicked comes from the user's click alone; with toggled, changing from AND to OR would signal
  // on both buttons and fill the list twice.
  connect(and_, &QRadioButton::clicked, this, [this] { UpdateCollectionList(tree_, false); });
  connect(or_, &QRadioButton::clicked, this, [this] { UpdateCollectionList(tree_, false); });
  connect(not_, &QCheckBox::clicked, this, [this] {
    // NOT overrides AND and OR in UpdateCollectionList, so they are disabled while it is checked.
    and_->setEnabled(!not_->isChecked());
    or_->setEnabled(!not_->isChecked());
    UpdateCollectionList(tree_, false);
  });

  // Done before the settings are read, as the current size serves as their default: without stored
  // values the window is 4000 by 5000 twips.
  resize(PixelsFromTwips(4000), PixelsFromTwips(5000));
  const int top = GetINIInt(kFilterTagsSection, QStringLiteral("Top"), TwipsFromPixels(y()), SettingsFile);
  const int left = GetINIInt(kFilterTagsSection, QStringLiteral("Left"), TwipsFromPixels(x()), SettingsFile);
  const int width = GetINIInt(kFilterTagsSection, QStringLiteral("Width"), TwipsFromPixels(this->width()), SettingsFile);
  const int height = GetINIInt(kFilterTagsSection, QStringLiteral("Height"), TwipsFromPixels(this->height()), SettingsFile);
  move(PixelsFromTwips(left), PixelsFromTwips(top));
  // The lower limit of 120 pixels keeps a very small stored size from making the window unusable.
  resize(std::max(120, PixelsFromTwips(width)), std::max(120, PixelsFromTwips(height)));
}

void frmFilterTags::UpdateCollectionList(QTreeWidget* tree, bool singleNode) {
  if (!tree) return;
  QStringList tags;
  if (singleNode) {
    // Without a current node the tag list stays empty, and TagFilterRows then lists every profile
    // of the tab.
    if (QTreeWidgetItem* node = tree->currentItem()) tags << node->data(0, NodeTagRole).toString();
  } else {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) collectChecked(tree->topLevelItem(i), tags);
  }
  const TagMode mode = not_->isChecked() ? TagMode::Not : (or_->isChecked() ? TagMode::Or : TagMode::And);
  try {
    // If the query fails, showRows is not reached and the list keeps its former rows.
    const std::vector<CollectionRow> rows = TagFilterRows(tags, mode, singleNode, scope ? scope() : ViewScope());
    if (showRows) showRows(rows);
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("UpdateCollectionList: ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("UpdateCollectionList"),
                      std::nullopt, this);
  }
}

// A plain QWidget does not close on Escape as a dialog does, so it is handled here.
void frmFilterTags::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

void frmFilterTags::closeEvent(QCloseEvent* e) {
  // A minimized or maximized window would store a geometry that is not its normal one, so the
  // values saved earlier remain.
  if (!isMinimized() && !isMaximized()) {
    WriteINIString(kFilterTagsSection, QStringLiteral("Left"), QString::number(TwipsFromPixels(x())), SettingsFile);
    WriteINIString(kFilterTagsSection, QStringLiteral("Top"), QString::number(TwipsFromPixels(y())), SettingsFile);
    WriteINIString(kFilterTagsSection, QStringLiteral("Width"), QString::number(TwipsFromPixels(width())), SettingsFile);
    WriteINIString(kFilterTagsSection, QStringLiteral("Height"), QString::number(TwipsFromPixels(height())), SettingsFile);
  }
  e->accept();
  if (onClosed) onClosed();
}

void frmFilterTags::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const double w = WidthTwips(this), h = HeightTwips(this);
  // The height of the NOT box sets the bottom row for all three controls. With a window height of
  // 5000 and a box height of 300 twips, the tree gets 4600 and the row starts at 4700.
  const double ch = TwipsFromPixels(not_->sizeHint().height());
  // The lower limit of 15 twips keeps the height positive when the window is lower than the row
  // and its gap.
  SetTwipsGeometry(tree_, 0, 0, w, std::max(15.0, h - ch - 100));
  const double top = std::max(0.0, h - ch);
  SetTwipsGeometry(not_, 60, top, 900, ch);
  SetTwipsGeometry(and_, 1060, top, 900, ch);
  SetTwipsGeometry(or_, 2060, top, 900, ch);
}
