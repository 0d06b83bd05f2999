#pragma once
// "Edit Cross-Links": the persons of the table Alias (common name and birth
// year) and the aliases of the selected one, with the commands that change
// them. The work lives in CrossLinkCommands; this window holds the controls.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmCrossLinks : public QDialog {
  Q_OBJECT
 public:
  explicit frmCrossLinks(QWidget* owner = nullptr);

  QTreeWidget* listCommonNames() const { return listCommonNames_; }
  QListWidget* listAlias() const { return listAlias_; }
  QLabel* labelAliasNames() const { return labelAliasNames_; }

  // Fills the alias list with the aliases of one person.
  void GetAliases(const QString& commonName, int birthYear);
  // Removes the alias of the selected person after a question.
  void RemoveAliasFromList(const QString& aliasName);
  // The commands of the buttons and of the Delete key in the person list.
  void AddAlias();
  void AddCommonName();
  void SetAliasAsCommon();
  void ChangeBirthYear();
  void DeleteAllEntries();
  void AdjustAwardData();
  void RemovePerson();
  // Selects the person entry and lists its aliases (as a click does).
  void SelectPerson(QTreeWidgetItem* item);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void loadPersons();
  QTreeWidgetItem* selected() const;
  static int yearOf(const QTreeWidgetItem* item);

  QLabel* labelCommonNames_;
  QLabel* labelAliasNames_;
  QTreeWidget* listCommonNames_;
  QListWidget* listAlias_;
  QPushButton *cbAddAlias_, *cbRemoveAlias_, *cbSetAsCommon_, *cbAddCommonName_, *cbChangeYear_, *cbClearAlias_,
      *cbAdjustAwardData_, *cbExit_;
};
