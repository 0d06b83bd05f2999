#include "shell/ShellWidgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

ReportList::ReportList(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setSectionsMovable(true);
  header()->setStretchLastSection(false);
}

void ReportList::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) {
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void ReportList::setGridLines(bool on) {
  gridLines_ = on;
  viewport()->update();
}

void ReportList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QTreeWidget::drawRow(painter, option, index);
  if (!gridLines_) return;
  painter->save();
  painter->setPen(palette().color(QPalette::Mid));
  const QRect r = option.rect;
  painter->drawLine(r.bottomLeft(), r.bottomRight());
  int x = -header()->offset();
  for (int i = 0; i < header()->count(); ++i) {
    const int logical = header()->logicalIndex(i);
    if (header()->isSectionHidden(logical)) continue;
    x += header()->sectionSize(logical);
    painter->drawLine(x - 1, r.top(), x - 1, r.bottom());
  }
  painter->restore();
}

TabStrip::TabStrip(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
  bar_->setObjectName(QStringLiteral("tabs"));
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  // Captions are never cut short: tabs that do not fit are reached with the scroll buttons.
  bar_->setUsesScrollButtons(true);
  bar_->setElideMode(Qt::ElideNone);
}

QRect TabStrip::clientArea() const {
  const int top = bar_->sizeHint().height();
  return QRect(2, top + 2, std::max(1, width() - 4), std::max(1, height() - top - 4));
}

void TabStrip::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
}

void TabStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionFrame opt;
  opt.initFrom(this);
  const int top = bar_->sizeHint().height();
  opt.rect = QRect(0, top, width(), height() - top);
  opt.lineWidth = 1;
  opt.frameShape = QFrame::StyledPanel;
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
}
