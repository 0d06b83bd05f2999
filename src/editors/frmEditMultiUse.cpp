/*
 * Shows the records of one query in a dialog and writes an edit, an addition or a removal to
 * records_ as soon as it is made. The left list holds one item per record; choosing one goes
 * through GotoRecord to ShowRecord, which rebuilds the right list with one row per field.
 * EditField picks the kind of editor, and its result returns through the delegate to takeEdit or
 * through closeMultiLine. Items carry their record position as data, so sorting does not break the
 * link, but Add and Remove must keep those positions right. done() settles a value still being
 * typed before the window goes.
 */
#include "editors/frmEditMultiUse.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/AuditHooks.h"
#include "database/FieldText.h"
#include "editors/EditorWindowPlace.h"
#include "editors/RecordChecks.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"

namespace {
// RestoreWindowPlace in the constructor and StoreWindowPlace in done() both get this name; with
// two different names the place stored on closing would not be the one asked for on opening.
const QString kEditMultiUseSection = QStringLiteral("EditMultiUse");
// The role has two uses: on an item of listAll it holds the record's position in records_, and on
// the Name column of a listCurrent row it holds the field's index.
constexpr int kPositionRole = Qt::UserRole;
// The columns of listCurrent, in the order they are shown (and read to a
// screen reader, which reads the model's order): Name, then Value.
constexpr int kName = 0;
constexpr int kValue = 1;

// The distinct values of one AdditionalInfo column, for the combo input.
QStringList infoChoices(const QString& sql, const DbParams& params = {}) {
  QStringList out;
  if (!CurrentDatabase) return out;
  // A NULL in the column is offered as an empty choice instead of being skipped.
  for (Recordset rs = CurrentDatabase->openRecordset(sql, params); !rs.eof(); rs.moveNext())
    out << (rs.value(0).isNull() ? QString() : rs.value(0).toString());
  return out;
}

// A list item that sorts by its text as shown (listAll once Add switched sorting on).
QPushButton* makeButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(tr_(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // In a QDialog a push button is auto-default unless told otherwise, and Enter could then press
  // one of these while the user works in a list.
  b->setAutoDefault(false);
  return b;
}
}  // namespace

// The in-place edit of a value: the typed text goes to the record through
// the window, which shows the stored value or, for a refused text, opens the
// edit again with it; the cell never shows a value that is not stored.
class MultiUseValueDelegate : public QStyledItemDelegate {
 public:
  // The list is the delegate's QObject parent and so owns it, while form_ is a plain pointer that
  // the window must clear through detach() before its own members go.
  MultiUseValueDelegate(frmEditMultiUse* form, QTreeWidget* list)
      : QStyledItemDelegate(list), form_(form), list_(list) {}
  // The window is going: an edit still open is dropped, as its Close drops it.
  void detach() { form_ = nullptr; }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // The list is flat, so the row number of the index is also the number of the top-level item.
    // The model is not written here; takeEdit sets the cell's text itself once the record has
    // accepted the value.
    QTreeWidgetItem* row = list_->topLevelItem(index.row());
    if (form_ && edit && row && index.column() == kValue) form_->takeEdit(row, edit->text());
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // A waiting text is used up by the first Value editor that opens. It is reset at once, so a
    // later refresh of the editor reads the model again.
    if (form_ && edit && form_->retyping_ && index.column() == kValue) {
      edit->setText(*form_->retyping_);
      // QLineEdit::setText clears the modified flag. Setting it again lets the brought-back text
      // still count as typed, although the user has not touched a key since.
      edit->setModified(true);
      form_->retyping_.reset();
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

 private:
  frmEditMultiUse* form_;
  QTreeWidget* list_;
};

frmEditMultiUse::frmEditMultiUse(const QString& query, const DbParams& values, const QString& recordId,
                                 const QString& caption, bool isEpisode, QWidget* owner)
    : QDialog(owner), recordId_(recordId), isEpisode_(isEpisode) {
  setObjectName(QStringLiteral("frmEditMultiUse"));
  MarkAsksBeforeClosing(this);
  // CurrentDatabase must be set by now, which ShowMultiUseEditor checks first. Opening comes
  // before the widgets are built, so a DbError raised here leaves the constructor with no
  // half-filled window to show.
  records_.open(*CurrentDatabase, query, values);
  setWindowTitle(caption);
  // The mode hangs on the caption: it must be the translation of exactly this text. With another
  // caption Add asks for no name and done() writes no audit entry.
  infoMode_ = ReverseTranslate(caption) == QLatin1String("Edit Additional Info");
  // Qt holds back the resize event of a window that is not shown yet, so resizeEvent does not run
  // here, where the child widgets it places have not been created.
  resize(PixelsFromTwips(7500), PixelsFromTwips(4500));

  const QFont arial(QStringLiteral("Arial"), 8);
  listAll_ = new ReportList(this);
  listAll_->setObjectName(QStringLiteral("listAll"));
  listAll_->setAccessibleName(tr_("Entries"));
  listAll_->setRootIsDecorated(false);
  listAll_->setFont(arial);
  listAll_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listAll_->setSelectionMode(QAbstractItemView::SingleSelection);
  listAll_->setHeaderLabels({tr_("Name")});
  listAll_->header()->setSectionsClickable(false);
  listCurrent_ = new ReportList(this);
  listCurrent_->setObjectName(QStringLiteral("listCurrent"));
  listCurrent_->setAccessibleName(tr_("Fields"));
  listCurrent_->setRootIsDecorated(false);
  listCurrent_->setFont(arial);
  // With the view's own triggers off, an editor opens by way of EditField, whose checks would
  // otherwise be passed by: ProfileID, memo fields and the info name and type.
  listCurrent_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listCurrent_->setSelectionMode(QAbstractItemView::SingleSelection);
  listCurrent_->setHeaderLabels({tr_("Name"), tr_("Value")});
  listCurrent_->header()->setSectionsClickable(false);
  // Mouse events of an item view arrive at its viewport and key events at the view itself, so
  // eventFilter has to be installed on both.
  listCurrent_->viewport()->installEventFilter(this);
  listCurrent_->installEventFilter(this);
  listAll_->installEventFilter(this);
  textMultiLine_ = new QPlainTextEdit(this);
  textMultiLine_->setObjectName(QStringLiteral("textMultiLine"));
  textMultiLine_->setAccessibleName(tr_("Value"));
  textMultiLine_->setFont(arial);
  textMultiLine_->hide();
  textMultiLine_->installEventFilter(this);
  cbAdd_ = makeButton(this, "cbAdd", "Add");
  cbRemove_ = makeButton(this, "cbRemove", "Remove");
  cbExit_ = makeButton(this, "cbExit", "Exit");
  cbOKMultiLine_ = makeButton(this, "cbOKMultiLine", "OK");
  cbCancelMultiLine_ = makeButton(this, "cbCancelMultiLine", "Cancel");
  // A click on Exit leaves a value being typed in its cell, so Exit asks
  // about it (taking the focus would store it unasked).
  cbExit_->setFocusPolicy(Qt::TabFocus);
  cbOKMultiLine_->hide();
  cbCancelMultiLine_->hide();

  connect(listAll_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { GotoRecord(item->data(0, kPositionRole).toInt()); });
  // This covers moving with the keys, which itemClicked does not report. The item is null when the
  // list becomes empty, and filling_ is above zero while the code itself changes the list; in both
  // cases no record is loaded.
  connect(listAll_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item && !filling_) GotoRecord(item->data(0, kPositionRole).toInt());
  });
  listCurrent_->setItemDelegate(new MultiUseValueDelegate(this, listCurrent_));
  connect(listCurrent_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { EditField(item); });
  connect(cbAdd_, &QPushButton::clicked, this, &frmEditMultiUse::Add);
  connect(cbRemove_, &QPushButton::clicked, this, &frmEditMultiUse::Remove);
  // Closing a QDialog leads through reject() to done(), so Exit, Esc and the title bar's button
  // meet the same question about an unsaved value.
  connect(cbExit_, &QPushButton::clicked, this, &QWidget::close);
  connect(cbOKMultiLine_, &QPushButton::clicked, this, [this] { closeMultiLine(true); });
  connect(cbCancelMultiLine_, &QPushButton::clicked, this, [this] { closeMultiLine(false); });

  RestoreWindowPlace(this, kEditMultiUseSection);
  SetMultiLineMode(false);
  FillRecordList();
  if (listAll_->topLevelItemCount() > 0) {
    QTreeWidgetItem* first = listAll_->topLevelItem(0);
    // The raised counter keeps currentItemChanged from loading the record, so it is loaded once,
    // by the GotoRecord call below.
    ++filling_;
    listAll_->setCurrentItem(first);
    --filling_;
    GotoRecord(first->data(0, kPositionRole).toInt());
  }
}

void frmEditMultiUse::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  const QRect r = rect();
  const int gap = PixelsFromTwips(100);
  // The left list takes two fifths of the width: 240 pixels of 600. What remains after the gap
  // goes to the field list, at least 1 pixel however small the window gets.
  const int allW = int(0.4 * r.width());
  listAll_->setGeometry(r.left(), r.top(), allW, r.height());
  const int left = allW + gap;
  const int curW = std::max(1, r.width() - left);
  const int curH = std::max(1, r.height() - PixelsFromTwips(1000));
  listCurrent_->setGeometry(left, r.top(), curW, curH);
  // The multi-line box covers the field list exactly, so while it is open the rows beneath cannot
  // be clicked.
  textMultiLine_->setGeometry(listCurrent_->geometry());
  const QSize addSize(PixelsFromTwips(1455), PixelsFromTwips(375));
  const int removeTop = r.height() - PixelsFromTwips(450);
  cbRemove_->setGeometry(QRect(QPoint(left + gap, removeTop), addSize));
  cbAdd_->setGeometry(QRect(QPoint(left + gap, removeTop - PixelsFromTwips(500)), addSize));
  const QSize exitSize(PixelsFromTwips(1335), PixelsFromTwips(375));
  cbExit_->setGeometry(QRect(QPoint(r.width() - exitSize.width() - gap, removeTop), exitSize));
  const QSize okSize(PixelsFromTwips(975), PixelsFromTwips(375));
  const QSize cancelSize(PixelsFromTwips(1215), PixelsFromTwips(375));
  const int okLeft = left + curW - okSize.width() - gap;
  cbOKMultiLine_->setGeometry(QRect(QPoint(okLeft, cbAdd_->y()), okSize));
  cbCancelMultiLine_->setGeometry(QRect(QPoint(okLeft - cancelSize.width() - gap, cbAdd_->y()), cancelSize));
  listAll_->setColumnWidth(0, int(0.9 * allW));
  // Value keeps its width and Name takes the rest of 95 percent. With curW 400 and a Value column
  // of 180, Name gets 380 - 180 = 200 pixels; a Value column wider than 380 leaves it 0.
  listCurrent_->setColumnWidth(kName, std::max(0, int(0.95 * curW) - listCurrent_->columnWidth(kValue)));
}

frmEditMultiUse::~frmEditMultiUse() {
  // Hiding the window ends an edit still open; nothing of this window may be
  // reached from there any more.
  if (auto* d = dynamic_cast<MultiUseValueDelegate*>(listCurrent_->itemDelegate())) d->detach();
}

void frmEditMultiUse::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The value column takes its share once the list has its real size (before
  // the first show it has Qt's default of a few dozen pixels), then keeps it.
  if (columnsSized_) return;
  columnsSized_ = true;
  const int curW = listCurrent_->width();
  // Value must be set first, because the next line reads its width back. For a list 400 pixels
  // wide Value becomes 192 and Name 380 - 192 = 188.
  listCurrent_->setColumnWidth(kValue, int(0.48 * curW));
  listCurrent_->setColumnWidth(kName, std::max(0, int(0.95 * curW) - listCurrent_->columnWidth(kValue)));
}

// While the multi-line box is open its text belongs to current_ and multiLineField_, so choosing,
// adding or removing a record is blocked. EditField and the reopening in takeEdit read the
// disabled state of listAll_ as the sign that the box is open.
void frmEditMultiUse::SetMultiLineMode(bool on) {
  listAll_->setEnabled(!on);
  cbAdd_->setEnabled(!on);
  cbRemove_->setEnabled(!on);
}

void frmEditMultiUse::FillRecordList() {
  ++filling_;
  listAll_->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(records_.count());
  for (int pos = 0; pos < records_.count(); ++pos) {
    auto* item = new QTreeWidgetItem({records_.fieldCount() > 0 ? records_.text(pos, 0) : QString()});
    // The position goes with the item, so the record is still found when the list is sorted
    // differently from records_.
    item->setData(0, kPositionRole, pos);
    items << item;
  }
  listAll_->addTopLevelItems(items);
  // Sorting is off until the first Add; before that a refill shows the records in the order of
  // records_.
  if (listAll_->isSortingEnabled()) listAll_->sortItems(0, Qt::AscendingOrder);
  --filling_;
  // After a refill no record counts as shown until GotoRecord sets a position again.
  current_ = -1;
}

// Searches by the stored position because the index of an item in the list and the position of its
// record differ once the list is sorted.
QTreeWidgetItem* frmEditMultiUse::listAllItemOf(int position) const {
  for (int i = 0; i < listAll_->topLevelItemCount(); ++i)
    if (listAll_->topLevelItem(i)->data(0, kPositionRole).toInt() == position) return listAll_->topLevelItem(i);
  return nullptr;
}

QTreeWidgetItem* frmEditMultiUse::fieldRow(int field) const {
  for (int i = 0; i < listCurrent_->topLevelItemCount(); ++i)
    if (listCurrent_->topLevelItem(i)->data(kName, kPositionRole).toInt() == field) return listCurrent_->topLevelItem(i);
  return nullptr;
}

// A position outside 0 to count - 1 is ignored, and the record shown so far stays.
void frmEditMultiUse::GotoRecord(int position) {
  if (position < 0 || position >= records_.count()) return;
  current_ = position;
  ShowRecord();
}

// Deletes the rows and makes new ones, so a QTreeWidgetItem pointer into listCurrent is dead after
// this call. Callers find their row again by index or through fieldRow. With current_ at -1 the
// list is just emptied.
void frmEditMultiUse::ShowRecord() {
  ++filling_;
  listCurrent_->clear();
  if (current_ >= 0 && current_ < records_.count()) {
    QList<QTreeWidgetItem*> rows;
    for (int f = 0; f < records_.fieldCount(); ++f) {
      auto* row = new QTreeWidgetItem;
      row->setText(kValue, records_.text(current_, f));
      row->setText(kName, Translate(records_.fieldName(f)));
      row->setData(kName, kPositionRole, f);
      rows << row;
    }
    listCurrent_->addTopLevelItems(rows);
  }
  --filling_;
}

void frmEditMultiUse::sayFailed(const char* handler, const DbError& e) {
  prompts().message(RefusalMessage(e, QString::fromLatin1(handler)), MsgButtons::OK, MsgIcon::Exclamation,
                    tr_("Error updating"), std::nullopt, this);
}

void frmEditMultiUse::EditField(QTreeWidgetItem* row) {
  // A disabled listAll_ means that the multi-line box is open; a second editor must not start
  // beneath it.
  if (!row || current_ < 0 || !listAll_->isEnabled()) return;
  listCurrent_->setCurrentItem(row);
  const int field = records_.fieldIndex(ReverseTranslate(row->text(kName)));
  if (field < 0) return;
  const QString name = records_.fieldName(field);
  if (name.compare(QLatin1String("ProfileID"), Qt::CaseInsensitive) == 0) return;
  if (records_.isMemo(field)) {
    // The field is noted before the box opens, because closeMultiLine writes to whatever field
    // this names.
    multiLineField_ = field;
    openMultiLine(records_.text(current_, field));
    return;
  }
  const bool infoName = name.compare(QLatin1String("InfoName"), Qt::CaseInsensitive) == 0;
  const bool infoType = name.compare(QLatin1String("InfoType"), Qt::CaseInsensitive) == 0;
  if (infoName || infoType) {
    const std::optional<QString> answer =
        infoName ? prompts().inputCombo(tr_("Enter Info Name"), tr_("Info Name"),
                                        infoChoices(QStringLiteral(
                                            "SELECT DISTINCT InfoName FROM AdditionalInfo ORDER BY InfoName")),
                                        row->text(kValue), nullptr)
                 : prompts().inputCombo(tr_("Enter Info Type"), tr_("Info Type"),
                                        infoChoices(QStringLiteral(
                                            "SELECT DISTINCT InfoType FROM AdditionalInfo ORDER BY InfoType")),
                                        row->text(kValue), nullptr);
    // No answer means the input was cancelled and nothing is written; an empty answer is still an
    // answer and goes on to setText.
    if (!answer) return;
    // ShowRecord below deletes this row, so its index is kept to select the new row in the same
    // place.
    const int index = listCurrent_->indexOfTopLevelItem(row);
    try {
      records_.setText(current_, field, *answer);
    } catch (const DbError& e) {
      sayFailed("listCurrent_BeforeLabelEdit: ", e);
      return;
    }
    // The left list shows the info name, so its item gets the new text too. No record moves, and
    // the stored positions stay as they are.
    if (infoName)
      if (QTreeWidgetItem* item = listAllItemOf(current_)) item->setText(0, *answer);
    changed_ = true;
    ShowRecord();
    if (QTreeWidgetItem* again = listCurrent_->topLevelItem(index)) {
      listCurrent_->setCurrentItem(again);
      listCurrent_->scrollToItem(again);
    }
    return;
  }
  ++filling_;
  // Tree items are not editable when created, and editItem opens no editor on such an item, so the
  // flag is set just before the call.
  row->setFlags(row->flags() | Qt::ItemIsEditable);
  --filling_;
  listCurrent_->editItem(row, kValue);
}

// Stores the text that an in-place edit ended with; the delegate calls it, and so does done() when
// the user chooses Yes. It may run inside the delegate, so whatever would delete the row is queued
// until the call has returned.
void frmEditMultiUse::takeEdit(QTreeWidgetItem* row, const QString& typed) {
  if (current_ < 0) return;
  const int field = records_.fieldIndex(ReverseTranslate(row->text(kName)));
  if (field < 0) return;
  try {
    records_.setText(current_, field, typed);
  } catch (const DbError& e) {
    // done() reads this to learn that the value was refused and that the window has to stay open.
    editRefused_ = true;
    // Said once the edit has ended; then the edit opens again on the same
    // field with the typed text (Esc there keeps the stored value).
    const QString message = RefusalMessage(e, QStringLiteral("listCurrent_AfterLabelEdit: "));
    const int record = current_;
    QMetaObject::invokeMethod(
        this,
        [this, message, record, field, typed] {
          prompts().message(message, MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"), std::nullopt,
                            this);
          // The window may have closed, another record may have been chosen or the multi-line box
          // opened in the meantime; the typed text would then come back in the wrong place.
          if (finished_ || current_ != record || !listAll_->isEnabled()) return;
          if (QTreeWidgetItem* again = fieldRow(field)) {
            listCurrent_->setCurrentItem(again);
            // Must be set before EditField, since the delegate takes the text while the editor
            // opens. The reset afterwards drops it if no cell editor took it.
            retyping_ = typed;
            EditField(again);
            retyping_.reset();
          }
        },
        Qt::QueuedConnection);
    return;
  }
  ++filling_;
  // The cell gets the value as records_ now gives it, not the text as typed.
  row->setText(kValue, records_.text(current_, field));
  --filling_;
  // Field 0 is what the left list shows, so a change to it calls for a refill and a fresh choice
  // of the current item.
  if (field == 0) {
    FillRecordList();
    QTreeWidgetItem* last = nullptr;
    for (int i = 0; i < listAll_->topLevelItemCount(); ++i)
      if (listAll_->topLevelItem(i)->text(0) == typed) last = listAll_->topLevelItem(i);
    if (last) {
      ++filling_;
      listAll_->setCurrentItem(last);
      --filling_;
      listAll_->scrollToItem(last);
      // The edited row is shown after the current call returns: the
      // delegate still holds the item this call came from.
      const int position = last->data(0, kPositionRole).toInt();
      QMetaObject::invokeMethod(this, [this, position] { GotoRecord(position); }, Qt::QueuedConnection);
    } else {
      QMetaObject::invokeMethod(this, [this] { ShowRecord(); }, Qt::QueuedConnection);
    }
    return;
  }
  // Queued because ShowRecord deletes the row that the delegate may still be working on.
  QMetaObject::invokeMethod(this, [this] { ShowRecord(); }, Qt::QueuedConnection);
}

void frmEditMultiUse::openMultiLine(const QString& text) {
  textMultiLine_->setPlainText(text);
  textMultiLine_->show();
  textMultiLine_->raise();
  cbOKMultiLine_->show();
  cbCancelMultiLine_->show();
  // The focus moves to the box before the list and the buttons are disabled; disabling a widget
  // that has the focus would make Qt pass it on by itself.
  textMultiLine_->setFocus();
  SetMultiLineMode(true);
}

// Ends the multi-line edit, writing the text when apply is true. If the write is refused the box
// stays open with its text and multiLineField_ stays set, from which done() sees that it must not
// close.
void frmEditMultiUse::closeMultiLine(bool apply) {
  if (apply && current_ >= 0 && multiLineField_ >= 0) {
    try {
      records_.setText(current_, multiLineField_, textMultiLine_->toPlainText());
    } catch (const DbError& e) {
      sayFailed("cbOKMultiLine_Click(): ", e);
      return;
    }
    ShowRecord();
    changed_ = true;
  }
  textMultiLine_->hide();
  cbOKMultiLine_->hide();
  cbCancelMultiLine_->hide();
  textMultiLine_->clear();
  multiLineField_ = -1;
  SetMultiLineMode(false);
}

void frmEditMultiUse::Add() {
  if (records_.fieldCount() == 0) return;
  const QString word = tr_("Entry");
  // Compares with the names shown in the left list, and upper and lower case count as different.
  const auto taken = [this](const QString& text) {
    for (int i = 0; i < listAll_->topLevelItemCount(); ++i)
      if (listAll_->topLevelItem(i)->text(0) == text) return true;
    return false;
  };
  // The proposed name fits the field (a short key such as a currency's too).
  const int limit = records_.textLimit(0);
  // Builds the word, a space and the number; if that is too long, the word gives way and the
  // number stays whole. With a limit of 3, number 12 leaves room for 3 - 2 = 1 character of the
  // word. With a limit of 1, number 1 leaves no room, and the name is just the number.
  const auto proposal = [&](int n) {
    const QString number = QString::number(n);
    const QString full = word + u' ' + number;
    if (!TextTooLong(full, limit)) return full;
    const int room = limit - int(number.size());
    return (room > 0 ? TextCutTo(word, room) : QString()) + number;
  };
  // Counts up from 1 to the first name not yet in the list: if numbers 1 and 2 are taken, 3 is
  // proposed.
  int n = 1;
  while (taken(proposal(n))) ++n;
  QString name = proposal(n);
  std::vector<std::pair<QString, QVariant>> values;
  if (infoMode_) {
    // The choices are info names that other profiles use and this one lacks; recordId_ is bound to
    // the question mark in the query.
    const std::optional<QString> answer = prompts().inputCombo(
        tr_("Enter name of new additional Info:"), tr_("New additional info"),
        infoChoices(QStringLiteral("SELECT DISTINCT InfoName FROM AdditionalInfo WHERE InfoName NOT IN "
                                   "(SELECT InfoName FROM AdditionalInfo WHERE ProfileID = ?) ORDER BY 1"),
                    {recordId_}),
        name, this);
    if (!answer || answer->isEmpty()) return;
    // The proposal was free, but the answer can be a different name, so it is checked against the
    // list again.
    if (taken(*answer)) {
      prompts().message(tr_("Additional Info with name") + u' ' + *answer + u' ' + tr_("already exists!"),
                        MsgButtons::OK, MsgIcon::Exclamation, tr_("Already exists"), std::nullopt, this);
      return;
    }
    name = *answer;
    values.emplace_back(QStringLiteral("ProfileID"), recordId_);
  }
  values.emplace_back(records_.fieldName(0), name);
  // With OriginalString as first field, the second field starts as a copy of the name.
  if (records_.fieldName(0) == QLatin1String("OriginalString") && records_.fieldCount() > 1)
    values.emplace_back(records_.fieldName(1), name);
  // With UserID as first field, the field at index 3 starts as true, which is why at least four
  // fields are required.
  if (records_.fieldName(0) == QLatin1String("UserID") && records_.fieldCount() > 3)
    values.emplace_back(records_.fieldName(3), true);
  int position = -1;
  try {
    position = records_.add(values);
  } catch (const DbError& e) {
    sayFailed("cbAdd_Click(): ", e);
    return;
  }
  if (infoMode_) changed_ = true;
  auto* item = new QTreeWidgetItem({name});
  item->setData(0, kPositionRole, position);
  ++filling_;
  listAll_->addTopLevelItem(item);
  // Sorting stays on from the first addition, so later refills are sorted as well.
  listAll_->setSortingEnabled(true);
  listAll_->sortItems(0, Qt::AscendingOrder);
  listAll_->clearSelection();
  listAll_->setCurrentItem(item);
  --filling_;
  GotoRecord(position);
  listAll_->scrollToItem(item);
  // A new additional info goes straight on to its second field, in an empty multi-line box.
  // multiLineField_ has to be set first, as closeMultiLine stores under it.
  if (infoMode_ && listCurrent_->topLevelItemCount() > 1) {
    listCurrent_->setCurrentItem(listCurrent_->topLevelItem(1));
    multiLineField_ = records_.fieldIndex(ReverseTranslate(listCurrent_->topLevelItem(1)->text(kName)));
    openMultiLine(QString());
  }
}

void frmEditMultiUse::Remove() {
  const QList<QTreeWidgetItem*> selected = listAll_->selectedItems();
  if (selected.isEmpty()) return;
  QTreeWidgetItem* item = selected.first();
  const int index = listAll_->indexOfTopLevelItem(item);
  const int position = item->data(0, kPositionRole).toInt();
  try {
    // The record goes first: if this is refused, the list is untouched and still matches records_.
    records_.remove(position);
  } catch (const DbError& e) {
    sayFailed("cbRemove(): ", e);
    return;
  }
  ++filling_;
  // takeTopLevelItem hands the item over to the caller, hence the delete. The current item changes
  // here while the positions are still the old ones, so filling_ has to be raised.
  delete listAll_->takeTopLevelItem(index);
  for (int i = 0; i < listAll_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* other = listAll_->topLevelItem(i);
    const int tag = other->data(0, kPositionRole).toInt();
    // Records after the removed one move up by one. Removing position 2 turns the stored positions
    // 3 and 4 into 2 and 3.
    if (tag > position) other->setData(0, kPositionRole, tag - 1);
  }
  --filling_;
  changed_ = true;
  const int count = listAll_->topLevelItemCount();
  if (count == 0) {
    current_ = -1;
    ShowRecord();
    return;
  }
  // The item that moved into the gap is chosen, or the last one if the end was removed: of 5
  // items, removing index 4 leaves 4 and selects index 3.
  QTreeWidgetItem* next = listAll_->topLevelItem(index < count ? index : count - 1);
  ++filling_;
  listAll_->clearSelection();
  listAll_->setCurrentItem(next);
  --filling_;
  GotoRecord(next->data(0, kPositionRole).toInt());
}

bool frmEditMultiUse::eventFilter(QObject* watched, QEvent* e) {
  if (watched == listCurrent_->viewport() && e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    QTreeWidgetItem* row = listCurrent_->itemAt(me->position().toPoint());
    if (me->button() == Qt::LeftButton && row &&
        listCurrent_->header()->logicalIndexAt(me->position().toPoint().x()) == kValue) {
      listCurrent_->setCurrentItem(row);
      EditField(row);
      return true;
    }
  }
  if (e->type() == QEvent::KeyRelease) {
    auto* ke = static_cast<QKeyEvent*>(e);
    // The keypad flag is masked out, so Ctrl must be the sole remaining modifier; Ctrl+Shift+C
    // does not count.
    const bool ctrlOnly = (ke->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (ctrlOnly && ke->key() == Qt::Key_C && (watched == listAll_ || watched == listCurrent_)) {
      mainWindow().CopyListViewToClipboard(static_cast<QTreeWidget*>(watched));
      return true;
    }
    if (ctrlOnly && ke->key() == Qt::Key_A && watched == textMultiLine_) {
      textMultiLine_->selectAll();
      return true;
    }
  }
  if (watched == listCurrent_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
    EditField(listCurrent_->currentItem());
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

// A multi-line box whose text equals the stored value is not pending, so opening it and changing
// nothing raises no question on closing.
bool frmEditMultiUse::hasPendingEdit() const {
  if (multiLineField_ >= 0 && current_ >= 0 &&
      textMultiLine_->toPlainText() != records_.text(current_, multiLineField_))
    return true;
  return TypedCellEdit(listCurrent_) != nullptr;
}

void frmEditMultiUse::done(int result) {
  // Every change is written as it is made; only a value still being typed
  // (in its cell or in the multi-line box) is not stored yet.
  if (!finished_ && hasPendingEdit()) {
    const bool multiLine = multiLineField_ >= 0;
    // The typed value leaves its cell before the question is asked: the
    // question's window takes the focus, and a cell that loses the focus
    // stores what it holds. It is stored only on Yes.
    QString typed;
    int field = -1;
    if (!multiLine) {
      // Text and field must be read before EndOpenEdit, while the cell editor still exists. The
      // field's index is kept instead of the row, to be looked up again through fieldRow.
      if (const QLineEdit* cell = TypedCellEdit(listCurrent_)) typed = cell->text();
      if (const QTreeWidgetItem* row = listCurrent_->currentItem()) field = row->data(kName, kPositionRole).toInt();
      EndOpenEdit(listCurrent_, false);
    }
    switch (AskToSaveChanges(this)) {
      case MsgResult::Yes:
        // Cleared so that a refusal from an earlier edit is not mistaken for one of this write.
        editRefused_ = false;
        if (multiLine) closeMultiLine(true);
        else if (QTreeWidgetItem* row = fieldRow(field)) takeEdit(row, typed);
        // A refused value stays in its edit, with the window.
        if (editRefused_ || multiLineField_ >= 0) return;
        break;
      case MsgResult::No:
        if (multiLine) closeMultiLine(false);
        break;
      default:
        // Cancel: the value is typed on where it was.
        if (QTreeWidgetItem* row = multiLine ? nullptr : fieldRow(field)) {
          // A cell editor was closed before the question and has to be opened again with its text;
          // the multi-line box was not closed, so nothing needs restoring there.
          retyping_ = typed;
          EditField(row);
          retyping_.reset();
        }
        return;
    }
  }
  if (!finished_) {
    // Keeps the audit and the storing of the window place from running twice, and tells a queued
    // refusal message not to open an edit again.
    finished_ = true;
    if (changed_ && infoMode_) {
      if (isEpisode_)
        AuditEpisodeProfiles(recordId_, QStringLiteral("Edit Episode Additional Infos"));
      else
        AuditProfile(recordId_, QStringLiteral("Edit Additional Infos"));
    }
    StoreWindowPlace(this, kEditMultiUseSection);
  }
  QDialog::done(result);
}

void ShowMultiUseEditor(const QString& query, const DbParams& values, const QString& recordId,
                        const QString& caption, bool isEpisode, QWidget* owner) {
  if (!CurrentDatabase) return;
  std::unique_ptr<frmEditMultiUse> dialog;
  try {
    // The constructor opens the query, so its DbError is caught here and reported under the
    // caller's caption.
    dialog = std::make_unique<frmEditMultiUse>(query, values, recordId, caption, isEpisode, owner);
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("ShowMultiUseEditor: ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, caption, std::nullopt, owner);
    return;
  }
  dialog->exec();
}
