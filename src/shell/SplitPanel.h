#pragma once
// A container of two panes, side by side or stacked, divided by a bar that the
// user drags with the left mouse button. With SnapToEdge a pane is snapped shut
// by dropping the bar near its edge. All measures are twips of the panel's
// inner area; the host hands the two pane widgets over as Control1 and
// Control2 (they become children of the panel).
#include <QColor>
#include <QPointer>
#include <QWidget>

// The geometry of one layout, in twips; the pure part of SplitPanel::Layout.
struct SplitLayout {
  int position = 0;
  int snapped = 0;
  bool show1 = true, show2 = true;
  bool changeVisibility = true;  // false for a Snapped value other than 0, 1, 2
  QRect control1, control2, bar;  // left, top, width, height in twips
};

// Extent: inner size along the split axis; cross: across it.
SplitLayout ComputeSplitLayout(double extent, double cross, int position, int snapped, int minPanelSize,
                               int splitterWidth, bool horizontal);

// Position and Snapped after the bar is dropped with its near edge at barEdge
// (twips along the split axis).
struct SplitDrop {
  int position = 0;
  int snapped = 0;
};
SplitDrop ComputeSplitDrop(double barEdge, double extent, int splitterWidth, int minPanelSize, bool snapToEdge,
                           int snappedBefore);

class SplitPanel : public QWidget {
  Q_OBJECT
 public:
  explicit SplitPanel(QWidget* parent = nullptr);
  ~SplitPanel() override;

  QWidget* Control1() const { return control1_; }
  void setControl1(QWidget* w);
  QWidget* Control2() const { return control2_; }
  void setControl2(QWidget* w);
  int MinPanelSize() const { return minPanelSize_; }
  void setMinPanelSize(int twips);
  bool Horizontal() const { return horizontal_; }
  void setHorizontal(bool stacked);
  bool SnapToEdge() const { return snapToEdge_; }
  void setSnapToEdge(bool on);
  int SplitterWidth() const { return splitterWidth_; }
  void setSplitterWidth(int twips);
  int Position() const { return position_; }
  void setPosition(int twips);  // also sets Snapped to 0
  QColor BackColor() const { return backColor_; }
  void setBackColor(const QColor& c);
  QColor DragColor() const { return dragColor_; }
  void setDragColor(const QColor& c);
  int Snapped() const { return snapped_; }
  void setSnapped(int value);

  // Lays the panes and the bar out and raises LayoutChanged.
  void Layout();
  QWidget* bar() const { return bar_; }
  bool isDragging() const { return dragging_; }
  // Inner extent along the split axis and across it, in twips.
  double extent() const;
  double crossExtent() const;
  // True when position leaves either pane narrower than a usable minimum
  // (MinimumPaneTwips, about four list rows) at the panel's present extent:
  // such a position is neither stored nor taken from the settings.
  bool Collapses(double position) const;
  static constexpr int MinimumPaneTwips = 1000;

 Q_SIGNALS:
  void LayoutChanged(int position);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void adopt(QWidget* w);
  void paintBar(const QColor& c);

  QPointer<QWidget> control1_, control2_;
  QWidget* bar_ = nullptr;
  int minPanelSize_ = 2000;
  bool horizontal_ = false;
  bool snapToEdge_ = false;
  int splitterWidth_ = 75;
  int position_ = 3000;
  QColor backColor_;
  QColor dragColor_;
  int snapped_ = 0;
  bool dragging_ = false;
};
