// File > Exit while a window holds a change not yet stored, pressed as a
// screen reader presses it: each such window asks (Cancel keeps it and the
// program, Yes stores the change and the program ends), whether it runs
// modally or not, and a value still being typed counts as a change.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "MainWindowFixture.h"
#include "browser/frmSettings.h"
#include "shell/ShellWidgets.h"
#include "htmlexport/frmHTMLExport.h"

namespace {

// Starts the in-place edit of the row of tree whose column shows text (by
// the key the window offers for it) and types into it, leaving it open.
void typeIntoRow(QTreeWidget* tree, int column, const QString& text, const QString& typed) {
  const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, column);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  tree->setCurrentItem(found.first());
  QTest::keyClick(tree, Qt::Key_F2);
  QLineEdit* edit = tree->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(edit && edit->isVisible()) << text.toStdString();
  edit->selectAll();
  QTest::keyClicks(edit, typed);
}

struct ExitCase {
  const char* window;  // object name
  QStringList opens;   // the menu path that opens it
  std::function<void(MainWindowTest&)> prepare;
  std::function<void(QWidget*)> change;
  const char* stored;  // the query that reads the changed value
  QString before, after;
};

}  // namespace

TEST_F(MainWindowTest, ExitAsksEveryWindowThatHoldsAChange) {
  sql("INSERT INTO Currencies (CurrencyID, CurrencyName) VALUES ('EUR', 'Euro')");
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) "
      "VALUES ('Oscar', 2005, 'Best Picture', 'Heat', 1, 'X', 1995)");
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_S', 'Show', 'Show')");
  const ExitCase cases[] = {
      {"frmEditCrewCats", {"Edit", "Crew Role-Category Mapping..."}, {},
       [](QWidget* w) { typeIntoRow(w->findChild<QTreeWidget*>("treeCats"), 0, "Director", "Regie"); },
       "SELECT instr(InfoValue, 'Regie=Direction') > 0 FROM DbInfo WHERE InfoName = 'CrewMapping'", "0", "1"},
      {"frmEditMultiUse", {"Edit", "Currencies..."}, {},
       [](QWidget* w) { typeIntoRow(w->findChild<QTreeWidget*>("listCurrent"), 0, "CurrencyName", "Euros"); },
       "SELECT CurrencyName FROM Currencies", "Euro", "Euros"},
      {"frmAwardBrowser", {"Edit", "Awards..."}, {},
       [](QWidget* w) { typeIntoRow(w->findChild<QTreeWidget*>(), 0, "Best Picture", "Best Film"); },
       "SELECT Category FROM Awards", "Best Picture", "Best Film"},
      {"frmSettings", {"Tools", "Settings..."}, {},
       [](QWidget* w) {
         QLineEdit* days = static_cast<frmSettings*>(w)->textLoanPeriod();
         days->selectAll();
         QTest::keyClicks(days, "21");
       },
       "SELECT InfoValue FROM DbInfo WHERE InfoName = 'LoanDue'", "", "21"},
      {"frmHTMLExport", {"File", "Export", "Collection as HTML..."}, {},
       [](QWidget* w) { QTest::mouseClick(static_cast<frmHTMLExport*>(w)->checkUseCustomTitle(), Qt::LeftButton); },
       "SELECT InfoValue FROM DbInfo WHERE InfoName = 'HTML_UseCustomTitle'", "", "1"},
      {"frmEditSeries", {"Edit", "Edit Series..."},
       [](MainWindowTest& t) {
         t.main().ChangeMode(false);
         QTreeWidget* list = t.window->ui().listSeries;
         ASSERT_EQ(list->topLevelItemCount(), 1);
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->topLevelItem(0)).center());
         ASSERT_EQ(CurrentSeriesID, "Key_S");
       },
       [](QWidget* w) { typeIntoRow(w->findChild<QTreeWidget*>("listSeriesTable"), 0, "Title", "New Show"); },
       "SELECT Title FROM TVSeries", "Show", "New Show"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.window);
    if (c.prepare) c.prepare(*this);
    for (const MsgResult answer : {MsgResult::Cancel, MsgResult::Yes}) {
      SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "Cancel");
      window->show();
      prompts.script.clear();
      prompts.asked.clear();
      whileShown(
          c.window, [&] { ASSERT_TRUE(press(c.opens)); },
          [&](QWidget* w) {
            QPointer<QWidget> shown = w;
            c.change(w);
            prompts.button(answer);
            ASSERT_TRUE(press({"File", "Exit"}));
            QApplication::processEvents();
            EXPECT_EQ(messages().size(), 1) << messages().join(" / ").toStdString();
            EXPECT_EQ(window->isVisible(), answer == MsgResult::Cancel);
            EXPECT_EQ(shown && shown->isVisible(), answer == MsgResult::Cancel);
            EXPECT_EQ(one(c.stored), answer == MsgResult::Yes ? c.after : c.before);
            if (shown && shown->isVisible()) {
              prompts.button(MsgResult::No);
              shown->close();
            }
          });
    }
  }
}
