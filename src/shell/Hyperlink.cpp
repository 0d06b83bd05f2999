/*
 * Turns a QLabel into a clickable link. InitHyperlink stores the link in a dynamic property of the
 * label and attaches an event filter. The filter changes the look on enter and leave; on a left
 * click it reads the link back with HyperlinkOf and hands it to OpenLink. OpenLink asks
 * HyperlinkTarget what to open and stops when there is no target.
 */
#include "shell/Hyperlink.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#include "core/Trace.h"
#include "platform/Prompts.h"

namespace {
const char* const kLinkProperty = "trvHyperlink";

// Works on copies of the label's palette and font and writes them back, so the typeface and the
// other colours stay as they were.
void setLook(QLabel* label, const QColor& color, bool underline) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  QFont f = label->font();
  f.setUnderline(underline);
  label->setFont(f);
}

// Hover look on entering, normal look on leaving, the link on a click.
class HyperlinkFilter : public QObject {
 public:
  // The label is the parent, so the filter is destroyed together with it.
  explicit HyperlinkFilter(QLabel* label) : QObject(label) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* label = static_cast<QLabel*>(watched);
    switch (e->type()) {
      case QEvent::Enter: HyperlinkHover(label, true); break;
      case QEvent::Leave: HyperlinkHover(label, false); break;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
          HyperlinkHover(label, false);
          const QString link = HyperlinkOf(label);
          if (!link.isEmpty()) OpenLink(link);
        }
        break;
      default: break;
    }
    // False passes the event on, so the label and its owner still receive the click.
    return false;
  }
};
}  // namespace

std::optional<QString> HyperlinkTarget(const QString& link) {
  if (link.startsWith(QLatin1String("http://")) || link.startsWith(QLatin1String("https://")) ||
      link.startsWith(QLatin1String("mailto:")))
    return link;
  if (link.startsWith(QLatin1String("www."))) return QStringLiteral("http://") + link;
  if (link.startsWith(QLatin1String("App:"))) {
    // Links may come from imported data: only a document that exists opens,
    // never a program, and never through a shell.
    const QFileInfo file(link.mid(4));
    // A missing path, a folder or an executable falls through to nullopt. A relative path is made
    // absolute first, since the file URL needs a full path.
    if (file.exists() && file.isFile() && !file.isExecutable())
      return QUrl::fromLocalFile(file.absoluteFilePath()).toString();
  }
  return std::nullopt;
}

bool OpenLink(const QString& link) {
  const std::optional<QString> target = HyperlinkTarget(link);
  if (!target) return false;
  if (!prompts().openUrl(*target)) {
    TraceLog(QStringLiteral("OpenHyperlink: nothing opened ") + *target, TraceLevel::Info);
    return false;
  }
  return true;
}

void InitHyperlink(QLabel* label, const QString& text, const QString& link) {
  if (!label) return;
  label->setText(text);
  label->setProperty(kLinkProperty, link);
  label->setCursor(Qt::PointingHandCursor);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  // The flag keeps a repeated call from adding a second filter, which would open the link twice
  // per click; such a call still replaces the text and the link.
  if (!label->property("trvHyperlinkFilter").toBool()) {
    label->installEventFilter(new HyperlinkFilter(label));
    label->setProperty("trvHyperlinkFilter", true);
  }
  SetHyperlinkStyle(label);
}

void SetHyperlinkStyle(QLabel* label) {
  if (label) setLook(label, HyperlinkNormalColor(), false);
}

void HyperlinkHover(QLabel* label, bool inside) {
  if (!label) return;
  if (inside) setLook(label, HyperlinkHoverColor(), true);
  else setLook(label, HyperlinkNormalColor(), false);
}

QString HyperlinkOf(const QLabel* label) { return label ? label->property(kLinkProperty).toString() : QString(); }
