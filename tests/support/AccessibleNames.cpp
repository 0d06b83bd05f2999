#include "support/AccessibleNames.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace {
// The roles a screen reader announces by name, with the word a fault uses.
const char* namedRoleWord(QAccessible::Role role) {
  switch (role) {
    case QAccessible::List: return "list";
    case QAccessible::Tree: return "tree";
    case QAccessible::Table: return "table";
    case QAccessible::ComboBox: return "combo box";
    case QAccessible::SpinBox: return "value box";
    case QAccessible::EditableText: return "text box";
    case QAccessible::PageTabList: return "tab strip";
    case QAccessible::PopupMenu: return "menu";
    case QAccessible::MenuBar: return "menu bar";
    case QAccessible::ProgressBar: return "progress bar";
    default: return nullptr;
  }
}

// Controls whose inner parts (rows, cells, the box's own edit) are read as parts of them.
bool readWhole(QAccessible::Role role) {
  return role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table ||
         role == QAccessible::ComboBox || role == QAccessible::SpinBox;
}

QString describeAccessible(QAccessibleInterface* iface) {
  QObject* o = iface->object();
  if (!o) return QStringLiteral("(no object)");
  return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

constexpr char kModelOrderAllowed[] = "trovalanHeaderReadInModelOrder";

// The column header of a list, tree or table; null for a view without one.
QHeaderView* columnHeaderOf(QObject* o) {
  if (auto* tree = qobject_cast<QTreeView*>(o)) return tree->header();
  if (auto* table = qobject_cast<QTableView*>(o)) return table->horizontalHeader();
  return nullptr;
}

// The names a screen reader reads for the column header cells of a tree or
// table, in the order it reads them.
QStringList headerCellNames(QAccessibleInterface* iface, int columns) {
  QStringList names;
  // The header cells come first (after the corner of a table with row headers).
  for (int i = 0; i < iface->childCount() && i <= columns && names.size() < columns; ++i) {
    QAccessibleInterface* cell = iface->child(i);
    if (cell && cell->role() == QAccessible::ColumnHeader) names << cell->text(QAccessible::Name);
  }
  return names;
}

// A column header reads each section by a caption: a section that reads a
// bare number ("1") is the model's stand-in for a caption nobody set (Qt
// reads the cells of a hidden header too). A shown header reads its sections
// as it shows them, in the order it shows them.
void checkHeader(QAccessibleInterface* iface, QStringList& faults) {
  QHeaderView* header = columnHeaderOf(iface->object());
  if (!header || !header->model()) return;
  // Qt reads the header cells of a hidden header too.
  const bool hidden = header->isHidden();
  const int columns = header->count();
  const QStringList read = headerCellNames(iface, columns);
  if (read.size() != columns) return;  // no header cells to read
  static const QRegularExpression bareNumber(QStringLiteral("^\\s*\\d+\\s*$"));
  QStringList readShown, shown;
  QStringList numbered;
  for (int logical = 0; logical < columns; ++logical) {
    if (header->isSectionHidden(logical)) continue;
    readShown << read[logical];
    if (bareNumber.match(read[logical]).hasMatch()) numbered << read[logical];
  }
  for (int visual = 0; visual < columns; ++visual) {
    const int logical = header->logicalIndex(visual);
    if (logical < 0 || header->isSectionHidden(logical)) continue;
    shown << header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  const QString where = describeAccessible(iface);
  if (!numbered.isEmpty())
    faults << QStringLiteral("%1 read as a bare number (%2): %3")
                  .arg(hidden ? QStringLiteral("hidden header") : QStringLiteral("header"), numbered.join(QStringLiteral(", ")), where);
  if (!hidden && readShown != shown && !iface->object()->property(kModelOrderAllowed).toBool())
    faults << QStringLiteral("header read as \"%1\" while it shows \"%2\": %3")
                  .arg(readShown.join(QStringLiteral(", ")), shown.join(QStringLiteral(", ")), where);
}

void walk(QAccessibleInterface* iface, QStringList& faults, int depth) {
  if (!iface || !iface->isValid() || depth > 60) return;
  if (iface->state().invisible) return;
  if (QObject* o = iface->object(); o && QByteArray(o->metaObject()->className()).contains("WebEngine")) return;
  const QAccessible::Role role = iface->role();
  if (const char* word = namedRoleWord(role); word && iface->text(QAccessible::Name).trimmed().isEmpty())
    faults << QString::fromLatin1(word) + QStringLiteral(": ") + describeAccessible(iface);
  // A combo box that reads its shown text as its name says what is chosen, not what it is.
  if (role == QAccessible::ComboBox) {
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (!name.isEmpty() && name == iface->text(QAccessible::Value).trimmed())
      faults << QStringLiteral("combo box read by its value only: ") + describeAccessible(iface);
  }
  if (role == QAccessible::Tree || role == QAccessible::Table) checkHeader(iface, faults);
  if (readWhole(role)) return;
  for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), faults, depth + 1);
}

constexpr char kExempt[] = "trovalanNoNameCheck";

// The open list of a combo box is Qt's own window and is read as part of its
// box; a window of the check's own tests lacks names on purpose.
bool notChecked(const QWidget* w) {
  return w->inherits("QComboBoxPrivateContainer") || w->property(kExempt).toBool();
}

QStringList& pendingFaults() {
  static QStringList faults;
  return faults;
}

// Every fault once per program: a window shown by many tests is told once.
void note(QWidget* window) {
  static QSet<QString> told;
  const QString where = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                       : window->objectName();
  for (const QString& fault : UnnamedControls(window)) {
    const QString line = where + QStringLiteral(": ") + fault;
    if (told.contains(line)) continue;
    told.insert(line);
    pendingFaults() << line;
  }
}

class ShownWindowWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Desktop && !notChecked(w))
        note(w);
    }
    return false;
  }
};

class NameCheckListener : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    // The windows still shown, with what they show now.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Desktop && !notChecked(w))
        note(w);
    QStringList& faults = pendingFaults();
    if (faults.isEmpty()) return;
    ADD_FAILURE() << "A screen reader reads these controls without a name:\n  "
                  << faults.join(QStringLiteral("\n  ")).toStdString();
    faults.clear();
  }
};
}  // namespace

QStringList UnnamedControls(QWidget* window) {
  QStringList faults;
  if (!window) return faults;
  walk(QAccessible::queryAccessibleInterface(window), faults, 0);
  return faults;
}

void InstallAccessibleNameCheck() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  QCoreApplication::instance()->installEventFilter(new ShownWindowWatch);
  // Before the printer, so that a fault is told as the test's own.
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
  listeners.Append(new NameCheckListener);
  if (printer) listeners.Append(printer);
}

void ExemptFromAccessibleNameCheck(QWidget* window) {
  if (window) window->setProperty(kExempt, true);
}

QStringList ColumnHeaderNames(QAbstractItemView* view) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
  QHeaderView* header = columnHeaderOf(view);
  if (!iface || !header) return {};
  return headerCellNames(iface, header->count());
}

void AllowHeaderReadInModelOrder(QAbstractItemView* view) {
  if (view) view->setProperty(kModelOrderAllowed, true);
}
