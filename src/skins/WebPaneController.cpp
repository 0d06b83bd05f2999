/*
 * Switches the main window between its ordinary display panes and a web view that draws the
 * selected record, and carries out the links clicked in that view. Requests for a record go
 * through DisplaySkin, which hands them to the global renderer with this object as the browser or,
 * while IsLoading is set, keeps just the latest one. The main window's Show event then queues
 * renderPending to draw the kept record. Links travel the other way, from the view's linkAction
 * signal into Act. The check mark of the mSkinEnable menu item is the on/off state that the
 * methods share.
 */
#include "skins/WebPaneController.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"
#include "shell/frmListView.h"
#include "shell/frmMain.h"
#include "skins/SkinWebView.h"
#include "skins/frmEditSkin.h"

WebPaneController::WebPaneController(frmMain& w) : QObject(&w), w_(w) {
  w_.installEventFilter(this);
  if (QAction* a = w_.menuItem(QStringLiteral("mSkinEnable")))
    connect(a, &QAction::triggered, this, [this] { EnableSkinClicked(); });
  if (QAction* a = w_.menuItem(QStringLiteral("mEditSkin"))) connect(a, &QAction::triggered, this, [] { SelectSkin(); });
  // Edit > "Skins...": the skin editor, modal, owned by the main window.
  if (QAction* a = w_.menuItem(QStringLiteral("mEditSkins")))
    connect(a, &QAction::triggered, this, [this] { ShowSkinEditor(&w_); });
  // An episode request from elsewhere runs as if its link had been clicked in the page. The unused
  // fields stay empty because Act reads only the id for this kind.
  listViewActions().showEpisode = [this](const QString& episodeId) {
    Act(SkinLinkAction{SkinLinkAction::Episode, QString(), QString(), episodeId, QString()});
  };
}

bool WebPaneController::moviesMode() const {
  QAction* a = w_.menuItem(QStringLiteral("mMovies"));
  return !a || a->isChecked();
}

// Returns the part of the key before the first '|': "12|x" gives "12", and "12" stays whole. A row
// must be selected as well as current, because Qt keeps the current row after clearSelection.
QString WebPaneController::selectedKey(bool episodes) const {
  QTreeWidget* list = episodes ? static_cast<QTreeWidget*>(w_.ui().listEpisodes) : w_.ui().listSeries;
  if (!list) return QString();
  QTreeWidgetItem* row = list->currentItem();
  if (!row || !row->isSelected()) return QString();
  QString key = row->data(0, NodeKeyRole).toString();
  const int bar = key.indexOf(QLatin1Char('|'));
  return bar < 0 ? key : key.left(bar);
}

void WebPaneController::EnableWebSkin(bool enable) {
  TraceLog(QStringLiteral("EnableWebSkin(%1)").arg(enable ? "True" : "False"), TraceLevel::Enter);
  const auto& u = w_.ui();
  u.Split1->setControl2(enable ? u.WebSkin : static_cast<QWidget*>(u.Split3));
  // setChecked does not emit triggered, so this does not start EnableSkinClicked again.
  if (QAction* a = w_.menuItem(QStringLiteral("mSkinEnable"))) a->setChecked(enable);
  u.WebSkin->setVisible(enable);
  u.Split3->setVisible(!enable);
  // The media badge belongs to movies mode; TV mode shows the season list in its place.
  u.picMedium->setVisible(!enable && moviesMode() && !u.picMedium->pixmap().isNull());
  if (moviesMode()) {
    if (enable) {
      const int position = u.Split1->Position();
      // With Frame1_1 at 3000 twips and Split6 at 2000, a splitter at 6000 is beyond 3150: 6000 is
      // saved and the splitter moves to 4000. Switching off puts it back at 6000; a saved value of
      // 0 or less counts as none.
      if (position > WidthTwips(u.Frame1_1) + 150) {
        w_.SavedSplit1Position = position;
        u.Split1->setPosition(position - WidthTwips(u.Split6));
      }
    } else if (w_.SavedSplit1Position > 0) {
      u.Split1->setPosition(w_.SavedSplit1Position);
    }
  }
  u.picActor->setVisible(!enable);
  if (moviesMode()) u.picCover->setVisible(!enable);
  u.Split1->Layout();
  // The display panes were laid out while the web pane stood in their place.
  if (!enable) w_.OpenCollapsedSplitters();
}

SkinWebView* WebPaneController::ensureView() {
  if (!view_) {
    QWidget* place = w_.ui().WebSkin;
    auto* layout = place->layout() ? place->layout() : new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    // The placeholder widget owns the view. The link signal is connected only here, at creation,
    // so each link reaches Act once.
    view_ = new SkinWebView(place);
    layout->addWidget(view_);
    connect(view_->skinPage(), &SkinWebPage::linkAction, this, [this](const SkinLinkAction& a) { Act(a); });
  }
  return view_;
}

void WebPaneController::navigate(const QString& target) { ensureView()->navigate(target); }

// Hides the placeholder, so no browser has to be made just to be hidden.
void WebPaneController::hideBrowser() { w_.ui().WebSkin->hide(); }

bool WebPaneController::DisplaySkin(const QString& id, bool isEpisode, const QString& backId) {
  if (IsLoading) {
    // The start selects a record more than once; a skin's messages would come over the splash each time.
    pending_ = PendingPage{id, backId, isEpisode};
    CurrentID = id;
    CurrentIDIsEpisode = isEpisode;
    return true;
  }
  // A direct rendering replaces a remembered page, which must not be drawn over it later.
  pending_.reset();
  return ::DisplaySkin(*this, CurrentSkin, id, isEpisode, backId);
}

bool WebPaneController::eventFilter(QObject* watched, QEvent* e) {
  if (watched == &w_ && e->type() == QEvent::Show && pending_)
    QTimer::singleShot(0, this, [this] { renderPending(); });
  return QObject::eventFilter(watched, e);
}

void WebPaneController::renderPending() {
  // When the program is still loading or the window is hidden again, the page stays remembered for
  // a later Show.
  if (!pending_ || IsLoading || !w_.isVisible()) return;
  const PendingPage page = *pending_;
  pending_.reset();
  QAction* a = w_.menuItem(QStringLiteral("mSkinEnable"));
  if (a && a->isChecked()) ::DisplaySkin(*this, CurrentSkin, page.id, page.isEpisode, page.backId);
  // The start left the record to the pane. When the pane is off now (no skin chosen,
  // or the skin is gone), the ordinary panes show it in full: credits, badge, awards.
  if (a && a->isChecked()) return;
  if (moviesMode()) {
    const QString id = selectedKey(false);
    if (!id.isEmpty()) w_.UpdateSeriesList(id);
  } else {
    const QString id = selectedKey(true);
    if (!id.isEmpty()) w_.SelectEpisodeByKey(id);
  }
}

void WebPaneController::ShowSelectionAgain() {
  if (moviesMode()) {
    const QString id = selectedKey(false);
    if (!id.isEmpty()) w_.UpdateSeriesList(id);
  } else {
    const QString id = selectedKey(true);
    if (!id.isEmpty()) DisplaySkin(id, true, QString());
  }
}

void WebPaneController::EnableSkinClicked() {
  // The menu item has flipped its check mark already.
  QAction* a = w_.menuItem(QStringLiteral("mSkinEnable"));
  // Clears the old page, but only if a browser exists already.
  if (view_) view_->navigate(QStringLiteral("about:blank"));
  if (moviesMode()) {
    const QString id = selectedKey(false);
    if (!id.isEmpty()) w_.UpdateSeriesList(id);
  } else {
    const QString id = selectedKey(true);
    if (!id.isEmpty()) DisplaySkin(id, true, QString());
  }
  // Read after the rendering: a cancelled skin choice has switched the pane off.
  EnableWebSkin(a && a->isChecked());
}

void WebPaneController::Act(const SkinLinkAction& action) {
  switch (action.kind) {
    case SkinLinkAction::Actor: {
      frmListView* list = ListViewWindow();
      list->setWindowTitle(action.name);
      w_.GetAppearances(action.name, action.birthYear, list->MultiList(), false);
      list->show();
      // The number of rows is known only after GetAppearances, so the title is set a second time:
      // a name with 12 rows ends in "(12 entries)", with the word translated.
      list->setWindowTitle(action.name + QStringLiteral(" (") + QString::number(list->MultiList()->topLevelItemCount()) +
                           QLatin1Char(' ') + Translate(QStringLiteral("entries")) + QLatin1Char(')'));
      break;
    }
    case SkinLinkAction::Profile:
      if (w_.ui().listSeries) w_.ui().listSeries->clearSelection();
      w_.ShowMovie(action.id, true);
      break;
    case SkinLinkAction::Episode:
      // The record shown so far goes along as the one to return to.
      DisplaySkin(action.id, true, CurrentID);
      w_.GetEpisodeInfo(action.id);
      break;
    case SkinLinkAction::OpenExternal:
      prompts().openUrl(action.url);
      break;
    default:
      break;
  }
}
