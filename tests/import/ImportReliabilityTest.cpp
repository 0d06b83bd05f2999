// The import under faults: a full disk or an I/O error under the database,
// invalid and deeply nested files, numbers out of range, the version question
// without anybody to answer it, the same ID twice, and a signal that ends the
// program while it runs.
#include <QCoreApplication>
#include <csignal>
#include <sqlite3.h>

#include "ImportFixture.h"
#include "database/DbInfo.h"
#include "shell/Shutdown.h"

namespace {

// Profiles big enough that a small page cache spills while they are written.
QString bigDvds(int from, int count) {
  QString dvds;
  const QString overview = "<Overview>" + QString(3000, 'o') + "</Overview>\r\n";
  for (int i = from; i < from + count; ++i)
    dvds += Dvd3(QString::number(i), QString("Title %1").arg(i),
                 overview + "<Genres><Genre>Drama</Genre><Genre>Comedy</Genre></Genres>\r\n");
  return dvds;
}

struct BudgetScope {
  ~BudgetScope() { DbFaults::setWriteBudget(-1); }
};

class ImportFaultTest : public ImportTest {
 protected:
  void SetUp() override {
    DbFaults::setWriteBudget(-1);  // databases made from now on go through the fault seam
    ImportTest::SetUp();
    ASSERT_TRUE(import(writeCollection("first.xml", bigDvds(1, 2))));
    ASSERT_EQ(n("SELECT COUNT(*) FROM Profiles"), 2);
    prompts.asked.clear();
    progressRec.steps.clear();
    // A small page cache: the pages of a transaction reach the file while it runs.
    db().execute("PRAGMA cache_size = 8");
  }
  // The profiles as they are on disk, read through a connection of their own.
  QStringList storedIds() {
    QStringList ids;
    auto other = Database::open(db().path());
    for (Recordset rs = other->openRecordset("SELECT ProfileID FROM Profiles ORDER BY ProfileID"); !rs.eof(); rs.moveNext())
      ids << rs.value(0).toString();
    EXPECT_EQ(other->scalar("PRAGMA quick_check").toString(), "ok");
    return ids;
  }
};

}  // namespace

TEST_F(ImportFaultTest, AFullDiskOrAnIOErrorStopsTheImportAtOnceAndCommitsNothingAfterIt) {
  struct Case { int failWith; const char* message; };
  for (const Case& c : {Case{SQLITE_FULL, "The disk is full."},
                        Case{SQLITE_IOERR, "The database file could not be read or written."}}) {
    SCOPED_TRACE(c.message);
    BudgetScope lift;
    prompts.asked.clear();
    progressRec.steps.clear();
    const QString file = writeCollection("big.xml", bigDvds(100, 300));
    DbFaults::setWriteBudget(150 * 1024, c.failWith);
    EXPECT_FALSE(import(file));
    DbFaults::setWriteBudget(-1);

    ASSERT_FALSE(prompts.asked.empty());
    const QString shown = prompts.asked.back().text;
    EXPECT_TRUE(shown.contains(c.message)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(db().path()))) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Invalid collection file!"));
    EXPECT_TRUE(mainRec.enabled);
    // The layer agrees with SQLite: no transaction left open.
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(db().handle()));

    // What the earlier import committed stays; of this run, at most the
    // profiles before the failing one (whole commits) are stored.
    const QStringList ids = storedIds();
    EXPECT_TRUE(ids.contains("Key_1") && ids.contains("Key_2"));
    int written = 0;  // profiles the run started before it stopped
    for (const QString& s : progressRec.steps)
      if (s.startsWith("Title ")) ++written;
    ASSERT_GT(written, 0);
    for (const QString& id : ids) {
      const int number = id.mid(4).toInt();
      if (number >= 100) {
        EXPECT_LT(number, 100 + written - 1) << id.toStdString() << " was stored after the failure";
      }
    }
    // Every stored profile is whole.
    EXPECT_EQ(n("SELECT COUNT(*) FROM Genres"), 2 * ids.size());
    // The next import works again.
    EXPECT_TRUE(import(writeCollection("again.xml", bigDvds(1, 3))));
    EXPECT_TRUE(storedIds().contains("Key_3"));
    for (const char* table : {"Genres", "Profiles"})
      db().execute(QString("DELETE FROM %1 WHERE ProfileID NOT IN ('Key_1', 'Key_2')").arg(table));
  }
}

TEST_F(ImportFaultTest, AnInvalidFileOnANearlyFullDiskChangesNothing) {
  BudgetScope lift;
  const QStringList before = storedIds();
  const QString titleBefore = q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'");
  // Many profiles, then the file breaks off in the middle of an element.
  QString text = bigDvds(1, 1) + bigDvds(200, 400);
  text.chop(40);
  const QString file = writeCollection("broken.xml", text);
  QByteArray bytes = readBytes(file);
  bytes.chop(QByteArray("</Collection>\r\n").size());
  writeBytes(file, bytes);
  DbFaults::setWriteBudget(400 * 1024);
  EXPECT_FALSE(import(file));
  DbFaults::setWriteBudget(-1);
  EXPECT_EQ(storedIds(), before);
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), titleBefore);
  EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(ImportTest, DeeplyNestedFilesAreRefusedWithTheLineNumber) {
  // A million levels below "DVD" on line 10; nothing of the file is stored.
  const QString deep = QString("<a>").repeated(1000000) + QString("</a>").repeated(1000000) + "\r\n";
  const QString file = writeCollection("deep.xml", Dvd3("1", "Deep", "<Notes>\r\n" + deep + "</Notes>\r\n"));
  EXPECT_FALSE(import(file));
  ASSERT_FALSE(prompts.asked.empty());
  const QString shown = prompts.asked.back().text;
  EXPECT_TRUE(shown.contains("Invalid collection file!")) << shown.left(300).toStdString();
  EXPECT_TRUE(shown.contains("nested more than 256 levels")) << shown.left(300).toStdString();
  EXPECT_TRUE(shown.contains("Line 10")) << shown.left(300).toStdString();
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 0);

  // 256 levels below "DVD" are still read.
  const QString ok = QString("<a>").repeated(255) + "x" + QString("</a>").repeated(255);
  EXPECT_TRUE(import(writeCollection("ok.xml", Dvd3("2", "Fine", "<Notes>" + ok + "</Notes>\r\n"))));
  EXPECT_EQ(q("SELECT Notes FROM Profiles WHERE ProfileID = 'Key_2'"), "x");
}

TEST_F(ImportTest, NumbersOutOfRangeStoreTheFieldsDefault) {
  const char* const values[] = {"1e300", "99999999999", "-99999999999", "inf", "nan", "-inf"};
  QString dvds;
  int i = 0;
  for (const char* v : values) {
    const QString t = QString::fromLatin1(v);
    ++i;
    dvds += Dvd3(QString::number(i), QString("T%1").arg(i),
                 "<ProductionYear>" + t + "</ProductionYear><RunningTime>" + t + "</RunningTime><CountAs>" + t +
                     "</CountAs><WishPriority>" + t + "</WishPriority>\r\n<Review Film=\"" + t + "\" Video=\"2\" Audio=\"3\" Extras=\"4\"/>\r\n");
  }
  // In range: kept, a fraction cut.
  dvds += Dvd3("99", "Fine", "<ProductionYear>1984.7</ProductionYear><RunningTime>2147483647</RunningTime>\r\n");
  ASSERT_TRUE(import(writeCollection("numbers.xml", dvds)));
  for (int k = 1; k <= i; ++k) {
    SCOPED_TRACE(values[k - 1]);
    const QString id = QString("Key_%1").arg(k);
    EXPECT_EQ(n("SELECT ProdYear FROM Profiles WHERE ProfileID = ?", {id}), 0);
    EXPECT_EQ(n("SELECT Runtime FROM Profiles WHERE ProfileID = ?", {id}), 0);
    EXPECT_EQ(n("SELECT CountAs FROM Profiles WHERE ProfileID = ?", {id}), 1);
    EXPECT_EQ(n("SELECT WishListPriority FROM Profiles WHERE ProfileID = ?", {id}), 0);
  }
  EXPECT_EQ(n("SELECT ProdYear FROM Profiles WHERE ProfileID = 'Key_99'"), 1984);
  EXPECT_EQ(n("SELECT Runtime FROM Profiles WHERE ProfileID = 'Key_99'"), 2147483647);
  EXPECT_TRUE(user.readTrace().contains("\"1e300\"")) << "an out-of-range value is traced";
}

TEST_F(ImportTest, WithoutAnybodyToAnswerA2xFileOver3xDataChangesNothing) {
  ASSERT_TRUE(import(writeCollection("three.xml", Dvd3("1", "Three"))));
  ASSERT_EQ(ReadDbInfo("Profiler3", ""), "True");
  prompts.asked.clear();
  // No scripted answer: the question gets its default, as on a screen nobody uses.
  EXPECT_FALSE(import(writeCollection("two.xml", Dvd2("5", "Two"))));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.contains("Continue regardless?"));
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 1);
  EXPECT_EQ(ReadDbInfo("Profiler3", ""), "True");
  EXPECT_TRUE(IsProfiler3Database);
}

TEST_F(ImportTest, TheSameIdTwiceInOneFileTheLaterReplacesTheEarlierAndTheTreeSaysSo) {
  ASSERT_TRUE(import(writeCollection("twice.xml", Dvd3("7", "Earlier", "<ProductionYear>1990</ProductionYear>\r\n") +
                                                      Dvd3("8", "Other") +
                                                      Dvd3("7", "Later", "<ProductionYear>2001</ProductionYear>\r\n"))));
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 2);
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_7'"), "Later");
  EXPECT_EQ(n("SELECT ProdYear FROM Profiles WHERE ProfileID = 'Key_7'"), 2001);
  EXPECT_EQ(progressRec.subSteps.filter("more than once").size(), 1) << progressRec.subSteps.join('|').toStdString();
}

namespace {
// Lets events through (as the real window does), and sends the program a
// SIGTERM while the third profile is written.
class SignallingProgress : public RecordingProgress {
 public:
  int profiles = 0;
  void AddInfo(const QString& text, const QString& key) override {
    RecordingProgress::AddInfo(text, key);
    if (!key.isEmpty() && ++profiles == 3) std::raise(SIGTERM);
  }
  void Pump() override { QCoreApplication::processEvents(); }
};
}  // namespace

TEST_F(ImportTest, ASignalStopsTheImportAtAProfileBoundaryAndKeepsWhatItWrote) {
  InstallTerminationSignalHandlers();
  SignallingProgress signalling;
  setProgress(&signalling);
  QString dvds;
  for (int i = 1; i <= 20; ++i) dvds += Dvd3(QString::number(i), QString("T%1").arg(i));
  EXPECT_FALSE(import(writeCollection("many.xml", dvds)));
  EXPECT_EQ(TerminationSignal, SIGTERM);
  EXPECT_TRUE(ProgressAborted);
  // The profile being written when the signal came is finished and committed.
  const qlonglong stored = n("SELECT COUNT(*) FROM Profiles");
  EXPECT_GE(stored, 3);
  EXPECT_LT(stored, 20);
  EXPECT_EQ(db().transactionDepth(), 0);
  EXPECT_TRUE(mainRec.enabled);
  EXPECT_EQ(ReadDbInfo("Profiler3", "unset"), "unset");  // written only after a finished import
  setProgress(&progressRec);
  // The signal is handled: later imports of this run go on. Its request to
  // leave the main loop is dropped too, or every later wait for 7-Zip would
  // return before 7-Zip ends.
  TerminationSignal = 0;
  ProgressAborted = false;
  ForgetQuitRequest();
}
