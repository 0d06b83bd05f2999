/*
 * Shows a cover picture in a tool window whose one label fills it. The constructor restores size
 * and place from the settings and closeEvent writes them back, in twips both ways. Each resize
 * reloads the picture, and clicks on the label reach the window through its event filter. The side
 * shown is the global ShowFrontCover, shared with the main window, which sideFlipped tells of a
 * change.
 */
#include "display/frmCover.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/Translate.h"
#include "shell/Twips.h"

namespace {
const QString kCoverSection = QStringLiteral("CoverWindow");

}  // namespace

frmCover::frmCover(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName(QStringLiteral("frmCover"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Cover"));
  picCover_ = new QLabel(this);
  picCover_->setObjectName(QStringLiteral("picCover"));
  picCover_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picCover_->installEventFilter(this);
  // The defaults are twips too: at 15 to the pixel (96 dpi), 8000 by 10500 is about 533 by 700
  // pixels.
  const int h = GetINIInt(kCoverSection, QStringLiteral("Height"), 10500, SettingsFile);
  const int w = GetINIInt(kCoverSection, QStringLiteral("Width"), 8000, SettingsFile);
  resize(std::max(1, PixelsFromTwips(w)), std::max(1, PixelsFromTwips(h)));
  // Read as text so that a missing entry differs from 0; unless both parse, the system places the
  // window.
  const QString left = GetINIString(kCoverSection, QStringLiteral("Left"), QString(), SettingsFile);
  const QString top = GetINIString(kCoverSection, QStringLiteral("Top"), QString(), SettingsFile);
  bool okLeft = false, okTop = false;
  const int l = left.trimmed().toInt(&okLeft), t = top.trimmed().toInt(&okTop);
  if (okLeft && okTop) move(PixelsFromTwips(l), PixelsFromTwips(t));
  picCover_->move(0, 0);
  setWindowTitle(Translate(windowTitle()));
}

void frmCover::Reload() { mainWindow().ShowCover(QString(), picCover_, false); }

void frmCover::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The label must have its new size before Reload fits the cover to it.
  picCover_->resize(size());
  Reload();
}

void frmCover::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) close();
  else QWidget::keyPressEvent(e);
}

void frmCover::closeEvent(QCloseEvent* e) {
  // A minimized, maximized or full-screen window keeps the previously stored geometry.
  if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
    WriteINIString(kCoverSection, QStringLiteral("Height"), QString::number(HeightTwips(this)), SettingsFile);
    WriteINIString(kCoverSection, QStringLiteral("Width"), QString::number(WidthTwips(this)), SettingsFile);
    WriteINIString(kCoverSection, QStringLiteral("Top"), QString::number(TwipsFromPixels(y())), SettingsFile);
    WriteINIString(kCoverSection, QStringLiteral("Left"), QString::number(TwipsFromPixels(x())), SettingsFile);
  }
  e->accept();
}

bool frmCover::eventFilter(QObject* o, QEvent* e) {
  if (o == picCover_ && e->type() == QEvent::MouseButtonPress) {
    const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
    if (b == Qt::LeftButton) {
      ShowFrontCover = !ShowFrontCover;
      Reload();
      Q_EMIT sideFlipped();
    } else if (b == Qt::RightButton) {
      // Qt defers the deletion that WA_DeleteOnClose asks for, so the window still exists when the
      // filter returns.
      close();
    }
    return true;
  }
  return QWidget::eventFilter(o, e);
}

frmCover* CoverWindow(QWidget* owner, bool create) {
  // The QPointer turns null once the closed window is deleted, so a later call with create builds
  // a new one.
  static QPointer<frmCover> window;
  if (!window && create) window = new frmCover(owner);
  return window;
}
