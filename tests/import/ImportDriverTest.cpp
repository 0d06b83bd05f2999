// The collection import's frame: file, versions, skip rule, locks, abort,
// archives, bad files, failures of single profiles, encodings.
#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>

#include "database/DbInfo.h"
#include "import/ImportFixture.h"

namespace {

// Runs whole collection files through the import and checks what each run leaves behind: rows read
// back with SQL, the questions put to the scripted prompts, the steps of the progress window and
// the state of the main window. Most tests import a first file to set up stored profiles, change
// locks, flags or rows by hand, and then import again to see what the second run keeps, replaces
// or refuses. The database and the recorders last for one test, so the order of imports inside a
// test matters, and prompts.asked is cleared wherever the next import's questions are to be
// counted alone. Profiles are found by the file's ID with "Key_" in front.
QString tenProfiles() {
  QString dvds;
  // IDs run from 1001 to 1010, titles from "Film 1" to "Film 10"; distinct IDs are needed to get
  // ten rows.
  for (int i = 1; i <= 10; ++i) dvds += Dvd3(QString::number(1000 + i), QStringLiteral("Film %1").arg(i));
  return dvds;
}

}  // namespace

TEST_F(ImportTest, SecondImportOfTheSameFileWritesNothing) {
  const QString file = writeCollection("c.xml", tenProfiles());
  ASSERT_TRUE(import(file));
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 10);
  EXPECT_EQ(progressRec.steps.size(), 12);  // Loading XML, ten profiles, Finished!
  EXPECT_EQ(q("SELECT InfoValue FROM DbInfo WHERE InfoName = 'Profiler3'"), "True");
  // SQLite's total_changes() counts the rows changed since the connection was opened, so the
  // difference taken after the second import measures that import alone.
  const qlonglong changesBefore = n("SELECT total_changes()");

  // The recorder only appends. Without clearing, the twelve steps of the first import would still
  // stand in front of those of the second.
  progressRec.steps.clear();
  progressRec.subSteps.clear();
  ASSERT_TRUE(import(file));
  // An unchanged profile adds no step of its own, so just the opening and closing steps remain.
  EXPECT_EQ(progressRec.steps, QStringList({"Loading XML", "Finished!"}));
  EXPECT_TRUE(progressRec.subSteps.isEmpty());
  EXPECT_EQ(progressRec.label, "10/10");
  // Only the flag Profiler3 is written again (DbInfo: one delete, one insert).
  EXPECT_LE(n("SELECT total_changes()") - changesBefore, 2);
  EXPECT_TRUE(mainRec.enabled);
}

// The lock of Key_1 is written in lower case and must still hold. Key_2 has locks before it has a
// row; they must not keep it from being imported, nor its title from being filled.
TEST_F(ImportTest, EntireLockSkipsAStoredProfileButNotANewOne) {
  ASSERT_TRUE(import(writeCollection("a.xml", Dvd3("1", "Old title"))));
  // The digest is compared as well as the title: a locked profile must keep the digest of the
  // content it really holds.
  const QString md5 = q("SELECT MD5 FROM Profiles WHERE ProfileID = 'Key_1'");
  db().execute("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'entire'), ('Key_2', 'Entire'), "
               "('Key_2', 'Title')");
  ASSERT_TRUE(import(writeCollection("b.xml", Dvd3("1", "New title", "    <Overview>changed</Overview>\r\n") +
                                                 Dvd3("2", "Second"))));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "Old title");
  EXPECT_EQ(q("SELECT MD5 FROM Profiles WHERE ProfileID = 'Key_1'"), md5);
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_2'"), "Second");
  EXPECT_EQ(progressRec.steps.count("Second"), 1);

  // File b2 holds the same profiles as b. Had the locked import stored the new digest of Key_1,
  // the skip rule would take the profile for unchanged here and "Old title" would stay for good.
  db().execute("DELETE FROM Locks WHERE ProfileID = 'Key_1'");
  ASSERT_TRUE(import(writeCollection("b2.xml", Dvd3("1", "New title", "    <Overview>changed</Overview>\r\n") +
                                                  Dvd3("2", "Second"))));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "New title");
}

// Each field lock keeps its column of a stored profile; the others follow the file.
TEST_F(ImportTest, EveryFieldLockKeepsItsField) {
  // The three names often differ: the lock CollectionNumber guards the column ColNo, and the
  // column Description is filled from the element DistTrait.
  struct Case { const char* lock; const char* column; const char* element; };
  // Case i belongs to the profile Key_(i+1), which gets that one lock. A new lock needs just a row
  // here, as long as its element holds plain text; numbers and dates also need the special cases
  // below.
  const Case cases[] = {
      {"Title", "Title", "Title"},
      {"OriginalTitle", "OriginalTitle", "OriginalTitle"},
      {"CollectionNumber", "ColNo", "CollectionNumber"},
      {"Description", "Description", "DistTrait"},
      {"CollectionType", "ColType", "CollectionType"},
      {"SortTitle", "SortTitle", "SortTitle"},
      {"Rating", "RatingDetails", "RatingDetails"},
      {"ProductionYear", "ProdYear", "ProductionYear"},
      {"ReleaseDate", "Released", "Released"},
      {"RunningTime", "Runtime", "RunningTime"},
      {"CaseType", "CaseType", "CaseType"},
      {"Overview", "Overview", "Overview"},
      {"Notes", "Notes", "Notes"},
      {"EasterEggs", "EasterEggs", "EasterEggs"},
      {"WishListPriority", "WishListPriority", "WishPriority"},
      {"CountryOfOrigin", "CountryOfOrigin", "CountryOfOrigin"},
  };
  // Builds one element per case, all with the same marker: a for texts, year for the three
  // elements that hold numbers, date for Released.
  auto body = [&](const char* a, const char* year, const char* date) {
    QString b;
    for (const Case& c : cases) {
      // Dvd3 writes the title itself, so a second Title element must not be added.
      if (QString(c.element) == "Title") continue;
      const QString v = QString(c.element) == "ProductionYear" || QString(c.element) == "RunningTime" ||
                                QString(c.element) == "WishPriority"
                            ? year
                        : QString(c.element) == "Released" ? date
                                                           : a;
      b += QStringLiteral("    <%1>%2</%1>\r\n").arg(c.element, v);
    }
    return b;
  };
  QString first, second;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    // Both files hold the same profiles and differ in every tested field, so a stored value tells
    // which file it came from.
    first += Dvd3(QString::number(i + 1), "one", body("one", "1", "2001-01-01"));
    second += Dvd3(QString::number(i + 1), "two", body("two", "2", "2002-02-02"));
  }
  ASSERT_TRUE(import(writeCollection("a.xml", first)));
  // The locks are added between the imports because they protect a stored profile, not a new one.
  for (int i = 0; i < int(std::size(cases)); ++i)
    db().execute("INSERT INTO Locks (ProfileID, LockName) VALUES (?, ?)", {QString("Key_%1").arg(i + 1), cases[i].lock});
  ASSERT_TRUE(import(writeCollection("b.xml", second)));
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const QString id = QString("Key_%1").arg(i + 1);
    // Each profile is checked in all 16 columns, not just the locked one. Key_1 with the lock
    // Title must still have "one" as its title but "two" as its sort title.
    for (int j = 0; j < int(std::size(cases)); ++j) {
      const QString value = q(QString("SELECT %1 FROM Profiles WHERE ProfileID = ?").arg(cases[j].column), {id});
      const bool kept = i == j;
      // The first file's value as SQL returns it: the date comes back with midnight added to it.
      const QString expectOne = QString(cases[j].element) == "ProductionYear" || QString(cases[j].element) == "RunningTime" ||
                                        QString(cases[j].element) == "WishPriority"
                                    ? "1"
                                : QString(cases[j].element) == "Released" ? "2001-01-01 00:00:00"
                                                                          : "one";
      // Comparing the equality with kept catches both errors: a lock that fails to hold its own
      // column and a lock that also holds another one.
      EXPECT_EQ(value == expectOne, kept) << "lock " << cases[i].lock << ", column " << cases[j].column << " = "
                                          << value.toStdString();
    }
  }
}

// The parts share one database and depend on their order. The first import marks it as 3.x, the
// refused one leaves that mark, the accepted 2.x import turns it to False, and the last two parts
// start from there.
TEST_F(ImportTest, VersionQuestions) {
  // 3.x into an empty database: only the cover-path reminder.
  ASSERT_TRUE(import(writeCollection("a.xml", Dvd3("1", "A"))));
  // An ASSERT, since the following line reads the first entry and must not run on an empty list.
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.startsWith("Don't forget to point 'Tools->Settings...->Path Settings->Cover Path'"));

  // 2.x over 3.x data: Yes/No, No ends and keeps everything.
  prompts.asked.clear();
  prompts.button(MsgResult::No);
  EXPECT_FALSE(import(writeCollection("b.xml", Dvd2("2", "B"))));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "Import not recommended!");
  EXPECT_EQ(prompts.asked[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(prompts.asked[0].text,
            "You already have imported Profiler 3.x data previously.\nIt is not recommended to import DVD Profiler 2.x "
            "data on top of it!\nYou will get duplicate entries!\nContinue regardless?");
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 1);
  EXPECT_TRUE(mainRec.enabled);
  EXPECT_TRUE(progressRec.closed);

  // Yes goes on and the database becomes a 2.x one.
  prompts.asked.clear();
  prompts.button(MsgResult::Yes);
  EXPECT_TRUE(import(writeCollection("b.xml", Dvd2("2", "B"))));
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 2);
  // The version is held twice, in the global and in DbInfo, and both must change together.
  EXPECT_FALSE(IsProfiler3Database);
  EXPECT_EQ(q("SELECT InfoValue FROM DbInfo WHERE InfoName = 'Profiler3'"), "False");

  // First 3.x import into a filled database: OK/Cancel; Cancel ends.
  prompts.asked.clear();
  // This counts as the first 3.x import because the flag is now False while the database holds two
  // profiles; an empty database got just the reminder above.
  prompts.button(MsgResult::Cancel);
  EXPECT_FALSE(import(writeCollection("c.xml", Dvd3("3", "C"))));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "Import Profiler 3.x data");
  EXPECT_EQ(prompts.asked[0].buttons, MsgButtons::OKCancel);
  EXPECT_EQ(prompts.asked[0].text,
            "This is the first time you are importing Profiler 3.x data.\nAfter this it is not recommended to import "
            "DVD Profiler 2.x data again!\nYou will get duplicate entries otherwise!\n");
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles WHERE ProfileID = 'Key_3'"), 0);

  // 2.x into a 2.x database asks nothing.
  prompts.asked.clear();
  EXPECT_TRUE(import(writeCollection("d.xml", Dvd2("4", "D"))));
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(ImportTest, ClosingTheProgressWindowDuringTheThirdOfTenStopsAfterIt) {
  // The recorder sets ProgressAborted when the step of the third written profile arrives. That
  // profile is still completed, hence three rows and not two.
  progressRec.abortAtProfile = 3;
  // Stored beforehand so that the check below can tell that an aborted 3.x import leaves the flag
  // alone; a completed one would write True.
  WriteDbInfo("Profiler3", "False", "");
  EXPECT_FALSE(import(writeCollection("c.xml", tenProfiles())));
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 3);
  EXPECT_EQ(q("SELECT InfoValue FROM DbInfo WHERE InfoName = 'Profiler3'"), "False");
  EXPECT_FALSE(IsProfiler3Database);
  EXPECT_TRUE(mainRec.enabled);
  // The window's list is still read again once, as three new profiles are there to be shown.
  EXPECT_EQ(mainRec.movieNames, 1);
  EXPECT_EQ(mainRec.changeMode, 0);
  EXPECT_FALSE(progressRec.steps.contains("Finished!"));
  // The abort must not leave a transaction open, or later writes would fall into it.
  EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(ImportTest, ArchivesImportLikeThePlainFileAndBrokenOnesImportNothing) {
  if (QStandardPaths::findExecutable("7za").isEmpty()) GTEST_SKIP() << "7za is not installed";
  const QString xml = writeCollection("My Collection.xml", Dvd3("1", "Packed"));
  // The second archive has its extension in upper case and lies in a folder of its own, so it
  // can't be mistaken for the first on a file system that ignores case.
  for (const QString& archive : {user.file("My Collection.7z"), user.file("upper/My Collection.7Z")}) {
    QDir().mkpath(QFileInfo(archive).path());
    QProcess p;
    // The "--" ends the switches, so that the paths after it are taken as file names whatever they
    // begin with; -y answers 7za's questions, which nobody could do here.
    p.start("7za", {"a", "-y", "-bd", "--", archive, xml});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
  // With the plain file gone, the title can come only from the archive.
  QFile::remove(xml);
  ASSERT_TRUE(import(user.file("My Collection.7z")));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "Packed");
  // Both archives hold the same element. If the row stayed, the skip rule would pass over it and
  // the title check would succeed without the second archive being read.
  db().execute("DELETE FROM Profiles");
  ASSERT_TRUE(import(user.file("upper/My Collection.7Z")));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "Packed");
  db().execute("DELETE FROM Profiles");

  // A broken archive beside a stale unpacked file: says so and reads nothing.
  writeCollection("tmp/Broken.xml", Dvd3("9", "Stale"));
  writeBytes(user.file("Broken.7z"), "7z\xBC\xAF\x27\x1C garbage");
  prompts.asked.clear();
  // Taken before the broken archive and compared after the missing one: neither may get as far as
  // disabling the main window.
  const int disabled = mainRec.disabledCount;
  EXPECT_FALSE(import(user.file("Broken.7z")));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.startsWith("Invalid collection file!"));
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 0);

  // A missing archive.
  prompts.asked.clear();
  EXPECT_FALSE(import(user.file("Missing.7z")));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Entered file does not exist");
  EXPECT_EQ(prompts.asked[0].title, "Wrong Path");
  EXPECT_EQ(mainRec.disabledCount, disabled);
}

TEST_F(ImportTest, MalformedFileChangesNothingAndNamesTheLine) {
  ASSERT_TRUE(import(writeCollection("a.xml", Dvd3("1", "Kept"))));
  prompts.asked.clear();
  // The error stands after two good elements: nothing of them is written.
  const QString bad = writeCollection("bad.xml", Dvd3("1", "Changed") + Dvd3("2", "New") + "  <DVD><ID>3</Title>\r\n");
  EXPECT_FALSE(import(bad));
  ASSERT_EQ(prompts.asked.size(), 1u);
  const QString text = prompts.asked[0].text;
  EXPECT_TRUE(text.startsWith("Invalid collection file!\n")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("Line 16")) << text.toStdString();
  EXPECT_TRUE(text.contains("<DVD><ID>3</Title>")) << text.toStdString();
  EXPECT_EQ(prompts.asked[0].title, "Invalid file");
  // Key_1 comes before the error in the file with the title "Changed". That it is still "Kept"
  // shows that nothing is written until the whole file has been found well-formed.
  EXPECT_EQ(q("SELECT Title FROM Profiles"), "Kept");
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 1);
  EXPECT_TRUE(mainRec.enabled);
  EXPECT_TRUE(progressRec.closed);

  // Another root: the message names it and its line.
  prompts.asked.clear();
  const QString other = user.file("other.xml");
  writeBytes(other, "<?xml version=\"1.0\"?><Other><DVD><ID>5</ID></DVD></Other>");
  EXPECT_FALSE(import(other));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.startsWith("Invalid collection file!\nThe root element is Other, not Collection.\n"))
      << prompts.asked[0].text.toStdString();
  EXPECT_TRUE(prompts.asked[0].text.endsWith("\nLine 1")) << prompts.asked[0].text.toStdString();

  // A collection without "DVD" elements (our own export of an empty
  // collection) imports nothing, without a message: it is no failure.
  prompts.asked.clear();
  EXPECT_TRUE(import(writeCollection("empty.xml", "")));
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_TRUE(mainRec.enabled);
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 1);
}

TEST_F(ImportTest, AFailingProfileIsRolledBackReportedAndTheImportGoesOn) {
  // The second profile's genre is longer than its column takes, and is
  // refused after its cast was written (a profile's fields, names and roles
  // are cut to their columns; a list entry is not).
  const QString longGenre(300, QChar('x'));
  // Profiles 1 and 4 are good and stand around the two bad ones, which shows that the import goes
  // on after a failure. The third fails for another reason than the second: it has no UPC.
  const QString file = writeCollection(
      "c.xml", Dvd3("1", "First") +
                   Dvd3("2", "Second", "    <Actors><Actor FirstName=\"Half\" LastName=\"Written\"/></Actors>\r\n"
                                       "    <Genres><Genre>" + longGenre + "</Genre></Genres>\r\n") +
                   "  <DVD><ID>3</ID><Title>No UPC</Title></DVD>\r\n" + Dvd3("4", "Fourth"));
  EXPECT_FALSE(import(file));  // not reported as success
  EXPECT_EQ(column("SELECT ProfileID FROM Profiles ORDER BY ProfileID"), QStringList({"Key_1", "Key_4"}));
  // Only the second profile has an actor, so an empty CastCrew means that its cast went away
  // together with its row.
  EXPECT_EQ(n("SELECT COUNT(*) FROM CastCrew"), 0);
  EXPECT_EQ(progressRec.steps.filter("Not imported").size(), 2);
  EXPECT_FALSE(progressRec.steps.contains("Finished!"));
  EXPECT_TRUE(user.readTrace().contains("failed"));
  ASSERT_FALSE(prompts.asked.empty());
  // The last message is the one to check, because the cover-path reminder of a first 3.x import
  // comes before it.
  EXPECT_TRUE(prompts.asked.back().text.startsWith("2 profiles could not be imported"));
  EXPECT_TRUE(mainRec.enabled);
  // A command file's line fails with it.
  QString error;
  // The same file fails again on its second run: profiles 1 and 4 are stored by now, but 2 and 3
  // left no row and are tried anew.
  EXPECT_FALSE(ImportProfilerDataCommand(file, error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImportTest, DeclaredEncodingsDecodeTheEuroAndCurlyQuotes) {
  // writeCollection writes windows-1252 bytes under both names. Strict ISO-8859-1 has control
  // characters where the euro (0x80) and the curly quotes (0x93, 0x94) stand, so a file declared
  // that way must be read as windows-1252 too.
  for (const QString enc : {"windows-1252", "ISO-8859-1"}) {
    // Both rounds import the same ID and title, so a row left from the round before would hide a
    // decoding error.
    db().execute("DELETE FROM Profiles");
    const QString title = QString::fromUtf8("\u201CPrice\u201D 5 \u20AC \u00E9t\u00E9");
    ASSERT_TRUE(import(writeCollection("e.xml", Dvd3("1", title), enc)));
    EXPECT_EQ(q("SELECT Title FROM Profiles"), title) << enc.toStdString();
  }
  db().execute("DELETE FROM Profiles");
  // The first and last letters of the word are not in windows-1252, so this title survives only if
  // the file is really read as UTF-8.
  const QString title = QString::fromUtf8("\u0141\u00F3d\u017A \u20AC");
  ASSERT_TRUE(import(writeCollection("u.xml", Dvd3("1", title), "utf-8")));
  EXPECT_EQ(q("SELECT Title FROM Profiles"), title);
  // UTF-16 with its byte order mark, and a declaration in single quotes with
  // more after the encoding.
  const QString text = "<?xml version='1.0' encoding='UTF-16' standalone='yes'?>\r\n<Collection>\r\n" +
                       Dvd3("2", title) + "</Collection>\r\n";
  QByteArray utf16("\xFF\xFE", 2);
  // The low byte goes first, as the mark FF FE announces: the euro U+20AC becomes AC 20.
  for (QChar c : text) utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  writeBytes(user.file("w.xml"), utf16);
  ASSERT_TRUE(import(user.file("w.xml")));
  // The file uses ID 2, so this title can't be the one the UTF-8 import stored under Key_1.
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_2'"), title);
}

TEST(ImportLocality, SuffixOfTheIdNamesTheLocality) {
  // The number after the last dot decides: "1.2.5" gives 5, Germany. An ID without a dot is from
  // the United States, while a suffix that is empty, zero, not a number or unknown gives an empty
  // name.
  const std::pair<const char*, const char*> cases[] = {
      {"012236115007", "United States"}, {"5050582.4", "United Kingdom"}, {"123.1", "New Zealand"},
      {"123.51", "Peru"},                 {"123.99", ""},                   {"123.0", ""},
      {"123.x", ""},                      {"123.", ""},                     {"1.2.5", "Germany"},
      {"123.99999", ""}};
  for (const auto& [id, country] : cases) EXPECT_EQ(LocalityOfProfilerID(id), country) << id;
}

// Two texts that differ only in the high byte of a character are different
// profiles to the skip rule; Latin-1 texts keep the digest stored before.
TEST_F(ImportTest, TheChangeDigestTellsCharactersBeyondLatin1Apart) {
  // U+0141 has the low byte 0x41, which is "A". A digest made of low bytes alone would be equal
  // for both titles, and the second import would be skipped as unchanged.
  ASSERT_TRUE(import(writeCollection("a.xml", Dvd3("1", QString::fromUtf8("\u0141odz")), "utf-8")));
  ASSERT_TRUE(import(writeCollection("b.xml", Dvd3("1", "Aodz"), "utf-8")));
  EXPECT_EQ(q("SELECT Title FROM Profiles"), "Aodz");
  // The digest of a Latin-1 element is the MD5 of its bytes as the file holds them.
  const QByteArray element = Dvd3("1", "Aodz").trimmed().toLatin1();
  EXPECT_EQ(q("SELECT MD5 FROM Profiles"),
            QString::fromLatin1(QCryptographicHash::hash(element, QCryptographicHash::Md5).toHex()));
}

TEST_F(ImportTest, AFailureOutsideAProfileLeavesTheMainWindowUsable) {
  // Without this table the import fails as a whole and not in one profile, so it must end with the
  // "stopped" message instead of a count of failed profiles.
  db().execute("DROP TABLE Profiles");
  EXPECT_FALSE(import(writeCollection("a.xml", Dvd3("1", "A"))));
  ASSERT_FALSE(prompts.asked.empty());
  EXPECT_TRUE(prompts.asked.back().text.startsWith("The import stopped:"));
  EXPECT_TRUE(mainRec.enabled);
  EXPECT_TRUE(progressRec.closed);
  EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(ImportTest, TheCoverPathReminderComesOnlyForAValidFile) {
  // Broken after its first element: no reminder, only the file's fault.
  const QString bad = writeCollection("bad.xml", Dvd3("1", "One") + "  <DVD><ID>2</Title>\r\n");
  EXPECT_FALSE(import(bad));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "Invalid file");
  prompts.asked.clear();
  // The refused file left the database empty, so this import is still the first one and brings the
  // reminder.
  ASSERT_TRUE(import(writeCollection("good.xml", Dvd3("1", "One"))));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.startsWith("Don't forget to point"));
}

TEST_F(ImportTest, WithoutAnOpenDatabaseTheImportSaysSo) {
  // Closes the database that SetUp opened. Writing the collection file needs only the user folder,
  // so that still works.
  CurrentDatabase.reset();
  QString error;
  EXPECT_FALSE(ImportProfilerDataCommand(writeCollection("a.xml", Dvd3("1", "One")), error));
  // Said once: the command file reports it with its line.
  EXPECT_EQ(error, "No open database!");
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_TRUE(mainRec.enabled);
}
