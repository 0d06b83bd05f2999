#pragma once
// The generic record editor: the records of a caller's query as a list of
// their first fields, the current record's fields as Name/Value rows edited in
// place (a memo in a multi-line box, an info name or type through the combo
// input), Add and Remove. Every change is written at once; additional infos
// that changed are audited once when the window closes.
#include <QDialog>
#include <optional>

#include "editors/MultiUseRecords.h"

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmEditMultiUse : public QDialog {
  Q_OBJECT
 public:
  // query: the records (values bound in order); recordId: the profile or
  // episode whose additional infos are edited ("" for the lookup tables),
  // audited as an episode when isEpisode; caption: the translated window
  // caption, which also selects the additional-info mode. Raises DbError when
  // the query cannot be opened.
  frmEditMultiUse(const QString& query, const DbParams& values, const QString& recordId, const QString& caption,
                  bool isEpisode, QWidget* owner);
  ~frmEditMultiUse() override;

  QTreeWidget* listAll() const { return listAll_; }
  QTreeWidget* listCurrent() const { return listCurrent_; }
  QPlainTextEdit* textMultiLine() const { return textMultiLine_; }
  QPushButton* cbAdd() const { return cbAdd_; }
  QPushButton* cbRemove() const { return cbRemove_; }
  QPushButton* cbExit() const { return cbExit_; }
  QPushButton* cbOKMultiLine() const { return cbOKMultiLine_; }
  QPushButton* cbCancelMultiLine() const { return cbCancelMultiLine_; }
  const MultiUseRecords& records() const { return records_; }
  bool additionalInfoMode() const { return infoMode_; }
  bool isChanged() const { return changed_; }

  void Add();
  void Remove();
  // Starts editing the Value of the listCurrent row (as a click in its Value cell does).
  void EditField(QTreeWidgetItem* row);
  // The record shown, -1 for none.
  int currentPosition() const { return current_; }

 protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void FillRecordList();
  void GotoRecord(int position);
  void ShowRecord();
  void SetMultiLineMode(bool on);
  void openMultiLine(const QString& text);
  void closeMultiLine(bool apply);
  // The in-place edit of a row's value ended with typed.
  void takeEdit(QTreeWidgetItem* row, const QString& typed);
  friend class MultiUseValueDelegate;
  QTreeWidgetItem* listAllItemOf(int position) const;
  // The row of listCurrent that shows the field, or nullptr.
  QTreeWidgetItem* fieldRow(int field) const;
  // A value typed in a cell or the multi-line box that is not stored yet.
  bool hasPendingEdit() const;
  // Reports a refused write and says whether one happened.
  void sayFailed(const char* handler, const DbError& e);

  MultiUseRecords records_;
  QString recordId_;
  bool isEpisode_ = false;
  bool infoMode_ = false;
  bool changed_ = false;
  bool finished_ = false;
  bool editRefused_ = false;  // the last typed value was refused
  int current_ = -1;
  int filling_ = 0;
  int multiLineField_ = -1;
  bool columnsSized_ = false;
  std::optional<QString> retyping_;  // a refused text for the edit that opens again

  QTreeWidget *listAll_, *listCurrent_;
  QPlainTextEdit* textMultiLine_;
  QPushButton *cbAdd_, *cbRemove_, *cbExit_, *cbOKMultiLine_, *cbCancelMultiLine_;
};

// Opens the editor modally on the records of query (see frmEditMultiUse);
// a query that cannot be opened is reported, and nothing opens.
void ShowMultiUseEditor(const QString& query, const DbParams& values, const QString& recordId,
                        const QString& caption, bool isEpisode, QWidget* owner);
