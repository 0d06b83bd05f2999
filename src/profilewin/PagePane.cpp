/*
 * Shows local pages in web views and decides what a text page may load. navigate() stores the
 * target and asks ensureView() for the view, which at first use builds either the skin view or a
 * plain view with its own profile, guard and page. Requests of a text page pass the guard and its
 * navigations pass acceptNavigationRequest(); both apply TextPageUrlAllowed(). Clicked web links
 * leave through openLater() instead of loading in the pane.
 */
#include "profilewin/PagePane.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "core/Globals.h"
#include "core/Trace.h"
#include "display/DisplayText.h"
#include "platform/Prompts.h"
#include "skins/SkinWebView.h"

namespace {
bool webViewsPossible() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The zero timer opens the address only when control is back in the event loop, outside the page's
// navigation callback. If context is destroyed before that, nothing opens.
void openLater(QObject* context, const QUrl& url) {
  const QString address = url.toString();
  if (!IsWebAddress(address)) return;
  QTimer::singleShot(0, context, [address] { prompts().openUrl(address); });
}
}  // namespace

bool TextPageUrlAllowed(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("about") || scheme == QLatin1String("data")) return true;
  if (scheme != QLatin1String("file") || TempDataFolder.isEmpty()) return false;
  QString temp = QDir::cleanPath(TempDataFolder);
  if (temp == QLatin1String("/")) return false;
  // The slash keeps sibling folders out: with /tmp/app, the file /tmp/app2/x does not match.
  // Cleaning the URL's path turns /tmp/app/../x into /tmp/x, which fails too.
  temp += QLatin1Char('/');
  return QDir::cleanPath(url.toLocalFile()).startsWith(temp);
}

void TextPageGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (TextPageUrlAllowed(info.requestUrl())) return;
  TraceLog(QStringLiteral("Profile window: refused ") + info.requestUrl().toString(), TraceLevel::Info);
  info.block(true);
}

TextPage::TextPage(QWebEngineProfile* profile, QObject* parent, bool catcher)
    : QWebEnginePage(profile, parent), catcher_(catcher) {}

bool TextPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool) {
  if (catcher_) {
    // The link meant for a new window: open it outside, then go.
    openLater(parent(), url);
    // The page is still inside its own callback, so it is deleted later. The link's timer hangs on
    // the parent, the page that asked for the window, and so outlives this one.
    deleteLater();
    return false;
  }
  if (type == NavigationTypeLinkClicked && IsWebAddress(url.toString())) {
    openLater(this, url);
    return false;
  }
  return TextPageUrlAllowed(url);
}

QWebEnginePage* TextPage::createWindow(WebWindowType) {
  // Links with a target ("_blank") ask for a window; a page of their own
  // takes the address and opens it in the default browser.
  return new TextPage(profile(), this, true);
}

PagePane::PagePane(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

PagePane::~PagePane() {
  // A text page must go before its profile.
  if (view_ && page_) {
    // Page and profile are both children of the pane, and QObject deletes children in the order
    // they were added: the profile, made first, would otherwise go first.
    view_->setPage(nullptr);
    delete page_;
    page_ = nullptr;
  }
}

QWebEngineView* PagePane::ensureView() {
  if (view_ || !webViewsPossible()) return view_;
  if (kind_ == SkinPreview) {
    auto* skin = new SkinWebView(this);
    connect(skin->skinPage(), &SkinWebPage::linkAction, this, [](const SkinLinkAction& a) {
      if (a.kind == SkinLinkAction::OpenExternal) prompts().openUrl(a.url);
    });
    view_ = skin;
  } else {
    view_ = new QWebEngineView(this);
    profile_ = new QWebEngineProfile(this);  // no storage name: off the record
    profile_->setUrlRequestInterceptor(new TextPageGuard(profile_));
    auto* s = profile_->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);  // the guard decides which
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    page_ = new TextPage(profile_, this);
    view_->setPage(page_);
  }
  layout()->addWidget(view_);
  return view_;
}

void PagePane::navigate(const QString& target) {
  target_ = target;
  if (QWebEngineView* v = ensureView())
    v->setUrl(target.startsWith(QLatin1String("about:")) ? QUrl(target) : QUrl::fromLocalFile(target));
}
