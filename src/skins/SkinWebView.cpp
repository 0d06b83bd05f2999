#include "skins/SkinWebView.h"

#include <QDir>
#include <QChildEvent>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "core/Globals.h"
#include "core/Trace.h"
#include "skins/SkinFiles.h"

namespace {
QString folderOf(QString f) {
  if (f.isEmpty()) return f;
  f = QDir::cleanPath(f);
  return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}
}  // namespace

bool SkinUrlAllowed(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("about") || scheme == QLatin1String("data") || scheme == QLatin1String("qrc")) return true;
  if (scheme != QLatin1String("file")) return false;
  const QString path = QDir::cleanPath(url.toLocalFile());
  const QString program = folderOf(ProgramFolder);
  const QStringList allowed = {folderOf(TempDataFolder),
                               folderOf(SkinsFolder()),
                               folderOf(CoverFolder),
                               folderOf(HeadshotFolder),
                               UserDataFolder.isEmpty() ? QString() : folderOf(UserDataFolder + QStringLiteral("Images")),
                               program.isEmpty() ? QString() : program + QStringLiteral("html/images/")};
  for (const QString& folder : allowed)
    if (!folder.isEmpty() && folder != QLatin1String("/") && path.startsWith(folder)) return true;
  return false;
}

void SkinRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (SkinUrlAllowed(info.requestUrl())) return;
  TraceLog(QStringLiteral("Web pane: refused ") + info.requestUrl().toString(), TraceLevel::Info);
  info.block(true);
}

SkinWebPage::SkinWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
  qRegisterMetaType<SkinLinkAction>();
}

bool SkinWebPage::userActedRecently() const {
  // The navigation of a click follows it within a few milliseconds; a second
  // leaves room for a busy machine, not for a page that waits for its chance.
  return lastInput_.isValid() && lastInput_.elapsed() < 1000;
}

bool SkinWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool) {
  const SkinLinkAction action = RouteSkinLink(url, type == NavigationTypeLinkClicked && userActedRecently());
  if (action.kind == SkinLinkAction::Proceed) return SkinUrlAllowed(url);
  if (action.kind != SkinLinkAction::Cancel)
    QTimer::singleShot(0, this, [this, action] { Q_EMIT linkAction(action); });
  return false;
}

QWebEnginePage* SkinWebPage::createWindow(WebWindowType) { return nullptr; }

SkinWebView::SkinWebView(QWidget* parent) : QWebEngineView(parent) {
  setObjectName(QStringLiteral("SkinWebView"));
  profile_ = new QWebEngineProfile(this);  // no storage name: off the record
  profile_->setUrlRequestInterceptor(new SkinRequestGuard(profile_));
  auto* s = profile_->settings();
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);  // covers, headshots, skin images; the guard below decides which files
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  // Real clicks on web links become "openurl" program links; page scripts
  // run in another world and cannot read the token.
  QWebEngineScript links;
  links.setName(QStringLiteral("trv-links"));
  links.setInjectionPoint(QWebEngineScript::DocumentReady);
  links.setWorldId(QWebEngineScript::ApplicationWorld);
  links.setRunsOnSubFrames(true);
  links.setSourceCode(QStringLiteral(
      "document.addEventListener('click', function (e) {"
      "  if (!e.isTrusted) return;"
      "  var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;"
      "  if (!a || !/^(https?|mailto):/i.test(a.href)) return;"
      "  e.preventDefault();"
      "  location.href = '%1?openurl=%2|' + encodeURIComponent(a.href);"
      "}, true);").arg(SkinLinkBase(), SkinLinkToken()));
  profile_->scripts()->insert(links);
  page_ = new SkinWebPage(profile_, this);
  setPage(page_);
}

SkinWebView::~SkinWebView() {
  // The page must go before its profile.
  setPage(nullptr);
  delete page_;
  page_ = nullptr;
}

bool SkinWebView::event(QEvent* e) {
  // The engine draws into a child widget of its own, which gets the input.
  if (e->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(e)->child();
    if (child->isWidgetType()) child->installEventFilter(this);
  }
  return QWebEngineView::event(e);
}

bool SkinWebView::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
      // Only the window system (or a test driving it) sends these: page scripts cannot.
      if (page_) page_->noteUserInput();
      break;
    default:
      break;
  }
  return QWebEngineView::eventFilter(watched, e);
}

void SkinWebView::navigate(const QString& target) {
  if (target.startsWith(QLatin1String("about:"))) setUrl(QUrl(target));
  else setUrl(QUrl::fromLocalFile(target));
}
