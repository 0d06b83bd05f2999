#pragma once
// The disc editor: the discs of one profile in a list, the selected one in
// boxes that write into it as the user types; Add and Remove change the list
// only, Save replaces the profile's discs.
#include <QDialog>
#include <vector>

#include "editors/DiscEditing.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmEditDiscs : public QDialog {
  Q_OBJECT
 public:
  frmEditDiscs(const QString& profileId, QWidget* owner);

  QTreeWidget* listDiscs() const { return listDiscs_; }
  QComboBox* comboDescription() const { return comboDescription_; }
  QComboBox* comboDescriptionB() const { return comboDescriptionB_; }
  QLineEdit* textDiscIDSideA() const { return textDiscIDSideA_; }
  QLineEdit* textLabelSideA() const { return textLabelSideA_; }
  QLineEdit* textDiscIDSideB() const { return textDiscIDSideB_; }
  QLineEdit* textLabelSideB() const { return textLabelSideB_; }
  QLineEdit* textLocation() const { return textLocation_; }
  QLineEdit* textSlot() const { return textSlot_; }
  QCheckBox* checkDL() const { return checkDL_; }
  QCheckBox* checkDLB() const { return checkDLB_; }
  QCheckBox* checkDS() const { return checkDS_; }
  QCheckBox* checkFlipper() const { return checkFlipper_; }
  QPushButton* cbAddDisc() const { return cbAddDisc_; }
  QPushButton* cbRemoveDisc() const { return cbRemoveDisc_; }
  QPushButton* cbOK() const { return cbOK_; }
  QPushButton* cbCancel() const { return cbCancel_; }
  const std::vector<DiscRow>& rows() const { return rows_; }

  void AddDisc();
  void RemoveDisc();
  // Stores the discs; false (the dialog stays) when the database refused.
  bool Save();

 protected:
  // Esc, Cancel and the close box: asks first when the discs were changed.
  void reject() override;
  // Esc in a box or text field leaves it for the list first.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void buildControls();
  void fillList();
  void refreshRow(int index);
  void select(int index);
  void ShowDisc(int index);
  void clearBoxes();
  int selected() const;
  // Applies a change to the selected row (nothing while none is selected
  // or while the boxes are being filled from a row).
  template <typename F> void edit(F change);

  QString profileId_;
  std::vector<DiscRow> rows_;
  std::vector<DiscRow> loaded_;  // the discs as they were read
  int showing_ = 0;

  QTreeWidget* listDiscs_;
  QGroupBox *frameSideA_, *FrameSideB_;
  QLabel *labelDiscIDA_, *labelLabelA_, *labelDiscIDB_, *labelLabelB_;
  QLineEdit *textDiscIDSideA_, *textLabelSideA_, *textDiscIDSideB_, *textLabelSideB_;
  QLabel *labelDescription_, *labelDescriptionB_, *labelLocation_, *labelSlot_;
  QComboBox *comboDescription_, *comboDescriptionB_;
  QLineEdit *textLocation_, *textSlot_;
  QCheckBox *checkDL_, *checkDLB_, *checkDS_, *checkFlipper_;
  QPushButton *cbAddDisc_, *cbRemoveDisc_, *cbCancel_, *cbOK_;
};

// Shows the disc editor modally on the profile's discs.
void OpenDiscEditor(const QString& profileId, QWidget* owner);
