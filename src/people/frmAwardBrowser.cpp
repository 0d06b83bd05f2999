/*
 * An award editor window that can also be cut down to two lists for picking an award year.
 * Choosing an award fills the year list and selects its first year, which then either goes to the
 * callback (browse mode) or loads the award tree for editing. Edits stay in the tree until they
 * are saved, and the loaded award, year and database are remembered as the target of that save.
 * Steps that would replace the tree go through AskSaveChanges first and stop on Cancel. The mode
 * has to be set before the first show, which does the loading.
 */
#include "people/frmAwardBrowser.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <initializer_list>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/AwardTree.h"
#include "exchange/AwardFiles.h"
#include "people/AwardEditing.h"
#include "platform/Db.h"
#include "shell/ListUtilities.h"
#include "shell/SaveQuestion.h"
#include "shell/Twips.h"
#include "shell/frmSQLUserInput.h"

namespace {

const QString kAwardBrowserSection = QStringLiteral("Awards");
const QColor kTitleColour(0, 0, 255);

// Hands a finished label edit to the window instead of writing it straight
// into the tree, so the window decides what the new text is.
class RenameDelegate : public QStyledItemDelegate {
 public:
  using Commit = std::function<void(const QModelIndex&, const QString&)>;
  RenameDelegate(QObject* parent, Commit commit) : QStyledItemDelegate(parent), commit_(std::move(commit)) {}
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // Only a line edit is redirected. Its text reaches renamed(), which trims it, refuses an empty
    // one and sets the unsaved mark; other editors store their value the standard way.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) commit_(index, line->text());
    else QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  Commit commit_;
};

// Puts a button's caption on two lines when one is too narrow for it.
void fitCaption(QPushButton* b, const QString& caption) {
  // The button needs its final width before this runs. A caption wider than the button less 12
  // pixels is broken at its last blank: "Add Song/Episode Title [F7]" becomes "Add Song/Episode
  // Title" over "[F7]". Without a blank it stays on one line.
  const int room = b->width() - 12;
  const int blank = caption.lastIndexOf(u' ');
  if (b->fontMetrics().horizontalAdvance(caption) > room && blank > 0)
    b->setText(caption.left(blank) + u'\n' + caption.mid(blank + 1));
  else
    b->setText(caption);
}

// Makes the combo box's first entry the current one so that its change
// signal runs, also when it was the current one already.
void selectFirst(QComboBox* combo) {
  {
    // Qt emits currentIndexChanged only for a real change, so the index goes to -1 silently and
    // the step back to 0 then counts as one. Callers make sure that the list has an entry; an
    // empty one would give no signal.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(-1);
  }
  combo->setCurrentIndex(0);
}

// Makes text the current entry (signal included when it changes); -1 when not listed.
void selectText(QComboBox* combo, const QString& text) { combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly)); }

// True for the two fixed rows AddCategory puts below a category. AddMovie climbs to such a row,
// and RenameNode refuses to edit it.
bool isGroup(const QTreeWidgetItem* node) {
  const AwardNodeKind k = AwardNodeKindOf(node);
  return k == AwardNodeKind::Won || k == AwardNodeKind::Lost;
}

}  // namespace

// With an owner this is a tool window on top of it, without one a window of its own. The
// constructor only builds and connects the controls; the lists wait for the first show, when the
// mode is known.
frmAwardBrowser::frmAwardBrowser(QWidget* owner, ShowAwardYear showYear)
    : QWidget(owner, owner ? Qt::Tool : Qt::Window), showYear_(std::move(showYear)) {
  setObjectName(QStringLiteral("frmAwardBrowser"));
  MarkAsksBeforeClosing(this);
  setAttribute(Qt::WA_DeleteOnClose);
  auto button = [](QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  auto frame = [this](const char* name, const QString& caption) {
    auto* f = new QGroupBox(caption, this);
    f->setObjectName(QString::fromLatin1(name));
    return f;
  };
  comboAwards_ = new QComboBox(this);
  comboAwards_->setObjectName(QStringLiteral("ComboAwards"));
  comboYears_ = new QComboBox(this);
  comboYears_->setObjectName(QStringLiteral("comboYears"));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("treeAwards"));
  comboAwards_->setAccessibleName(tr_("Award"));
  comboYears_->setAccessibleName(tr_("Year"));
  tree_->setAccessibleName(tr_("Awards"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A view does not take ownership of its delegate, so the tree is made its parent. With the edit
  // triggers switched off above, an editor opens only by a call, as in RenameNode.
  tree_->setItemDelegate(new RenameDelegate(tree_, [this](const QModelIndex& i, const QString& t) { renamed(i, t); }));
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Lets eventFilter see the shortcut keys before the tree's own key handling does.
  tree_->installEventFilter(this);

  frameAddAward_ = frame("frameAddAward", QString());
  cbAddAward_ = button(frameAddAward_, "cbAddAward", "Add Award");
  cbAddYear_ = button(frameAddAward_, "cbAddYear", "Add Year");
  cbRemoveYear_ = button(frameAddAward_, "cbRemoveYear", "Remove Year");
  cbRemoveAward_ = button(frameAddAward_, "cbRemoveAward", "Remove Award");
  frameMovieYear_ = frame("frameMovieYear", QStringLiteral("Movie Year"));
  textMovieYear_ = new QLineEdit(frameMovieYear_);
  textMovieYear_->setObjectName(QStringLiteral("textMovieYear"));
  textMovieYear_->setMaxLength(4);
  // The pattern also accepts an empty field, so that a year can be erased again.
  textMovieYear_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), textMovieYear_));
  frameTreeEdit_ = frame("frameTreeEdit", QString());
  cbAddCategory_ = button(frameTreeEdit_, "cbAddCategory", "Add Category [F4]");
  cbAddMovie_ = button(frameTreeEdit_, "cbAddMovie", "Add Movie Title [F5]");
  cbAddPerson_ = button(frameTreeEdit_, "cbAddPerson", "Add Person [F6]");
  cbAddSong_ = button(frameTreeEdit_, "cbAddSong", "Add Song/Episode Title [F7]");
  cbRemoveNode_ = button(frameTreeEdit_, "cbRemoveNode", "Remove Entry");
  cbSave_ = button(this, "cbSave", "Save");
  cbSaveToFile_ = button(this, "cbSaveToFile", "Save Award to File");
  checkAlwaysOnTop_ = new QCheckBox(QStringLiteral("Always on top"), this);
  checkAlwaysOnTop_->setObjectName(QStringLiteral("checkAlwaysOnTop"));
  cbDone_ = button(this, "cbDone", "Exit");

  mContext_ = new QMenu(QStringLiteral("Context"), this);
  mContext_->setObjectName(QStringLiteral("mContext"));
  auto entry = [this](const char* name, const char* caption) {
    QAction* a = mContext_->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  mAddMovie_ = entry("mAddMovie", "Add Movie Title");
  mAddPerson_ = entry("mAddPerson", "Add Person");
  mAddFunction_ = entry("mAddFunction", "Add Function");
  mAddSong_ = entry("mAddSong", "Add Song Title");
  mdash_ = mContext_->addSeparator();
  mdash_->setObjectName(QStringLiteral("mdash"));
  mRemoveNode_ = entry("mRemoveNode", "Remove");

  // The design places, in twips, inside an area of 7905 by 8700.
  SetTwipsGeometry(comboAwards_, 360, 120, 2775, 330);
  SetTwipsGeometry(comboYears_, 3240, 120, 1335, 330);
  SetTwipsGeometry(tree_, 120, 720, 4695, 7935);
  SetTwipsGeometry(frameAddAward_, 5040, 120, 2655, 2415);
  SetTwipsGeometry(cbAddAward_, 240, 240, 2175, 375);
  SetTwipsGeometry(cbAddYear_, 240, 720, 2175, 375);
  SetTwipsGeometry(cbRemoveYear_, 240, 1320, 2175, 375);
  SetTwipsGeometry(cbRemoveAward_, 240, 1800, 2175, 375);
  SetTwipsGeometry(frameMovieYear_, 5040, 2640, 1695, 615);
  SetTwipsGeometry(textMovieYear_, 120, 240, 1335, 285);
  SetTwipsGeometry(frameTreeEdit_, 5040, 3360, 2655, 3015);
  SetTwipsGeometry(cbAddCategory_, 240, 240, 2175, 375);
  SetTwipsGeometry(cbAddMovie_, 240, 840, 2175, 375);
  SetTwipsGeometry(cbAddPerson_, 240, 1320, 2175, 375);
  SetTwipsGeometry(cbAddSong_, 240, 1800, 2175, 495);
  SetTwipsGeometry(cbRemoveNode_, 240, 2400, 2175, 375);
  SetTwipsGeometry(cbSave_, 5400, 6480, 2055, 375);
  SetTwipsGeometry(cbSaveToFile_, 5400, 7080, 2055, 675);
  SetTwipsGeometry(checkAlwaysOnTop_, 5040, 7920, 2175, 255);
  SetTwipsGeometry(cbDone_, 6000, 8280, 1215, 375);
  resize(PixelsFromTwips(7905), PixelsFromTwips(8700));

  // These signals also come from changes made by code. Methods that refill a list therefore block
  // them wherever loading must not start yet.
  connect(comboAwards_, &QComboBox::currentIndexChanged, this, [this] { awardChosen(); });
  connect(comboYears_, &QComboBox::currentIndexChanged, this, [this] { yearChosen(); });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (current) EnableTreeButtons(current);
    else DisableTreeButtons();
  });
  // A click on the row that is already current gives no currentItemChanged, so the buttons are
  // refreshed here as well.
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { EnableTreeButtons(item); });
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (selected()) mContext_->popup(tree_->viewport()->mapToGlobal(pos));
  });
  connect(textMovieYear_, &QLineEdit::textEdited, this, [this](const QString& t) { movieYearEdited(t); });
  // The focus goes back to the tree after the operation, because the function keys are caught by
  // the filter on the tree.
  auto onClick = [this](QPushButton* b, void (frmAwardBrowser::*op)()) {
    connect(b, &QPushButton::clicked, this, [this, op] {
      (this->*op)();
      tree_->setFocus();
    });
  };
  onClick(cbAddCategory_, &frmAwardBrowser::AddCategory);
  onClick(cbAddMovie_, &frmAwardBrowser::AddMovie);
  onClick(cbAddPerson_, &frmAwardBrowser::AddPerson);
  onClick(cbAddSong_, &frmAwardBrowser::AddSong);
  onClick(cbRemoveNode_, &frmAwardBrowser::RemoveNode);
  // SaveAwardTree returns a bool and so does not fit the member pointer type that onClick takes.
  connect(cbSave_, &QPushButton::clicked, this, [this] {
    SaveAwardTree();
    tree_->setFocus();
  });
  connect(cbAddAward_, &QPushButton::clicked, this, &frmAwardBrowser::AddAward);
  connect(cbAddYear_, &QPushButton::clicked, this, &frmAwardBrowser::AddYear);
  connect(cbRemoveAward_, &QPushButton::clicked, this, &frmAwardBrowser::RemoveAward);
  connect(cbRemoveYear_, &QPushButton::clicked, this, &frmAwardBrowser::RemoveYear);
  connect(cbSaveToFile_, &QPushButton::clicked, this, &frmAwardBrowser::SaveAwardToFile);
  connect(cbDone_, &QPushButton::clicked, this, &QWidget::close);
  connect(checkAlwaysOnTop_, &QCheckBox::toggled, this, [this](bool on) {
    // Read before the flag changes, because afterwards isVisible() would be false. A window that
    // was not shown yet stays hidden.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) show();  // a change of flags hides the window
  });
  connect(mAddMovie_, &QAction::triggered, this, &frmAwardBrowser::AddMovie);
  connect(mAddPerson_, &QAction::triggered, this, &frmAwardBrowser::AddPerson);
  connect(mAddSong_, &QAction::triggered, this, &frmAwardBrowser::AddSong);
  connect(mAddFunction_, &QAction::triggered, this, &frmAwardBrowser::AddFunction);
  connect(mRemoveNode_, &QAction::triggered, this, &frmAwardBrowser::RemoveNode);
}

frmAwardBrowser::~frmAwardBrowser() = default;

void frmAwardBrowser::SetBrowseMode(bool flag) { browseMode_ = flag; }

QTreeWidgetItem* frmAwardBrowser::selected() const { return tree_->currentItem(); }

// Logs the error, shows it, and returns false in every case, so that a bool method can report and
// leave in one statement, as SaveAwardTree does.
bool frmAwardBrowser::failed(const QString& what, const QString& reason) {
  TraceLog(QStringLiteral("frmAwardBrowser: ") + what + QStringLiteral(": ") + reason, TraceLevel::Error);
  prompts().message(what + QStringLiteral("\r\n") + reason, MsgButtons::OK, MsgIcon::Exclamation,
                    tr_("Award Editor"), std::nullopt, this);
  return false;
}

// ---------------------------------------------------------------------------
// Loading and closing

void frmAwardBrowser::showEvent(QShowEvent* e) {
  // Later shows, such as the one after toggling "Always on top", must not read the lists again,
  // since that would replace the tree being edited.
  if (!loaded_) {
    loaded_ = true;
    loadWindow();
  }
  QWidget::showEvent(e);
}

void frmAwardBrowser::loadWindow() {
  treeSaved_ = true;
  nodeCounter_ = 0;
  if (browseMode_) {
    setWindowTitle(tr_("Award Browser"));
    // What remains is the two lists and the Exit button, which moves up beside them. The tree is
    // not needed, as yearChosen hands the year to the callback in this mode.
    for (QWidget* w : std::initializer_list<QWidget*>{tree_, frameAddAward_, frameMovieYear_, frameTreeEdit_, cbSave_,
                                                      cbSaveToFile_, checkAlwaysOnTop_})
      w->hide();
    SetTwipsGeometry(cbDone_, 4920, 120, 1215, 375);
    setFixedSize(PixelsFromTwips(6240), PixelsFromTwips(615));
    if (QWidget* owner = parentWidget()) {
      // Comes after setFixedSize, because the centring uses the final width and height.
      const QRect o = owner->frameGeometry();
      move(o.center() - QPoint(width() / 2, height() / 2));
    }
  } else {
    setWindowTitle(tr_("Award Editor"));
    // The captions set in the constructor are English and serve as input to Translate here. The
    // buttons already have their widths, which fitCaption measures against.
    for (QPushButton* b : {cbSave_, cbAddYear_, cbAddAward_, cbRemoveAward_, cbRemoveYear_, cbAddCategory_, cbAddMovie_,
                           cbAddPerson_, cbAddSong_, cbRemoveNode_, cbSaveToFile_})
      fitCaption(b, Translate(b->text()));
    for (QAction* a : {mAddMovie_, mAddPerson_, mAddSong_, mRemoveNode_, mAddFunction_}) a->setText(Translate(a->text()));
    checkAlwaysOnTop_->setText(Translate(checkAlwaysOnTop_->text()));
    frameMovieYear_->setTitle(Translate(frameMovieYear_->title()));
    // The window is not made smaller than the design area its controls need.
    setMinimumSize(PixelsFromTwips(7905), PixelsFromTwips(8700));
    // The stored place; a first start leaves the place to the window system.
    auto stored = [](const char* key) {
      // A missing or non-numeric entry gives nullopt, so that a stored 0 still counts as a real
      // coordinate.
      bool ok = false;
      const int v = GetINIString(kAwardBrowserSection, QString::fromLatin1(key), QString(), SettingsFile).trimmed().toInt(&ok);
      return ok ? std::optional<int>(v) : std::nullopt;
    };
    const std::optional<int> left = stored("Left"), top = stored("Top");
    if (left && top) move(PixelsFromTwips(*left), PixelsFromTwips(*top));
    // The position needs both coordinates, while width and height each fall back to the present
    // size. A stored size below the minimum set above does not shrink the window further.
    const int width = stored("Width").value_or(WidthTwips(this));
    const int height = stored("Height").value_or(HeightTwips(this));
    resize(std::max(1, PixelsFromTwips(width)), std::max(1, PixelsFromTwips(height)));
  }
  cbDone_->setText(Translate(cbDone_->text()));
  {
    const QSignalBlocker block(comboAwards_);
    comboAwards_->clear();
  }
  cbAddCategory_->setEnabled(false);
  QStringList awards;
  if (CurrentDatabase) {
    // An error ends the reading but not the loading: names read before it are still listed.
    try {
      for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT DISTINCT Award FROM Awards ORDER BY Award"));
           !rs.eof(); rs.moveNext())
        awards << rs.text(QStringLiteral("Award"));
    } catch (const DbError& e) {
      failed(tr_("The awards could not be read."), e.message());
    }
  }
  {
    // Adding entries to an empty box makes the first one current by itself. That signal is held
    // back so that loading starts once, from selectFirst.
    const QSignalBlocker block(comboAwards_);
    comboAwards_->addItems(awards);
    comboAwards_->setCurrentIndex(-1);
  }
  if (!awards.isEmpty()) selectFirst(comboAwards_);
  // The base state after loading: only Remove Entry (and Add Category when a year is shown).
  TreeButtonState s = ::DisableTreeButtons();
  s.removeEntry = s.mRemove = true;
  // Has to come last: selectFirst may have loaded a tree and set the buttons for its current node,
  // and this replaces that state. Add Category is not part of it and keeps what awardChosen
  // decided.
  applyButtons(s);
}

void frmAwardBrowser::closeEvent(QCloseEvent* e) {
  // A name still being typed is part of the tree's changes.
  EndOpenEdit(tree_, true);
  // Must follow the end of the open edit, which can set the unsaved mark through renamed(). Asked
  // earlier, the question could be skipped and the typed name lost.
  if (AskSaveChanges() == MsgResult::Cancel) {
    e->ignore();
    return;
  }
  // Minimized, maximized and full-screen geometry is no place to return to, so the values stored
  // earlier are left alone then. Browse mode has a fixed size and stores nothing.
  if (!browseMode_ && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
    WriteINIString(kAwardBrowserSection, QStringLiteral("Left"), QString::number(TwipsFromPixels(x())), SettingsFile);
    WriteINIString(kAwardBrowserSection, QStringLiteral("Top"), QString::number(TwipsFromPixels(y())), SettingsFile);
    WriteINIString(kAwardBrowserSection, QStringLiteral("Width"), QString::number(WidthTwips(this)), SettingsFile);
    WriteINIString(kAwardBrowserSection, QStringLiteral("Height"), QString::number(HeightTwips(this)), SettingsFile);
  }
  e->accept();
}

void frmAwardBrowser::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!browseMode_) layoutEditMode();
}

void frmAwardBrowser::layoutEditMode() {
  const int w = WidthTwips(this), h = HeightTwips(this);
  // The right column keeps its distance from the right edge and the tree gets the rest. At a width
  // of 7905 twips the frames start at about 7905 - 2655 - 300 = 4950, and the tree is about 4950 -
  // 120 - 500 = 4330 wide, where 120 is its left edge. Vertical positions on the right do not
  // change.
  const int frameLeft = w - WidthTwips(frameAddAward_) - 300;
  for (QWidget* f : {static_cast<QWidget*>(frameAddAward_), static_cast<QWidget*>(frameTreeEdit_),
                     static_cast<QWidget*>(frameMovieYear_)})
    f->move(PixelsFromTwips(frameLeft), f->y());
  for (QPushButton* b : {cbDone_, cbSave_, cbSaveToFile_})
    b->move(PixelsFromTwips(w - WidthTwips(b) - 550), b->y());
  checkAlwaysOnTop_->move(cbSaveToFile_->x(), checkAlwaysOnTop_->y());
  const int treeWidth = frameLeft - 120 - 500;
  // 720 is the top of the tree and 100 the margin below it, so a height of 8700 gives 7880.
  const int treeHeight = h - 720 - 100;
  // In a window too small for it the tree keeps its last size instead of getting a negative one.
  if (treeWidth > 0 && treeHeight > 0) tree_->resize(PixelsFromTwips(treeWidth), PixelsFromTwips(treeHeight));
}

// ---------------------------------------------------------------------------
// The lists

void frmAwardBrowser::awardChosen() {
  // Set while a refused switch puts the old entry back. That raises this signal again, and the
  // nested call ends here instead of asking a second time.
  if (switchCancelled_) {
    switchCancelled_ = false;
    return;
  }
  if (AskSaveChanges() == MsgResult::Cancel) {
    switchCancelled_ = true;
    // The box already shows the new award when the signal arrives, so the old one is restored from
    // loadedAward_. Clearing the flag afterwards covers the case that no signal came; left set, it
    // would swallow the next real choice.
    selectText(comboAwards_, loadedAward_);
    switchCancelled_ = false;
    return;
  }
  {
    const QSignalBlocker block(comboYears_);
    comboYears_->clear();
  }
  tree_->clear();
  // The emptied tree stands for no award year now. With these names empty, SaveAwardTree refuses
  // to write it over the year that was shown before.
  loadedAward_.clear();
  loadedYear_.clear();
  const QString award = comboAwards_->currentText();
  QStringList years;
  if (CurrentDatabase && !award.isEmpty()) {
    try {
      for (Recordset rs = CurrentDatabase->openRecordset(
               QStringLiteral("SELECT DISTINCT Year FROM Awards WHERE Award = ? ORDER BY Year"), {award});
           !rs.eof(); rs.moveNext())
        years << QString::number(rs.integer(QStringLiteral("Year")));
    } catch (const DbError& e) {
      failed(tr_("The years of the award could not be read."), e.message());
    }
  }
  {
    // As in loadWindow, the entry that becomes current by itself must not load anything;
    // selectFirst below does that once.
    const QSignalBlocker block(comboYears_);
    comboYears_->addItems(years);
    comboYears_->setCurrentIndex(-1);
  }
  if (!years.isEmpty()) {
    // Runs yearChosen before it returns, so the first year is loaded or handed to the callback at
    // this point.
    selectFirst(comboYears_);
    cbAddCategory_->setEnabled(true);
  }
  treeSaved_ = true;
}

void frmAwardBrowser::yearChosen() {
  if (comboYears_->currentIndex() < 0) return;
  if (switchCancelled_) {
    switchCancelled_ = false;
    return;
  }
  // When the award was changed, awardChosen has settled the edits already and this returns at
  // once. It asks only when the year alone is switched.
  if (AskSaveChanges() == MsgResult::Cancel) {
    switchCancelled_ = true;
    selectText(comboYears_, loadedYear_);
    switchCancelled_ = false;
    return;
  }
  if (browseMode_) {
    // In browse mode no tree is loaded and the loaded names stay empty; the choice only goes out
    // through the callback, if one was given.
    if (showYear_) showYear_(comboAwards_->currentText(), comboYears_->currentText());
  } else {
    ReloadAwardTree();
  }
}

void frmAwardBrowser::ReloadAwardTree() {
  treeSaved_ = true;
  // These three values are the target of a later save. They are taken now because the list boxes,
  // or the open database, may have changed by then.
  loadedAward_ = comboAwards_->currentText();
  loadedYear_ = comboYears_->currentText();
  loadedDatabase_ = CurrentDatabaseFile;
  try {
    FillAwardTree(loadedAward_, loadedYear_, QString(), tree_, false);
  } catch (const DbError& e) {
    // A partly filled tree must not be saved, since that would replace the complete year in the
    // database. Clearing the names makes SaveAwardTree refuse it.
    tree_->clear();
    loadedAward_.clear();
    loadedYear_.clear();
    failed(tr_("The award year could not be read."), e.message());
  }
  if (QTreeWidgetItem* node = selected()) EnableTreeButtons(node);
  else DisableTreeButtons();
}

// Puts the editor in the state without a loaded year, after an award was added or the last entry
// of a list was removed. emptyYears also clears the year list, which is needed when no award is
// left.
void frmAwardBrowser::showNoTree(bool emptyYears) {
  TreeButtonState s = ::DisableTreeButtons();
  applyButtons(s);
  cbAddCategory_->setEnabled(false);
  {
    // Keeps the clearing from raising currentItemChanged, as the buttons have been set already.
    const QSignalBlocker block(tree_);
    tree_->clear();
  }
  if (emptyYears) {
    const QSignalBlocker block(comboYears_);
    comboYears_->clear();
  }
  loadedAward_.clear();
  loadedYear_.clear();
  treeSaved_ = true;
}

// ---------------------------------------------------------------------------
// Buttons and menu entries

void frmAwardBrowser::applyButtons(const TreeButtonState& s) {
  // What does not fit the node is disabled as a button but hidden in the menu. cbAddCategory_ is
  // not handled here, because it depends on a year being shown and not on the selected node.
  cbRemoveNode_->setEnabled(s.removeEntry);
  cbAddMovie_->setEnabled(s.addMovie);
  cbAddPerson_->setEnabled(s.addPerson);
  cbAddSong_->setEnabled(s.addSong);
  mAddMovie_->setVisible(s.mAddMovie);
  mAddPerson_->setVisible(s.mAddPerson);
  mAddFunction_->setVisible(s.mAddFunction);
  mAddSong_->setVisible(s.mAddSong);
  mdash_->setVisible(s.mDash);
  mRemoveNode_->setVisible(s.mRemove);
  // setText does not emit textEdited, so showing the year of a node is not taken for an edit by
  // movieYearEdited.
  textMovieYear_->setText(s.movieYear);
  textMovieYear_->setEnabled(s.movieYearEnabled);
}

// The leading :: picks the free function that works out the state; the plain name would mean this
// method.
void frmAwardBrowser::DisableTreeButtons() { applyButtons(::DisableTreeButtons()); }

void frmAwardBrowser::EnableTreeButtons(QTreeWidgetItem* node) { applyButtons(::EnableTreeButtons(node)); }

// ---------------------------------------------------------------------------
// Saving

MsgResult frmAwardBrowser::AskSaveChanges() {
  // Yes means "go on", also when there was nothing to save. Every result but Cancel leaves
  // treeSaved_ true, so list signals raised later in the same operation do not ask again.
  if (treeSaved_) return MsgResult::Yes;
  if (loadedYear_.isEmpty()) {
    // Nothing is loaded that the changes could be written to.
    treeSaved_ = true;
    return MsgResult::Yes;
  }
  const MsgResult answer = prompts().message(tr_("Current changes are not saved. Save now?"), MsgButtons::YesNoCancel,
                                             MsgIcon::None, tr_("Save?"), std::nullopt, this);
  if (answer == MsgResult::Cancel) return answer;
  // A failed save counts as Cancel, so the caller stops and the tree with its edits stays on
  // screen.
  if (answer == MsgResult::Yes) return SaveAwardTree() ? answer : MsgResult::Cancel;
  // No gives the edits up by marking them as settled; the tree still shows them until the caller
  // replaces it.
  treeSaved_ = true;
  return answer;
}

bool frmAwardBrowser::SaveAwardTree() {
  // The target is the loaded award and year, not the list boxes, which already show the next
  // choice when a switch brought up the question.
  if (loadedAward_.isEmpty() || loadedYear_.isEmpty()) return false;
  // After a switch of database the tree belongs to the other collection:
  // writing it here would replace this collection's year with it.
  if (CurrentDatabaseFile != loadedDatabase_)
    return failed(tr_("The award year could not be saved:"),
                  tr_("It was read from another database (%1).").arg(loadedDatabase_));
  QString error;
  if (!::SaveAwardTree(tree_, loadedAward_, loadedYear_, &error))
    return failed(tr_("The award year could not be saved:"), error);
  treeSaved_ = true;
  return true;
}

// ---------------------------------------------------------------------------
// Awards and years

void frmAwardBrowser::AddAward() {
  if (AskSaveChanges() == MsgResult::Cancel) return;
  const QString name =
      InputText(tr_("Enter new name of new award:"), tr_("Enter Award Name"), this, QString(), false).trimmed();
  if (name.isEmpty()) return;
  // A name that is already listed is only selected, which loads it like a choice by hand.
  if (comboAwards_->findText(name, Qt::MatchExactly) >= 0) {
    selectText(comboAwards_, name);
    return;
  }
  // Only the list gets the new award; nothing is written to the database here. In an empty list
  // addItem makes the entry current by itself, otherwise selectText does, and either way
  // awardChosen runs.
  comboAwards_->addItem(name);
  selectText(comboAwards_, name);
  showNoTree(false);
  tree_->setFocus();
}

void frmAwardBrowser::AddYear() {
  if (AskSaveChanges() == MsgResult::Cancel) return;
  if (comboAwards_->currentText().isEmpty()) {
    prompts().message(tr_("Select award first!"), MsgButtons::OK, MsgIcon::Information, tr_("Select Award"),
                      std::nullopt, this);
  } else {
    const QString answer = InputText(tr_("Enter new year:"), tr_("Enter Year"), this, QString(), false).trimmed();
    if (answer.isEmpty()) return;
    if (comboYears_->findText(answer, Qt::MatchExactly) >= 0) {
      selectText(comboYears_, answer);
      return;
    }
    bool ok = false;
    const int year = answer.toInt(&ok);
    if (!ok) return;
    // The number is looked up again in its plain form: "02001" is not found as typed, toInt makes
    // it 2001, and a listed 2001 is then selected instead of being added twice.
    const QString text = QString::number(year);
    if (comboYears_->findText(text, Qt::MatchExactly) >= 0) {
      selectText(comboYears_, text);
      return;
    }
    comboYears_->addItem(text);
    // Making the entry current runs yearChosen, which in the editor sets loadedYear_, so a later
    // save goes to the new year. No row is written here.
    selectText(comboYears_, text);
  }
  TreeButtonState s = ::DisableTreeButtons();
  s.removeEntry = s.mRemove = true;
  applyButtons(s);
  // awardChosen enables this only for an award that has years, so the first year of a new award
  // has to enable it here.
  cbAddCategory_->setEnabled(true);
  tree_->setFocus();
}

void frmAwardBrowser::RemoveAward() {
  const QString award = comboAwards_->currentText();
  if (award.isEmpty()) return;
  // Changes are settled first: a tree saved after the removal would bring the award back.
  if (AskSaveChanges() == MsgResult::Cancel) return;
  if (prompts().message(tr_("Do you really want to delete all entries for this award?"), MsgButtons::YesNo,
                        MsgIcon::None, tr_("Delete Award"), std::nullopt, this) != MsgResult::Yes)
    return;
  removeCurrent(comboAwards_, QStringLiteral("DELETE FROM Awards WHERE Award = ?"), {award},
                tr_("The award could not be deleted."));
}

void frmAwardBrowser::RemoveYear() {
  const QString award = comboAwards_->currentText();
  const QString yearText = comboYears_->currentText();
  if (yearText.isEmpty()) return;
  if (AskSaveChanges() == MsgResult::Cancel) return;
  if (prompts().message(tr_("Do you really want to delete all entries for this award of this year?"),
                        MsgButtons::YesNo, MsgIcon::None, tr_("Delete Year"), std::nullopt, this) != MsgResult::Yes)
    return;
  bool ok = false;
  // The list holds text, but the query gets the year as a number.
  const int year = yearText.toInt(&ok);
  if (!ok) return;
  removeCurrent(comboYears_, QStringLiteral("DELETE FROM Awards WHERE Award = ? AND Year = ?"), {award, year},
                tr_("The award year could not be deleted."));
}

void frmAwardBrowser::removeCurrent(QComboBox* combo, const QString& sql, const DbParams& params,
                                    const QString& failure) {
  try {
    // If the statement throws, the method leaves before the list is touched, so the entry stays as
    // long as its rows do.
    CurrentDb().executeChecked(sql, params);
  } catch (const DbError& e) {
    failed(failure, e.message());
    return;
  }
  {
    // Removing the current entry makes a neighbour current. Without the block that one would be
    // loaded first and the first entry right after it.
    const QSignalBlocker block(combo);
    combo->removeItem(combo->currentIndex());
  }
  // When the last award goes, the year list is emptied with it. When the last year goes, the award
  // stays selected above an empty tree.
  if (combo->count() == 0) showNoTree(combo == comboAwards_);
  else selectFirst(combo);
  tree_->setFocus();
}

void frmAwardBrowser::SaveAwardToFile() {
  const QString award = comboAwards_->currentText();
  if (award.isEmpty()) {
    prompts().message(tr_("No award selected"), MsgButtons::OK, MsgIcon::None, QString(), std::nullopt, this);
    return;
  }
  // The export gets only the name of the award, not the tree, so pending edits have to be settled
  // before it starts.
  if (AskSaveChanges() == MsgResult::Cancel) return;
  ExportAward(award, QString());
}

// ---------------------------------------------------------------------------
// The tree

QString frmAwardBrowser::nextKey() { return QStringLiteral("K") + QString::number(nodeCounter_++); }

QTreeWidgetItem* frmAwardBrowser::addNode(QTreeWidgetItem* parent, const QString& key, const QString& text,
                                          const QString& tag, const QColor& colour, bool bold) {
  return AddAwardNode(tree_, parent, key, text, tag, colour, bold);
}

// Common ending for an added movie or song: opens the parent so that the node can be seen, makes
// the node current, so that the next addition starts from it, and sets the unsaved mark.
void frmAwardBrowser::selectAdded(QTreeWidgetItem* node) {
  if (node->parent()) node->parent()->setExpanded(true);
  tree_->scrollToItem(node);
  tree_->setCurrentItem(node);
  EnableTreeButtons(node);
  treeSaved_ = false;
}

void frmAwardBrowser::AddCategory() {
  if (!CurrentDatabase) return;
  QStringList known;
  // The names, taken from all years of the award, are only suggestions for the question below. A
  // failed read is therefore logged without a message, and the question still comes.
  try {
    for (Recordset rs = CurrentDatabase->openRecordset(
             QStringLiteral("SELECT DISTINCT Category FROM Awards WHERE Award = ? ORDER BY Category"),
             {comboAwards_->currentText()});
         !rs.eof(); rs.moveNext())
      known << rs.text(QStringLiteral("Category"));
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("AddCategory: ") + e.message(), TraceLevel::Error);
  }
  const std::optional<QString> answer =
      prompts().inputCombo(tr_("Enter category name:"), tr_("Category Name"), known, QString(), this);
  const QString name = answer ? answer->trimmed() : QString();
  if (name.isEmpty()) return;
  if (CategoryExists(tree_, name)) {
    prompts().message(tr_("Category already exists!"), MsgButtons::OK, MsgIcon::Information, QString(), std::nullopt,
                      this);
    return;
  }
  // The keys of the three nodes build on the name: "Best Song" gives "NBest Song" for the
  // category, "NBest SongNX" for the winners and "NBest SongN" for the nominated. CategoryExists
  // above keeps a name from being used twice.
  const QString key = QStringLiteral("N") + name;
  QTreeWidgetItem* category = addNode(nullptr, key, name, QStringLiteral("Category"), QColor(), true);
  QTreeWidgetItem* won =
      addNode(category, key + QStringLiteral("NX"), tr_("Won"), QStringLiteral("Won"), kWonColour, true);
  QTreeWidgetItem* nominated =
      addNode(category, key + QStringLiteral("N"), tr_("Nominated"), QStringLiteral("Lost"), kNominatedColour, true);
  category->setExpanded(true);
  // With the winners' row selected, AddMovie puts the next title below it. Scrolling to the second
  // row afterwards brings the new rows into view.
  tree_->setCurrentItem(won);
  EnableTreeButtons(won);
  tree_->scrollToItem(nominated);
}

void frmAwardBrowser::AddMovie() {
  // The climb allows adding a title while a person or song below the group is selected. From a
  // category it ends at null and nothing is asked.
  QTreeWidgetItem* group = selected();
  while (group && !isGroup(group)) group = group->parent();
  if (!group) return;
  const QString title = InputText(tr_("Enter movie title:"), tr_("Movie Title"), this, QString(), false).trimmed();
  if (title.isEmpty()) return;
  // The part after the bar is the movie year, empty at first and filled by movieYearEdited.
  // nextKey counts up, giving K0, K1 and so on.
  selectAdded(addNode(group, nextKey(), title, QStringLiteral("Movie|"), kTitleColour, false));
}

void frmAwardBrowser::AddPerson() {
  QTreeWidgetItem* parent = selected();
  // Asks the rule that also sets the buttons, for the node selected now, so the check holds
  // whether the call came from a button, a key or the menu.
  if (!parent || !::EnableTreeButtons(parent).addPerson) return;
  const QString text =
      InputText(tr_("Enter name of person or group:"), tr_("Person Name"), this, QString(), false).trimmed();
  if (text.isEmpty()) return;
  bool added = false;
  // One answer may hold several names. Each becomes a node of its own, and empty parts are
  // dropped; if nothing is left, the tree does not count as changed.
  for (const QString& part : SplitNominees(text)) {
    const QString name = part.trimmed();
    if (name.isEmpty()) continue;
    tree_->scrollToItem(addNode(parent, nextKey(), name, QStringLiteral("Nominee"), QColor(), false));
    added = true;
  }
  if (!added) return;
  parent->setExpanded(true);
  // The selection stays on the parent, unlike after a movie or song, so further persons go to the
  // same place.
  tree_->setCurrentItem(parent);
  EnableTreeButtons(parent);
  treeSaved_ = false;
}

void frmAwardBrowser::AddSong() {
  QTreeWidgetItem* parent = selected();
  if (!parent || !::EnableTreeButtons(parent).addSong) return;
  const QString title =
      InputText(tr_("Enter song/episode title:"), tr_("Song/Episode Title"), this, QString(), false).trimmed();
  if (title.isEmpty()) return;
  selectAdded(addNode(parent, nextKey(), QuotedSongTitle(title), QStringLiteral("Song"), kSongColour, false));
}

void frmAwardBrowser::AddFunction() {
  QTreeWidgetItem* node = selected();
  if (!node || AwardNodeKindOf(node) != AwardNodeKind::Nominee) return;
  // Name and role share the text of the node. The present role is offered for editing and the text
  // is rebuilt with the same name. Cancel leaves it alone, while an emptied answer still goes
  // through NomineeWithRole.
  const NomineeRole current = SplitNomineeRole(node->text(0));
  const std::optional<QString> answer =
      prompts().inputText(tr_("Enter the role the person occupied (e.g. Writer/Lyrics/Director)"),
                          tr_("Enter Function/Role"), current.role, false, this);
  if (!answer) return;
  node->setText(0, NomineeWithRole(current.name, *answer));
  treeSaved_ = false;
}

void frmAwardBrowser::RemoveNode() {
  QTreeWidgetItem* node = selected();
  if (tree_->topLevelItemCount() == 0 || !node) return;
  if (prompts().message(tr_("Do you really want to remove selected data with all its subentries?"), MsgButtons::YesNo,
                        MsgIcon::None, tr_("Remove Entry"), std::nullopt, this) != MsgResult::Yes)
    return;
  // Deleting an item takes it and its children out of the tree. The current node has to be read
  // again afterwards, as the old pointer is no longer valid.
  delete node;
  treeSaved_ = false;
  if (QTreeWidgetItem* now = selected()) EnableTreeButtons(now);
}

void frmAwardBrowser::RenameNode() {
  QTreeWidgetItem* node = selected();
  if (tree_->topLevelItemCount() == 0 || !node || isGroup(node)) return;
  // Qt edits only items that carry this flag. The finished text comes back through RenameDelegate
  // to renamed().
  node->setFlags(node->flags() | Qt::ItemIsEditable);
  tree_->editItem(node, 0);
}

void frmAwardBrowser::renamed(const QModelIndex& index, const QString& text) {
  // An editor closed with its text unchanged must not mark the tree as edited.
  if (text == index.data(Qt::DisplayRole).toString()) return;
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return;  // a node keeps a text
  tree_->model()->setData(index, trimmed, Qt::DisplayRole);
  treeSaved_ = false;
}

void frmAwardBrowser::movieYearEdited(const QString& text) {
  QTreeWidgetItem* node = selected();
  if (!node || AwardNodeKindOf(node) != AwardNodeKind::Movie) return;
  // Runs at each keystroke: typing 1999 stores "Movie|1", then "Movie|19" and so on, and an erased
  // field leaves "Movie|".
  const QString tag = QStringLiteral("Movie|") + text;
  if (node->data(0, AwardTagRole).toString() == tag) return;
  node->setData(0, AwardTagRole, tag);
  treeSaved_ = false;
}

// ---------------------------------------------------------------------------
// Keys

bool frmAwardBrowser::eventFilter(QObject* watched, QEvent* e) {
  if (watched != tree_ || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease))
    return QWidget::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  // handledKey_ holds the key whose press was used here, so that its release is swallowed too. A
  // new press resets it, because the release may have gone to a dialog that the operation opened.
  if (e->type() == QEvent::KeyPress && !k->isAutoRepeat()) handledKey_ = 0;
  if (e->type() == QEvent::KeyRelease) {
    if (k->isAutoRepeat()) return false;
    // Saving acts on the release of S while Ctrl is still held. It stands before the check for an
    // empty tree, so it is tried there as well.
    if (k->key() == Qt::Key_S && k->modifiers() == Qt::ControlModifier) {
      SaveAwardTree();
      return true;
    }
    if (handledKey_ && k->key() == handledKey_) {
      handledKey_ = 0;
      return true;
    }
    return false;
  }
  // With an empty tree the keys pass on. The release of F4 then reaches keyReleaseEvent, which is
  // how the first category can be added by key.
  if (tree_->topLevelItemCount() == 0) return false;
  auto run = [this, k](QPushButton* enabledBy, void (frmAwardBrowser::*op)()) {
    // Noted before the operation runs, and also when the button is disabled, so that the tree does
    // not act on the key itself.
    handledKey_ = k->key();
    if (enabledBy->isEnabled()) (this->*op)();
    return true;
  };
  switch (k->key()) {
    case Qt::Key_F4: return run(cbAddCategory_, &frmAwardBrowser::AddCategory);
    case Qt::Key_F5: return run(cbAddMovie_, &frmAwardBrowser::AddMovie);
    case Qt::Key_F6: return run(cbAddPerson_, &frmAwardBrowser::AddPerson);
    case Qt::Key_F7: return run(cbAddSong_, &frmAwardBrowser::AddSong);
    case Qt::Key_Delete: return run(cbRemoveNode_, &frmAwardBrowser::RemoveNode);
    case Qt::Key_F2:
      handledKey_ = k->key();
      RenameNode();
      return true;
    case Qt::Key_Up:
      // Arrow keys can carry the keypad modifier, on macOS even those of the main block, so it
      // counts as a plain press. Up goes to the parent instead of the row above; a top-level row
      // leaves the key to the tree.
      if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
        QTreeWidgetItem* node = selected();
        if (node && node->parent()) {
          tree_->setCurrentItem(node->parent());
          EnableTreeButtons(node->parent());
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

void frmAwardBrowser::keyReleaseEvent(QKeyEvent* e) {
  if (!browseMode_) {
    // Serves F4 when the tree did not use it, for instance while it is empty or another control
    // has the focus. A press used in eventFilter has its release swallowed there, so the category
    // question does not come twice.
    if (e->key() == Qt::Key_F4 && !e->isAutoRepeat() && cbAddCategory_->isEnabled()) AddCategory();
    tree_->setFocus();
  }
  QWidget::keyReleaseEvent(e);
}
