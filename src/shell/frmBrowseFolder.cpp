/*
 * Lets the user pick a folder from a tree that is read from disk one level at a time. A node
 * carries its full path as its key, and lookups compare keys as text, so paths are brought to one
 * form with a trailing "/" before they are searched. A click in the tree writes the path into the
 * text box, whose change signal runs setCurrentFolder, which reads and opens the tree down to that
 * path; typing takes the same route. The caller reads currentFolder_ whichever way the dialog
 * ends, so OK sets it and Cancel empties it.
 */
#include "shell/frmBrowseFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Prompts.h"
#include "shell/FolderPicker.h"
#include "shell/ListUtilities.h"
#include "shell/Twips.h"

namespace {
// The tag decides whether the icon follows expanding and collapsing: folder nodes switch between
// the open and closed folder icon, drive nodes keep theirs.
const char* const kDrive = "Drive";
const char* const kFolder = "Folder";

// With a parent the node goes under it and tree is not used; with a null parent, tree must be
// given and the node becomes a root.
QTreeWidgetItem* addNode(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& key, const QString& text,
                         const char* tag, const QIcon& icon) {
  auto* node = parent ? new QTreeWidgetItem(parent, QStringList{text}) : new QTreeWidgetItem(tree, QStringList{text});
  node->setData(0, NodeKeyRole, key);
  node->setData(0, NodeTagRole, QString::fromLatin1(tag));
  node->setIcon(0, icon);
  // Every folder may have sub-folders until it has been read.
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return node;
}

// A typed path as the file system reads it, with "/" at the end; "" when it
// names no folder or is not absolute. "." and ".." are resolved as the file
// system resolves them (after the links before them), so the tree can be
// opened down the real path.
QString browseFolderResolved(const QString& path) {
  const QString p = WithTrailingSlash(path);
  if (p.isEmpty() || !QDir::isAbsolutePath(p)) return QString();
  const QFileInfo info(p);
  if (!info.isDir()) return QString();
  const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // Without "." and "..", cleaning only joins doubled slashes.
  if (!parts.contains(QStringLiteral(".")) && !parts.contains(QStringLiteral(".."))) return WithTrailingSlash(QDir::cleanPath(p));
  // If /data/link points to /store/x, then "/data/link/../y" is /store/y for the file system,
  // while plain text cleaning would make it /data/y. The canonical path gives the first; it is
  // empty when the path cannot be resolved.
  const QString real = info.canonicalFilePath();
  return real.isEmpty() ? QString() : WithTrailingSlash(real);
}

// Enter in the tree loads the selected node's sub-folders.
class EnterFilter : public QObject {
 public:
  // The dialog is also the filter's parent, so it deletes the filter and no one else has to.
  explicit EnterFilter(frmBrowseFolder* d) : QObject(d), d_(d) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && d_->treeFolders()->currentItem()) {
        d_->GetFolders(d_->treeFolders()->currentItem());
        return true;
      }
    }
    return false;
  }
 private:
  frmBrowseFolder* d_;
};
}  // namespace

frmBrowseFolder::frmBrowseFolder(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmBrowseFolder"));
  setWindowTitle(QStringLiteral("Browse Folder"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("treeFolders"));
  tree_->setHeaderHidden(true);
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("textFolder"));
  text_->setAccessibleName(Translate(QStringLiteral("Folder")));
  newFolder_ = new QPushButton(Translate(QStringLiteral("New Folder")), this);
  newFolder_->setObjectName(QStringLiteral("cbNewFolder"));
  // None of the three buttons is an automatic default, so Enter in the text box or the tree does
  // not press one of them.
  newFolder_->setAutoDefault(false);
  cancel_ = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  cancel_->setObjectName(QStringLiteral("cbCancel"));
  cancel_->setAutoDefault(false);
  ok_ = new QPushButton(Translate(QStringLiteral("OK")), this);
  ok_->setObjectName(QStringLiteral("cbOK"));
  ok_->setAutoDefault(false);

  const QIcon drive = style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const FolderRoot& root : FolderRoots()) addNode(nullptr, tree_, root.path, root.caption, kDrive, drive);

  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
    text_->setText(node->data(0, NodeKeyRole).toString());
  });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) { GetFolders(node); });
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
    if (node->data(0, NodeTagRole).toString() == QLatin1String(kFolder))
      node->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    if (node->childCount() == 0) GetFolders(node);
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
    if (node->data(0, NodeTagRole).toString() == QLatin1String(kFolder))
      node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  });
  tree_->installEventFilter(new EnterFilter(this));
  // Runs for each change of the text, so the tree follows the typing. NewFolder sets settingText_
  // around its own write because it has already selected the node.
  connect(text_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!settingText_) setCurrentFolder(t);
  });
  connect(newFolder_, &QPushButton::clicked, this, &frmBrowseFolder::NewFolder);
  connect(ok_, &QPushButton::clicked, this, &frmBrowseFolder::OK);
  connect(cancel_, &QPushButton::clicked, this, &frmBrowseFolder::reject);
  resize(PixelsFromTwips(5070), PixelsFromTwips(5370));
}

// Searches level by level through the nodes loaded so far and reads nothing from disk, so null can
// also mean that the parent has not been opened yet. The key must match exactly, with its trailing
// "/". Roots come first, so a volume's root is found before a folder with the same path deeper in
// the tree.
QTreeWidgetItem* frmBrowseFolder::nodeFor(const QString& key) const {
  QList<QTreeWidgetItem*> pending;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) pending << tree_->topLevelItem(i);
  while (!pending.isEmpty()) {
    QTreeWidgetItem* node = pending.takeFirst();
    if (node->data(0, NodeKeyRole).toString() == key) return node;
    for (int i = 0; i < node->childCount(); ++i) pending << node->child(i);
  }
  return nullptr;
}

void frmBrowseFolder::GetFolders(QTreeWidgetItem* node) {
  if (!node) return;
  // Having no children stands for "not read yet", so a folder found empty is read again on the
  // next call.
  if (node->childCount() == 0) {
    QString error;
    const QString key = node->data(0, NodeKeyRole).toString();
    const QStringList names = ListSubFolders(key, &error);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon system = style()->standardIcon(QStyle::SP_DriveNetIcon);
    for (const QString& name : names) {
      // Relies on key ending in "/": "/data/" and "music" give "/data/music/", the form that
      // nodeFor is asked for.
      const QString path = key + name + QLatin1Char('/');
      addNode(node, nullptr, path, name, kFolder, IsSystemFolder(path) ? system : closed);
    }
    // The expand arrow stays on after an error, so the user can try the folder again.
    if (!error.isEmpty()) {
      TraceLog(QStringLiteral("GetFolders: ") + error, TraceLevel::Error);
      prompts().message(error, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("GetFolders"), std::nullopt, this);
      return;
    }
    if (names.isEmpty()) node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  }
  // Keeps setExpanded from emitting itemExpanded, whose handler could call GetFolders again for a
  // folder without children.
  const QSignalBlocker block(tree_);
  node->setExpanded(true);
}

void frmBrowseFolder::setCurrentFolder(const QString& path) {
  const QString resolved = browseFolderResolved(path);
  // A path that names no folder is still stored, with its slash, but the tree stays as it was.
  // This is the usual state while a path is half typed.
  currentFolder_ = resolved.isEmpty() ? WithTrailingSlash(path) : resolved;
  if (resolved.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The roots are the volumes; the path is opened from the deepest root that holds it.
  QTreeWidgetItem* deepest = nullptr;
  // For "/data/music/" the prefixes tried are "/", "/data/" and "/data/music/". Order matters,
  // because a child node exists only after its parent was read. A prefix without a node is skipped
  // and the longer ones are still tried, so a volume is reached even if the folders above it are
  // not in the tree.
  QString prefix = QStringLiteral("/");
  const auto open = [&] {
    if (QTreeWidgetItem* node = nodeFor(prefix)) {
      GetFolders(node);
      deepest = node;
    }
  };
  open();
  for (const QString& part : currentFolder_.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    prefix += part + QLatin1Char('/');
    open();
  }
  if (deepest) {
    // This does not emit itemClicked, so the text box is not rewritten while the user types in it.
    tree_->setCurrentItem(deepest);
    tree_->scrollToItem(deepest);
  }
  QApplication::restoreOverrideCursor();
}

void frmBrowseFolder::NewFolder() {
  QTreeWidgetItem* selected = tree_->currentItem();
  if (!selected) return;
  const std::optional<QString> name =
      prompts().inputText(Translate(QStringLiteral("Enter new folder name:")), Translate(QStringLiteral("New Folder")),
                          QString(), false, this);
  if (!name) return;
  QString path, error;
  switch (MakeNewFolder(selected->data(0, NodeKeyRole).toString(), *name, &path, &error)) {
    case NewFolderResult::Refused:
      return;
    case NewFolderResult::Exists:
      prompts().message(Translate(QStringLiteral("Folder already exists!")), MsgButtons::OK, MsgIcon::Information,
                        QString(), std::nullopt, this);
      return;
    case NewFolderResult::Failed:
      prompts().message(error, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("NewFolder"), std::nullopt, this);
      return;
    case NewFolderResult::Created:
      break;
  }
  // An unread parent is read now, after the folder was made on disk, so the new folder normally
  // comes in with its siblings. For a parent already read, the lookup below finds nothing and the
  // node is added by hand at the end.
  if (selected->childCount() == 0) GetFolders(selected);
  QTreeWidgetItem* node = nodeFor(path);
  if (!node)
    node = addNode(selected, nullptr, path, QFileInfo(path.chopped(1)).fileName(), kFolder,
                   style()->standardIcon(QStyle::SP_DirClosedIcon));
  // The parent may have been marked as having no sub-folders when it was read.
  selected->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  tree_->setCurrentItem(node);
  tree_->scrollToItem(node);
  settingText_ = true;
  text_->setText(path);
  settingText_ = false;
  currentFolder_ = path;
}

// With an empty text box the selected node counts. Otherwise the text wins: with "/data/" selected
// and "/data/musi" typed, where no such folder exists, the user gets a message instead of
// "/data/". The dialog also stays open when FolderRefusal returns a reason.
void frmBrowseFolder::OK() {
  QTreeWidgetItem* selected = tree_->currentItem();
  // A typed path that the tree does not show selected is taken as the file
  // system reads it, or refused: never a folder of the tree it passed on the way.
  const QString typed = text_->text();
  if (!typed.isEmpty() && !(selected && WithTrailingSlash(typed) == selected->data(0, NodeKeyRole).toString())) {
    const QString resolved = browseFolderResolved(typed);
    if (!resolved.isEmpty()) setCurrentFolder(resolved);
    // setCurrentFolder has just loaded the levels down to this path; there is still no node if one
    // of them could not be read.
    selected = resolved.isEmpty() ? nullptr : nodeFor(resolved);
    if (!selected) {
      prompts().message(Translate(QStringLiteral("Folder not found: ")) + typed, MsgButtons::OK, MsgIcon::Exclamation,
                        QString(), std::nullopt, this);
      return;
    }
  }
  if (!selected) return;
  currentFolder_ = selected->data(0, NodeKeyRole).toString();
  const QString refusal = FolderRefusal(currentFolder_);
  if (!refusal.isEmpty()) {
    prompts().message(refusal, MsgButtons::OK, MsgIcon::Information, QString(), std::nullopt, this);
    return;
  }
  accept();
}

// Clearing is needed because currentFolder_ already holds the start folder or the last one clicked
// or typed, and BrowseFolder returns it without looking at the result of exec().
void frmBrowseFolder::reject() {
  currentFolder_.clear();
  QDialog::reject();
}

// Lays the buttons out from the right edge with gaps of 100 twips. With w = 5070 and bw = 1200, OK
// starts at 3770, Cancel at 2470 and New Folder at 1170. The text box starts 400 above the
// buttons, and the tree ends 100 above the text box.
void frmBrowseFolder::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  const double w = WidthTwips(this), h = HeightTwips(this);
  const double bw = TwipsFromPixels(ok_->sizeHint().width()) , bh = TwipsFromPixels(ok_->sizeHint().height());
  const double top = h - 100 - bh;
  // In a window too small for the three buttons, the controls keep their last places.
  if (top < 600 || w < 3 * bw + 400) return;
  SetTwipsGeometry(ok_, w - 100 - bw, top, bw, bh);
  SetTwipsGeometry(cancel_, w - 200 - 2 * bw, top, bw, bh);
  SetTwipsGeometry(newFolder_, w - 300 - 3 * bw, top, bw, bh);
  const double th = TwipsFromPixels(text_->sizeHint().height());
  SetTwipsGeometry(text_, 0, top - 400, w, th);
  SetTwipsGeometry(tree_, 0, 0, w, top - 400 - 100);
}

QString BrowseFolder(const QString& title, const QString& startFolder, QWidget* owner) {
  frmBrowseFolder dialog(owner);
  dialog.setWindowTitle(title);
  dialog.setCurrentFolder(startFolder);
  dialog.exec();
  return dialog.CurrentFolder();
}

void InstallFolderPicker() { setFolderDialog(BrowseFolder); }
