/*
 * Puts an empty in-memory database behind the global CurrentDatabase, fills it with rows, and
 * opens a main window on it whose overrides either pass a call on to the browser or note it as
 * text. The database, settings path and current ID are process-wide globals, so the browser finds
 * the test data without being handed it. The order is settings and collection first, then the
 * rows, then the window and its open(), which reads what is stored by then. Objects declared in
 * that order are destroyed in reverse, so the window goes before the database and the folder it
 * uses.
 */
#pragma once
// The collection browser's fixture: a code-built collection of 15 profiles
// (three types, one with a quote, two-level box sets, a 6-character ColNo)
// and two series with episodes, and a main window that carries the browser
// and records what it asks of the display, the skins, the awards and the
// profile window.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

#include "browser/CollectionBrowser.h"
#include "browser/ViewMenuOptions.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "database/DbInfo.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

// Lends its database to CurrentDatabase for as long as it lives. Several in one test must be
// nested or follow one another, because each puts back the database it found.
struct BrowserCollection {
  std::unique_ptr<Database> old;
  BrowserCollection() {
    auto db = Database::openMemory();
    CreateSchema(*db);
    // The previous database is moved out before the new one is moved in; the other way round, the
    // assignment would destroy it.
    old = std::move(CurrentDatabase);
    CurrentDatabase = std::move(db);
  }
  // The assignment destroys the in-memory database with all its rows, so nothing that still reads
  // CurrentDatabase may outlive this object.
  ~BrowserCollection() { CurrentDatabase = std::move(old); }
  Database& db() { return *CurrentDatabase; }

  // A null string means "not given": sort falls back to the title, while original and description
  // are stored as SQL NULL. An empty but non-null "" is stored as empty text instead.
  void profile(const QString& id, const QString& title, const QString& type, const QString& colNo = "1",
               int year = 2000, const QString& released = "2001-02-03 00:00:00", const QString& sort = QString(),
               const QString& original = QString(), const QString& description = QString()) {
    db().executeChecked(
        "INSERT INTO Profiles (ProfileID, Title, SortTitle, OriginalTitle, ColType, ColNo, ProdYear, Released, "
        "Description) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, title, sort.isNull() ? title : sort, original.isNull() ? QVariant() : QVariant(original), type, colNo,
         year, released, description.isNull() ? QVariant() : QVariant(description)});
  }
  void purchase(const QString& id, const QString& date) {
    db().executeChecked("INSERT INTO PurchaseInfo (ProfileID, PurchaseDate) VALUES (?, ?)", {id, date});
  }
  void child(const QString& boxSet, const QString& childId) {
    db().executeChecked("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES (?, ?)", {boxSet, childId});
  }
  void series(const QString& id, const QString& title, const QString& original = QString()) {
    db().executeChecked("INSERT INTO TVSeries (SeriesID, Title, OriginalTitle, SortTitle) VALUES (?, ?, ?, ?)",
                        {id, title, original.isNull() ? title : original, title});
  }
  // The EpisodeID is series, season and number run together: "Key_S1", "1", "7" gives "Key_S117",
  // which tests look for. Season "1" number "12" and season "11" number "2" would give the same
  // ID, so avoid such pairs within one series.
  void episode(const QString& series, const QString& season, const QString& no, const QString& title,
               const QString& original = QString()) {
    db().executeChecked(
        "INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {series + season + no, series, season, no, title, original});
  }

  // The standard fixture.
  void fill() {
    // The release date 1899-12-30 stands for no date, so this row shows a purchase date but a
    // blank release date.
    profile("Key_1", "Alpha", "Owned", "7", 1979, "1899-12-30 00:00:00");
    purchase("Key_1", "2005-06-07 00:00:00");
    // No purchase row on purpose: the profile must be listed all the same.
    profile("Key_2", "Beta", "Owned", "123456", 1995);
    // Differs from Key_1 in case alone, which shows whether sorting ignores case.
    profile("Key_3", "alpha", "Ordered", "3", 1988);
    profile("Key_4", "Top", "Owned", "4", 1990);                 // box set
    profile("Key_5", "Inner", "Owned", "5", 1991);               // box set inside Top
    // As a child this six-character ColNo is cut to "23456", while Key_2 with the same number
    // keeps all six at the top level.
    profile("Key_6", "Child", "WishList", "123456", 1992, "1899-12-30 00:00:00");  // inside Inner
    profile("Key_7", "Side", "Ordered", "8", 1993);               // inside Top
    profile("Key_8", "Mom's Film", "Mom's", "9", 1994);
    profile("Key_9", "Gamma", "WishList", "10", 2001);
    profile("Key_10", "Delta", "Owned", "11", 2002);
    profile("Key_11", "Epsilon", "Ordered", "12", 2003);
    profile("Key_12", "Zeta", "Mom's", "13", 2004);
    profile("Key_13", "Eta", "WishList", "14", 2005);
    profile("Key_14", "Theta", "Owned", "15", 2006);
    // The latest year of all, so it leads a list sorted by year descending.
    profile("Key_15", "Iota", "Ordered", "16", 2007);
    child("Key_4", "Key_5");
    child("Key_5", "Key_6");
    child("Key_4", "Key_7");
    series("Key_S1", "Show One");
    series("Key_S2", "Another Show");
    // Stored in neither numeric nor text order, so a correct list proves that the rows were sorted
    // by number.
    episode("Key_S1", "1", "12+13", "Double");
    episode("Key_S1", "1", "7", "Seven");
    episode("Key_S1", "1", "1001", "Thousand");
    // The empty title forces the list to fall back on the original one.
    episode("Key_S1", "2", "01", "", "Original Only");
    episode("Key_S2", "1", "01", "Pilot");
  }
};

// The main window with the collection browser; the operations of the other
// subsystems are recorded.
class BrowserWindow : public BareMainWindow {
 public:
  CollectionBrowser* b;
  ViewMenuOptions* v;
  // One text per recorded call, in call order, with a bool written as 0 or 1. Tests clear it just
  // before the step they examine.
  QStringList calls;
  int appearanceRows = 3;
  bool skinRenders = false;

  // At 15 twips to the pixel the window is about 1133 by 733 pixels.
  BrowserWindow() {
    shutdownOnClose = false;
    b = new CollectionBrowser(*this);
    v = new ViewMenuOptions(*this);
    resize(PixelsFromTwips(17000), PixelsFromTwips(11000));
  }
  // These overrides hand the main window's virtual calls to the browser, so code that knows just
  // the main window still reaches the real implementation.
  void GetMovieNames() override { b->GetMovieNames(); }
  void ShowMovie(const QString& id, bool h) override { b->ShowMovie(id, h); }
  void ChangeMode(bool m) override { b->ChangeMode(m); }
  void ReloadColTypeTabs() override { b->ReloadColTypeTabs(); }
  void LoadTabs() override { b->LoadTabs(); }
  void GetLastSelectedItem() override { b->GetLastSelectedItem(); }
  void UpdateSeriesNames() override { b->UpdateSeriesNames(); }
  void UpdateEpisodes(const QString& s, const QString& season) override { b->UpdateEpisodes(s, season); }
  void UpdateSeasons(const QString& s) override { b->UpdateSeasons(s); }
  void ShowFilterBox() override { b->ShowFilterBox(); }
  void UpdateFilters() override { b->UpdateFilters(); }
  void SpecialProfileOrder(const QString& c) override { b->SpecialProfileOrder(c); }
  void AddHistoryBack(const QString& k, const QString& t, bool c) override { b->AddHistoryBack(k, t, c); }
  void ShowSQLQueryWindow(bool show) override { b->ShowSQLQueryWindow(show); }
  void ShowTagFilter() override { b->ShowTagFilter(); }

  // Besides recording, this sets the globals for the current item, as later steps such as
  // GetBBCodeImage depend on them.
  void GetProfileInfos(const QString& id, bool ep, bool) override {
    CurrentID = id;
    CurrentIDIsEpisode = ep;
    calls << QString("GetProfileInfos %1 %2").arg(id).arg(ep);
  }
  void UpdateCredits(const QString& id) override { calls << "UpdateCredits " + id; }
  // The episode becomes the current item here, so CurrentIDIsEpisode has to change together with
  // CurrentID.
  void UpdateTVCredits(const QString&, const QString&, const QString&, const QString& e) override {
    CurrentID = e;
    CurrentIDIsEpisode = true;
    calls << "UpdateTVCredits " + e;
  }
  void GetEpisodeProfiles(const QString& e) override { calls << "GetEpisodeProfiles " + e; }
  void EnableTab(int i) override { calls << QString("EnableTab %1").arg(i); }
  void ClearAllProfileInfos() override { calls << "ClearAllProfileInfos"; }
  void GetAwards(const QString& t, const QString&) override { calls << "GetAwards " + t; }
  bool DisplaySkin(const QString& id, bool ep, const QString&) override {
    calls << QString("DisplaySkin %1 %2").arg(id).arg(ep);
    return skinRenders;
  }
  void EnableWebSkin(bool on) override { calls << QString("EnableWebSkin %1").arg(on); }
  // Fills the given list with appearanceRows made-up rows. Each item is created with the list as
  // its parent, which inserts it and makes the list its owner.
  void GetAppearances(const QString& name, const QString& year, QTreeWidget* l, bool main) override {
    calls << QString("GetAppearances %1 %2 %3").arg(name, year).arg(main);
    l->clear();
    l->setHeaderLabels({"Title", "Role"});
    for (int i = 0; i < appearanceRows; ++i) new QTreeWidgetItem(l, QStringList{QString("T%1").arg(i), "R"});
  }
  void SetLockInMenu(const QString& lock, QAction*) override { calls << "SetLockInMenu " + lock; }

  ReportList* list() const { return ui().listSeries; }
  QTabBar* tabs() const { return ui().tabColList->bar(); }
  QStringList tabTexts() const {
    QStringList t;
    for (int i = 0; i < tabs()->count(); ++i) t << tabs()->tabText(i);
    return t;
  }
  // Nested box set children are top-level rows too, set apart by leading spaces in their text, so
  // this returns them as well, in display order.
  QStringList keys() const {
    QStringList k;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
      k << list()->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return k;
  }
  // Returns null when the key is not listed, which tests use to show that a row is absent.
  QTreeWidgetItem* row(const QString& key) const {
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
      if (list()->topLevelItem(i)->data(0, Qt::UserRole).toString() == key) return list()->topLevelItem(i);
    return nullptr;
  }
  // The item name must exist, as the result is used unchecked. setChecked emits toggled but not
  // triggered; use trigger for what a click on the menu does.
  void check(const char* item, bool on) { menuItem(QString::fromLatin1(item))->setChecked(on); }
  void trigger(const char* item) { menuItem(QString::fromLatin1(item))->trigger(); }
  // Columns and settings as the database open gives them, then the tabs and the list.
  void open() {
    LoadDatabaseSettings();
  }
  // The caption must match exactly, case included; with no match the current tab stays. Tests call
  // GetMovieNames afterwards to have the list of the new tab.
  void selectTab(const QString& caption) {
    for (int i = 0; i < tabs()->count(); ++i)
      if (tabs()->tabText(i) == caption) tabs()->setCurrentIndex(i);
  }
};

// A settings file of its own for the window's shutdown and view settings.
struct BrowserSettings {
  // The folder is deleted with this object, so it has to outlive the window that writes settings
  // into it.
  QTemporaryDir dir;
  BrowserSettings() {
    SettingsFile = dir.path() + "/Settings.ini";
    UserDataFolder = dir.path() + "/";
    IsLoading = false;
  }
};

// The tests that click through the window: the standard collection in a
// settings file of its own, and the main window opened on it and shown.
class ShownBrowser : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so s, c and window_ are ready when
  // openWindow uses them.
  ShownBrowser() : w(openWindow()) {}

  BrowserSettings s;
  BrowserCollection c;

 private:
  std::unique_ptr<BrowserWindow> window_;
  BrowserWindow& openWindow() {
    c.fill();
    window_ = std::make_unique<BrowserWindow>();
    window_->open();
    window_->show();
    return *window_;
  }

 protected:
  // Must stay below window_: declared above it, openWindow would assign to a pointer not yet
  // constructed, whose own initialisation would then empty it.
  BrowserWindow& w;
};
