#pragma once
// The TV data window: one select-and-run window for six File-menu commands
// (see TVDataMode). It lists series, pool files or profiles with check
// boxes, pre-ticked by what changed; the user adjusts the ticks and starts
// the run or cancels. While it is open the main window is disabled; closing
// it, whichever way, enables the main window again.
#include <QWidget>
#include <optional>

#include "core/XMLBasic.h"
#include "tvdata/DataPool.h"
#include "tvdata/TVDataRun.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmUpdateTVData : public QWidget {
  Q_OBJECT
 public:
  // Item data of listSeries beside the text columns.
  static constexpr int TagRole = Qt::UserRole;
  static constexpr int KeyRole = Qt::UserRole + 1;

  explicit frmUpdateTVData(QWidget* owner = nullptr);
  ~frmUpdateTVData() override;

  // Set before Form_Load.
  void SetMode(int mode) { Mode = mode; }
  // Fills the window for its mode (modes 1 and 3 from the online pool, 2 from
  // a chosen file, 4 to 6 from the open database). Loading waits for the pool
  // or the user; a window closed meanwhile ends the loading quietly
  // (closedWhileLoading) and, deleted on close, may be gone on return.
  void Form_Load();

  // The run of the ticked items (the button "Update", "Import" or "Export"):
  // the work of the mode (TVDataRun), then, once the progress window is gone,
  // the window closes. A refused run (two language files) and a cancelled
  // save dialog of mode 4 leave it open.
  void cbUpdate_Click();
  // The rows of listSeries as the run reads them, in list order.
  std::vector<TVRunItem> RunItems() const;
  void cbCheckAll_Click();
  void cbUncheckAll_Click();
  void cbClearTVSeries_Click();
  // "Error connecting to or downloading from" the url, under title.
  void ErrorConnecting(const QString& title, const QString& url);
  // The window was closed while Form_Load filled it: the loading ended
  // quietly, and the window is not to be shown.
  bool closedWhileLoading() const { return closedWhileLoading_; }

  QTreeWidget* listSeries() const { return listSeries_; }
  QLabel* labelInfo() const { return labelInfo_; }
  QCheckBox* chkIncludeAllInfo() const { return chkIncludeAllInfo_; }
  QPushButton* cbClearTVSeries() const { return cbClearTVSeries_; }
  QPushButton* cbUpdate() const { return cbUpdate_; }
  QPushButton* cbCancel() const { return cbCancel_; }
  QPushButton* cbCheckAll() const { return cbCheckAll_; }
  QPushButton* cbUncheckAll() const { return cbUncheckAll_; }

  // What the run reads.
  int mode() const { return Mode; }
  // The loaded TV series collection file (mode 2), or a downloaded series file (mode 1).
  std::optional<XmlDocument> SeriesDocument;
  QString TVUpdateURL;    // the TV pool's base folder, with "/"
  QString DataUpdateURL;  // the data pool's base folder, with "/"
  QString ServerURL;      // the server folder chosen at load
  qint64 Revision = 0;    // the stored revision while loading, the list's afterwards

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // The list of the mode and what goes with it; raises what the database raises.
  void loadList();
  void setColumns(const QString& first, const QString& second);
  void addItems(const std::vector<TVDataItem>& items);
  void setAllTicks(bool ticked);
  void listSeries_ItemCheck(QTreeWidgetItem* item);
  void fitColumns();
  // Enables the main window again (once).
  void Form_Unload();
  // The work of the mode; false when the window stays open.
  bool runMode(const std::vector<TVRunItem>& items);
  // The mode's file, asked with the window waiting; "" after Cancel or when
  // the window was closed meanwhile.
  QString chooseRunFile();

  int Mode = 0;
  bool settingTicks_ = false;  // the program sets ticks: no check event
  bool unloaded_ = false;
  bool running_ = false;  // a run (or its final wait) is under way
  bool loading_ = false;  // Form_Load is filling the list
  bool closedWhileLoading_ = false;

  QTreeWidget* listSeries_;
  QLabel* labelInfo_;
  QCheckBox* chkIncludeAllInfo_;
  QPushButton *cbCheckAll_, *cbUncheckAll_, *cbClearTVSeries_, *cbUpdate_, *cbCancel_;
};
