// The writers of files a user names, beside the collection exports, aimed at
// the open collection by its path, a link and a hard link: side files, the
// TV series file, the database dump, a chosen profiles' file, the query
// window's Save Result and its print to a PDF file. Each says so once and
// writes nothing; the collection keeps its bytes and its use, and the same
// writer then writes a file of the user's.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <functional>

#include "browser/SQLQueryWork.h"
#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "exchange/AliasFiles.h"
#include "exchange/AwardFiles.h"
#include "exchange/DatabaseDump.h"
#include "exchange/SideFiles.h"
#include "export/ExportFixture.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/TVDataRun.h"
#include "tvdata/TVSeriesFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

const QString kRefusal = "This is a file of the open collection (its database, journal or lock file); it is not written:";

struct WritersOntoCollection : ::testing::Test {
  TempUserData user{0};
  RecordingProgress progress;
  ExportWindow window;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  std::unique_ptr<Database> old;

  QString films() const { return user.file("films.mdb"); }
  void SetUp() override {
    old = std::move(CurrentDatabase);
    ASSERT_TRUE(CreateDatabase(films()));
    for (const char* sql :
         {"INSERT INTO Profiles (ProfileID, Title, Medium) VALUES ('Key_1', 'Alien', 'DVD')",
          "INSERT INTO Awards (Award, Year, Category, MovieTitle, Won) VALUES ('Oscar', 1980, 'Effects', 'Alien', 1)",
          "INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('All', 'SELECT * FROM Profiles')",
          "INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'Shelf', 'A3')",
          "INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Inn', 'Inn')",
          "INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES ('E1', 'S1', '1', '1', "
          "'Pilot')"})
      CurrentDatabase->executeChecked(QString::fromLatin1(sql));
  }
  void TearDown() override {
    CloseCurrentDatabase();
    CurrentDatabase = std::move(old);
  }
};

}  // namespace

TEST_F(WritersOntoCollection, EachSaysSoOnceAndWritesNothing) {
  // A writer: the suffix its file needs, and the write (false with what it
  // said in *said when it says it to the caller, else it asks prompts()).
  const struct {
    const char* name;
    const char* suffix;
    std::function<bool(const QString& file, QString* said)> write;
  } writers[] = {
      {"award file", ".xml", [](const QString& f, QString* e) { return ExportAward("Oscar", f, e); }},
      {"alias file", ".xml", [](const QString& f, QString* e) { return ExportAliasToFile(f, e); }},
      {"saved queries", ".xml", [](const QString& f, QString* e) { return ExportSQLToFile(f, e); }},
      {"translation", ".txt", [](const QString& f, QString* e) { return ExportStringsToFile(f, e); }},
      {"additional infos", ".xml", [](const QString& f, QString* e) { return ExportAdditionalInfos(f, QString(), e); }},
      {"IMDb links", ".txt", [](const QString& f, QString* e) { return ExportIMDbLinks(f, e); }},
      {"TV series file", ".xml", [](const QString& f, QString* e) { return ExportTVSeries(f, false, {"S1"}, e); }},
      {"database dump", ".xml",
       [](const QString& f, QString*) {
         ExportTablesToChosenFile(f);  // it says how it went itself
         return false;
       }},
      {"chosen profiles' file", ".xml",
       [](const QString& f, QString*) { return ExportSingleProfiles(f, {"Key_1"}, TVDataMode::ExportTrovalan); }},
      {"Save Result", ".txt",
       [](const QString& f, QString* e) {
         return SaveResultFile(f, {"Title"}, [](const std::function<void(const QStringList&)>& row) { row({"Alien"}); },
                               "|", e);
       }},
      {"print to a PDF file", ".pdf", [](const QString& f, QString* e) { return PrintPlainText("Alien", f, e); }},
  };
  for (const auto& w : writers) {
    const QString suffix = QString::fromLatin1(w.suffix);
    const QString link = user.file("link" + suffix), hard = user.file("hard" + suffix);
    ASSERT_TRUE(QFile::link(films(), link));
    ASSERT_EQ(::link(QFile::encodeName(films()).constData(), QFile::encodeName(hard).constData()), 0);
    QStringList targets = {link, hard};
    // A printer is chosen by name; only a ".pdf" name is a file.
    if (suffix != ".pdf") targets.prepend(films());
    for (const QString& target : targets) {
      SCOPED_TRACE(std::string(w.name) + " onto " + QFileInfo(target).fileName().toStdString());
      const QByteArray before = readBytes(films());
      prompts.asked.clear();
      QString said;
      EXPECT_FALSE(w.write(target, &said));
      QStringList told;
      if (!said.isEmpty()) told << said;
      for (const PromptRequest& r : prompts.asked) told << r.text;
      ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
      EXPECT_TRUE(told.front().contains(kRefusal)) << told.front().toStdString();
      EXPECT_TRUE(readBytes(films()) == before) << "the collection file changed";
      EXPECT_TRUE(QFileInfo(link).isSymLink());
      EXPECT_EQ(inodeOf(hard), inodeOf(films()));
      EXPECT_EQ(CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toInt(), 1);
      CurrentDatabase->executeChecked("UPDATE Profiles SET Title = 'Alien' WHERE ProfileID = 'Key_1'");
    }
    // The same writer then writes a file of the user's.
    prompts.asked.clear();
    QString said;
    const QString own = user.file(QString::fromLatin1("own ") + w.name + suffix);
    w.write(own, &said);
    EXPECT_TRUE(QFileInfo(own).isFile()) << w.name << ": " << said.toStdString();
    QFile::remove(link);
    QFile::remove(hard);
  }
}
