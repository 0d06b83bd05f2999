// A huge value in a collection file: a title of 40 MB among ordinary titles
// is stored by the field rule (cut to its column's size, the cut traced), the
// rest of the file is imported whole, and the progress window shows the value
// shortened. bench_hugevalue measures how long such a file takes.
#include <QTreeWidget>

#include "ImportFixture.h"
#include "database/DbInfo.h"
#include "shell/frmProgress.h"

TEST_F(ImportTest, AFortyMegabyteTitleIsCutToItsColumnAndTheFileImportedWhole) {
  QString dvds;
  for (int i = 1; i <= 3; ++i) dvds += Dvd3(QString::number(i), QString("Before %1").arg(i));
  // Letters and a few non-ASCII ones, no markup: one text node of 40 M characters.
  QString huge = QString("Huge title \u00E9 ") + QString("abcdefghij\u00E9").repeated(3'500'000);
  dvds += Dvd3("4", huge, "<Genres><Genre>Drama</Genre></Genres>\r\n");
  for (int i = 5; i <= 7; ++i) dvds += Dvd3(QString::number(i), QString("After %1").arg(i));
  const QString file = writeCollection("huge.xml", dvds, "utf-8");
  ASSERT_GT(QFileInfo(file).size(), 40 << 20);
  const qsizetype hugeSize = huge.size();
  huge.clear();

  EXPECT_TRUE(import(file));

  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 7);
  const QString stored = q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_4'");
  EXPECT_EQ(stored.size(), 255);
  EXPECT_TRUE(stored.startsWith("Huge title \u00E9 abcdefghij\u00E9"));
  EXPECT_EQ(q("SELECT Genre FROM Genres WHERE ProfileID = 'Key_4'"), "Drama");
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_3'"), "Before 3");
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_5'"), "After 5");
  EXPECT_TRUE(user.readTrace().contains(QString("Title of Key_4 (%1 characters) cut to 255 characters")
                                            .arg(hugeSize)))
      << "the cut is traced with its size";
  // The end of the import says how many values were cut, and where.
  QStringList shown;
  for (const PromptRequest& r : prompts.asked) shown << r.text;
  const QString said = "Values longer than their fields were cut to fit: 1, in these profiles:\nKey_4 \"Huge title";
  EXPECT_EQ(shown.filter(said).size(), 1) << shown.join("\n---\n").left(2000).toStdString();
  EXPECT_TRUE(progressRec.steps.join("\n").contains(said));
}

// A profile ID too long for the key (here 1 MB) cannot be cut as a text is:
// that profile is not imported, said in plain words with its line in the
// file, and the trace shows the ID cut; the others are imported. Read by the
// scan (the second such profile lies beyond the first megabyte, which the
// scan lets go of), and by the parser (a document type leaves the file to it).
TEST_F(ImportTest, AMegabyteProfileIdIsRefusedWithItsLineAndTheTraceCut) {
  const QString longId = QString(1 << 20, QLatin1Char('7'));
  const QString dvds = Dvd3("1", "Before") + Dvd3(longId, "Too long") +
                       Dvd3(QString(1 << 20, QLatin1Char('8')), "Also") + Dvd3("3", "After");
  for (const QString& doctype : {QString(), QString("<!DOCTYPE Collection>\r\n")}) {
    SCOPED_TRACE(doctype.toStdString());
    db().executeChecked("DELETE FROM Profiles");
    progressRec.steps.clear();
    prompts.asked.clear();
    const QString text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + doctype + "<Collection>\r\n" + dvds +
                         "</Collection>\r\n";
    writeBytes(user.file("longid.xml"), text.toUtf8());
    EXPECT_FALSE(import(user.file("longid.xml")));
    EXPECT_EQ(column("SELECT Title FROM Profiles ORDER BY ProfileID"), (QStringList{"Before", "After"}));
    const int line = doctype.isEmpty() ? 9 : 10;
    for (const auto& [title, at] : {std::pair{"Too long", line}, std::pair{"Also", line + 6}}) {
      const QString step = QString("Not imported: %1 (Line %2: The ID is longer than a profile's key can hold: "
                                   "1048576 characters, at most 251.)").arg(title).arg(at);
      EXPECT_TRUE(progressRec.steps.contains(step)) << progressRec.steps.join("\n").left(2000).toStdString();
    }
    ASSERT_FALSE(prompts.asked.empty());
    EXPECT_TRUE(prompts.asked.back().text.startsWith("2 profiles could not be imported"));
    const QString trace = user.readTrace();
    EXPECT_FALSE(trace.contains("CHECK constraint"));
    EXPECT_FALSE(trace.contains(longId.left(100)));
    EXPECT_LT(trace.size(), 200'000);
  }
}

TEST(ProgressWindow, AHugeStepTextIsShownShortened) {
  frmProgress window;
  window.Show("Import", true);
  window.AddInfo(QString(5'000'000, 'x'), "Key_1");
  window.AddSubInfo(QString(5'000'000, 'y'));
  auto* tree = window.findChild<QTreeWidget*>();
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  const QString shown = tree->topLevelItem(0)->text(0);
  EXPECT_LE(shown.size(), 200);
  EXPECT_TRUE(shown.startsWith("xxxx"));
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_LE(tree->topLevelItem(0)->child(0)->text(0).size(), 200);
  window.close();
}

// A cast or crew name, a credited form, a cast or crew role (a custom one
// too) and a user's name longer than their columns hold are cut as a
// profile's fields are (each cut traced and counted in the closing message);
// the alias link of a name too long for the alias table is left out with a
// line in the trace. The profile is kept whole.
TEST_F(ImportTest, LongNamesAndRolesAreCutAndTheProfileKept) {
  const QString longName = QString("Name ") + QString(300, QLatin1Char('n'));
  const QString longCredit = QString("Credited ") + QString(300, QLatin1Char('c'));
  const QString longFirst = QString("First ") + QString(300, QLatin1Char('f'));
  const QString longRole = QString("Role ") + QString(300, QLatin1Char('r'));
  const QString longCustom = QString("Custom ") + QString(300, QLatin1Char('u'));
  const QString sections =
      "    <Actors><Actor FirstName=\"" + longName + "\" LastName=\"A\" Role=\"Lead\"/>"
      "<Actor FirstName=\"Plain\" LastName=\"B\" CreditedAs=\"" + longCredit + "\" Role=\"Second\"/>"
      "<Actor FirstName=\"Long\" LastName=\"Role\" Role=\"" + longRole + "\"/></Actors>\r\n"
      "    <Credits><Credit FirstName=\"" + longName + "\" LastName=\"C\" CreditType=\"Direction\" "
      "CreditSubtype=\"Director\"/>"
      "<Credit FirstName=\"Crew\" LastName=\"Role\" CreditType=\"Direction\" CreditSubtype=\"" + longRole + "\"/>"
      "<Credit FirstName=\"Custom\" LastName=\"Role\" CreditType=\"Production\" CreditSubtype=\"Custom\" "
      "CustomRole=\"" + longCustom + "\"/></Credits>\r\n"
      "    <Events><Event><EventType>Watched</EventType><Timestamp>2010-12-07T14:03:09</Timestamp>"
      "<User FirstName=\"" + longFirst + "\" LastName=\"U\"/></Event></Events>\r\n";
  ASSERT_TRUE(import(writeCollection("names.xml", Dvd3("1", "Long names", sections), "utf-8")));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "Long names");
  const QStringList names = column("SELECT Name FROM CastCrew ORDER BY IsCast DESC, Position");
  ASSERT_EQ(names.size(), 6);
  for (const QString& name : names) EXPECT_LE(name.size(), 255);
  EXPECT_TRUE(names[0].startsWith("Name nnn"));
  EXPECT_TRUE(names[1].startsWith("Credited ccc"));
  // Each role cut to its column; the custom role joins the crew mapping as it is stored.
  EXPECT_EQ(column("SELECT Role FROM CastCrew WHERE Name LIKE '% Role' ORDER BY IsCast DESC, Position"),
            (QStringList{longRole.left(255), longRole.left(255), longCustom.left(255)}));
  EXPECT_TRUE(ReadDbInfo("CrewMapping", QString()).contains(longCustom.left(255) + "=Production"));
  EXPECT_EQ(n("SELECT COUNT(*) FROM Alias"), 0);
  const QString userId = q("SELECT UserID FROM Events WHERE ProfileID = 'Key_1'");
  EXPECT_EQ(userId.size(), 255);
  EXPECT_EQ(q("SELECT UserID FROM Users WHERE UserID = ?", {userId}), userId);
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("Name of Key_1 (")) << trace.right(2000).toStdString();
  EXPECT_TRUE(trace.contains("UserID of Key_1 ("));
  EXPECT_TRUE(trace.contains("Role of Key_1 (305 characters) cut to 255 characters"));
  EXPECT_TRUE(trace.contains("Role of Key_1 (307 characters) cut to 255 characters"));
  EXPECT_TRUE(trace.contains("is not linked"));
  EXPECT_FALSE(trace.contains("CHECK constraint"));
  // Three names, three roles and a user: seven values cut, in the one profile.
  QStringList shown;
  for (const PromptRequest& r : prompts.asked) shown << r.text;
  EXPECT_EQ(shown.filter("Values longer than their fields were cut to fit: 7, in these profiles:\nKey_1 ").size(), 1)
      << shown.join("\n---\n").left(2000).toStdString();
}

// A column counts characters as SQLite does: a character outside the BMP (a
// surrogate pair) is one. A title of 200 such characters fits its column
// whole; a longer one is cut to 255 characters, never inside a pair.
TEST_F(ImportTest, ATitleIsCutByCharactersAsItsColumnCountsThem) {
  const QString smile = QString::fromUcs4(U"\U0001F600");
  const QString fits = smile.repeated(200);
  const QString cut = QString(254, 'a') + smile + QString(50, 'b');
  ASSERT_TRUE(import(writeCollection("astral.xml", Dvd3("1", fits) + Dvd3("2", cut), "utf-8")));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), fits);
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_2'"), QString(254, 'a') + smile);
  EXPECT_EQ(q("SELECT length(Title) FROM Profiles WHERE ProfileID = 'Key_2'"), "255");
  EXPECT_TRUE(user.readTrace().contains("Title of Key_2 (305 characters) cut to 255 characters"));
  // An aspect ratio (4 characters) and a profile's key likewise.
  const auto ratio = [](const QString& r) { return "<Format><FormatAspectRatio>" + r + "</FormatAspectRatio></Format>"; };
  const QString id = smile.repeated(251);  // "Key_" and these fill the key
  ASSERT_TRUE(import(writeCollection("ratio.xml", Dvd3("3", "R", ratio("1.7" + smile)) +
                                                      Dvd3("4", "S", ratio("1" + smile.repeated(3) + "x")) +
                                                      Dvd3(id, "Pairs"), "utf-8")));
  EXPECT_EQ(q("SELECT group_concat(AspectRatio, '|') FROM (SELECT AspectRatio FROM VideoFormat "
              "WHERE ProfileID IN ('Key_3', 'Key_4') ORDER BY ProfileID)"),
            "1.7" + smile + "|1" + smile.repeated(3));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = ?", {"Key_" + id}), "Pairs");
}
