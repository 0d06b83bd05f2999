#pragma once
// The box-set editor: the profiles that may still be assigned beside the box
// set's children; Assign and Remove (or a double click) move a profile
// across, a profile that holds the box set is refused, and Save replaces the
// box set's rows.
#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmEditBoxSet : public QDialog {
  Q_OBJECT
 public:
  // boxSetId: the edited box-set profile; colType: limits the profiles offered ("" none).
  frmEditBoxSet(const QString& boxSetId, const QString& colType, QWidget* owner);

  QTreeWidget* listProfiles() const { return listProfiles_; }
  QTreeWidget* listChilds() const { return listChilds_; }
  QPushButton* cbAssignChild() const { return cbAssignChild_; }
  QPushButton* cbRemoveChild() const { return cbRemoveChild_; }
  QPushButton* cbOK() const { return cbOK_; }
  QPushButton* cbCancel() const { return cbCancel_; }

  void AssignSelected();
  void RemoveSelected();
  // Stores the children; false (the dialog stays) when the database refused.
  bool Save();

 protected:
  // Esc, Cancel and the close box: asks first when the children were changed.
  void reject() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void moveRow(QTreeWidget* from, QTreeWidget* to, QTreeWidgetItem* row);
  void colour();
  void setColumnWidths();
  QStringList childIds() const;

  QString boxSetId_;
  QString colType_;
  QStringList loaded_;  // the children as they were read
  QTreeWidget *listProfiles_, *listChilds_;
  QPushButton *cbAssignChild_, *cbRemoveChild_, *cbOK_, *cbCancel_;
};

// Shows the box-set editor modally on boxSetId.
void OpenBoxSetEditor(const QString& boxSetId, const QString& colType, QWidget* owner);
