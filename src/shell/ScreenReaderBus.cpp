#include "shell/ScreenReaderBus.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
// Set on a window while a modal dialog blocks it: Qt tells each window as it
// becomes blocked or free (also a window shown while a dialog is open).
constexpr char kBlockedByModal[] = "trovalanBlockedByModal";

// Where Qt's bridge answers the screen reader: the connection to the
// accessibility bus and the object path under which every element lives
// ("…/accessible/root" the application, "…/accessible/<id>" an element).
const QString& busName() {
  static const QString name = QStringLiteral("a11y");
  return name;
}
const QString& elementsPath() {
  static const QString path = QStringLiteral("/org/a11y/atspi/accessible");
  return path;
}

// Requests of a screen reader delivered so far (each arrives as an event for
// the object that answers the bus).
quint64 readerRequests = 0;

bool windowBlocked(const QWindow* w) { return w && w->property(kBlockedByModal).toBool(); }

// A request that only reads: everything a reader asks to know. The rest
// (an action, text put in or cut, a value, a choice, the caret, the focus,
// a scroll, a property set) acts on the element.
bool onlyReads(const QDBusMessage& m) {
  const QString iface = m.interface();
  const QString member = m.member();
  if (iface == QLatin1String("org.freedesktop.DBus.Introspectable") || iface == QLatin1String("org.freedesktop.DBus.Peer"))
    return true;
  if (iface == QLatin1String("org.freedesktop.DBus.Properties")) return member != QLatin1String("Set");
  return member.startsWith(QLatin1String("Get")) || member.startsWith(QLatin1String("Is")) ||
         member.startsWith(QLatin1String("Contains"));
}

// The acting requests whose answer is whether they were done.
bool answersDone(const QDBusMessage& m) {
  static const QStringList withoutDone = {QStringLiteral("SetCurrentValue")};
  return m.interface() != QLatin1String("org.freedesktop.DBus.Properties") && !withoutDone.contains(m.member());
}

// The element a request's path names, or nullptr (the application, an unknown id).
QAccessibleInterface* elementAt(const QString& path) {
  if (!path.startsWith(elementsPath() + QLatin1Char('/'))) return nullptr;
  bool ok = false;
  const uint id = QStringView(path).mid(elementsPath().size() + 1).toUInt(&ok);
  return ok ? QAccessible::accessibleInterface(QAccessible::Id(id)) : nullptr;
}

// Stands in front of Qt's own answering object on the bus: a request that
// acts on an element mouse and keys cannot reach is refused, everything else
// goes on to Qt's.
class BlockedWindowGuard : public QDBusVirtualObject {
 public:
  explicit BlockedWindowGuard(QDBusVirtualObject* inner, QObject* parent) : QDBusVirtualObject(parent), inner_(inner) {}
  void setInner(QDBusVirtualObject* inner) { inner_ = inner; }
  QDBusVirtualObject* inner() const { return inner_; }

  QString introspect(const QString& path) const override { return inner_ ? inner_->introspect(path) : QString(); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (!inner_) return false;
    if (message.type() == QDBusMessage::MethodCallMessage && !onlyReads(message)) {
      if (QAccessibleInterface* element = elementAt(message.path()); element && !ReachableByMouseAndKeys(element)) {
        connection.send(answersDone(message)
                            ? message.createReply(false)
                            : message.createErrorReply(QDBusError::AccessDenied,
                                                       QStringLiteral("The element is out of reach.")));
        return true;
      }
    }
    return inner_->handleMessage(message, connection);
  }

 private:
  QPointer<QDBusVirtualObject> inner_;
};

QPointer<BlockedWindowGuard>& guard() {
  static QPointer<BlockedWindowGuard> g;
  return g;
}

// Puts the guard in front of whatever answers the elements' path now (Qt's
// bridge registers its object once the accessibility bus is reached, and
// again when accessibility is turned on anew).
void guardTheBus() {
  QDBusConnection bus(busName());
  if (!bus.isConnected()) return;
  auto* current = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(elementsPath()));
  if (!current || current == guard().data()) return;
  if (!guard()) guard() = new BlockedWindowGuard(current, qApp);
  else guard()->setInner(current);
  bus.unregisterObject(elementsPath());
  if (!bus.registerVirtualObject(elementsPath(), guard(), QDBusConnection::SubPath))
    bus.registerVirtualObject(elementsPath(), current, QDBusConnection::SubPath);
}

class BusWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::WindowBlocked:
      case QEvent::WindowUnblocked:
        if (watched->isWindowType()) watched->setProperty(kBlockedByModal, e->type() == QEvent::WindowBlocked);
        // From now on a request may be refused: the guard must stand.
        if (e->type() == QEvent::WindowBlocked) guardTheBus();
        break;
      case QEvent::MetaCall: {
        // Only pointers are compared here: the object may be one of a
        // library's own (the web engine's) that must not be asked its type.
        const BlockedWindowGuard* g = guard().data();
        if (g && (watched == g || watched == g->inner())) ++readerRequests;
        if (g && watched == g) break;
        // Qt's bridge answers through an object it makes when the
        // accessibility bus is reached, and anew when accessibility is
        // turned on again; the guard is put in front of it, looked for at
        // most a few times a second while accessibility is on.
        if (!pending_ && QAccessible::isActive() && (!sinceLook_.isValid() || sinceLook_.elapsed() > 200)) {
          pending_ = true;
          sinceLook_.start();
          QTimer::singleShot(0, this, [this] {
            pending_ = false;
            guardTheBus();
          });
        }
        break;
      }
      default: break;
    }
    return false;
  }

 private:
  bool pending_ = false;
  QElapsedTimer sinceLook_;
};

// How long a job goes on answering a reader in one pump: it waits this long
// for the reader's next request, and answers for this long at most.
constexpr int ReaderGapMs = 25;
constexpr int ReaderTurnMs = 50;
}  // namespace

void InstallScreenReaderBus() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  QCoreApplication::instance()->installEventFilter(new BusWatch(QCoreApplication::instance()));
}

bool ReachableByMouseAndKeys(QAccessibleInterface* element) {
  for (int depth = 0; element && element->isValid() && depth < 100; ++depth) {
    if (element->role() == QAccessible::Application) break;
    if (element->state().disabled || windowBlocked(element->window())) return false;
    // A widget is disabled with any widget or window above it (a window
    // owned by a disabled one included), even where its element does not
    // say so; a menu item is out of reach while its action is off.
    const QObject* object = element->object();
    if (const auto* w = qobject_cast<const QWidget*>(object)) {
      if (!w->isEnabled()) return false;
      if (const QWidget* top = w->window(); top && windowBlocked(top->windowHandle())) return false;
    } else if (const auto* a = qobject_cast<const QAction*>(object); a && !a->isEnabled()) {
      return false;
    }
    element = element->parent();
  }
  return true;
}

void ProcessEventsAnsweringScreenReader() {
  quint64 seen = readerRequests;
  QCoreApplication::processEvents();
  if (readerRequests == seen) return;
  QElapsedTimer turn;
  turn.start();
  QTimer gap;
  gap.setSingleShot(true);
  while (readerRequests != seen && turn.elapsed() < ReaderTurnMs) {
    seen = readerRequests;
    gap.start(ReaderGapMs);
    while (gap.isActive() && readerRequests == seen && turn.elapsed() < ReaderTurnMs)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void WaitForEventsUpTo(int ms) {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(ms);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // The events that came with the first one go through too.
  QCoreApplication::processEvents();
}
