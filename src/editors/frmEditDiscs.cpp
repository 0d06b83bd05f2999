/*
 * Edits the discs of one profile in rows_, with a list whose row i always stands for rows_[i].
 * Selecting a row sends its values to the boxes through ShowDisc(); a change in a box goes back
 * through edit(), which updates the row and redraws it in the list. The showing_ counter keeps
 * these two directions from triggering each other. The database is written only in Save(), and
 * reject() compares rows_ with the loaded_ copy to see whether there is anything to lose.
 */
#include "editors/frmEditDiscs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Trace.h"
#include "core/Translate.h"
#include "editors/EditorWindowPlace.h"
#include "editors/RecordChecks.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"
#include "shell/SaveQuestion.h"

namespace {
QString flagMark(bool on) { return on ? QStringLiteral("X") : QString(); }

// The order must match both the header labels and the widths in buildControls(): cDS is 5, so it
// takes the sixth label, "DS", and the sixth width, 400. cColumns is the number of columns and
// must stay last.
enum Column { cNo, cDescA, cDescB, cSideA, cSideB, cDS, cDLA, cDLB, cF, cLocation, cSlot, cColumns };
}  // namespace

// The controls must exist before the list is filled and a row selected. A profile without discs
// leaves the list and the boxes empty.
frmEditDiscs::frmEditDiscs(const QString& profileId, QWidget* owner) : QDialog(owner), profileId_(profileId) {
  setObjectName(QStringLiteral("frmEditDiscs"));
  MarkAsksBeforeClosing(this);
  setWindowFlag(Qt::Tool);
  buildControls();
  rows_ = LoadDiscs(profileId_);
  // Copied before the user can change anything, as reject() measures changes against it.
  loaded_ = rows_;
  fillList();
  if (ColorListTicked()) ColorListRows(listDiscs_, false);
  if (!rows_.empty()) select(0);
}

void frmEditDiscs::buildControls() {
  setWindowTitle(tr_("Edit Discs"));
  // Object names repeat the member names without the trailing underscore. The parent is passed in
  // because some labels belong to a side's group box and others to the dialog.
  const auto label = [this](const char* name, const char* caption, QWidget* parent) {
    auto* l = new QLabel(tr_(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  const auto line = [](const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
  };
  listDiscs_ = new ReportList(this);
  listDiscs_->setObjectName(QStringLiteral("listDiscs"));
  listDiscs_->setAccessibleName(tr_("Discs"));
  listDiscs_->setRootIsDecorated(false);
  listDiscs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listDiscs_->setSelectionMode(QAbstractItemView::SingleSelection);
  listDiscs_->header()->setSectionsClickable(false);
  listDiscs_->setHeaderLabels({tr_("#"), tr_("Description A"), tr_("Description B"), tr_("A"), tr_("B"), tr_("DS"),
                               tr_("DLA"), tr_("DLB"), tr_("F"), tr_("Location"), tr_("Slot")});
  // Widths in twips, one for each entry of Column in the same order.
  const int widths[cColumns] = {400, 1500, 1500, 300, 300, 400, 500, 500, 300, 1500, 800};
  for (int c = 0; c < cColumns; ++c) listDiscs_->setColumnWidth(c, PixelsFromTwips(widths[c]));
  listDiscs_->setMinimumSize(PixelsFromTwips(7095), PixelsFromTwips(2295));

  frameSideA_ = new QGroupBox(tr_("Side A"), this);
  frameSideA_->setObjectName(QStringLiteral("frameSideA"));
  FrameSideB_ = new QGroupBox(tr_("Side B"), this);
  FrameSideB_->setObjectName(QStringLiteral("FrameSideB"));
  labelDiscIDA_ = label("labelDiscIDA", "Disc ID", frameSideA_);
  textDiscIDSideA_ = line("textDiscIDSideA", frameSideA_);
  labelLabelA_ = label("labelLabelA", "Label", frameSideA_);
  textLabelSideA_ = line("textLabelSideA", frameSideA_);
  labelDiscIDB_ = label("labelDiscIDB", "Disc ID", FrameSideB_);
  textDiscIDSideB_ = line("textDiscIDSideB", FrameSideB_);
  labelLabelB_ = label("labelLabelB", "Label", FrameSideB_);
  textLabelSideB_ = line("textLabelSideB", FrameSideB_);
  // Both sides get the same arrangement, each caption above its box. The buddy link lets a
  // shortcut in the caption move the focus to the box and gives screen readers a name for it.
  for (auto [frame, l1, e1, l2, e2] :
       {std::tuple{frameSideA_, labelDiscIDA_, textDiscIDSideA_, labelLabelA_, textLabelSideA_},
        std::tuple{FrameSideB_, labelDiscIDB_, textDiscIDSideB_, labelLabelB_, textLabelSideB_}}) {
    auto* v = new QVBoxLayout(frame);
    v->addWidget(l1);
    v->addWidget(e1);
    v->addWidget(l2);
    v->addWidget(e2);
    l1->setBuddy(e1);
    l2->setBuddy(e2);
  }

  labelDescription_ = label("labelDescription", "Disc Description - Side A", this);
  comboDescription_ = new QComboBox(this);
  comboDescription_->setObjectName(QStringLiteral("comboDescription"));
  labelDescriptionB_ = label("labelDescriptionB", "Disc Description - Side B", this);
  comboDescriptionB_ = new QComboBox(this);
  comboDescriptionB_->setObjectName(QStringLiteral("comboDescriptionB"));
  for (QComboBox* c : {comboDescription_, comboDescriptionB_}) {
    c->setEditable(true);
    // Typed descriptions stay with their disc and are not added to the choices; Enter would
    // otherwise insert them.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems({tr_("Main Feature"), tr_("Bonus Materials")});
    // Adding items to an empty combo box selects the first one, so without this line "Main
    // Feature" would stand in the box with no disc behind it.
    c->setEditText(QString());
    InstallComboAutoComplete(c);
  }
  labelDescription_->setBuddy(comboDescription_);
  labelDescriptionB_->setBuddy(comboDescriptionB_);
  labelLocation_ = label("labelLocation", "Disc Location", this);
  textLocation_ = line("textLocation", this);
  labelSlot_ = label("labelSlot", "Slot", this);
  textSlot_ = line("textSlot", this);
  labelLocation_->setBuddy(textLocation_);
  labelSlot_->setBuddy(textSlot_);
  const auto check = [this](const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(QString::fromLatin1(name));
    return c;
  };
  checkDL_ = check("checkDL", tr_("Dual-Layer Side A"));
  checkDLB_ = check("checkDLB", tr_("Dual-Layer Side B"));
  checkDS_ = check("checkDS", tr_("Dual-Sided"));
  checkFlipper_ = check("checkFlipper", Translate(QStringLiteral("\"Flipper\"")));
  const auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(tr_(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text box
    // would then press one of them.
    b->setAutoDefault(false);
    return b;
  };
  cbAddDisc_ = button("cbAddDisc", "Add Disc");
  cbRemoveDisc_ = button("cbRemoveDisc", "Remove Disc");
  cbCancel_ = button("cbCancel", "Cancel");
  cbOK_ = button("cbOK", "Save");

  auto* sides = new QVBoxLayout;
  sides->addWidget(frameSideA_);
  sides->addWidget(FrameSideB_);
  sides->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(listDiscs_, 1);
  top->addLayout(sides);
  auto* descriptions = new QVBoxLayout;
  // The list type is spelled out because labels and combo boxes have no common type the compiler
  // could deduce.
  for (QWidget* w : std::initializer_list<QWidget*>{labelDescription_, comboDescription_, labelDescriptionB_,
                                                    comboDescriptionB_})
    descriptions->addWidget(w);
  auto* place = new QGridLayout;
  place->addWidget(labelLocation_, 0, 0);
  place->addWidget(labelSlot_, 0, 1);
  place->addWidget(textLocation_, 1, 0);
  place->addWidget(textSlot_, 1, 1);
  place->addWidget(checkDL_, 2, 0);
  place->addWidget(checkDLB_, 2, 1);
  place->addWidget(checkDS_, 3, 0);
  place->addWidget(checkFlipper_, 3, 1);
  auto* middle = new QHBoxLayout;
  middle->addLayout(descriptions, 1);
  middle->addLayout(place, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(cbAddDisc_);
  bottom->addWidget(cbRemoveDisc_);
  bottom->addStretch();
  bottom->addWidget(cbCancel_);
  bottom->addWidget(cbOK_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(middle);
  layout->addLayout(bottom);

  // Covers a click on the row that is already current, for which currentItemChanged is not
  // emitted.
  connect(listDiscs_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ShowDisc(listDiscs_->indexOfTopLevelItem(item)); });
  // Covers moves by keyboard. The item is null when the list is emptied, and showing_ is set while
  // the code itself moves the current row, since select() calls ShowDisc() on its own.
  connect(listDiscs_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item && !showing_) ShowDisc(listDiscs_->indexOfTopLevelItem(item));
  });
  // Binds one combo box to the description of one side; sideA picks which field of the row the
  // text goes into.
  const auto description = [this](QComboBox* combo, bool sideA) {
    const auto take = [this, combo, sideA] {
      const QString text = combo->currentText();
      edit([&](DiscRow& r) { (sideA ? r.descriptionA : r.descriptionB) = text; });
    };
    // Whatever changed the text (typing, a picked entry, a screen reader).
    connect(combo, &QComboBox::editTextChanged, this, take);
  };
  description(comboDescription_, true);
  description(comboDescriptionB_, false);
  // The pointer to member names the field a box writes to, so one connection pattern serves all
  // text fields; flag below does the same for the check boxes.
  const auto text = [this](QLineEdit* box, QString DiscRow::*member) {
    connect(box, &QLineEdit::textChanged, this, [this, member](const QString& t) {
      edit([&](DiscRow& r) { r.*member = t; });
    });
  };
  text(textDiscIDSideA_, &DiscRow::discIdA);
  text(textLabelSideA_, &DiscRow::labelA);
  text(textDiscIDSideB_, &DiscRow::discIdB);
  text(textLabelSideB_, &DiscRow::labelB);
  text(textLocation_, &DiscRow::location);
  text(textSlot_, &DiscRow::slot);
  const auto flag = [this](QCheckBox* box, bool DiscRow::*member) {
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) { edit([&](DiscRow& r) { r.*member = on; }); });
  };
  flag(checkDL_, &DiscRow::dualLayeredA);
  flag(checkDLB_, &DiscRow::dualLayeredB);
  flag(checkDS_, &DiscRow::dualSided);
  flag(checkFlipper_, &DiscRow::flipper);
  connect(cbAddDisc_, &QPushButton::clicked, this, &frmEditDiscs::AddDisc);
  connect(cbRemoveDisc_, &QPushButton::clicked, this, &frmEditDiscs::RemoveDisc);
  // The dialog closes only if the discs were stored. accept() does not pass through reject(), so
  // no question about changes follows.
  connect(cbOK_, &QPushButton::clicked, this, [this] {
    if (Save()) accept();
  });
  connect(cbCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Filling a box from code emits the same signals as typing. Without the test of showing_, the
// values set by ShowDisc() or clearBoxes() would be written into whichever row is selected. The
// template can be defined here because it is used in this file alone.
template <typename F>
void frmEditDiscs::edit(F change) {
  const int i = selected();
  if (showing_ || i < 0) return;
  change(rows_[size_t(i)]);
  refreshRow(i);
}

// The position found here is used directly as an index into rows_; -1 means no selection and must
// be checked first.
int frmEditDiscs::selected() const {
  const QList<QTreeWidgetItem*> s = listDiscs_->selectedItems();
  return s.isEmpty() ? -1 : listDiscs_->indexOfTopLevelItem(s.first());
}

// Rebuilds the list from rows_ and leaves nothing selected, so the caller has to call select()
// afterwards. Each item is added before refreshRow(), which finds it by its index.
void frmEditDiscs::fillList() {
  ++showing_;
  listDiscs_->clear();
  for (size_t i = 0; i < rows_.size(); ++i) {
    listDiscs_->addTopLevelItem(new QTreeWidgetItem);
    refreshRow(int(i));
  }
  --showing_;
}

// The index must be valid in both the list and rows_, as neither is checked. The marks and
// tooltips of a side depend on its disc ID and its label together, so a change to either one
// redraws both.
void frmEditDiscs::refreshRow(int index) {
  QTreeWidgetItem* item = listDiscs_->topLevelItem(index);
  const DiscRow& r = rows_[size_t(index)];
  item->setText(cNo, QString::number(r.number));
  item->setText(cDescA, r.descriptionA);
  item->setText(cDescB, r.descriptionB);
  item->setText(cSideA, DiscSideMark(r.discIdA, r.labelA));
  item->setToolTip(cSideA, DiscSideToolTip(r.discIdA, r.labelA));
  item->setText(cSideB, DiscSideMark(r.discIdB, r.labelB));
  item->setToolTip(cSideB, DiscSideToolTip(r.discIdB, r.labelB));
  item->setText(cDS, flagMark(r.dualSided));
  item->setText(cDLA, flagMark(r.dualLayeredA));
  item->setText(cDLB, flagMark(r.dualLayeredB));
  item->setText(cF, flagMark(r.flipper));
  item->setText(cLocation, r.location);
  item->setText(cSlot, r.slot);
}

// Needs an index that exists, since the item is used unchecked. The signals are muted while the
// selection moves, so that the boxes are filled once, by the call at the end, after selection and
// current row agree.
void frmEditDiscs::select(int index) {
  ++showing_;
  QTreeWidgetItem* item = listDiscs_->topLevelItem(index);
  listDiscs_->clearSelection();
  listDiscs_->setCurrentItem(item);
  item->setSelected(true);
  listDiscs_->scrollToItem(item);
  --showing_;
  ShowDisc(index);
}

// The range check also catches the -1 that the list returns for an item it does not hold. The row
// is copied, so the values stay fixed while the boxes are set one by one and their signals run.
void frmEditDiscs::ShowDisc(int index) {
  if (index < 0 || index >= int(rows_.size())) return;
  const DiscRow r = rows_[size_t(index)];
  ++showing_;
  comboDescription_->setEditText(r.descriptionA);
  comboDescriptionB_->setEditText(r.descriptionB);
  textLocation_->setText(r.location);
  textSlot_->setText(r.slot);
  checkDL_->setChecked(r.dualLayeredA);
  checkDLB_->setChecked(r.dualLayeredB);
  checkFlipper_->setChecked(r.flipper);
  checkDS_->setChecked(r.dualSided);
  textDiscIDSideA_->setText(r.discIdA);
  textLabelSideA_->setText(r.labelA);
  textDiscIDSideB_->setText(r.discIdB);
  textLabelSideB_->setText(r.labelB);
  --showing_;
}

// Used when the last disc is gone; ShowDisc() has no row to show then, and the boxes would keep
// the values of the removed disc.
void frmEditDiscs::clearBoxes() {
  ++showing_;
  for (QComboBox* c : {comboDescription_, comboDescriptionB_}) c->setEditText(QString());
  for (QLineEdit* e : {textLocation_, textSlot_, textDiscIDSideA_, textLabelSideA_, textDiscIDSideB_, textLabelSideB_})
    e->clear();
  for (QCheckBox* c : {checkDL_, checkDLB_, checkDS_, checkFlipper_}) c->setChecked(false);
  --showing_;
}

// The number is worked out before the new row joins rows_. Row and list item are then added in
// step: with two discs present, the new one gets index 2 in both and is selected for editing.
void frmEditDiscs::AddDisc() {
  DiscRow r;
  r.number = NextDiscNumber(rows_);
  rows_.push_back(r);
  ++showing_;
  listDiscs_->addTopLevelItem(new QTreeWidgetItem);
  --showing_;
  refreshRow(int(rows_.size()) - 1);
  select(int(rows_.size()) - 1);
  ColorListRows(listDiscs_, false);
}

// Removing a disc can change the numbers of others, so the rows are renumbered and the whole list
// is rebuilt instead of taking out a single item.
void frmEditDiscs::RemoveDisc() {
  const int p = selected();
  if (p < 0) return;
  rows_.erase(rows_.begin() + p);
  RenumberDiscs(rows_);
  fillList();
  if (rows_.empty()) {
    clearBoxes();
  } else {
    // The disc before the removed one is selected: after removing index 2 that is index 1. After
    // removing index 0, the disc that moved up to 0 is taken.
    select(p == 0 ? 0 : p - 1);
  }
  ColorListRows(listDiscs_, false);
}

// Reports a database refusal itself, so callers only need the result to decide whether the dialog
// may close. The edits stay in rows_ after a failure and can be saved again.
bool frmEditDiscs::Save() {
  try {
    SaveDiscs(profileId_, rows_);
  } catch (const DbError& e) {
    prompts().message(RefusalMessage(e, QStringLiteral("frmEditDiscs.cbOK_Click(): ")), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"), std::nullopt, this);
    return false;
  }
  return true;
}

void frmEditDiscs::keyPressEvent(QKeyEvent* e) {
  // In a box Esc leaves the box for the list first; the next Esc closes.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    QWidget* focus = focusWidget();
    // An editable combo box holds the focus in place of its inner text field, so both types are
    // tested. From a check box or button, Esc goes straight on to QDialog.
    if (focus && focus != listDiscs_ && isAncestorOf(focus) &&
        (qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus))) {
      listDiscs_->setFocus(Qt::ShortcutFocusReason);
      return;
    }
  }
  // The base class turns Esc into reject(), which is where the question about changes is asked.
  QDialog::keyPressEvent(e);
}

// Rows are compared by value, so a text changed and then typed back counts as unchanged. When
// closing is not allowed, the base call is left out and the dialog stays open.
void frmEditDiscs::reject() {
  if (MayCloseOverChanges(this, rows_ != loaded_, [this] { return Save(); })) QDialog::reject();
}

// Returns only after the dialog has closed, and does not tell the caller whether the discs were
// saved or the changes dropped.
void OpenDiscEditor(const QString& profileId, QWidget* owner) {
  frmEditDiscs dialog(profileId, owner);
  dialog.exec();
}
