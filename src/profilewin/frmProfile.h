#pragma once
// The profile window: one profile or episode on seven tabs (tags, locks,
// discs and prices; overview; notes; easter eggs; events and review marks;
// additional infos; a skin preview). Modeless, owned by the main window,
// deleted when it closes; it follows the record the main window shows while
// it is open (ProfileWindowOpen).
#include <QSet>
#include <QWidget>
#include <functional>
#include <vector>

#include "profilewin/ProfileWindowWork.h"

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class PagePane;
class ReportList;
class TabStrip;
class frmMain;

class frmProfile : public QWidget {
  Q_OBJECT
 public:
  // main: the owner (nullptr in tests of the window alone).
  explicit frmProfile(frmMain* main);
  ~frmProfile() override;

  // Shows the controls of tab 1 to 7 and hides those of the others.
  void EnableTab(int tab);
  // A profile (a collection-list key is cut at "|") or an episode.
  void GetProfileInfo(const QString& profileId);
  void GetEpisodeInfo(const QString& episodeId);
  // Empties the panes; the caption, ticks and bars stay.
  void ClearProfileInfos();
  // Shows no record: empty panes, no ticks or marks, the plain caption.
  void ShowNothing();
  // Another database is open: its users, event types, tags and skins, and no record.
  void Reload();
  // Writes the window's settings (its tab, the ticked users) into the open database.
  void StoreSettings();
  void ClearTags();
  void CheckTag(const QString& path);
  void UpdateUserList();
  // The tag tree takes input (false while an export runs).
  void EnableTags(bool enable);
  // Writes the four bars as the shown record's review marks.
  void UpdateDbReview();
  // Opens the one-digit box on a review bar.
  void ShowSetReview(QProgressBar* bar);

  // What is shown.
  bool recordShown() const { return shown_; }
  QString shownId() const { return ShownID; }
  bool shownIsEpisode() const { return ShownIsEpisode; }
  int currentTab() const { return CurrentTab; }
  // An event row's stored time stamp (column 0).
  static constexpr int TimestampRole = Qt::UserRole + 2;
  // Called by the unload after it stored its settings.
  std::function<void()> onUnload;

  // The controls, by their design names.
  TabStrip* Tabs;
  QGroupBox* frameTags;
  QTreeWidget* treeTags;
  QMenu* mTagTools;
  QAction *mAddTag, *mAddChildTag, *mRemoveTag;
  QGroupBox* frameLocks;
  QListWidget* listLocks;
  ReportList* listDiscs;
  QGroupBox* framePurchaseInfo;
  QLineEdit *textSRP, *textPurchasePrice, *textPurchasePlace, *textPurchaseDate;
  PagePane *Overview, *Notes;
  QPlainTextEdit* Easteregg;
  ReportList* listEvents;
  QComboBox* comboEventType;
  QDateEdit* dateEvent;
  QListWidget* listUsers;
  QPushButton *cbAddEvent, *cbUpdateEvent, *cbRemoveEvent, *cbAddUser;
  QGroupBox* frameEventComment;
  QLineEdit* textEventComment;
  QGroupBox* frameReview;
  QProgressBar *ReviewFilm, *ReviewVideo, *ReviewAudio, *ReviewExtras;
  QLabel *labelFilm, *labelVideo, *labelAudio, *labelExtras;
  QLineEdit* textReview;
  ReportList* listInfoNames;
  PagePane* WebInfoValue;
  ReportList* ListSkins;
  PagePane* WebSkin;

  // Colours a review bar by its value.
  static void SetBarColor(QProgressBar* bar);
  // Writes the text as the page "HTMLTemp" + name + ".html" and shows it in the pane.
  static void ShowTextHTML(PagePane* pane, const QString& text, const QString& name);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Form_Load();
  void Form_Unload();
  void Layout();
  void buildTagTree();
  void fillSkins();
  void showRecord(const ShownRecord& r);
  void showInfoValue(int index);
  void addEventRow(const EventRow& e);
  void tabClicked(int index);
  void skinClicked();
  QWidget* control(const QString& name) const;
  // ---- commands of the tabs (frmProfileCommands.cpp) ----
  void connectCommands();
  template <typename F>
  void guarded(const char* where, F f);
  void AddUpdateEvent(bool isUpdate);
  void removeEvent();
  void addUser();
  void eventTypeChosen(int index);
  void eventClicked(QTreeWidgetItem* row);
  void tickUsersOnly(const QString& userId);
  void reviewKey(class QKeyEvent* k);
  void commitReview();
  void tagChecked(QTreeWidgetItem* node);
  void addTag(bool child);
  void removeTag();

  frmMain* main_;
  int CurrentTab = 0;
  QString ShownID;
  bool ShownIsEpisode = false;
  bool shown_ = false;  // a record's data fill the panes
  QSet<QString> TagPaths;
  std::vector<InfoRow> ShownInfos;
  bool unloaded_ = false;
  bool sortDescending_ = true;  // the next column click sorts ascending
  bool settingTicks_ = false;   // ticks the program sets reach no handler
  QProgressBar* reviewBar_ = nullptr;  // the bar the review box edits
  bool reviewOpen_ = false;            // the review box waits for its digit
};
