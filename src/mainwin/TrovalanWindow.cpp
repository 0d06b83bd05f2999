#include "mainwin/TrovalanWindow.h"

#include "shell/Startup.h"

// ---- includes: browser ----
// ---- includes: display ----
#include "display/Appearances.h"
#include "display/CreditCommands.h"
#include "display/CreditLists.h"
#include "display/ProfileDisplay.h"
// ---- includes: skins ----
#include "skins/WebPaneController.h"
// ---- includes: export ----
#include "core/Translate.h"
#include "export/StoreItExport.h"
#include "platform/Prompts.h"
// ---- includes: people ----
#include "people/AwardsPane.h"
#include "people/PeopleCommands.h"
// ---- end of includes ----

TrovalanWindow::TrovalanWindow() {
  // ---- construction: browser ----

  // ---- construction: display ----
  display_ = new ProfileDisplay(*this);

  // ---- construction: skins ----
  webPane_ = new WebPaneController(*this);

  // ---- construction: export ----
  if (QAction* storeIt = menuItem(QStringLiteral("mExportStoreIt")))
    connect(storeIt, &QAction::triggered, this, [this] {
      const QString file = prompts().saveFile(Translate(QStringLiteral("Collection as StoreIt Text File...")),
                                              QStringLiteral("TRVStoreIt.txt"),
                                              QStringLiteral("Text files (*.txt)"), this);
      if (!file.isEmpty()) ExportStoreIt(file);
    });

  // ---- construction: people ----
  people_ = std::make_unique<PeopleController>(this);

  // ---- end of construction ----
}

TrovalanWindow::~TrovalanWindow() = default;

// ---- forwards: browser ----

// ---- forwards: display ----
void TrovalanWindow::GetProfileInfos(const QString& id, bool isEpisode, bool withRelated) {
  display_->GetProfileInfos(id, isEpisode, withRelated);
}
void TrovalanWindow::ClearAllProfileInfos() { display_->ClearAllProfileInfos(); }
void TrovalanWindow::ClearProfileInfos() { display_->ClearProfileInfos(); }
void TrovalanWindow::EnableTab(int index) { display_->EnableTab(index); }
void TrovalanWindow::ClearAppearences(QTreeWidget* list) { display_->ClearAppearences(list); }
void TrovalanWindow::SetLockInMenu(const QString& lockName, QAction* item) { display_->SetLockInMenu(lockName, item); }
void TrovalanWindow::ShowLockMenu(const QString& lockName) { display_->ShowLockMenu(lockName); }
void TrovalanWindow::ToggleLockItem(QAction* item) { display_->ToggleLockItem(item); }
void TrovalanWindow::UpdateCredits(const QString& profileId) { display_->Credits().UpdateCredits(profileId); }
void TrovalanWindow::UpdateTVCredits(const QString& seriesId, const QString& season, const QString& episodeTitle,
                                     const QString& episodeId) {
  display_->Credits().UpdateTVCredits(seriesId, season, episodeTitle, episodeId);
}
void TrovalanWindow::LoadHeadShot(const QString& name, bool reset, const QString& birthYear) {
  display_->Credits().LoadHeadShot(name, reset, birthYear);
}
void TrovalanWindow::GetAppearances(const QString& name, const QString& birthYear, QTreeWidget* list, bool inMainWindow) {
  display_->AppearancesList().GetAppearances(name, birthYear, list, inMainWindow);
}
void TrovalanWindow::GetEpisodeProfiles(const QString& episodeId) {
  display_->AppearancesList().GetEpisodeProfiles(episodeId);
}
void TrovalanWindow::GetBoxsetProfiles(const QString& boxSetId) { display_->AppearancesList().GetBoxsetProfiles(boxSetId); }
QLabel* TrovalanWindow::CoverWindowPicture() { return display_->CoverWindowPicture(); }
void TrovalanWindow::AddAlias(const QString& name, int birthYear) { display_->Commands().AddAlias(name, birthYear); }

// ---- forwards: skins ----
void TrovalanWindow::EnableWebSkin(bool enable) { webPane_->EnableWebSkin(enable); }
bool TrovalanWindow::DisplaySkin(const QString& id, bool isEpisode, const QString& backId) {
  return webPane_->DisplaySkin(id, isEpisode, backId);
}
void TrovalanWindow::ShowSelectionAgain() { webPane_->ShowSelectionAgain(); }

// ---- forwards: export ----

// ---- forwards: people ----
void TrovalanWindow::GetAwards(const QString& title, const QString& year) { people_->awards().GetAwards(title, year); }
void TrovalanWindow::GetEpisodeAwards(const QString& seriesTitle, const QString& episodeTitle) {
  people_->awards().GetEpisodeAwards(seriesTitle, episodeTitle);
}
void TrovalanWindow::FindAwardsForActor(const QString& name, const QString& birthYear) {
  people_->awards().FindAwardsForActor(name, birthYear);
}

// ---- end of forwards ----

void InstallTrovalanWindow() {
  startupServices().makeMainWindow = [] { return std::unique_ptr<frmMain>(new TrovalanWindow); };
}
