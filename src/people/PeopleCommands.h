#pragma once
// The people commands of the main window: Edit Alias from the cast list, the
// crew list and the crew tree, the cross-links editor, the alias file export
// and import, and the removal of unneeded birth years; and the controller that
// connects them and the awards pane to the main window's frame.
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class AwardsPane;
class frmAwardBrowser;
class frmMain;
class QTreeWidget;

// The credited name and birth year of the selected row of a credit list: the
// row's tag and its first sub-item's tag (empty: 0). false without a selection.
bool SelectedCreditOfList(const QTreeWidget* list, QString& name, int& birthYear);
// The same for the crew tree: the selected node's tag "name|year"; false
// without a selection or for a node without key.
bool SelectedCreditOfTree(const QTreeWidget* tree, QString& name, int& birthYear);

// File > Export > "Alias Data...": the save dialog ("Alias", the packed type
// first), the export, then "Export to alias file completed" or why not.
void ExportAliasCommand();
// File > Import > "Alias File...": the open dialog, the import with messages,
// then "Import finished." or why not.
void ImportAliasCommand();
// Tools > "Remove unneeded birth years": asks first; only Yes opens the
// progress window and runs it.
void RemoveUnneededBirthYearsCommand();
// Edit > "Cross-Links...": shows the editor and returns when it is closed.
void EditCrossLinksCommand(QWidget* owner);

class PeopleController : public QObject {
  Q_OBJECT
 public:
  explicit PeopleController(frmMain* window);
  ~PeopleController() override;
  AwardsPane& awards() { return *awards_; }
  void EditAliasCast();
  void EditAliasCrew();
  // Tools > "Award Browser" (browse mode, owned by the main window) and
  // Edit > "Awards..." (the editor, a window of its own). While the award
  // window is open both menu items are disabled.
  void OpenAwardWindow(bool browseMode);
  frmAwardBrowser* awardWindow() const;

 protected:
  // Closing the main window first closes the award window, which may ask to
  // save; Cancel there keeps both open.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void enableAwardMenus(bool enable);

  frmMain* window_;
  std::unique_ptr<AwardsPane> awards_;
  QPointer<frmAwardBrowser> awardWindow_;
};
