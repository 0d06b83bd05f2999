#include "mainwin/TrovalanWindow.h"

#include "shell/Startup.h"

// ---- includes: browser ----
// ---- includes: display ----
// ---- includes: skins ----
// ---- includes: export ----
// ---- includes: people ----
#include "people/AwardsPane.h"
#include "people/PeopleCommands.h"
// ---- end of includes ----

TrovalanWindow::TrovalanWindow() {
  // ---- construction: browser ----

  // ---- construction: display ----

  // ---- construction: skins ----

  // ---- construction: export ----

  // ---- construction: people ----
  people_ = std::make_unique<PeopleController>(this);

  // ---- end of construction ----
}

TrovalanWindow::~TrovalanWindow() = default;

// ---- forwards: browser ----

// ---- forwards: display ----

// ---- forwards: skins ----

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
