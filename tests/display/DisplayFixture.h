/*
 * Gives each display test a window, a database and prompts of its own, and puts the previous
 * database back afterwards. The fixture first redirects the settings file and CurrentDatabase,
 * then resets the globals, and creates the window last. Tests store rows with exec and addProfile,
 * drive the window, and read the result from its widgets, from the recorded calls or from the
 * scripted prompts.
 */
#pragma once
// The assembled main window on an in-memory collection, with the operations
// that other parts of the window build recorded instead of run.
#include <QAction>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "core/Globals.h"
#include "database/AuditHooks.h"
#include "database/Schema.h"
#include "display/ProfileAV.h"
#include "display/ProfileDetails.h"
#include "display/ProfileDisplay.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"

struct RecordingWindow : TrovalanWindow {
  QStringList calls;
  void SpecialProfileOrder(const QString& c) override { calls << "SpecialProfileOrder(" + c + ")"; }
  void CopyListViewToClipboard(QTreeWidget* l) override { calls << "CopyListViewToClipboard(" + l->objectName() + ")"; }
  bool SetIMDbLink() override {
    calls << "SetIMDbLink";
    return false;
  }
  // Plays the part of the user in the track editor by changing the list passed to it. Left empty,
  // the edit returns with nothing changed, like a cancel.
  std::function<void(QTreeWidget*)> editAudio;
  void EditAudioTrack(QTreeWidget* l) override {
    calls << "EditAudioTrack";
    if (editAudio) editAudio(l);
  }
  void UpdateEpisodeList(Recordset&) override { calls << "UpdateEpisodeList"; }
  void GetAwards(const QString& t, const QString& y) override { calls << "GetAwards(" + t + ", " + y + ")"; }
  void GetEpisodeAwards(const QString& s, const QString& e) override { calls << "GetEpisodeAwards(" + s + ", " + e + ")"; }
  void FindAwardsForActor(const QString& n, const QString& y) override { calls << "FindAwardsForActor(" + n + ", " + y + ")"; }
  void ShowMovie(const QString& id, bool h) override { calls << QStringLiteral("ShowMovie(%1, %2)").arg(id).arg(h); }
  void ChangeMode(bool movies) override { calls << QStringLiteral("ChangeMode(%1)").arg(movies); }
  void UpdateEpisodes(const QString& s, const QString& q) override { calls << "UpdateEpisodes(" + s + ", " + q + ")"; }
  // Recorded and also run, as is UpdateTVCredits, so the credit lists fill.
  void UpdateCredits(const QString& id) override {
    calls << "UpdateCredits(" + id + ")";
    TrovalanWindow::UpdateCredits(id);
  }
  void UpdateTVCredits(const QString& s, const QString& q, const QString& t, const QString& e) override {
    calls << "UpdateTVCredits(" + QStringList{s, q, t, e}.join(", ") + ")";
    TrovalanWindow::UpdateTVCredits(s, q, t, e);
  }
  // Matches by prefix, so a name without its arguments counts every call of it.
  int count(const QString& prefix) const {
    int n = 0;
    for (const QString& c : calls) n += c.startsWith(prefix);
    return n;
  }
};

struct DisplayFixture {
  QTemporaryDir dir;
  std::unique_ptr<Database> old;
  ScriptedPrompts prompts;
  // Declared after prompts, which it refers to, and so destroyed before it.
  ScriptedPrompts::Scope scope{prompts};
  std::unique_ptr<RecordingWindow> win;

  DisplayFixture() {
    SettingsFile = dir.path() + "/Settings.ini";
    auto db = Database::openMemory();
    CreateSchema(*db);
    old = std::move(CurrentDatabase);
    CurrentDatabase = std::move(db);
    CurrentID.clear();
    CurrentIDIsEpisode = false;
    // The destructor does not restore these switches. A test that changes one either sets it back
    // or relies on the next fixture doing so here.
    IsProfiler3Database = false;
    AutoLock = false;
    ShowMediaIcon = true;
    IsLoading = false;
    UseUserDefinedStrings = false;
    win = std::make_unique<RecordingWindow>();
    win->shutdownOnClose = false;
    win->urlIMDBStr = "https://www.imdb.com/title/";
    win->resize(PixelsFromTwips(17000), PixelsFromTwips(11000));
  }
  ~DisplayFixture() {
    // The window goes first, while its database still exists.
    win.reset();
    CurrentDatabase = std::move(old);
    CurrentID.clear();
    CurrentIDIsEpisode = false;
  }
  Database& db() { return *CurrentDatabase; }
  ProfileDisplay& display() { return win->display(); }
  ProfileDetails* details() { return display().Details(); }
  ProfileAV* av() { return display().AV(); }
  // Tabs are numbered from 1 in the tests and from 0 in the bar. Changing the index also runs the
  // window's tab switch.
  void selectTab(int tab) { win->ui().tabMain->bar()->setCurrentIndex(tab - 1); }
  void exec(const QString& sql, const DbParams& p = {}) { db().executeChecked(sql, p); }
  // extraCols is a comma-separated list whose names match extra by position, so both need the same
  // length. "ColNo, Medium" adds two columns and two more question marks.
  void addProfile(const QString& id, const QString& title, const QString& extraCols = QString(),
                  const DbParams& extra = {}) {
    DbParams p{id, title};
    p.insert(p.end(), extra.begin(), extra.end());
    QString cols = "ProfileID, Title", marks = "?, ?";
    for (const QString& c : extraCols.split(',', Qt::SkipEmptyParts)) {
      cols += ", " + c.trimmed();
      marks += ", ?";
    }
    exec("INSERT INTO Profiles (" + cols + ") VALUES (" + marks + ")", p);
  }
  qlonglong count(const QString& sql, const DbParams& p = {}) { return db().scalar(sql, p, 0).toLongLong(); }
};
