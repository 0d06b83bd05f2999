// Failures of the exports said as they are: a full disk by name, and a failed
// export line of a command file reported as failed, once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "ExportFixture.h"
#include "database/CrewMapping.h"
#include "export/ExportRun.h"
#include "export/Profiler2Export.h"
#include "export/Profiler3Export.h"
#include "export/StoreItExport.h"

namespace {

struct ExportFailures : ExportTest {
  void SetUp() override {
    ExportTest::SetUp();
    LoadCrewMapping();
  }
};

// A volume of a few kilobytes (a tmpfs; tests run as root): unmounted with the object.
struct TinyVolume {
  QTemporaryDir dir;
  bool mounted = false;
  TinyVolume() {
    mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4k", "tmpfs", dir.path()}) == 0;
  }
  ~TinyVolume() {
    if (mounted) QProcess::execute("umount", {dir.path()});
  }
};

}  // namespace

TEST_F(ExportFailures, AFullDiskIsSaidByName) {
  TinyVolume volume;
  if (!volume.mounted) GTEST_SKIP() << "cannot mount a small tmpfs here";
  struct Case { const char* name; std::function<bool(const QString&)> run; };
  const Case cases[] = {
      {"3x.xml", [](const QString& f) { return ExportProfiler3Database(f, "All"); }},
      {"2x.xml", [](const QString& f) { return ExportProfilerDatabase(f, "All"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const QString target = volume.dir.path() + "/" + k.name;
    prompts.asked.clear();
    EXPECT_FALSE(k.run(target));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "The file cannot be written: " + target + "\r\nThe disk is full.");
    EXPECT_FALSE(QFileInfo::exists(target));
  }
}

TEST_F(ExportFailures, AFailedExportLineReportsOnceWithWhatTheExportSaid) {
  const QString target = user.file("missing/Collection.xml");
  QString error;
  EXPECT_FALSE(RunExportLine([&] { return ExportProfiler3Database(target, "All"); }, error));
  EXPECT_TRUE(error.startsWith("The file cannot be written: " + target)) << error.toStdString();
  EXPECT_TRUE(prompts.asked.empty());  // the command file shows it, with the line
  // Stopped by the user: not done either.
  progress.abortAt = 2;
  error.clear();
  EXPECT_FALSE(RunExportLine([&] { return ExportProfiler3Database(user.file("Collection.xml"), "All"); }, error));
  EXPECT_EQ(error, "The export was stopped; no file was written.\r\nNo file was made: " + user.file("Collection.xml"));
  progress.abortAt = 0;
  ProgressAborted = false;
  error.clear();
  EXPECT_TRUE(RunExportLine([&] { return ExportStoreIt(user.file("StoreIt.txt")); }, error));
  EXPECT_TRUE(error.isEmpty());
  // Outside a command file the user is told.
  EXPECT_FALSE(ExportProfiler3Database(target, "All"));
  EXPECT_EQ(prompts.asked.size(), 1u);
}
