/*
 * Edits the credits of one record in a separate window, with the rows held in list_ and the tree
 * merely mirroring them. Typing in a box writes at once into the row selected in list_, and
 * refreshRow copies it to the tree; adding, removing and moving change list_ first and then
 * rebuild the tree with refreshList. While showing_ is above zero the boxes and the tree are being
 * filled by code, and their change handlers return early so that nothing is written back. Open
 * loads the rows, keeps a copy in loaded_ and blocks the opener. Save stores the rows and then
 * closes, and closeEvent settles unsaved changes, releases the opener and emits closed.
 */
#include "editors/frmEditCastCrew.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "core/MainWindowHooks.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "core/XMLEntities.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/frmListView.h"
#include "shell/SaveQuestion.h"

namespace {

// The tree's columns from left to right. columnCount has to stay last, where its value, 7, is the
// number of columns before it.
enum Column { colName, colRole, colPos, colU, colV, colR, colC, columnCount };

// Returned by reference so that it can be set as well as read. As a QPointer it turns null by
// itself when the window is destroyed.
QPointer<frmEditCastCrew>& openEditor() {
  static QPointer<frmEditCastCrew> w;
  return w;
}


// A flag is kept as text, "X" or empty, which is both what the row stores and what its cell shows.
// ShowCredit turns it back into a tick with IsX.
QString flagCell(bool on) { return on ? QStringLiteral("X") : QString(); }

}  // namespace

frmEditCastCrew* CastCrewEditorWindow() { return openEditor().data(); }

frmEditCastCrew* OpenCastCrewEditor(const QString& id, bool isEpisode, bool isCast, QWidget* opener) {
  // An open editor stays on its own record: the arguments of this call are dropped, so the
  // returned window's recordId() may differ from the id asked for.
  if (frmEditCastCrew* open = openEditor().data()) {
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* w = new frmEditCastCrew(id, isEpisode, isCast, opener);
  try {
    w->Open();
  } catch (const DbError& e) {
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error"), std::nullopt, opener);
    delete w;
    return nullptr;
  }
  return w;
}

frmEditCastCrew::frmEditCastCrew(const QString& id, bool isEpisode, bool isCast, QWidget* opener)
    : QWidget(nullptr, Qt::Window), id_(id), isEpisode_(isEpisode), isCast_(isCast) {
  QWidget* main = mainWindow().widget();
  // No opener counts as the main window. The flag later decides whether the main window is blocked
  // together with its database menus or some other widget is just disabled.
  fromMainWindow_ = !opener || opener == main;
  opener_ = fromMainWindow_ ? main : opener;
  setObjectName(QStringLiteral("frmEditCastCrew"));
  MarkAsksBeforeClosing(this);
  // The object is deleted after an accepted close, so a pointer kept beyond that has to be a
  // QPointer or be fetched again with CastCrewEditorWindow().
  setAttribute(Qt::WA_DeleteOnClose);
  buildControls();
}

frmEditCastCrew::~frmEditCastCrew() {
  // closeEvent has normally cleared this already; here it covers a window deleted without being
  // closed. The comparison leaves another editor's entry alone.
  if (openEditor() == this) openEditor() = nullptr;
}

// Creates and connects the controls for every kind of record. What depends on isCast_ and
// isEpisode_ is settled later, in Open and setColumnWidths.
void frmEditCastCrew::buildControls() {
  const QFont arial(QStringLiteral("Arial"));
  listCredits_ = new ReportList(this);
  listCredits_->setObjectName(QStringLiteral("listCredits"));
  listCredits_->setFont(arial);
  listCredits_->setColumnCount(columnCount);
  listCredits_->setHeaderLabels({tr_("Name"), tr_("Role"), tr_("Pos"), QStringLiteral("U"), QStringLiteral("V"),
                                 QStringLiteral("R"), QStringLiteral("C")});
  listCredits_->setRootIsDecorated(false);
  listCredits_->setSelectionMode(QAbstractItemView::SingleSelection);
  listCredits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // An item's index in the tree must equal its row's index in list_, since selecting and
  // refreshRow rely on it. Hence neither sorting nor a header click may reorder the items.
  listCredits_->setSortingEnabled(false);
  listCredits_->header()->setSectionsClickable(false);
  listCredits_->setColumnHidden(colPos, true);
  // Carries the user's selection from the tree to list_ and the boxes. While showing_ is raised,
  // code is setting the selection and list_ already has the right one.
  connect(listCredits_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (showing_) return;
    const QList<QTreeWidgetItem*> sel = listCredits_->selectedItems();
    if (sel.isEmpty()) {
      list_.select(-1);  // the boxes keep what they show but write into no row
      return;
    }
    const int index = listCredits_->indexOfTopLevelItem(sel.first());
    list_.select(index);
    ShowCredit(index);
  });

  labelName_ = new QLabel(tr_("Name"), this);
  textName_ = new QLineEdit(this);
  textName_->setObjectName(QStringLiteral("textName"));
  textName_->setFont(arial);
  labelName_->setBuddy(textName_);
  // Each change goes straight into the selected row, so Save has nothing to collect from the
  // boxes. With no row selected the text goes nowhere.
  connect(textName_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (showing_ || !list_.current()) return;
    list_.current()->name = text;
    refreshRow(list_.selected());
  });

  labelRole_ = new QLabel(tr_("Role"), this);
  comboRole_ = new QComboBox(this);
  comboRole_->setObjectName(QStringLiteral("comboRole"));
  comboRole_->setEditable(true);
  comboRole_->setInsertPolicy(QComboBox::NoInsert);
  comboRole_->setFont(arial);
  InstallComboAutoComplete(comboRole_);
  labelRole_->setBuddy(comboRole_);
  // Shared by typing and by picking an entry. Both signals may come for one pick, which does no
  // harm as the same text is written twice.
  const auto writeRole = [this] {
    if (showing_ || !list_.current()) return;
    list_.current()->role = comboRole_->currentText();
    refreshRow(list_.selected());
  };
  connect(comboRole_, &QComboBox::editTextChanged, this, writeRole);
  connect(comboRole_, &QComboBox::activated, this, writeRole);

  labelBirthYear_ = new QLabel(tr_("BirthYear"), this);
  textBirthYear_ = new QLineEdit(this);
  textBirthYear_->setObjectName(QStringLiteral("textBirthYear"));
  // Digits and dots may be typed, and the box may be empty: "1950" passes, "c1950" does not.
  textBirthYear_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), textBirthYear_));
  labelBirthYear_->setBuddy(textBirthYear_);
  connect(textBirthYear_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (showing_ || !list_.current()) return;
    list_.current()->birthYear = text;
    refreshRow(list_.selected());
  });

  // cell is a pointer to the CreditRow member the box stands for, so one handler serves the four
  // boxes: with &CreditRow::voice, ticking writes "X" into the selected row's voice and unticking
  // empties it.
  const auto flagBox = [this](const char* name, const QString& caption, QString CreditRow::*cell) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    // However the box changed (a click, the space key, a screen reader's
    // toggle, code), the selected row takes what it shows.
    connect(box, &QCheckBox::toggled, this, [this, cell](bool on) {
      if (showing_ || !list_.current()) return;
      list_.current()->*cell = flagCell(on);
      refreshRow(list_.selected());
    });
    return box;
  };
  checkIsUncredited_ = flagBox("checkIsUncredited", tr_("uncredited"), &CreditRow::uncredited);
  checkIsVoice_ = flagBox("checkIsVoice", tr_("voice"), &CreditRow::voice);
  checkIsRegular_ = flagBox("checkIsRegular", QStringLiteral("Regular"), &CreditRow::regular);
  checkCreditOnly_ = flagBox("checkCreditOnly", tr_("credit only"), &CreditRow::creditOnly);

  // The special characters; the list takes no focus, so the box that had it
  // keeps its caret and selection.
  listchars_ = new QListWidget(this);
  listchars_->setObjectName(QStringLiteral("listchars"));
  listchars_->setAccessibleName(tr_("Special Characters"));
  listchars_->setFont(arial);
  listchars_->setFocusPolicy(Qt::NoFocus);
  // Printable characters only: a control or blank character would go into a
  // name unseen.
  for (const QString& ch : CharToEntity().keys())
    if (!ch.isEmpty() && std::all_of(ch.begin(), ch.end(), [](QChar c) { return c.isPrint() && !c.isSpace(); }))
      listchars_->addItem(ch);
  connect(listchars_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { InsertSpecialCharacter(item->text()); });

  const auto button = [this](const char* name, const QString& caption, void (frmEditCastCrew::*slot)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  frameAddRemove_ = new QGroupBox(tr_("Credit"), this);
  cbAdd_ = button("cbAdd", tr_("Add [F5]"), &frmEditCastCrew::AddNewCredit);
  cbRemove_ = button("cbRemove", tr_("Remove [F6]"), &frmEditCastCrew::RemoveCredit);
  // A second slot on the same click. Slots run in the order they were connected, so the credit is
  // gone before the list takes the focus. F6 and Delete call RemoveCredit directly and leave the
  // focus where it is.
  connect(cbRemove_, &QPushButton::clicked, listCredits_, [this] { listCredits_->setFocus(); });
  cbAddDevider_ = button("cbAddDevider", QStringLiteral("Add Divider [F7]"), &frmEditCastCrew::AddDivider);
  framePosition_ = new QGroupBox(tr_("Position"), this);
  // The caption's translation key has a mismatched bracket; untranslated it
  // reads like its neighbours.
  QString up = tr_("Up (Ctrl+Up]");
  if (up == QLatin1String("Up (Ctrl+Up]")) up = QStringLiteral("Up [Ctrl+Up]");
  cbMoveUp_ = button("cbMoveUp", up, &frmEditCastCrew::MoveCreditUp);
  cbMoveDown_ = button("cbMoveDown", tr_("Down [Ctrl+Down]"), &frmEditCastCrew::MoveCreditDown);
  cbPreviousCredits_ = button("cbPreviousCredits", tr_("List Series Credits"), &frmEditCastCrew::ListSeriesCredits);
  cbOK_ = button("cbOK", tr_("Save"), &frmEditCastCrew::Save);
  cbCancel_ = new QPushButton(tr_("Cancel"), this);
  cbCancel_->setObjectName(QStringLiteral("cbCancel"));
  cbCancel_->setAutoDefault(false);
  // Cancel is an ordinary close, so closeEvent still asks when credits were changed.
  connect(cbCancel_, &QPushButton::clicked, this, &QWidget::close);

  mListContext_ = new QMenu(this);
  mListContext_->setObjectName(QStringLiteral("mListContext"));
  mListContext_->setAccessibleName(tr_("Credits"));
  mRemoveAll_ = mListContext_->addAction(tr_("Remove All"));
  mRemoveAll_->setObjectName(QStringLiteral("mRemoveAll"));
  connect(mRemoveAll_, &QAction::triggered, this, &frmEditCastCrew::RemoveAll);

  // Layout: the list with the editing boxes below it, the buttons on the right.
  auto* addBox = new QVBoxLayout(frameAddRemove_);
  addBox->addWidget(cbAdd_);
  addBox->addWidget(cbRemove_);
  addBox->addWidget(cbAddDevider_);
  auto* posBox = new QVBoxLayout(framePosition_);
  posBox->addWidget(cbMoveUp_);
  posBox->addWidget(cbMoveDown_);
  auto* right = new QVBoxLayout;
  right->addWidget(frameAddRemove_);
  right->addWidget(framePosition_);
  right->addWidget(cbPreviousCredits_);
  right->addStretch(1);
  right->addWidget(cbOK_);
  right->addWidget(cbCancel_);

  auto* boxes = new QGridLayout;
  boxes->addWidget(labelName_, 0, 0);
  boxes->addWidget(textName_, 0, 1, 1, 3);
  boxes->addWidget(labelRole_, 1, 0);
  boxes->addWidget(comboRole_, 1, 1, 1, 3);
  boxes->addWidget(labelBirthYear_, 2, 0);
  boxes->addWidget(textBirthYear_, 2, 1);
  auto* flags = new QHBoxLayout;
  flags->addWidget(checkIsUncredited_);
  flags->addWidget(checkIsVoice_);
  flags->addWidget(checkIsRegular_);
  flags->addWidget(checkCreditOnly_);
  flags->addStretch(1);
  boxes->addLayout(flags, 3, 0, 1, 4);
  boxes->addWidget(listchars_, 0, 4, 4, 1);
  // Column 3 takes the spare width. The name and role boxes span it and grow with the window; the
  // birth year box ends in column 1 and does not.
  boxes->setColumnStretch(3, 1);
  listchars_->setFixedWidth(60);

  auto* left = new QVBoxLayout;
  left->addWidget(listCredits_, 1);
  left->addLayout(boxes);
  auto* top = new QHBoxLayout(this);
  top->addLayout(left, 1);
  top->addLayout(right);
  resize(720, 520);

  // The window sees the keys of every control first.
  installEventFilter(this);
  // Has to come after all controls are made, as findChildren returns what exists now. That
  // includes inner widgets such as the list's viewport and the role box's line edit, which
  // eventFilter compares with; a control added later would miss the keys.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void frmEditCastCrew::Open() {
  // Which boxes the record and the kind have.
  cbPreviousCredits_->setVisible(isEpisode_);
  checkIsRegular_->setVisible(isEpisode_);
  checkIsVoice_->setVisible(isCast_);
  checkCreditOnly_->setVisible(isCast_);
  setWindowTitle(isCast_ ? tr_("Edit Cast") : tr_("Edit Crew"));
  listCredits_->setAccessibleName(isCast_ ? tr_("Cast") : tr_("Crew"));
  fillRoles(isCast_ ? CastRoleSuggestions() : CrewRoleSuggestions());

  // An error thrown while loading comes before the editor is registered, shown or blocking its
  // opener, so OpenCastCrewEditor can simply delete the window.
  list_.setRows(LoadCreditRows(id_, isEpisode_, isCast_));
  openEditor() = this;
  // The hook holds a bare pointer to this editor, so closeEvent must set it back to null before
  // the window goes.
  listViewActions().addCredit = [this](const QString& name, const QString& role) { AddCreditToList(name, role); };

  // Centres the editor on its opener. With the opener's centre at (800, 500) and an editor of 720
  // x 520, rect().center() is (359, 259) and the top left corner goes to (441, 241).
  if (opener_) move(opener_->window()->frameGeometry().center() - rect().center());
  show();
  // The native window handle exists once the window has been shown. The transient parent ties the
  // two windows for the window system without making the editor a child widget.
  if (opener_ && opener_->window()->windowHandle() && windowHandle())
    windowHandle()->setTransientParent(opener_->window()->windowHandle());
  // Follows show() because the widths are shares of the viewport, which has its real size only
  // once it is laid out.
  setColumnWidths();
  refreshList();
  if (list_.count() > 0) {
    list_.select(0);
    selectShown(0, true);
  } else {
    AddNewCredit();
  }
  // Taken after the blank first credit was added, so opening a record without credits and closing
  // it untouched does not count as a change.
  loaded_ = list_.rows();  // what closing compares with
  // The opener waits until the editor closes.
  if (fromMainWindow_) {
    mainWindow().SetEnabled(false);
    mainWindow().EnableDBMenues(false);
  } else if (opener_) {
    opener_->setEnabled(false);
  }
  // From here on closeEvent has an opener to release; before this it stops early and leaves the
  // opener alone.
  opened_ = true;
  activateWindow();
}

// Divides the list by fixed shares, 0.98 of its width at most. A width of 510 gives name and role
// 178 each and a shown flag column 35, the fractions being cut off. Columns the record or kind
// does not have are hidden.
void frmEditCastCrew::setColumnWidths() {
  const int w = listCredits_->viewport()->width() > 0 ? listCredits_->viewport()->width() : listCredits_->width();
  const auto share = [w](double part) { return static_cast<int>(w * part); };
  listCredits_->setColumnWidth(colName, share(0.35));
  listCredits_->setColumnWidth(colRole, share(0.35));
  listCredits_->setColumnWidth(colPos, 0);
  listCredits_->setColumnWidth(colU, share(0.07));
  listCredits_->setColumnWidth(colV, isCast_ ? share(0.07) : 0);
  listCredits_->setColumnWidth(colR, isEpisode_ ? share(0.07) : 0);
  listCredits_->setColumnWidth(colC, isCast_ ? share(0.07) : 0);
  listCredits_->setColumnHidden(colV, !isCast_);
  listCredits_->setColumnHidden(colR, !isEpisode_);
  listCredits_->setColumnHidden(colC, !isCast_);
}

// ---- the list shown ----

void frmEditCastCrew::refreshRow(int index) {
  QTreeWidgetItem* item = listCredits_->topLevelItem(index);
  // An index of -1, meaning no selection, or one past the end changes nothing.
  if (!item || index < 0 || index >= list_.count()) return;
  const CreditRow& r = list_.rows()[index];
  item->setText(colName, r.name);
  // The birth year has no column; it is kept as the tag of the name cell, and the divider mark
  // likewise on the role cell.
  item->setData(colName, NodeTagRole, r.birthYear);
  item->setText(colRole, r.role);
  item->setData(colRole, NodeTagRole, r.dividerTag ? QStringLiteral("[Divider]") : QString());
  // Derived from the index and counted from 1, so the first row gets the text for 1. Adding,
  // removing or moving a row therefore calls for refreshList, which numbers all rows again.
  item->setText(colPos, PositionText(index + 1));
  item->setTextAlignment(colPos, Qt::AlignRight);
  item->setText(colU, r.uncredited);
  item->setText(colV, r.voice);
  item->setText(colR, r.regular);
  item->setText(colC, r.creditOnly);
}

void frmEditCastCrew::refreshList() {
  // Clearing the tree and setting its current item report selection changes. Without the counter
  // the handler would pass -1 to list_ and lose the row that is to be selected again below.
  ++showing_;
  listCredits_->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(list_.count());
  // The items go in empty and in one step; refreshRow finds an item by its index in the tree, so
  // they must be there before they are filled.
  for (int i = 0; i < list_.count(); ++i) items << new QTreeWidgetItem;
  listCredits_->addTopLevelItems(items);
  for (int i = 0; i < list_.count(); ++i) refreshRow(i);
  if (QTreeWidgetItem* item = listCredits_->topLevelItem(list_.selected())) {
    listCredits_->setCurrentItem(item);
    item->setSelected(true);
    listCredits_->scrollToItem(item);
  }
  --showing_;
}

// Selects a row from code. The tree's own handler is kept quiet, so the boxes are filled here by
// ShowCredit when show is set.
void frmEditCastCrew::selectShown(int index, bool show) {
  list_.select(index);
  if (QTreeWidgetItem* item = listCredits_->topLevelItem(index)) {
    ++showing_;
    listCredits_->setCurrentItem(item);
    item->setSelected(true);
    listCredits_->scrollToItem(item);
    --showing_;
  }
  if (show) ShowCredit(index);
}

void frmEditCastCrew::fillRoles(const QStringList& roles) {
  // A counter and not a flag, because these parts nest: ShowCredit raises it to 1, fillRoles to 2
  // and back to 1, and the handlers stay quiet until ShowCredit is done as well.
  ++showing_;
  comboRole_->clear();
  comboRole_->addItems(roles);
  // Filling an empty combo box makes its first entry current, so the text is cleared again. A
  // caller that wants a role shown sets it afterwards.
  comboRole_->setEditText(QString());
  --showing_;
}

void frmEditCastCrew::ShowCredit(int index) {
  if (index < 0 || index >= list_.count()) return;
  const CreditRow r = list_.rows()[index];
  ++showing_;
  textName_->setText(r.name);
  // A crew row without a role shows only its name.
  if (!r.role.isEmpty() || isCast_) {
    // Dividers have suggestions of their own, so the entries are exchanged for each row shown. The
    // role is set after that, since fillRoles empties the text.
    if (r.dividerTag) fillRoles(DividerRoleSuggestions());
    else fillRoles(isCast_ ? CastRoleSuggestions() : CrewRoleSuggestions());
    comboRole_->setEditText(r.role);
    textBirthYear_->setText(r.birthYear);
  }
  // The flag boxes always show the row's own flags; a divider has none.
  checkIsUncredited_->setChecked(IsX(r.uncredited));
  if (isCast_) checkIsVoice_->setChecked(IsX(r.voice));
  if (isEpisode_) checkIsRegular_->setChecked(IsX(r.regular));
  if (isCast_) checkCreditOnly_->setChecked(IsX(r.creditOnly));
  for (QCheckBox* box : {checkIsUncredited_, checkIsVoice_, checkIsRegular_, checkCreditOnly_})
    box->setEnabled(!r.dividerTag);
  --showing_;
}

void frmEditCastCrew::focusName() {
  // Taking the focus makes eventFilter select the whole text, so typing replaces the name.
  if (isVisible()) textName_->setFocus(Qt::OtherFocusReason);
}

// ---- editing ----

CreditRow frmEditCastCrew::newCreditRow() const {
  // A new credit starts with no flags (the boxes show the selected credit's);
  // a new crew credit takes the role the role box shows.
  CreditRow r;
  // Read while the box still shows the credit selected before: if that reads "Director", the new
  // row is handed to list_ with "Director" as its role.
  if (!isCast_) r.role = comboRole_->currentText();
  return r;
}

void frmEditCastCrew::AddNewCredit() {
  // list_ comes first because refreshList and ShowCredit both go by the selection it then reports.
  // The same order holds in AddDivider and AddCreditToList.
  list_.addNew(newCreditRow());
  refreshList();
  ShowCredit(list_.selected());
  focusName();
}

void frmEditCastCrew::AddDivider() {
  list_.addDivider(newCreditRow(), tr_("[Divider]"));
  refreshList();
  ShowCredit(list_.selected());
  focusName();
}

void frmEditCastCrew::AddCreditToList(const QString& name, const QString& role) {
  // The empty row an empty list starts with takes the first entry picked, so
  // the picked credits are stored from position 1.
  list_.takeLoneEmptyOrAddNew(newCreditRow());
  refreshList();
  ShowCredit(list_.selected());
  focusName();
  CreditRow* r = list_.current();
  r->name = name;
  r->role = role;
  refreshRow(list_.selected());
  // ShowCredit above ran before the row had its name and role, so the two boxes are filled again,
  // with the handlers kept quiet.
  ++showing_;
  textName_->setText(name);
  comboRole_->setEditText(role);
  --showing_;
}

void frmEditCastCrew::RemoveCredit() {
  if (!list_.remove()) return;
  refreshList();
  // ShowCredit returns at once for an index outside the rows, so once the last credit is gone the
  // name and role boxes are emptied here.
  if (list_.count() == 0) {
    ++showing_;
    textName_->clear();
    comboRole_->setEditText(QString());
    --showing_;
    return;
  }
  ShowCredit(list_.selected());
}

void frmEditCastCrew::RemoveAll() {
  list_.removeAll();
  refreshList();
}

void frmEditCastCrew::MoveCreditUp() {
  if (list_.moveUp()) refreshList();
}

void frmEditCastCrew::MoveCreditDown() {
  if (list_.moveDown()) refreshList();
}

void frmEditCastCrew::EnterPressed() {
  const int sel = list_.selected();
  // Enter walks down the list and adds a credit at its end. With three rows, Enter on row 0 goes
  // to row 1 and on row 2 adds a new one; with nothing selected it adds one too.
  if (sel < 0 || sel == list_.count() - 1) AddNewCredit();
  else selectShown(sel + 1, true);
}

void frmEditCastCrew::InsertSpecialCharacter(const QString& ch) {
  // The list of characters never takes the focus, so roleBoxFocus_ remembers which box had it. The
  // birth year box resets the flag as well, and then the character goes into the name.
  QLineEdit* box = roleBoxFocus_ && comboRole_->lineEdit() ? comboRole_->lineEdit() : textName_;
  box->insert(ch);
  if (box != textName_ && !showing_ && list_.current()) {
    list_.current()->role = comboRole_->currentText();
    refreshRow(list_.selected());
  }
}

void frmEditCastCrew::ListSeriesCredits() {
  const QString series = SeriesOfEpisode(id_);
  const auto credits = SeriesCredits(series, isCast_);
  // A list window of the editor's own: it takes input while the editor's
  // opener is blocked, and closes with the editor.
  if (!entries_) {
    entries_ = new frmListView(this);
    entries_->setAttribute(Qt::WA_DeleteOnClose);
  }
  frmListView* window = entries_;
  ReportList* list = window->MultiList();
  ClearListView(list);
  list->setColumnCount(2);
  list->setHeaderLabels({tr_("Name"), tr_("Role")});
  list->setGridLines(true);
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(credits.size()));
  for (const auto& [name, role] : credits) {
    auto* item = new QTreeWidgetItem({name, role});
    item->setData(0, NodeTagRole, QStringLiteral("Credit"));
    items << item;
  }
  list->addTopLevelItems(items);
  window->Present(QStringLiteral("Existing Entries"));
}

void frmEditCastCrew::Save() {
  // A second press while the first Save runs stores nothing again.
  if (saved_ || finished_) return;
  QString error;
  if (!SaveCreditRows(id_, isEpisode_, isCast_, list_.rows(), error)) {
    prompts().message(error, MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"), std::nullopt, this);
    return;
  }
  // Set before close(), so that closeEvent neither asks nor stores a second time and reports true
  // through closed. After a failed save it stays false, and the user can try again.
  saved_ = true;
  close();
}

// ---- keys, focus and closing ----

bool frmEditCastCrew::eventFilter(QObject* watched, QEvent* e) {
  // Sees an event before the watched control does. Returning true ends it there; a key that is not
  // handled goes on to the control as usual.
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      const bool inList = watched == listCredits_ || watched == listCredits_->viewport();
      // Keys of the number pad carry an extra modifier. It is masked out so that the exact
      // comparisons below hold for its arrows and Enter too.
      const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
      if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        Escape();
        return true;
      }
      // Limited to the list, so that Ctrl with an arrow keeps its own meaning in the text and role
      // boxes.
      if (inList && mods == Qt::ControlModifier && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
        if (k->key() == Qt::Key_Up) MoveCreditUp();
        else MoveCreditDown();
        return true;
      }
      if (inList && (mods & Qt::ControlModifier) && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down))
        return true;  // Ctrl with other keys held moves nothing
      break;
    }
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(e);
      // A key held down sends releases marked as repeats. Skipping them means that holding F5 adds
      // one credit, when the key is let go.
      if (k->isAutoRepeat()) break;
      const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
      if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) break;
      switch (k->key()) {
        // Returning true matters here: a release the control ignores travels on to its parents,
        // which have this filter too, so the window would add a second credit.
        case Qt::Key_F5: AddNewCredit(); return true;
        case Qt::Key_F6: RemoveCredit(); return true;
        case Qt::Key_F7: AddDivider(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: EnterPressed(); return true;
        case Qt::Key_Delete:
          // In the boxes Delete has to go on deleting characters, so it removes a credit only when
          // the list has the key.
          if (watched == listCredits_ || watched == listCredits_->viewport()) {
            RemoveCredit();
            return true;
          }
          break;
        default: break;
      }
      break;
    }
    case QEvent::FocusIn:
      if (watched == textName_ || watched == textBirthYear_) {
        roleBoxFocus_ = false;
        auto* box = static_cast<QLineEdit*>(watched);
        // Put off until the current event is done, because the mouse press that brought the focus
        // would place the caret and drop the selection. With box as the context object, the call
        // is dropped if the box is destroyed first.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
      } else if (watched == comboRole_ || watched == comboRole_->lineEdit()) {
        roleBoxFocus_ = true;
      }
      break;
    case QEvent::MouseButtonPress:
      if (watched == listCredits_->viewport() && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        mListContext_->popup(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        // The press is swallowed, so a right click opens the menu without changing the selected
        // credit.
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}

void frmEditCastCrew::Escape() {
  // In a box Esc leaves the box for the list (what was typed stays in the
  // row); elsewhere it closes the editor, which asks about changes.
  QWidget* focus = focusWidget();
  if (focus && (focus == textName_ || focus == textBirthYear_ || focus == comboRole_ ||
                focus == comboRole_->lineEdit())) {
    listCredits_->setFocus(Qt::ShortcutFocusReason);
    return;
  }
  close();
}

void frmEditCastCrew::closeEvent(QCloseEvent* e) {
  e->accept();
  // A close that went through is not handled twice, so the opener is released and closed is
  // emitted a single time.
  if (finished_) return;
  // Changed credits are stored, dropped or kept open as the user says.
  if (!saved_ && opened_ && list_.rows() != loaded_) {
    switch (AskToSaveChanges(this)) {
      case MsgResult::Yes: {
        QString error;
        if (!SaveCreditRows(id_, isEpisode_, isCast_, list_.rows(), error)) {
          prompts().message(error, MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"), std::nullopt, this);
          // An ignored close leaves the window open, and the return comes before the opener is
          // released, so the opener stays blocked and the edited rows are kept.
          e->ignore();
          return;
        }
        saved_ = true;
        break;
      }
      case MsgResult::No: break;
      // Any answer other than Yes or No keeps the editor open with its changes.
      default: e->ignore(); return;
    }
  }
  finished_ = true;
  if (openEditor() == this) openEditor() = nullptr;
  listViewActions().addCredit = nullptr;
  // The list window of the existing entries closes with the editor.
  if (entries_) entries_->close();
  if (!opened_) return;
  if (fromMainWindow_) {
    mainWindow().SetEnabled(true);
    mainWindow().EnableDBMenues(true);
    // The main window's credits are refreshed only when rows were stored. Any other opener learns
    // of it through the signal at the end.
    if (saved_) {
      if (isEpisode_) mainWindow().UpdateTVCredits(QString(), QString(), QString(), id_);
      else mainWindow().UpdateCredits(id_);
    }
  } else if (opener_) {
    opener_->setEnabled(true);
  }
  // Comes after the opener has been enabled again, as a disabled widget cannot take the focus.
  if (opener_) {
    opener_->activateWindow();
    opener_->setFocus();
  }
  // Emitted last, when the opener is usable and this editor is no longer registered, so a receiver
  // may open the next editor right away.
  emit closed(saved_);
}
