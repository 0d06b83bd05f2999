#pragma once
// The episode assignment window: every TV series with its seasons on the
// left; on the right the chosen season's episodes the profile does not hold
// yet and every episode it holds. Each assignment and removal is stored at
// once; "Done" closes. While it is open every other window of the program is
// disabled, whoever opened it.
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SplitPanel;

class frmAssignEpisodes : public QWidget {
  Q_OBJECT
 public:
  // Tree nodes of a season carry these (series nodes carry neither).
  static constexpr int SeriesIdRole = Qt::UserRole + 10;
  static constexpr int SeasonRole = Qt::UserRole + 11;

  // owner: the window that opened it (it stays the owner while disabled).
  // listText: the main window's selected collection-list row, for the caption.
  frmAssignEpisodes(const QString& profileId, const QString& listText, QWidget* owner = nullptr);
  ~frmAssignEpisodes() override;

  // Disables the other windows, places the window and fills tree and lists.
  // Raises DbError.
  void Form_Load();

  void AddSelectedEpisodes();
  void RemoveSelectedEpisodes();
  void UpdateAssignedEpisodes();
  // The available episodes of a season node; a series node empties the
  // list, no node leaves it alone.
  void UpdateSeasonEpisodes(QTreeWidgetItem* node);
  void ResizeEpisodeLists();

  const QString& profileId() const { return profileId_; }
  bool assignmentsChanged() const { return assignmentsChanged_; }
  SplitPanel* split() const { return split_; }
  QTreeWidget* treeSeriesSeason() const { return treeSeriesSeason_; }
  QFrame* frameRight() const { return frameRight_; }
  QTreeWidget* listEpisodes() const { return listEpisodes_; }
  QTreeWidget* listAssignedEpisodes() const { return listAssignedEpisodes_; }
  QLabel* labelEpisodes() const { return labelEpisodes_; }
  QLabel* labelAssignedEpisodes() const { return labelAssignedEpisodes_; }
  QPushButton* cbAddEpisode() const { return cbAddEpisode_; }
  QPushButton* cbRemoveEpisode() const { return cbRemoveEpisode_; }
  QPushButton* cbDone() const { return cbDone_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void fillTree();
  void treeClicked(QTreeWidgetItem* node);
  void episodeDoubleClicked();
  // A failed query or statement: traced and told, the window stays.
  void report(const QString& where, const QString& message);
  void Form_Unload();

  QString profileId_;
  QString listText_;
  bool assignmentsChanged_ = false;
  bool loaded_ = false;
  bool unloaded_ = false;
  SplitPanel* split_;
  QTreeWidget* treeSeriesSeason_;
  QFrame* frameRight_;
  QLabel *labelEpisodes_, *labelAssignedEpisodes_;
  QTreeWidget *listEpisodes_, *listAssignedEpisodes_;
  QPushButton *cbAddEpisode_, *cbRemoveEpisode_, *cbDone_;
};
