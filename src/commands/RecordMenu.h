#pragma once
// Connects the main window's move, rename, duplicate, lock, link and IMDb
// menu items to the work of RecordCommands, asks the questions and updates
// the lists after.
#include <QObject>
#include <QStringList>

class frmMain;

class RecordMenu : public QObject {
 public:
  explicit RecordMenu(frmMain* window);

  void MoveSelected();
  void RenameCollectionType();
  void RenameSeason();
  void DuplicateEpisode();
  void LockSeason(bool lock);
  void LockSelectedProfiles(bool lock);
  void SearchIMDb();
  // Asks for the IMDb number of the shown record and completes the details
  // pane's link; true only for a number other than "" and "n/a".
  bool SetIMDbLink();
  void SetLink(bool episode);

 private:
  // IDs of the selected collection-list rows (keys cut at "|", group headers left out).
  QStringList selectedProfileIds() const;
  // The collection types of the tabs after "All", untranslated.
  QStringList tabTypes() const;
  frmMain* window_;
};
