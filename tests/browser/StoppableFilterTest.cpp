// A saved query used as a filter that does not end (here: a cross join of the
// collection with itself, six times over, that matches nothing, its rows
// slow to make: hours on any machine) can be stopped from the progress
// window; the list stays as it was.
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "SlowRows.h"
#include "browser/SQLQueryWork.h"
#include "shell/frmProgress.h"

TEST_F(ShownBrowser, ClosingTheProgressWindowStopsAFilterThatDoesNotEnd) {
  w.b->GetMovieNames();
  const QStringList before = w.keys();
  ASSERT_FALSE(before.isEmpty());
  StoreQuery("Endless", "SELECT p.ProfileID, p.Title, p.ColNo, p.SortTitle, p.OriginalTitle, p.OriginalSortTitle, "
                        "p.Description FROM Profiles p, Profiles a, Profiles b, Profiles c, Profiles d, Profiles e, "
                        "Profiles f WHERE slow(a.Title) || b.Title || c.Title || d.Title || e.Title || f.Title = 'never'");
  addSlowFunction(c.db().handle());
  w.b->UpdateFilters();

  // The user closes the program's own progress window once it shows.
  frmProgress* window = w.progressWindow();
  ASSERT_TRUE(window);
  ASSERT_EQ(&progress(), static_cast<ProgressReporter*>(window));
  bool sawWindow = false, mainWasDisabled = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!window->isVisible()) return;
    sawWindow = true;
    // The panes wait; Exit and Switch Database stay, to stop the statement.
    mainWasDisabled = !w.centralWidget()->isEnabled() && w.menuItem("mExit")->isEnabled();
    window->close();
  });
  closer.start(20);

  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  w.ui().comboFilter->setCurrentText("Endless");
  QElapsedTimer timer;
  timer.start();
  slowRows = true;
  w.b->FilterChosen("Endless");
  slowRows = false;
  EXPECT_LT(timer.elapsed(), 30'000);
  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(mainWasDisabled);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(w.isEnabled());
  EXPECT_TRUE(p.asked.empty());  // stopped, not "invalid"
  EXPECT_EQ(w.keys(), before);
  EXPECT_FALSE(ProgressAborted);

  // The next filter runs as usual.
  StoreQuery("Quick", "SELECT p.ProfileID, p.Title, p.ColNo, p.SortTitle, p.OriginalTitle, p.OriginalSortTitle, "
                      "p.Description FROM Profiles p WHERE p.Title = 'Beta'");
  w.b->UpdateFilters();
  w.ui().comboFilter->setCurrentText("Quick");
  w.b->FilterChosen("Quick");
  EXPECT_EQ(w.keys(), QStringList{"Key_2|1"});
}
