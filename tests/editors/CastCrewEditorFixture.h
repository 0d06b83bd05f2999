/*
 * Builds a fresh in-memory database, a shown main window and a recorder of audit entries for each
 * test, and takes them down again afterwards. A test first inserts rows with cast() or tvCredit(),
 * then calls open(), which sets the current-record globals and returns the editor. It drives the
 * editor through clicks and keys, reads the list back with shown(), names() or positions(), and
 * reads what was saved with stored(). Rows must be inserted before open() if the editor is to show
 * them. The database, hook and record globals live outside the fixture, so TearDown() resets them
 * for the next test.
 */
#pragma once
// The assembled main window on an in-memory collection with one profile and
// one episode of a series, the audit trail recorded, and helpers to open the
// credit editor and drive it through its controls.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "database/AuditHooks.h"
#include "database/CrewMapping.h"
#include "database/DbInfo.h"
#include "database/Schema.h"
#include "editors/frmEditCastCrew.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

// Both refresh calls are replaced by a log entry, so a test can compare which refresh ran, with
// which arguments and how often.
struct CreditEditorWindow : TrovalanWindow {
  QStringList calls;
  void UpdateCredits(const QString& id) override { calls << "UpdateCredits(" + id + ")"; }
  void UpdateTVCredits(const QString& s, const QString& q, const QString& t, const QString& e) override {
    // Empty arguments keep their commas: a refresh by episode ID alone is logged as
    // "UpdateTVCredits(,,,E1)".
    calls << "UpdateTVCredits(" + QStringList{s, q, t, e}.join(",") + ")";
  }
};

struct CastCrewEditorTest : ::testing::Test {
  QTemporaryDir dir;
  ScriptedPrompts prompts;
  // Must stay below prompts: members are built in declaration order and destroyed in reverse, so
  // the scope never refers to a dead object.
  ScriptedPrompts::Scope scope{prompts};
  std::unique_ptr<CreditEditorWindow> win;
  QStringList audit;

  void SetUp() override {
    SettingsFile = dir.path() + "/Settings.ini";
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    // The mapping text has to be in the database before LoadCrewMapping() runs.
    WriteDbInfo("CrewMapping", DefaultCrewMappingText());
    LoadCrewMapping();
    UseUserDefinedStrings = false;
    exec("INSERT INTO Profiles (ProfileID, Title, MD5) VALUES ('P1', 'One', 'abc')");
    exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
    exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, SeriesID) VALUES ('E1', '01', 'S1'), ('E2', '02', 'S1')");
    // The hook captures this fixture, so it must be cleared before the fixture is gone; TearDown()
    // does that.
    SetAuditHook([this](const QString& kind, const QString& id, const QString& comment) {
      audit << kind + " " + id + " " + comment;
    });
    win = std::make_unique<CreditEditorWindow>();
    win->shutdownOnClose = false;
    win->show();
  }
  void TearDown() override {
    // A test may end with the editor still open, so it is deleted before the window and the
    // database.
    if (frmEditCastCrew* e = CastCrewEditorWindow()) delete e;
    win.reset();
    SetAuditHook({});
    CurrentDatabase.reset();
    CurrentID.clear();
    CurrentIDIsEpisode = false;
    UseUserDefinedStrings = false;
  }

  void exec(const QString& sql, const DbParams& p = {}) { CurrentDatabase->executeChecked(sql, p); }
  void cast(const QString& name, const QString& role, int pos, const QString& id = "P1", bool isCast = true) {
    exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear) VALUES (?, ?, ?, ?, ?, 0)",
         {id, name, role, pos, isCast ? 1 : 0});
  }
  void tvCredit(const QString& episode, const QString& name, const QString& role, int pos, bool isCast = true,
                bool regular = false) {
    exec("INSERT INTO TVCastCrew (EpisodeID, Name, Role, Position, IsCast, IsRegular) VALUES (?, ?, ?, ?, ?, ?)",
         {episode, name, role, pos, isCast ? 1 : 0, regular ? 1 : 0});
  }
  // Opens the editor from the main window on a record made current.
  frmEditCastCrew* open(const QString& id, bool isEpisode, bool isCast) {
    // The globals are set as if the main window showed this record. A failed EXPECT does not stop
    // the test, so the result can be null.
    CurrentID = id;
    CurrentIDIsEpisode = isEpisode;
    EXPECT_TRUE(win->ShowCastCrewEditor(id, isEpisode, isCast));
    frmEditCastCrew* e = CastCrewEditorWindow();
    EXPECT_NE(e, nullptr);
    return e;
  }
  // The shown list as "name|role|pos|U|V|R|C" lines (positions trimmed).
  static QStringList shown(frmEditCastCrew* e) {
    QStringList out;
    QTreeWidget* list = e->listCredits();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = list->topLevelItem(i);
      // The seven columns keep their places when empty: "Ann|Cop|2|||X|" has U and V empty, R set
      // and C empty.
      out << QStringList{it->text(0), it->text(1), it->text(2).trimmed(), it->text(3), it->text(4), it->text(5),
                         it->text(6)}
                 .join("|");
    }
    return out;
  }
  static QStringList names(frmEditCastCrew* e) {
    QStringList out;
    for (int i = 0; i < e->listCredits()->topLevelItemCount(); ++i) out << e->listCredits()->topLevelItem(i)->text(0);
    return out;
  }
  static QStringList positions(frmEditCastCrew* e) {
    QStringList out;
    for (int i = 0; i < e->listCredits()->topLevelItemCount(); ++i)
      out << e->listCredits()->topLevelItem(i)->text(2).trimmed();
    return out;
  }
  static int selectedRow(frmEditCastCrew* e) {
    const auto sel = e->listCredits()->selectedItems();
    return sel.isEmpty() ? -1 : e->listCredits()->indexOfTopLevelItem(sel.first());
  }
  // A click on a row of the list, as the user does it.
  static void clickRow(frmEditCastCrew* e, int row) {
    QTreeWidget* list = e->listCredits();
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }
  static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(w, k, m); }
  // Stored rows of a record as "pos:name|role|birthyear|flags" in Position order.
  QStringList stored(const QString& id, bool isEpisode, bool isCast) {
    QStringList out;
    // Both queries yield a column R, constant 0 for profiles, so one loop can read either table.
    const QString sql = isEpisode ? "SELECT *, IsRegular AS R FROM TVCastCrew WHERE EpisodeID = ? AND IsCast = ? ORDER BY Position"
                                  : "SELECT *, 0 AS R FROM CastCrew WHERE ProfileID = ? AND IsCast = ? ORDER BY Position";
    for (Recordset rs = CurrentDatabase->openRecordset(sql, {id, isCast ? 1 : 0}); !rs.eof(); rs.moveNext()) {
      QString flags;
      if (rs.boolean("IsUncredited")) flags += "U";
      if (rs.boolean("IsVoice")) flags += "V";
      if (rs.boolean("R")) flags += "R";
      if (rs.boolean("IsCreditOnly")) flags += "C";
      // Without flags the last bar is left out too: "1:Ann|Lead|0", but "1:Ann|Cop|0|UR" with two
      // flags.
      out << rs.text("Position") + ":" + rs.text("Name") + "|" + rs.text("Role") + "|" + rs.text("BirthYear") +
                 (flags.isEmpty() ? QString() : "|" + flags);
    }
    return out;
  }
};
