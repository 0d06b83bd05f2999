/*
 * Turns a splitter position and a snap state into the geometry of two panes and a bar, and turns
 * drags of the bar back into those two values. The arithmetic sits in two free functions that
 * touch no widget. Changes to the geometry settings, resizes and the end of a drag go through
 * Layout, which limits the position, stores it back, places the widgets and emits LayoutChanged.
 * During a drag the bar moves alone; the panes follow on release.
 */
#include "shell/SplitPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>

#include "shell/Twips.h"

// The position marks the middle of the bar, not its edge. With extent 10000, position 3000 and
// width 75, half is 37, so the bar starts at 2963, the second pane at 3038, and that pane gets
// 6962.
SplitLayout ComputeSplitLayout(double extent, double cross, int position, int snapped, int minPanelSize,
                               int splitterWidth, bool horizontal) {
  SplitLayout r;
  r.snapped = snapped;
  const double E = extent;
  const int W = splitterWidth, H = W / 2, M = minPanelSize;
  switch (snapped) {
    case 0: r.show1 = r.show2 = true; break;
    case 1: r.show1 = false; r.show2 = true; break;
    case 2: r.show1 = true; r.show2 = false; break;
    default: r.changeVisibility = false; break;
  }
  int pos = position;
  if (snapped == 2) pos = NearestInt(E - H);
  // Two minimum panes do not fit here, so an unsnapped bar goes to the middle: extent 3000 with
  // minimum 2000 gives 1500.
  if (E < 2.0 * M) {
    if (snapped == 0) pos = NearestInt(E) / 2;
    else if (snapped == 1) pos = 0;
    else if (snapped == 2) pos = NearestInt(E - H);
  } else if (pos < M) {
    pos = snapped == 1 ? 0 : M;
  } else if (E - M < pos) {
    pos = snapped == 2 ? NearestInt(E - H) : NearestInt(E - M);
  }
  r.position = pos;
  const int A = pos - H;
  const int B = A + W;
  const int R = NearestInt(E - B);
  const int K = NearestInt(cross);
  // Snapped panes come out at zero or negative sizes (at Snapped 1 the first pane's is -37 for
  // width 75), so each size is raised to at least 1.
  auto atLeast1 = [](int v) { return v < 1 ? 1 : v; };
  if (!horizontal) {
    r.control1 = QRect(0, 0, atLeast1(A), atLeast1(K));
    r.control2 = QRect(B, 0, atLeast1(R), atLeast1(K));
    r.bar = QRect(A, 0, atLeast1(W), atLeast1(K));
  } else {
    r.control1 = QRect(0, 0, atLeast1(K), atLeast1(A));
    r.control2 = QRect(0, B, atLeast1(K), atLeast1(R));
    r.bar = QRect(0, A, atLeast1(K), atLeast1(W));
  }
  return r;
}

SplitDrop ComputeSplitDrop(double barEdge, double extent, int splitterWidth, int minPanelSize, bool snapToEdge,
                           int snappedBefore) {
  SplitDrop d;
  // Undoes the half-width offset of ComputeSplitLayout: a bar edge at 2963 with width 75 gives
  // position 3000 again.
  d.position = NearestInt(barEdge + splitterWidth / 2);
  d.snapped = snappedBefore;
  if (snapToEdge) {
    const int E = NearestInt(extent);
    // The snap zone is a quarter of the minimum size. With minimum 2000, a drop at 437 snaps shut,
    // while one at 700 stays open and the layout then moves it to 2000.
    const int Q = minPanelSize / 4;
    if (d.position < Q) {
      d.position = 0;
      d.snapped = 1;
    } else if (d.position > E - Q) {
      d.snapped = 2;
    } else {
      d.snapped = 0;
    }
  }
  return d;
}

SplitPanel::SplitPanel(QWidget* parent) : QWidget(parent) {
  bar_ = new QWidget(this);
  bar_->setObjectName(QStringLiteral("pbSplit"));
  bar_->setAutoFillBackground(true);
  bar_->installEventFilter(this);
  // The bar must exist by now, since this setter and those below use it.
  setHorizontal(false);
  setBackColor(QApplication::palette().color(QPalette::Button));
  setDragColor(QApplication::palette().color(QPalette::ButtonText));
  setSnapped(0);
}

SplitPanel::~SplitPanel() = default;

void SplitPanel::adopt(QWidget* w) {
  if (w && w->parentWidget() != this) {
    const bool hidden = w->isHidden();
    w->setParent(this);
    // Changing the parent hides a widget, so one that was not hidden is shown again.
    if (!hidden) w->show();
  }
}

void SplitPanel::setControl1(QWidget* w) {
  control1_ = w;
  adopt(w);
  Layout();
}

void SplitPanel::setControl2(QWidget* w) {
  control2_ = w;
  adopt(w);
  Layout();
}

void SplitPanel::setMinPanelSize(int twips) {
  minPanelSize_ = twips;
  Layout();
}

void SplitPanel::setHorizontal(bool stacked) {
  horizontal_ = stacked;
  bar_->setCursor(stacked ? Qt::SizeVerCursor : Qt::SizeHorCursor);
  Layout();
}

void SplitPanel::setSnapToEdge(bool on) {
  snapToEdge_ = on;
  Layout();
}

void SplitPanel::setSplitterWidth(int twips) {
  splitterWidth_ = twips;
  Layout();
}

void SplitPanel::setPosition(int twips) {
  position_ = twips;
  // Unsnapping lets both panes show again; Layout may still move the position to keep the minimum
  // sizes.
  snapped_ = 0;
  Layout();
}

void SplitPanel::paintBar(const QColor& c) {
  QPalette p = bar_->palette();
  p.setColor(QPalette::Window, c);
  bar_->setPalette(p);
}

void SplitPanel::setBackColor(const QColor& c) {
  backColor_ = c;
  QPalette p = palette();
  p.setColor(QPalette::Window, c);
  setPalette(p);
  paintBar(c);
}

void SplitPanel::setDragColor(const QColor& c) { dragColor_ = c; }

void SplitPanel::setSnapped(int value) {
  // SnapToEdge has to be on before a pane can be snapped from code; otherwise the value becomes 0.
  if (!snapToEdge_) value = 0;
  snapped_ = value;
  if (value == 1) position_ = 0;
  else if (value == 2) position_ = NearestInt(extent());
  else snapped_ = 0;
  bar_->raise();
  Layout();
}

double SplitPanel::extent() const { return horizontal_ ? HeightTwips(this) : WidthTwips(this); }
bool SplitPanel::Collapses(double position) const {
  // With extent 10000 and width 75, positions 1000 to 8925 pass.
  return position < MinimumPaneTwips || extent() - position - splitterWidth_ < MinimumPaneTwips;
}

double SplitPanel::crossExtent() const { return horizontal_ ? WidthTwips(this) : HeightTwips(this); }

void SplitPanel::Layout() {
  const SplitLayout l = ComputeSplitLayout(extent(), crossExtent(), position_, snapped_, minPanelSize_,
                                           splitterWidth_, horizontal_);
  if (l.changeVisibility) {
    if (control1_) control1_->setVisible(l.show1);
    if (control2_) control2_->setVisible(l.show2);
  }
  // The limited value replaces the requested one, so a position pushed back by a shrinking panel
  // does not return when the panel grows.
  position_ = l.position;
  auto place = [](QWidget* w, const QRect& r) { SetTwipsGeometry(w, r.x(), r.y(), r.width(), r.height()); };
  place(bar_, l.bar);
  if (control1_) place(control1_, l.control1);
  if (control2_) place(control2_, l.control2);
  Q_EMIT LayoutChanged(position_);
}

void SplitPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Layout();
}

bool SplitPanel::eventFilter(QObject* watched, QEvent* e) {
  if (watched != bar_) return QWidget::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() != Qt::LeftButton) return false;
      dragging_ = true;
      paintBar(dragColor_);
      bar_->raise();
      return true;
    }
    case QEvent::MouseMove: {
      if (!dragging_) return false;
      auto* me = static_cast<QMouseEvent*>(e);
      const int half = PixelsFromTwips(splitterWidth_ / 2);
      const QPoint p = me->position().toPoint();
      // The pointer is relative to the bar, so adding it minus half the width keeps the bar's
      // middle under the pointer. No limits apply until the release.
      if (horizontal_) bar_->move(bar_->x(), bar_->y() + p.y() - half);
      else bar_->move(bar_->x() + p.x() - half, bar_->y());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() != Qt::LeftButton || !dragging_) return false;
      dragging_ = false;
      paintBar(backColor_);
      const double edge = TwipsFromPixels(horizontal_ ? bar_->y() : bar_->x());
      const SplitDrop d = ComputeSplitDrop(edge, extent(), splitterWidth_, minPanelSize_, snapToEdge_, snapped_);
      position_ = d.position;
      snapped_ = d.snapped;
      Layout();
      return true;
    }
    default:
      return false;
  }
}
