#pragma once
// The SQL query window: type a statement, run it, see the result, keep
// statements under a name, save, copy and print results. The work lives in
// SQLQueryWork and the result list's model (QueryResultList); the window
// holds controls and handlers.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QModelIndex;
class QueryResultView;

class frmSQLQuery : public QWidget {
  Q_OBJECT
 public:
  explicit frmSQLQuery(QWidget* owner = nullptr);

  void ListTables();
  void SendQuery();
  void UpdateQueryList();
  // A double click on a saved query: runs it, one that writes after a question naming it.
  void RunSavedQuery(const QString& name);
  void SaveQuery();
  void LoadQuery(const QString& name);
  void DeleteSelectedQuery();
  void SaveResult();
  void PrintResult();
  // Copies the result list to the clipboard: in a form the user chooses
  // (asked for a list of two or more columns), or as XML.
  void CopyResult(bool asXml);
  void ResultClicked(const QModelIndex& index);

  QPlainTextEdit* textQuery() const { return textQuery_; }
  QPlainTextEdit* textError() const { return textError_; }
  QListWidget* listQueries() const { return listQueries_; }
  QueryResultView* listQueryResult() const { return result_; }
  QString baseCaption() const { return baseCaption_; }
  // Called when the window closes (the main window releases its toolbar button).
  std::function<void()> onClosed;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // Marks a handler of the window that may let events through (a long job):
  // a close meanwhile waits until it has returned.
  class Busy {
   public:
    explicit Busy(frmSQLQuery* w) : w_(w) { ++w_->busy_; }
    ~Busy() { --w_->busy_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    frmSQLQuery* w_;
  };
  void SortByColumn(int column);
  void SizeColumns();
  // An empty list under the window's own caption, and the message.
  void ShowNoResult(const QString& message);

  QString baseCaption_;
  QLabel* labelQueries_;
  QListWidget* listQueries_;
  QLabel* labelQuery_;
  QPlainTextEdit* textQuery_;
  QPlainTextEdit* textError_;
  QPushButton *cbSendQuery_, *cbSave_, *cbListTables_, *cbSaveResult_, *cbCreateFilter_;
  QueryResultView* result_;
  QMenu* context_;
  int sortOrder_ = 0;
  int busy_ = 0;
  bool closeWaits_ = false;
};

// The one query window: created on demand (owned by the main window), nullptr
// while closed when create is false.
frmSQLQuery* SQLQueryWindow(bool create = true);
// The print dialog behind Prompts::choosePrinter on a real display.
void InstallPrinterDialog();
