#pragma once
// The main window's widget tree: six nested split panels and the panes they
// hold, every control under the object name the rest of the program finds it
// by, and the layout procedures that place the contents of each pane whenever
// its split panel reports a new layout. Measures are twips.
#include <QObject>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMainWindow;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QWidget;
class ReportList;
class SplitPanel;
class TabStrip;

struct MainWindowWidgets {
  SplitPanel *Split1 = nullptr, *Split2 = nullptr, *Split3 = nullptr, *Split4 = nullptr, *Split5 = nullptr,
             *Split6 = nullptr;
  QToolBar* toolMain = nullptr;
  QToolButton *MoveBack = nullptr, *MoveForward = nullptr;
  // Collection pane
  QFrame* Frame1_1 = nullptr;
  QLabel* labelFilterCount = nullptr;
  TabStrip* tabColList = nullptr;
  ReportList* listSeries = nullptr;
  QComboBox* comboFilter = nullptr;
  // Profile display
  TabStrip* tabMain = nullptr;
  QFrame* Frame3_1 = nullptr;
  QWidget* Details = nullptr;
  QWidget* AV = nullptr;
  ReportList* ListCast = nullptr;
  QFrame* FrameCrew = nullptr;
  ReportList* ListCrew = nullptr;
  QTreeWidget* treeCrew = nullptr;
  // Appearances and awards
  ReportList* listAppearences = nullptr;
  QFrame* FrameAwards = nullptr;
  QLabel* labelAwards = nullptr;
  QTreeWidget* treeAwards = nullptr;
  // Seasons and episodes
  QFrame* Frame4_1 = nullptr;
  QListWidget* listSeasons = nullptr;
  QLabel* picMedium = nullptr;
  QLabel* picActor = nullptr;
  QFrame* Frame4_2 = nullptr;
  ReportList* listEpisodes = nullptr;
  QLabel* picCover = nullptr;
  // The web pane's place; the skins fill it with the browser when first switched on.
  QWidget* WebSkin = nullptr;
};

class MainWindowLayout : public QObject {
  Q_OBJECT
 public:
  // Builds the widget tree into w (central widget Split1, toolbar toolMain)
  // and wires the split panels.
  explicit MainWindowLayout(QMainWindow* w);
  const MainWindowWidgets& widgets() const { return ui_; }

  void ResizeCollectionPane();
  // The width of the collection list's title column: 0.78 of the list, less
  // where the collection number beside it would not be seen whole.
  static int TitleColumnWidth(const QTreeWidget* list);
  void ResizeSeasonPane();
  void ResizeEpisodePane();
  void ResizeProfilePane();
  void ResizeCrewPane();
  void ResizeAwardsPane();
  // Sizes the name and role columns of the cast and crew lists to their width.
  void SizeCreditColumns();
  // Shows or hides a button of the toolbar toolMain (a toolbar shows its
  // widgets through their actions).
  void SetToolButtonVisible(QToolButton* button, bool visible);
  // Shows the display pane of index (1 cast and crew, 2 Details, 3 Audio/Video).
  void EnableTab(int index);
  // Puts the profile display's panes in the places of the Details and AV
  // placeholders (same object names); the placeholders are deleted.
  void ReplaceDisplayPanes(QWidget* details, QWidget* av);

  // The default share of a split panel when its stored position is empty.
  static double DefaultShare(int panel);

 private:
  bool moviesMode() const;
  bool filterShown() const;

  QMainWindow* window_;
  MainWindowWidgets ui_;
  bool creditColumnsPending_ = false;
};
