// A query of the SQL query window that runs long is a job like the others:
// after a moment it shows the progress window, the main window's panes wait
// while Exit and Switch Database stay usable, and the progress window's close
// (Stop) or what Exit and Switch Database do (stop every running job) ends
// it within seconds. The window then shows no rows and says that the query
// was stopped; a statement that writes leaves the collection as it was.
// Closed while its query, a count, a page read or a sort runs, the window
// stops the job and goes once it has ended. After a page read behind the
// progress window, ended or stopped, the keyboard is where the user went.
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "BrowserFixture.h"
#include "ResultListCells.h"
#include "SlowRows.h"
#include "browser/QueryResultList.h"
#include "browser/SQLQueryWork.h"
#include "browser/frmSQLQuery.h"
#include "core/LongJob.h"
#include "shell/ListUtilities.h"
#include "shell/frmProgress.h"
#include "support/QueryWatchdog.h"

namespace {
// n credits of one profile ("Name 10001" ...): a thousand joined with
// themselves are a result of a million rows, read in pages.
void addCredits(Database& db, int n) {
  db.executeChecked(
      QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
              "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, IsCast, "
              "IsCreditOnly) SELECT 'Name ' || (10000 + i), 'Role', 'Key_1', i, 0, 0, 0, 1, 0 FROM n")
          .arg(n));
}

// Runs then once the progress window has shown for a moment (as a user
// sees it and acts); fired tells whether it did.
struct WhenProgressShows {
  QTimer timer;
  bool fired = false;
  int shown = 0;
  WhenProgressShows(frmProgress* progress, std::function<void()> then) {
    QObject::connect(&timer, &QTimer::timeout, [this, progress, then = std::move(then)] {
      if (fired || !progress->isVisible() || ++shown < 5) return;
      fired = true;
      then();
    });
    timer.start(20);
  }
};
}  // namespace

TEST_F(ShownBrowser, AQueryOfTheQueryWindowStopsOnStopExitAndSwitch) {
  // Two thousand credit rows: their cross join with itself three times over never ends here.
  addCredits(c.db(), 2000);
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


// The query window closed by its close box or by File > Exit while its
// query runs, while the rows of a large result are counted, while a page of
// it is read and while it is sorted: the job stops as its own Stop stops it,
// the window goes once the job has ended (never beneath it), and the program
// goes on.
TEST_F(ShownBrowser, ClosingTheQueryWindowDuringItsJobsStopsThemAndClosesAfterThem) {
  addCredits(c.db(), 1000);
  addSlowFunction(c.db().handle());
  frmProgress* progressWindow = w.progressWindow();
  ASSERT_TRUE(progressWindow);
  const QString join = "SELECT slow(a.Name), b.Name FROM CastCrew a, CastCrew b";
  enum class Job { Query, Count, PageRead, Sort };
  struct Case {
    const char* name;
    Job job;
  };
  const Case jobs[] = {{"query", Job::Query}, {"count", Job::Count}, {"page read", Job::PageRead}, {"sort", Job::Sort}};
  for (const Case& job : jobs) {
    for (const bool exit : {false, true}) {
      SCOPED_TRACE(std::string(job.name) + (exit ? ", File > Exit" : ", the close box"));
      QPointer<frmSQLQuery> q = SQLQueryWindow();
      q->show();
      QueryResultView* list = q->listQueryResult();
      bool goneDuringJob = false;
      QObject::connect(q.data(), &QObject::destroyed, [&] { goneDuringJob = LongJobRunning(); });
      QueryWatchdog watchdog(c.db().handle(), std::chrono::seconds(30));
      if (job.job == Job::PageRead || job.job == Job::Sort) {
        q->textQuery()->setPlainText(join);
        q->findChild<QPushButton*>("cbSendQuery")->click();
        ASSERT_EQ(q->windowTitle(), "SQL Queries (1000000 records)");
        ASSERT_FALSE(list->result()->holdsWholeResult());
      }
      slowRows = true;
      QElapsedTimer timer;
      timer.start();
      WhenProgressShows closer(progressWindow, [&] {
        if (exit) w.close();
        else q->close();
      });
      switch (job.job) {
        case Job::Query:
          // A million slow rows: 50 seconds at least.
          q->textQuery()->setPlainText(
              "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 1000000) SELECT count(slow(x)) FROM c");
          q->findChild<QPushButton*>("cbSendQuery")->click();
          break;
        case Job::Count:
          q->textQuery()->setPlainText(join);
          q->findChild<QPushButton*>("cbSendQuery")->click();
          break;
        case Job::PageRead:
          list->scrollToBottom();
          break;
        case Job::Sort: {
          QHeaderView* header = list->horizontalHeader();
          QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                            QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
          break;
        }
      }
      EXPECT_TRUE(QTest::qWaitFor([&] { return !q; }, 40000));
      slowRows = false;
      EXPECT_TRUE(closer.fired);
      EXPECT_LT(timer.elapsed(), 20000);
      EXPECT_FALSE(goneDuringJob);
      EXPECT_FALSE(LongJobRunning());
      EXPECT_FALSE(progressWindow->isVisible());
      // The program goes on: the window opens again and runs a query.
      if (exit) w.show();
      EXPECT_TRUE(w.centralWidget()->isEnabled());
      q = SQLQueryWindow();
      q->show();
      q->textQuery()->setPlainText("SELECT Title FROM Profiles WHERE ProfileID = 'Key_2'");
      q->findChild<QPushButton*>("cbSendQuery")->click();
      ASSERT_EQ(ResultRows(q->listQueryResult()), 1);
      EXPECT_EQ(ResultCell(q->listQueryResult(), 0, 0), "Beta");
      q->close();
      ASSERT_TRUE(QTest::qWaitFor([&] { return !q; }, 5000));
      ProgressAborted = false;
    }
  }
}

// A long statement that starts as soon as another has ended, before the
// system has made active again the window the first gives the keyboard back
// to: at its end, the keyboard is back there too.
TEST_F(ShownBrowser, TheKeyboardComesBackAfterLongStatementsOneAfterAnother) {
  addCredits(c.db(), 1000);
  addSlowFunction(c.db().handle());
  frmProgress* progressWindow = w.progressWindow();
  ASSERT_TRUE(progressWindow);
  frmSQLQuery* q = SQLQueryWindow();
  q->show();
  q->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(q));
  q->textQuery()->setFocus();
  ASSERT_TRUE(q->textQuery()->hasFocus());
  RowQuery count;
  count.statement = "SELECT count(slow(a.Name)) FROM CastCrew a, CastCrew b";
  QueryWatchdog watchdog(c.db().handle(), std::chrono::seconds(60));
  for (int k = 0; k < 2; ++k) {
    slowRows = true;
    WhenProgressShows shown(progressWindow, [&] { slowRows = false; });
    ReadRowQuery(count, 0, [](const QStringList&) { return false; }, false, "Counting");
    ASSERT_TRUE(shown.fired);
  }
  slowRows = false;
  EXPECT_TRUE(QTest::qWaitForWindowActive(q));
  EXPECT_TRUE(QTest::qWaitFor([&] { return q->textQuery()->hasFocus(); }, 5000));
  q->close();
}

// Ctrl+End on a result read in pages: the page read shows the progress
// window, which takes the keyboard. When it goes, whether the read ended or
// its Stop stopped it, the keyboard is on the cell the user moved to. A
// stopped read leaves the list as it was, its rows not read until the list
// moves: then they are read, and the keys go on moving.
TEST_F(ShownBrowser, AfterAPageReadTheKeyboardIsOnTheCellTheUserMovedTo) {
  addCredits(c.db(), 1000);
  addSlowFunction(c.db().handle());
  frmProgress* progressWindow = w.progressWindow();
  ASSERT_TRUE(progressWindow);
  frmSQLQuery* q = SQLQueryWindow();
  q->show();
  q->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(q));
  QueryResultView* list = q->listQueryResult();
  QueryResultModel* m = list->result();
  const QString caption = "SQL Queries (1000000 records)";
  const int last = 999999;
  QueryWatchdog watchdog(c.db().handle(), std::chrono::seconds(60));
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "ended");
    SendTyped(q, "SELECT slow(a.Name), b.Name FROM CastCrew a, CastCrew b");
    ASSERT_EQ(q->windowTitle(), caption);
    // (Where the statement itself showed the progress window, the keyboard
    // comes back once the system has made the window active again.)
    ASSERT_TRUE(QTest::qWaitForWindowActive(q));
    // A new result shows from its first row, wherever the one before was.
    EXPECT_EQ(list->rowAt(0), 0);
    ASSERT_FALSE(m->rowCells(last));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(m->index(0, 0)).center());
    ASSERT_TRUE(list->hasFocus());
    // The rows cost time to make until the progress window has shown.
    slowRows = true;
    WhenProgressShows user(progressWindow, [&] {
      if (stop) progressWindow->close();
      slowRows = false;
    });
    QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.fired && !m->reading() && !LongJobRunning(); }, 30000));
    slowRows = false;
    EXPECT_FALSE(progressWindow->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    EXPECT_TRUE(q->isActiveWindow());
    EXPECT_EQ(list->currentIndex(), m->index(last, 1));
    EXPECT_EQ(q->windowTitle(), caption);
    EXPECT_EQ(m->rowCells(last).has_value(), !stop);
    if (stop) {
      // Nothing is read meanwhile: no progress window again while the user stays.
      QTest::qWait(300);
      EXPECT_FALSE(m->reading());
      EXPECT_FALSE(m->rowCells(last));
      EXPECT_EQ(q->textError()->toPlainText(), "Reading the rows was stopped; they are read when the list moves.");
    }
    // Each key moves from there; a row not held is read.
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(list->currentIndex(), m->index(last, 0));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex(), m->index(last - 1, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m->rowCells(last - 1).has_value(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    ProgressAborted = false;
  }
  q->close();
}
