#pragma once
// The progress window of long operations: a bar with a counter, optionally a
// tree of steps and sub-steps that are ticked as they finish. Closing it (its
// Close button, Esc or the close box) sets ProgressAborted; the operation
// stops at its next item.
#include <QDialog>
#include <QElapsedTimer>
#include <QSet>

#include "core/Progress.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmProgress : public QDialog, public ProgressReporter {
  Q_OBJECT
 public:
  explicit frmProgress(QWidget* owner = nullptr);
  ~frmProgress() override;

  // Loads the window (bar only, ProgressAborted False), titles it, shows it
  // modeless and installs it as the program's progress reporter.
  void Show(const QString& caption, bool details) override;
  void SetCaption(const QString& caption) override;
  void ShowDetails(bool show);
  void AddInfo(const QString& text, const QString& key = QString()) override;
  void AddSubInfo(const QString& text) override;
  void ItemDone() override;
  void ItemFailed() override;
  void SubItemDone() override;
  void SetMax(int max) override;
  void SetValue(int value) override;
  int Value() const override;
  void SetLabel(const QString& text) override;
  void Pump() override;
  void UnloadForm() override;
  void Close() override { close(); }
  bool IsVisible() const override { return isVisible(); }

  bool DetailsShown() const { return detailsShown_; }
  QProgressBar* progress() const { return progress_; }
  QLabel* labelProgress() const { return labelProgress_; }
  QTreeWidget* treeDetails() const { return treeDetails_; }
  QCheckBox* chkCloseWhenFinished() const { return chkClose_; }
  QPushButton* cbClose() const { return cbClose_; }
  // The key of a step node ("" for sub-steps).
  static QString NodeKey(const QTreeWidgetItem* node);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;  // Esc

 private:
  QString NewNodeKey();
  bool keyInUse(const QString& key) const;
  void finishClose();
  void holdWhileATestAsks();

  QLabel* labelProgress_;
  QProgressBar* progress_;
  QTreeWidget* treeDetails_;
  QCheckBox* chkClose_;
  QPushButton* cbClose_;
  bool detailsShown_ = false;
  int keyCounter_ = 0;
  QTreeWidgetItem* currentStep_ = nullptr;
  QTreeWidgetItem* currentSubStep_ = nullptr;
  QElapsedTimer sincePump_;
  bool holdAsked_ = false;  // whether the step the window shows was looked up for a test's hold
  QSet<QString> usedKeys_;
};
