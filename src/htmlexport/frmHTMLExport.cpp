/*
 * Shows the window that edits the HTML export settings and starts the export. ShowHTMLExportWindow
 * loads the stored options and opens a single window; the constructor builds the widgets, fills
 * them through load() and remembers the result in saved_. From then on the widgets hold the state:
 * options() reads them back whenever the settings are saved, compared on closing or handed to
 * CreateOfflineHTML. Other windows stay disabled for as long as this object lives. The signal
 * connections in build() and load() rely on which signals fire for program changes and which only
 * for the user's.
 */
#include "htmlexport/frmHTMLExport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "htmlexport/HTMLExportRun.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/SaveQuestion.h"
#include "shell/frmSQLUserInput.h"

namespace {

QString useDefaultText() { return tr_("<use default>"); }

// Both roles have the same value, which does no harm because they are used on different widgets.
constexpr int TypeRole = Qt::UserRole;       // listColTypes: the untranslated type
constexpr int SkinRole = Qt::UserRole;       // listMediaTypes: the skin ("" = default)

// The QPointer turns null by itself when the window is destroyed, so a closed window is not
// mistaken for an open one.
QPointer<frmHTMLExport>& openWindow() {
  static QPointer<frmHTMLExport> w;
  return w;
}

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace

frmHTMLExport::frmHTMLExport(const HTMLExportOptions& options, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("frmHTMLExport"));
  // Closing destroys the window, and the destructor is what enables the other windows again.
  setAttribute(Qt::WA_DeleteOnClose);
  // Every other window waits until this one closes; the progress window of
  // the export stays usable, so that an export can be stopped.
  DisableOtherForms(this, true);
  // The default progress object need not be a widget; the cast gives null then and nothing is
  // enabled.
  if (auto* progressWindow = dynamic_cast<QWidget*>(defaultProgress())) progressWindow->setEnabled(true);
  build();
  load(options);
  // Read back from the widgets rather than copied from the argument, so that values the widgets
  // show differently do not count as the user's changes. A cover source that is neither of the two
  // named in load(), for example, comes back as LinkLocalFiles. The this-> is needed because the
  // parameter hides the method.
  saved_ = this->options();
}

// Done here and not in closeEvent, so that the other windows also come back when the window is
// deleted without being closed, as happens when its owner is destroyed.
frmHTMLExport::~frmHTMLExport() { DisableOtherForms(this, false); }

// Creates the widgets without values, which load() sets afterwards. Widgets made without a parent
// get one when their layout is installed on a frame or on the window, and that parent then owns
// them. Every widget used by load() or options() has to exist when this returns.
void frmHTMLExport::build() {
  setWindowTitle(tr_("HTML Collection Export"));
  auto* root = new QVBoxLayout(this);

  auto* pathRow = new QHBoxLayout;
  labelExportPath_ = named(new QLabel(tr_("Export Path")), "labelExportPath");
  textExportPath_ = named(new QLineEdit, "textExportPath");
  textExportPath_->setAccessibleName(tr_("Export Path"));
  cbBrowseExportPath_ = named(new QPushButton(QStringLiteral("...")), "cbBrowseExportPath");
  cbBrowseExportPath_->setAccessibleName(QStringLiteral("..."));
  labelExportPath_->setBuddy(textExportPath_);
  pathRow->addWidget(labelExportPath_);
  pathRow->addWidget(textExportPath_, 1);
  pathRow->addWidget(cbBrowseExportPath_);
  root->addLayout(pathRow);

  // Each set of radio buttons sits in a group box of its own. Qt makes radio buttons exclusive
  // among those with the same parent, so moving one to another frame would change which choices
  // rule each other out.
  const auto frame = [](const char* caption, const char* name) { return named(new QGroupBox(tr_(caption)), name); };
  const auto combo = [](const char* name, const char* accessible) {
    auto* c = named(new QComboBox, name);
    c->setEditable(false);
    c->setAccessibleName(tr_(accessible));
    return c;
  };

  auto* grid = new QGridLayout;
  root->addLayout(grid);

  frameProfileSkin_ = frame("Default Skin", "frameProfileSkin");
  comboSkin_ = combo("comboSkin", "Default Skin");
  (new QVBoxLayout(frameProfileSkin_))->addWidget(comboSkin_);
  grid->addWidget(frameProfileSkin_, 0, 0);

  frameSkinEpisode_ = frame("Episode Skin", "frameSkinEpisode");
  checkGenerateEpisodes_ = named(new QCheckBox(tr_("Generate Episode HTML")), "checkGenerateEpisodes");
  comboSkinEpisode_ = combo("comboSkinEpisode", "Episode Skin");
  auto* episodeBox = new QVBoxLayout(frameSkinEpisode_);
  episodeBox->addWidget(checkGenerateEpisodes_);
  episodeBox->addWidget(comboSkinEpisode_);
  grid->addWidget(frameSkinEpisode_, 0, 1);

  frameCoverImages_ = frame("Cover Images", "frameCoverImages");
  opUseLocalCoverScans_ = named(new QRadioButton(tr_("Copy local cover scans")), "opUseLocalCoverScans");
  opUseMyProfilerScans_ = named(new QRadioButton(tr_("Use MyProfiler thumbnails from Invelos")), "opUseMyProfilerScans");
  opUseCoverScansLocally_ = named(new QRadioButton(tr_("Link local cover scans and headshots (for offline use only)")),
                                  "opUseCoverScansLocally");
  auto* coverBox = new QVBoxLayout(frameCoverImages_);
  for (QRadioButton* b : {opUseLocalCoverScans_, opUseMyProfilerScans_, opUseCoverScansLocally_}) coverBox->addWidget(b);
  // Spans both left columns of row 1. The third column holds two tall frames, over rows 0 to 1 and
  // rows 2 to 3.
  grid->addWidget(frameCoverImages_, 1, 0, 1, 2);

  frameSortList_ = frame("Sort collection list by", "frameSortList");
  opSortBySortTitle_ = named(new QRadioButton(tr_("Sort title")), "opSortBySortTitle");
  opSortByColNo_ = named(new QRadioButton(tr_("Collection Number")), "opSortByColNo");
  auto* sortBox = new QVBoxLayout(frameSortList_);
  sortBox->addWidget(opSortBySortTitle_);
  sortBox->addWidget(opSortByColNo_);
  grid->addWidget(frameSortList_, 2, 0);

  frameColListCriteria_ = frame("Collection List Criteria", "frameColListCriteria");
  opUseCollectionType_ = named(new QRadioButton(tr_("Collection Type (default)")), "opUseCollectionType");
  opUseMediaType_ = named(new QRadioButton(tr_("Media Type")), "opUseMediaType");
  auto* criteriaBox = new QVBoxLayout(frameColListCriteria_);
  criteriaBox->addWidget(opUseCollectionType_);
  criteriaBox->addWidget(opUseMediaType_);
  grid->addWidget(frameColListCriteria_, 2, 1);

  frameTitleFormat_ = frame("Format Title", "frameTitleFormat");
  opUseTitle_ = named(new QRadioButton(tr_("Use Title")), "opUseTitle");
  opUseOriginalTitle_ = named(new QRadioButton(tr_("Use Original Title")), "opUseOriginalTitle");
  checkUseCustomTitle_ = named(new QCheckBox(tr_("Use Custom Title")), "checkUseCustomTitle");
  checkAppendEdition_ = named(new QCheckBox(tr_("Append Edition/Description")), "checkAppendEdition");
  auto* titleBox = new QVBoxLayout(frameTitleFormat_);
  for (QWidget* w : std::initializer_list<QWidget*>{opUseTitle_, opUseOriginalTitle_, checkUseCustomTitle_,
                                                     checkAppendEdition_})
    titleBox->addWidget(w);
  grid->addWidget(frameTitleFormat_, 3, 0);

  frameGeneral_ = frame("General", "frameGeneral");
  chkGenerateCrosslinks_ = named(new QCheckBox(tr_("Generate Crosslinks")), "chkGenerateCrosslinks");
  (new QVBoxLayout(frameGeneral_))->addWidget(chkGenerateCrosslinks_);
  frameFilter_ = frame("Filter", "frameFilter");
  comboFilter_ = combo("comboFilter", "Filter");
  (new QVBoxLayout(frameFilter_))->addWidget(comboFilter_);
  auto* generalColumn = new QVBoxLayout;
  generalColumn->addWidget(frameGeneral_);
  generalColumn->addWidget(frameFilter_);
  grid->addLayout(generalColumn, 3, 1);

  frameColTypes_ = frame("Include in Export", "frameColTypes");
  listColTypes_ = named(new CheckList, "listColTypes");
  listColTypes_->setAccessibleName(tr_("Include in Export"));
  cbColTypeUp_ = named(new QToolButton, "cbColTypeUp");
  cbColTypeUp_->setArrowType(Qt::UpArrow);
  cbColTypeUp_->setAccessibleName(QStringLiteral("Up"));
  cbColTypeDown_ = named(new QToolButton, "cbColTypeDown");
  cbColTypeDown_->setArrowType(Qt::DownArrow);
  cbColTypeDown_->setAccessibleName(QStringLiteral("Down"));
  auto* typesBox = new QHBoxLayout(frameColTypes_);
  typesBox->addWidget(listColTypes_, 1);
  auto* arrows = new QVBoxLayout;
  arrows->addWidget(cbColTypeUp_);
  arrows->addWidget(cbColTypeDown_);
  arrows->addStretch();
  typesBox->addLayout(arrows);
  grid->addWidget(frameColTypes_, 0, 2, 2, 1);

  frameMediaTypes_ = frame("Media Types", "frameMediaTypes");
  listMediaTypes_ = named(new QTreeWidget, "listMediaTypes");
  listMediaTypes_->setAccessibleName(tr_("Media Types"));
  listMediaTypes_->setRootIsDecorated(false);
  // A click on a row opens the skin choice instead, so the cells must not become editable in
  // place.
  listMediaTypes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listMediaTypes_->setColumnCount(2);
  listMediaTypes_->setHeaderLabels({tr_("Name"), tr_("Skin")});
  (new QVBoxLayout(frameMediaTypes_))->addWidget(listMediaTypes_);
  grid->addWidget(frameMediaTypes_, 2, 2, 2, 1);

  auto* buttons = new QHBoxLayout;
  cbSaveSettings_ = named(new QPushButton(tr_("Save Settings")), "cbSaveSettings");
  cbCancel_ = named(new QPushButton(tr_("Exit")), "cbCancel");
  cbStart_ = named(new QPushButton(tr_("Start")), "cbStart");
  buttons->addWidget(cbSaveSettings_);
  buttons->addStretch();
  buttons->addWidget(cbCancel_);
  buttons->addWidget(cbStart_);
  root->addLayout(buttons);

  connect(cbBrowseExportPath_, &QPushButton::clicked, this, &frmHTMLExport::browse);
  // The clicked signal comes from the user and not from setChecked(), which is why load() calls
  // generateEpisodesClicked() itself after setting the tick.
  connect(checkGenerateEpisodes_, &QCheckBox::clicked, this, &frmHTMLExport::generateEpisodesClicked);
  connect(cbColTypeUp_, &QToolButton::clicked, this, [this] { moveColType(true); });
  connect(cbColTypeDown_, &QToolButton::clicked, this, [this] { moveColType(false); });
  connect(listMediaTypes_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { chooseMediumSkin(row); });
  connect(cbSaveSettings_, &QPushButton::clicked, this, &frmHTMLExport::save);
  connect(cbCancel_, &QPushButton::clicked, this, &QWidget::close);
  connect(cbStart_, &QPushButton::clicked, this, &frmHTMLExport::start);
  // The activated signal is sent only for a choice the user makes. With currentIndexChanged, the
  // selection skinChosen() makes by program would end the following as well.
  connect(comboSkinEpisode_, &QComboBox::activated, this, [this] { episodeSkinFollows_ = false; });
}

// Fills the widgets from the options; options() is its counterpart, and a setting added to one has
// to be added to the other or it is lost on saving. The order within the skin part matters,
// because skinChosen() reads both skin combos and episodeSkinFollows_.
void frmHTMLExport::load(const HTMLExportOptions& o) {
  skinNames_ = o.skinNames;
  filterNames_ = o.filterNames;
  textExportPath_->setText(o.exportPath);
  opSortBySortTitle_->setChecked(o.sortBySortTitle);
  opSortByColNo_->setChecked(!o.sortBySortTitle);
  opUseCollectionType_->setChecked(o.useCollectionType);
  opUseMediaType_->setChecked(!o.useCollectionType);
  opUseLocalCoverScans_->setChecked(o.coverSource == HTMLExportOptions::CopyLocalCovers);
  opUseMyProfilerScans_->setChecked(o.coverSource == HTMLExportOptions::CatalogueThumbnails);
  // Takes any value that is neither of the other two, so one of the three buttons is checked
  // whatever was stored.
  opUseCoverScansLocally_->setChecked(o.coverSource != HTMLExportOptions::CopyLocalCovers &&
                                      o.coverSource != HTMLExportOptions::CatalogueThumbnails);
  checkGenerateEpisodes_->setChecked(o.generateEpisodeHTML);
  generateEpisodesClicked();
  opUseTitle_->setChecked(o.useTitle);
  opUseOriginalTitle_->setChecked(!o.useTitle);
  checkUseCustomTitle_->setChecked(o.useCustomTitle);
  checkAppendEdition_->setChecked(o.appendEdition);
  chkGenerateCrosslinks_->setChecked(o.generateCrosslinks);

  for (QComboBox* c : {comboSkin_, comboSkinEpisode_}) {
    c->clear();
    c->addItems(o.skinNames);
    // Adding items to an empty combo selects the first one. Resetting to -1 keeps a skin nobody
    // chose from being shown, saved or used by start().
    c->setCurrentIndex(-1);
  }
  SelectComboText(comboSkin_, o.skin);
  // Set before skinChosen() runs, since that decides by it whether the episode skin is taken from
  // the default skin.
  episodeSkinFollows_ = o.skinEpisode.isEmpty();
  // Called directly because the signal is connected only further down, after the stored skins are
  // in place.
  skinChosen();
  // Comes after skinChosen(), which may have put the default skin here, so that a stored episode
  // skin has the last word.
  SelectComboText(comboSkinEpisode_, o.skinEpisode);
  // UniqueConnection keeps a repeated load() from connecting the slot twice.
  connect(comboSkin_, &QComboBox::currentIndexChanged, this, &frmHTMLExport::skinChosen, Qt::UniqueConnection);

  listColTypes_->clear();
  for (const HTMLExportOptions::ColType& t : o.colTypes) {
    // Passing the list to the constructor appends the item and gives the list ownership. The text
    // is translated for display only; the type itself goes into the item's data, from where
    // options() reads it.
    auto* item = new QListWidgetItem(Translate(t.type), listColTypes_);
    item->setData(TypeRole, t.type);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(t.included ? Qt::Checked : Qt::Unchecked);
  }

  listMediaTypes_->clear();
  for (const HTMLExportOptions::MediumSkin& m : o.media) {
    auto* row = new QTreeWidgetItem(listMediaTypes_);
    row->setText(MediumColumn, m.medium);
    setMediumSkin(row, m.skin);
  }

  comboFilter_->clear();
  // The blank first entry stands for no filter, and options() returns it as an empty string.
  comboFilter_->addItem(QString());
  comboFilter_->addItems(o.filterNames);
  comboFilter_->setCurrentIndex(0);
  if (!o.filter.isEmpty()) SelectComboText(comboFilter_, o.filter);
}

// The column widths are set here because the viewport has its real width only once the window is
// laid out. Each column gets 48 percent: a viewport of 400 pixels gives two columns of 192 and
// leaves 16 free.
void frmHTMLExport::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  const int width = listMediaTypes_->viewport()->width();
  listMediaTypes_->setColumnWidth(SkinColumn, int(width * 0.48));
  listMediaTypes_->setColumnWidth(MediumColumn, int(width * 0.48));
}

// Builds the settings from what the window shows, saved or not. The skin and filter names cannot
// be edited here and are passed on as load() received them.
HTMLExportOptions frmHTMLExport::options() const {
  HTMLExportOptions o;
  o.skinNames = skinNames_;
  o.filterNames = filterNames_;
  o.exportPath = textExportPath_->text();
  o.sortBySortTitle = opSortBySortTitle_->isChecked();
  o.skin = comboSkin_->currentText();
  o.useCollectionType = opUseCollectionType_->isChecked();
  // The last case needs no test of its own, since the three buttons exclude each other and load()
  // checks one of them.
  o.coverSource = opUseLocalCoverScans_->isChecked()   ? HTMLExportOptions::CopyLocalCovers
                  : opUseMyProfilerScans_->isChecked() ? HTMLExportOptions::CatalogueThumbnails
                                                       : HTMLExportOptions::LinkLocalFiles;
  o.skinEpisode = comboSkinEpisode_->currentText();
  o.generateEpisodeHTML = checkGenerateEpisodes_->isChecked();
  o.useTitle = opUseTitle_->isChecked();
  o.useCustomTitle = checkUseCustomTitle_->isChecked();
  o.appendEdition = checkAppendEdition_->isChecked();
  o.generateCrosslinks = chkGenerateCrosslinks_->isChecked();
  // The row order is part of the setting: moveColType() rearranges the rows, and colTypes takes
  // them from top to bottom.
  for (int i = 0; i < listColTypes_->count(); ++i) {
    const QListWidgetItem* item = listColTypes_->item(i);
    o.colTypes.push_back({item->data(TypeRole).toString(), item->checkState() == Qt::Checked});
  }
  for (int i = 0; i < listMediaTypes_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = listMediaTypes_->topLevelItem(i);
    // Reads the skin from the item data, not from the cell's text, so the translated default
    // caption is never stored as a skin name.
    o.media.push_back({row->text(MediumColumn), row->data(SkinColumn, SkinRole).toString()});
  }
  o.filter = comboFilter_->currentText();
  return o;
}

void frmHTMLExport::generateEpisodesClicked() {
  comboSkinEpisode_->setEnabled(checkGenerateEpisodes_->isChecked());
}

// Runs on load and at each change of the default skin. With no skin chosen it leaves the episode
// controls as they are, since there is no skin to ask about episodes.
void frmHTMLExport::skinChosen() {
  if (comboSkin_->currentText().isEmpty()) return;
  // Until the user chooses an episode skin of its own, the episode pages take
  // the default skin, as they do when the window opens.
  if (episodeSkinFollows_ || comboSkinEpisode_->currentText().isEmpty())
    SelectComboText(comboSkinEpisode_, comboSkin_->currentText());
  const bool episodes = SkinHasEpisodes(comboSkin_->currentText());
  // Only the enabled state changes. The tick stays as it was, so it is still there when a skin
  // with episodes is chosen again.
  checkGenerateEpisodes_->setEnabled(episodes);
  comboSkinEpisode_->setEnabled(episodes);
}

void frmHTMLExport::moveColType(bool up) {
  const int from = listColTypes_->currentRow();
  // A current row that is not selected counts as no choice, so the arrows do not move a row the
  // user cannot see marked.
  if (from < 0 || !listColTypes_->currentItem()->isSelected()) return;
  const int to = up ? from - 1 : from + 1;
  if (to < 0 || to >= listColTypes_->count()) return;
  // The item itself moves, with its tick and its type.
  QListWidgetItem* item = listColTypes_->takeItem(from);
  // The target was worked out before the item was taken out and is still right: in a list of four,
  // moving row 1 down gives 2, and inserting at 2 into the remaining three puts it in row 2. Until
  // this call the item belongs to no list.
  listColTypes_->insertItem(to, item);
  // Makes the moved item current again, so that repeated clicks on an arrow carry the same item
  // further.
  listColTypes_->setCurrentItem(item);
}

// The one place that writes a row's skin, which keeps the stored value and the shown text in step.
// An empty skin means the default and is shown by its caption.
void frmHTMLExport::setMediumSkin(QTreeWidgetItem* row, const QString& skin) {
  row->setData(SkinColumn, SkinRole, skin);
  row->setText(SkinColumn, skin.isEmpty() ? useDefaultText() : skin);
}

void frmHTMLExport::chooseMediumSkin(QTreeWidgetItem* row) {
  if (!row) return;
  const QString answer =
      InputCombo(tr_("Select Skin for media type") + QLatin1Char(' ') + row->text(MediumColumn), tr_("Skin Selection"),
                 (QStringList{useDefaultText()} + skinNames_).join(QLatin1Char('|')), this, row->text(SkinColumn));
  // Null and empty differ here: a null answer leaves the row untouched, while an empty one, like
  // the default caption, sets the medium back to the default skin.
  if (answer.isNull()) return;
  setMediumSkin(row, answer.isEmpty() || answer == useDefaultText() ? QString() : answer);
}

void frmHTMLExport::browse() {
  const QString folder =
      prompts().chooseFolder(tr_("Browse for HTML Export folder"), textExportPath_->text(), this);
  // An empty result keeps the path already entered.
  if (!folder.isEmpty()) textExportPath_->setText(folder);
}

// Returns whether the settings were stored; closeEvent() passes this method on so that the answer
// can decide about closing.
bool frmHTMLExport::save() {
  const HTMLExportOptions shown = options();
  try {
    SaveHTMLExportOptions(shown);
    // Reached only when the store did not throw. After a failure saved_ keeps its old value, and
    // the window still counts as changed.
    saved_ = shown;
    return true;
  } catch (const std::exception& e) {
    // Nothing of this save is kept: the stored settings are those of before.
    const QString why = FailureDescription(e);
    TraceLog(QStringLiteral("Save HTML export settings: ") + why, TraceLevel::Error);
    prompts().message(tr_("The settings could not be saved; the saved settings are unchanged.") +
                          QStringLiteral("\r\n") + why,
                      MsgButtons::OK, MsgIcon::Exclamation, windowTitle(), std::nullopt, this);
  }
  return false;
}

// Compares the widgets with the last saved state, so a change that was undone by hand raises no
// question. Ignoring the event keeps the window open; accepting it leads to its deletion.
void frmHTMLExport::closeEvent(QCloseEvent* e) {
  if (!MayDropChangesOnClose(this, !(options() == saved_), [this] { return save(); })) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

// Checks the folder and the skin before anything is started. The folder must already exist, and a
// path that names a file is refused as well.
void frmHTMLExport::start() {
  const QString folder = textExportPath_->text();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    prompts().message(tr_("Export Path does not exist!"), MsgButtons::OK, MsgIcon::Exclamation, QString(),
                      std::nullopt, this);
    return;
  }
  if (comboSkin_->currentText().isEmpty()) {
    // The pages are made through a skin: say where one is chosen (or made).
    const QString text =
        comboSkin_->count() == 0
            ? tr_("The pages are made through a skin, and there is none yet. Make one with Edit > \"Skins...\" > "
                  "\"New\", then choose it under \"Default Skin\".")
            : tr_("The pages are made through a skin: choose one under \"Default Skin\".");
    prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, windowTitle(), std::nullopt, this);
    comboSkin_->setFocus();
    return;
  }
  // The run owns the screen while it works; the window comes back afterwards.
  setEnabled(false);
  // Uses the settings on screen without saving them, so an export can be tried with changes that
  // are dropped later.
  CreateOfflineHTML(folder, comboSkin_->currentText(), options());
  setEnabled(true);
}

// Returns the open window, a new one, or null when the settings could not be read from the
// database. The window deletes itself on closing, so the caller must not delete it or rely on the
// pointer after that.
frmHTMLExport* ShowHTMLExportWindow(QWidget* owner) {
  if (QPointer<frmHTMLExport>& open = openWindow(); open) {
    open->raise();
    open->activateWindow();
    return open;
  }
  HTMLExportOptions options;
  try {
    // Loaded before the window is made, because its constructor disables the other windows; on a
    // failure here nothing has to be undone.
    options = LoadHTMLExportOptions();
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("HTML export settings: ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("HTML Collection Export"), std::nullopt,
                      owner);
    return nullptr;
  }
  // A window of its own (so that disabling the owner leaves it usable), kept
  // in front of the owner and closed with it.
  auto* window = new frmHTMLExport(options);
  openWindow() = window;
  if (owner) {
    // Passing the window as context ends the connection when the window goes first, so the lambda
    // cannot delete it a second time.
    QObject::connect(owner, &QObject::destroyed, window, [window] { delete window; });
    // Forces the native window to be created now. Before that windowHandle() is null, and the
    // transient parent could not be set ahead of show().
    window->winId();
    if (QWindow* handle = window->windowHandle()) handle->setTransientParent(owner->windowHandle());
  }
  window->show();
  return window;
}
