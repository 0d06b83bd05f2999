#pragma once
// The settings dialog of the open database: six frames of check boxes, the
// loan period, the list font, the image folders and the collection types
// listed under "Owned". OK stores through StoreSettings; Cancel stores nothing
// (while the program ends, changed values are asked about first).
#include <QDialog>
#include <QHash>

#include "browser/SettingsWork.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class frmMain;

class frmSettings : public QDialog {
  Q_OBJECT
 public:
  explicit frmSettings(frmMain* w);

  QCheckBox* check(const char* name) const { return checks_.value(QString::fromLatin1(name)); }
  QLineEdit* textLoanPeriod() const { return loan_; }
  QComboBox* comboFont() const { return font_; }
  QLineEdit* textFontSize() const { return size_; }
  QLineEdit* textHeadshotFolder() const { return headshots_; }
  QLineEdit* textCoverPath() const { return covers_; }
  QListWidget* listIncludeInOwned() const { return owned_; }
  QPushButton* cbOK() const { return ok_; }
  QPushButton* cbCancel() const { return cancel_; }
  QPushButton* cbSetHeadshotPath() const { return setHeadshots_; }
  QPushButton* cbSetCoverPath() const { return setCovers_; }

  // The values as the controls show them.
  SettingsValues values() const;
  void OK();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void keepDependentInStep();

  frmMain* w_;
  QHash<QString, QCheckBox*> checks_;
  QStringList ownedTypes_;  // untranslated, in list order
  QLineEdit *loan_, *size_, *headshots_, *covers_;
  QComboBox* font_;
  QListWidget* owned_;
  QPushButton *ok_, *cancel_, *setHeadshots_, *setCovers_;
  SettingsValues opened_;  // the values as the dialog opened
};

// Tools "Settings...": the dialog modally over the main window.
void ShowSettings(frmMain* w);
