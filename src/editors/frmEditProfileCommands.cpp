// The profile editor outside its field table: the record's own lists,
// regions, studios and purchase, the cover commands, cast and crew through
// the clipboard, the sub-editors, Save and Cancel.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTreeWidget>

#include "core/DateText.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "database/AuditHooks.h"
#include "database/CastCrewXML.h"
#include "database/RecordOps.h"
#include "editors/RecordEditorsController.h"
#include "editors/frmEditAudio.h"
#include "editors/frmEditCastCrew.h"
#include "editors/frmEditMultiUse.h"
#include "editors/frmEditProfile.h"
#include "import/CastCrewImport.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/SaveQuestion.h"

namespace {
// Turns button clicks and keys into changes of the list widgets, and reads those widgets back when
// the record is compared or stored. connectCommands installs the handlers; they edit the widgets
// directly, so the widgets are the working copy and CurrentValues takes a snapshot of it.
// HasUnsavedChanges sets that snapshot and row_ against loadedValues_ and loadedRow_, and
// storeRecord hands both to SaveProfileEditor. Save and closeEvent both store through storeRecord,
// where saving_ and saved_ stop a second run. Cover files and pasted credits bypass this path and
// take effect at once.
constexpr int kLockNameRole = Qt::UserRole;  // the lock's stored name, on a lock entry

// Enter in an add box, Ctrl+period in the purchase date.
class ProfileEditorKeys : public QObject {
 public:
  ProfileEditorKeys(QObject* parent, std::function<bool(QObject*, QKeyEvent*)> onKey)
      : QObject(parent), onKey_(std::move(onKey)) {}

 protected:
  // True from the callback consumes the key, so neither the widget nor its parents see it; false
  // lets it go on as usual.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) return onKey_(watched, static_cast<QKeyEvent*>(e));
    return false;
  }

 private:
  std::function<bool(QObject*, QKeyEvent*)> onKey_;
};
}  // namespace

// The handlers capture this and read id_ and the controls when they run, not when they are
// connected. The window is the context object of the connections, so Qt drops them when it is
// destroyed.
void frmEditProfile::connectCommands() {
  // Simple lists: Add takes the box's text (Enter in the box too), Remove the selected entry.
  const auto simple = [this](QComboBox* box, QListWidget* list, QPushButton* add, QPushButton* remove) {
    connect(add, &QPushButton::clicked, this, [this, box, list] { addListEntry(box, list); });
    // An entry can stay current after it was deselected, so both states are tested before
    // deleting. Deleting a QListWidgetItem also takes it out of its list.
    connect(remove, &QPushButton::clicked, this, [list] {
      if (QListWidgetItem* item = list->currentItem(); item && item->isSelected()) delete item;
    });
    InstallComboAutoComplete(box);
  };
  simple(c_.comboSubtitles, c_.listSubtitles, c_.cbAddSubtitle, c_.cbRemoveSubtitle);
  simple(c_.comboGenres, c_.listGenres, c_.cbAddGenre, c_.cbRemoveGenre);
  simple(c_.comboFeatures, c_.listFeatures, c_.cbAddFeature, c_.cbRemoveFeature);
  for (QComboBox* box : {c_.comboRatio, c_.comboHDDetails, c_.comboStudioType}) InstallComboAutoComplete(box);
  // One filter object serves all these widgets and tells them apart by the watched pointer. The
  // window is its parent and so deletes it.
  auto* keys = new ProfileEditorKeys(this, [this](QObject* watched, QKeyEvent* e) {
    // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them separately.
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const std::pair<QComboBox*, QListWidget*> boxes[] = {
        {c_.comboSubtitles, c_.listSubtitles}, {c_.comboGenres, c_.listGenres}, {c_.comboFeatures, c_.listFeatures}};
    // The key may arrive at the combo or at the line edit inside it, so both are compared. A combo
    // without a line edit gives null there, which no watched object equals.
    for (const auto& [box, list] : boxes)
      if (enter && (watched == box || watched == box->lineEdit())) {
        addListEntry(box, list);
        // Consumed even when the box was empty and nothing was added, so that Enter does not
        // travel on to the window.
        return true;
      }
    // Ctrl+Up and Ctrl+Down move the selected entry of a list (the lists are
    // stored in the order shown).
    const bool ctrlOnly = (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // The keypad flag was masked out above because some platforms set it for the arrow keys; Shift
    // or Alt held as well still rules the move out.
    if (ctrlOnly && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
      const bool up = e->key() == Qt::Key_Up;
      for (QListWidget* list : {c_.listSubtitles, c_.listGenres, c_.listFeatures})
        if (watched == list) {
          if (QListWidgetItem* item = list->currentItem(); item && item->isSelected())
            MoveListItem(list, list->row(item), up);
          // Consumed even with no entry selected, otherwise the list would handle the arrow key
          // itself and change its current entry.
          return true;
        }
      if (watched == c_.listStudios) {
        moveStudio(up);
        return true;
      }
    }
    if (watched == c_.textPurchaseDate && e->key() == Qt::Key_Period &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
      // Today's date with the time at midnight, put through the general date format; it replaces
      // whatever the field held.
      c_.textPurchaseDate->setText(GeneralDateText(QDateTime(QDate::currentDate(), QTime(0, 0))));
      return true;
    }
    return false;
  });
  for (QComboBox* box : {c_.comboSubtitles, c_.comboGenres, c_.comboFeatures}) {
    box->installEventFilter(keys);
    // While the user types, the focus widget of an editable combo can be its inner line edit, so
    // the filter goes on both. Qt runs the filter installed last first, so these keys are seen
    // before any filter already on the boxes.
    if (box->lineEdit()) box->lineEdit()->installEventFilter(keys);
  }
  c_.textPurchaseDate->installEventFilter(keys);
  for (QWidget* list : std::initializer_list<QWidget*>{c_.listSubtitles, c_.listGenres, c_.listFeatures, c_.listStudios}) {
    list->installEventFilter(keys);
    list->setToolTip(tr_("Ctrl+Up and Ctrl+Down move the selected entry"));
  }

  // Studios: the two boxes edit the selected row; typing with none selected starts one.
  InstallComboAutoComplete(c_.comboStudios);
  // The boxes follow every change of their text (typing, a picked entry, a
  // screen reader); only the window's own filling of them writes nothing.
  connect(c_.cbAddStudio, &QPushButton::clicked, this, [this] {
    // The new row takes its type from the type box and an empty name, and becomes the selected
    // row. The name box is then emptied, so the next text typed names this row.
    addStudioToList();
    // A counter rather than a flag, so nested fills stay guarded until the outermost one ends.
    // Each increment needs its decrement, or the boxes would stop writing to the rows.
    ++studioShowing_;
    c_.comboStudios->setEditText(QString());
    --studioShowing_;
  });
  connect(c_.comboStudios, &QComboBox::editTextChanged, this, [this] {
    if (studioShowing_) return;
    // addStudioToList selects the row it adds, so the lookup on the next line finds it and the
    // first typed character already lands in the new row.
    if (!selectedStudio()) addStudioToList();
    if (QTreeWidgetItem* row = selectedStudio()) row->setText(0, c_.comboStudios->currentText());
  });
  connect(c_.comboStudioType, &QComboBox::editTextChanged, this, [this] {
    if (studioShowing_) return;
    // Unlike the name box, this one starts no row: without a selection the type just waits in the
    // box until addStudioToList copies it.
    if (QTreeWidgetItem* row = selectedStudio()) row->setText(1, c_.comboStudioType->currentText());
  });
  connect(c_.listStudios, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) {
    // Filling the boxes changes their text and fires the two handlers above; the guard keeps a
    // half-filled state from being written back into the clicked row.
    ++studioShowing_;
    SetComboTextFromStart(c_.comboStudios, row->text(0));
    SetComboTextFromStart(c_.comboStudioType, row->text(1));
    --studioShowing_;
  });
  // Without a selection this deletes a null pointer, which does nothing. Deleting a tree item also
  // removes it from the tree.
  connect(c_.cbRemoveStudio, &QPushButton::clicked, this, [this] { delete selectedStudio(); });

  // Region 0 and the others exclude each other.
  connect(c_.listRegions, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Only a newly checked entry triggers the rule; unchecking one never changes the others. The
    // counter stops the changes made by the loop below from entering the rule again.
    if (regionRule_ || item->checkState() != Qt::Checked) return;
    ++regionRule_;
    const int changed = c_.listRegions->row(item);
    // An entry is cleared when exactly one of the two rows is row 0. Checking row 3 clears row 0
    // and leaves row 5 alone, so several regions can be combined; checking row 0 clears rows 1 and
    // up.
    for (int r = 0; r < c_.listRegions->count(); ++r)
      if ((changed == 0) != (r == 0)) c_.listRegions->item(r)->setCheckState(Qt::Unchecked);
    --regionRule_;
  });
  connect(c_.oNTSC, &QRadioButton::toggled, this, [this](bool on) {
    // toggled also fires when the button goes off, which must not touch the HD box. These two
    // handlers only disable the box; neither enables it.
    if (on) c_.comboHDDetails->setEnabled(false);
  });
  connect(c_.oPAL, &QRadioButton::toggled, this, [this](bool on) {
    if (on) c_.comboHDDetails->setEnabled(false);
  });

  // Covers, clipboard and sub-editors.
  connect(c_.cbAddFrontCover, &QPushButton::clicked, this, [this] { AddCover(0); });
  connect(c_.cbAddBackCover, &QPushButton::clicked, this, [this] { AddCover(1); });
  connect(c_.cbAddSpine, &QPushButton::clicked, this, [this] { AddCover(2); });
  connect(c_.cbPasteCastCrew, &QPushButton::clicked, this, &frmEditProfile::PasteCastCrew);
  connect(c_.cbCopyCast, &QPushButton::clicked, this, [this] { copyCredits(true); });
  connect(c_.cbCopyCrew, &QPushButton::clicked, this, [this] { copyCredits(false); });
  connect(c_.cbEditCast, &QPushButton::clicked, this, [this] { OpenCastCrewEditor(id_, isEpisode_, true, this); });
  connect(c_.cbEditCrew, &QPushButton::clicked, this, [this] { OpenCastCrewEditor(id_, isEpisode_, false, this); });
  connect(c_.cbEditAddInfo, &QPushButton::clicked, this, [this] {
    // A new episode has an empty id until it is first stored, and the additional info is looked up
    // by that id.
    if (id_.isEmpty()) {
      prompts().message(tr_("No EpisodeID available! Editing additional info not possible yet"), MsgButtons::OK,
                        MsgIcon::None, tr_("No EpisodeID"), std::nullopt, this);
      return;
    }
    ShowMultiUseEditor(AdditionalInfoQuery(), {id_}, id_, tr_("Edit Additional Info"), isEpisode_, this);
  });
  connect(c_.cbEditCurrencies, &QPushButton::clicked, this, [this] {
    ShowMultiUseEditor(QStringLiteral("SELECT * FROM Currencies"), {}, QString(), tr_("Edit Currencies"), false, this);
    // Both currency boxes list the Currencies table, so they are read again after its editor was
    // called.
    refillCurrencies();
  });
  connect(c_.cbAssignEpisodes, &QPushButton::clicked, this,
          [this] { mainWindow().ShowAssignEpisodes(id_, this, false); });
  connect(c_.listAudio, &QTreeWidget::itemClicked, this, [this] { EditAudioTrackRow(c_.listAudio, this); });
  // Enter on the chosen track opens it as a click does (the keyboard and a
  // screen reader's user reach it too).
  for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
    // WidgetShortcut limits the key to the moment the audio list itself has the focus, so Enter
    // elsewhere in the window is not caught here.
    auto* open = new QShortcut(QKeySequence(key), c_.listAudio, nullptr, nullptr, Qt::WidgetShortcut);
    connect(open, &QShortcut::activated, this, [this] {
      if (c_.listAudio->currentItem()) EditAudioTrackRow(c_.listAudio, this);
    });
  }
  connect(this, &frmEditProfile::saveRequested, this, [this] { Save(); });
}

// Appends the text exactly as typed, without trimming; a text already in the list is added once
// more. Emptying the box afterwards readies it for the next entry, and an empty box adds nothing.
void frmEditProfile::addListEntry(QComboBox* box, QListWidget* list) {
  const QString text = box->currentText();
  if (text.isEmpty()) return;
  list->addItem(text);
  box->setEditText(QString());
}

// Gives the studio row that the boxes and buttons act on, or null. The current row can be
// deselected, as after clearSelection, and then does not count. The tree keeps ownership.
QTreeWidgetItem* frmEditProfile::selectedStudio() const {
  QTreeWidgetItem* row = c_.listStudios->currentItem();
  return row && row->isSelected() ? row : nullptr;
}

// Appends a studio row with an empty name and makes it the sole selected one. Callers rely on
// that: selectedStudio must return this row for the name to be written into it.
void frmEditProfile::addStudioToList() {
  auto* row = new QTreeWidgetItem(QStringList{QString(), c_.comboStudioType->currentText()});
  c_.listStudios->addTopLevelItem(row);
  c_.listStudios->clearSelection();
  c_.listStudios->setCurrentItem(row);
  row->setSelected(true);
}

void frmEditProfile::moveStudio(bool up) {
  QTreeWidgetItem* row = selectedStudio();
  if (!row) return;
  const int at = c_.listStudios->indexOfTopLevelItem(row);
  const int to = up ? at - 1 : at + 1;
  // The first row cannot go up (0 gives -1) and, of three rows, the last cannot go down (2 gives
  // 3); both leave the list as it is.
  if (to < 0 || to >= c_.listStudios->topLevelItemCount()) return;
  // Taking a row out does not delete it, and until the insert below no tree owns it. The target
  // index needs no correction: with A, B, C, moving B down takes index 1, leaves A, C and inserts
  // at 2, giving A, C, B.
  c_.listStudios->takeTopLevelItem(at);
  c_.listStudios->insertTopLevelItem(to, row);
  // Taking the row out loses its selection, so it is selected again; repeated Ctrl+Up or Ctrl+Down
  // then keeps moving the same row.
  c_.listStudios->clearSelection();
  c_.listStudios->setCurrentItem(row);
  row->setSelected(true);
}

// Reloads both currency boxes and puts the earlier choices back. The texts must be read before
// clear() empties the boxes. Without a database both boxes stay empty.
void frmEditProfile::refillCurrencies() {
  const QString srp = c_.comboSRP->currentText();
  const QString price = c_.comboPriceCur->currentText();
  c_.comboSRP->clear();
  c_.comboPriceCur->clear();
  if (CurrentDatabase)
    for (Recordset rs = CurrentDatabase->openRecordset(
             QStringLiteral("SELECT DISTINCT CurrencyID FROM Currencies ORDER BY CurrencyID"));
         !rs.eof(); rs.moveNext()) {
      c_.comboSRP->addItem(rs.text(QStringLiteral("CurrencyID")));
      c_.comboPriceCur->addItem(rs.text(QStringLiteral("CurrencyID")));
    }
  // findText gives -1 for a currency that is no longer in the table, which leaves the box with no
  // entry chosen, just as for an empty text.
  c_.comboPriceCur->setCurrentIndex(price.isEmpty() ? -1 : c_.comboPriceCur->findText(price));
  c_.comboSRP->setCurrentIndex(srp.isEmpty() ? -1 : c_.comboSRP->findText(srp));
}

// Reads the controls and changes nothing, so it can be called at any time. Its result is compared
// with loadedValues_ to detect edits, so a field added to ProfileEditorValues needs filling here
// as well.
ProfileEditorValues frmEditProfile::CurrentValues() const {
  ProfileEditorValues v;
  // The record has 16 audio slots and a row's position is its slot; rows past the sixteenth are
  // not read, and missing rows leave their slots at the default.
  for (int n = 0; n < 16 && n < c_.listAudio->topLevelItemCount(); ++n) {
    const QTreeWidgetItem* row = c_.listAudio->topLevelItem(n);
    v.audio[size_t(n)] = {row->text(0), row->text(1), row->text(2)};
  }
  const auto texts = [](const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  };
  // The lists are read from top to bottom, so a move with Ctrl+Up or Ctrl+Down counts as a change
  // even when the entries are the same.
  v.subtitles = texts(c_.listSubtitles);
  v.genres = texts(c_.listGenres);
  v.features = texts(c_.listFeatures);
  for (int i = 0; i < c_.listStudios->topLevelItemCount(); ++i)
    v.studios.push_back({c_.listStudios->topLevelItem(i)->text(0), c_.listStudios->topLevelItem(i)->text(1)});
  v.aspectRatio = c_.comboRatio->currentText();
  // A partly checked box counts as set, here and for the three below.
  v.letterBox = c_.cWidescreen->checkState() != Qt::Unchecked;
  v.panScan = c_.cPanScan->checkState() != Qt::Unchecked;
  v.fullFrame = c_.cFullFrame->checkState() != Qt::Unchecked;
  v.anamorphic = c_.cAnamorph->checkState() != Qt::Unchecked;
  using S = ProfileEditorValues::Standard;
  // With none of the three options chosen the standard is None, which is distinct from any real
  // choice.
  v.standard = c_.oPAL->isChecked() ? S::PAL : c_.oNTSC->isChecked() ? S::NTSC : c_.oHDDetail->isChecked() ? S::HD : S::None;
  // The HD text counts only while its option is chosen.
  if (v.standard == S::HD) v.hdDetail = c_.comboHDDetails->currentText();
  for (int i = 0; i < c_.listLocks->count(); ++i) {
    const QListWidgetItem* item = c_.listLocks->item(i);
    v.offeredLocks << item->data(kLockNameRole).toString();
    if (item->checkState() == Qt::Checked) v.checkedLocks << item->text();
  }
  // For an episode, regions, prices and purchase keep their default values, so they cannot count
  // as differences on its side.
  if (!isEpisode_) {
    for (int r = 0; r < 9 && r < c_.listRegions->count(); ++r)
      v.regions[size_t(r)] = c_.listRegions->item(r)->checkState() == Qt::Checked;
    v.srpValue = c_.textSRP->text();
    v.srpCurrency = c_.comboSRP->currentText();
    v.price = c_.textPrice->text();
    v.priceCurrency = c_.comboPriceCur->currentText();
    v.purchaseDate = c_.textPurchaseDate->text();
    v.purchasePlace = c_.comboPurchasePlace->currentText();
  }
  return v;
}

// Stores first and closes after. By then saved_ is set, so closeEvent neither asks about changes
// nor removes a new profile.
bool frmEditProfile::Save() {
  QPointer<frmEditProfile> self(this);
  if (!storeRecord()) return false;
  // The main window's refresh runs pending events, which may have closed and
  // deleted this window; it is touched afterwards only while it still exists.
  if (self) close();
  return true;
}

bool frmEditProfile::storeRecord() {
  // A second press while the first Save runs (its message, the main window's
  // refresh) does nothing: the record is stored once.
  if (!filled_ || !CurrentDatabase || saving_ || saved_) return false;
  // A value still open in the value combo is part of the record.
  if (!comboField_.isEmpty()) ApplyValueCombo(true);
  if (!multiLineField_.isEmpty()) return false;
  // Set before SaveProfileEditor and the failure message, either of which could let another press
  // of Save through.
  saving_ = true;
  c_.cbOK->setEnabled(false);
  // Only what was edited is written: the rows of the rest stay as stored.
  const ProfileEditorLoaded loaded{loadedRow_, loadedValues_};
  const ProfileSaveResult saved = SaveProfileEditor(row_, isEpisode_, id_, CurrentValues(), &loaded);
  if (!saved.ok) {
    // The message runs its own event loop, in which the window can be deleted; the guard is
    // checked before any member is touched again.
    QPointer<frmEditProfile> self(this);
    prompts().message(saved.message, MsgButtons::OK, saved.title.isEmpty() ? MsgIcon::None : MsgIcon::Exclamation,
                      saved.title, std::nullopt, this);
    if (!self) return false;
    // Only a failure releases the lock and the button, so the user can correct the record and try
    // again. After a success both stay as they are and saved_ refuses further saves.
    saving_ = false;
    c_.cbOK->setEnabled(true);
    return false;
  }
  // A new episode had an empty id until now; from here on the window works with the id the save
  // returned.
  id_ = saved.id;
  isNew_ = false;
  // These flags must be set before ShowSavedRecord. It can run pending events, and a close
  // arriving then would otherwise ask about changes, or delete the new profile that was just
  // stored.
  saved_ = true;
  ShowSavedRecord(saved, isEpisode_);
  return true;
}

bool frmEditProfile::HasUnsavedChanges() const {
  // Before the fill ends there is no loaded state to compare with, and after a save nothing is
  // left to store.
  if (!filled_ || saved_) return false;
  if (row_.values() != loadedRow_ || !(CurrentValues() == loadedValues_)) return true;
  // Text in the open multi-line box reaches row_ only when the box is closed, so the comparison
  // above cannot see it yet.
  if (!multiLineField_.isEmpty() && c_.textMultiLineEdit->toPlainText() != row_.value(multiLineField_).toString())
    return true;
  if (!comboField_.isEmpty()) return true;
  return TypedCellEdit(c_.listProfileTable) != nullptr;
}

// The image is copied at once, independent of Save. A cancelled file dialog, a vanished file or a
// kind outside 0 to 2 ends it without a message.
void frmEditProfile::AddCover(int kind) {
  static const char* const suffix[] = {"f.jpg", "b.jpg", "s.jpg"};
  static const char* const title[] = {"Please select your front cover image", "Please select your back cover image",
                                      "Please select your spine image"};
  if (kind < 0 || kind > 2) return;
  const QString file = prompts().openFile(tr_(title[kind]), CoverFolder, tr_("Image Files") + QStringLiteral(" (*.jpg)"), this);
  if (file.isEmpty() || !QFile::exists(file)) return;
  QString id = id_;
  id.remove(QStringLiteral("Key_"));
  // The name is the id without its "Key_" prefix plus a letter for the side: "Key_12" with kind 1
  // gives "12b.jpg" before cleaning. No value means that no usable file name could be made.
  const std::optional<QString> name = CleanFileNameChecked(id + QLatin1String(suffix[kind]));
  try {
    // Thrown here only to reach the catch below, so a missing name or folder is logged and shown
    // like any other failure.
    if (!name || CoverFolder.isEmpty()) throw FileError(tr_("No cover file name for this record."));
    QString folder = CoverFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString target = folder + *name;
    if (QFile::exists(target) &&
        prompts().message(tr_("Overwrite existing image?"), MsgButtons::YesNo, MsgIcon::Question, tr_("Image exists"),
                          std::nullopt, this) != MsgResult::Yes)
      return;
    // The copy is written beside the old image and takes its name only when
    // complete, so any failure on the way leaves the old image as it was.
    if (!CopyFileChecked(file, target)) return;
  } catch (const std::exception& e) {
    const QString why = QString::fromUtf8(e.what());
    TraceLog(QStringLiteral("AddCover: ") + why, TraceLevel::Error);
    prompts().message(why, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("AddCover"), std::nullopt, this);
  }
}

// Reads the credits from the database, not from the window, while the title comes from row_ and so
// includes edits not saved yet. A new episode without an id has no stored credits, so nothing is
// copied.
void frmEditProfile::copyCredits(bool cast) {
  if (id_.isEmpty() || !CurrentDatabase) return;
  const QString sql = isEpisode_
                          ? QStringLiteral("SELECT * FROM TVCastCrew WHERE EpisodeID = ? AND IsCast = ? ORDER BY Position")
                          : QStringLiteral("SELECT * FROM CastCrew WHERE ProfileID = ? AND IsCast = ? ORDER BY Position");
  Recordset rs = CurrentDatabase->openRecordset(sql, {id_, cast ? 1 : 0});
  const QString title = row_.value(isEpisode_ ? QStringLiteral("EpisodeTitle") : QStringLiteral("Title")).toString();
  if (cast) CopyCastRecordsToClipboard(rs, title, isEpisode_);
  else CopyCrewRecordsToClipboard(rs, title, isEpisode_);
}

// Tells cast from crew by the name of the XML root and hands the matching list to the importer.
// The checks come first, so clipboard text of another kind leaves the existing credits alone.
void frmEditProfile::PasteCastCrew() {
  if (id_.isEmpty()) {
    prompts().message(tr_("No EpisodeID available! Pasting not possible yet"), MsgButtons::OK, MsgIcon::None,
                      tr_("No EpisodeID"), std::nullopt, this);
    return;
  }
  const QString text = QApplication::clipboard() ? QApplication::clipboard()->text() : QString();
  // A document type declaration is never read (its entities could do anything).
  std::optional<XmlDocument> doc;
  // With such a declaration doc stays empty, root becomes null, and the text is turned down by the
  // same message as any other invalid content.
  if (!text.contains(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)) doc = XMLParse(text);
  // root, own and outside point into doc, which therefore has to live until the import is done.
  const XmlNode* root = doc && doc->root ? doc->root.get() : nullptr;
  const QString rootName = root ? root->name() : QString();
  const bool cast = rootName == QLatin1String("CastInformation") || rootName == QLatin1String("ActorInformation");
  const bool crew = rootName == QLatin1String("CrewInformation") || rootName == QLatin1String("CreditInformation");
  // Two layouts are accepted: TRVCast or TRVCrew, and Actors or Credits. When a root holds both,
  // the TRV list is taken and ownFormat tells the importer so.
  const XmlNode* own = root ? root->firstChild(cast ? QStringLiteral("TRVCast") : QStringLiteral("TRVCrew")) : nullptr;
  const XmlNode* outside = root ? root->firstChild(cast ? QStringLiteral("Actors") : QStringLiteral("Credits")) : nullptr;
  // A root without a list would only clear the credits.
  if ((!cast && !crew) || (!own && !outside)) {
    prompts().message(tr_("Clipboard content is not a valid cast or crew data!"), MsgButtons::OK, MsgIcon::Exclamation,
                      tr_("Invalid content"), std::nullopt, this);
    return;
  }
  try {
    bool ownFormat = own != nullptr;
    if (cast) ImportCastList(own ? own : outside, id_, isEpisode_, ownFormat);
    else ImportCrewList(own ? own : outside, id_, isEpisode_, ownFormat);
  } catch (const std::exception& e) {
    TraceLog(QStringLiteral("cbPasteCastCrew_Click: ") + QString::fromUtf8(e.what()), TraceLevel::Error);
    prompts().message(QString::fromUtf8(e.what()), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"),
                      std::nullopt, this);
    // Leaves before the audit and the success message, which are reserved for an import that went
    // through.
    return;
  }
  // Cancel keeps a paste, so it is audited now.
  if (isEpisode_)
    AuditEpisodeProfiles(id_, cast ? QStringLiteral("Paste Episode Cast") : QStringLiteral("Paste Episode Crew"));
  else
    AuditProfile(id_, cast ? QStringLiteral("Paste Cast") : QStringLiteral("Paste Crew"));
  prompts().message(cast ? tr_("Cast successfully imported") : tr_("Crew successfully imported"), MsgButtons::OK,
                    MsgIcon::None, tr_("Import successfull"), std::nullopt, this);
}

// Qt passes a key up to the window only when the focused child did not accept it. Escape with a
// modifier is left to the base class.
void frmEditProfile::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    escape();
    return;
  }
  QWidget::keyPressEvent(e);
}

// Goes back one level per press: from the multi-line box, then from a focused field to the table,
// and then out of the window. The order matters, because an open multi-line box must not close the
// window.
void frmEditProfile::escape() {
  // In the multi-line box Esc leaves the box; what was typed stays in the
  // record (nothing is stored before Save).
  if (!multiLineField_.isEmpty()) {
    closeMultiLine(true);
    return;
  }
  // In a box or text field Esc leaves that field for the field table.
  QWidget* focus = QApplication::focusWidget();
  // focusWidget is application-wide, so isAncestorOf makes sure the field belongs to this window.
  if (focus && focus != c_.listProfileTable && isAncestorOf(focus) &&
      (qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus))) {
    c_.listProfileTable->setFocus();
    return;
  }
  // Goes through closeEvent, which asks about unsaved changes.
  close();
}

void frmEditProfile::closeEvent(QCloseEvent* e) {
  // Unsaved changes are stored, dropped or kept open as the user says.
  if (HasUnsavedChanges()) {
    switch (AskToSaveChanges(this)) {
      case MsgResult::Yes:
        // storeRecord is used and not Save, because Save would call close() again from inside this
        // close.
        if (!storeRecord()) {
          e->ignore();
          return;
        }
        break;
      case MsgResult::No: break;
      // Any other answer, such as Cancel, keeps the window open with its edits and skips the
      // removal below.
      default: e->ignore(); return;
    }
  }
  // Every way out but Save is Cancel: a new profile leaves nothing behind.
  if (!saved_ && !cleanedUp_ && isNew_ && !isEpisode_ && !id_.isEmpty() && CurrentDatabase) {
    // Set before the delete, so that a second close event does not repeat it, even if the first
    // attempt failed.
    cleanedUp_ = true;
    try {
      DeleteProfile(id_, false);
    } catch (const std::exception& ex) {
      // A failed delete is only logged; the window still closes.
      TraceLog(QStringLiteral("cbCancel_Click: ") + QString::fromUtf8(ex.what()), TraceLevel::Error);
    }
    QString id = id_;
    id.remove(QStringLiteral("Key_"));
    // Builds the same name as AddCover does for kind 2, so the two must be changed together.
    // Without a usable name or a cover folder no file is deleted.
    if (const auto spine = CleanFileNameChecked(id + QStringLiteral("s.jpg")); spine && !CoverFolder.isEmpty()) {
      QString folder = CoverFolder;
      if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
      DeleteFile(folder + *spine);
    }
  }
  QWidget::closeEvent(e);
}
