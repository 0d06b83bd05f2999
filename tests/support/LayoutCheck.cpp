#include "support/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTest>
#include <QWidget>
#include <functional>
#include <vector>

namespace {

// A control of its own: its children are its inner parts.
bool isWholeControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
         qobject_cast<const QTabBar*>(w);
}

QString describe(const QWidget* w) {
  if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) return w->objectName();
  QString text;
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  else if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += u'(' + w->objectName() + u')';
  return text.isEmpty() ? name : name + QStringLiteral(" \"") + text + u'"';
}

struct Box {
  const QWidget* widget;
  QRect rect;  // in the window's coordinates
};

bool seen(const QWidget* w) { return !w->isWindow() && w->isVisible() && w->width() > 0 && w->height() > 0; }

// The visible children of holder that are controls or hold some, with every
// one of them checked against the holder's area and against its siblings.
void checkChildren(const QWidget* window, const QWidget* holder, QStringList& faults) {
  std::vector<Box> boxes;
  for (const QObject* o : holder->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w || !seen(w)) continue;
    boxes.push_back({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
  }
  const QRect area(holder->mapTo(window, QPoint(0, 0)), holder->size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    if (!area.contains(a.rect)) {
      faults << (holder == window ? QStringLiteral("leaves the window: ")
                                  : QStringLiteral("leaves ") + describe(holder) + QStringLiteral(": ")) +
                    describe(a.widget);
    }
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& b = boxes[j];
      // A control laid on a frame or tab strip that holds no child of its
      // own for it (a group box drawn around a list) sits inside it wholly.
      const bool onTop = (!isWholeControl(a.widget) && a.rect.contains(b.rect)) ||
                         (!isWholeControl(b.widget) && b.rect.contains(a.rect));
      if (a.rect.intersects(b.rect) && !onTop)
        faults << QStringLiteral("overlap: ") + describe(a.widget) + QStringLiteral(" and ") + describe(b.widget);
    }
    if (!isWholeControl(a.widget)) checkChildren(window, a.widget, faults);
  }
}

void settle(QWidget* window, QSize size) {
  window->resize(size);
  // The platform may confirm the new size later.
  (void)QTest::qWaitFor([&] { return window->size() == size.expandedTo(window->minimumSize()); }, 1000);
  QApplication::processEvents();
}

}  // namespace

QStringList LayoutFaults(QWidget* window) {
  QStringList faults;
  if (!window) return {QStringLiteral("no window")};
  checkChildren(window, window, faults);
  // Tab captions: a tab narrower than its caption and the style's margins shows it cut short.
  for (const QTabBar* bar : window->findChildren<QTabBar*>()) {
    if (!bar->isVisible() || bar->window() != window) continue;
    const int margins = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i)) continue;
      QString caption = bar->tabText(i);
      caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QStringLiteral("\x01"), QStringLiteral("&"));
      if (bar->tabRect(i).width() < bar->fontMetrics().horizontalAdvance(caption) + margins)
        faults << QStringLiteral("cut caption: ") + describe(bar) + QStringLiteral(" \"") + caption + u'"';
    }
  }
  return faults;
}

namespace {
// The cut texts of a column of list under header; cells hands each cell's
// text and font to its argument.
QStringList cutCellTexts(const QAbstractItemView* list, const QHeaderView* header, int column,
                         const std::function<void(const std::function<void(const QString&, const QFont&)>&)>& cells) {
  QStringList cut;
  if (!list || column < 0 || column >= header->count()) return {QStringLiteral("no such column")};
  // What the user sees of the column: its width, cut where the visible area ends.
  const int left = header->sectionViewportPosition(column);
  const int shown = std::min(left + header->sectionSize(column), list->viewport()->width()) - std::max(0, left);
  const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  const QString caption = list->model()->headerData(column, Qt::Horizontal).toString();
  QSet<QString> seen;
  cells([&](const QString& text, const QFont& font) {
    // Leading blanks take their room too.
    if (text.trimmed().isEmpty() || seen.contains(text)) return;
    seen.insert(text);
    if (shown < QFontMetrics(font).horizontalAdvance(text) + margins)
      cut << QStringLiteral("cut cell: %1 %2 \"%3\"").arg(describe(list), caption, text.trimmed());
  });
  return cut;
}
}  // namespace

QStringList CutCells(const QTreeWidget* list, int column) {
  if (!list) return {QStringLiteral("no such column")};
  return cutCellTexts(list, list->header(), column, [&](const auto& cell) {
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(list)); *it; ++it) cell((*it)->text(column), (*it)->font(column));
  });
}

QStringList CutCells(const QTableView* list, int column) {
  if (!list) return {QStringLiteral("no such column")};
  return cutCellTexts(list, list->horizontalHeader(), column, [&](const auto& cell) {
    const QAbstractItemModel* m = list->model();
    for (int row = 0; row < m->rowCount(); ++row) {
      const QModelIndex i = m->index(row, column);
      const QVariant font = i.data(Qt::FontRole);
      cell(i.data().toString(), font.isValid() ? qvariant_cast<QFont>(font).resolve(list->font()) : list->font());
    }
  });
}

QSize SmallestWindowSize(QWidget* window) {
  const QSize before = window->size();
  settle(window, QSize(1, 1));
  const QSize smallest = window->size();
  settle(window, before);
  return smallest;
}

QStringList LayoutFaultsAtDefaultAndSmallest(QWidget* window) {
  if (!window) return {QStringLiteral("no window")};
  if (!window->isVisible()) {
    window->show();
    (void)QTest::qWaitForWindowExposed(window, 1000);
  }
  QApplication::processEvents();
  const QSize before = window->size();
  QStringList faults;
  const auto check = [&] {
    const QString at = QStringLiteral("%1x%2: ").arg(window->width()).arg(window->height());
    for (const QString& f : LayoutFaults(window)) faults << at + f;
  };
  check();
  settle(window, QSize(1, 1));
  check();
  settle(window, before);
  return faults;
}
