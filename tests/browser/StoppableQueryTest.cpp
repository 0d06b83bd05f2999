// A query of the SQL query window that runs long is a job like the others:
// after a moment it shows the progress window, the main window's panes wait
// while Exit and Switch Database stay usable, and the progress window's close
// (Stop) or what Exit and Switch Database do (stop every running job) ends
// it within seconds. The window then shows no rows and says that the query
// was stopped; a statement that writes leaves the collection as it was.
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

#include "BrowserFixture.h"
#include "ResultListCells.h"
#include "browser/SQLQueryWork.h"
#include "browser/frmSQLQuery.h"
#include "core/LongJob.h"
#include "shell/ListUtilities.h"
#include "shell/frmProgress.h"
#include "support/QueryWatchdog.h"

TEST_F(ShownBrowser, AQueryOfTheQueryWindowStopsOnStopExitAndSwitch) {
  // Two thousand credit rows: their cross join with itself three times over never ends here.
  c.db().executeChecked(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
      "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, IsCast, IsCreditOnly) "
      "SELECT 'Name ' || i, 'Role', 'Key_1', i, 0, 0, 0, 1, 0 FROM n");
  const auto titles = [&] {
    QStringList out;
    for (Recordset rs = c.db().openRecordset("SELECT Title FROM Profiles ORDER BY ProfileID"); !rs.eof(); rs.moveNext())
      out << rs.value(0).toString();
    return out;
  };
  const QStringList before = titles();
  struct Query {
    const char* name;
    const char* sql;
  };
  const Query queries[] = {
      {"cross join", "SELECT count(*) FROM CastCrew a, CastCrew b, CastCrew c"},
      {"recursive query that never ends",
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n"},
      // Writes every title as it goes through the join.
      {"writing statement", "UPDATE Profiles SET Title = 'changed' FROM CastCrew a, CastCrew b, CastCrew c"},
  };
  enum class Stop { ProgressWindow, AllJobs };
  frmSQLQuery* q = SQLQueryWindow();
  q->show();
  frmProgress* progressWindow = w.progressWindow();
  ASSERT_TRUE(progressWindow);
  auto* send = q->findChild<QPushButton*>("cbSendQuery");
  ASSERT_TRUE(send);
  for (const Query& query : queries) {
    for (const Stop stop : {Stop::ProgressWindow, Stop::AllJobs}) {
      SCOPED_TRACE(std::string(query.name) + (stop == Stop::ProgressWindow ? ", Stop" : ", Exit or Switch Database"));
      // A result of an earlier query stands in the list.
      q->textQuery()->setPlainText("SELECT Title FROM Profiles");
      send->click();
      ASSERT_GT(ResultRows(q->listQueryResult()), 0);

      bool sawWindow = false, panesWaited = false, queryWindowWaited = false;
      QTimer stopper;
      QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!progressWindow->isVisible() || sawWindow) return;
        sawWindow = true;
        panesWaited = !w.centralWidget()->isEnabled() && w.menuItem("mExit")->isEnabled() &&
                      w.menuItem("mSwitchDatabase")->isEnabled();
        queryWindowWaited = !q->isEnabled();
        if (stop == Stop::ProgressWindow) progressWindow->close();
        else StopLongJobs();
      });
      stopper.start(20);
      q->textQuery()->setPlainText(QString::fromLatin1(query.sql));
      QElapsedTimer timer;
      timer.start();
      {
        QueryWatchdog watchdog(c.db().handle(), std::chrono::seconds(30));
        send->click();
      }
      stopper.stop();
      EXPECT_LT(timer.elapsed(), 20'000);
      EXPECT_TRUE(sawWindow);
      EXPECT_TRUE(panesWaited);
      EXPECT_TRUE(queryWindowWaited);
      EXPECT_FALSE(LongJobRunning());
      EXPECT_FALSE(progressWindow->isVisible());
      EXPECT_TRUE(q->isEnabled());
      EXPECT_TRUE(w.centralWidget()->isEnabled());
      // No rows as if they were the result, and the window says why.
      EXPECT_EQ(ResultRows(q->listQueryResult()), 0);
      EXPECT_EQ(q->textError()->toPlainText(), QueryStoppedText());
      EXPECT_EQ(q->windowTitle(), q->baseCaption());
      EXPECT_EQ(titles(), before);
      EXPECT_FALSE(c.db().inTransaction());
      ProgressAborted = false;
    }
  }
  // The next query runs as usual.
  q->textQuery()->setPlainText("SELECT Title FROM Profiles WHERE ProfileID = 'Key_2'");
  send->click();
  ASSERT_EQ(ResultRows(q->listQueryResult()), 1);
  EXPECT_EQ(ResultCell(q->listQueryResult(), 0, 0), "Beta");
  q->close();
}
