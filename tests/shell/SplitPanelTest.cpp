// The split panel: clamping, centring, snapping and the geometry of its panes,
// as a table over the layout, and dragging the bar with the mouse.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/SplitPanel.h"
#include "shell/Twips.h"

namespace {
struct LayoutCase {
  const char* name;
  double extent;
  int position, snapped, minPanel;
  bool stacked;
  int wantPosition;
  bool show1, show2;
  QRect c1, c2, bar;
};

TEST(SplitPanelLayout, GeometryTable) {
  const LayoutCase cases[] = {
      // A panel narrower than twice MinPanelSize centres the bar whatever the position.
      {"narrow centres", 3000, 2900, 0, 2000, false, 1500, true, true, {0, 0, 1463, 900}, {1538, 0, 1462, 900},
       {1463, 0, 75, 900}},
      // Below MinPanelSize comes back as MinPanelSize.
      {"below min", 9000, 500, 0, 2000, false, 2000, true, true, {0, 0, 1963, 900}, {2038, 0, 6962, 900},
       {1963, 0, 75, 900}},
      // Beyond extent - MinPanelSize comes back as that difference.
      {"beyond max", 9000, 8500, 0, 2000, false, 7000, true, true, {0, 0, 6963, 900}, {7038, 0, 1962, 900},
       {6963, 0, 75, 900}},
      // Within range the position stays.
      {"in range", 9000, 4000, 0, 2000, false, 4000, true, true, {0, 0, 3963, 900}, {4038, 0, 4962, 900},
       {3963, 0, 75, 900}},
      // Snapped far edge: second pane hidden, bar flush 37 twips from the edge.
      {"snapped far", 9000, 4000, 2, 2000, false, 8963, true, false, {0, 0, 8926, 900}, {9001, 0, 1, 900},
       {8926, 0, 75, 900}},
      // Snapped near edge: first pane hidden, bar centred on 0 (half outside), first pane 1 twip.
      {"snapped near", 9000, 0, 1, 2000, false, 0, false, true, {0, 0, 1, 900}, {38, 0, 8962, 900},
       {-37, 0, 75, 900}},
      // Stacked: the same rules along the height.
      {"stacked", 9000, 2700, 0, 0, true, 2700, true, true, {0, 0, 900, 2663}, {0, 2738, 900, 6262},
       {0, 2663, 900, 75}},
      // MinPanelSize 0 lets the bar stand anywhere between the edges.
      {"min 0 near edge", 9000, 10, 0, 0, false, 10, true, true, {0, 0, 1, 900}, {48, 0, 8952, 900},
       {-27, 0, 75, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitLayout l = ComputeSplitLayout(c.extent, 900, c.position, c.snapped, c.minPanel, 75, c.stacked);
    EXPECT_EQ(l.position, c.wantPosition);
    EXPECT_EQ(l.show1, c.show1);
    EXPECT_EQ(l.show2, c.show2);
    EXPECT_EQ(l.control1, c.c1);
    EXPECT_EQ(l.control2, c.c2);
    EXPECT_EQ(l.bar, c.bar);
  }
}

TEST(SplitPanelLayout, DropTable) {
  struct DropCase {
    const char* name;
    double barEdge;
    int minPanel;
    bool snap;
    int before;
    int wantPosition, wantSnapped;
  };
  const DropCase cases[] = {
      {"near edge snaps first pane", 400, 2000, true, 0, 0, 1},  // 437 < 500
      {"far edge snaps second pane", 8600, 2000, true, 0, 8637, 2},
      {"middle unsnaps", 4000, 2000, true, 2, 4037, 0},
      {"no snapping leaves Snapped alone", 100, 2000, false, 0, 137, 0},
      {"min 0 snaps only beyond the edge", -100, 0, true, 0, 0, 1},
      {"min 0 at the edge does not snap", 0, 0, true, 0, 37, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitDrop d = ComputeSplitDrop(c.barEdge, 9000, 75, c.minPanel, c.snap, c.before);
    EXPECT_EQ(d.position, c.wantPosition);
    EXPECT_EQ(d.snapped, c.wantSnapped);
  }
}

struct Panel {
  SplitPanel panel;
  QWidget* a = new QWidget;
  QWidget* b = new QWidget;
  Panel() {
    panel.resize(600, 60);  // 9000 x 900 twips
    panel.setControl1(a);
    panel.setControl2(b);
    panel.show();
  }
  void drag(int fromX, int toX) {
    QWidget* bar = panel.bar();
    const QPoint start(bar->width() / 2, 5);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start.x() + (toX - fromX), 5), bar->mapToGlobal(QPointF(start.x() + (toX - fromX), 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 5));
  }
};

TEST(SplitPanelWidget, DragToFarEdgeSnapsAndEachDragLaysOutOnce) {
  Panel p;
  p.panel.setSnapToEdge(true);
  p.panel.setPosition(4500);
  QSignalSpy spy(&p.panel, &SplitPanel::LayoutChanged);
  const int barX = p.panel.bar()->x();
  p.drag(barX, 595);
  EXPECT_EQ(spy.count(), 1);  // the move raised none, the drop one
  EXPECT_EQ(p.panel.Snapped(), 2);
  EXPECT_EQ(p.panel.Position(), 9000 - 37);
  EXPECT_TRUE(p.a->isVisible());
  EXPECT_FALSE(p.b->isVisible());
  // Writing Position on a snapped panel shows both panes again.
  p.panel.setPosition(3000);
  EXPECT_EQ(p.panel.Snapped(), 0);
  EXPECT_TRUE(p.b->isVisible());
}

TEST(SplitPanelWidget, DragStaysWhereDroppedAndFollowsResize) {
  Panel p;
  p.panel.setPosition(4500);
  p.drag(p.panel.bar()->x(), p.panel.bar()->x() - 100);
  const int dropped = p.panel.Position();
  EXPECT_NEAR(dropped, 4500 - 1500, 30);
  EXPECT_EQ(p.a->width(), PixelsFromTwips(dropped - 37));
  p.panel.resize(700, 80);
  EXPECT_EQ(p.panel.Position(), dropped);
}

TEST(SplitPanelWidget, SnappedNeedsSnapToEdge) {
  Panel p;
  p.panel.setSnapped(2);
  EXPECT_EQ(p.panel.Snapped(), 0);
  p.panel.setSnapToEdge(true);
  p.panel.setSnapped(1);
  EXPECT_EQ(p.panel.Snapped(), 1);
  EXPECT_EQ(p.panel.Position(), 0);
  EXPECT_FALSE(p.a->isVisible());
}

TEST(SplitPanelWidget, WithoutPanesLaysOutTheBarAlone) {
  SplitPanel panel;
  panel.resize(300, 40);
  panel.setMinPanelSize(0);
  panel.setPosition(1500);
  EXPECT_EQ(panel.bar()->x(), PixelsFromTwips(1500 - 37));
}
}  // namespace
