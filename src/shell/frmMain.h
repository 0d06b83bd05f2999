#pragma once
// The main window: the frame that holds the six split panels, the menus and
// the toolbar. Its widget tree is built by MainWindowLayout, its menus from
// the caption table (MenuCaptions); start-up, shutdown and the per-database
// view settings are functions of their own (Startup, Shutdown,
// DatabaseSettings). Later subsystems add behaviour in classes of their own
// that work on the widgets found here by name.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/NullMainWindow.h"
#include "shell/MainWindowLayout.h"

class QAction;
class QActionGroup;
class QMenu;
class QShortcut;
class frmProgress;

// Menu commands whose work lives above the shell (the command-file
// interpreter, ...): the program's main sets them; an empty one does nothing.
struct MenuServices {
  // File > "Run Command File...".
  std::function<void(QWidget* owner)> runCommandFile;
  // File > Import > "DVD Profiler Collection File...".
  std::function<void()> importProfilerData;
  // File > Export > "Database Tables as XML..." and File > Import > "Database Tables XML...".
  std::function<void()> exportDatabaseTables;
  std::function<void()> importDatabaseTables;
};
MenuServices& menuServices();

// Answers the frame's own operations (FrameHooks, ViewHooks); the rest of
// MainWindowHooks is left to the window that attaches the parts above the
// shell (TrovalanWindow), so this class is abstract. BareMainWindow below is
// the frame alone.
class frmMain : public QMainWindow, public MainWindowHooks {
  Q_OBJECT
 public:
  frmMain();
  ~frmMain() override;

  const MainWindowWidgets& ui() const { return layout_->widgets(); }
  MainWindowLayout& mainLayout() { return *layout_; }
  // A menu item (or the action of a menu) by its name; nullptr when unknown.
  QAction* menuItem(const QString& name) const;
  QMenu* menu(const QString& name) const;

  // Main-window state shared by several parts of the program.
  int SavedSplit1Position = 0;  // Split1's position without the web pane's shift
  int CurrentTab = 1;           // display tab chosen last (1 Cast/Crew, 2 Details, 3 Audio/Video)
  QStringList AppearancesColumnOrder{"1", "2", "3", "4"};
  // What listAppearences holds: 0 nothing, 1 a person's appearances, 2 the
  // empty episode layout, 3 an episode's disc profiles, 4 a box set's children.
  int AppearancesListMode = 0;
  bool BoxsetNestingActive = true;
  bool GroupedViewActive = false;
  QString urlIMDBStr;

  // Applies the stored [Splitter] positions (or the default shares) to the six
  // panels. Runs once, when the window is first shown; afterwards the bars
  // stay where the user drags them until the shutdown stores them.
  void ApplySplitterPositions();
  // Gives every shown split panel whose position shuts one of its panes (it
  // was placed while hidden) its default share again.
  void OpenCollapsedSplitters();
  bool splitterPositionsApplied() const { return splitApplied_; }
  // Lets the shutdown run (and end the program) when the window closes; tests
  // that only look at a window switch it off.
  bool shutdownOnClose = true;

  // The BBCode image tag of the shown profile's front cover; the collection
  // browser sets the function that builds it. Ctrl+1 puts it on the clipboard.
  std::function<QString()> GetBBCodeImage;
  void CopyBBCodeImage();

  // The program's progress window: made with the main window and installed as
  // the reporter of every long operation for the window's whole life.
  frmProgress* progressWindow() const { return progressWindow_.get(); }
  // File > "Switch Database...": stores the open database's view settings,
  // then shows the database chooser (modeless; the other windows wait).
  void SwitchDatabase();

  // MainWindowHooks
  QWidget* widget() override { return this; }

 Q_SIGNALS:
  // Sent first thing in the destructor: whatever listens to the window's
  // controls stops now, before their teardown sends its last events.
  void tearingDown();

 public:
  void LoadDatabaseSettings() override;
  void SaveDatabaseSettings() override;
  void EnableDBMenues(bool enable) override;
  // toUser: forward into the user's texts; false: back to the design texts.
  void TranslateMainWindow(bool toUser) override;
  void SetFilterCountText(const QString& text) override;
  // "Filtered: N" with N the records the collection list shows (ListedRecordCount).
  void ShowListedCount();
  void SetFilterCountToolTip(const QString& path) override;
  void FitCollectionListColumn() override;
  // Lists the overdue loans in the list window; shows it when a loan is
  // overdue or showAlways is set. A failing query raises DbError.
  void ShowLoansDue(bool showAlways) override;
  void SetCaption(const QString& caption) override { setWindowTitle(caption); }
  // Disabled, the window lets no command start; while a long job runs, File >
  // "Exit" and File > "Switch Database..." stay usable all the same (they
  // stop the job as its Stop does, then close or switch).
  void SetEnabled(bool enabled) override;
  bool IsTVMode() const override;
  bool UseOriginalTitle() const override;
  bool UseCustomTitle() const override;
  bool ShowDescription() const override;
  bool ReverseCreditName() const override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool checked(const char* name) const;
  // Locks the window down to Exit and Switch Database while it is disabled
  // and a job runs, and ends the lock when either ends; true when the window
  // is locked or the lock changed (the window's state is set then).
  bool applyAvailability();
  void lockForJob(bool lock);

  MainWindowLayout* layout_ = nullptr;
  bool splitApplied_ = false;
  // A close or a switch asked for while a long job ran, waiting for its end.
  bool closeWaitsForJob_ = false;
  bool switchWaitsForJob_ = false;
  // What SetEnabled asked; whether the window is locked down to Exit and
  // Switch Database for a job (the window enabled, every other command and
  // control not), with the items and controls the lock disabled.
  bool enabledWanted_ = true;
  bool lockedForJob_ = false;
  QPointer<QActionGroup> jobLock_;
  QList<QPointer<QWidget>> lockedWidgets_;
  QShortcut* copyShortcut_ = nullptr;
  // Menu items once found by name (menuItem is asked per listed row).
  mutable QHash<QString, QPointer<QAction>> menuItems_;
  // A window of its own, not a child: the import disables the main window,
  // and the progress window must stay usable to stop it.
  std::unique_ptr<frmProgress> progressWindow_;
};

// The frame without the parts above the shell: their operations do nothing
// and the windows they open are missing. The start builds it when no other
// window is set; tests of the frame use it.
class BareMainWindow : public NullSubsystems<frmMain> {};
