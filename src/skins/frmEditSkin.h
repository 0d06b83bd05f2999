#pragma once
// The skin editor "Edit Skin": lists the skins, edits the text of one with
// its colours and the tag under the caret, manages its image files, previews
// the unsaved text on the record the main window shows, and inserts tags and
// attributes from the catalogue. Modal; it writes skin and image files only.
#include <QDialog>
#include <QPlainTextEdit>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class SkinWebView;

// The skin text box: no line wrap (a block is a line), and a signal after
// every key or mouse release, when the caret may have moved.
class SkinTextBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit SkinTextBox(QWidget* parent = nullptr);
  // The text as the file holds it, line breaks as "\n"; positions match the
  // caret's.
  QString skinText() const;

 Q_SIGNALS:
  void caretReleased();

 protected:
  void keyReleaseEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class frmEditSkin : public QDialog {
  Q_OBJECT
 public:
  explicit frmEditSkin(QWidget* owner = nullptr);
  ~frmEditSkin() override;

  // The pages of tabSkin and TabTags, counted from 1.
  enum SkinPage { EditPage = 1, PreviewPage = 2 };
  enum TagPage { SkinTagsPage = 1, AttributesPage = 2 };

  QTreeWidget* ListSkins() const { return listSkins_; }
  QPushButton* cbNew() const { return cbNew_; }
  QPushButton* cbRemove() const { return cbRemove_; }
  QPushButton* cbSave() const { return cbSave_; }
  QPushButton* cbCancel() const { return cbCancel_; }
  QPushButton* cbAddImage() const { return cbAddImage_; }
  QPushButton* cbRemoveImage() const { return cbRemoveImage_; }
  QLabel* labelLinePos() const { return labelLinePos_; }
  QTabWidget* tabSkin() const { return tabSkin_; }
  SkinTextBox* textSkin() const { return textSkin_; }
  // The preview's browser, made when the preview is first shown.
  SkinWebView* WebSkin() const { return webSkin_; }
  QListWidget* listImages() const { return listImages_; }
  QTabBar* TabTags() const { return tabTags_; }
  QTreeWidget* listTags() const { return listTags_; }

  bool TextChanged() const { return textChanged_; }
  QString CurrentSkinFolder() const { return currentSkinFolder_; }
  QString CurrentTagName() const { return currentTagName_; }
  int AttributeInsertPos() const { return attributeInsertPos_; }

 public Q_SLOTS:
  void reject() override;

 private:
  void build();
  void listSkins();
  void selectSkinEntry(const QString& folder);
  QTreeWidgetItem* selectedSkin() const;
  void LoadSkin(QTreeWidgetItem* item);
  bool SaveSkin();
  bool AskSaveChanges();
  void PreviewSkin(int page);
  void NewSkin();
  void RemoveSkin();
  void AddImage();
  void RemoveImage();
  void InsertImage(QListWidgetItem* item);
  void ShowImages(const QString& folder);
  void RefreshImages();
  void setSkinText(const QString& text);
  void HighlightSkinText();
  void ShowTagList(int page);
  void SelectTagPage(int page);
  void ListSkinTags();
  void ListTagAttributes();
  void InsertSelectedTag();
  void ShowCaretTagContext();
  void storePosition();

  QTreeWidget* listSkins_ = nullptr;
  QPushButton *cbNew_ = nullptr, *cbRemove_ = nullptr, *cbSave_ = nullptr, *cbCancel_ = nullptr;
  QPushButton *cbAddImage_ = nullptr, *cbRemoveImage_ = nullptr;
  QLabel* labelLinePos_ = nullptr;
  QTabWidget* tabSkin_ = nullptr;
  SkinTextBox* textSkin_ = nullptr;
  QWidget* previewPage_ = nullptr;
  SkinWebView* webSkin_ = nullptr;
  QListWidget* listImages_ = nullptr;
  QTabBar* tabTags_ = nullptr;
  QTreeWidget* listTags_ = nullptr;

  bool textChanged_ = false;
  QString currentSkinFolder_;
  QString imagesFolder_;
  QString lineBreak_ = QStringLiteral("\r\n");  // of the loaded file, used again when saving
  QString currentTagName_;
  int attributeInsertPos_ = 0;
};

// Edit > "Skins...": the skin editor, modal, owned by owner.
void ShowSkinEditor(QWidget* owner);
