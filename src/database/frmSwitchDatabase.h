#pragma once
// The database chooser: lists the collection databases of one folder and lets
// the user open, create, compact, delete, rename or re-own one, or choose
// another folder. While it is shown no database is open; when it closes it
// makes open again the database it has been told to keep (ReopenPath).
#include <QDialog>

class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmSwitchDatabase : public QDialog {
  Q_OBJECT
 public:
  // Closes the open database (to be reopened when the window closes) and lists
  // the databases of DatabaseFolder. The caller shows the window (modeless;
  // the other windows are blocked while it is shown).
  explicit frmSwitchDatabase(QWidget* owner = nullptr);

  void ListDatabases();
  // The database made open when the window closes ("" for none).
  QString reopenPath() const { return ReopenPath; }
  // The full path of an entry's database file.
  QString databasePath(const QString& entryText) const;

  // The controls' handlers (also run by tests).
  void cbOK_Click();
  void OpenSelectedDatabase();
  void cbCancel_Click();
  void cbExit_Click();
  void cbNew_Click();
  void cbDeleteDatabase_Click();
  void cbCompactDb_Click();
  void cbSelectPath_Click();
  void textDatabasePath_Enter();
  void mRenameDatabase_Click();
  void mChangeDBOwner_Click();
  void CopyListToClipboard();

 signals:
  // Exit, or Cancel during the start-up: the program is to end.
  void programExitRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidgetItem* selectedEntry() const;
  QTreeWidgetItem* addEntry(const QString& file);
  void requestExit();
  bool unload();

  QString ReopenPath;
  QLineEdit* textDatabasePath = nullptr;
  QPushButton* cbSelectPath = nullptr;
  QTreeWidget* listdb = nullptr;
  QPushButton* cbOK = nullptr;
  QPushButton* cbCancel = nullptr;
  QPushButton* cbNew = nullptr;
  QPushButton* cbDeleteDatabase = nullptr;
  QPushButton* cbCompactDb = nullptr;
  QPushButton* cbExit = nullptr;
  QMenu* mListContext = nullptr;
  QAction* mRenameDatabase = nullptr;
  QAction* mChangeDBOwner = nullptr;
};
