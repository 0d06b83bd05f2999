// Whole-collection exports rendered on worker threads: the file is the one
// the single-threaded run writes, byte for byte, at every split of the
// profiles into runs; a stop, an error and an open transaction behave as in
// the single-threaded run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ExportFixture.h"
#include "database/CrewMapping.h"
#include "export/ParallelExport.h"
#include "export/Profiler2Export.h"
#include "export/Profiler3Export.h"

namespace {

struct ParallelExport : ExportTest {
  void SetUp() override {
    ExportTest::SetUp();
    LoadCrewMapping();
    AwardsInProfilerExport = true;
    AdditionalInfosInProfilerExport = true;
    // More profiles than the six, so that runs of several profiles meet.
    for (int i = 10; i < 24; ++i) {
      const QString id = QStringLiteral("Key_%1").arg(i);
      c.profile(id, QStringLiteral("Title %1").arg(i), i % 2 ? "DVD" : "Blu-ray Disc");
      c.exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, BirthYear, IsUncredited, IsVoice, IsCast,"
             " IsCreditOnly) VALUES (?, 'Ann Actor', 'Self', 1, 1950, 0, 0, 1, 0)",
             {id});
      c.exec("INSERT INTO Genres (ProfileID, Genre) VALUES (?, 'Drama')", {id});
      // An overdue loan asks the database on its own (the worker's connection).
      c.exec("INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES (?, 'Ann', '2001-01-01 00:00:00')", {id});
    }
    // The workers read the file: the collection is moved to one.
    const QString file = user.file("Collection.db");
    c.exec("VACUUM INTO ?", {file});
    CurrentDatabase = Database::open(file);
  }
  void TearDown() override {
    ExportWorkersOverride = 0;
    ExportChunkOverride = 0;
    AwardsInProfilerExport = false;
    AdditionalInfosInProfilerExport = false;
  }
  // The file without its time stamp line.
  static QByteArray stable(const QString& path) {
    QByteArray out;
    for (const QByteArray& line : readBytes(path).split('\n'))
      if (!line.contains("Exported:")) out += line + '\n';
    return out;
  }
  using Export = bool (*)(const QString&, const QString&);
  static constexpr std::pair<const char*, Export> kExports[] = {{"3.x", &ExportProfiler3Database},
                                                                {"2.x", &ExportProfilerDatabase}};
};

TEST_F(ParallelExport, WritesTheSameBytesAtEverySplit) {
  for (const auto& [name, run] : kExports) {
    SCOPED_TRACE(name);
    ASSERT_EQ(ExportWorkerCount(*CurrentDatabase, 20), 0);  // a small collection stays on one thread
    const QString single = user.file("single.xml");
    progress.steps.clear();
    ASSERT_TRUE(run(single, "All"));
    const QByteArray expected = stable(single);
    const QStringList steps = progress.steps;
    ASSERT_EQ(expected.count("<DVD>"), expected.count("</DVD>"));
    for (const auto& [workers, chunk] : {std::pair{1, 1}, {3, 1}, {2, 2}, {4, 5}, {3, 64}}) {
      SCOPED_TRACE(testing::Message() << workers << " workers, runs of " << chunk);
      ExportWorkersOverride = workers;
      ExportChunkOverride = chunk;
      const QString parallel = user.file("parallel.xml");
      progress.steps.clear();
      ASSERT_TRUE(run(parallel, "All"));
      EXPECT_EQ(stable(parallel).toStdString(), expected.toStdString());
      EXPECT_EQ(progress.value, 20);
      EXPECT_EQ(progress.steps, steps);  // each title named as it is written
    }
    ExportWorkersOverride = 0;
    ExportChunkOverride = 0;
  }
}

TEST_F(ParallelExport, AStopOnWorkersKeepsTheEarlierFile) {
  ExportWorkersOverride = 3;
  ExportChunkOverride = 4;
  for (const auto& [name, run] : kExports) {
    SCOPED_TRACE(name);
    progress.abortAt = 7;
    const QString file = user.file(QStringLiteral("stopped%1.xml").arg(name));
    ASSERT_TRUE(writeBytes(file, "the export of last week"));
    EXPECT_FALSE(run(file, "All"));
    ProgressAborted = false;
    progress.abortAt = 0;
    EXPECT_EQ(readBytes(file), "the export of last week");
    // No file of the run stays beside it.
    EXPECT_EQ(QDir(user.path()).entryList({QFileInfo(file).fileName() + "*"}, QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(file).fileName()});
  }
}

TEST_F(ParallelExport, AWorkersErrorReachesTheExportAndKeepsTheOldFile) {
  ExportWorkersOverride = 2;
  ExportChunkOverride = 3;
  const QString file = user.file("kept.xml");
  const auto keepOld = [&] {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  };
  // A profile fails on a worker (the 2.x export renders every profile
  // there), then no worker can open the database: its file is gone, the
  // program's own connection still reads it (the 3.x export writes its
  // first profile on its own thread).
  CurrentDatabase->executeChecked("ALTER TABLE Tags RENAME TO Tags2");
  for (const auto& [name, run] : kExports) {
    SCOPED_TRACE(name);
    keepOld();
    EXPECT_THROW(run(file, "All"), DbError);
    EXPECT_EQ(readBytes(file), "old");
  }
  CurrentDatabase->executeChecked("ALTER TABLE Tags2 RENAME TO Tags");
  ASSERT_TRUE(QFile::remove(CurrentDatabase->path()));
  for (const auto& [name, run] : kExports) {
    SCOPED_TRACE(name);
    keepOld();
    EXPECT_THROW(run(file, "All"), DbError);
    EXPECT_EQ(readBytes(file), "old");
  }
}

TEST_F(ParallelExport, StaysOnOneThreadWhereOtherConnectionsCannotSeeTheRows) {
  ExportWorkersOverride = 3;
  EXPECT_EQ(ExportWorkerCount(*CurrentDatabase, 10000), 3);
  CurrentDatabase->execute("BEGIN");
  EXPECT_EQ(ExportWorkerCount(*CurrentDatabase, 10000), 0);
  CurrentDatabase->execute("ROLLBACK");
  EXPECT_EQ(ExportWorkerCount(*Database::openMemory(), 10000), 0);
}

}  // namespace
