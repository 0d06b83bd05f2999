/*
 * Builds the settings dialog, fills it from the values in force and hands the edited values back
 * for storing. A table of check boxes drives their creation, loading and reading, while the text
 * boxes, the font list and the list of collection types are handled one by one. The constructor
 * fills the controls first, connects the handlers next and takes a snapshot last. OK() checks the
 * headshot folder before it stores, and a close of the window compares the controls with the
 * snapshot to learn whether anything changed.
 */
#include "browser/frmSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QToolBar>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"

namespace {
// Ties one check box to the bool member of SettingsValues it edits. The member pointer lets a
// single loop load the boxes and another read them back, with no code per setting.
struct CheckDef {
  const char* name;
  const char* caption;
  int frame;  // 0 general, 1 loan, 2 search, 5 collection types
  bool SettingsValues::*value;
};
// A new row here is enough to have a box created, loaded and read back. Within a frame the boxes
// appear in the order of the rows.
const CheckDef kChecks[] = {
    {"chkHighlightHeadshots", "Highlight Persons with Headshots", 0, &SettingsValues::highlightHeadshots},
    {"chkDoNotResizeHeadshots", "Do Not Resize Headshots", 0, &SettingsValues::doNotResizeHeadshots},
    {"chkAutoLock", "Auto-Lock Quick-Edits", 0, &SettingsValues::autoLock},
    {"chkEnableTranslation", "Enable String Translation", 0, &SettingsValues::useUserDefinedStrings},
    {"chkTraceStrings", "Add New Strings to Translation Table", 0, &SettingsValues::traceStrings},
    {"chkShowMediaIcon", "Show Media Type Icon", 0, &SettingsValues::showMediaIcon},
    {"chkAdditionalInfosInProfilerExport", "Include Additional Infos in Profiler 3 Export", 0,
     &SettingsValues::additionalInfosInProfilerExport},
    {"chkAwardsInProfilerExport", "Include Awards in Profiler 3 Export", 0, &SettingsValues::awardsInProfilerExport},
    {"chkAutoLockEvents", "Auto-Lock Events", 0, &SettingsValues::autoLockEvents},
    {"chkRemoveBirthYears", "Remove unneeded BirthYears on Profiler Import", 0, &SettingsValues::removeBirthYears},
    {"chkShowProgressDetails", "Show Progress Details", 0, &SettingsValues::showProgressDetails},
    {"chkMoreProgressDetails", "Extended Details", 0, &SettingsValues::showMoreProgressDetails},
    {"chkShowToolbar", "Show Toolbar", 0, &SettingsValues::showToolbar},
    {"chkShowLoanOnStartUp", "Show Loaned Due on StartUp", 1, &SettingsValues::showLoanDueOnStartUp},
    {"chkSearchIncludeMovies", "Include Movie Data in Search", 2, &SettingsValues::includeMovies},
    {"chkSearchIncludeTV", "Include TV Series Data in Search", 2, &SettingsValues::includeTV},
    {"chkSearchIncludeAssignedEpisodes", "Only Include Assigned Episodes in Search", 2,
     &SettingsValues::includeAssignedEpisodesOnly},
    {"chkUseProfilerColTypes", "Use Profiler Collection Types", 5, &SettingsValues::useProfilerColTypes},
};

QLabel* label(QWidget* parent, const char* name, const char* caption) {
  auto* l = new QLabel(Translate(QLatin1String(caption)), parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}
}  // namespace

frmSettings::frmSettings(frmMain* w) : QDialog(w), w_(w) {
  setObjectName(QStringLiteral("frmSettings"));
  setWindowTitle(QStringLiteral("Settings"));
  // The position in this table is the number that CheckDef::frame and the indexes below use, so
  // the order must not change on its own. Frames 3 and 4 hold no check boxes from kChecks.
  const char* frameNames[][2] = {{"frameGeneral", "General Settings"}, {"frameLoan", "Loan Settings"},
                                 {"frameSearch", "Search Settings"},   {"frameFont", "Font Settings"},
                                 {"framePath", "Path Settings"},       {"frameCollectionType", "Collection Type Settings"}};
  QGroupBox* frames[6];
  QVBoxLayout* frameLayouts[6];
  for (int i = 0; i < 6; ++i) {
    frames[i] = new QGroupBox(Translate(QLatin1String(frameNames[i][1])), this);
    frames[i]->setObjectName(QString::fromLatin1(frameNames[i][0]));
    frameLayouts[i] = new QVBoxLayout(frames[i]);
  }
  for (const CheckDef& c : kChecks) {
    auto* box = new QCheckBox(Translate(QLatin1String(c.caption)), frames[c.frame]);
    box->setObjectName(QString::fromLatin1(c.name));
    frameLayouts[c.frame]->addWidget(box);
    // check() looks boxes up in this map and yields nullptr for an unknown name. The names written
    // out in the handlers below must therefore match kChecks exactly.
    checks_.insert(QString::fromLatin1(c.name), box);
  }
  // Loan period
  auto* loanRow = new QHBoxLayout;
  loanRow->addWidget(label(frames[1], "labelLoanPeriod", "Loan Period in Days"));
  loan_ = new QLineEdit(frames[1]);
  loan_->setObjectName(QStringLiteral("textLoanPeriod"));
  loanRow->addWidget(loan_);
  frameLayouts[1]->addLayout(loanRow);
  // Font
  auto* fontRow = new QGridLayout;
  fontRow->addWidget(label(frames[3], "labelFont", "Font"), 0, 0);
  font_ = new QComboBox(frames[3]);
  font_->setObjectName(QStringLiteral("comboFont"));
  // Editable, so that a stored font name missing from the installed families can still be shown
  // and read back unchanged.
  font_->setEditable(true);
  fontRow->addWidget(font_, 0, 1);
  fontRow->addWidget(label(frames[3], "labelFontSize", "Size"), 1, 0);
  size_ = new QLineEdit(frames[3]);
  size_->setObjectName(QStringLiteral("textFontSize"));
  fontRow->addWidget(size_, 1, 1);
  frameLayouts[3]->addLayout(fontRow);
  // Folders
  auto* pathGrid = new QGridLayout;
  // Each folder takes two grid rows: the label above, the text box and its button below. For row 1
  // the label lands in grid row 2 and the box in grid row 3. The new controls are handed back
  // through the two pointer arguments.
  auto pathRow = [&](int row, const char* labelName, const char* caption, const char* textName, const char* buttonName,
                     QLineEdit** text, QPushButton** button) {
    QLabel* named = label(frames[4], labelName, caption);
    pathGrid->addWidget(named, row * 2, 0, 1, 2);
    *text = new QLineEdit(frames[4]);
    named->setBuddy(*text);
    (*text)->setObjectName(QString::fromLatin1(textName));
    *button = new QPushButton(Translate(QStringLiteral("Set")), frames[4]);
    (*button)->setObjectName(QString::fromLatin1(buttonName));
    (*button)->setAutoDefault(false);
    pathGrid->addWidget(*text, row * 2 + 1, 0);
    pathGrid->addWidget(*button, row * 2 + 1, 1);
  };
  pathRow(0, "labelHeadshotPath", "Headshot Folder", "textHeadshotFolder", "cbSetHeadshotPath", &headshots_,
          &setHeadshots_);
  pathRow(1, "labelCoverPath", "Cover Path", "textCoverPath", "cbSetCoverPath", &covers_, &setCovers_);
  frameLayouts[4]->addLayout(pathGrid);
  // Collection types
  frameLayouts[5]->addWidget(label(frames[5], "labelIncludeInOwned", "Include in \"Owned\""));
  owned_ = new CheckList(frames[5]);
  owned_->setObjectName(QStringLiteral("listIncludeInOwned"));
  frameLayouts[5]->addWidget(owned_);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("cbOK"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cbCancel"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(frames[0], 0, 0, 3, 1);
  grid->addWidget(frames[1], 0, 1);
  grid->addWidget(frames[2], 1, 1);
  grid->addWidget(frames[3], 2, 1);
  grid->addWidget(frames[4], 3, 0);
  grid->addWidget(frames[5], 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  grid->addLayout(buttons, 4, 0, 1, 2);

  // The values in force.
  const SettingsValues v = CurrentSettingsValues(w_ && !w_->ui().toolMain->isHidden());
  for (const CheckDef& c : kChecks) check(c.name)->setChecked(v.*c.value);
  loan_->setText(v.loanPeriod);
  headshots_->setText(v.headshotFolder);
  headshots_->setToolTip(v.headshotFolder);
  covers_->setText(v.coverFolder);
  covers_->setToolTip(v.coverFolder);
  QStringList families = QFontDatabase::families();
  std::sort(families.begin(), families.end());
  font_->addItems(families);
  font_->setCurrentText(v.fontName);
  size_->setText(v.fontSize);
  // The types come from the database. If reading them fails, the error goes to the trace and the
  // dialog still opens, with an empty list.
  try {
    ownedTypes_ = IncludeInOwnedChoices();
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("frmSettings: ") + e.message(), TraceLevel::Error);
  }
  // Rows are added in the order of ownedTypes_, because values() turns a row number back into the
  // untranslated type. Sorting or filtering the list alone would break that link.
  for (const QString& type : ownedTypes_) {
    auto* item = new QListWidgetItem(Translate(type), owned_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // The rows show translated text, so the stored type is translated before it is compared. A
  // stored type without a row ticks nothing.
  for (const QString& part : v.includeInOwned) {
    const QString shown = Translate(part);
    for (int i = 0; i < owned_->count(); ++i)
      if (owned_->item(i)->text() == shown) {
        owned_->item(i)->setCheckState(Qt::Checked);
        break;
      }
  }
  // Needed once by hand: setChecked() does not emit clicked, so loading the values would not
  // enable or disable the dependent boxes.
  keepDependentInStep();

  // Switching the main box off also clears the dependent one, so a disabled box does not stay
  // ticked after the click.
  connect(check("chkEnableTranslation"), &QCheckBox::clicked, this, [this](bool on) {
    if (!on) check("chkTraceStrings")->setChecked(false);
    check("chkTraceStrings")->setEnabled(on);
  });
  connect(check("chkShowProgressDetails"), &QCheckBox::clicked, this, [this](bool on) {
    if (!on) check("chkMoreProgressDetails")->setChecked(false);
    check("chkMoreProgressDetails")->setEnabled(on);
  });
  // Unlike the two pairs above, the dependent box keeps its tick while disabled, and values()
  // still reads it.
  connect(check("chkSearchIncludeTV"), &QCheckBox::clicked, this,
          [this](bool on) { check("chkSearchIncludeAssignedEpisodes")->setEnabled(on); });
  // Shows the chosen family in the box itself. Only the family is replaced, so the size of the
  // box's font stays.
  connect(font_, &QComboBox::textActivated, this, [this](const QString& family) {
    QFont f = font_->font();
    f.setFamily(family);
    font_->setFont(f);
  });
  // An empty answer leaves the text as it was. A chosen folder only goes into the box; storing
  // waits for OK.
  connect(setHeadshots_, &QPushButton::clicked, this, [this] {
    const QString folder =
        prompts().chooseFolder(Translate(QStringLiteral("Browse for new Headshot Path")), HeadshotFolder, this);
    if (!folder.isEmpty()) headshots_->setText(folder);
  });
  connect(setCovers_, &QPushButton::clicked, this, [this] {
    const QString folder =
        prompts().chooseFolder(Translate(QStringLiteral("Browse for new Cover Path")), CoverFolder, this);
    if (!folder.isEmpty()) covers_->setText(folder);
  });
  connect(ok_, &QPushButton::clicked, this, &frmSettings::OK);
  // reject() sends no close event, so Cancel does not pass through the question in closeEvent().
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Must stay after all controls are filled. Reading the snapshot back through values() rather
  // than copying v keeps the later comparison like with like: a stored type that has no row does
  // not count as a change.
  opened_ = values();
}

// Sets only the enabled state from the main boxes and leaves the ticks as they were loaded.
void frmSettings::keepDependentInStep() {
  check("chkSearchIncludeAssignedEpisodes")->setEnabled(check("chkSearchIncludeTV")->isChecked());
  check("chkTraceStrings")->setEnabled(check("chkEnableTranslation")->isChecked());
  check("chkMoreProgressDetails")->setEnabled(check("chkShowProgressDetails")->isChecked());
}

// Reads the controls as they stand, disabled boxes included. Loan period and font size are passed
// on as typed, without a check here.
SettingsValues frmSettings::values() const {
  SettingsValues v;
  for (const CheckDef& c : kChecks) v.*c.value = check(c.name)->isChecked();
  v.loanPeriod = loan_->text();
  v.headshotFolder = headshots_->text();
  v.coverFolder = covers_->text();
  v.fontName = font_->currentText();
  v.fontSize = size_->text();
  // With rows 0 and 2 ticked the result holds ownedTypes_[0] and ownedTypes_[2], so the translated
  // captions do not reach the settings. The size test keeps the index within ownedTypes_.
  for (int i = 0; i < owned_->count(); ++i)
    if (owned_->item(i)->checkState() == Qt::Checked && i < ownedTypes_.size()) v.includeInOwned << ownedTypes_[i];
  return v;
}

void frmSettings::OK() {
  // Nothing is stored while the Headshot Folder cannot be one: the dialog
  // stays open on the box to be mended.
  const QString refusal = HeadshotFolderRefusal(headshots_->text());
  if (!refusal.isEmpty()) {
    prompts().message(refusal, MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("Headshot Folder")),
                      std::nullopt, this);
    headshots_->setFocus();
    headshots_->selectAll();
    // Leaving before accept() keeps result() from becoming Accepted, which is how closeEvent()
    // learns that the dialog has to stay.
    return;
  }
  try {
    StoreSettings(values(), w_);
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("frmSettings.cbOK_Click: ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Settings"), std::nullopt,
                      this);
  }
  accept();
}

// exec() blocks until the dialog is closed. Its result is not needed, since OK() has done the
// storing by then.
void ShowSettings(frmMain* w) {
  frmSettings dialog(w);
  dialog.exec();
}

// Passes on whether the values differ from the snapshot, and a function that saves by running OK()
// and reports whether the dialog was accepted. A false answer ignores the event and keeps the
// dialog open. After a successful OK() the dialog is already hidden, so the base class does not
// reject it and the result stays Accepted.
void frmSettings::closeEvent(QCloseEvent* e) {
  if (!MayDropChangesOnClose(this, !(values() == opened_), [this] {
        OK();
        return result() == QDialog::Accepted;
      })) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}
