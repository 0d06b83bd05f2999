/*
 * Turns clicks, drops and menu actions around the headshot picture into work on the person
 * selected in the active credit list. The commands hand files to the headshot store, questions and
 * messages to the prompts, and display to the main window. They share two globals: stepping raises
 * AlternateHeadshotIndex, storing may set it, and making a picture the primary reads it together
 * with CurrentHeadshotFile. The controller filters the picture's events and must let go of it
 * before the window's children are destroyed.
 */
#include "headshots/HeadshotCommands.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/Name.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "display/Headshots.h"
#include "headshots/HeadshotStore.h"
#include "headshots/HeadshotUpdate.h"
#include "headshots/frmCompare.h"
#include "headshots/frmManageHeadshots.h"
#include "platform/Prompts.h"
#include "shell/frmMain.h"

namespace {
QString tr_(const char* s) { return Translate(QString::fromUtf8(s)); }

const QString kDefaultImageSearch = QStringLiteral("https://www.google.com");
}  // namespace

// The list gives one text with the parts split at "|": "Ann Lee|1956" becomes name "Ann Lee" and
// birth year "1956". Without a "|" the birth year is empty and year() gives 0.
SelectedPerson SelectedCreditPerson() {
  const QString credit = mainWindow().GetCreditNameFromActiveList();
  return {credit.section(QLatin1Char('|'), 0, 0), credit.section(QLatin1Char('|'), 1, 1)};
}

QString HeadshotSearchUrl(const QString& name) {
  if (name.isEmpty()) return QString();
  QString base = GetINIString(QStringLiteral("Main"), QStringLiteral("URLImageSearch"), kDefaultImageSearch, SettingsFile);
  const QUrl u(base, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  // A setting without a scheme, such as a bare host name, parses as a relative path with no host
  // and is refused, so the browser is not handed a local file or another kind of address.
  if (!u.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || u.host().isEmpty()) {
    TraceLog(QStringLiteral("SearchHeadshotOnWeb: URLImageSearch is no http or https address"), TraceLevel::Error);
    return QString();
  }
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // The words are encoded one by one, so the "+" that joins them stays a separator while one
  // inside a name becomes "%2B": "Ann B&C" gives "Ann+B%26C". Two blanks in a row leave an empty
  // word and so "++".
  QStringList words;
  for (const QString& word : name.split(QLatin1Char(' ')))
    words << QString::fromLatin1(QUrl::toPercentEncoding(word));
  return base + QStringLiteral("/images?q=") + words.join(QLatin1Char('+'));
}

void AlternateHeadshot() {
  TraceLog(QStringLiteral("AlternateHeadshot()"), TraceLevel::Enter);
  // The index is raised before the load because LoadHeadShot gets no index among its arguments.
  ++AlternateHeadshotIndex;
  const SelectedPerson p = SelectedCreditPerson();
  if (p.name.isEmpty()) return;
  mainWindow().LoadHeadShot(p.name, false, p.birthYear);
}

void SearchHeadshotOnWeb() {
  const QString url = HeadshotSearchUrl(SelectedCreditPerson().name);
  if (!url.isEmpty()) prompts().openUrl(url);
}

void DownloadHeadshotFromURL() {
  // The person is read before the prompt opens, so the image is stored for whoever was selected
  // when the command began.
  const SelectedPerson p = SelectedCreditPerson();
  if (p.name.isEmpty()) return;
  const std::optional<QString> answer =
      prompts().inputText(tr_("Enter URL of new headshot for") + QLatin1Char(' ') + p.name, p.name);
  if (!answer || answer->trimmed().isEmpty()) return;
  QString error;
  // An empty path alone does not mean a failure to report: when another fetch is waiting, the
  // store returns "" and leaves error empty, and no message appears.
  if (StoreImageFile(answer->trimmed(), GetCommonName(p.name, p.year()), HeadshotFolder, &error).isEmpty() &&
      !error.isEmpty())
    prompts().message(error, MsgButtons::OK, MsgIcon::Exclamation, tr_("Download Headshot from URL..."), std::nullopt,
                      mainWindow().widget());
}

void SetHeadshotAsPrimary(bool pictureShown) {
  // Index 0 stands for the primary itself, so there is nothing to swap.
  if (!pictureShown || AlternateHeadshotIndex <= 0 || CurrentHeadshotFile.isEmpty()) return;
  // The index has to agree with the number in the shown file's name: with index 2, "Ann Lee_2.jpg"
  // gives "Ann Lee.jpg", while "Ann Lee_3.jpg" gives "" and ends in the message below.
  const QString primary = PrimaryHeadshotOf(CurrentHeadshotFile, AlternateHeadshotIndex);
  if (primary.isEmpty() || !SwapHeadshotFiles(primary, CurrentHeadshotFile)) {
    prompts().message(tr_("The headshot could not be made the primary headshot."), MsgButtons::OK,
                      MsgIcon::Exclamation, tr_("Set as primary Headshot"), std::nullopt, mainWindow().widget());
    return;
  }
  const SelectedPerson p = SelectedCreditPerson();
  mainWindow().LoadHeadShot(p.name, true, p.birthYear);
}

QString DroppedImageSource(const QMimeData* data) {
  if (!data) return QString();
  if (data->hasText() && !data->text().trimmed().isEmpty()) {
    // A file manager's text is the file's URL: the file itself is meant.
    const QString text = data->text().trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    const QUrl u(text);
    return u.isLocalFile() ? u.toLocalFile() : text;
  }
  // Reached when the text is missing or blank. Web addresses in the list are passed over until a
  // local file is found.
  if (data->hasUrls())
    for (const QUrl& u : data->urls())
      if (u.isLocalFile()) return u.toLocalFile();
  return QString();
}

void DropHeadshot(const QString& source) {
  const SelectedPerson p = SelectedCreditPerson();
  if (p.name.isEmpty() || source.isEmpty()) return;
  // This runs from the event loop, where Qt does not support exceptions escaping a handler, so
  // they end here. A failure the store reports is thrown too and meets the same trace and message.
  try {
    QString error;
    if (StoreImageFile(source, GetCommonName(p.name, p.year()), HeadshotFolder, &error).isEmpty() && !error.isEmpty())
      throw FileError(error);
  } catch (const std::exception& e) {
    const QString text = QString::fromStdString(e.what());
    TraceLog(QStringLiteral("picActor_OLEDragDrop: ") + text, TraceLevel::Error);
    prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, tr_("An error occurred"), std::nullopt,
                      mainWindow().widget());
  }
}

// ---------------------------------------------------------------------------

HeadshotController::HeadshotController(frmMain* window) : QObject(window), window_(window) {
  // A menu entry that is not found is skipped. Passing this as the context ends the connection
  // when the controller is destroyed.
  auto on = [this](const char* name, auto slot) {
    if (QAction* a = window_->menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, slot);
  };
  on("mCheckHeadshots", [] { CheckForNewHeadshots(); });
  on("mSearchForHeadshot", [] { SearchHeadshotOnWeb(); });
  on("mDownloadHeadshotFromURL", [] { DownloadHeadshotFromURL(); });
  // The picture is tested when the action is triggered, not when it is connected.
  on("mSetHeadshotAsPrimary", [this] { SetHeadshotAsPrimary(pictureShown()); });
  on("mHeadshotImport", [this] { ShowHeadshotWizard(window_); });
  on("mManageHeadshots", [this] { ShowManageHeadshots(window_); });
  picture_ = window_->ui().picActor;
  // Without this the label would get no drag or drop events, and the filter would have none to
  // handle.
  picture_->setAcceptDrops(true);
  picture_->installEventFilter(this);
  // The picture goes with the window's children, after the window's own
  // members: stop watching it before then.
  connect(window_, &frmMain::tearingDown, this, [this] {
    if (picture_) picture_->removeEventFilter(this);
    // From here on pictureShown() is false and the event filter passes everything to the base
    // class.
    picture_ = nullptr;
  });
}

bool HeadshotController::pictureShown() const { return picture_ && !picture_->pixmap().isNull(); }

bool HeadshotController::eventFilter(QObject* watched, QEvent* e) {
  if (!picture_ || watched != picture_) return QObject::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) AlternateHeadshot();
      return true;
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::RightButton)
        if (QMenu* menu = window_->menu(QStringLiteral("mHeadshotTools"))) menu->popup(m->globalPosition().toPoint());
      return true;
    }
    // Qt sends the second click of a fast pair as a double click instead of a press. The first
    // press has already stepped once; with a picture shown this steps again, so quick clicking
    // loses no step.
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (pictureShown())
          AlternateHeadshot();
        else
          SearchHeadshotOnWeb();
      }
      return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // The enter and move events both derive from QDropEvent, so one cast serves both. A drag
      // with neither text nor URLs is not accepted.
      auto* d = static_cast<QDropEvent*>(e);
      if (d->mimeData()->hasText() || d->mimeData()->hasUrls()) d->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* d = static_cast<QDropEvent*>(e);
      // The mime data belongs to the drag and may be gone after this event, so the source is taken
      // out now and the queued call carries its own copy. The call is dropped if the controller is
      // destroyed first.
      d->acceptProposedAction();
      // Stored once the drop has ended: the fetch waits in an event loop of its own.
      const QString source = DroppedImageSource(d->mimeData());
      QMetaObject::invokeMethod(this, [source] { DropHeadshot(source); }, Qt::QueuedConnection);
      return true;
    }
    default:
      return QObject::eventFilter(watched, e);
  }
}
