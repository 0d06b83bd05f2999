#pragma once
// The main window's web pane: switching it in place of the ordinary display
// panes, rendering into it through CurrentSkin, the View menu's "Enable
// Skin" and "Select Skin...", and the actions of the page links.
#include <QObject>
#include <optional>

#include "skins/SkinRender.h"

class frmMain;
class SkinWebView;

class WebPaneController : public QObject, public SkinBrowser {
  Q_OBJECT
 public:
  explicit WebPaneController(frmMain& w);

  void EnableWebSkin(bool enable);
  // While the program starts (IsLoading) the page is only remembered: the last
  // one asked for is rendered once, when the main window is shown.
  bool DisplaySkin(const QString& id, bool isEpisode, const QString& backId);
  void ShowSelectionAgain();
  // Carries out a page link (after the navigation was cancelled).
  void Act(const SkinLinkAction& action);

  // SkinBrowser: the browser is made at first use.
  void navigate(const QString& target) override;
  void hideBrowser() override;
  SkinWebView* view() const { return view_; }
  SkinWebView* ensureView();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void renderPending();
  void EnableSkinClicked();
  bool moviesMode() const;
  QString selectedKey(bool episodes) const;

  frmMain& w_;
  SkinWebView* view_ = nullptr;
  struct PendingPage {
    QString id, backId;
    bool isEpisode = false;
  };
  std::optional<PendingPage> pending_;
};
