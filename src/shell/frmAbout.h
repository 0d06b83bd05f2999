#pragma once
// The About box and the splash window: who the program is and its version.
#include <QDialog>
#include <QRect>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// Version texts from the program's version "major.minor.revision".
QString AboutVersionText(const QString& version);   // "Version 3.1", empty line, "Build: 500"
QString SplashVersionText(const QString& version);  // "Version 3.1"
QString SplashBuildText(const QString& version);    // "Build: 500"
// The About box's place over the main window (twips or pixels alike):
// centred across, its centre at a third of the main window's height.
QRect AboutBoxPlace(const QRect& mainWindow, int width, int height);

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* owner);
  QLabel* lblVersion() const { return lblVersion_; }
  // Opens the encryption pad (Ctrl on the focused icon); set by the pad's owner.
  static std::function<void()>& EncryptionPad();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QLabel* picIcon_;
  QLabel* lblVersion_;
};

// Shows the About box modally over the main window.
void ShowAbout(QWidget* owner);

class frmSplash : public QWidget {
  Q_OBJECT
 public:
  frmSplash();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QFrame* Frame1_;
};
