#pragma once
// The web pane: a browser of its own (an off-the-record profile, no remote
// loads, file access only inside the program's own folders, no new windows)
// whose navigations go through RouteSkinLink. Program links are cancelled
// and reported after the navigation handler returned (linkAction); they act
// only right after the user clicked or pressed a key in the pane, so a page
// script cannot fire them by itself.
#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "skins/SkinRender.h"

class QWebEngineProfile;

// Refuses every request outside the allowed folders and every web address.
class SkinRequestGuard : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};
// Whether a page of the web pane may load this URL: about: and data: pages,
// and files below the temporary folder, the skins, the cover and headshot
// folders, the user data folder's "Images" and the program's html/images.
bool SkinUrlAllowed(const QUrl& url);

class SkinWebPage : public QWebEnginePage {
  Q_OBJECT
 public:
  explicit SkinWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);
  // A real mouse click or key press reached the pane.
  void noteUserInput() { lastInput_.start(); }
  bool userActedRecently() const;

 Q_SIGNALS:
  // Queued: raised after the navigation handler has returned.
  void linkAction(const SkinLinkAction& action);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  QElapsedTimer lastInput_;
};

class SkinWebView : public QWebEngineView, public SkinBrowser {
  Q_OBJECT
 public:
  explicit SkinWebView(QWidget* parent = nullptr);
  ~SkinWebView() override;
  void navigate(const QString& target) override;
  void hideBrowser() override { hide(); }
  SkinWebPage* skinPage() const { return page_; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QWebEngineProfile* profile_ = nullptr;
  SkinWebPage* page_ = nullptr;
};

Q_DECLARE_METATYPE(SkinLinkAction)
