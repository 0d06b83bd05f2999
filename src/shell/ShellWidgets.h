#pragma once
// Small controls of the main window: a report list with optional grid lines,
// a list of entries to tick and a tab strip whose client area other controls
// are placed over.
#include <QListWidget>
#include <QRect>
#include <QTabBar>
#include <QTreeWidget>

// A list whose entries the user ticks (regions, locks, users): a screen
// reader's Toggle on an entry ticks or unticks it, as Space does, where a
// plain list would select it (see Accessibility.h).
class CheckList : public QListWidget {
  Q_OBJECT
 public:
  explicit CheckList(QWidget* parent = nullptr) : QListWidget(parent) {}
};

// A list in report form: rows with sub-items under column headers.
class ReportList : public QTreeWidget {
  Q_OBJECT
 public:
  explicit ReportList(QWidget* parent = nullptr);
  bool GridLines() const { return gridLines_; }
  void setGridLines(bool on);

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Ctrl+C is the owner's: it copies on the key's release, after asking for the
  // divider, so the view's own copy of the current cell on the press is left out.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool gridLines_ = false;
};

// A strip of tabs that holds no pages: the host places its controls over the
// client area below the tabs. The tabs take less room beside their captions
// while they would not all fit otherwise.
class TabStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TabStrip(QWidget* parent = nullptr);
  QTabBar* bar() const { return bar_; }
  // The area below the tabs, in the strip's own coordinates.
  QRect clientArea() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QTabBar* bar_;
};
