/*
 * Runs a modal editor for skins: a list of skins, a text box with a preview tab, the files of the
 * skin's Images folder, and a catalogue of tags and attributes to insert. LoadSkin and NewSkin
 * fill the text box and set the folder that SaveSkin later writes to, together with the line break
 * style and the changed flag. Loading another skin, making a new one and closing first pass
 * through AskSaveChanges, which can stop them. When a key or mouse button is released in the text,
 * ShowCaretTagContext picks the catalogue page and the place where InsertSelectedTag puts an
 * attribute.
 */
#include "skins/frmEditSkin.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Prompts.h"
#include "shell/Twips.h"
#include "skins/SkinEditorFiles.h"
#include "skins/SkinFiles.h"
#include "skins/SkinRender.h"
#include "skins/SkinTagCatalogue.h"
#include "skins/SkinTextColours.h"
#include "skins/SkinWebView.h"
#include "shell/SaveQuestion.h"

namespace {
const QString kEditSkinSection = QStringLiteral("EditSkin");
constexpr int kSideWidth = 200;  // the lists beside the text: 3000 twips
// Rows of the tag list keep the text to insert under this role, apart from the name they display.
constexpr int InsertionRole = Qt::UserRole + 1;
// Rows of the skin list keep their folder here. The path must end in a slash, because "Images" is
// appended to it directly.
constexpr int FolderRole = Qt::UserRole;

}  // namespace

// ---- the text box ----

SkinTextBox::SkinTextBox(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("Monospace"));
  // Makes Qt fall back to a fixed-pitch font where none is called "Monospace".
  mono.setStyleHint(QFont::TypeWriter);
  setFont(mono);
}

// Separators are replaced one for one, so an offset in this string is also a position in the
// document. The colour runs, the caret context and the attribute insertion depend on that.
// toRawText also keeps non-breaking spaces, which toPlainText would turn into ordinary ones.
QString SkinTextBox::skinText() const {
  QString text = document()->toRawText();
  for (QChar& c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
  return text;
}

void SkinTextBox::keyReleaseEvent(QKeyEvent* e) {
  // The base class goes first, so that a listener of caretReleased reads the caret where the event
  // left it.
  QPlainTextEdit::keyReleaseEvent(e);
  Q_EMIT caretReleased();
}

void SkinTextBox::mouseReleaseEvent(QMouseEvent* e) {
  QPlainTextEdit::mouseReleaseEvent(e);
  Q_EMIT caretReleased();
}

// ---- opening ----

frmEditSkin::frmEditSkin(QWidget* owner) : QDialog(owner) {
  TraceLog(QStringLiteral("frmEditSkin.Form_Load"), TraceLevel::Enter);
  setObjectName(QStringLiteral("frmEditSkin"));
  setWindowTitle(tr_("Edit Skin"));
  setModal(true);
  build();
  // Ending the program closes it first, with its own question.
  MarkAsksBeforeClosing(this);

  // Sizes are stored in twips. At the scale of kSideWidth, 15 twips to a pixel, the default width
  // of 15000 is 1000 pixels.
  resize(PixelsFromTwips(GetINIInt(kEditSkinSection, QStringLiteral("Width"), 15000, SettingsFile)),
         PixelsFromTwips(GetINIInt(kEditSkinSection, QStringLiteral("Height"), 10000, SettingsFile)));
  // -1 stands for "never stored". If either value is negative, the window is not moved and Qt
  // chooses its place.
  const int left = GetINIInt(kEditSkinSection, QStringLiteral("Left"), -1, SettingsFile);
  const int top = GetINIInt(kEditSkinSection, QStringLiteral("Top"), -1, SettingsFile);
  if (left >= 0 && top >= 0) move(PixelsFromTwips(left), PixelsFromTwips(top));

  listSkins();
  ListSkinTags();
  if (!CurrentSkin.isEmpty()) {
    for (int i = 0; i < listSkins_->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = listSkins_->topLevelItem(i);
      if (item->text(0) == CurrentSkin) {
        listSkins_->setCurrentItem(item);
        listSkins_->scrollToItem(item);
        break;
      }
    }
  }
  // setCurrentItem does not emit itemClicked, so the skin has to be loaded explicitly. If no row
  // matched CurrentSkin, the editor opens with no skin loaded.
  if (QTreeWidgetItem* item = selectedSkin()) LoadSkin(item);
}

frmEditSkin::~frmEditSkin() = default;

void frmEditSkin::build() {
  listSkins_ = new QTreeWidget(this);
  listSkins_->setObjectName(QStringLiteral("ListSkins"));
  listSkins_->setColumnCount(1);
  listSkins_->setHeaderLabels({tr_("Available Skins")});
  listSkins_->setAccessibleName(tr_("Available Skins"));
  listSkins_->setRootIsDecorated(false);
  listSkins_->setFixedWidth(kSideWidth);
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(tr_(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter pressed in another widget could
    // otherwise trigger one of them.
    b->setAutoDefault(false);
    return b;
  };
  cbNew_ = button("cbNew", "New");
  cbRemove_ = button("cbRemove", "Remove");
  cbSave_ = button("cbSave", "Save");
  cbCancel_ = button("cbCancel", "Cancel");
  cbAddImage_ = button("cbAddImage", "Add File");
  cbRemoveImage_ = button("cbRemoveImage", "Remove File");
  labelLinePos_ = new QLabel(QStringLiteral("Line 0 Pos 0"), this);
  labelLinePos_->setObjectName(QStringLiteral("labelLinePos"));

  tabSkin_ = new QTabWidget(this);
  tabSkin_->setObjectName(QStringLiteral("tabSkin"));
  textSkin_ = new SkinTextBox(tabSkin_);
  textSkin_->setObjectName(QStringLiteral("textSkin"));
  tabSkin_->setAccessibleName(tr_("Skin"));
  textSkin_->setAccessibleName(tr_("Skin Text"));
  previewPage_ = new QWidget(tabSkin_);
  auto* previewLayout = new QVBoxLayout(previewPage_);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  tabSkin_->addTab(textSkin_, tr_("Edit"));
  tabSkin_->addTab(previewPage_, tr_("Preview"));

  listImages_ = new QListWidget(this);
  listImages_->setObjectName(QStringLiteral("listImages"));
  listImages_->setAccessibleName(tr_("Images"));
  listImages_->setFixedWidth(kSideWidth);
  tabTags_ = new QTabBar(this);
  tabTags_->setObjectName(QStringLiteral("TabTags"));
  tabTags_->setAccessibleName(tr_("Tags"));
  tabTags_->addTab(tr_("Skin Tags"));
  tabTags_->addTab(tr_("Attributes"));
  tabTags_->setExpanding(false);
  listTags_ = new QTreeWidget(this);
  listTags_->setObjectName(QStringLiteral("listTags"));
  listTags_->setAccessibleName(tr_("Skin Tags"));
  listTags_->setColumnCount(1);
  listTags_->setRootIsDecorated(false);
  listTags_->setFixedWidth(kSideWidth);

  auto* left = new QVBoxLayout;
  left->addWidget(listSkins_, 1);
  left->addWidget(labelLinePos_);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(cbNew_);
  row1->addWidget(cbRemove_);
  left->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(cbCancel_);
  row2->addWidget(cbSave_);
  left->addLayout(row2);
  auto* right = new QVBoxLayout;
  right->addWidget(listImages_, 4);
  auto* row3 = new QHBoxLayout;
  row3->addWidget(cbAddImage_);
  row3->addWidget(cbRemoveImage_);
  right->addLayout(row3);
  right->addWidget(tabTags_);
  right->setSpacing(4);
  right->addWidget(listTags_, 6);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left);
  // The side columns have fixed widths, so the text box takes up all extra width.
  all->addWidget(tabSkin_, 1);
  all->addLayout(right);

  // itemClicked comes only from the user. Selecting a row in code, as selectSkinEntry does,
  // therefore does not load a skin.
  connect(listSkins_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { LoadSkin(item); });
  connect(cbNew_, &QPushButton::clicked, this, [this] { NewSkin(); });
  connect(cbRemove_, &QPushButton::clicked, this, [this] { RemoveSkin(); });
  connect(cbSave_, &QPushButton::clicked, this, [this] { SaveSkin(); });
  // close() reaches reject() through QDialog's close event, so this button also asks about unsaved
  // changes.
  connect(cbCancel_, &QPushButton::clicked, this, [this] { close(); });
  connect(cbAddImage_, &QPushButton::clicked, this, [this] { AddImage(); });
  connect(cbRemoveImage_, &QPushButton::clicked, this, [this] { RemoveImage(); });
  connect(listImages_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { InsertImage(item); });
  // Page constants count from 1 and tab indexes from 0, hence the +1 here and the -1 wherever a
  // tab is set.
  connect(tabSkin_, &QTabWidget::currentChanged, this, [this](int index) { PreviewSkin(index + 1); });
  // Connected only after the tabs were added: adding the first tab emits currentChanged, and the
  // handler would then use listTags_ before it exists.
  connect(tabTags_, &QTabBar::currentChanged, this, [this](int index) { ShowTagList(index + 1); });
  connect(listTags_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    // On the attributes page the row holds an attribute's name, which must not replace the name of
    // the tag it belongs to.
    if (tabTags_->currentIndex() + 1 == SkinTagsPage) currentTagName_ = item->text(0);
  });
  connect(listTags_, &QTreeWidget::itemActivated, this, [this] { InsertSelectedTag(); });
  // This signal also comes from setPlainText and from formatting, so setSkinText and
  // HighlightSkinText set the flag again when they are done.
  connect(textSkin_, &QPlainTextEdit::textChanged, this, [this] { textChanged_ = true; });
  connect(textSkin_, &SkinTextBox::caretReleased, this, [this] { ShowCaretTagContext(); });
  auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
  refresh->setContext(Qt::WindowShortcut);
  connect(refresh, &QShortcut::activated, this, [this] { RefreshImages(); });
}

void frmEditSkin::listSkins() {
  for (const EditableSkin& skin : ListEditableSkins()) {
    auto* item = new QTreeWidgetItem(listSkins_, QStringList{skin.name});
    item->setData(0, FolderRole, skin.folder);
  }
}

// The current row alone is not enough: after clearSelection Qt still reports one, although no skin
// is chosen.
QTreeWidgetItem* frmEditSkin::selectedSkin() const {
  QTreeWidgetItem* item = listSkins_->currentItem();
  return item && item->isSelected() ? item : nullptr;
}

// Marks the row of a folder without loading it. An empty or unknown folder leaves no row selected.
void frmEditSkin::selectSkinEntry(const QString& folder) {
  for (int i = 0; i < listSkins_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = listSkins_->topLevelItem(i);
    if (!folder.isEmpty() && item->data(0, FolderRole).toString() == folder) {
      listSkins_->setCurrentItem(item);
      listSkins_->scrollToItem(item);
      return;
    }
  }
  listSkins_->clearSelection();
}

// ---- the skin text ----

void frmEditSkin::setSkinText(const QString& text) {
  // Remembers the line break for SaveSkin, because the text box keeps none of its own. "a\nb"
  // gives "\n". A text with at least one "\r\n", or with no break at all, gives "\r\n", so a mixed
  // file is saved with "\r\n" throughout.
  lineBreak_ = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n')) ? QStringLiteral("\r\n")
                                                                                         : QStringLiteral("\n");
  textSkin_->setPlainText(text);
  textChanged_ = false;
}

void frmEditSkin::LoadSkin(QTreeWidgetItem* item) {
  if (!item) return;
  if (!AskSaveChanges()) {
    // The click has already moved the selection, so it goes back to the skin whose text is still
    // in the box.
    selectSkinEntry(currentSkinFolder_);
    return;
  }
  const QString folder = item->data(0, FolderRole).toString();
  TraceLog(QStringLiteral("frmEditSkin.LoadSkin(") + folder + QLatin1Char(')'), TraceLevel::Enter);
  // Leaves the preview, which would otherwise go on showing the previous skin.
  tabSkin_->setCurrentIndex(EditPage - 1);
  const QString file = FindSkinFile(folder);
  QString text;
  if (!ReadSkinFile(file, text)) {
    // Loading it as empty text would let Save wipe it.
    TraceLog(QStringLiteral("LoadSkin: cannot read ") + file, TraceLevel::Error);
    // Without a folder SaveSkin returns before it writes anything.
    currentSkinFolder_.clear();
    setSkinText(QString());
    ShowImages(QString());
    prompts().message(tr_("The skin file cannot be read:") + QLatin1Char('\n') + file, MsgButtons::OK,
                      MsgIcon::Exclamation, tr_("Edit Skin"), std::nullopt, this);
    return;
  }
  currentSkinFolder_ = folder;
  setSkinText(text);
  ShowImages(folder + QStringLiteral("Images"));
  HighlightSkinText();
}

// Returns false only when writing failed. With no skin selected or loaded there is nothing to
// write, and true lets the caller carry on.
bool frmEditSkin::SaveSkin() {
  if (!selectedSkin() || currentSkinFolder_.isEmpty()) return true;
  QString text = textSkin_->skinText();
  // skinText contains only "\n" as line break, so this replacement cannot double a "\r".
  if (lineBreak_ != QLatin1String("\n")) text.replace(QLatin1Char('\n'), lineBreak_);
  if (!SaveSkinFile(currentSkinFolder_, text)) {
    prompts().message(tr_("The skin could not be saved!") + QLatin1Char('\n') + currentSkinFolder_, MsgButtons::OK,
                      MsgIcon::Exclamation, tr_("Edit Skin"), std::nullopt, this);
    // The changed flag stays set, so the text still counts as unsaved and the user is asked again
    // next time.
    return false;
  }
  ShowImages(currentSkinFolder_ + QStringLiteral("Images"));
  textChanged_ = false;
  return true;
}

// True means that the caller may go on. Yes depends on the save succeeding, and any answer other
// than Yes or No stops the caller. No leaves the changed flag set: the next setSkinText clears it,
// and if the user then gives up in NewSkin, the edits still count as unsaved.
bool frmEditSkin::AskSaveChanges() {
  if (!textChanged_) return true;
  switch (AskToSaveChanges(this)) {
    case MsgResult::Yes: return SaveSkin();
    case MsgResult::No: return true;
    default: return false;
  }
}

// Colours the text in place and then restores the changed flag, the caret and the selection.
// Switching undo off also empties the undo stack, so edits made before this call can no longer be
// undone.
void frmEditSkin::HighlightSkinText() {
  const bool changed = textChanged_;
  QTextCursor caret = textSkin_->textCursor();
  const int anchor = caret.anchor(), position = caret.position();
  QTextDocument* doc = textSkin_->document();
  doc->setUndoRedoEnabled(false);  // colours are no edit the user can undo
  textSkin_->setUpdatesEnabled(false);
  QTextCursor cursor(doc);
  // One edit block joins all colour changes, so the document reports and lays them out once and
  // not for each run.
  cursor.beginEditBlock();
  QTextCharFormat format;
  for (const SkinColourRun& run : SkinTextColourRuns(textSkin_->skinText())) {
    cursor.setPosition(run.start);
    cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
    format.setForeground(QColor(run.colour));
    cursor.setCharFormat(format);
  }
  cursor.endEditBlock();
  textSkin_->setUpdatesEnabled(true);
  doc->setUndoRedoEnabled(true);
  // The anchor is set first and the position second, which keeps the direction of a selection:
  // anchor 10 with position 4 stays a selection made backwards.
  caret.setPosition(anchor);
  caret.setPosition(position, QTextCursor::KeepAnchor);
  textSkin_->setTextCursor(caret);
  textChanged_ = changed;
}

// ---- new and removed skins ----

void frmEditSkin::NewSkin() {
  if (!AskSaveChanges()) return;
  const auto answer = prompts().inputText(tr_("Enter name of new skin"), tr_("New Skin Name"), QString(), false);
  // A cancelled prompt and an empty name both end here without a message.
  if (!answer || answer->isEmpty()) return;
  const QString name = *answer;
  if (const QString problem = NewSkinNameProblem(name); !problem.isEmpty()) {
    prompts().message(Translate(problem), MsgButtons::OK, MsgIcon::None, tr_("New Skin Name"), std::nullopt, this);
    return;
  }
  bool made = false;
  try {
    made = CreateNewSkin(name);
  } catch (const FileError& e) {
    // made stays false after an exception, so the user gets the same message as for a plain
    // failure.
    TraceLog(QStringLiteral("cbNew_Click: ") + e.message(), TraceLevel::Error);
  }
  const QString folder = SkinsFolder() + name + QLatin1Char('/');
  QString text;
  // The new skin counts as made only if its file can be read back, and that text is what the
  // editor shows.
  if (!made || !ReadSkinFile(FindSkinFile(folder), text)) {
    prompts().message(tr_("The skin could not be created!") + QLatin1Char('\n') + folder, MsgButtons::OK,
                      MsgIcon::Exclamation, tr_("New Skin Name"), std::nullopt, this);
    return;
  }
  auto* item = new QTreeWidgetItem(listSkins_, QStringList{name});
  item->setData(0, FolderRole, folder);
  currentSkinFolder_ = folder;
  selectSkinEntry(folder);
  setSkinText(text);
  tabSkin_->setCurrentIndex(EditPage - 1);
  ShowImages(folder + QStringLiteral("Images"));
}

void frmEditSkin::RemoveSkin() {
  QTreeWidgetItem* item = selectedSkin();
  if (!item) return;
  const QString name = item->text(0);
  if (prompts().message(tr_("Do you really want to delete skin") + QLatin1Char('\n') + name + QLatin1Char(' ') +
                            tr_("and its data?"),
                        MsgButtons::YesNo, MsgIcon::None, tr_("Edit Skin"), std::nullopt, this) != MsgResult::Yes)
    return;
  // The row is deleted only after its folder was removed, so a failure leaves the skin in the
  // list.
  const QString folder = item->data(0, FolderRole).toString();
  if (const QString failure = RemoveSkinFolder(folder); !failure.isEmpty()) {
    prompts().message(failure, MsgButtons::OK, MsgIcon::Exclamation, tr_("Edit Skin"), std::nullopt, this);
    TraceLog(QStringLiteral("cbRemove_Click: ") + failure, TraceLevel::Error);
    return;
  }
  delete item;
  // The selected skin need not be the loaded one: the arrow keys move the selection without a
  // click, and only a click loads. The text box is emptied only if its own skin was deleted.
  if (folder == currentSkinFolder_) {
    // Nothing may be saved into the deleted folder.
    currentSkinFolder_.clear();
    setSkinText(QString());
    ShowImages(QString());
  }
  // Qt may make a neighbouring row current after the deletion; without a selection selectedSkin()
  // returns null.
  listSkins_->clearSelection();
}

// ---- images ----

void frmEditSkin::ShowImages(const QString& folder) {
  // Kept so that F5, adding and removing list the same folder again.
  imagesFolder_ = folder;
  RefreshImages();
}

void frmEditSkin::RefreshImages() {
  listImages_->clear();
  listImages_->addItems(SkinImageFiles(imagesFolder_));
}

void frmEditSkin::AddImage() {
  QTreeWidgetItem* item = selectedSkin();
  if (!item) return;
  const QString file = prompts().openFile(tr_("Add File to Skin Folder"), QString(), QString(), this);
  if (file.isEmpty()) return;
  const QString images = item->data(0, FolderRole).toString() + QStringLiteral("Images");
  const QString target = SkinImageTarget(images, file);
  // The target path is worked out before copying, so that the user can refuse to overwrite a file
  // of the same name.
  if (QFileInfo::exists(target) &&
      prompts().message(tr_("File with this name already exists!") + QLatin1Char('\n') + tr_("Overwrite existing file?"),
                        MsgButtons::YesNo, MsgIcon::Question, tr_("Add File to Skin Folder"), std::nullopt,
                        this) != MsgResult::Yes)
    return;
  try {
    CreateFolderPath(images);
  } catch (const FileError& e) {
    // Only logged: the copy is tried anyway, and its own failure text is what the user sees.
    TraceLog(QStringLiteral("cbAddImage_Click: ") + e.message(), TraceLevel::Error);
  }
  if (const QString failure = AddSkinImage(file, images); !failure.isEmpty()) {
    TraceLog(QStringLiteral("cbAddImage_Click: ") + failure, TraceLevel::Error);
    prompts().message(failure, MsgButtons::OK, MsgIcon::Exclamation, tr_("Add File to Skin Folder"), std::nullopt,
                      this);
  }
  RefreshImages();
}

void frmEditSkin::RemoveImage() {
  QListWidgetItem* item = listImages_->currentItem();
  if (!item || !item->isSelected()) return;
  const QString name = item->text();
  if (prompts().message(tr_("Do you really want to remove file") + QLatin1Char(' ') + name + QLatin1Char('?'),
                        MsgButtons::YesNo, MsgIcon::Question, tr_("Remove File"), std::nullopt,
                        this) != MsgResult::Yes)
    return;
  if (!RemoveSkinImage(imagesFolder_, name))
    prompts().message(tr_("The file could not be removed!") + QLatin1Char('\n') + name, MsgButtons::OK,
                      MsgIcon::Exclamation, tr_("Remove File"), std::nullopt, this);
  // Listed again after a failure too, so the list shows what is really in the folder.
  RefreshImages();
}

void frmEditSkin::InsertImage(QListWidgetItem* item) {
  if (!item) return;
  // Inserting replaces selected text, if there is any. The focus then returns to the text box so
  // that typing can go on.
  textSkin_->textCursor().insertText(SkinImageReference(item->text()));
  textSkin_->setFocus();
}

// ---- preview ----

void frmEditSkin::PreviewSkin(int page) {
  if (page != PreviewPage) return;  // the tab widget shows the text box itself
  // The browser is made when the preview is first opened, so an editor used only for text never
  // starts one.
  if (!webSkin_) {
    // The browser makes Qt create the window anew for OpenGL; a window whose
    // place Qt chose itself (centred on the owner) would then jump to the
    // screen's corner. Fixing the place keeps it where the user sees it.
    move(pos());
    webSkin_ = new SkinWebView(previewPage_);
    webSkin_->setObjectName(QStringLiteral("WebSkin"));
    previewPage_->layout()->addWidget(webSkin_);
    webSkin_->navigate(QStringLiteral("about:blank"));
  }
  QTreeWidgetItem* item = selectedSkin();
  // Tested after the browser was made, so a first preview without a selected skin shows the blank
  // page.
  if (!item) return;
  // An empty text would make the renderer read the saved file instead.
  QString text = textSkin_->skinText();
  if (text.isEmpty()) text = QStringLiteral(" ");
  // The text comes from the box, so unsaved edits are visible in the preview. It is filled with
  // the record that is current in the main window.
  DisplaySkin(*webSkin_, item->text(0), CurrentID, CurrentIDIsEpisode, QString(), text);
}

// ---- the tag catalogue ----

void frmEditSkin::ShowTagList(int page) {
  if (page == SkinTagsPage) ListSkinTags();
  else if (page == AttributesPage) ListTagAttributes();
}

void frmEditSkin::SelectTagPage(int page) {
  // The list is filled again also when its page is already shown.
  {
    // Without the blocker a change of page would fill the list through currentChanged and again
    // through the call below.
    const QSignalBlocker quiet(tabTags_);
    tabTags_->setCurrentIndex(page - 1);
  }
  ShowTagList(page);
}

void frmEditSkin::ListSkinTags() {
  listTags_->clear();
  listTags_->setHeaderLabels({tr_("Tags")});
  QTreeWidgetItem* current = nullptr;
  for (const SkinCatalogueTag& tag : SkinCatalogueTags()) {
    auto* item = new QTreeWidgetItem(listTags_, QStringList{tag.name});
    item->setData(0, InsertionRole, SkinTagInsertion(tag));
    // Finds the row of the last used tag, so that coming back from the attributes page shows it
    // again.
    if (!current && tag.name == currentTagName_) current = item;
  }
  if (current) {
    listTags_->setCurrentItem(current);
    listTags_->scrollToItem(current);
  }
}

// Lists the attributes of currentTagName_, which therefore has to be set before this page is
// shown.
void frmEditSkin::ListTagAttributes() {
  listTags_->clear();
  listTags_->setHeaderLabels({tr_("Attributes")});
  for (const SkinCatalogueAttribute& attribute : SkinCatalogueAttributes(currentTagName_)) {
    auto* item = new QTreeWidgetItem(listTags_, QStringList{attribute.name});
    item->setData(0, InsertionRole, SkinAttributeInsertion(attribute));
  }
}

// Inserts the selected row's text. A tag goes in at the caret and opens its attributes page, while
// an attribute goes to the place remembered in attributeInsertPos_, wherever the caret is.
void frmEditSkin::InsertSelectedTag() {
  QTreeWidgetItem* item = listTags_->currentItem();
  if (!item || !item->isSelected()) return;
  const QString insertion = item->data(0, InsertionRole).toString();
  QTextCursor cursor = textSkin_->textCursor();
  if (tabTags_->currentIndex() + 1 == SkinTagsPage) {
    // Set before SelectTagPage below, which builds the attribute list from this name.
    currentTagName_ = item->text(0);
    cursor.insertText(insertion);
    cursor.movePosition(QTextCursor::PreviousCharacter);  // in front of the closing ">"
    textSkin_->setTextCursor(cursor);
    // For example, "<x>" inserted at 10 ends at 13; one step back gives 12, and the next attribute
    // goes in there.
    attributeInsertPos_ = cursor.position();
    SelectTagPage(AttributesPage);
  } else {
    const SkinTextEdit edit = InsertSkinAttribute(textSkin_->skinText(), attributeInsertPos_, insertion);
    cursor.setPosition(edit.insertAt);
    cursor.insertText(edit.inserted);
    // The selection is counted in the text after the insertion, so it can be set only now. A
    // length of 0 just places the caret.
    cursor.setPosition(edit.selectionStart);
    cursor.setPosition(edit.selectionStart + edit.selectionLength, QTextCursor::KeepAnchor);
    textSkin_->setTextCursor(cursor);
  }
  textSkin_->setFocus();
}

void frmEditSkin::ShowCaretTagContext() {
  // 0 is the value outside a tag. Inside one, the real position is stored once the attributes page
  // has been filled.
  attributeInsertPos_ = 0;
  const QTextCursor cursor = textSkin_->textCursor();
  const SkinCaretContext context = SkinCaretTagContext(textSkin_->skinText(), cursor.position());
  if (context.inTag) {
    currentTagName_ = context.tagName;
    SelectTagPage(AttributesPage);
    attributeInsertPos_ = context.attributeInsertPos;
  } else {
    SelectTagPage(SkinTagsPage);
  }
  // Both numbers count from 0, as in the label's initial text.
  labelLinePos_->setText(QStringLiteral("Line %1 Pos %2").arg(cursor.blockNumber()).arg(cursor.positionInBlock()));
}

// ---- closing ----

void frmEditSkin::reject() {
  if (!AskSaveChanges()) return;
  storePosition();
  QDialog::reject();
}

void frmEditSkin::storePosition() {
  // In these states the geometry is not the one to open with next time, so the values stored
  // earlier are kept.
  if (isMinimized() || isMaximized() || isFullScreen()) return;
  WriteINIString(kEditSkinSection, QStringLiteral("Left"), QString::number(TwipsFromPixels(x())), SettingsFile);
  WriteINIString(kEditSkinSection, QStringLiteral("Top"), QString::number(TwipsFromPixels(y())), SettingsFile);
  WriteINIString(kEditSkinSection, QStringLiteral("Width"), QString::number(TwipsFromPixels(width())), SettingsFile);
  WriteINIString(kEditSkinSection, QStringLiteral("Height"), QString::number(TwipsFromPixels(height())), SettingsFile);
}

// exec() returns only when the dialog has closed, so the editor can live on the stack. Each call
// starts with a new one.
void ShowSkinEditor(QWidget* owner) {
  frmEditSkin editor(owner);
  editor.exec();
}
