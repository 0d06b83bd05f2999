#pragma once
// The drop box: a small window above all others that takes an image address
// dragged from a browser or an image file from the file manager, asks for
// the person's name and stores the image in the headshot import wizard's
// source folder under that person's common name.
#include <QWidget>

class QLabel;
class QMimeData;

class frmDropBox : public QWidget {
  Q_OBJECT
 public:
  explicit frmDropBox(QWidget* owner = nullptr);
  // 0: a headshot image for the wizard (the only kind); others drop nothing.
  void setDropType(int type) { dropType_ = type; }
  // Handles what a drop carries (asks, stores, refreshes the wizard's list).
  void DropData(const QMimeData* data);
  QLabel* labelDropHere() const { return label_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void handleDrop(const QString& source);
  int dropType_ = 0;
  bool busy_ = false;
  QLabel* label_;
};
