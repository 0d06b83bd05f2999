#pragma once
// The profile editor: one profile or one episode with every field in a table
// that edits its values in place, in a combo of the values already used or in
// a multi-line box, beside the record's audio tracks, subtitles, genres,
// features, studios, regions, locks, video format, price and purchase. The
// window shows and edits; the record comes from LoadProfileEditorData and is
// held in an EditedRow until the save writes it.
#include <QPointer>
#include <QWidget>

#include "core/MainWindowHooks.h"
#include "editors/EditedRow.h"
#include "editors/ProfileEditorLoad.h"
#include "editors/ProfileEditorSave.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The controls by their names; each widget carries its name as objectName.
struct EditProfileControls {
  QTreeWidget* listProfileTable = nullptr;
  QComboBox* comboProfileValue = nullptr;
  QPlainTextEdit* textMultiLineEdit = nullptr;
  QPushButton *cbOKMultiLine = nullptr, *cbCancelMultiLine = nullptr;
  QGroupBox *frameAudio = nullptr, *frameSubtitles = nullptr, *frameGenres = nullptr, *frameFeatures = nullptr,
            *frameStudios = nullptr, *frameRegions = nullptr, *frameLocks = nullptr, *frameVideo = nullptr,
            *frameSRP = nullptr, *framePurchaseInfo = nullptr, *frameCredits = nullptr;
  QTreeWidget* listAudio = nullptr;
  QListWidget* listSubtitles = nullptr;
  QComboBox* comboSubtitles = nullptr;
  QPushButton *cbAddSubtitle = nullptr, *cbRemoveSubtitle = nullptr;
  QListWidget* listGenres = nullptr;
  QComboBox* comboGenres = nullptr;
  QPushButton *cbAddGenre = nullptr, *cbRemoveGenre = nullptr;
  QListWidget* listFeatures = nullptr;
  QComboBox* comboFeatures = nullptr;
  QPushButton *cbAddFeature = nullptr, *cbRemoveFeature = nullptr;
  QTreeWidget* listStudios = nullptr;
  QLabel *labelStudioName = nullptr, *labelStudioType = nullptr;
  QComboBox *comboStudios = nullptr, *comboStudioType = nullptr;
  QPushButton *cbAddStudio = nullptr, *cbRemoveStudio = nullptr;
  QListWidget* listRegions = nullptr;
  QListWidget* listLocks = nullptr;
  QCheckBox *cPanScan = nullptr, *cFullFrame = nullptr, *cWidescreen = nullptr, *cAnamorph = nullptr;
  QLabel *labelRatio = nullptr, *labelTo1 = nullptr;
  QComboBox* comboRatio = nullptr;
  QRadioButton *oNTSC = nullptr, *oPAL = nullptr, *oHDDetail = nullptr;
  QComboBox* comboHDDetails = nullptr;
  QLineEdit* textSRP = nullptr;
  QComboBox* comboSRP = nullptr;
  QLineEdit *textPrice = nullptr, *textPurchaseDate = nullptr;
  QComboBox *comboPriceCur = nullptr, *comboPurchaseType = nullptr, *comboPurchasePlace = nullptr;
  QLabel *labelPurchaseDate = nullptr, *labelPurchaseType = nullptr, *labelPurchasePlace = nullptr;
  QPushButton *cbEditCurrencies = nullptr, *cbEditBoxSet = nullptr, *cbEditDiscs = nullptr,
              *cbAssignEpisodes = nullptr, *cbEditAddInfo = nullptr;
  QPushButton *cbPasteCastCrew = nullptr, *cbCopyCast = nullptr, *cbCopyCrew = nullptr, *cbEditCast = nullptr,
              *cbEditCrew = nullptr;
  QPushButton *cbAddFrontCover = nullptr, *cbAddBackCover = nullptr, *cbAddSpine = nullptr;
  QPushButton *cbCancel = nullptr, *cbOK = nullptr;
};

class frmEditProfile : public QWidget {
  Q_OBJECT
 public:
  // id: the ProfileID, or the EpisodeID ("" for a new episode); facts: the
  // main window's selection when the command opened the editor.
  frmEditProfile(QWidget* owner, const QString& id, bool isEpisode, const ProfileEditorFacts& facts);
  ~frmEditProfile() override;

  const EditProfileControls& ui() const { return c_; }
  const QString& ProfileID() const { return id_; }
  bool IsEpisode() const { return isEpisode_; }
  bool IsNewRecord() const { return isNew_; }
  // The edited row with every accepted edit.
  EditedRow& Row() { return row_; }
  // True once the fill has finished (Save may then be enabled).
  bool IsFilled() const { return filled_; }

  // Reads the record and fills every control; Save is enabled at its end.
  void Fill();
  // Lists the edited row in the field table.
  void FillProfileTable();
  // Starts editing the field of the selected row.
  void EditProfileValue();
  void ShowValueCombo(const QString& fieldName, const QString& value);
  void ApplyValueCombo(bool apply);
  // The field a row of the field table shows.
  static QString FieldOfRow(const QTreeWidgetItem* row);

  // ---- lists, covers, clipboard, sub-editors, Save and Cancel ----
  // The record's own lists and controls as the save takes them.
  ProfileEditorValues CurrentValues() const;
  // Stores the record and closes the window; false (the window and the
  // edited row stay for another Save) when nothing was stored.
  bool Save();
  // True when the window holds an edit that Save has not stored: a changed
  // field, list or control, or text typed into an open field editor.
  bool HasUnsavedChanges() const;
  // Copies a chosen image to the record's front (0), back (1) or spine (2) image.
  void AddCover(int kind);
  // Replaces the record's cast or crew by the list on the clipboard.
  void PasteCastCrew();

 signals:
  // Save was pressed (after any open combo edit was written).
  void saveRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Every way of closing but Save is Cancel.
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QObject* tableViewport_ = nullptr;  // listProfileTable's viewport, compared only
  friend class ProfileValueDelegate;
  void buildControls();
  void translateCaptions();
  // Takes the text of an in-place edit; false leaves the field as it was.
  bool takeLabelEdit(QTreeWidgetItem* row, const QString& text);
  void showRowValue(const QString& field);
  void openMultiLine(const QString& field);
  void closeMultiLine(bool apply);
  void sayTooLong(const QString& field);
  void sayInvalid(const QString& field, const QString& text);
  // Names a refused value of field (too long or not of the column's kind) once
  // the event loop is back, then hands the field's row to reopen, which makes
  // it current and opens its editor again with the typed text.
  void sayRefusedAndReopen(const QString& field, const QString& text, EditedRow::SetResult r,
                           const std::function<void(QTreeWidget*, QTreeWidgetItem*)>& reopen);
  void fillControls(const ProfileEditorData& d);
  void focusChanged(QWidget* old, QWidget* now);
  // ---- lists, covers, clipboard, sub-editors (frmEditProfileCommands.cpp) ----
  void connectCommands();
  void addListEntry(QComboBox* box, QListWidget* list);
  QTreeWidgetItem* selectedStudio() const;
  void addStudioToList();
  // Moves the selected studio row one place up or down.
  void moveStudio(bool up);
  void refillCurrencies();
  void copyCredits(bool cast);
  // Save without closing the window: true once the record is stored.
  bool storeRecord();
  // Esc: leaves the field being edited, or closes the window (asking first
  // about unsaved changes).
  void escape();

  EditProfileControls c_;
  QString id_;
  bool isEpisode_ = false;
  ProfileEditorFacts facts_;
  EditedRow row_;
  bool isNew_ = false;
  bool filled_ = false;
  bool closing_ = false;
  bool openingPopup_ = false;
  QString comboField_;      // the field of the open value combo, "" while none is open
  QString multiLineField_;  // the field of the open multi-line box
  QString retypeField_, retypeText_;  // a refused in-place text, put back into the reopened editor
  bool saved_ = false;      // Save stored the record: closing removes nothing
  bool saving_ = false;     // Save is running: a second press does nothing
  std::vector<QVariant> loadedRow_;    // the edited row as the fill left it
  ProfileEditorValues loadedValues_;   // the lists and controls as the fill left them
  bool cleanedUp_ = false;  // a new profile's rows are removed once
  int studioShowing_ = 0;   // > 0 while the window fills the studio boxes
  int regionRule_ = 0;      // > 0 while the region rule clears entries
};
