/*
 * Edits one profile or episode in a window with a table of its fields and groups of controls for
 * the data that belongs to it. Fill loads the record into row_ and the controls, then keeps the
 * starting state in loadedRow_ and loadedValues_. EditProfileValue chooses between the in-place
 * cell, a combo box and a multi-line box laid over the table, and their texts reach row_ through
 * its setText. A text that is refused is reported, and the user can go on with it in the same
 * editor. The window does not save by itself: the Save button emits saveRequested.
 */
#include "editors/frmEditProfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "display/DisplayWidgets.h"
#include "editors/frmEditBoxSet.h"
#include "editors/frmEditDiscs.h"
#include "platform/Prompts.h"
#include "editors/RecordChecks.h"
#include "shell/Accessibility.h"
#include "shell/SaveQuestion.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"

namespace {

// The columns of the field table, in the order they are shown (and read to a
// screen reader, which reads the model's order): Name, then Value.
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kFieldRole = Qt::UserRole;  // the field's own name, on the Name column
constexpr int kLockRole = Qt::UserRole;   // the lock's stored name, on a lock entry


// The fields that offer the values already used, each with its query. The
// query is picked by the field's name from the row's item data, never built
// from shown text.
const std::vector<std::pair<QString, QString>>& valueComboFields() {
  static const std::vector<std::pair<QString, QString>> fields = [] {
    std::vector<std::pair<QString, QString>> f;
    for (const char* name :
         {"CountryOfOrigin", "Medium", "ColType", "Rating", "CaseType", "Locality", "RatingSystem", "DataSource"}) {
      const QString n = QLatin1String(name);
      // One arg() call fills both places, so Medium gives "SELECT DISTINCT Medium FROM Profiles
      // ORDER BY Medium".
      f.emplace_back(n, QStringLiteral("SELECT DISTINCT %1 FROM Profiles ORDER BY %1").arg(n));
    }
    return f;
  }();
  return fields;
}

// An empty result means that the field has no list of used values; EditProfileValue then turns to
// the in-place cell.
QString valueComboQuery(const QString& field) {
  for (const auto& [name, sql] : valueComboFields())
    if (name.compare(field, Qt::CaseInsensitive) == 0) return sql;
  return QString();
}

bool isOneOf(const QString& field, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (field.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Asked twice, in EditProfileValue before an editor opens and in takeLabelEdit before a value is
// stored, so these fields stay unchanged by either way.
bool isLockedField(const QString& f) { return isOneOf(f, {"EpisodeID", "ProfileID", "SeriesID", "LastEdited"}); }
bool isMultiLineField(const QString& f) { return isOneOf(f, {"Notes", "Overview", "Eastereggs"}); }

// The caption is set untranslated. It serves as the key that translateCaptions reads back from the
// widget and replaces, and the helpers for frames and labels work alike.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}
QGroupBox* frame(QWidget* parent, const char* name, const char* caption) {
  auto* f = new QGroupBox(QString::fromLatin1(caption), parent);
  f->setObjectName(QLatin1String(name));
  return f;
}
QComboBox* combo(QWidget* parent, const char* name, bool editable) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setEditable(editable);
  // Without this, Enter in an editable combo box would add the typed text to its entries.
  if (editable) c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}
QListWidget* listBox(QWidget* parent, const char* name, bool sorted) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QLatin1String(name));
  l->setSortingEnabled(sorted);
  return l;
}
// A list of entries the user ticks.
QListWidget* checkList(QWidget* parent, const char* name, bool sorted) {
  auto* l = new CheckList(parent);
  l->setObjectName(QLatin1String(name));
  l->setSortingEnabled(sorted);
  return l;
}
QLabel* label(QWidget* parent, const char* name, const char* caption) {
  auto* l = new QLabel(QString::fromLatin1(caption), parent);
  l->setObjectName(QLatin1String(name));
  // A caption that happens to contain markup characters is shown as it is and not taken for rich
  // text.
  l->setTextFormat(Qt::PlainText);
  return l;
}
QTreeWidget* reportList(QWidget* parent, const char* name) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName(QLatin1String(name));
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(true);
  // The view opens no editor of its own accord; in the field table that is left to
  // EditProfileValue, which picks the editor by field.
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->header()->setStretchLastSection(false);
  t->setSortingEnabled(false);
  return t;
}
QLineEdit* textBox(QWidget* parent, const char* name) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(QLatin1String(name));
  return t;
}

}  // namespace

// The in-place edit of a value: the text goes to the edited row through the
// window, which sets the shown text itself or leaves the row as it was.
class ProfileValueDelegate : public QStyledItemDelegate {
 public:
  ProfileValueDelegate(frmEditProfile* form, QTreeWidget* list) : QStyledItemDelegate(list), form_(form), list_(list) {}
  // The base class is not called, so the model does not take the typed text. takeLabelEdit decides
  // and sets the cell's text itself, or leaves it.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return;
    QTreeWidgetItem* row = list_->topLevelItem(index.row());
    if (row) form_->takeLabelEdit(row, edit->text());
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    QTreeWidgetItem* row = list_->topLevelItem(index.row());
    // A refused text comes back into the reopened editor as it was typed.
    if (edit && row && !form_->retypeField_.isEmpty() && frmEditProfile::FieldOfRow(row) == form_->retypeField_) {
      edit->setText(form_->retypeText_);
      // setText clears the modified flag; the text is still the user's typing, so the flag is set
      // again.
      edit->setModified(true);
      // Used up here, so the next editor on this field starts from the value in the table.
      form_->retypeField_.clear();
      form_->retypeText_.clear();
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

 private:
  frmEditProfile* form_;
  QTreeWidget* list_;
};

// Builds and connects the window but loads nothing. Save stays disabled until Fill has succeeded.
frmEditProfile::frmEditProfile(QWidget* owner, const QString& id, bool isEpisode, const ProfileEditorFacts& facts)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), id_(id), isEpisode_(isEpisode), facts_(facts) {
  setObjectName(QStringLiteral("frmEditProfile"));
  MarkAsksBeforeClosing(this);
  buildControls();
  // Has to follow buildControls, since it finds the widgets to translate among the window's
  // children.
  translateCaptions();
  // Controls that only a profile has.
  for (QWidget* w : std::initializer_list<QWidget*>{c_.cbEditBoxSet, c_.frameSRP, c_.framePurchaseInfo, c_.frameRegions,
                                                    c_.cbEditDiscs, c_.cbAssignEpisodes, c_.cbEditCurrencies})
    w->setVisible(!isEpisode_);
  c_.comboRatio->addItems({"2.35", "2.20", "1.85", "1.78", "1.66", "1.33"});
  c_.comboHDDetails->addItems({"720p", "1080i", "1080p", "1080/24p"});
  // The lists offer values; a record without video data shows none of them.
  c_.comboRatio->setCurrentIndex(-1);
  c_.comboHDDetails->setCurrentIndex(-1);
  c_.cbOK->setEnabled(false);
  // Qt reports focus changes of the whole application here, not just of this window; the slot
  // ignores them unless the value combo is open.
  connect(qApp, &QApplication::focusChanged, this, &frmEditProfile::focusChanged);
  // Sub-editors that store their own rows under the profile's key at once.
  connect(c_.cbEditBoxSet, &QPushButton::clicked, this, [this] {
    // The collection type as the field table holds it now.
    OpenBoxSetEditor(id_, row_.value(QStringLiteral("ColType")).toString(), this);
  });
  connect(c_.cbEditDiscs, &QPushButton::clicked, this, [this] { OpenDiscEditor(id_, this); });
  connectCommands();
}

frmEditProfile::~frmEditProfile() {
  // The focus moves while the window's widgets go; nothing may answer it here.
  disconnect(qApp, nullptr, this, nullptr);
  // With no field named, ApplyValueCombo returns at once, so a combo still open writes nothing.
  comboField_.clear();
  // An open in-place edit ends with the table, while the row is still here.
  closing_ = true;
  // Left to the base class, the table would go after the members of this class, and a closing
  // editor would reach row_ and the retype texts through the delegate when they no longer exist.
  // Here they do, and closing_ makes takeLabelEdit refuse the value.
  delete c_.listProfileTable;
  // eventFilter tests this pointer before it uses the table, as events can still come in while the
  // other widgets are destroyed.
  c_.listProfileTable = nullptr;
}

void frmEditProfile::buildControls() {
  setFixedSize(878, 733);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  root->addLayout(top, 1);

  // Left: the field table, the record's buttons, the price and the purchase.
  auto* left = new QVBoxLayout;
  top->addLayout(left, 0);
  c_.listProfileTable = reportList(this, "listProfileTable");
  c_.listProfileTable->setAccessibleName(tr_("Fields"));
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(8.25);
  c_.listProfileTable->setFont(arial);
  c_.listProfileTable->setFixedWidth(330);
  c_.listProfileTable->setColumnCount(2);
  // Set for the Value column alone, so that takeLabelEdit receives values and not names.
  c_.listProfileTable->setItemDelegateForColumn(kValueColumn, new ProfileValueDelegate(this, c_.listProfileTable));
  c_.listProfileTable->installEventFilter(this);
  // Kept as a pointer of its own so that eventFilter can compare against it without asking the
  // table.
  tableViewport_ = c_.listProfileTable->viewport();
  tableViewport_->installEventFilter(this);
  left->addWidget(c_.listProfileTable, 1);

  auto* lower = new QHBoxLayout;
  left->addLayout(lower);
  auto* recordButtons = new QVBoxLayout;
  lower->addLayout(recordButtons);
  c_.cbEditBoxSet = button(this, "cbEditBoxSet", "Boxset...");
  c_.cbEditDiscs = button(this, "cbEditDiscs", "Discs");
  c_.cbEditAddInfo = button(this, "cbEditAddInfo", "Additional Info");
  c_.cbAssignEpisodes = button(this, "cbAssignEpisodes", "Episodes");
  for (QPushButton* b : {c_.cbEditBoxSet, c_.cbEditDiscs, c_.cbEditAddInfo, c_.cbAssignEpisodes})
    recordButtons->addWidget(b);
  c_.frameSRP = frame(this, "frameSRP", "SRP");
  {
    auto* l = new QHBoxLayout(c_.frameSRP);
    c_.textSRP = textBox(c_.frameSRP, "textSRP");
    c_.comboSRP = combo(c_.frameSRP, "comboSRP", false);
    l->addWidget(c_.textSRP);
    l->addWidget(c_.comboSRP);
  }
  recordButtons->addWidget(c_.frameSRP);
  recordButtons->addStretch();

  auto* purchase = new QVBoxLayout;
  lower->addLayout(purchase);
  c_.framePurchaseInfo = frame(this, "framePurchaseInfo", "PurchaseInfo");
  {
    auto* l = new QVBoxLayout(c_.framePurchaseInfo);
    auto* price = new QHBoxLayout;
    c_.textPrice = textBox(c_.framePurchaseInfo, "textPrice");
    c_.comboPriceCur = combo(c_.framePurchaseInfo, "comboPriceCur", false);
    price->addWidget(c_.textPrice);
    price->addWidget(c_.comboPriceCur);
    l->addLayout(price);
    c_.labelPurchaseDate = label(c_.framePurchaseInfo, "labelPurchaseDate", "Purchase Date");
    c_.textPurchaseDate = textBox(c_.framePurchaseInfo, "textPurchaseDate");
    c_.labelPurchaseType = label(c_.framePurchaseInfo, "labelPurchaseType", "Purchase Place Type");
    c_.comboPurchaseType = combo(c_.framePurchaseInfo, "comboPurchaseType", false);
    c_.labelPurchasePlace = label(c_.framePurchaseInfo, "labelPurchasePlace", "Purchase Place");
    c_.comboPurchasePlace = combo(c_.framePurchaseInfo, "comboPurchasePlace", false);
    for (QWidget* w : std::initializer_list<QWidget*>{c_.labelPurchaseDate, c_.textPurchaseDate, c_.labelPurchaseType,
                                                      c_.comboPurchaseType, c_.labelPurchasePlace, c_.comboPurchasePlace})
      l->addWidget(w);
  }
  purchase->addWidget(c_.framePurchaseInfo);
  c_.cbEditCurrencies = button(this, "cbEditCurrencies", "Edit Currencies");
  purchase->addWidget(c_.cbEditCurrencies);
  purchase->addStretch();

  // Right: three rows of frames.
  auto* right = new QVBoxLayout;
  top->addLayout(right, 1);
  auto* row1 = new QHBoxLayout;
  auto* row2 = new QHBoxLayout;
  auto* row3 = new QHBoxLayout;
  right->addLayout(row1, 3);
  right->addLayout(row2, 3);
  right->addLayout(row3, 3);

  c_.frameAudio = frame(this, "frameAudio", "Audio");
  c_.listAudio = reportList(c_.frameAudio, "listAudio");
  // A track opens by a click, by Enter and by a screen reader's press on it.
  RowsOpenOnPress(c_.listAudio);
  c_.listAudio->setHeaderLabels({tr_(QStringLiteral("Content")), tr_(QStringLiteral("Encoding")), tr_(QStringLiteral("Channels"))});
  (new QVBoxLayout(c_.frameAudio))->addWidget(c_.listAudio);
  row1->addWidget(c_.frameAudio, 5);
  c_.frameRegions = frame(this, "frameRegions", "Regions");
  c_.listRegions = checkList(c_.frameRegions, "listRegions", false);
  (new QVBoxLayout(c_.frameRegions))->addWidget(c_.listRegions);
  row1->addWidget(c_.frameRegions, 2);
  c_.frameLocks = frame(this, "frameLocks", "Locks");
  c_.listLocks = checkList(c_.frameLocks, "listLocks", true);
  (new QVBoxLayout(c_.frameLocks))->addWidget(c_.listLocks);
  row1->addWidget(c_.frameLocks, 3);

  // Builds a frame with a list, an editable combo and Add and Remove buttons, and hands the
  // widgets back through the reference parameters. With buttonsBelow the two buttons sit under the
  // frame, otherwise inside it.
  const auto addList = [this](QHBoxLayout* row, QGroupBox*& f, const char* frameName, const char* caption,
                              QListWidget*& list, const char* listName, QComboBox*& box,
                              const char* comboName, QPushButton*& add, const char* addName, QPushButton*& remove,
                              const char* removeName, QVBoxLayout* buttonsBelow) {
    f = frame(this, frameName, caption);
    auto* l = new QVBoxLayout(f);
    // Entries keep the order they are stored in; a new one goes to the end.
    list = listBox(f, listName, false);
    box = combo(f, comboName, true);
    l->addWidget(list, 1);
    l->addWidget(box);
    // Buttons placed under the frame are children of the window, since their layout is no longer
    // the frame's.
    add = button(buttonsBelow ? static_cast<QWidget*>(this) : f, addName, "Add");
    remove = button(buttonsBelow ? static_cast<QWidget*>(this) : f, removeName, "Remove");
    auto* b = new QHBoxLayout;
    b->addWidget(add);
    b->addWidget(remove);
    if (buttonsBelow) {
      buttonsBelow->addWidget(f, 1);
      buttonsBelow->addLayout(b);
      // Adding the layout to the row passes its ownership on, so the caller can create it with new
      // and forget it.
      row->addLayout(buttonsBelow, 1);
    } else {
      l->addLayout(b);
      row->addWidget(f, 1);
    }
  };
  addList(row2, c_.frameSubtitles, "frameSubtitles", "Subtitles", c_.listSubtitles, "listSubtitles",
          c_.comboSubtitles, "comboSubtitles", c_.cbAddSubtitle, "cbAddSubtitle", c_.cbRemoveSubtitle,
          "cbRemoveSubtitle", nullptr);

  c_.frameVideo = frame(this, "frameVideo", "Video Formats");
  {
    auto* l = new QVBoxLayout(c_.frameVideo);
    // The doubled ampersand shows as one; a single one would mark a shortcut key. The doubled form
    // is also what translateCaptions looks up.
    c_.cPanScan = new QCheckBox(QStringLiteral("Pan && Scan"), c_.frameVideo);
    c_.cPanScan->setObjectName(QStringLiteral("cPanScan"));
    c_.cFullFrame = new QCheckBox(QStringLiteral("Full Frame"), c_.frameVideo);
    c_.cFullFrame->setObjectName(QStringLiteral("cFullFrame"));
    c_.cWidescreen = new QCheckBox(QStringLiteral("Widescreen"), c_.frameVideo);
    c_.cWidescreen->setObjectName(QStringLiteral("cWidescreen"));
    c_.cAnamorph = new QCheckBox(QStringLiteral("anamorphic"), c_.frameVideo);
    c_.cAnamorph->setObjectName(QStringLiteral("cAnamorph"));
    for (QCheckBox* b : {c_.cPanScan, c_.cFullFrame, c_.cWidescreen, c_.cAnamorph}) l->addWidget(b);
    auto* ratio = new QHBoxLayout;
    c_.labelRatio = label(c_.frameVideo, "labelRatio", "Ratio:");
    c_.comboRatio = combo(c_.frameVideo, "comboRatio", true);
    c_.labelTo1 = label(c_.frameVideo, "labelTo1", ":1");
    ratio->addWidget(c_.labelRatio);
    ratio->addWidget(c_.comboRatio, 1);
    ratio->addWidget(c_.labelTo1);
    l->addLayout(ratio);
    auto* standard = new QHBoxLayout;
    c_.oNTSC = new QRadioButton(QStringLiteral("NTSC"), c_.frameVideo);
    c_.oNTSC->setObjectName(QStringLiteral("oNTSC"));
    c_.oPAL = new QRadioButton(QStringLiteral("PAL"), c_.frameVideo);
    c_.oPAL->setObjectName(QStringLiteral("oPAL"));
    standard->addWidget(c_.oNTSC);
    standard->addWidget(c_.oPAL);
    l->addLayout(standard);
    auto* hd = new QHBoxLayout;
    // The three radio buttons share frameVideo as parent, which makes them exclude one another
    // although they stand in different layouts.
    c_.oHDDetail = new QRadioButton(QString(), c_.frameVideo);
    c_.oHDDetail->setObjectName(QStringLiteral("oHDDetail"));
    c_.comboHDDetails = combo(c_.frameVideo, "comboHDDetails", true);
    hd->addWidget(c_.oHDDetail);
    hd->addWidget(c_.comboHDDetails, 1);
    l->addLayout(hd);
    // The HD detail counts only while its option is chosen.
    connect(c_.oHDDetail, &QRadioButton::toggled, c_.comboHDDetails, &QWidget::setEnabled);
    // toggled is not emitted for the starting state, so the box is disabled by hand to match the
    // unchecked option.
    c_.comboHDDetails->setEnabled(false);
  }
  row2->addWidget(c_.frameVideo, 1);

  c_.frameStudios = frame(this, "frameStudios", "Studios");
  {
    auto* l = new QGridLayout(c_.frameStudios);
    c_.listStudios = reportList(c_.frameStudios, "listStudios");
    c_.labelStudioName = label(c_.frameStudios, "labelStudioName", "Name");
    c_.comboStudios = combo(c_.frameStudios, "comboStudios", true);
    c_.labelStudioType = label(c_.frameStudios, "labelStudioType", "Type");
    c_.comboStudioType = combo(c_.frameStudios, "comboStudioType", true);
    c_.cbAddStudio = button(c_.frameStudios, "cbAddStudio", "Add");
    c_.cbRemoveStudio = button(c_.frameStudios, "cbRemoveStudio", "Remove");
    l->addWidget(c_.listStudios, 0, 0, 1, 2);
    l->addWidget(c_.labelStudioName, 1, 0);
    l->addWidget(c_.comboStudios, 1, 1);
    l->addWidget(c_.labelStudioType, 2, 0);
    l->addWidget(c_.comboStudioType, 2, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(c_.cbAddStudio);
    b->addWidget(c_.cbRemoveStudio);
    l->addLayout(b, 3, 0, 1, 2);
  }
  row2->addWidget(c_.frameStudios, 2);

  addList(row3, c_.frameGenres, "frameGenres", "Genres", c_.listGenres, "listGenres", c_.comboGenres,
          "comboGenres", c_.cbAddGenre, "cbAddGenre", c_.cbRemoveGenre, "cbRemoveGenre", nullptr);
  addList(row3, c_.frameFeatures, "frameFeatures", "Features", c_.listFeatures, "listFeatures", c_.comboFeatures,
          "comboFeatures", c_.cbAddFeature, "cbAddFeature", c_.cbRemoveFeature, "cbRemoveFeature", new QVBoxLayout);

  c_.frameCredits = frame(this, "frameCredits", "Credits");
  {
    auto* l = new QVBoxLayout(c_.frameCredits);
    c_.cbPasteCastCrew = button(c_.frameCredits, "cbPasteCastCrew", "Paste Cast/Crew");
    c_.cbCopyCast = button(c_.frameCredits, "cbCopyCast", "Copy Cast");
    c_.cbCopyCast->setToolTip(QStringLiteral("Copy to Clipboard. Not compatible to Profiler cast data!"));
    c_.cbCopyCrew = button(c_.frameCredits, "cbCopyCrew", "Copy Crew");
    c_.cbCopyCrew->setToolTip(QStringLiteral("Copy to Clipboard. Not compatible to Profiler crew data!"));
    c_.cbEditCast = button(c_.frameCredits, "cbEditCast", "Edit Cast");
    c_.cbEditCrew = button(c_.frameCredits, "cbEditCrew", "Edit Crew");
    for (QPushButton* b : {c_.cbPasteCastCrew, c_.cbCopyCast, c_.cbCopyCrew, c_.cbEditCast, c_.cbEditCrew})
      l->addWidget(b);
    l->addStretch();
  }
  row3->addWidget(c_.frameCredits, 1);

  // Bottom: the cover buttons, then Cancel and Save.
  auto* bottom = new QHBoxLayout;
  root->addLayout(bottom);
  c_.cbAddFrontCover = button(this, "cbAddFrontCover", "Add/Replace Front Cover");
  c_.cbAddBackCover = button(this, "cbAddBackCover", "Add/Replace Back Cover");
  c_.cbAddSpine = button(this, "cbAddSpine", "Add/Replace Spine Image");
  c_.cbCancel = button(this, "cbCancel", "Cancel");
  c_.cbOK = button(this, "cbOK", "Save");
  for (QPushButton* b : {c_.cbAddFrontCover, c_.cbAddBackCover, c_.cbAddSpine}) bottom->addWidget(b);
  bottom->addStretch();
  bottom->addWidget(c_.cbCancel);
  bottom->addWidget(c_.cbOK);
  connect(c_.cbCancel, &QPushButton::clicked, this, &QWidget::close);
  // Nothing is written here; whoever listens to saveRequested does the saving. No request goes out
  // while Save is disabled, as it is before loading and while the multi-line box is open.
  connect(c_.cbOK, &QPushButton::clicked, this, [this] {
    if (c_.cbOK->isEnabled()) emit saveRequested();
  });

  // Editors laid over the field table while in use.
  c_.comboProfileValue = combo(this, "comboProfileValue", true);
  c_.comboProfileValue->setFont(arial);
  c_.comboProfileValue->setAccessibleName(tr_(QStringLiteral("Value")));
  c_.comboProfileValue->hide();
  InstallComboAutoComplete(c_.comboProfileValue);
  c_.comboProfileValue->installEventFilter(this);
  // In an editable combo the line edit has the focus and gets the keys first, so it needs the
  // filter as well as the box.
  if (c_.comboProfileValue->lineEdit()) c_.comboProfileValue->lineEdit()->installEventFilter(this);
  // activated comes from a choice by the user, not from setCurrentIndex, so stepping through the
  // entries in eventFilter does not write.
  connect(c_.comboProfileValue, &QComboBox::activated, this, [this] {
    if (!openingPopup_) ApplyValueCombo(true);
  });
  c_.textMultiLineEdit = new QPlainTextEdit(this);
  c_.textMultiLineEdit->setObjectName(QStringLiteral("textMultiLineEdit"));
  c_.textMultiLineEdit->setAccessibleName(tr_(QStringLiteral("Value")));
  c_.textMultiLineEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  c_.textMultiLineEdit->hide();
  c_.cbOKMultiLine = button(this, "cbOKMultiLine", "OK");
  c_.cbCancelMultiLine = button(this, "cbCancelMultiLine", "Cancel");
  c_.cbOKMultiLine->hide();
  c_.cbCancelMultiLine->hide();
  connect(c_.cbOKMultiLine, &QPushButton::clicked, this, [this] { closeMultiLine(true); });
  connect(c_.cbCancelMultiLine, &QPushButton::clicked, this, [this] { closeMultiLine(false); });

  // The places depend on the type, so a new type empties the place list and loads its own. If
  // loading fails the list stays empty and the error is traced.
  connect(c_.comboPurchaseType, &QComboBox::activated, this, [this] {
    c_.comboPurchasePlace->clear();
    try {
      c_.comboPurchasePlace->addItems(PurchasePlacesOfType(c_.comboPurchaseType->currentText()));
    } catch (const DbError& e) {
      TraceLog(QStringLiteral("comboPurchaseType_Click: ") + e.message(), 1);
    }
    // A combo box selects its first entry when an empty list is filled; this takes the selection
    // back, so the user has to choose a place.
    c_.comboPurchasePlace->setCurrentIndex(-1);
  });
}

// Takes each widget's present text as the key and puts the translation in its place. A second run
// would look up texts already translated, so it belongs once, after buildControls.
void frmEditProfile::translateCaptions() {
  setWindowTitle(tr_(isEpisode_ ? QStringLiteral("Edit Episode") : QStringLiteral("Edit Profile")));
  for (QPushButton* b : findChildren<QPushButton*>()) b->setText(tr_(b->text()));
  for (QGroupBox* g : findChildren<QGroupBox*>()) g->setTitle(tr_(g->title()));
  for (QCheckBox* b : findChildren<QCheckBox*>()) b->setText(tr_(b->text()));
  // The HD option has no caption of its own, its combo box standing beside it, so there is nothing
  // to look up.
  for (QRadioButton* b : findChildren<QRadioButton*>())
    if (!b->text().isEmpty()) b->setText(tr_(b->text()));
  for (QLabel* l : findChildren<QLabel*>())
    if (l != c_.labelRatio && l != c_.labelTo1) l->setText(tr_(l->text()));
  for (QPushButton* b : {c_.cbCopyCast, c_.cbCopyCrew}) b->setToolTip(PlainToolTip(tr_(b->toolTip())));

  c_.listProfileTable->setHeaderLabels({tr_(QStringLiteral("Name")), tr_(QStringLiteral("Value"))});
  // For the table's width of 330 this is 326, which gives int(195.6) = 195 pixels for Value and
  // int(97.8) = 97 for Name.
  const int width = c_.listProfileTable->width() - 4;
  c_.listProfileTable->setColumnWidth(kValueColumn, int(width * 0.6));
  c_.listProfileTable->setColumnWidth(kNameColumn, int(width * 0.3));
  c_.listStudios->setColumnCount(2);
  c_.listStudios->setHeaderLabels({tr_(QStringLiteral("Studio")), tr_(QStringLiteral("Type"))});
}

// Reads the field's own name from the item data, because the text in the Name column is
// translated. Without a row the result is empty, which callers treat as no field.
QString frmEditProfile::FieldOfRow(const QTreeWidgetItem* row) {
  return row ? row->data(kNameColumn, kFieldRole).toString() : QString();
}

void frmEditProfile::FillProfileTable() {
  QTreeWidget* list = c_.listProfileTable;
  list->clear();
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < row_.count(); ++i) {
    const QString name = row_.field(i).name;
    auto* item = new QTreeWidgetItem(QStringList{tr_(name), row_.displayText(i)});
    item->setData(kNameColumn, kFieldRole, name);
    // editItem needs this flag to open an editor. Locked fields get it too; what keeps them closed
    // is the test in EditProfileValue.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    rows.append(item);
  }
  list->addTopLevelItems(rows);
}

void frmEditProfile::Fill() {
  TraceLog(QStringLiteral("frmEditProfile.Fill(%1)").arg(id_), 2);
  // Both are withdrawn before loading, so that after an early return below the window offers
  // neither saving nor editing of a value.
  c_.cbOK->setEnabled(false);
  filled_ = false;
  ProfileEditorData d;
  try {
    d = LoadProfileEditorData(id_, isEpisode_, facts_);
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("frmEditProfile.Fill: ") + e.message(), 1);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_(QStringLiteral("Error")), std::nullopt,
                      this);
    return;
  }
  isNew_ = d.isNew;
  if (isNew_ && isEpisode_) {
    // These work on rows and files stored under the record's key, which a
    // new episode gets only when it is saved.
    for (QPushButton* b : {c_.cbAddFrontCover, c_.cbAddBackCover, c_.cbAddSpine, c_.cbEditAddInfo, c_.cbEditCast,
                           c_.cbEditCrew, c_.cbPasteCastCrew, c_.cbCopyCast, c_.cbCopyCrew})
      b->setEnabled(false);
  }
  // The return leaves row_ and the controls unfilled, and Save stays disabled.
  if (d.noSeries) {
    prompts().message(tr_(QStringLiteral("No series selected!")), MsgButtons::OK, MsgIcon::Information, QString(),
                      std::nullopt, this);
    return;
  }
  // The row is moved out of d, so fillControls, which gets d afterwards, must not read d.row.
  row_ = std::move(d.row);
  FillProfileTable();
  fillControls(d);
  // Taken after the table and the controls are filled, so that the kept state is that of the
  // freshly loaded window and not of an empty one.
  loadedRow_ = row_.values();
  loadedValues_ = CurrentValues();
  // From here on EditProfileValue opens editors, and closeMultiLine may enable Save again.
  filled_ = true;
  c_.cbOK->setEnabled(true);
}

void frmEditProfile::fillControls(const ProfileEditorData& d) {
  QTreeWidget* audio = c_.listAudio;
  audio->clear();
  audio->setColumnCount(3);
  audio->setHeaderLabels({tr_(QStringLiteral("Content")), tr_(QStringLiteral("Encoding")), tr_(QStringLiteral("Channels"))});
  // Before the window is laid out the viewport can be very narrow, so at least 200 pixels are
  // assumed. At 200 the columns get 50, int(57.5) = 57 and int(87.6) = 87 pixels.
  const int w = std::max(audio->viewport()->width(), 200);
  audio->setColumnWidth(0, int(w * 0.25));
  audio->setColumnWidth(1, int(w * 0.92 / 3.2));
  audio->setColumnWidth(2, int(w * 0.92 / 2.1));
  QList<QTreeWidgetItem*> tracks;
  for (const EditorAudioRow& a : d.audio) tracks.append(new QTreeWidgetItem(QStringList{a.content, a.encoding, a.channels}));
  audio->addTopLevelItems(tracks);

  c_.listSubtitles->addItems(d.subtitles);
  c_.listGenres->addItems(d.genres);
  c_.listFeatures->addItems(d.features);
  for (const EditorStudioRow& s : d.studios) {
    auto* item = new QTreeWidgetItem(QStringList{s.studio, s.type});
    item->setToolTip(0, PlainToolTip(s.studio));
    item->setToolTip(1, PlainToolTip(s.type));
    c_.listStudios->addTopLevelItem(item);
  }
  c_.listStudios->setColumnWidth(0, int(std::max(c_.listStudios->viewport()->width(), 150) * 0.6));

  // Without video data this group is left as the constructor set it, with both combo boxes empty.
  if (d.hasVideoFormat) {
    c_.comboRatio->setEditText(d.aspectRatio);
    if (d.videoStandard == QLatin1String("NTSC")) {
      c_.oNTSC->setChecked(true);
    } else if (d.videoStandard == QLatin1String("PAL")) {
      c_.oPAL->setChecked(true);
    } else {
      // A standard other than exactly NTSC or PAL is shown as HD detail. Checking the option also
      // enables the box beside it, through the toggled connection.
      c_.oHDDetail->setChecked(true);
      c_.comboHDDetails->setEditText(d.videoStandard);
    }
    c_.cWidescreen->setChecked(d.letterBox);
    c_.cPanScan->setChecked(d.panScan);
    c_.cFullFrame->setChecked(d.fullFrame);
    c_.cAnamorph->setChecked(d.anamorphic);
  }

  c_.listLocks->clear();
  for (const EditorLock& lock : d.locks) {
    auto* item = new QListWidgetItem(tr_(lock.caption));
    // The list is sorted by the translated caption, so neither the text nor the row number tells
    // which lock an entry is; the stored name does.
    item->setData(kLockRole, lock.name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(lock.ticked ? Qt::Checked : Qt::Unchecked);
    c_.listLocks->addItem(item);
  }

  if (!isEpisode_) {
    c_.listRegions->clear();
    // The place in this list is the index into d.regions: "1/A" shows regions[1], "8" shows
    // regions[8]. Reordering the captions would tick the wrong regions.
    const QStringList regions{"0", "1/A", "2/B", "3/C", "4", "5", "6", "7", "8"};
    for (int r = 0; r < regions.size(); ++r) {
      auto* item = new QListWidgetItem(regions[r]);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(d.regions[size_t(r)] ? Qt::Checked : Qt::Unchecked);
      c_.listRegions->addItem(item);
    }
    c_.comboSRP->addItems(d.currencies);
    c_.comboPriceCur->addItems(d.currencies);
    // Filling an empty combo box selects its first entry; without the reset a profile lacking a
    // price would seem to have a currency.
    c_.comboSRP->setCurrentIndex(-1);
    c_.comboPriceCur->setCurrentIndex(-1);
    if (d.hasSRP) {
      c_.textSRP->setText(d.srpValue);
      // MatchFixedString ignores case. A currency that is not in the list gives -1, and the box
      // then shows no choice.
      c_.comboSRP->setCurrentIndex(c_.comboSRP->findText(d.srpCurrency, Qt::MatchFixedString));
    }
    c_.comboPurchaseType->addItems(d.purchaseTypes);
    c_.comboPurchaseType->setCurrentIndex(-1);
    c_.textPrice->setText(d.price);
    if (!d.priceCurrency.isEmpty())
      c_.comboPriceCur->setCurrentIndex(c_.comboPriceCur->findText(d.priceCurrency, Qt::MatchFixedString));
    c_.textPurchaseDate->setText(d.purchaseDate);
    if (!d.purchasePlace.isEmpty()) {
      c_.comboPurchaseType->setCurrentIndex(c_.comboPurchaseType->findText(d.purchaseType, Qt::MatchFixedString));
      // Setting the type from code does not emit activated, so the handler that loads the places
      // does not run and they are added here.
      c_.comboPurchasePlace->addItems(d.purchasePlaces);
      c_.comboPurchasePlace->setCurrentIndex(c_.comboPurchasePlace->findText(d.purchasePlace, Qt::MatchFixedString));
    }
  }

  c_.comboSubtitles->addItems(d.subtitleChoices);
  ++studioShowing_;
  c_.comboStudios->addItems(d.studioChoices);
  c_.comboStudioType->addItems(d.studioTypeChoices);
  // The boxes start with the first studio of the record, or empty if it has none.
  SetComboTextFromStart(c_.comboStudios, d.studios.empty() ? QString() : d.studios.front().studio);
  SetComboTextFromStart(c_.comboStudioType, d.studios.empty() ? QString() : d.studios.front().type);
  --studioShowing_;
  c_.comboGenres->addItems(d.genreChoices);
  c_.comboFeatures->addItems(d.featureChoices);
  // Adding entries puts the first one into the edit field, from where Add could take it unasked;
  // these boxes start empty.
  for (QComboBox* box : {c_.comboSubtitles, c_.comboGenres, c_.comboFeatures}) box->setEditText(QString());
}

// ------------------------------------------------------------ field editing

void frmEditProfile::EditProfileValue() {
  QTreeWidgetItem* row = c_.listProfileTable->currentItem();
  // The current row need not be selected, and an unselected one is not edited. Before Fill has
  // succeeded there is no loaded record to write to.
  if (!row || !row->isSelected() || !filled_) return;
  const QString field = FieldOfRow(row);
  if (field.isEmpty() || isLockedField(field)) return;
  // The order decides: long texts go to the box over the table, fields with a query to the combo,
  // and whatever is left to the cell itself.
  if (isMultiLineField(field)) {
    openMultiLine(field);
  } else if (const QString sql = valueComboQuery(field); !sql.isEmpty()) {
    ShowValueCombo(field, row->text(kValueColumn));
  } else {
    c_.listProfileTable->editItem(row, kValueColumn);
  }
}

// Takes the text of an in-place edit into row_ and returns true if it was stored. On a refusal the
// cell keeps its old text, and the message and the reopening are queued by sayRefusedAndReopen.
bool frmEditProfile::takeLabelEdit(QTreeWidgetItem* row, const QString& typed) {
  // The window is being destroyed, and the edit that ends with its table is dropped.
  if (closing_) return false;
  const QString field = FieldOfRow(row);
  if (field.isEmpty() || isLockedField(field)) return false;
  QString text = typed;
  // A numeric episode number of one digit gets a leading zero: "5" becomes "005", whose last two
  // characters are "05". "12" is left as it is, and so is a single letter.
  if (field.compare(QLatin1String("EpisodeNo"), Qt::CaseInsensitive) == 0 && text.size() < 2 && IsNumericText(text))
    text = (QStringLiteral("00") + text).right(2);
  // Just noted here: an invalid UPC is stored like other text, and the user is told of it
  // afterwards.
  const bool badUPC = field.compare(QLatin1String("UPC"), Qt::CaseInsensitive) == 0 && !IsValidUPC(text);
  // A value the column cannot hold is named, and the cell opens again with
  // the typed text so it can be mended; the field keeps its value meanwhile.
  if (const EditedRow::SetResult r = row_.setText(field, text); r != EditedRow::SetResult::Stored) {
    sayRefusedAndReopen(field, text, r, [this, field, text](QTreeWidget* list, QTreeWidgetItem* again) {
      list->setCurrentItem(again);
      // Both must be set before editItem, because the delegate reads them while the editor opens.
      // They are cleared afterwards in case no editor took them.
      retypeField_ = field;
      retypeText_ = text;
      list->editItem(again, kValueColumn);
      retypeField_.clear();
      retypeText_.clear();
    });
    return false;
  }
  // The cell shows the value as row_ displays it, which need not be the text as typed.
  row->setText(kValueColumn, row_.displayText(field));
  c_.listProfileTable->setCurrentItem(row);
  c_.listProfileTable->scrollToItem(row);
  if (badUPC) {
    // Said once the edit has ended, so the message box does not end it a second time.
    QMetaObject::invokeMethod(
        this,
        [this] {
          prompts().message(tr_(QStringLiteral("Entered UPC is invalid")), MsgButtons::OK, MsgIcon::Information,
                            tr_(QStringLiteral("Invalid UPC")), std::nullopt, this);
        },
        Qt::QueuedConnection);
  }
  return true;
}

// Shows the stored value of a field in its row and makes that row current. The row is looked up by
// field name, so callers need no item pointer.
void frmEditProfile::showRowValue(const QString& field) {
  QTreeWidget* list = c_.listProfileTable;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (FieldOfRow(row) != field) continue;
    row->setText(kValueColumn, row_.displayText(field));
    list->setCurrentItem(row);
    list->scrollToItem(row);
    return;
  }
}

void frmEditProfile::sayTooLong(const QString& field) {
  const int i = row_.indexOf(field);
  // A field that row_ does not know gives a size of 0. A size of 50 ends the message with "(50
  // characters at most)", before translation.
  const int size = i < 0 ? 0 : row_.field(i).size;
  prompts().message(tr_(QStringLiteral("The text is too long for this field:")) + QLatin1Char(' ') + tr_(field) +
                        QStringLiteral(" (%1 ").arg(size) + tr_(QStringLiteral("characters at most")) +
                        QLatin1Char(')'),
                    MsgButtons::OK, MsgIcon::Exclamation, tr_(QStringLiteral("Invalid Input!")), std::nullopt, this);
}

void frmEditProfile::sayInvalid(const QString& field, const QString& text) {
  const int i = row_.indexOf(field);
  // The answer for text fields, for types without a case below and for a field that row_ does not
  // know.
  QString kind = tr_(QStringLiteral("a text"));
  switch (i < 0 ? int(DaoType::dbText) : row_.field(i).daoType) {
    case DaoType::dbDate: kind = EditorDateExpected(); break;
    case DaoType::dbBoolean: kind = tr_(QStringLiteral("True or False")); break;
    case DaoType::dbByte:
    case DaoType::dbInteger:
    case DaoType::dbLong: kind = tr_(QStringLiteral("a whole number")); break;
    case DaoType::dbCurrency:
    case DaoType::dbSingle:
    case DaoType::dbDouble: kind = tr_(QStringLiteral("a number")); break;
    default: break;
  }
  prompts().message(tr_(QStringLiteral("This field cannot hold the value:")) + QLatin1Char(' ') + tr_(field) +
                        QStringLiteral(" = \"") + text + QStringLiteral("\" (") +
                        tr_(QStringLiteral("expected:")) + QLatin1Char(' ') + kind + QLatin1Char(')'),
                    MsgButtons::OK, MsgIcon::Exclamation, tr_(QStringLiteral("Invalid Input!")), std::nullopt, this);
}

// Fills the combo with the values in use, lays it over the Value cell of the current row and opens
// it with the given text. The row must be made current before the call, since the position is
// taken from it.
void frmEditProfile::ShowValueCombo(const QString& fieldName, const QString& value) {
  const QString sql = valueComboQuery(fieldName);
  if (sql.isEmpty()) return;
  QComboBox* box = c_.comboProfileValue;
  try {
    for (Recordset rs = CurrentDb().openRecordset(sql); !rs.eof(); rs.moveNext()) {
      const QVariant v = rs.value(0);
      // NULL and empty values are left out of the choices; the user can still empty the edit
      // field.
      if (!v.isNull() && !v.toString().isEmpty()) box->addItem(v.toString());
    }
  } catch (const DbError& e) {
    // A failed query costs just the choices: the error is traced and the box opens all the same,
    // so the value can be typed.
    TraceLog(QStringLiteral("ShowValueCombo: ") + e.message(), 1);
  }
  QTreeWidget* list = c_.listProfileTable;
  QTreeWidgetItem* row = list->currentItem();
  const QRect cell = row ? list->visualItemRect(row) : QRect();
  const int left = list->header()->sectionViewportPosition(kValueColumn);
  // The cell's place is known in viewport coordinates, but the combo is a child of the window, so
  // the point has to be mapped.
  const QPoint at = list->viewport()->mapTo(this, QPoint(left, cell.top()));
  // The box is at least as tall as it needs to be: a cell of 17 pixels and a size hint of 22 give
  // 22, overlapping the row beneath.
  box->setGeometry(at.x(), at.y(), list->header()->sectionSize(kValueColumn), std::max(cell.height(), box->sizeHint().height()));
  // Drops the entry that was selected by filling the list, before the field's own value goes into
  // the edit field.
  box->setCurrentIndex(-1);
  box->setEditText(value);
  if (box->lineEdit()) box->lineEdit()->selectAll();
  // A name here means that the combo is open; focusChanged and ApplyValueCombo do nothing without
  // it.
  comboField_ = fieldName;
  box->show();
  box->raise();
  box->setFocus();
}

// Closes the value combo and, if apply is true, writes its text into the field. It is reached by
// Enter, by Esc, by choosing an entry and by leaving the box, and a call with no combo open has no
// effect.
void frmEditProfile::ApplyValueCombo(bool apply) {
  if (comboField_.isEmpty()) return;
  const QString field = comboField_;
  QComboBox* box = c_.comboProfileValue;
  const QString text = box->currentText();
  // Cleared before the box is hidden: hiding it and moving the focus bring focusChanged back here,
  // and the text would otherwise be applied a second time, from an already emptied box. Field and
  // text are copied beforehand for that reason.
  comboField_.clear();
  {
    // Emptying the list changes index and text; with the signals blocked nobody takes that for a
    // choice.
    const QSignalBlocker block(box);
    box->clear();
  }
  box->hide();
  c_.listProfileTable->setFocus();
  if (!apply) return;
  const EditedRow::SetResult r = row_.setText(field, text);
  if (r == EditedRow::SetResult::Stored) {
    showRowValue(field);
    return;
  }
  // Without such a field there is no row to open again, so nothing is said.
  if (r == EditedRow::SetResult::NoSuchField) return;
  // A value the column cannot hold is named, and the box opens again on the
  // field's row with the typed text so it can be mended; the field keeps its
  // value meanwhile.
  sayRefusedAndReopen(field, text, r, [this, field, text](QTreeWidget* list, QTreeWidgetItem* again) {
    // This runs after the message box; by then the window may be closing, or another field's combo
    // may be open, which must not be taken over.
    if (closing_ || !comboField_.isEmpty()) return;
    list->setCurrentItem(again);
    list->scrollToItem(again);
    ShowValueCombo(field, text);
  });
}

void frmEditProfile::sayRefusedAndReopen(const QString& field, const QString& text, EditedRow::SetResult r,
                                         const std::function<void(QTreeWidget*, QTreeWidgetItem*)>& reopen) {
  // After the handler that refused it has returned: the message, then reopen
  // with the field's row, which makes it current and opens its editor again.
  QMetaObject::invokeMethod(
      this,
      [this, field, text, r, reopen] {
        if (r == EditedRow::SetResult::TooLong) sayTooLong(field);
        else sayInvalid(field, text);
        QTreeWidget* list = c_.listProfileTable;
        if (!list) return;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
          // The row is searched for by field name after the message, as an item pointer kept from
          // before could have died in the meantime. If no row has the field, nothing opens.
          QTreeWidgetItem* again = list->topLevelItem(i);
          if (FieldOfRow(again) != field) continue;
          reopen(list, again);
          return;
        }
      },
      Qt::QueuedConnection);
}

// Lays the text box over the whole field table with OK and Cancel at its lower right.
// multiLineField_ names the field being edited, and while it is set the box is open.
void frmEditProfile::openMultiLine(const QString& field) {
  const QRect table(c_.listProfileTable->mapTo(this, QPoint(0, 0)), c_.listProfileTable->size());
  QPlainTextEdit* edit = c_.textMultiLineEdit;
  edit->setGeometry(table);
  // Takes the value itself and not the table's display text, so that editing starts from what row_
  // holds.
  edit->setPlainText(row_.value(field).toString());
  multiLineField_ = field;
  edit->show();
  edit->raise();
  QPushButton* ok = c_.cbOKMultiLine;
  QPushButton* cancel = c_.cbCancelMultiLine;
  ok->adjustSize();
  cancel->adjustSize();
  // QRect::right() is the last pixel inside, hence the + 1. For a table at x 10 and 330 wide it is
  // 339; an OK button of 75 then starts at 340 - 75 - 18 = 247, and a Cancel button of 75 at 247 -
  // 75 - 7 = 165.
  ok->move(table.right() + 1 - ok->width() - 18, table.bottom() + 1 - ok->height());
  cancel->move(ok->x() - cancel->width() - 7, ok->y());
  ok->show();
  cancel->show();
  ok->raise();
  cancel->raise();
  // The box's text is not in row_ yet, so saving now would leave it out. closeMultiLine enables
  // the button again.
  c_.cbOK->setEnabled(false);
  edit->setFocus();
}

void frmEditProfile::closeMultiLine(bool apply) {
  if (multiLineField_.isEmpty()) return;
  // setText runs only if apply is true, so Cancel leaves row_ as it was.
  if (apply && row_.setText(multiLineField_, c_.textMultiLineEdit->toPlainText()) == EditedRow::SetResult::TooLong) {
    sayTooLong(multiLineField_);  // the box stays open so the text can be shortened
    return;
  }
  multiLineField_.clear();
  c_.textMultiLineEdit->hide();
  c_.textMultiLineEdit->clear();
  c_.cbOKMultiLine->hide();
  c_.cbCancelMultiLine->hide();
  // Save comes back only for a record that was loaded.
  c_.cbOK->setEnabled(filled_);
  c_.listProfileTable->setFocus();
}

// now is null when the focus leaves the application or goes nowhere; the combo then stays open
// with its text.
void frmEditProfile::focusChanged(QWidget*, QWidget* now) {
  // Leaving the value combo for any other control writes its value.
  if (comboField_.isEmpty() || !now) return;
  // The walk up the parents finds the line edit and the opened list to be parts of the combo, so
  // moving between them does not count as leaving it.
  for (QWidget* w = now; w; w = w->parentWidget())
    if (w == c_.comboProfileValue) return;
  ApplyValueCombo(true);
}

// Steers the value combo by its keys and starts editing from the table by F2 or a click. Returning
// true swallows the event, while false lets the widget handle it as well.
bool frmEditProfile::eventFilter(QObject* watched, QEvent* event) {
  QComboBox* box = c_.comboProfileValue;
  if (watched == box || (box && watched == box->lineEdit())) {
    if (event->type() == QEvent::Wheel) return true;  // turning the wheel chooses nothing
    if (watched == box && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
      // Opening the list ends the typing, which chooses an entry equal to the
      // typed text; that is no choice of the user's.
      openingPopup_ = true;
      // The event is delivered by hand so that the flag is up exactly while the combo handles it,
      // and the activated handler skips that signal. Returning true then keeps Qt from delivering
      // it again.
      static_cast<QObject*>(box)->event(event);
      openingPopup_ = false;
      return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    switch (key) {
      case Qt::Key_Return:
      case Qt::Key_Enter: ApplyValueCombo(true); return true;
      case Qt::Key_Escape: ApplyValueCombo(false); return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: {
        // Moving through the entries shows them without writing.
        const int step = (key == Qt::Key_Up || key == Qt::Key_PageUp) ? -1 : 1;
        // The step is one entry for the page keys too, and it stops at both ends. With 3 entries
        // and none chosen, Down goes from -1 to 0; at index 2 it stays at 2.
        const int next = std::clamp(box->currentIndex() + step, 0, box->count() - 1);
        if (box->count() > 0) box->setCurrentIndex(next);
        return true;
      }
      default: return false;
    }
  }
  if (!c_.listProfileTable) return QWidget::eventFilter(watched, event);
  if (watched == c_.listProfileTable && event->type() == QEvent::KeyRelease) {
    // EditProfileValue does its own checks, so F2 on a locked field or with no row selected does
    // nothing.
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) EditProfileValue();
    return false;
  }
  // The viewport is known from the start: while the table is torn down it
  // cannot be asked for it.
  if (watched == tableViewport_ && event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() != Qt::LeftButton) return false;
    const int x = int(e->position().x());
    const int left = c_.listProfileTable->header()->sectionViewportPosition(kValueColumn);
    const int width = c_.listProfileTable->header()->sectionSize(kValueColumn);
    // Only the Value column starts an edit: with its left edge at 97 and a width of 195, x from 98
    // to 291 counts. The row is not worked out here; EditProfileValue uses the current one, which
    // the mouse press has set.
    if (x > left && x < left + width) EditProfileValue();
    return false;
  }
  return QWidget::eventFilter(watched, event);
}
