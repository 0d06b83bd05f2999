// Pictures of the filled awards pane (in the running main window) and of the
// cross-links editor.
#include <QFile>
#include <QLabel>
#include <QTest>

#include "ShotFolder.h"
#include "people/PeopleFixture.h"
#include "mainwin/TrovalanWindow.h"
#include "database/DatabaseFiles.h"
#include "people/frmAwardBrowser.h"
#include "people/frmCrossLinks.h"

// Puts award and alias rows into the people fixture's database, then pictures the awards pane
// inside the main window and the cross-links editor on its own. The second test builds a larger
// set of awards in a database file of its own and pictures the award editor on it. In both, the
// rows must be in place before the windows are opened.
TEST_F(PeopleTest, ScreenshotsOfAwardsPaneAndCrossLinks) {
  const QString dir = shotFolder();
  if (dir.isEmpty()) return;
  // The award year is 2006 but the film year is 2004, and GetAwards below is asked with the film
  // year.
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
      "('Academy Awards', 2006, 'Best Picture', 'Crash', 1, 'Paul Haggis, Cathy Schulman', 2004), "
      "('Academy Awards', 2006, 'Best Original Song', 'Crash', 0, '\"In the Deep\": Kathleen York, Michael Becker', 2004), "
      "('Golden Globes', 2006, 'Best Director', 'Crash', 0, 'Paul Haggis', 2004)");
  // Robert Smith appears with birth year 0 and with 1950, so one common name covers two people;
  // the editor's second entry is selected below.
  sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES "
      "('Bob Smith', 'Robert Smith', 0, ''), ('R. Smith', 'Robert Smith', 1950, ''), ('Bobby', 'Robert Smith', 1950, '')");
  {
    // The inner scope destroys the main window before the cross-links editor is created.
    TrovalanWindow w;
    w.shutdownOnClose = false;
    w.resize(1200, 800);
    w.show();
    w.GetAwards("Crash", "2004");
    QTest::qWait(300);
    ASSERT_TRUE(w.ui().FrameAwards->grab().save(dir + "/awards-pane.png", "PNG"));
    ASSERT_TRUE(w.grab().save(dir + "/main-window.png", "PNG"));
  }
  frmCrossLinks c;
  c.show();
  c.SelectPerson(c.listCommonNames()->topLevelItem(1));
  QTest::qWait(300);
  ASSERT_TRUE(c.grab().save(dir + "/cross-links.png", "PNG"));
}

// The award editor with a loaded year. The collection it shows is kept beside
// the picture (awards.mdb), for trying the award commands in the program.
TEST_F(PeopleTest, ScreenshotOfAwardEditor) {
  const QString dir = shotFolder();
  if (dir.isEmpty()) return;
  // A file left from an earlier run would otherwise still hold its rows.
  QFile::remove(dir + "/awards.mdb");
  ASSERT_TRUE(CreateDatabase(dir + "/awards.mdb"));
  // A doubled quote inside an SQL string stands for one, so It''s is stored as It's.
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
      "('Academy Awards', 2006, 'Best Picture', 'Crash', 1, 'Paul Haggis, Cathy Schulman', 2004), "
      "('Academy Awards', 2006, 'Best Picture', 'Brokeback Mountain', 0, 'Diana Ossana, James Schamus', 2005), "
      "('Academy Awards', 2006, 'Best Original Song', 'Crash', 0, '\"In the Deep\": Kathleen York, Michael Becker', 2004), "
      "('Academy Awards', 2006, 'Best Original Song', 'Hustle & Flow', 1, "
      "'\"It''s Hard Out Here for a Pimp\": Jordan Houston, Cedric Coleman, Paul Beauregard', 2005), "
      "('Academy Awards', 2006, 'Honorary Award', '[no specific film title]', 1, 'Robert Altman', 0), "
      "('Academy Awards', 2007, 'Best Picture', 'The Departed', 1, 'Graham King', 2006), "
      "('Golden Globes', 2006, 'Best Director', 'Crash', 0, 'Paul Haggis', 2004)");
  frmAwardBrowser w;
  // The window lives on the stack, so Qt must not delete it when it closes.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.SetBrowseMode(false);
  w.show();
  // Films sit below the top level of the tree, hence the recursive search; three of the rows name
  // Crash and the first match is taken.
  const QList<QTreeWidgetItem*> film = w.treeAwards()->findItems("Crash", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(film.isEmpty());
  w.treeAwards()->setCurrentItem(film.first());
  w.treeAwards()->setFocus();
  QTest::qWait(300);
  ASSERT_TRUE(w.grab().save(dir + "/award-editor.png", "PNG"));
  w.hide();
  // Closes the database but leaves awards.mdb in the folder beside the picture.
  CloseCurrentDatabase();
}
