#include "mainwin/TrovalanWindow.h"

#include "shell/Startup.h"

// ---- includes: browser ----
#include "browser/CollectionBrowser.h"
#include "browser/ViewMenuOptions.h"
#include "browser/frmSettings.h"
#include "shell/Hyperlink.h"
#include "shell/frmAbout.h"
#include "shell/frmEncryption.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include "shell/ShellWidgets.h"
// ---- includes: display ----
// ---- includes: skins ----
// ---- includes: export ----
// ---- includes: people ----
// ---- end of includes ----

TrovalanWindow::TrovalanWindow() {
  // ---- construction: browser ----
  browser_ = new CollectionBrowser(*this);
  new ViewMenuOptions(*this);
  if (QAction* settings = menuItem(QStringLiteral("mSettings")))
    connect(settings, &QAction::triggered, this, [this] { ShowSettings(this); });
  frmAbout::EncryptionPad() = [] { ShowEncryptionPad(QApplication::activeWindow()); };
  // The UPC and IMDb labels of the details pane look like links from the start.
  for (const char* name : {"UPC", "urlIMDB"})
    if (auto* label = ui().Details->findChild<QLabel*>(QString::fromLatin1(name)))
      InitHyperlink(label, label->text(), QString());

  // ---- construction: display ----

  // ---- construction: skins ----

  // ---- construction: export ----

  // ---- construction: people ----

  // ---- end of construction ----
}

TrovalanWindow::~TrovalanWindow() = default;

// ---- forwards: browser ----
void TrovalanWindow::GetMovieNames() { browser_->GetMovieNames(); }
void TrovalanWindow::ShowMovie(const QString& profileId, bool addToHistory) {
  browser_->ShowMovie(profileId, addToHistory);
}
void TrovalanWindow::ChangeMode(bool movies) { browser_->ChangeMode(movies); }
void TrovalanWindow::ReloadColTypeTabs() { browser_->ReloadColTypeTabs(); }
void TrovalanWindow::GetLastSelectedItem() { browser_->GetLastSelectedItem(); }
void TrovalanWindow::UpdateSeriesNames() { browser_->UpdateSeriesNames(); }
void TrovalanWindow::UpdateEpisodes(const QString& seriesId, const QString& season) {
  browser_->UpdateEpisodes(seriesId, season);
}
void TrovalanWindow::LoadTabs() { browser_->LoadTabs(); }
void TrovalanWindow::UpdateSeasons(const QString& seriesId) { browser_->UpdateSeasons(seriesId); }
void TrovalanWindow::UpdateEpisodeList(Recordset& rs) { browser_->UpdateEpisodeList(rs); }
void TrovalanWindow::UpdateSeriesList() { browser_->UpdateSeriesList(ui().listSeries->currentItem()); }
void TrovalanWindow::AddHistoryBack(const QString& key, const QString& text, bool clearForward) {
  browser_->AddHistoryBack(key, text, clearForward);
}
void TrovalanWindow::SelectEpisodeByKey(const QString& episodeId) { browser_->SelectEpisodeByKey(episodeId); }
void TrovalanWindow::ListTitle(const Recordset& rs, int& group, int indent) { browser_->ListTitle(rs, group, indent); }
void TrovalanWindow::ShowFilterBox() { browser_->ShowFilterBox(); }
void TrovalanWindow::SpecialProfileOrder(const QString& category) { browser_->SpecialProfileOrder(category); }
void TrovalanWindow::UpdateFilters() { browser_->UpdateFilters(); }
void TrovalanWindow::ShowTagFilter() { browser_->ShowTagFilter(); }
void TrovalanWindow::UpdateCollectionList(QTreeWidget* tree, bool singleNode) {
  browser_->UpdateCollectionList(tree, singleNode);
}
void TrovalanWindow::ShowSQLQueryWindow(bool show) { browser_->ShowSQLQueryWindow(show); }

// ---- forwards: display ----

// ---- forwards: skins ----

// ---- forwards: export ----

// ---- forwards: people ----

// ---- end of forwards ----

void InstallTrovalanWindow() {
  startupServices().makeMainWindow = [] { return std::unique_ptr<frmMain>(new TrovalanWindow); };
}
