#pragma once
// The cover window: the shown profile's front or back cover, large, in a
// sizable tool window that keeps its place and size in "Settings.ini"
// [CoverWindow]. A left click flips front and back (here and in the main
// window), a right click or Esc closes it.
#include <QWidget>

class QLabel;

class frmCover : public QWidget {
  Q_OBJECT
 public:
  explicit frmCover(QWidget* owner);
  QLabel* picCover() const { return picCover_; }
  // Loads the side ShowFrontCover names into the picture and fits it.
  void Reload();

 Q_SIGNALS:
  // A left click flipped the side: the main window's picture follows.
  void sideFlipped();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QLabel* picCover_;
};

// The window (created on first use when create is set; nullptr otherwise).
frmCover* CoverWindow(QWidget* owner, bool create);
