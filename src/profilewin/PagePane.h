#pragma once
// The profile window's web panes. Each remembers the page it was pointed at
// and shows it in a web view made at first use; on the offscreen and minimal
// platforms, which cannot draw a web view, only the page is remembered.
//
// Text panes (overview, notes, info value) run no script, load nothing
// remote, read only files of the temporary folder and open no window; a web
// link the user clicks opens in the default browser. The skin preview is the
// program's skin view, whose program links do nothing here.
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWidget>

#include "skins/SkinRender.h"

class QWebEngineProfile;
class QWebEngineView;

// Whether a text pane may load this URL: about: and data: pages and files
// below the temporary folder.
bool TextPageUrlAllowed(const QUrl& url);

class TextPageGuard : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

class TextPage : public QWebEnginePage {
  Q_OBJECT
 public:
  // catcher: a page made only to receive a link meant for a new window.
  TextPage(QWebEngineProfile* profile, QObject* parent, bool catcher = false);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  bool catcher_;
};

class PagePane : public QWidget, public SkinBrowser {
  Q_OBJECT
 public:
  enum Kind { Text, SkinPreview };
  PagePane(Kind kind, QWidget* parent);
  ~PagePane() override;
  // "about:blank" or a local file path.
  void navigate(const QString& target) override;
  void hideBrowser() override { hide(); }
  // The page the pane was last pointed at.
  QString target() const { return target_; }
  // The web view, nullptr until the first page (and always on offscreen).
  QWebEngineView* view() const { return view_; }

 private:
  QWebEngineView* ensureView();
  Kind kind_;
  QString target_;
  QWebEngineProfile* profile_ = nullptr;
  TextPage* page_ = nullptr;
  QWebEngineView* view_ = nullptr;
};
