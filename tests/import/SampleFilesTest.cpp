// The DVD Profiler sample files, imported through a command file as a user's
// batch run would, against what each file says. Skipped where the samples are
// not at hand (as in CI): TRV_SAMPLES_DIR names their folder, else the
// "shared/samples" folder beside the source tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include "commands/CommandFile.h"
#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "import/ImportExport.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

namespace {

QString samplesFolder() {
  const QString env = qEnvironmentVariable("TRV_SAMPLES_DIR");
  const QString folder = env.isEmpty() ? sourcePath(QStringLiteral("../shared/samples")) : env;
  return QDir(folder).absoluteFilePath(QStringLiteral("dvdprofiler"));
}

struct SampleProfile {
  QString id, title;
  int cast = 0, crew = 0;  // entries of "Actors" and "Credits", dividers included
  QStringList lastNames;   // of the actors (the credited name where one is given)
};

// The file's own account of its profiles; empty when its root is not "Collection".
std::vector<SampleProfile> readSample(const QString& path, QString* root) {
  std::vector<SampleProfile> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  QXmlStreamReader xml(&f);
  int depth = 0;
  SampleProfile* current = nullptr;
  QString list;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      const QString name = xml.name().toString();
      if (depth == 1) *root = name;
      if (*root != QLatin1String("Collection")) continue;
      if (depth == 2 && name == QLatin1String("DVD")) {
        out.emplace_back();
        current = &out.back();
      } else if (current && depth == 3 && (name == QLatin1String("ID") || name == QLatin1String("Title"))) {
        (name == QLatin1String("ID") ? current->id : current->title) = xml.readElementText();
        --depth;
      } else if (current && depth == 3) {
        list = name;
      } else if (current && depth == 4 && list == QLatin1String("Actors") &&
                 (name == QLatin1String("Actor") || name == QLatin1String("Divider"))) {
        ++current->cast;
        if (name == QLatin1String("Actor")) {
          // Stored as credited where the credit names the person otherwise.
          const QString credited = xml.attributes().value("CreditedAs").toString();
          current->lastNames << (credited.isEmpty() ? xml.attributes().value("LastName").toString() : credited);
        }
      } else if (current && depth == 4 && list == QLatin1String("Credits") &&
                 (name == QLatin1String("Credit") || name == QLatin1String("Divider"))) {
        ++current->crew;
      }
    } else if (xml.isEndElement()) {
      if (depth == 3) list.clear();
      --depth;
    }
  }
  EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
  return out;
}

}  // namespace

TEST(SampleFiles, EveryFileImportsThroughACommandFileAsItSays) {
  const QDir folder(samplesFolder());
  const QStringList files = folder.entryList({"*.xml"}, QDir::Files, QDir::Name);
  if (!folder.exists() || files.isEmpty()) GTEST_SKIP() << "no sample files at " << folder.path().toStdString();
  TempUserData user;
  ScriptedPrompts answers;  // every question answered with its default
  ScriptedPrompts::Scope scope(answers);
  CurrentDatabase = Database::create(user.file("samples.mdb"));
  CreateSchema(*CurrentDatabase);
  LoadCrewMapping();
  IsProfiler3Database = false;
  RegisterCommand(QStringLiteral("importprofilerdatabase"), ImportProfilerDataCommand);
  Database& db = *CurrentDatabase;
  int collections = 0;
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    const QString path = folder.absoluteFilePath(name);
    const qlonglong before = db.scalar("SELECT COUNT(*) FROM Profiles", {}, 0).toLongLong();
    const QString commands = user.file("import.txt");
    writeBytes(commands, ("importprofilerdatabase " + path + "\r\n").toUtf8());
    ASSERT_TRUE(RunCommandFile(commands));
    QString root;
    const std::vector<SampleProfile> profiles = readSample(path, &root);
    if (root != QLatin1String("Collection")) {
      // A single profile or a cast or crew list is no collection file: refused, nothing written.
      EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Profiles", {}, 0).toLongLong(), before);
      continue;
    }
    ++collections;
    ASSERT_FALSE(profiles.empty());
    for (const SampleProfile& p : profiles) {
      SCOPED_TRACE(p.id.toStdString());
      const QString key = "Key_" + p.id;
      EXPECT_EQ(db.scalar("SELECT Title FROM Profiles WHERE ProfileID = ?", {key}).toString(), p.title);
      EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM CastCrew WHERE ProfileID = ? AND IsCast = 1", {key}, 0).toInt(), p.cast);
      EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM CastCrew WHERE ProfileID = ? AND IsCast = 0", {key}, 0).toInt(), p.crew);
      for (const QString& last : p.lastNames)
        EXPECT_TRUE(db.scalar("SELECT 1 FROM CastCrew WHERE ProfileID = ? AND IsCast = 1 AND instr(Name, ?) > 0",
                              {key, last})
                        .isValid())
            << last.toStdString();
    }
  }
  EXPECT_GE(collections, 1);
  RegisterCommand(QStringLiteral("importprofilerdatabase"), {});
  CurrentDatabase.reset();
}
