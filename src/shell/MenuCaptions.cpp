/*
 * Turns two static tables into the main window's menus and keeps the visible texts in step with a
 * translator. BuildMainMenus walks the menu table once, creates a QMenu or QAction for each row
 * and stamps it with the row's name. TranslateMainWindow later finds those objects, and the panes'
 * controls, again by that name, so the object name is the one link between a table row and a live
 * widget. Building therefore has to come before translating: a name that finds no object is passed
 * over silently. The translator itself comes from the caller, and nothing here remembers which
 * language is showing.
 */
#include "shell/MenuCaptions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "shell/MenuActivation.h"

using namespace MenuFlag;

namespace {
// Short forms that keep the table's rows on one line. The flags are single bits and are tested one
// by one: PH is 1 | 2 = 3, so such a row is translated and starts hidden but gets no check mark,
// while PC is 1 | 4 = 5. A row with 0 is visible, cannot be checked and keeps its design caption
// through every translation pass.
constexpr unsigned P = Passed, PC = Passed | Checkable, PH = Passed | Hidden, H = Hidden;
}

// Shared by the builder and the translation pass, so a row added here is both created and
// re-captioned without further code. Names have to stay unique: the builder keys its menus by
// name, where a second menu would replace the first, and the translation pass re-captions just the
// first action it finds under a name. Captions may repeat; "Add Series..." stands under Edit and
// under SeriesTools, and both use the same translation key.
const std::vector<MenuCaption>& MainMenuTable() {
  // Built on the first call and kept for the life of the program, which is why callers may hold
  // the returned reference. Items of one menu appear in the order of their rows, since each row is
  // appended to its holder, but the rows need not be adjacent: the "mOrderTitle" row stands well
  // above its children "mOrderTitleAsc" and "mOrderTitleDesc". A row becomes a submenu merely by
  // being named as another row's parent; there is no flag for it.
  static const std::vector<MenuCaption> table = {
      // Menu bar
      {"mFile", "", "File", P},
      {"mView", "", "View", P},
      {"mEdit", "", "Edit", P},
      {"mTools", "", "Tools", P},
      {"mInfo", "", "?", 0},
      // File
      {"mSwitchDatabase", "mFile", "Switch Database...", P},
      {"", "mFile", "-", 0},
      {"mImport", "mFile", "Import", P},
      {"mExport", "mFile", "Export", P},
      {"mUpdate", "mFile", "Update", P},
      {"", "mFile", "-", 0},
      {"mCommandFile", "mFile", "Run Command File...", P},
      {"", "mFile", "-", 0},
      {"mExit", "mFile", "Exit", P},
      // File > Import
      {"mUpdateMovieData", "mImport", "DVD Profiler Collection File...", P},
      {"mImportTVCollection", "mImport", "TV Series Collection File...", P},
      {"", "mImport", "-", 0},
      {"mImportDatabaseTables", "mImport", "Database Tables XML...", PH},
      {"", "mImport", "-", 0},
      {"mImportAdditionalInfos", "mImport", "Additional Infos...", P},
      {"mImportAwards", "mImport", "Award Files...", P},
      {"mImportAlias", "mImport", "Alias File...", P},
      {"mImportStrings", "mImport", "Translation File...", P},
      {"mImportSQL", "mImport", "SQL Queries...", P},
      {"", "mImport", "-", 0},
      {"mImportIMDbLinks", "mImport", "IMDb Links...", P},
      {"mImportIMDbData", "mImport", "IMDb Data...", P},
      // File > Export
      {"mExportAlias", "mExport", "Alias Data...", P},
      {"mExportAdditionalInfos", "mExport", "Additional Infos...", P},
      {"mExportAward", "mExport", "Awards...", P},
      {"mExportStrings", "mExport", "Translation File...", P},
      {"mExportSQL", "mExport", "SQL Queries...", P},
      {"mExportIMDbLinks", "mExport", "IMDb Links...", P},
      {"", "mExport", "-", 0},
      {"mExportProfiler3Collection", "mExport", "DVD Profiler 3.x Collection File...", P},
      {"mExportProfilerCollection", "mExport", "DVD Profiler 2.x Collection File...", P},
      {"mExportTrovalanCollection", "mExport", "Trovalan Collection File...", P},
      {"mExportTVSeries", "mExport", "TV Series Collection File...", P},
      {"", "mExport", "-", 0},
      {"mExportHTMLCollection", "mExport", "Collection as HTML...", P},
      {"mExportStoreIt", "mExport", "Collection as StoreIt Text File...", 0},
      {"", "mExport", "-", 0},
      {"mExportDatabaseTables", "mExport", "Database Tables as XML...", PH},
      // File > Update
      {"mUpdateTVInternet", "mUpdate", "TV Data...", P},
      {"mOnlineUpdateData", "mUpdate", "Other Data...", P},
      // View
      {"mMovies", "mView", "Movies", PC},
      {"mTVShows", "mView", "TV Shows", PC},
      {"", "mView", "-", 0},
      {"mcolorlist", "mView", "Color collection list", PC},
      {"mBoxsetView", "mView", "Sort Boxset Child under Boxset Parent", PC},
      {"mUseCustomTitle", "mView", "Use Custom Title", PC},
      {"mUseOriginalTitle", "mView", "Use Original Title", PC},
      {"mShowDescription", "mView", "Show Description", PC},
      {"", "mView", "-", 0},
      {"mReverseCredit", "mView", "LastName, FirstName MiddleName", PC},
      {"mShowFullBoxsetCredits", "mView", "Show Full Boxset Credits", PC},
      {"mCrewTreeView", "mView", "Order Crew by Category", PC},
      {"mHideUnassignedCrew", "mView", "Hide Uncategorized Crew", PC},
      {"", "mView", "-", 0},
      {"mProfileInformation", "mView", "Profile Information", P},
      {"mFindApperances", "mView", "Find Appearences...", P},
      {"mGotoProfile", "mView", "Go to Profile...", P},
      {"mSelectRandom", "mView", "Select Random Title", P},
      {"mShowLoanDue", "mView", "Show Loan Due", P},
      {"", "mView", "-", 0},
      {"mShowFilter", "mView", "Show Filter", PC},
      {"mSpecialSorting", "mView", "Special Sorting", P},
      {"", "mView", "-", 0},
      {"mSkinEnable", "mView", "Enable Skin", PC},
      {"mEditSkin", "mView", "Select Skin...", P},
      // View > Special Sorting
      {"mOrderByCaseType", "mSpecialSorting", "Order by Case Type", PC},
      {"mOrderByGenre", "mSpecialSorting", "Order by Genre", PC},
      {"mOrderByLocality", "mSpecialSorting", "Order by Locality", PC},
      {"mOrderByRating", "mSpecialSorting", "Order by Rating", PC},
      {"mOrderbyMedium", "mSpecialSorting", "Order by Medium", PC},
      // Edit
      {"mEditSelected", "mEdit", "Selected", P},
      {"", "mEdit", "-", 0},
      {"mNewProfile", "mEdit", "Add Profile...", P},
      {"mAddNewSeries", "mEdit", "Add Series...", P},
      {"mAddNewSeason", "mEdit", "Add Season...", P},
      {"mAddNewEpisode", "mEdit", "Add Episode...", P},
      {"", "mEdit", "-", 0},
      {"mRemoveProfileInEdit", "mEdit", "Remove Profile", P},
      {"mRemoveTVSeries", "mEdit", "Remove Series", P},
      {"mRemoveTVSeason", "mEdit", "Remove Season", P},
      {"mRemoveEpisode", "mEdit", "Remove Episode", P},
      {"", "mEdit", "-", 0},
      {"mEditProfile", "mEdit", "Edit Profile...", P},
      {"mEditTVEpisode", "mEdit", "Edit Episode...", P},
      {"mEditSeriesMain", "mEdit", "Edit Series...", P},
      {"", "mEdit", "-", 0},
      {"mEditAwards", "mEdit", "Awards...", P},
      {"mEditCrewMapping", "mEdit", "Crew Role-Category Mapping...", P},
      {"mEditCrossLinks", "mEdit", "Cross-Links...", P},
      {"mEditCurrencies", "mEdit", "Currencies...", P},
      {"mEditRetailers", "mEdit", "Retailers...", P},
      {"mEditSkins", "mEdit", "Skins...", P},
      {"mEditTranslation", "mEdit", "Translation...", P},
      {"mEditUsers", "mEdit", "Users...", P},
      // Edit > Selected
      {"mMoveSelected", "mEditSelected", "Move to...", P},
      {"mLockSelectedProfiles", "mEditSelected", "Lock Profiles...", P},
      {"mUnlockSelectedProfiles", "mEditSelected", "Unlock Profiles...", P},
      {"mRemoveSelected", "mEditSelected", "Remove from Collection", P},
      // Tools
      {"mSearchIMDb", "mTools", "Search IMDb via title", P},
      {"", "mTools", "-", 0},
      {"mHeadshotImport", "mTools", "Headshot Import Wizard...", P},
      {"mManageHeadshots", "mTools", "Manage Headshots...", P},
      {"mCheckHeadshots", "mTools", "Search for new headshots", P},
      {"", "mTools", "-", 0},
      {"mAssignEps", "mTools", "Assign Episodes...", P},
      {"mAwardBrowser", "mTools", "Award Browser", P},
      {"mRemoveUnneededBirthYears", "mTools", "Remove unneeded birth years", P},
      {"mSQLQuery", "mTools", "SQL Queries...", P},
      {"mSVNAuditTrailDatabase", "mTools", "Show Database Audit Trail", P},
      {"", "mTools", "-", 0},
      {"mSettings", "mTools", "Settings...", P},
      // Hidden holders of the popup menus
      {"mCastTools", "mTools", "CastTools", PH},
      {"mCrewTools", "mTools", "CrewTools", PH},
      {"mSeriesTools", "mTools", "SeriesTools", H},
      {"mSeasonTools", "mTools", "SeasonTools", H},
      {"mEpisodeTools", "mTools", "EpisodeTools", H},
      {"mProfileTools", "mTools", "ProfileTools", PH},
      {"mColTabTools", "mTools", "ColTabTools", H},
      {"mLockTools", "mTools", "LockTools", H},
      {"mAwardTools", "mTools", "AwardTools", H},
      {"mToolsAppearances", "mTools", "AppearancesTools", H},
      {"mHeadshotTools", "mTools", "HeadshotTools", H},
      // CastTools
      {"mEditAliasCast", "mCastTools", "Edit Alias...", P},
      {"mEditCastTool", "mCastTools", "Edit Cast...", P},
      {"mLockCast", "mCastTools", "Lock Cast", PC},
      {"", "mCastTools", "-", 0},
      {"mToogleGridlinesCast", "mCastTools", "Toggle Gridlines", P},
      {"", "mCastTools", "-", 0},
      {"mCopyCastList", "mCastTools", "Copy Cast List", P},
      {"mPasteCastList", "mCastTools", "Paste Cast List", P},
      // CrewTools
      {"mEditAliasCrew", "mCrewTools", "Edit Alias...", P},
      {"mEditCrewTool", "mCrewTools", "Edit Crew...", P},
      {"mLockCrew", "mCrewTools", "Lock Crew", PC},
      {"", "mCrewTools", "-", 0},
      {"mToogleGridlinesCrew", "mCrewTools", "Toggle Gridlines", P},
      {"", "mCrewTools", "-", 0},
      {"mCopyCrewList", "mCrewTools", "Copy Crew List", P},
      {"mPasteCrewList", "mCrewTools", "Paste Crew List", P},
      // SeriesTools
      {"mEditSeries", "mSeriesTools", "Edit Series...", P},
      {"mAddSeries", "mSeriesTools", "Add Series...", P},
      {"mRemoveSeries", "mSeriesTools", "Remove Series", P},
      {"", "mSeriesTools", "-", 0},
      {"mToogleGridlinesSeries", "mSeriesTools", "Toggle Gridlines", P},
      // SeasonTools
      {"mAddSeason", "mSeasonTools", "Add Season...", P},
      {"mRemoveSeason", "mSeasonTools", "Remove Season", P},
      {"mRenameSeason", "mSeasonTools", "Rename Season...", P},
      {"", "mSeasonTools", "-", 0},
      {"mLockSeason", "mSeasonTools", "Lock Season Name", P},
      {"mUnlockSeason", "mSeasonTools", "Unlock Season Name", P},
      {"", "mSeasonTools", "-", 0},
      {"mCopySeasonToClipboard", "mSeasonTools", "Copy to Clipboard", P},
      {"mCopySeasonCast", "mCopySeasonToClipboard", "Cast", P},
      {"mCopySeasonCastSep", "mCopySeasonToClipboard", "Cast (with separated regulars)", P},
      {"mCopySeasonCrew", "mCopySeasonToClipboard", "Crew", P},
      {"mCopySeasonCrewSep", "mCopySeasonToClipboard", "Crew (with separated regulars)", P},
      // EpisodeTools
      {"mSetAdditionalInfoEpisode", "mEpisodeTools", "Set Additional Infos...", P},
      {"mSetIMDbLinkEpisode", "mEpisodeTools", "Set IMDb Link...", P},
      {"mSetEpisodeLink", "mEpisodeTools", "Set Link", P},
      {"", "mEpisodeTools", "-", 0},
      {"mCopyEpisodeList", "mEpisodeTools", "Copy Episode List", P},
      {"", "mEpisodeTools", "-", 0},
      {"mEditEpisode", "mEpisodeTools", "Edit Episode...", P},
      {"mLockEpisode", "mEpisodeTools", "Lock Episode", PC},
      {"mToogleGridlinesEp", "mEpisodeTools", "Toggle Gridlines", P},
      {"", "mEpisodeTools", "-", 0},
      {"mNewEpisode", "mEpisodeTools", "Add Episode...", P},
      {"mAddBlankEpisode", "mEpisodeTools", "Add Blank Episode", P},
      {"mDuplicateEpisode", "mEpisodeTools", "Duplicate Episode", P},
      {"mRemoveTVEpisode", "mEpisodeTools", "Remove Episode", P},
      // ProfileTools
      {"mProfileInfoContext", "mProfileTools", "Profile Information", 0},
      {"mEditProfileContext", "mProfileTools", "Edit Profile...", 0},
      {"mAssignEpisodes", "mProfileTools", "Assign Episodes...", P},
      {"", "mProfileTools", "-", 0},
      {"mLockProfile", "mProfileTools", "Lock Profile", PC},
      {"mSetAdditionalInfo", "mProfileTools", "Set Additional Infos...", P},
      {"mSetIMDb", "mProfileTools", "Set IMDb Link...", P},
      {"mSetLink", "mProfileTools", "Set Link...", P},
      {"mShowAuditTrail", "mProfileTools", "Show Audit Trail", P},
      {"", "mProfileTools", "-", 0},
      {"mToogleGridlinesProfile", "mProfileTools", "Toggle Gridlines", P},
      {"", "mProfileTools", "-", 0},
      {"mOrderTitle", "mProfileTools", "Sort by Title", P},
      {"mOrderColNo", "mProfileTools", "Sort by Collection Number", P},
      {"mOrderProdYear", "mProfileTools", "Sort by Production Year", P},
      {"mOrderPDate", "mProfileTools", "Sort by Purchase Date", P},
      {"mOrderRDate", "mProfileTools", "Sort by Release Date", P},
      {"", "mProfileTools", "-", 0},
      {"mOrderByCaseTypeContext", "mProfileTools", "Order by Case Type", PC},
      {"mOrderByGenreContext", "mProfileTools", "Order by Genre", PC},
      {"mOrderByLocalityContext", "mProfileTools", "Order by Locality", PC},
      {"mOrderByRatingContext", "mProfileTools", "Order by Rating", PC},
      {"mOrderbyMediumContext", "mProfileTools", "Order by Medium", PC},
      {"", "mProfileTools", "-", 0},
      {"mRemoveProfile", "mProfileTools", "Remove Profile", 0},
      {"mOrderTitleAsc", "mOrderTitle", "Ascending", P},
      {"mOrderTitleDesc", "mOrderTitle", "Descending", P},
      {"mOrderColNoAsc", "mOrderColNo", "Ascending", P},
      {"mOrderColNoDesc", "mOrderColNo", "Descending", P},
      {"mOrderProdYearAsc", "mOrderProdYear", "Ascending", P},
      {"mOrderProdYearDesc", "mOrderProdYear", "Descending", P},
      {"mOrderPDateAsc", "mOrderPDate", "Ascending", P},
      {"mOrderPDateDesc", "mOrderPDate", "Descending", P},
      {"mOrderRDateAsc", "mOrderRDate", "Ascending", P},
      {"mOrderRDateDesc", "mOrderRDate", "Descending", P},
      // ColTabTools
      {"mAddProfile", "mColTabTools", "Add Profile...", P},
      {"mAddColType", "mColTabTools", "Add Collection Type...", 0},
      {"mRenameCollectionType", "mColTabTools", "Rename Collection Type...", P},
      {"mRemoveColType", "mColTabTools", "Remove Collection Type", P},
      // LockTools
      {"mLock", "mLockTools", "Lock", PC},
      // AwardTools
      {"mCopyAwardsToClipboard", "mAwardTools", "Copy to Clipboard", P},
      {"mCopyAwardsXMLToClipboard", "mAwardTools", "Copy XML to Clipboard", P},
      // AppearancesTools
      {"mToggleGridLinesAp", "mToolsAppearances", "Toggle Gridlines", P},
      // HeadshotTools
      {"mSearchForHeadshot", "mHeadshotTools", "Search for Headshot", P},
      {"mDownloadHeadshotFromURL", "mHeadshotTools", "Download Headshot from URL...", P},
      {"mSetHeadshotAsPrimary", "mHeadshotTools", "Set as primary Headshot", P},
      // ?
      {"mAbout", "mInfo", "About...", P},
  };
  return table;
}

// Read in two places: BuildMainMenus takes the popup menus' spoken names from it, and
// TranslateMainWindow goes through all of it. What the design text does depends on the control
// found. For a group box or button without recordText it is not read, as the pass works on the
// text the control shows at that moment; for a list, tab strip or menu it is the source of the
// accessible name.
const std::vector<PaneCaption>& MainPaneCaptions() {
  // The popup holders are listed here as well as in the menu table because they carry two texts:
  // "mCastTools" has the caption "CastTools" on its menu action and the accessible name "Cast
  // Tools" on the menu itself. In a group box title or button caption "&&" shows as one ampersand,
  // since Qt takes a single one as the mark of an access key.
  static const std::vector<PaneCaption> captions = {
      {"frameInfos", "", false},
      {"frameGenres", "Genres", false},
      {"frameStudios", "Studios", false},
      {"frameAudio", "Audio Formats", false},
      {"frameSubtitles", "Subtitles", false},
      {"frameVideo", "Video Formats", false},
      {"cAnamorph", "anamorphic", false},
      {"cWidescreen", "Widescreen", false},
      {"cPanScan", "Pan && Scan", false},
      {"cFullFrame", "Full Frame", false},
      {"textOriginalTitle", "OTitle", true},
      {"textTitle", "Title", true},
      // The lists' names for screen readers.
      {"listSeries", "Collection", false},
      {"listSeasons", "Seasons", false},
      {"listEpisodes", "Episodes", false},
      {"ListCast", "Cast", false},
      {"ListCrew", "Crew", false},
      {"treeCrew", "Crew", false},
      {"listAppearences", "Appearances", false},
      {"treeAwards", "Awards", false},
      {"listFeatures", "Features", false},
      {"tabColList", "Collection Types", false},
      {"tabMain", "Display", false},
      {"comboFilter", "Filter", false},
      // The right-click popups' names for screen readers (their holders'
      // captions are internal names).
      {"mCastTools", "Cast Tools", false},
      {"mCrewTools", "Crew Tools", false},
      {"mSeriesTools", "Series Tools", false},
      {"mSeasonTools", "Season Tools", false},
      {"mEpisodeTools", "Episode Tools", false},
      {"mProfileTools", "Profile Tools", false},
      {"mColTabTools", "Collection Type Tools", false},
      {"mLockTools", "Lock Tools", false},
      {"mAwardTools", "Award Tools", false},
      {"mToolsAppearances", "Appearances Tools", false},
      {"mHeadshotTools", "Headshot Tools", false},
  };
  return captions;
}

// Needs a non-null window and is meant to run once per window, as a second run would append every
// row again to the same bar. Two passes over the table do the work: the first collects which names
// are holders, the second creates the objects in row order. Each object is parented below the menu
// bar, so the window owns them all and a recursive search by name from the window reaches them.
void BuildMainMenus(QMainWindow* w) {
  const auto& table = MainMenuTable();
  // Collected beforehand because a row must be made as a QMenu or a plain QAction before its
  // children are reached. The set also holds the empty string, from the parents of the menu bar
  // rows, so separators, whose name is empty, have to be dealt with before the set is asked about
  // a name.
  QSet<QString> holders;
  for (const auto& e : table) holders.insert(QString::fromLatin1(e.parent));
  // Menus made so far, by name. It fills as the rows go by, which is what makes the table's order
  // matter: a parent is found only if its own row came earlier.
  QHash<QString, QMenu*> menus;
  // Qt creates an empty menu bar here if the window has none yet.
  QMenuBar* bar = w->menuBar();
  for (const auto& e : table) {
    const QString name = QString::fromLatin1(e.name);
    const QString parentName = QString::fromLatin1(e.parent);
    QMenu* parentMenu = parentName.isEmpty() ? nullptr : menus.value(parentName);
    // A row whose holder is not there yet is dropped without a message, and if that row is a menu
    // itself, its items are dropped in turn because it never enters the map. A mistyped parent
    // name thus shows up as missing entries. Rows with an empty parent pass this test with a null
    // parentMenu and belong on the menu bar.
    if (!parentName.isEmpty() && !parentMenu) continue;  // the table lists a menu before its items
    if (name.isEmpty()) {
      // Separators get no object name and no flags, so later passes cannot address them. One
      // placed directly on the menu bar would be ignored.
      if (parentMenu) parentMenu->addSeparator();
      continue;
    }
    QAction* action = nullptr;
    // For example, "mCopySeasonToClipboard" looks like an ordinary item of SeasonTools, but
    // "mCopySeasonCast" names it as parent, so it is in the set and becomes a submenu.
    if (holders.contains(name)) {
      // The cast gives both arms of the conditional a common type, as QMenu and QMenuBar pointers
      // do not convert to each other. The parent decides ownership and the place in the object
      // tree; it does not put the menu on display, which the addMenu call below does.
      auto* menu = new QMenu(QString::fromUtf8(e.caption), parentMenu ? static_cast<QWidget*>(parentMenu) : bar);
      menu->setObjectName(name);
      // A command chosen here runs after the menu's event: a long one holds no menu.
      ChooseMenuItemsAfterActivation(menu);
      menus.insert(name, menu);
      // The entry that stands for the menu in its holder. Name and flags below are applied to this
      // action, so hiding it takes the entry out of the holder while the QMenu can still be opened
      // on its own as a popup.
      action = menu->menuAction();
      if (parentMenu) parentMenu->addMenu(menu);
      else bar->addMenu(menu);
    } else {
      // This branch relies on parentMenu being set, so a menu bar row must have at least one child
      // row, which makes it a holder and sends it to the branch above. All five bar rows have one;
      // for "mInfo" it is the single item "mAbout".
      action = new QAction(QString::fromUtf8(e.caption), parentMenu);
      parentMenu->addAction(action);
    }
    // For a holder this is the second use of the name, the QMenu having received it above. The two
    // do not clash, because lookups ask for a type as well: a search for QAction finds the entry,
    // a search for QWidget finds the menu.
    action->setObjectName(name);
    action->setCheckable(e.flags & Checkable);
    // Hidden is only the starting state; nothing in the translation pass changes visibility.
    if (e.flags & Hidden) action->setVisible(false);
  }
  // The popups read with their names (TranslateMainWindow translates them).
  for (const auto& p : MainPaneCaptions())
    if (QMenu* menu = menus.value(QString::fromLatin1(p.name))) menu->setAccessibleName(QString::fromLatin1(p.design));
}

namespace {
QString paneDesignText(const PaneCaption& p) { return QString::fromLatin1(p.design); }
}  // namespace

// Works in three steps: menu actions, then pane controls, then lists inside group boxes. The last
// step copies the box titles into the lists' accessible names, with "&&" reduced to "&" for
// speech, so it must follow the step that sets those titles. Menu items and most pane texts are
// translated from what they show now, not from the tables. To change from one set of texts to
// another, run a reverse pass with the old translations first; a second forward pass would offer
// shown texts as keys.
void TranslateMainWindow(QWidget* mainWindow, bool reverse, const CaptionTranslator& t) {
  if (!mainWindow) return;
  for (const auto& e : MainMenuTable()) {
    // Leaves out the separators too, whose flags are 0, so no search is made with an empty name.
    if (!(e.flags & Passed)) continue;
    const QString name = QString::fromLatin1(e.name);
    // A menu and its menu action share the name; the action holds the caption.
    QAction* a = nullptr;
    // The search is recursive, which is needed because an action is a child of its menu, and menus
    // are nested under one another. A menu's own entry is found the same way, as Qt makes the menu
    // action a child of its menu.
    for (QAction* candidate : mainWindow->findChildren<QAction*>(name)) {
      a = candidate;
      break;
    }
    // The current text goes in as the key: the design caption on a forward pass, the shown text on
    // a reverse one.
    if (a) a->setText(t(a->text(), reverse));
  }
  for (const auto& p : MainPaneCaptions()) {
    // The search by QWidget type matters for the popup rows: it yields the QMenu, not the action
    // of the same name, so the spoken name is set here while the caption was handled in the loop
    // above.
    QWidget* w = mainWindow->findChild<QWidget*>(QString::fromLatin1(p.name));
    if (!w) continue;
    // Decides the new text of a control that shows its own text. For a record's text box it
    // protects the content in both directions. Suppose the translator maps "Title" to "Titel":
    // forward, a box showing "Title" becomes "Titel", while one showing "Alien" is returned
    // unchanged.
    auto pass = [&](const QString& current) -> QString {
      if (!p.recordText) return t(current, reverse);
      const QString design = QString::fromLatin1(p.design);
      if (!reverse) return current == design ? t(current, false) : current;
      // The design text cannot be recognised directly here, as the box may show its translation.
      // So the text is translated back on trial and kept only if that yields the design text:
      // "Titel" gives "Title" and is replaced, while any other result leaves the box as it was.
      const QString back = t(current, true);
      return back == design ? back : current;
    };
    // The type of the control found picks the property to write. Controls that are none of the
    // three types get an accessible name instead, made afresh from the design text each time, so
    // for them repeated forward passes do not build on each other and a reverse pass simply
    // restores the design name without asking the translator.
    if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(pass(g->title()));
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(pass(b->text()));
    else if (auto* l = qobject_cast<QLineEdit*>(w)) l->setText(pass(l->text()));
    else w->setAccessibleName(reverse ? paneDesignText(p) : t(paneDesignText(p), false));
  }
  // A list drawn inside a frame reads with the frame's caption.
  for (QGroupBox* box : mainWindow->findChildren<QGroupBox*>())
    for (QAbstractItemView* list : box->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
      if (!box->title().isEmpty()) list->setAccessibleName(QString(box->title()).replace(QStringLiteral("&&"), QStringLiteral("&")));
}
