/*
 * Carries the main window's view settings between the DbInfo table and the window's widgets, menu
 * check marks and program-wide variables. LoadDatabaseSettings reads values with defaults,
 * replaces those that do not fit and applies them in an order that matters: menu checks before the
 * crew views they switch, tabs before the stored tab is selected. SaveDatabaseSettings takes the
 * state back from the window and writes part of those keys, plus the selected profile. Column
 * orders and tab numbers are stored from 1 while Qt counts from 0, so both directions convert. The
 * IMDb address is kept in the settings file instead.
 */
#include "shell/DatabaseSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "shell/FolderPicker.h"
#include "shell/ListFonts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

namespace {
const QString DefaultURLIMDb = QStringLiteral("https://www.imdb.com/title/");

// An item that menuItem does not find is passed over, so a setting without its menu entry does not
// stop the load.
void setCheck(frmMain& w, const char* item, bool on) {
  if (QAction* a = w.menuItem(QString::fromLatin1(item))) a->setChecked(on);
}
// A missing item counts as unchecked; SaveDatabaseSettings then stores "0" for it.
bool isChecked(frmMain& w, const char* item) {
  QAction* a = w.menuItem(QString::fromLatin1(item));
  return a && a->isChecked();
}
bool flag(const char* name, bool def) { return ReadDbInfoBool(QString::fromLatin1(name), def); }
QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The function-local static is built on first use and shared by SetUserLanguageSource and
// languageOfUser. It starts empty, which languageOfUser takes as "ask the system locale".
std::function<QLocale::Language()>& userLanguageSource() {
  static std::function<QLocale::Language()> source;
  return source;
}

QString languageOfUser() {
  const QLocale::Language language =
      userLanguageSource() ? userLanguageSource()() : QLocale::system().language();
  // Just the language decides, not the country: a Brazilian system gets pt-PT and an Austrian one
  // de-DE. Any language outside these five falls back to en-US.
  switch (language) {
    case QLocale::German: return QStringLiteral("de-DE");
    case QLocale::Spanish: return QStringLiteral("es-ES");
    case QLocale::French: return QStringLiteral("fr-FR");
    case QLocale::Dutch: return QStringLiteral("nl-NL");
    case QLocale::Portuguese: return QStringLiteral("pt-PT");
    default: return QStringLiteral("en-US");
  }
}

// The cast or crew list gets its three columns, Name and Role each at 0.46
// of the width, and the display order stored under key ("2,1,3": Role first).
// A stored order that is no arrangement of the three columns is left unused.
void loadCreditColumns(ReportList* list, const QString& key) {
  // The stored text has one number per column, in the fixed order Name, Role, Position; each
  // number is the 1-based place where that column is displayed.
  const QStringList stored = ReadDbInfo(key, QStringLiteral("1,2,3")).split(',');
  ClearListView(list);
  list->setHeaderLabels({Translate(QStringLiteral("Name")), Translate(QStringLiteral("Role")),
                         Translate(QStringLiteral("Position"))});
  // Both columns together take 0.92 of the list's width, which leaves 0.08 for Position.
  const int width = PixelsFromTwips(0.46 * WidthTwips(list));
  list->setColumnWidth(0, width);
  list->setColumnWidth(1, width);
  // Turns the stored form round, from "place of each column" to "column at each place". "2,1,3"
  // puts Name (0) at place 2 and Role (1) at place 1, so columnAt becomes {1, 0, 2}.
  int columnAt[3] = {-1, -1, -1};
  for (int column = 0; column < 3 && column < stored.size(); ++column) {
    bool ok = false;
    const int position = stored[column].trimmed().toInt(&ok);
    // Leaves before any section is moved when a part is no number, lies outside 1 to 3 or names a
    // place already taken: "1,1,3" stops at its second part.
    if (!ok || position < 1 || position > 3 || columnAt[position - 1] >= 0) return;
    columnAt[position - 1] = column;
  }
  for (int position = 0; position < 3; ++position) {
    if (columnAt[position] < 0) return;
    QHeaderView* header = list->header();
    // moveSection wants visual indexes, and each move shifts the sections behind it, so the
    // column's present place is asked anew every time. Filling the places from left to right keeps
    // those already filled where they are. For {1, 0, 2} the first step moves Role from 1 to 0,
    // and the other two find their columns in place.
    header->moveSection(header->visualIndex(columnAt[position]), position);
  }
}

// The display positions of the list's first columns, 1-based, joined by ",".
QString columnOrder(const ReportList* list, int columns) {
  // The reverse of loadCreditColumns: it asks each logical column for its visual place. With Role
  // dragged before Name, column 0 is at 1 and column 1 at 0, which gives "2,1,3". The columns must
  // exist, since visualIndex gives -1 for one that does not.
  QStringList order;
  for (int column = 0; column < columns; ++column) order << QString::number(list->header()->visualIndex(column) + 1);
  return order.join(',');
}

// A folder that cannot be made is logged and the load goes on; a FileError let through here would
// leave the remaining settings unapplied.
void makeFolder(const QString& path) {
  try {
    CreateFolderPath(path);
  } catch (const FileError& e) {
    TraceLog(QStringLiteral("LoadDatabaseSettings: ") + e.message(), TraceLevel::Error);
  }
}
}  // namespace

void SetUserLanguageSource(std::function<QLocale::Language()> source) { userLanguageSource() = std::move(source); }

void LoadDatabaseSettings(frmMain& w) {
  TraceLog(QStringLiteral("LoadDatabaseSettings()"), TraceLevel::Enter);
  const auto& u = w.ui();
  LocalLanguage = ReadDbInfo(QStringLiteral("LocalLanguage"), QString());
  // An absent and an empty entry are treated alike. The language found is stored at once, so later
  // loads keep it even if the system's language changes.
  if (LocalLanguage.isEmpty()) {
    LocalLanguage = languageOfUser();
    WriteDbInfo(QStringLiteral("LocalLanguage"), LocalLanguage);
  }
  AlternateLocalLanguage = ReadDbInfo(QStringLiteral("AlternateLocalLanguage"), QStringLiteral("en-US"));
  WriteDbInfo(QStringLiteral("AlternateLocalLanguage"), AlternateLocalLanguage);
  SetFonts(w, ReadDbInfo(QStringLiteral("FontName"), QStringLiteral("Arial")),
           ParseFontSize(ReadDbInfo(QStringLiteral("FontSize"), QStringLiteral("8.25"))));

  IsProfiler3Database = flag("Profiler3", false);
  setCheck(w, "mSkinEnable", flag("EnableSkin", false));
  w.EnableWebSkin(flag("EnableSkin", false));
  CurrentSkin = ReadDbInfo(QStringLiteral("CurrentSkin"), QString());
  // This flag and the ones down to UseProfilerColTypes go straight into program-wide variables.
  // SaveDatabaseSettings does not write them, so a change made elsewhere has to be stored there.
  DoNotResizeHeadshots = flag("DoNotResizeHeadshots", true);
  ShowMediaIcon = flag("ShowMediaIcon", true);
  AdditionalInfosInProfilerExport = flag("AdditionalInfosInProfilerExport", false);
  AwardsInProfilerExport = flag("AwardsInProfilerExport", false);
  TraceStrings = flag("TraceStrings", false);
  UseUserDefinedStrings = flag("UseUserDefinedStrings", false);
  UseProfilerColTypes = flag("UseProfilerColTypes", true);
  u.toolMain->setVisible(flag("ShowToolbar", false));

  setCheck(w, "mCrewTreeView", flag("CrewTreeView", true));
  setCheck(w, "mShowFullBoxsetCredits", flag("ShowFullBoxsetCredits", false));
  // Exactly one of the two crew views is shown. The choice is read from the menu item, so its
  // check must be set before these two lines.
  u.treeCrew->setVisible(isChecked(w, "mCrewTreeView"));
  u.ListCrew->setVisible(!isChecked(w, "mCrewTreeView"));
  // The collection list's six columns; the collection browser fills and sorts them.
  u.listSeries->setHeaderLabels({Translate(QStringLiteral("Title")), Translate(QStringLiteral("#")),
                                 Translate(QStringLiteral("SortTitle")), Translate(QStringLiteral("Year")),
                                 Translate(QStringLiteral("P.Date")), Translate(QStringLiteral("Released"))});
  for (int column = 0; column < 6; ++column)
    u.listSeries->setColumnWidth(column, u.listSeries->header()->defaultSectionSize());
  loadCreditColumns(u.ListCast, QStringLiteral("CastOrderColumns"));
  loadCreditColumns(u.ListCrew, QStringLiteral("CrewOrderColumns"));
  u.listEpisodes->setHeaderLabels({Translate(QStringLiteral("#")), Translate(QStringLiteral("Episode Title"))});
  u.listEpisodes->setColumnWidth(0, PixelsFromTwips(0.15 * WidthTwips(u.listEpisodes)));
  u.listEpisodes->setColumnWidth(1, PixelsFromTwips(0.8 * WidthTwips(u.listEpisodes)));

  const QString order = ReadDbInfo(QStringLiteral("AppearancesOrderColumns"), QStringLiteral("1,2,3,4"));
  // Only an arrangement of the four columns is used; anything else keeps the default.
  const QStringList parts = order.split(',');
  // Collects the distinct valid numbers among the first four parts. Four distinct numbers from 1
  // to 4 must be a full arrangement, so the size test below is enough: "2,1,3,4" is used, while
  // "1,1,2,3" yields three entries and falls back to the default.
  QStringList positions;
  for (const QString& part : parts.mid(0, 4)) {
    bool ok = false;
    const int n = part.trimmed().toInt(&ok);
    // The number is written out again from its value, so " 2" and "2" count as the same place.
    if (ok && n >= 1 && n <= 4 && !positions.contains(QString::number(n))) positions << QString::number(n);
  }
  w.AppearancesColumnOrder = positions.size() == 4 ? positions : QStringList{"1", "2", "3", "4"};

  // This address comes from the settings file and is thus shared by all databases. Writing it back
  // puts the entry into the file when it was absent.
  w.urlIMDBStr = GetINIString(QStringLiteral("Main"), QStringLiteral("URLIMDb"), DefaultURLIMDb, SettingsFile);
  WriteINIString(QStringLiteral("Main"), QStringLiteral("URLIMDb"), w.urlIMDBStr, SettingsFile);

  IncludeMovies = flag("IncludeMovies", true);
  IncludeTV = flag("IncludeTV", true);
  IncludeAssignedEpisodesOnly = flag("IncludeAssignedEpisodesOnly", false);
  AutoLockEvents = flag("AutoLockEvents", false);
  RemoveBirthYears = flag("RemoveBirthYears", false);
  ShowProgressDetails = flag("ShowProgressDetails", true);
  ShowMoreProgressDetails = flag("ShowMoreProgressDetails", false);

  setCheck(w, "mShowFilter", flag("ShowFilter", true));
  setCheck(w, "mHideUnassignedCrew", flag("HideUnassignedCrew", false));
  AutoLock = flag("AutoLock", false);
  setCheck(w, "mReverseCredit", flag("ReverseCreditName", false));
  HighlightHeadshots = flag("HighlightHeadshots", true);
  // The member holds this state and the menu item mirrors it; SaveDatabaseSettings stores the
  // member, not the check mark.
  w.BoxsetNestingActive = flag("BoxsetView", true);
  setCheck(w, "mBoxsetView", w.BoxsetNestingActive);
  setCheck(w, "mcolorlist", flag("ColorCollectionList", true));
  setCheck(w, "mUseCustomTitle", flag("UseCustomTitle", false));
  setCheck(w, "mUseOriginalTitle", flag("UseOriginalTitle", false));
  setCheck(w, "mShowDescription", flag("ShowDescription", false));
  bool ok = false;
  DescFormat = ReadDbInfo(QStringLiteral("DescFormat"), QStringLiteral("1")).toInt(&ok);
  // A failed toInt gives 0, so the default has to be set again by hand. The same ok serves the
  // later conversions, each of which sets it anew.
  if (!ok) DescFormat = 1;

  // A stored folder that is missing now (a drive not mounted) is replaced by
  // the default for this run only; the setting is written when it was empty.
  // A folder given without its full path (" /home/…", stored so by earlier
  // versions) would be a folder under wherever the program was started.
  const QString storedHeadshots = ReadDbInfo(QStringLiteral("HeadshotPath"), QString());
  QString headshots = storedHeadshots.trimmed();
  // isDir is false for a missing path as well as for a plain file, so either one leads to the
  // default folder.
  if (headshots.isEmpty() || !QDir::isAbsolutePath(headshots) || !QFileInfo(headshots).isDir())
    headshots = UserDataFolder + QStringLiteral("Images/Headshots");
  // Tests the text as stored, not the folder now in use: a stored path that was replaced above
  // stays in the database and is tried again at the next load.
  if (storedHeadshots.isEmpty()) WriteDbInfo(QStringLiteral("HeadshotPath"), headshots);
  HeadshotFolder = WithTrailingSlash(headshots);
  makeFolder(HeadshotFolder);
  const QString storedCovers = ReadDbInfo(QStringLiteral("CoverPath"), QString());
  // A first value; whether the folder exists is tested near the end of this function, after the
  // tabs and filters are set up.
  CoverFolder = WithTrailingSlash(storedCovers.isEmpty() ? UserDataFolder + QStringLiteral("IMAGES/") : storedCovers);
  LoanDueDays = ReadDbInfo(QStringLiteral("LoanDue"), QStringLiteral("7")).toInt(&ok);
  if (!ok) LoanDueDays = 7;
  ShowLoanDueOnStartUp = flag("ShowLoanDueOnStartUp", true);

  const bool tv = flag("ViewTVShows", false);
  setCheck(w, "mTVShows", tv);
  setCheck(w, "mMovies", !tv);
  // The tabs must be loaded before the stored number is checked, because their count is its upper
  // limit.
  w.LoadTabs();
  int lastTab = ReadDbInfo(QStringLiteral("LastTab"), QStringLiteral("1")).toInt(&ok);
  // With five tabs a stored "3" selects index 2; with two tabs it is out of range and the first
  // tab is taken.
  if (!ok || lastTab <= 0 || lastTab > u.tabMain->bar()->count()) lastTab = 1;
  // Set before the bar changes, so whatever reacts to the bar's signal finds the new number.
  w.CurrentTab = lastTab;
  u.tabMain->bar()->setCurrentIndex(lastTab - 1);
  // The collection-type tabs exist in movies mode only; there the stored one is selected again.
  if (!tv) {
    w.ReloadColTypeTabs();
    const int colTabs = u.tabColList->bar()->count();
    int colTab = ReadDbInfo(QStringLiteral("TabColList"), QStringLiteral("1")).toInt(&ok);
    // With no tabs at all colTab becomes 1, and the count test on the next line keeps it from
    // being selected.
    if (!ok || colTab <= 0 || colTab > colTabs) colTab = 1;
    if (colTabs > 0) u.tabColList->bar()->setCurrentIndex(colTab - 1);
  }
  w.ShowFilterBox();
  // ChangeMode gets the opposite of the stored flag: true stands for movies.
  w.ChangeMode(!tv);
  w.UpdateFilters();

  if (!QDir(CoverFolder).exists()) {
    CoverFolder = UserDataFolder + QStringLiteral("Images/Covers/");
    makeFolder(CoverFolder);
    // A stored path that is missing now is kept for a later run. With nothing stored and the first
    // default present, this block is skipped and no path is written.
    if (storedCovers.isEmpty()) WriteDbInfo(QStringLiteral("CoverPath"), CoverFolder);
  }
  // While IsLoading is set the collection pane is left alone; the awards pane is resized in either
  // case.
  if (!IsLoading) w.mainLayout().ResizeCollectionPane();
  w.mainLayout().ResizeAwardsPane();
}

void SaveDatabaseSettings(frmMain& w) {
  TraceLog(QStringLiteral("SaveDatabaseSettings()"), TraceLevel::Enter);
  // The settings belong to a database, so without an open one there is nowhere to write them.
  if (!CurrentDatabase) return;
  const auto& u = w.ui();
  try {
    WriteDbInfo(QStringLiteral("ViewTVShows"), flagText(isChecked(w, "mTVShows")));
    WriteDbInfo(QStringLiteral("CrewTreeView"), flagText(isChecked(w, "mCrewTreeView")));
    WriteDbInfo(QStringLiteral("ShowFullBoxsetCredits"), flagText(isChecked(w, "mShowFullBoxsetCredits")));
    WriteDbInfo(QStringLiteral("HideUnassignedCrew"), flagText(isChecked(w, "mHideUnassignedCrew")));
    WriteDbInfo(QStringLiteral("EnableSkin"), flagText(isChecked(w, "mSkinEnable")));
    WriteDbInfo(QStringLiteral("CurrentSkin"), CurrentSkin);
    WriteDbInfo(QStringLiteral("ShowFilter"), flagText(isChecked(w, "mShowFilter")));
    WriteDbInfo(QStringLiteral("LastTab"), QString::number(w.CurrentTab));
    // An empty tab bar has the current index -1 and stores "0", which the load turns into the
    // first tab.
    WriteDbInfo(QStringLiteral("TabColList"), QString::number(u.tabColList->bar()->currentIndex() + 1));
    WriteDbInfo(QStringLiteral("BoxsetView"), flagText(w.BoxsetNestingActive));
    WriteDbInfo(QStringLiteral("ColorCollectionList"), flagText(isChecked(w, "mcolorlist")));
    WriteDbInfo(QStringLiteral("UseCustomTitle"), flagText(isChecked(w, "mUseCustomTitle")));
    WriteDbInfo(QStringLiteral("UseOriginalTitle"), flagText(isChecked(w, "mUseOriginalTitle")));
    WriteDbInfo(QStringLiteral("ShowDescription"), flagText(isChecked(w, "mShowDescription")));
    WriteDbInfo(QStringLiteral("ReverseCreditName"), flagText(isChecked(w, "mReverseCredit")));
    // While the list holds a person's appearances, the order shown now is stored.
    if (w.AppearancesListMode == 1) w.AppearancesColumnOrder = columnOrder(u.listAppearences, 4).split(',');
    // In the list's other modes its header does not describe these four columns, so the order held
    // in the window is written as it stands.
    WriteDbInfo(QStringLiteral("AppearancesOrderColumns"), w.AppearancesColumnOrder.join(','));
    // A list with fewer than three columns has not been set up; storing its order would put 0 for
    // each missing column, so the stored one is kept.
    if (u.ListCast->columnCount() >= 3) WriteDbInfo(QStringLiteral("CastOrderColumns"), columnOrder(u.ListCast, 3));
    if (u.ListCrew->columnCount() >= 3) WriteDbInfo(QStringLiteral("CrewOrderColumns"), columnOrder(u.ListCrew, 3));
    QString key;
    // The row's data is cut at its first "|": "Key_123|4" is stored as "Key_123". Without a
    // current row the key stays empty and replaces the one stored before.
    if (QTreeWidgetItem* row = u.listSeries->currentItem()) key = row->data(0, Qt::UserRole).toString().section('|', 0, 0);
    WriteDbInfo(QStringLiteral("LastSelectedItem"), key, QStringLiteral("Last selected profile on last close"));
  } catch (const DbError& e) {
    // The first failed write ends the save: the settings after it are not written, and the error
    // is logged instead of reaching the caller.
    TraceLog(QStringLiteral("SaveDatabaseSettings: ") + e.message(), TraceLevel::Error);
  }
}
