#pragma once
// The series editor: the columns of one TVSeries row, edited in place, and
// its two locks. A new series gets its ID from its original title at its
// first OK. The window is modal to the main window and closes after a save;
// Cancel and the close box drop every pending change (while the program ends,
// the user is asked about them first).
#include <QWidget>

#include "tvdata/SeriesEditing.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmEditSeries : public QWidget {
  Q_OBJECT
 public:
  explicit frmEditSeries(QWidget* owner = nullptr);

  // Loads the series seriesId ("" or an unknown ID: a new series). Raises DbError.
  void Form_Load(const QString& seriesId);

  // Checks, gives a new series its ID, saves row and locks, brings the main
  // window's series list up to date and closes; on a failure the window
  // stays open as it was.
  void cbOK_Click();
  void cbCancel_Click();

  const PendingSeries& row() const { return row_; }
  bool saved() const { return saved_; }
  QTreeWidget* listSeriesTable() const { return listSeriesTable_; }
  QCheckBox* checkLockTitle() const { return checkLockTitle_; }
  QCheckBox* checkLockEntireSeries() const { return checkLockEntireSeries_; }
  QPushButton* cbOK() const { return cbOK_; }
  QPushButton* cbCancel() const { return cbCancel_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FillSeriesTable();
  void valueEdited(QTreeWidgetItem* item, int column);
  void fitColumns();
  // The row, its locks or a value still being typed differ from what was loaded.
  bool changed() const;

  PendingSeries row_;
  PendingSeries loaded_;
  bool filling_ = false;
  bool saved_ = false;
  QTreeWidget* listSeriesTable_;
  QCheckBox *checkLockTitle_, *checkLockEntireSeries_;
  QPushButton *cbOK_, *cbCancel_;
};

// Shows the series editor on seriesId ("" for a new series), modal to the
// main window; nullptr when the series could not be loaded (the user was told).
frmEditSeries* OpenSeriesEditor(const QString& seriesId);
