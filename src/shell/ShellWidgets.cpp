/*
 * Draws and lays out a report list with optional grid lines and a tab strip without pages. The
 * strip's bar recomputes its tab padding whenever its size or tab layout changes, and passes it to
 * the layout through a style of its own. TabStrip places the bar at the top and frames the rest;
 * its layout, painting and client area all take the bar's height from sizeHint(), so they agree.
 */
#include "shell/ShellWidgets.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionFrame>

namespace {
// The padding beside a strip's tab captions: the style's own while every tab
// fits the strip, less (down to a few pixels) while they would not, so that
// a strip shows all its tabs before it needs its scroll buttons.
class StripTabStyle : public QProxyStyle {
 public:
  int padding = -1;  // the style's own
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace && padding >= 0) return padding;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

class StripTabBar : public QTabBar {
 public:
  // setStyle does not take ownership, so the bar becomes the style's parent and deletes it.
  explicit StripTabBar(QWidget* parent) : QTabBar(parent), style_(new StripTabStyle) {
    style_->setParent(this);
    setStyle(style_);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QTabBar::resizeEvent(e);
    fitTabs();
  }
  void tabLayoutChange() override {
    QTabBar::tabLayoutChange();
    fitTabs();
  }

 private:
  void fitTabs() {
    if (count() == 0 || width() <= 0) return;
    // Asked of the base style, since style_ itself would answer with the reduced padding once one
    // is set.
    const int own = style_->baseStyle()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
    int captions = 0;
    for (int i = 0; i < count(); ++i) {
      QString caption = tabText(i);
      // A single & marks a shortcut key and is not drawn, while && draws one &. The placeholder
      // keeps the pairs apart: "&Cast && Crew" is measured as "Cast & Crew".
      caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
      captions += fontMetrics().horizontalAdvance(caption.replace(QStringLiteral("\x01"), QStringLiteral("&")));
    }
    constexpr int kLeast = 8;
    // With 400 pixels, 5 tabs and captions of 300, room is 20: a style's own 24 shrinks to 20.
    // Captions of 380 leave 4, which is raised to 8, and the scroll buttons take over.
    const int room = (width() - captions) / count();
    const int padding = room >= own ? -1 : std::max(kLeast, room);
    // Ends the recursion: the event below can lead to a new layout, which calls fitTabs again.
    if (padding == style_->padding) return;
    style_->padding = padding;
    // The bar lays its tabs out again with the new padding.
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &changed);
  }
  StripTabStyle* style_;
};
}  // namespace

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
    // Accepted, so the key does not travel on to the parent widget.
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
  // Follows the columns in their shown order, as the user can move them. Scrolled by 30 pixels,
  // columns of 100 and 50 get their lines at x = 69 and 119.
  int x = -header()->offset();
  for (int i = 0; i < header()->count(); ++i) {
    const int logical = header()->logicalIndex(i);
    if (header()->isSectionHidden(logical)) continue;
    x += header()->sectionSize(logical);
    painter->drawLine(x - 1, r.top(), x - 1, r.bottom());
  }
  painter->restore();
}

TabStrip::TabStrip(QWidget* parent) : QWidget(parent), bar_(new StripTabBar(this)) {
  bar_->setObjectName(QStringLiteral("tabs"));
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  // Captions are never cut short: tabs that do not fit are reached with the scroll buttons.
  bar_->setUsesScrollButtons(true);
  bar_->setElideMode(Qt::ElideNone);
}

QRect TabStrip::clientArea() const {
  const int top = bar_->sizeHint().height();
  // Leaves 2 pixels inside the frame: a 300 x 200 strip with a bar 30 high gives 296 x 166 at (2,
  // 32). A tiny strip still gets a size of at least 1 x 1.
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
