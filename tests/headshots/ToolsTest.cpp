// The renaming tools, Remove Duplicates, the removal of identical images and
// Copy All, on small files of chosen sizes and bytes.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "HeadshotFixture.h"
#include "core/INIFile.h"
#include "core/Progress.h"
#include "headshots/HeadshotTools.h"
#include "headshots/WizardWork.h"
#include "headshots/frmCompare.h"
#include "headshots/frmComparerTools.h"
#include "headshots/frmManageHeadshots.h"
#include "mainwin/TrovalanWindow.h"
#include "support/LayoutCheck.h"
#include "shell/frmProgress.h"
#include <QAction>

namespace {

// Bytes of a given size; files with the same fill and size are identical.
QByteArray bytes(int size, char fill = 'a') { return QByteArray(size, fill); }

// Gives each test a source folder "walk/" beside the headshot folder that the base class provides.
// A test fills it with file(), runs a tool on dir and compares names() with the list it expects.
// The contents are plain fill bytes and no pictures, which is enough for tools that compare sizes
// and bytes; tests that copy or show images write pictureBytes instead.
struct Tools : HeadshotTest {
  QString dir;  // the folder the tools walk, with "/"
  void SetUp() override {
    HeadshotTest::SetUp();
    dir = user.path() + "walk/";
    QDir().mkpath(dir);
  }
  // With the default fill, two files are equal exactly when their sizes are. A test that needs
  // equal size but different content must pass a fill.
  void file(const QString& name, int size, char fill = 'a') { writeBytes(dir + name, bytes(size, fill)); }
  // Hidden files are included because a name such as ".jpg" counts as hidden on Unix and would
  // otherwise be missing from the result. The order by name lets a test compare with a sorted
  // list.
  QStringList names() const { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  // Empties the source folder between the cases of a table. The folder is made again at once
  // because file() needs it; the headshot folder keeps its files.
  void clear() {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
  }
};

TEST_F(Tools, RenamingRulesAsATable) {
  // The second alias differs from its common name in case alone, and the table expects such a file
  // to stay as it is. The third holds double quotes, while the file name in the table has single
  // ones and must still match.
  alias("Ann Vuzu", "Ride Varo");
  alias("RIDE VARO", "Ride Varo");
  alias("Ann \"Red\" Vuzu", "Red Vuzu");
  struct Case {
    const char* tool;
    QStringList before;  // the first file is F; the others differ in size from it
    // A new name takes the first free place, whatever number the old one had. "Ride Varo _2.jpg"
    // becomes "Ride Varo.jpg" because that name is free, and "Ride Varo2.jpg" becomes "_2" because
    // the primary and "_1" are there. A clean "Ride Varo_2.jpg" is left alone even without a
    // primary.
    QStringList after;
  } cases[] = {
      {"trim", {"Ride Varo .jpg"}, {"Ride Varo.jpg"}},
      {"trim", {"Zozo_Vuzu.jpg"}, {"Zozo Vuzu.jpg"}},
      {"trim", {"Ride Varo_2.jpg"}, {"Ride Varo_2.jpg"}},
      {"trim", {"Ride Varo _2.jpg"}, {"Ride Varo.jpg"}},
      {"trim", {"Zozo__Vuzu_2.jpg", "Zozo Vuzu.jpg"}, {"Zozo Vuzu.jpg", "Zozo Vuzu_1.jpg"}},
      {"trim", {"Ride Varo_x.jpg"}, {"Ride Varo x.jpg"}},
      {"trim", {"Ride Varo_.jpg"}, {"Ride Varo.jpg"}},
      {"trim", {".jpg", "123.jpg", "a b_.png", "c_d.txt"}, {".jpg", "123.jpg", "a b_.png", "c_d.txt"}},
      {"alias", {"Ann Vuzu_3.jpg", "Ride Varo.jpg", "Ride Varo_1.jpg"}, {"Ride Varo.jpg", "Ride Varo_1.jpg", "Ride Varo_2.jpg"}},
      {"alias", {"RIDE VARO.jpg"}, {"RIDE VARO.jpg"}},
      {"alias", {"Ann 'Red' Vuzu.jpg"}, {"Red Vuzu.jpg"}},
      {"alias", {"Nobody.jpg"}, {"Nobody.jpg"}},
      {"alt", {"Ride Varo2.jpg", "Ride Varo.jpg", "Ride Varo_1.jpg"}, {"Ride Varo.jpg", "Ride Varo_1.jpg", "Ride Varo_2.jpg"}},
      {"alt", {"Ride Varo 12.jpg"}, {"Ride Varo_1.jpg"}},
      {"alt", {"Ride Varo_1.jpg"}, {"Ride Varo_1.jpg"}},
      {"alt", {"123.jpg", "7.jpg"}, {"123.jpg", "7.jpg"}},
  };
  for (const Case& c : cases) {
    clear();
    // Sizes 100, 101, 102 keep the files of a case different, so a clash of names must end in a
    // number and not in a deletion. "Zozo__Vuzu_2.jpg" (100 bytes) meets "Zozo Vuzu.jpg" (101
    // bytes) and becomes "Zozo Vuzu_1.jpg".
    for (int i = 0; i < c.before.size(); ++i) file(c.before[i], 100 + i);
    const QString tool = c.tool;
    const auto run = [&] {
      // Every tool name other than "trim" and "alias" runs RenameAlternatives, so a misspelt name
      // in the table would run that tool without a warning.
      return tool == "trim" ? RemoveTrailingSpaces(dir) : tool == "alias" ? RenameAlias(dir) : RenameAlternatives(dir);
    };
    const RenameResult first = run();
    QStringList expected = c.after;
    expected.sort();
    EXPECT_EQ(names(), expected) << c.tool << " " << c.before.join(", ").toStdString();
    EXPECT_EQ(first.failed, 0);
    // A second run changes nothing.
    const RenameResult second = run();
    EXPECT_EQ(names(), expected) << "second run: " << c.tool << " " << c.before.join(", ").toStdString();
    // The names alone would not show two alternatives that swapped their numbers; the counts must
    // be zero as well.
    EXPECT_EQ(second.renamed + second.deleted, 0);
  }
}

TEST_F(Tools, TwoFilesMeetingAtOneName) {
  // Equal bytes: the second is deleted; equal size only: it becomes "_1".
  for (const bool sameBytes : {true, false}) {
    clear();
    file("Zozo_Vuzu.jpg", 50, 'x');
    // Both names trim to "Zozo Vuzu.jpg", so the file walked second finds the name taken, in
    // whichever order they come. Both are 50 bytes long, so a tool that looked at the size alone
    // would delete a different picture in the second pass.
    file("Zozo Vuzu .jpg", 50, sameBytes ? 'x' : 'y');
    RemoveTrailingSpaces(dir);
    if (sameBytes)
      EXPECT_EQ(names(), QStringList({"Zozo Vuzu.jpg"}));
    else
      EXPECT_EQ(names(), QStringList({"Zozo Vuzu.jpg", "Zozo Vuzu_1.jpg"}));
  }
}

TEST_F(Tools, RenamesAreCountedOnTheProgressWindowAndTheRestGoesOn) {
  struct Recording : ProgressReporter {
    QStringList labels;
    // Keeps each text the tool shows, so that the last one can be checked after the run.
    void SetLabel(const QString& t) override { labels << t; }
  } reporter;
  setProgress(&reporter);
  file("a_x.jpg", 10);
  file("note.txt", 11);
  file("pic.png", 12);
  RemoveTrailingSpaces(dir);
  // The counter covers each file of the folder, also the text file and the picture that need no
  // new name: three files, one rename, "3/3".
  EXPECT_EQ(reporter.labels.last(), "3/3");
  EXPECT_EQ(names(), QStringList({"a x.jpg", "note.txt", "pic.png"}));

  // Closing the progress window stops before the next file; what is done stays.
  clear();
  for (const char* n : {"a_x.jpg", "b_x.jpg", "c_x.jpg"}) file(n, 10);
  struct Closing : ProgressReporter {
    int steps = 0;
    void SetLabel(const QString&) override {
      // Raises the abort flag at the first label, in the middle of the run, as a user closing the
      // window would. One finished rename and the stopped mark are expected, while the other two
      // files keep their names.
      if (++steps == 1) ProgressAborted = true;
    }
  } closing;
  setProgress(&closing);
  const RenameResult r = RemoveTrailingSpaces(dir);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.renamed, 1);
  // The reporter is a local object and the flag outlives the test, so both are put back here; a
  // later tool would otherwise call a destroyed reporter or find the flag still up. The checks
  // above are all EXPECT, which do not leave the function, so a failed one does not skip this.
  setProgress(nullptr);
  ProgressAborted = false;
}

TEST_F(Tools, ARefusedRenameIsCountedAndTheWalkGoesOn) {
  // A common name longer than a file name may be (200 letters of two bytes
  // each): the file system refuses that one rename.
  alias("Ann Vuzu", QString(200, QChar(0xE9)));
  // A second alias whose rename can succeed shows that the refusal of one file neither blocks nor
  // undoes the other.
  alias("Bo Vuzu", "Ride Varo");
  file("Ann Vuzu.jpg", 10);
  file("Bo Vuzu.jpg", 11);
  const RenameResult r = RenameAlias(dir);
  EXPECT_EQ(r.renamed, 1);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(names(), QStringList({"Ann Vuzu.jpg", "Ride Varo.jpg"}));
  // RenameAlias just counts its failures; the message comes from this call. The list compared
  // below holds exactly one message, so the tool itself must have shown none.
  ReportRenameFailures(r, nullptr);
  EXPECT_EQ(messages(), QStringList({"1 file could not be renamed or deleted and keeps its name; see the trace log."}));
}

TEST_F(Tools, SeveralCommonNamesLeaveTheFile) {
  alias("Ann Vuzu", "Ride Varo", 1950);
  alias("Ann Vuzu", "Ann Other", 1980);
  file("Ann Vuzu.jpg", 10);
  // The name leads to two different common names, "Ride Varo" and "Ann Other". The tool must not
  // pick one of them, so the file keeps its name.
  RenameAlias(dir);
  EXPECT_EQ(names(), QStringList({"Ann Vuzu.jpg"}));
}

TEST_F(Tools, RemoveDuplicatesClosesTheGaps) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, char>> alternatives;  // size and fill of _1, _2, ... (0: missing)
    QStringList after;
    // The order shows how a gap is closed: the last alternative moves into it. In the first case
    // "_2" is deleted and "_5" (fill e) takes its place, then "_4" goes as the last one, which
    // leaves b, e, c. A file moved into a gap has to be compared too, or the second case would
    // keep a copy of the primary as "_1".
    QList<char> fills;  // fill of _1, _2, ... afterwards
  } cases[] = {
      {"2 and 4 equal the primary", {{20, 'b'}, {10, 'p'}, {30, 'c'}, {10, 'p'}, {40, 'e'}},
       {"R.jpg", "R_1.jpg", "R_2.jpg", "R_3.jpg"}, {'b', 'e', 'c'}},
      {"1 and 2 equal", {{10, 'p'}, {10, 'p'}}, {"R.jpg"}, {}},
      {"a gap ends the scan", {{10, 'p'}, {10, 'p'}, {0, 0}, {10, 'p'}}, {"R.jpg", "R_4.jpg"}, {}},
      {"3 equals 1", {{20, 'b'}, {30, 'c'}, {20, 'b'}}, {"R.jpg", "R_1.jpg", "R_2.jpg"}, {'b', 'c'}},
      {"same size, other bytes", {{10, 'q'}, {10, 'r'}}, {"R.jpg", "R_1.jpg", "R_2.jpg"}, {'q', 'r'}},
  };
  for (const Case& c : cases) {
    clear();
    file("R.jpg", 10, 'p');
    file("R_x.jpg", 10, 'p');  // "_" in the name: never a primary
    // Entry i stands for the alternative i + 1, and a size of 0 writes no file. In the third case
    // "_3" is missing, so "_4" is not reached and stays although it equals the primary.
    for (size_t i = 0; i < c.alternatives.size(); ++i)
      if (c.alternatives[i].first) file(QStringLiteral("R_%1.jpg").arg(i + 1), c.alternatives[i].first, c.alternatives[i].second);
    RemoveDuplicateHeadshots(dir);
    QStringList expected = c.after;
    // This file has the same bytes as the primary, but "x" is no number, so it does not belong to
    // the alternatives and must survive each case.
    expected << "R_x.jpg";
    expected.sort();
    EXPECT_EQ(names(), expected) << c.what;
    // Each file is filled with a single letter, so its first byte tells which of the original
    // files now has this number.
    for (int i = 0; i < c.fills.size(); ++i)
      EXPECT_EQ(readBytes(dir + QStringLiteral("R_%1.jpg").arg(i + 1)).at(0), c.fills[i]) << c.what << " _" << i + 1;
  }
}

TEST_F(Tools, RemoveDuplicatesHasNoLimitOfDeletions) {
  // 150 alternatives, 120 of them copies of the primary: far more deletions
  // for one primary than the hundred a run was once limited to.
  file("R.jpg", 10, 'p');
  // Every fifth alternative is different: 30 files of 105, 110, up to 250 bytes. The other 120 are
  // copies of the primary, so 31 files remain with the primary itself.
  for (int i = 1; i <= 150; ++i) file(QStringLiteral("R_%1.jpg").arg(i), i % 5 ? 10 : 100 + i, i % 5 ? 'p' : 'z');
  const DuplicateResult r = RemoveDuplicateHeadshots(dir);
  EXPECT_EQ(r.deleted, 120);
  EXPECT_EQ(names().size(), 31);
  // The 30 others close the gaps as _1 to _30.
  QList<qint64> sizes, expected;
  for (int i = 1; i <= 30; ++i) {
    // QFileInfo gives 0 as the size of a file that does not exist, so a gap left in the numbers
    // shows up as a wrong size below.
    sizes << QFileInfo(dir + QStringLiteral("R_%1.jpg").arg(i)).size();
    expected << 100 + 5 * i;
  }
  // Closing gaps from the end mixes up the order, so the sizes are compared as a sorted list. This
  // still proves that each of the 30 different files is there once.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, expected);
}

// Closing the real progress window stops Remove Duplicates and Remove
// Identical Images before the next file; what was done stays.
TEST_F(Tools, ClosingTheProgressWindowStopsTheRemovals) {
  TrovalanWindow window;
  window.shutdownOnClose = false;
  window.show();
  frmProgress* shown = window.progressWindow();
  // The main window must have made its own progress window the current reporter. Without that,
  // closing the window would not reach the tools and the rest of the test would prove nothing.
  ASSERT_EQ(&progress(), static_cast<ProgressReporter*>(shown));
  // The user closes the window as soon as the first file is done.
  QObject::connect(shown->progress(), &QProgressBar::valueChanged, shown, [shown](int value) {
    // The signal arrives while the tool is still running, so the window closes in the middle of
    // the walk. The connection stays in place for both tools below.
    if (value == 1) shown->close();
  });

  // Remove Duplicates: three primaries, each with a byte copy as "_1".
  for (const QString p : {"A", "B", "C"}) {
    file(p + ".jpg", 10, p[0].toLatin1());
    file(p + "_1.jpg", 10, p[0].toLatin1());
  }
  // The walk takes the files in the file system's order.
  const QString first = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted).first();
  // A name with "_" is no primary. If the walk meets "A_1.jpg" first, nothing is deleted before
  // the stop and 6 files remain; if it meets "A.jpg" first, its copy is gone and 5 remain.
  const int done = first.contains('_') ? 0 : 1;
  const DuplicateResult d = RemoveDuplicateHeadshots(dir);
  EXPECT_TRUE(d.stopped);
  EXPECT_EQ(d.deleted, done);
  EXPECT_EQ(names().size(), 6 - done);
  EXPECT_FALSE(shown->isVisible());

  // Remove Identical Images walks the list from its end: "C" goes, "A" and "B" stay.
  clear();
  for (const QString p : {"A", "B", "C"}) {
    // Each source file gets a headshot of the same name and bytes, so all three could be deleted
    // and just the stop saves two of them.
    writeBytes(folder + p + ".jpg", bytes(20, p[0].toLatin1()));
    file(p + ".jpg", 20, p[0].toLatin1());
  }
  const IdenticalResult i = RemoveIdenticalImages(dir, SourceImages(dir));
  EXPECT_TRUE(i.stopped);
  EXPECT_EQ(i.deleted, 1);
  EXPECT_EQ(names(), QStringList({"A.jpg", "B.jpg"}));
  EXPECT_FALSE(shown->isVisible());
}

TEST_F(Tools, RemoveIdenticalImagesComparesTheNameAndItsCommonNames) {
  alias("Ann Vuzu", "Ride Varo");
  writeBytes(folder + "Ride Varo.jpg", bytes(30, 'r'));
  writeBytes(folder + "Ride Varo_1.jpg", bytes(40, 's'));
  writeBytes(folder + "Bo.jpg", bytes(50, 'b'));
  file("Ann Vuzu.jpg", 40, 's');    // equals the alias's alternative 1
  // Has the 30 bytes of "Ride Varo.jpg" but another fill, so it must stay.
  file("Ann Vuzu_2.jpg", 30, 'q');  // equal size only
  // The part from "_" on does not count for the comparison: this file is matched with "Bo.jpg" and
  // deleted.
  file("Bo_new.jpg", 50, 'b');
  // Has the very bytes of "Bo.jpg" but shares no name or alias with it. Equal content under an
  // unrelated name is no reason to delete.
  file("Cy.jpg", 50, 'b');
  const QStringList headshotsBefore = QDir(folder).entryList(QDir::Files);
  const IdenticalResult r = RemoveIdenticalImages(dir, SourceImages(dir));
  EXPECT_EQ(r.deleted, 2);
  EXPECT_EQ(names(), QStringList({"Ann Vuzu_2.jpg", "Cy.jpg"}));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), headshotsBefore);
}

TEST_F(Tools, CopyAllAndCopyWhereNoneExists) {
  writeBytes(dir + "Ride Varo.jpg", pictureBytes(1));
  writeBytes(dir + "Ride Varo_2.jpg", pictureBytes(2));
  WizardFolders f{dir.chopped(1), QString(), false};
  const auto copy = [&](const QString& target, const QString& entry) { return CopyAlternative(f, target, entry); };
  // Both source files aim at "Ride Varo.jpg". With true, the second is passed over because the
  // first has just taken that name, and the summary does not mention it.
  CopyAllImages(SourceImages(dir), true, copy, nullptr);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"Ride Varo.jpg"}));
  EXPECT_EQ(readBytes(folder + "Ride Varo.jpg"), pictureBytes(1));
  EXPECT_EQ(messages(), QStringList({"Finished copying images"}));

  QFile::remove(folder + "Ride Varo.jpg");
  prompts.asked.clear();
  // With false, the second file is stored as an alternative. It gets the next free number, "_1",
  // and not the "_2" of its source name.
  CopyAllImages(SourceImages(dir), false, copy, nullptr);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"Ride Varo.jpg", "Ride Varo_1.jpg"}));
  EXPECT_EQ(readBytes(folder + "Ride Varo_1.jpg"), pictureBytes(2));

  // Failing copies go on to the next and are told once at the end: how many,
  // the first of them with their reasons.
  prompts.asked.clear();
  QStringList entries;
  for (int i = 1; i <= 12; ++i) entries << QStringLiteral("Gone%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
  writeBytes(dir + "Text.jpg", "no picture");
  // Of the 15 entries just "Ride Varo.jpg" can be copied; it becomes "_2" beside the two files
  // already there. The 12 "Gone" files and "_new.jpg" were not written and "Text.jpg" holds no
  // picture, which makes 14 failures.
  entries << "Ride Varo.jpg" << "Text.jpg" << "_new.jpg";
  CopyAllImages(entries, false, copy, nullptr);
  EXPECT_TRUE(QFileInfo::exists(folder + "Ride Varo_2.jpg"));
  ASSERT_EQ(messages().size(), 1);
  const QStringList lines = messages()[0].split("\r\n");
  // Three lines of heading, ten failures with their reasons and one line for the remaining 14 - 10
  // = 4. The check must end the test on another count, since the lines below are read by index.
  ASSERT_EQ(lines.size(), 14) << messages()[0].toStdString();
  EXPECT_EQ(lines.mid(0, 3), QStringList({"Finished copying images", "", "14 images could not be copied:"}));
  EXPECT_EQ(lines[3], "Gone01.jpg: File not found: " + dir + "Gone01.jpg");
  EXPECT_TRUE(lines[12].startsWith("Gone10.jpg: ")) << lines[12].toStdString();
  EXPECT_EQ(lines[13], "and 4 more; see the trace log.");

  prompts.asked.clear();
  CopyAllImages({"Text.jpg"}, false, copy, nullptr);
  EXPECT_EQ(messages(), QStringList({"Finished copying images\r\n\r\n1 image could not be copied:\r\n"
                                     "Text.jpg: This file is no picture: " + dir + "Text.jpg"}));
}

// Remove Identical Images on a source folder that refuses deletions tells
// how many images stayed and why; the folders keep every file.
TEST_F(Tools, RemoveIdenticalImagesTellsWhatTheFolderRefused) {
  writeBytes(folder + "Ann.jpg", bytes(20, 'a'));
  writeBytes(folder + "Bo.jpg", bytes(30, 'b'));
  file("Ann.jpg", 20, 'a');
  file("Bo_2.jpg", 30, 'b');
  file("Cy.jpg", 40, 'c');
  // The wizard takes its source folder from this setting, so it has to be written before the
  // window opens. The section name must stay spelled as it is here to be found.
  WriteINIString("HeadhotWizard", "LastFolder", dir.chopped(1), SettingsFile);
  frmCompare* wizard = ShowHeadshotWizard(nullptr);
  QTest::mouseClick(wizard->cbMore(), Qt::LeftButton);
  frmComparerTools* tools = ComparerToolsWindow();
  ASSERT_NE(tools, nullptr);
  const auto sourceBefore = folderSnapshot(dir), headshotsBefore = folderSnapshot(folder);
  {
    // The inner block keeps the folder locked for the click alone; the lock ends before the
    // folders are compared.
    ReadOnlyFolder locked(dir);
    if (!locked.ok) GTEST_SKIP() << "the folder cannot be made read-only here";
    // Prepares the answer to the question the tool asks before it deletes. That question is the
    // first of the two messages below, the report of the refusals the second.
    prompts.button(MsgResult::Yes);
    QTest::mouseClick(tools->cbRemoveIdenticals(), Qt::LeftButton);
  }
  EXPECT_EQ(folderSnapshot(dir), sourceBefore);
  EXPECT_EQ(folderSnapshot(folder), headshotsBefore);
  ASSERT_EQ(messages().size(), 2);
  const QStringList lines = messages()[1].split("\r\n");
  ASSERT_EQ(lines.size(), 3) << messages()[1].toStdString();
  EXPECT_EQ(lines[0], "2 images could not be deleted:");
  // "Ann.jpg: " is 9 characters long and "Bo_2.jpg: " 10, so a longer line means that a reason
  // follows the name. Its wording depends on the system and is not checked.
  EXPECT_TRUE(lines[1].startsWith("Ann.jpg: ") && lines[1].size() > 9) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("Bo_2.jpg: ") && lines[2].size() > 10) << lines[2].toStdString();
  EXPECT_EQ(prompts.asked[1].title, "Removal of images");
  EXPECT_TRUE(tools->isEnabled());
  EXPECT_TRUE(wizard->isEnabled());
  tools->close();
  wizard->close();
  // No event loop runs here, so pending deferred deletions are carried out by hand; a window
  // waiting for one would otherwise last into the next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The folder manager: letters, filters, count, Make Primary.
TEST_F(Tools, ManagerListsByLetterAndFilter) {
  int seed = 0;
  // "ride.JPG" and "Ride.jpg" are two files just where the file system tells case apart. The text
  // file is not counted, hence "5 Images" for six files.
  for (const char* n : {"ride.JPG", "Ride.jpg", "Ride_x.jpg", "Zozo Varo.jpg", "Ann.jpg", "note.txt"})
    writeBytes(folder + n, pictureBytes(++seed));
  frmManageHeadshots w;
  w.show();
  EXPECT_EQ(w.labelImageCount()->text(), "5 Images");
  QListWidget* letters = w.listAlphabeth();
  const QListWidgetItem* r = letters->findItems("R", Qt::MatchExactly).first();
  QTest::mouseClick(letters->viewport(), Qt::LeftButton, {}, letters->visualItemRect(r).center());
  QStringList shown;
  for (int i = 0; i < w.FileListImages()->count(); ++i) shown << w.FileListImages()->item(i)->text();
  shown.sort();
  EXPECT_EQ(shown, QStringList({"Ride.jpg", "Ride_x.jpg", "ride.JPG"}));
  EXPECT_EQ(w.labelImageCount()->text(), "3 Images");
  w.checkFilterSubstring()->setChecked(true);
  // The letter R was chosen before, yet "Zozo Varo.jpg" is found: the text filter searches beyond
  // the chosen letter.
  QTest::keyClicks(w.textFilter(), "Varo");
  EXPECT_EQ(w.FileListImages()->count(), 1);
  w.checkFilterSubstring()->setChecked(false);
  // The text is cleared and typed again so that the filter runs with the box unchecked. "Varo"
  // inside a name is then no match.
  w.textFilter()->clear();
  QTest::keyClicks(w.textFilter(), "Varo");
  EXPECT_EQ(w.FileListImages()->count(), 0);

  // Make Primary is offered for "Ride_x.jpg" and swaps.
  w.textFilter()->clear();
  QListWidget* list = w.FileListImages();
  const QListWidgetItem* alt = list->findItems("Ride_x.jpg", Qt::MatchExactly).first();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(alt).center());
  EXPECT_TRUE(w.cbMakePrimary()->isEnabled());
  EXPECT_TRUE(w.labelImageSizeExisting()->text().startsWith("8 x 6 / "));
  EXPECT_EQ(LayoutFaults(&w), QStringList());  // with both pictures shown
  // Both contents are read before the click. Each picture was written from its own seed, so the
  // two checks below can tell a swap from a plain overwrite.
  const QByteArray primary = readBytes(folder + "Ride.jpg"), alternative = readBytes(folder + "Ride_x.jpg");
  QTest::mouseClick(w.cbMakePrimary(), Qt::LeftButton);
  EXPECT_EQ(readBytes(folder + "Ride.jpg"), alternative);
  EXPECT_EQ(readBytes(folder + "Ride_x.jpg"), primary);
  const QListWidgetItem* ann = list->findItems("Ann.jpg", Qt::MatchExactly).first();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(ann).center());
  EXPECT_FALSE(w.cbMakePrimary()->isEnabled());
}

// On a folder that refuses changes, the manager's Delete and Remove
// Duplicates tell what they could not do.
TEST_F(Tools, ManagerTellsWhatTheFolderRefused) {
  writeBytes(folder + "Ann.jpg", pictureBytes(1));
  writeBytes(folder + "Ann_1.jpg", pictureBytes(1));  // the primary's duplicate
  // Turns off the question before a deletion, so the one message expected below is the report of
  // the failure.
  WriteINIString("HeadhotWizard", "AskOnDelete", "0", SettingsFile);
  frmManageHeadshots w;
  ReadOnlyFolder locked(folder);
  if (!locked.ok) GTEST_SKIP() << "the folder cannot be made read-only here";
  QListWidget* list = w.FileListImages();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(messages(), QStringList({"These images could not be deleted:\r\nAnn.jpg"}));
  prompts.asked.clear();
  QTest::mouseClick(w.cbRemoveDuplicates(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringList({"1 file could not be renamed or deleted and keeps its name; see the trace log."}));
  EXPECT_EQ(files(), QStringList({"Ann.jpg", "Ann_1.jpg"}));
  EXPECT_TRUE(w.isEnabled());
}

TEST_F(Tools, ManagerMakePrimaryWithoutAPrimaryChangesNothing) {
  writeBytes(folder + "Lone_2.jpg", pictureBytes(3));
  frmManageHeadshots w;
  QListWidget* list = w.FileListImages();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  // "Lone_2.jpg" is an alternative without a "Lone.jpg" to swap with. The user gets a message, and
  // the file must not simply be renamed to the free primary name.
  QTest::mouseClick(w.cbMakePrimary(), Qt::LeftButton);
  EXPECT_EQ(messages().size(), 1);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"Lone_2.jpg"}));
}

}  // namespace

namespace {

// "More" in the wizard and Tools > "Manage Headshots..." in the assembled main window.
TEST_F(Tools, TheWindowsOpenFromTheWizardAndTheMenu) {
  TrovalanWindow window;
  window.shutdownOnClose = false;
  window.show();
  WriteINIString("HeadhotWizard", "LastFolder", dir.chopped(1), SettingsFile);
  file("Zozo_Vuzu.jpg", 10);
  window.menuItem("mHeadshotImport")->trigger();
  frmCompare* wizard = CompareWindow();
  ASSERT_NE(wizard, nullptr);
  QTest::mouseClick(wizard->cbMore(), Qt::LeftButton);
  frmComparerTools* tools = ComparerToolsWindow();
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->isVisible());
  EXPECT_EQ(tools->SourcePath(), dir.chopped(1));
  QTest::mouseClick(tools->cbRemoveTrailingSpaces(), Qt::LeftButton);
  EXPECT_EQ(names(), QStringList({"Zozo Vuzu.jpg"}));
  // The wizard's list must show the new name without any action in the wizard: the tools window
  // has it read the folder again after a run.
  EXPECT_EQ(wizard->FileListImages()->item(0)->text(), "Zozo Vuzu.jpg");
  EXPECT_TRUE(tools->isEnabled());
  // Closing the wizard leaves the tools open, with no folder to work on: the
  // commands are off until a wizard shows a source folder again.
  wizard->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The wizard is destroyed by now. This check comes before the next use of the pointer and ends
  // the test if the tools window went with it.
  ASSERT_EQ(ComparerToolsWindow(), tools);
  EXPECT_TRUE(tools->isVisible());
  EXPECT_EQ(tools->SourcePath(), "");
  const QList<QPushButton*> commands = {tools->cbRemoveIdenticals(), tools->cbRemoveTrailingSpaces(),
                                        tools->cbRenameAlternatives(), tools->cbRenameAliase(),
                                        tools->cbCopyAllAlternative(), tools->cbCopyWhereNone()};
  for (QPushButton* b : commands) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  EXPECT_TRUE(tools->cbClose()->isEnabled());
  window.menuItem("mHeadshotImport")->trigger();
  ASSERT_NE(CompareWindow(), nullptr);
  // The new wizard opens on the folder from the settings, and the tools window that stayed open
  // takes it over from there.
  EXPECT_EQ(tools->SourcePath(), dir.chopped(1));
  for (QPushButton* b : commands) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  CompareWindow()->close();
  tools->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  window.menuItem("mManageHeadshots")->trigger();
  frmManageHeadshots* manager = ManageHeadshotsWindow();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->isVisible());
  EXPECT_EQ(manager->parentWidget(), &window);
  EXPECT_EQ(LayoutFaults(manager), QStringList());
  window.menuItem("mManageHeadshots")->trigger();
  // Choosing the menu item again brings back the open manager and does not create a second one.
  EXPECT_EQ(ManageHeadshotsWindow(), manager);
  manager->close();
}

}  // namespace
