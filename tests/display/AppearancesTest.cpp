// A person's appearances, the common-name prompt, the clipboard lists and
// the person selection in the credit controls.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "database/DbInfo.h"
#include "database/RecordOpsFixture.h"
#include "display/Appearances.h"
#include "display/CreditCommands.h"
#include "shell/ListUtilities.h"

namespace {
// The defaults describe an ordinary cast credit with birth year 0. Passing isCast as false makes
// it a crew credit in the same table.
void castCredit(DisplayFixture& f, const QString& id, const QString& name, const QString& role, int pos, int year = 0,
                bool isCast = true, bool voice = false, bool uncredited = false) {
  f.exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear, IsVoice, IsUncredited) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {id, name, role, pos, isCast ? 1 : 0, year, voice ? 1 : 0, uncredited ? 1 : 0});
}
// The episode ID is series, season and number run together: "Key_S", "1" and "10" give "Key_S110".
// The tests below use these IDs directly, so the pattern must not change.
void episode(DisplayFixture& f, const QString& series, const QString& season, const QString& no, const QString& title) {
  f.exec("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES (?, ?, ?, ?, ?)",
         {series + season + no, series, season, no, title});
}
// The episode must be named by the combined ID that episode() builds. Each row is stored as cast.
void tvCredit(DisplayFixture& f, const QString& ep, const QString& name, const QString& role, int pos, int year = 0) {
  f.exec("INSERT INTO TVCastCrew (EpisodeID, Name, Role, Position, IsCast, BirthYear) VALUES (?, ?, ?, ?, 1, ?)",
         {ep, name, role, pos, year});
}
// Reads one column from top to bottom, so a comparison checks the row order as well as the texts.
QStringList column(QTreeWidget* list, int col) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
  return out;
}

// Ann Lee under her common name and two aliases, in two films and three episodes.
void annLee(DisplayFixture& f) {
  // The third alias differs from the common name only in case, so a lookup that ignores case meets
  // the same person twice and must still not double the rows.
  f.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Annie L.', 'Ann Lee', 0), ('A. Lee', 'Ann Lee', 0), "
         "('ann lee', 'Ann Lee', 0)");
  // Added before "Apple Pie", so that the expected order cannot come from the order of insertion.
  f.addProfile("Key_2", "zebra days", "SortTitle", {"zebra days"});
  f.addProfile("Key_1", "Apple Pie", "SortTitle", {"Apple Pie"});
  castCredit(f, "Key_2", "Ann Lee", "Hook", 1, 0, true, true, true);
  castCredit(f, "Key_1", "Annie L.", "Director", 1, 0, false, false, true);
  // A group divider carrying Ann Lee's name. It is no appearance, so Apple Pie must be listed
  // once, for the Director credit.
  castCredit(f, "Key_1", "Ann Lee", "[DivGroup]", 2);
  f.exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle) VALUES ('Key_S', 'Show', 'Show', 'Show')");
  // Number "2" goes in beside "10" because sorting them as text would put "10" first.
  episode(f, "Key_S", "1", "2", "Two");
  episode(f, "Key_S", "1", "10", "Ten");
  episode(f, "Key_S", "2", "1", "Next");
  tvCredit(f, "Key_S12", "A. Lee", "Nurse", 1);
  tvCredit(f, "Key_S110", "Ann Lee", "Nurse", 1);
  tvCredit(f, "Key_S21", "Ann Lee", "Nurse", 1);
}
}  // namespace

TEST(Appearances, RowsOrderAndContract) {
  DisplayFixture f;
  annLee(f);
  // The search starts from an alias and must still find the credits under "Ann Lee" and "A. Lee",
  // so the name is resolved to the common name and its other aliases.
  f.win->GetAppearances("Annie L.", "0", nullptr, true);
  QTreeWidget* list = f.win->ui().listAppearences;
  EXPECT_EQ(f.win->AppearancesListMode, 1);
  EXPECT_EQ(list->columnCount(), 5);
  // The main window was never shown, so isVisible alone would be false; isHidden tells whether the
  // list itself was hidden.
  EXPECT_TRUE(list->isVisible() || !list->isHidden());
  EXPECT_EQ(column(list, 0), (QStringList{"Apple Pie", "zebra days", "Show", "Show", "Show"}));
  // Episodes by season, then by number as a number: 2 before 10.
  EXPECT_EQ(column(list, 2), (QStringList{"", "", "Two", "Ten", "Next"}));
  QTreeWidgetItem* film = list->topLevelItem(1);
  // The row carries its record in item data: the profile ID on column 0 and the kind of row on
  // column 3. The click handling tested further down depends on the row's identity, not on its
  // visible text.
  EXPECT_EQ(film->data(0, NodeTagRole).toString(), "Key_2");
  EXPECT_EQ(film->data(3, NodeTagRole).toString(), "Movie");
  EXPECT_EQ(film->text(1), "Hook (voice) (uncredited)");
  // Cast roles are green and crew roles blue, as the Director row shows.
  EXPECT_EQ(film->foreground(1).color(), QColor(0, 192, 0));
  EXPECT_EQ(list->topLevelItem(0)->text(1), "Director (uncredited)");
  EXPECT_EQ(list->topLevelItem(0)->foreground(1).color(), QColor(128, 128, 255));
  // Shows the name used in that credit, not the common name.
  EXPECT_EQ(list->topLevelItem(0)->text(3), "Annie L.");
  QTreeWidgetItem* ep = list->topLevelItem(3);
  // An episode row holds the series ID on column 1, and on column 2 both the episode ID and, under
  // the other role, the season.
  EXPECT_EQ(ep->data(1, NodeKeyRole).toString(), "Key_S");
  EXPECT_EQ(ep->data(2, NodeKeyRole).toString(), "Key_S110");
  EXPECT_EQ(ep->data(2, NodeTagRole).toString(), "1");
  EXPECT_EQ(ep->data(3, NodeTagRole).toString(), "Episode");
}

TEST(Appearances, BirthYearsAndAssignedEpisodes) {
  DisplayFixture f;
  // Two different people share the common name "Jo" and are told apart by birth year alone.
  f.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Jo A', 'Jo', 1950), ('Jo B', 'Jo', 1980)");
  f.addProfile("Key_1", "One");
  castCredit(f, "Key_1", "Jo", "None", 1, 0);
  castCredit(f, "Key_1", "Jo A", "Fifty", 2, 1950);
  castCredit(f, "Key_1", "Jo B", "Eighty", 3, 1980);
  // castCredit can only write a number, so the Null is set afterwards. A Null birth year has to
  // match a search for year "0".
  f.exec("UPDATE CastCrew SET BirthYear = NULL WHERE Role = 'None'");
  struct Case { const char* name; const char* year; QStringList roles; } cases[] = {
      {"Jo", "0", {"None"}}, {"Jo A", "1950", {"Fifty"}}, {"Jo B", "1980", {"Eighty"}}};
  for (const auto& c : cases) {
    QStringList roles;
    // Each search must return its own role only: "Jo A" with 1950 finds "Fifty" and neither "None"
    // nor "Eighty".
    for (const AppearanceRow& r : FindAppearances(c.name, c.year)) roles << r.roleText;
    EXPECT_EQ(roles, c.roles) << c.name;
  }
  f.exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_S', 'S', 'S')");
  episode(f, "Key_S", "1", "01", "On two discs");
  episode(f, "Key_S", "1", "02", "On none");
  tvCredit(f, "Key_S101", "Jo", "Guest", 1);
  tvCredit(f, "Key_S102", "Jo", "Guest", 1);
  f.addProfile("Key_D1", "D1");
  f.addProfile("Key_D2", "D2");
  // One episode is assigned to two profiles and the other to none, to show how the assignment
  // filter changes the number of rows.
  f.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_D1', 'Key_S101'), ('Key_D2', 'Key_S101')");
  // With this filter the episode gives one row per assigned profile, hence the same title twice,
  // and the unassigned episode drops out. Films are turned off so that Jo's film credit does not
  // add a row.
  IncludeAssignedEpisodesOnly = true;
  IncludeMovies = false;
  QStringList episodes;
  for (const AppearanceRow& r : FindAppearances("Jo", "0")) episodes << r.episodeTitle;
  EXPECT_EQ(episodes, (QStringList{"On two discs", "On two discs"}));
  // Both switches are global, so they are set back for the tests that follow.
  IncludeAssignedEpisodesOnly = false;
  IncludeMovies = true;
}

TEST(Appearances, ColumnOrderStaysAndIsStored) {
  DisplayFixture f;
  annLee(f);
  f.win->GetAppearances("Ann Lee", "0", nullptr, true);
  QHeaderView* header = f.win->ui().listAppearences->header();
  // Moves the second column to the front, as a user would by dragging its header.
  header->moveSection(1, 0);
  f.win->GetAppearances("Ann Lee", "0", nullptr, true);
  EXPECT_EQ(header->visualIndex(1), 0);
  // The order holds column numbers counted from 1, in the sequence shown on screen. Column 2 now
  // comes first, which gives "2,1,3,4".
  EXPECT_EQ(f.win->AppearancesColumnOrder.join(","), "2,1,3,4");
  f.win->SaveDatabaseSettings();
  // Read back from the database information, so it covers the stored value and not just the one in
  // memory.
  EXPECT_EQ(ReadDbInfo("AppearancesOrderColumns", ""), "2,1,3,4");
  // A stored order that is not four numbers 1-5 counts as the default.
  f.win->GetEpisodeProfiles("none");
  // This value breaks the rule twice: it has two entries, and one is not a number. The next fill
  // must replace it and put the columns back in place.
  f.win->AppearancesColumnOrder = QStringList{"x", "1"};
  f.win->GetAppearances("Ann Lee", "0", nullptr, true);
  EXPECT_EQ(f.win->AppearancesColumnOrder.join(","), "1,2,3,4");
  EXPECT_EQ(header->visualIndex(0), 0);
  EXPECT_FALSE(f.win->ui().listAppearences->isHidden());
}

TEST(Appearances, ClicksOnAppearances) {
  DisplayFixture f;
  annLee(f);
  // This row stands for the series in the main list; its ID in the user data links it to the
  // appearance.
  auto* series = new QTreeWidgetItem(f.win->ui().listSeries, QStringList{"Show"});
  series->setData(0, Qt::UserRole, "Key_S");
  // "Showtime" begins with "Show", so a search by the start of the title could match it as well.
  new QTreeWidgetItem(f.win->ui().listSeries, QStringList{"Showtime"});
  f.win->GetAppearances("Ann Lee", "0", nullptr, true);
  QTreeWidget* list = f.win->ui().listAppearences;
  CreditCommands& cmd = f.display().Commands();
  // Row 3 is the episode "Ten". A single click makes it the current record but leaves the
  // appearance list alone, so the row pointers taken from the list afterwards are still valid.
  cmd.AppearanceClicked(list->topLevelItem(3));
  EXPECT_EQ(CurrentID, "Key_S110");
  EXPECT_TRUE(CurrentIDIsEpisode);
  EXPECT_EQ(list->topLevelItemCount(), 5);  // not refilled
  cmd.AppearanceClicked(list->topLevelItem(1));
  EXPECT_EQ(CurrentID, "Key_2");
  // A film row has to load that film's credits as well as become current.
  EXPECT_TRUE(f.win->calls.contains("UpdateCredits(Key_2)"));

  // Double click on an episode: TV mode, the series row, its season, the episode by its ID.
  auto* epRow = new QTreeWidgetItem(f.win->ui().listEpisodes, QStringList{"10", "Ten"});
  // The ID lets the double click find this row without relying on the episode number or title.
  epRow->setData(0, Qt::UserRole, "Key_S110");
  list->setCurrentItem(list->topLevelItem(3));
  cmd.AppearanceDoubleClicked();
  EXPECT_TRUE(f.win->calls.contains("ChangeMode(0)"));
  EXPECT_EQ(f.win->ui().listSeries->currentItem(), series);
  ASSERT_TRUE(f.win->ui().listSeasons->currentItem());
  EXPECT_EQ(f.win->ui().listSeasons->currentItem()->text(), "1");
  EXPECT_TRUE(f.win->calls.contains("UpdateEpisodes(Key_S, 1)"));
  // Series and season are both selected on the way, yet the episode list must be filled once only;
  // a second fill would show here.
  EXPECT_EQ(f.win->count("UpdateEpisodes("), 1);
  EXPECT_EQ(CurrentSeriesID, "Key_S");
  EXPECT_EQ(f.win->ui().listEpisodes->currentItem(), epRow);
  EXPECT_EQ(CurrentID, "Key_S110");

  // Ctrl+C copies, Ctrl+Shift+C does not.
  f.win->show();
  // QTest sends the key to this widget, and the shortcut needs the focus there, which is why the
  // window is shown first.
  list->setFocus();
  // The Shift variant comes first, while the count is still zero, so a wrong copy cannot hide
  // behind the valid one.
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.win->count("CopyListViewToClipboard"), 0);
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(f.win->count("CopyListViewToClipboard"), 1);
}

TEST(Appearances, AddAliasDecisions) {
  DisplayFixture f;
  f.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Annie L.', 'Ann Lee', 0), ('Bo', 'Bob Ray', 1955), "
         "('Rob', 'Bob Ray', 1955)");
  // Gives the whole alias table as one text, such as "Bo>Bob Ray/1955", sorted by alias so that
  // two states can be compared directly.
  auto rows = [&] {
    QStringList out;
    for (Recordset rs = f.db().openRecordset("SELECT AliasName, CommonName, BirthYear FROM Alias ORDER BY AliasName"); !rs.eof();
         rs.moveNext())
      out << rs.text("AliasName") + ">" + rs.text("CommonName") + "/" + rs.text("BirthYear");
    return out.join(",");
  };
  const QString start = rows();
  // The last field says how to check the table: empty means unchanged, "+" means the row must be
  // there, "-" means the alias must be gone, and other text is the changed row. An empty answer
  // deletes the alias, while nullopt cancels. For "Bo" the year passed is 0 but the stored 1955 is
  // kept. "Bob Ray" is a common name with aliases of its own, so it cannot be linked to another.
  struct Case { const char* name; int year; std::optional<QString> answer; const char* after; } cases[] = {
      {"Cy", 1970, QString("Cy Young"), "+Cy>Cy Young/1970"},
      {"Annie L.", 0, QString("Ann L. Lee"), "Annie L.>Ann L. Lee/0"},
      {"Annie L.", 0, QString(""), "-Annie L."},
      {"Annie L.", 0, std::nullopt, ""},
      {"Annie L.", 0, QString("Ann Lee"), ""},
      {"Cy", 0, QString("Cy"), ""},
      {"Zed", 0, QString("Annie L."), ""},
      {"Bo", 0, QString("Bobby Ray"), "Bo>Bobby Ray/1955"},
      {"Bob Ray", 1955, QString("Robert Ray"), ""},
  };
  for (const auto& c : cases) {
    // Each case starts from the same three rows, which also keeps the text in start valid for
    // comparison.
    f.exec("DELETE FROM Alias");
    f.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Annie L.', 'Ann Lee', 0), ('Bo', 'Bob Ray', 1955), "
           "('Rob', 'Bob Ray', 1955)");
    // The answer is queued before the call, because AddAlias asks for the name while it runs.
    if (c.answer) f.prompts.answer(*c.answer);
    else f.prompts.cancel();
    f.win->AddAlias(c.name, c.year);
    const QString now = rows();
    const QString after = c.after;
    if (after.isEmpty()) EXPECT_EQ(now, start) << c.name;
    else if (after.startsWith('+')) EXPECT_TRUE(now.contains(after.mid(1))) << c.name << " " << now.toStdString();
    else if (after.startsWith('-')) EXPECT_FALSE(now.contains(after.mid(1) + ">")) << c.name;
    else EXPECT_TRUE(now.contains(after)) << c.name << " " << now.toStdString();
  }
  // The refusal names the other person.
  f.prompts.asked.clear();
  f.prompts.answer("Annie L.");
  f.win->AddAlias("Zed", 0);
  // The name prompt comes first and the refusal second. ASSERT ends the test here if either is
  // absent, since both are indexed below.
  ASSERT_EQ(f.prompts.asked.size(), 2u);
  // A person without an alias entry is offered their own name as the default.
  EXPECT_EQ(f.prompts.asked[0].defaultValue, "Zed");
  EXPECT_EQ(f.prompts.asked[1].text, "Annie L. is already linked to Ann Lee");
  EXPECT_EQ(f.prompts.asked[1].title, "Inverse Cross-Link available");
}

TEST(Appearances, ClipboardLists) {
  DisplayFixture f;
  // Numbers lose their leading zero, so "01" becomes "1.", while the zero in "10" stays. Each
  // line, the last included, ends in CRLF.
  EXPECT_EQ(EpisodeListText({{"01", "Pilot"}, {"2", "Two"}, {"10", "Ten"}}), "1. Pilot\r\n2. Two\r\n10. Ten\r\n");
  EXPECT_EQ(EpisodeListText({}), "");
  auto* ep = f.win->ui().listEpisodes;
  new QTreeWidgetItem(ep, QStringList{"01", "Pilot"});
  new QTreeWidgetItem(ep, QStringList{"10", "Ten"});
  f.display().Commands().CopyEpisodeList();
  EXPECT_EQ(QApplication::clipboard()->text(), "1. Pilot\r\n10. Ten\r\n");

  // Copy Cast List: nothing without a selected collection row; the title cut to 55.
  f.addProfile("Key_1", "One");
  castCredit(f, "Key_1", "Ann", "Hero", 1);
  f.win->UpdateCredits("Key_1");
  CurrentID = "Key_1";
  // A marker text: if it is still there afterwards, the command did not touch the clipboard.
  QApplication::clipboard()->setText("untouched");
  f.display().Commands().CopyCastList();
  EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
  // The outer spaces are removed before the cut. Cutting first would leave two spaces and only 53
  // letters, and the search for 55 in a row would fail.
  const QString longTitle = "  " + QString(60, 'T') + " ";
  auto* row = new QTreeWidgetItem(f.win->ui().listSeries, QStringList{longTitle});
  f.win->ui().listSeries->setCurrentItem(row);
  f.display().Commands().CopyCastList();
  const QString xml = QApplication::clipboard()->text();
  EXPECT_TRUE(xml.contains(QString(55, 'T'))) << xml.toStdString();
  // Together with the check above, this fixes the length at exactly 55.
  EXPECT_FALSE(xml.contains(QString(56, 'T')));
  EXPECT_TRUE(xml.contains("Ann"));
}

TEST(Appearances, PasteCastList) {
  DisplayFixture f;
  AuditRecorder audit;
  f.addProfile("Key_1", "One");
  castCredit(f, "Key_1", "Old", "Role", 1);
  f.win->GetProfileInfos("Key_1", false);
  // Reads the stored cast instead of the list on screen, so it shows whether a paste reached the
  // database.
  auto names = [&] {
    QStringList out;
    for (Recordset rs = f.db().openRecordset("SELECT Name FROM CastCrew WHERE ProfileID = 'Key_1' ORDER BY Position"); !rs.eof();
         rs.moveNext())
      out << rs.text("Name");
    return out;
  };
  // The text carries the same cast in two sections: general actors and the program's own records.
  // Different names in each reveal which one is used.
  QApplication::clipboard()->setText(
      "<CastInformation><Actors><Actor FirstName=\"Pro\" LastName=\"Filer\" Role=\"X\"/></Actors>"
      "<TRVCast><CastMember><Name>Own Record</Name><Role>Y</Role><Position>1</Position></CastMember></TRVCast></CastInformation>");
  // Answering No must leave the stored cast as it was.
  f.prompts.button(MsgResult::No);
  f.display().Commands().PasteCastList();
  EXPECT_EQ(names(), QStringList{"Old"});
  QApplication::clipboard()->setText("just some text");
  f.display().Commands().PasteCastList();
  EXPECT_EQ(f.prompts.asked.back().text, "Clipboard content is not a valid cast data!");
  EXPECT_EQ(names(), QStringList{"Old"});
  // Well-formed data with the right root element but no cast must not empty the existing cast.
  QApplication::clipboard()->setText("<CastInformation><Other/></CastInformation>");
  f.display().Commands().PasteCastList();
  EXPECT_EQ(names(), QStringList{"Old"});
  QApplication::clipboard()->setText(
      "<CastInformation><Actors><Actor FirstName=\"Pro\" LastName=\"Filer\" Role=\"X\"/></Actors>"
      "<TRVCast><CastMember><Name>Own Record</Name><Role>Y</Role><Position>1</Position></CastMember></TRVCast></CastInformation>");
  f.display().Commands().PasteCastList();
  // The program's own section wins over the actors section, and the pasted cast replaces the old
  // one instead of being added to it.
  EXPECT_EQ(names(), QStringList{"Own Record"});
  EXPECT_EQ(CurrentID, "Key_1");
  // calls.back() needs at least one entry, so an empty record ends the test here.
  ASSERT_FALSE(audit.calls.empty());
  EXPECT_EQ(audit.calls.back().comment, "Paste Cast");
}

TEST(Appearances, PersonSelection) {
  DisplayFixture f;
  annLee(f);
  f.addProfile("Key_3", "Third");
  // The divider takes the first position and becomes row 0; Ann Lee is row 1.
  castCredit(f, "Key_3", "Band", "[DivGroup]", 1);
  castCredit(f, "Key_3", "Ann Lee", "Zed", 2);
  castCredit(f, "Key_3", "Bob", "Alpha", 3);
  f.win->show();
  f.win->UpdateCredits("Key_3");
  QTreeWidget* cast = f.win->ui().ListCast;
  CreditCommands& cmd = f.display().Commands();
  cast->setCurrentItem(cast->topLevelItem(1));
  // Showing a person's selection copies the name, marks the cast list as the active one, fills the
  // appearances and looks up awards. Ann Lee has six rows now: the five from the shared setup and
  // this film.
  cmd.ListSelectionShown(cast);
  EXPECT_EQ(QApplication::clipboard()->text(), "Ann Lee");
  EXPECT_TRUE(cmd.CastListActive);
  EXPECT_EQ(f.win->ui().listAppearences->topLevelItemCount(), 6);
  EXPECT_TRUE(f.win->calls.contains("FindAwardsForActor(Ann Lee, 0)"));
  // Taken before the divider is selected, so that any further award search would raise the count.
  const int before = f.win->count("FindAwardsForActor");
  cast->setCurrentItem(cast->topLevelItem(0));
  cmd.ListSelectionShown(cast);
  // A divider puts its marker on the clipboard rather than the name "Band". It is no person, so
  // the appearances and awards of the previous selection stay.
  EXPECT_EQ(QApplication::clipboard()->text(), "[DivGroup]");
  EXPECT_EQ(f.win->count("FindAwardsForActor"), before);
  EXPECT_EQ(f.win->ui().listAppearences->topLevelItemCount(), 6);

  // Three clicks on "Role": one order, the reverse, the first again.
  cast->setHeaderLabels({"Name", "Role", "Position"});
  cmd.ListColumnClicked(cast, 1);
  const QStringList first = column(cast, 1);
  cmd.ListColumnClicked(cast, 1);
  // An exact reversal can be expected because the three roles all differ; equal values could keep
  // their relative order.
  QStringList reversed = first;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(column(cast, 1), reversed);
  cmd.ListColumnClicked(cast, 1);
  EXPECT_EQ(column(cast, 1), first);

  // A right click on the tree checks "Lock Crew" when the record has that lock.
  CurrentID = "Key_3";
  // The lock is stored under a profile ID, so the current record has to be marked as a profile and
  // not as an episode.
  CurrentIDIsEpisode = false;
  f.exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_3', 'Crew')");
  cmd.CreditPopup(f.win->ui().treeCrew, QPoint(5, 5));
  EXPECT_TRUE(f.win->menuItem("mLockCrew")->isChecked());
  EXPECT_TRUE(f.win->menu("mCrewTools")->isVisible());
  // The popup is closed before the next one opens, so that the two menus do not overlap.
  f.win->menu("mCrewTools")->hide();
  cmd.CreditPopup(cast, QPoint(5, 5));
  // Only the crew lock is stored, so the cast menu must not show its own lock as set.
  EXPECT_FALSE(f.win->menuItem("mLockCast")->isChecked());
  f.win->menu("mCastTools")->hide();
}
