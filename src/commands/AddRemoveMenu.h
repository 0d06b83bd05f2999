#pragma once
// Connects the main window's add and remove menu items (profiles, seasons,
// blank episodes, collection-type tabs; profiles, series, seasons, episodes,
// empty tabs) to the work of AddRemoveCommands and updates the lists after.
#include <QObject>

class frmMain;
class QRandomGenerator;
class QTreeWidgetItem;

// The generator of new profile IDs, seeded once when first used; tests seed it.
QRandomGenerator& ProfileIdRandom();

class AddRemoveMenu : public QObject {
 public:
  explicit AddRemoveMenu(frmMain* window);

  void AddProfile();
  void AddSeason();
  void AddBlankEpisode();
  void AddCollectionType();
  // Removes the profile of the collection-list row after asking; none or a
  // group header does nothing.
  void RemoveProfile(QTreeWidgetItem* item);
  void RemoveProfileFromEditMenu();
  void RemoveSelected();
  void RemoveEpisode();
  void RemoveSeason();
  void RemoveSeries();
  void RemoveCollectionType();

 private:
  frmMain* window_;
};
