// The cross-links editor, the nominee rewrite and the people commands.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include "PeopleFixture.h"
#include "people/CrossLinkCommands.h"
#include "people/PeopleCommands.h"
#include "people/frmCrossLinks.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"

namespace {

// The four links describe two persons of the same name: Robert Smith with year 0 and one alias,
// and Robert Smith born 1950 with three. A person is identified by name and birth year together,
// which the tests below rely on.
struct CrossLinks : PeopleTest {
  void SetUp() override {
    PeopleTest::SetUp();
    sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES "
        "('Bob Smith', 'Robert Smith', 0, ''), ('R. Smith', 'Robert Smith', 1950, 'initial'), "
        "('Bobby', 'Robert Smith', 1950, 'nick'), ('Bob S.', 'Robert Smith', 1950, 'short')");
  }
  // Both columns must match, because the name alone would return whichever namesake is listed
  // first. Gives null when the person is not listed.
  QTreeWidgetItem* person(frmCrossLinks& w, const QString& name, const QString& year) {
    for (int i = 0; i < w.listCommonNames()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = w.listCommonNames()->topLevelItem(i);
      if (item->text(0) == name && item->text(1) == year) return item;
    }
    return nullptr;
  }
  static QStringList aliases(frmCrossLinks& w) {
    QStringList out;
    for (int i = 0; i < w.listAlias()->count(); ++i) out << w.listAlias()->item(i)->text();
    // Sorted so that the expected lists do not depend on the order in the widget.
    out.sort();
    return out;
  }
  // A failed ASSERT_TRUE returns from this helper, not from the calling test, so the test goes on
  // without the selection.
  void selectAlias(frmCrossLinks& w, const QString& alias) {
    QListWidgetItem* a = w.listAlias()->findItems(alias, Qt::MatchExactly).value(0);
    ASSERT_TRUE(a);
    w.listAlias()->setCurrentItem(a);
    a->setSelected(true);
  }
};

}  // namespace

TEST_F(CrossLinks, NamesakesAreTwoPersons) {
  frmCrossLinks w;
  // Four alias rows collapse into two entries, one for each pair of name and year.
  ASSERT_EQ(w.listCommonNames()->topLevelItemCount(), 2);
  QTreeWidgetItem* young = person(w, "Robert Smith", "1950");
  ASSERT_TRUE(young);
  w.SelectPerson(young);
  EXPECT_EQ(w.labelAliasNames()->text(), "Alias Names for Robert Smith (1950)");
  EXPECT_EQ(aliases(w), (QStringList{"Bob S.", "Bobby", "R. Smith"}));

  // Re-dating one touches only its rows; a clash is refused before anything changes.
  prompts.answer("1951");
  // Works on the person chosen by SelectPerson. The answer has to be queued before the call, since
  // the prompt is answered from the script while the method runs.
  w.ChangeBirthYear();
  EXPECT_EQ(young->text(1), "1951");
  EXPECT_TRUE(aliasRows().contains("Bob Smith>Robert Smith|0|"));
  EXPECT_TRUE(aliasRows().contains("Bobby>Robert Smith|1951|nick"));

  // Bobby with 1960 now belongs to someone else. Moving Robert Smith from 1951 to 1960 would give
  // that alias and year two common names, so the change must be refused.
  sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES ('Bobby', 'Someone Else', 1960, '')");
  const QStringList before = aliasRows();
  prompts.answer("1960");
  w.ChangeBirthYear();
  // Comparing the whole table also shows that R. Smith and Bob S., which have no clash themselves,
  // were not moved ahead of the refusal.
  EXPECT_EQ(aliasRows(), before);
  EXPECT_TRUE(messages().last().startsWith("Bobby is already linked")) << messages().last().toStdString();
  for (const QString bad : {"40000", "-5"}) {
    prompts.answer(bad);
    w.ChangeBirthYear();
    EXPECT_EQ(messages().last(), "The birth year must be a whole number from 0 to 32767.");
  }
  EXPECT_EQ(aliasRows(), before);

  // Removing one person keeps the namesake.
  w.SelectPerson(person(w, "Robert Smith", "0"));
  prompts.button(MsgResult::Yes);
  // Acts on the year 0 entry selected above. Its one link goes, while the links now dated 1951
  // stay.
  w.RemovePerson();
  EXPECT_FALSE(aliasRows().join(" ").contains("Bob Smith>"));
  EXPECT_TRUE(aliasRows().contains("Bobby>Robert Smith|1951|nick"));
}

TEST_F(CrossLinks, AddAliasAndCommonName) {
  frmCrossLinks w;
  w.SelectPerson(person(w, "Robert Smith", "0"));
  prompts.answer("Bobby");  // linked with 1950 elsewhere, free for year 0
  w.AddAlias();
  EXPECT_EQ(aliases(w), (QStringList{"Bob Smith", "Bobby"}));

  // A refused link leaves the list.
  sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES ('Rob', 'Other Person', 0, '')");
  // Rob with year 0 already leads to Other Person, and the selected Robert Smith has year 0 too,
  // so this pair of alias and year is taken.
  prompts.answer("Rob");
  w.AddAlias();
  EXPECT_TRUE(messages().last().startsWith("Duplicate Link Entry!"));
  EXPECT_EQ(aliases(w), (QStringList{"Bob Smith", "Bobby"}));

  // A listed common name is selected, not added.
  prompts.answer("Robert Smith").answer("1950");
  w.AddCommonName();
  EXPECT_EQ(messages().last(), "Robert Smith is already listed!");
  EXPECT_EQ(w.listCommonNames()->topLevelItemCount(), 2);
  // The selection moves from the year 0 entry to the namesake of 1950, so the year typed in
  // decides which of the two is picked.
  EXPECT_EQ(w.listCommonNames()->selectedItems().value(0), person(w, "Robert Smith", "1950"));

  // An alias of that year cannot become a common name.
  prompts.answer("R. Smith").answer("1950");
  w.AddCommonName();
  EXPECT_TRUE(messages().last().startsWith("Invalid Link Entry!\r\nR. Smith is already used as an alias for Robert Smith!"));

  // The year is read as a number, so "007" is listed as "7".
  prompts.answer("New Person").answer("007");
  w.AddCommonName();
  EXPECT_TRUE(person(w, "New Person", "7"));
  // The new person has no alias yet. The list showed the aliases of Robert Smith before, so an
  // empty list proves that it was refreshed.
  EXPECT_EQ(w.listAlias()->count(), 0);
}

TEST_F(CrossLinks, PromotingAnAliasKeepsCommentsAndNeedsASelection) {
  frmCrossLinks w;
  w.SelectPerson(person(w, "Robert Smith", "1950"));
  w.SetAliasAsCommon();  // no alias selected: refused, nothing changes
  EXPECT_EQ(messages().size(), 1);
  EXPECT_EQ(aliasRows().size(), 4);

  selectAlias(w, "Bobby");
  w.SetAliasAsCommon();
  // Bobby takes over the 1950 group. The rows of Bob S. and R. Smith point to the new name and
  // keep their comments, while Bobby's own row is turned round into Robert Smith>Bobby with an
  // empty comment. Bob Smith has year 0 and is left alone.
  EXPECT_EQ(aliasRows(), (QStringList{"Bob S.>Bobby|1950|short", "Bob Smith>Robert Smith|0|",
                                      "R. Smith>Bobby|1950|initial", "Robert Smith>Bobby|1950|"}));
  // The list has to follow the table: the old common name of 1950 is replaced by the new one,
  // which is also the person whose aliases are shown.
  EXPECT_TRUE(person(w, "Bobby", "1950"));
  EXPECT_FALSE(person(w, "Robert Smith", "1950"));
  EXPECT_EQ(aliases(w), (QStringList{"Bob S.", "R. Smith", "Robert Smith"}));
}

TEST_F(CrossLinks, DeleteAllAsksFirst) {
  frmCrossLinks w;
  // With No the table must keep its four rows; the same call answered with Yes then empties both
  // the table and the list.
  prompts.button(MsgResult::No);
  w.DeleteAllEntries();
  EXPECT_EQ(aliasRows().size(), 4);
  EXPECT_EQ(prompts.asked.back().title, "Delete all entries");
  prompts.button(MsgResult::Yes);
  w.DeleteAllEntries();
  EXPECT_TRUE(aliasRows().isEmpty());
  EXPECT_EQ(w.listCommonNames()->topLevelItemCount(), 0);
}

TEST_F(CrossLinks, NomineeRewriteCountsStopsAndKeepsLongTexts) {
  // Registers itself as the progress window for the rest of the test, so the runs below report to
  // it.
  PeopleProgress progressWindow;
  EXPECT_EQ(AdjustNomineesToCommonNames().total, 0);  // no non-empty nominee: nothing shows
  EXPECT_TRUE(progressWindow.events.isEmpty());
  EXPECT_TRUE(messages().isEmpty());

  // "Bob Smith, " has 11 characters and 11 + 244 = 255. "Robert Smith, " has 14, so the rewrite
  // would need 258 and the row is left as it was.
  const QString longTail = QString(244, 'x');  // 255 characters stored, 258 with the common name
  sql("INSERT INTO Awards (Award, Year, MovieTitle, Nominee) VALUES ('A', 1, 'T', 'Bob Smith'), ('A', 1, 'T', 'Nobody'), "
      "('A', 1, 'T', ?), ('A', 1, 'T', 'Bobby, Bob S.')", {"Bob Smith, " + longTail});
  const NomineeAdjustment r = AdjustNomineesToCommonNames();
  // Of the four rows two are rewritten, one would be too long and Nobody has no link. Links count
  // whatever their birth year: Bob Smith is linked with 0, Bobby and Bob S. with 1950.
  EXPECT_EQ(r.total, 4);
  EXPECT_EQ(r.adjusted, 2);
  EXPECT_EQ(r.tooLong, 1);
  EXPECT_EQ(progressWindow.events.mid(0, 2), (QStringList{"Show Checking Nominees...", "Label 0/4"}));
  EXPECT_TRUE(progressWindow.events.contains("Label 4/4"));
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith("Adjusted 2 Nominee entries"));
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Awards WHERE Nominee = ?", {"Bob Smith, " + longTail}).toInt(), 1);
  // Names are replaced one by one within a nominee text, so two aliases of one person give the
  // common name twice.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Awards WHERE Nominee = 'Robert Smith, Robert Smith'").toInt(), 1);

  // Closing the window stops after the current row, silently, keeping what was adjusted.
  sql("UPDATE Awards SET Nominee = 'Bob Smith' WHERE Nominee LIKE 'Robert%'");
  // messages() reads this list, so it is emptied here for the check below to see just the stopped
  // run.
  prompts.asked.clear();
  // The earlier runs had closeAtPump 0 and did not count their pumps, so counting starts here.
  // Pump 1 comes before any row and pump 2 after the first one, which leaves one row adjusted.
  progressWindow.closeAtPump = 2;  // the first Pump comes before the first row
  const NomineeAdjustment stopped = AdjustNomineesToCommonNames();
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.adjusted, 1);
  EXPECT_TRUE(messages().isEmpty());
  // Both rows had been set back to Bob Smith. One is rewritten and the other waits, so the stop
  // keeps finished work instead of rolling it back.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Awards WHERE Nominee = 'Robert Smith'").toInt(), 1);
  // A stopped run must still end its transaction, or later writes would land inside it.
  EXPECT_EQ(db().transactionDepth(), 0);

  // The column counts a surrogate pair as one character: a rewrite of 254 characters fits.
  const QString pairs = QString::fromUcs4(U"\U0001F600").repeated(240);
  sql("DELETE FROM Awards");
  sql("INSERT INTO Awards (Award, Year, MovieTitle, Nominee) VALUES ('A', 1, 'T', ?)", {"Bob Smith, " + pairs});
  // Zero switches the simulated closing off, so this run can finish.
  progressWindow.closeAtPump = 0;
  const NomineeAdjustment fits = AdjustNomineesToCommonNames();
  EXPECT_EQ(fits.adjusted, 1);
  EXPECT_EQ(fits.tooLong, 0);
  EXPECT_EQ(db().scalar("SELECT Nominee FROM Awards").toString(), "Robert Smith, " + pairs);
}

TEST_F(CrossLinks, BirthYearsAreWholeNumbersInTheTableRange) {
  // Blanks around the number and leading zeros are accepted. An empty optional marks text that is
  // no year, which keeps it apart from the valid year 0; 32767 is the last value accepted.
  const std::vector<std::pair<QString, std::optional<int>>> cases = {
      {"0", 0}, {"00", 0}, {"1950", 1950}, {" 42 ", 42}, {"32767", 32767},
      {"32768", std::nullopt}, {"-1", std::nullopt}, {"19x5", std::nullopt}, {"", std::nullopt}};
  for (const auto& [text, year] : cases) EXPECT_EQ(ParseBirthYear(text), year) << text.toStdString();
}

TEST_F(CrossLinks, EditAliasTakesNameAndYearFromListsAndTree) {
  QTreeWidget cast, tree;
  QString name;
  // Starts at a value that no credit yields, so the 0 expected below must have been written by the
  // call.
  int year = -1;
  EXPECT_FALSE(SelectedCreditOfList(&cast, name, year));
  auto* row = new QTreeWidgetItem(&cast);
  row->setData(0, NodeTagRole, "Jane Doe");
  // In a list the name is the tag of column 0 and the birth year the tag of column 1; an empty
  // year is read as 0.
  row->setData(1, NodeTagRole, "");
  row->setSelected(true);
  ASSERT_TRUE(SelectedCreditOfList(&cast, name, year));
  EXPECT_EQ(name, "Jane Doe");
  EXPECT_EQ(year, 0);

  auto* node = new QTreeWidgetItem(&tree);
  // In a tree one tag holds both parts: "John Roe|1961" is split at the bar into name and year.
  // The node also needs a key before it counts as a credit.
  node->setData(0, NodeTagRole, "John Roe|1961");
  node->setSelected(true);
  EXPECT_FALSE(SelectedCreditOfTree(&tree, name, year));  // a node without key
  node->setData(0, NodeKeyRole, "P1");
  ASSERT_TRUE(SelectedCreditOfTree(&tree, name, year));
  EXPECT_EQ(name, "John Roe");
  EXPECT_EQ(year, 1961);
}

TEST_F(CrossLinks, AliasCommandsAndBirthYearQuestion) {
  PeopleProgress progressWindow;
  // No and Cancel both end the command before the progress window is touched.
  prompts.button(MsgResult::No);
  RemoveUnneededBirthYearsCommand();
  prompts.button(MsgResult::Cancel);
  RemoveUnneededBirthYearsCommand();
  EXPECT_TRUE(progressWindow.events.isEmpty());

  prompts.cancel();
  ExportAliasCommand();
  ASSERT_EQ(prompts.asked.back().kind, PromptRequest::SaveFile);
  EXPECT_EQ(prompts.asked.back().defaultValue, "Alias");
  EXPECT_TRUE(prompts.asked.back().choices.value(0).startsWith("Compressed Alias XML File (*.7z);;"));
  // The cancelled file dialog is recorded with another kind, so it adds nothing to the count and
  // no completion message follows it.
  EXPECT_EQ(messages().size(), 2);  // the two birth-year questions

  prompts.answer(user.file("links.xml"));
  ExportAliasCommand();
  EXPECT_EQ(messages().last(), "Export to alias file completed");
  // The path is queued again because the export used up the first answer. The import reads the
  // file just written, so this is a round trip.
  prompts.answer(user.file("links.xml"));
  ImportAliasCommand();
  EXPECT_EQ(messages().last(), "Import finished.");

  // Well-formed XML with a foreign root element, so the refusal is about the content and not about
  // a parse error.
  writeBytes(user.file("bad.xml"), "<Awards/>");
  prompts.answer(user.file("bad.xml"));
  ImportAliasCommand();
  EXPECT_TRUE(messages().last().startsWith("Invalid Alias XML file!"));
}

TEST_F(CrossLinks, CrossLinksCommandReturnsWhenItsWindowCloses) {
  bool sawWindow = false;
  // The command returns after its window closes, so the closing has to be queued beforehand. The
  // timer fires once the command runs an event loop; without the close() the test would hang at
  // the call.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<frmCrossLinks*>(w); f && f->isVisible()) {
        sawWindow = true;
        f->close();
      }
  });
  EditCrossLinksCommand(nullptr);
  EXPECT_TRUE(sawWindow);
}

TEST_F(CrossLinks, MainWindowMenuItemsReachTheCommands) {
  TrovalanWindow w;
  w.shutdownOnClose = false;
  // Has to come before the menu items are triggered, because the AddAlias call is read from the
  // recorder below.
  setMainWindow(&window);  // the recording hooks, not the frame's own
  bool sawWindow = false;
  // The same queued closing as in the test before: trigger() does not come back until the editor
  // window is closed.
  QTimer::singleShot(0, [&] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<frmCrossLinks*>(t); f && f->isVisible()) {
        sawWindow = true;
        f->close();
      }
  });
  w.menuItem("mEditCrossLinks")->trigger();
  EXPECT_TRUE(sawWindow);

  // The row gets a name and no birth year, so the command hands over year 0 and the recorder notes
  // "Jane Doe|0".
  auto* row = new QTreeWidgetItem(w.ui().ListCast);
  row->setData(0, NodeTagRole, "Jane Doe");
  row->setSelected(true);
  w.menuItem("mEditAliasCast")->trigger();
  EXPECT_EQ(window.calls, QStringList{"AddAlias Jane Doe|0"});

  // Called on the frame, this has to reach the awards label of its own window.
  w.GetAwards("", "");
  EXPECT_EQ(w.ui().labelAwards->text(), "Awards");
}
