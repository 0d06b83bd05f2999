#pragma once
// The credit editor: the cast or the crew of one profile or episode as a list
// of credits and dividers, edited in place and stored on "Save". The window is
// modeless; while it is open its opener (the main window or the profile
// editor) is disabled. The editor is a window of its own, not a child of its
// opener, so that it and its list window stay usable while the opener is.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "editors/CastCrewEditing.h"

class QCheckBox;
class frmListView;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmEditCastCrew : public QWidget {
  Q_OBJECT
 public:
  // The record (id, isEpisode) and the kind of credits; opener nullptr (or
  // the main window) when the main window opens it: the main window's
  // database menus are switched off while it is open and its credit lists
  // are refreshed after a save. Any other opener is only disabled and enabled.
  frmEditCastCrew(const QString& id, bool isEpisode, bool isCast, QWidget* opener = nullptr);
  ~frmEditCastCrew() override;

  // Loads the rows, shows the window and blocks the opener.
  void Open();

  // A credit after the selected row (the list window's "Existing Entries").
  void AddCreditToList(const QString& name, const QString& role);

  const QString& recordId() const { return id_; }
  bool isEpisode() const { return isEpisode_; }
  bool isCast() const { return isCast_; }
  bool saved() const { return saved_; }
  const CreditList& credits() const { return list_; }

  // The controls, for their users and tests.
  QTreeWidget* listCredits() const { return listCredits_; }
  QLineEdit* textName() const { return textName_; }
  QComboBox* comboRole() const { return comboRole_; }
  QLineEdit* textBirthYear() const { return textBirthYear_; }
  QCheckBox* checkIsUncredited() const { return checkIsUncredited_; }
  QCheckBox* checkIsVoice() const { return checkIsVoice_; }
  QCheckBox* checkIsRegular() const { return checkIsRegular_; }
  QCheckBox* checkCreditOnly() const { return checkCreditOnly_; }
  QListWidget* listchars() const { return listchars_; }
  QPushButton* cbAdd() const { return cbAdd_; }
  QPushButton* cbRemove() const { return cbRemove_; }
  QPushButton* cbAddDevider() const { return cbAddDevider_; }
  QPushButton* cbMoveUp() const { return cbMoveUp_; }
  QPushButton* cbMoveDown() const { return cbMoveDown_; }
  QPushButton* cbPreviousCredits() const { return cbPreviousCredits_; }
  QPushButton* cbOK() const { return cbOK_; }
  QPushButton* cbCancel() const { return cbCancel_; }
  QMenu* mListContext() const { return mListContext_; }
  QAction* mRemoveAll() const { return mRemoveAll_; }

 signals:
  // After the window closed (saved: the rows were stored).
  void closed(bool saved);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildControls();
  void setColumnWidths();
  CreditRow newCreditRow() const;

  void AddNewCredit();
  void AddDivider();
  void RemoveCredit();
  void RemoveAll();
  void MoveCreditUp();
  void MoveCreditDown();
  void ShowCredit(int index);
  void EnterPressed();
  void InsertSpecialCharacter(const QString& ch);
  void ListSeriesCredits();
  void Save();
  void Escape();

  void fillRoles(const QStringList& roles);
  // Rebuilds the shown list from the rows and selects the selected row.
  void refreshList();
  void refreshRow(int index);
  void selectShown(int index, bool show);
  void focusName();

  QString id_;
  bool isEpisode_;
  bool isCast_;
  QPointer<QWidget> opener_;
  // The editor's own list of the credits already used in the series: the
  // shared list window may be showing something else (the loans due).
  QPointer<frmListView> entries_;
  bool fromMainWindow_;
  bool saved_ = false;
  bool opened_ = false;
  bool finished_ = false;
  std::vector<CreditRow> loaded_;  // the credits as they were read
  bool roleBoxFocus_ = false;  // the role box had the focus last (not the name or birth year)
  int showing_ = 0;            // > 0 while boxes are filled from a row or the list is rebuilt
  CreditList list_;

  QTreeWidget* listCredits_;
  QLabel* labelName_;
  QLineEdit* textName_;
  QLabel* labelRole_;
  QComboBox* comboRole_;
  QLabel* labelBirthYear_;
  QLineEdit* textBirthYear_;
  QCheckBox* checkIsUncredited_;
  QCheckBox* checkIsVoice_;
  QCheckBox* checkIsRegular_;
  QCheckBox* checkCreditOnly_;
  QListWidget* listchars_;
  QGroupBox* frameAddRemove_;
  QPushButton* cbAdd_;
  QPushButton* cbRemove_;
  QPushButton* cbAddDevider_;
  QGroupBox* framePosition_;
  QPushButton* cbMoveUp_;
  QPushButton* cbMoveDown_;
  QPushButton* cbPreviousCredits_;
  QPushButton* cbOK_;
  QPushButton* cbCancel_;
  QMenu* mListContext_;
  QAction* mRemoveAll_;
};

// The open credit editor, nullptr while none is open.
frmEditCastCrew* CastCrewEditorWindow();
// Opens the credit editor on a record (see frmEditCastCrew); an editor that
// is open already is raised instead. Returns the window.
frmEditCastCrew* OpenCastCrewEditor(const QString& id, bool isEpisode, bool isCast, QWidget* opener = nullptr);
