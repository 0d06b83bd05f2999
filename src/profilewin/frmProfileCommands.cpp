// The profile window's commands: events and loans, review marks, tags.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "editors/RecordChecks.h"
#include "platform/Prompts.h"
#include "profilewin/ProfileWindowWrites.h"
#include "profilewin/frmProfile.h"
#include "shell/ClipboardExport.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"

namespace {
}  // namespace

// Carries out what the user does on the profile window's event, review and tag controls.
// connectCommands ties each control to its handler, and eventFilter adds the keys and clicks that
// have no signal here. The handlers act on the record named by ShownID and ShownIsEpisode, and
// those that write to it do nothing while shown_ is false. Database writes come before the
// matching change in a list or tree, so a DbError leaves the rows as stored; guarded turns that
// error into a message box.
template <typename F>
void frmProfile::guarded(const char* where, F f) {
  // Only DbError is caught; any other exception passes on to the caller.
  try {
    f();
  } catch (const DbError& e) {
    prompts().message(RefusalMessage(e, QString::fromLatin1(where) + QStringLiteral("(): ")), MsgButtons::OK, MsgIcon::Exclamation, QString::fromLatin1(where), std::nullopt,
                      this);
  }
}

void frmProfile::connectCommands() {
  // Tags
  connect(treeTags, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int column) {
    // Column 0 holds the tick. settingTicks_ is true while the program sets ticks itself, which
    // must not be written back as if the user had made them.
    if (column == 0 && !settingTicks_) guarded("treeTags_NodeCheck", [&] { tagChecked(node); });
  });
  connect(treeTags, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { mTagTools->popup(treeTags->viewport()->mapToGlobal(at)); });
  connect(treeTags, &QTreeWidget::itemDoubleClicked, this, [this] { mainWindow().UpdateCollectionList(treeTags, true); });
  connect(mAddTag, &QAction::triggered, this, [this] { addTag(false); });
  connect(mAddChildTag, &QAction::triggered, this, [this] { addTag(true); });
  // Removing a tag writes to the database and so runs guarded; addTag touches only the tree and
  // TagPaths.
  connect(mRemoveTag, &QAction::triggered, this, [this] { guarded("mRemoveTag_Click", [&] { removeTag(); }); });

  // Events
  connect(cbAddEvent, &QPushButton::clicked, this, [this] { AddUpdateEvent(false); });
  connect(cbUpdateEvent, &QPushButton::clicked, this, [this] {
    if (listEvents->topLevelItemCount() > 0) AddUpdateEvent(true);
  });
  connect(cbRemoveEvent, &QPushButton::clicked, this, [this] { guarded("cbRemoveEvent_Click", [&] { removeEvent(); }); });
  connect(cbAddUser, &QPushButton::clicked, this, [this] { addUser(); });
  InstallComboAutoComplete(comboEventType);
  // activated fires only on a choice by the user, so the setEditText in eventClicked does not
  // start eventTypeChosen.
  connect(comboEventType, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { guarded("comboEventType_Click", [&] { eventTypeChosen(index); }); });
  connect(listEvents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { eventClicked(row); });
  comboEventType->installEventFilter(this);
  listEvents->installEventFilter(this);

  // Review marks
  for (QProgressBar* bar : {ReviewFilm, ReviewVideo, ReviewAudio, ReviewExtras}) bar->installEventFilter(this);
  textReview->installEventFilter(this);
}

bool frmProfile::eventFilter(QObject* watched, QEvent* e) {
  if (watched == textReview) {
    if (e->type() == QEvent::KeyPress) {
      // Each key press is swallowed here, so the line edit inserts nothing itself; reviewKey alone
      // decides what the box holds.
      reviewKey(static_cast<QKeyEvent*>(e));
      return true;
    }
    // Leaving the box counts as confirming it. reviewOpen_ is already false when Escape or Return
    // closed it.
    if (e->type() == QEvent::FocusOut && reviewOpen_) commitReview();
    return QWidget::eventFilter(watched, e);
  }
  if (e->type() == QEvent::MouseButtonPress)
    for (QProgressBar* bar : {ReviewFilm, ReviewVideo, ReviewAudio, ReviewExtras})
      if (watched == bar) {
        ShowSetReview(bar);
        return true;
      }
  if (watched == comboEventType && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Return adds an event, as the Add button does. The key is consumed even when the type is
      // empty.
      if (!comboEventType->currentText().isEmpty()) AddUpdateEvent(false);
      return true;
    }
  }
  if (watched == listEvents && e->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The keypad flag is masked out before the comparison, so Ctrl must be the only real modifier:
    // Ctrl+Shift+C does not copy.
    if (k->key() == Qt::Key_C && (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
      CopyListViewToClipboard(listEvents);
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// ---- events and loans ----

void frmProfile::tickUsersOnly(const QString& userId) {
  // Setting ticks would otherwise emit itemChanged once for each entry that changes. A userId that
  // matches no entry unticks the whole list.
  const QSignalBlocker block(listUsers);
  for (int i = 0; i < listUsers->count(); ++i)
    listUsers->item(i)->setCheckState(listUsers->item(i)->text() == userId ? Qt::Checked : Qt::Unchecked);
}

// Walks the ticked users and writes one event for each with the same type, date and comment.
// Adding creates a row per stored event; updating works on the current row.
void frmProfile::AddUpdateEvent(bool isUpdate) {
  if (!shown_) return;
  try {
    for (int i = 0; i < listUsers->count(); ++i) {
      QListWidgetItem* user = listUsers->item(i);
      if (user->checkState() != Qt::Checked) continue;
      const QString shownType = comboEventType->currentText();
      // Checked inside the loop, so a missing type or date moves the focus only when some user is
      // ticked.
      if (shownType.isEmpty()) {
        comboEventType->setFocus();
        return;
      }
      const QDate day = dateEvent->date();
      if (!day.isValid()) {
        dateEvent->setFocus();
        return;
      }
      const QDateTime now = QDateTime::currentDateTime();
      EventWrite e;
      e.recordId = ShownID;
      e.isEpisode = ShownIsEpisode;
      e.userId = user->text();
      // The combo box and column 1 show translated words, while the database gets the form
      // ReverseTranslate returns. The same conversion recovers the old type from the row for an
      // update.
      e.storedType = ReverseTranslate(shownType);
      e.timestamp = EventTimestamp(day, now);
      e.comment = textEventComment->text();
      QTreeWidgetItem* row = nullptr;
      EventWriteResult r;
      if (!isUpdate) {
        r = AddEventWrite(e);
        if (r.status == EventWriteResult::OnLoan) {
          prompts().message(tr_("Currently loaned to ") + r.borrower + QLatin1Char('\''), MsgButtons::OK, MsgIcon::None,
                            tr_("Already loaned"), std::nullopt, this);
          return;
        }
      } else {
        row = listEvents->currentItem();
        if (!row) return;
        r = UpdateEventWrite(row->data(0, Qt::UserRole).toLongLong(), ReverseTranslate(row->text(1)), e);
      }
      // A refusal concerns this user only: the row stays untouched and the loop goes on with the
      // next one.
      if (r.status == EventWriteResult::Refused) {
        // The list keeps what is stored.
        prompts().message(tr_("The event was not stored:") + QLatin1Char(' ') + r.error, MsgButtons::OK,
                          MsgIcon::Exclamation, tr_("Events"), std::nullopt, this);
        continue;
      }
      // row is still null only when adding. The id kept in column 0 is what a later update or
      // removal uses to find the stored event.
      if (!row) {
        row = new QTreeWidgetItem(listEvents);
        row->setData(0, Qt::UserRole, r.eventId);
      }
      row->setText(0, EventRowText(day, now));
      row->setText(1, shownType);
      row->setText(2, e.userId);
      // The time stamp and comment are not taken from visible text later: eventClicked reads them
      // back from these roles.
      row->setData(0, TimestampRole, e.timestamp);
      row->setData(1, Qt::UserRole, e.comment);
      listEvents->setCurrentItem(row);
      listEvents->scrollToItem(row);
    }
    // Runs once after all ticked users, not once per event.
    FinishEventChange(ShownID, ShownIsEpisode);
  } catch (const DbError& e) {
    prompts().message(RefusalMessage(e, QStringLiteral("AddUpdateEvent(): ")), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("AddUpdateEvent"),
                      std::nullopt, this);
  }
}

void frmProfile::removeEvent() {
  QTreeWidgetItem* row = listEvents->currentItem();
  if (!shown_ || !row) return;
  // The write comes first: if it throws, the delete below is skipped and the row stays, matching
  // the database.
  RemoveEventWrite(ShownID, ShownIsEpisode, row->data(0, Qt::UserRole).toLongLong(), ReverseTranslate(row->text(1)));
  delete row;
}

void frmProfile::addUser() {
  mainWindow().ShowRecordEditor(QStringLiteral("SELECT * FROM Users"), {}, QString(), tr_("Edit Users"), this, false);
  guarded("UpdateUserList", [&] { UpdateUserList(); });
}

void frmProfile::eventTypeChosen(int index) {
  if (!shown_ || index < 0) return;
  // Compares the untranslated type, so the test does not depend on the language shown. Any other
  // type leaves the ticks alone.
  if (ReverseTranslate(comboEventType->itemText(index)) != QLatin1String("Returned")) return;
  const QString borrower = LoanBorrower(ShownID);
  // A returned loan belongs to whoever borrowed the disc, so that user becomes the only ticked
  // one. With no borrower the ticks stay as they are.
  if (!borrower.isEmpty()) tickUsersOnly(borrower);
}

// Copies the clicked row into the input controls, so that an update starts from the stored values.
// A row without a valid time stamp leaves the date unchanged.
void frmProfile::eventClicked(QTreeWidgetItem* row) {
  if (!row) return;
  tickUsersOnly(row->text(2));
  const QDateTime stamp = row->data(0, TimestampRole).toDateTime();
  if (stamp.isValid()) dateEvent->setDate(stamp.date());
  comboEventType->setEditText(row->text(1));
  textEventComment->setText(row->data(1, Qt::UserRole).toString());
}

// ---- review marks ----

void frmProfile::ShowSetReview(QProgressBar* bar) {
  // The bar's position is relative to its frame, so the frame's offset is added. A frame at x 10
  // with a bar at x 100 and width 80 puts the box at x 190, right at the bar's end.
  textReview->move(frameReview->x() + bar->x() + bar->width(), frameReview->y() + bar->y());
  textReview->setText(QString::number(bar->value()));
  textReview->setSelection(0, 1);
  reviewBar_ = bar;
  reviewOpen_ = true;
  textReview->show();
  textReview->raise();
  textReview->setFocus();
}

void frmProfile::reviewKey(QKeyEvent* k) {
  if (k->key() == Qt::Key_Escape) {
    // Cleared before hide(), because hiding takes the focus and the FocusOut would otherwise
    // commit the entry being cancelled.
    reviewOpen_ = false;
    textReview->hide();
    return;
  }
  if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
    commitReview();
    return;
  }
  const QString text = k->text();
  // A digit replaces the whole text instead of being appended: "3" followed by the key 7 gives
  // "7". Other keys change nothing, and the digit is selected again.
  if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) textReview->setText(text);
  textReview->setSelection(0, 1);
}

void frmProfile::commitReview() {
  if (!reviewOpen_) return;
  // Runs once per entry: hiding the box (or a message) takes its focus.
  reviewOpen_ = false;
  const QString text = textReview->text();
  textReview->hide();
  // Anything but a single digit leaves the bar and the database alone, for instance the unchanged
  // start text of a bar whose value has two characters.
  if (!reviewBar_ || text.size() != 1 || !text[0].isDigit()) return;
  // The bar must hold the new value before UpdateDbReview runs, since that reads the marks from
  // the bars.
  reviewBar_->setValue(text.toInt());
  SetBarColor(reviewBar_);
  guarded("UpdateDbReview", [&] { UpdateDbReview(); });
}

// Passes all four marks even if one changed. The leading :: selects the free function; without it
// the name would mean this method.
void frmProfile::UpdateDbReview() {
  if (!shown_) return;
  ::UpdateDbReview(ShownID, ShownIsEpisode,
                   {ReviewFilm->value(), ReviewVideo->value(), ReviewAudio->value(), ReviewExtras->value()});
}

// ---- tags ----

void frmProfile::tagChecked(QTreeWidgetItem* node) {
  if (!shown_) return;
  const QString path = node->data(0, NodeTagRole).toString();
  if (node->checkState(0) != Qt::Checked) {
    // Unticking passes only this node's own path; the ticks of its parents stay.
    DeleteRecordTag(ShownID, ShownIsEpisode, path);
    return;
  }
  QList<TagStep> branch;
  // Collects the steps from the node up to its root, so for a node "b" under "a" the branch is b,
  // then a.
  for (QTreeWidgetItem* n = node; n; n = n->parent()) branch << TagStep{n->text(0), n->data(0, NodeTagRole).toString()};
  StoreTagBranch(ShownID, ShownIsEpisode, branch);
  // Ticking the parents would emit itemChanged and call tagChecked again for each; StoreTagBranch
  // has already been given the whole branch.
  const QSignalBlocker block(treeTags);
  for (QTreeWidgetItem* n = node->parent(); n; n = n->parent()) n->setCheckState(0, Qt::Checked);
}

void frmProfile::addTag(bool child) {
  QTreeWidgetItem* parent = child ? treeTags->currentItem() : nullptr;
  if (child && !parent) return;
  const std::optional<QString> name =
      prompts().inputText(tr_("Enter name of new tag"), tr_("Tag Name"), QString(), false, this);
  if (!name || name->isEmpty()) return;
  // The path joins the parent's path and the name: "Drama" and "Noir" give "Drama/Noir". The
  // duplicate test uses this full path, so the same name may stand under different parents.
  const QString path = parent ? parent->data(0, NodeTagRole).toString() + QLatin1Char('/') + *name : *name;
  if (TagPaths.contains(path)) {
    prompts().message(tr_("Tag does already exist!"), MsgButtons::OK, MsgIcon::Information, tr_("Tag exists"),
                      std::nullopt, this);
    return;
  }
  // Without the block, setting up the unticked node would reach tagChecked as an untick and ask
  // for a tag entry to be deleted.
  const QSignalBlocker block(treeTags);
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treeTags);
  node->setText(0, *name);
  node->setData(0, NodeKeyRole, QStringLiteral("t") + path);
  node->setData(0, NodeTagRole, path);
  node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
  node->setCheckState(0, Qt::Unchecked);
  // TagPaths must follow the tree, as the duplicate test looks only there. Nothing is written to
  // the database here; ticking the node does that.
  TagPaths.insert(path);
  if (parent) parent->setExpanded(true);
  treeTags->scrollToItem(node);
}

void frmProfile::removeTag() {
  QTreeWidgetItem* node = treeTags->currentItem();
  if (!node) return;
  // Only a leaf may go, because deleting a tree item also deletes its children, whose paths would
  // stay in TagPaths.
  if (node->childCount() > 0) {
    prompts().message(tr_("Delete child nodes first"), MsgButtons::OK, MsgIcon::Exclamation, tr_("Cannot be removed"),
                      std::nullopt, this);
    return;
  }
  if (prompts().message(tr_("Deleting tag will delete all associated tag entries!") + QLatin1Char('\n') +
                            tr_("Delete tag?"),
                        MsgButtons::YesNo, MsgIcon::Exclamation, tr_("Delete Tag?"), MsgResult::No,
                        this) != MsgResult::Yes)
    return;
  // Copied out first, since the path is needed for both removals and the node is deleted at the
  // end. If the database call throws, TagPaths and the tree are still complete.
  const QString path = node->data(0, NodeTagRole).toString();
  RemoveTagFromCollection(path);
  TagPaths.remove(path);
  const QSignalBlocker block(treeTags);
  delete node;
}
