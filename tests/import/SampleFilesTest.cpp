// The DVD Profiler sample files, imported through a command file as a user's
// batch run would, against what each file says, and the titles of a sample
// with namespaces declared on its root. Skipped where the samples are
// not at hand (as in CI): TRV_SAMPLES_DIR names their folder, else the
// "shared/samples" folder beside the source tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "ImportFixture.h"
#include "commands/CommandFile.h"
#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "exchange/DumpFixture.h"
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

// The sample's titles (the "DVD" children of its root), each once per copy
// with the copy's number before its ID, between the sample's own head and
// tail; with declared on the root and each title changed by change. The text
// is handled byte for byte (the samples are windows-1252).
QByteArray titlesCopied(const QByteArray& sample, int copies, const QString& declared,
                        const std::function<QString(QString)>& change) {
  const QString text = QString::fromLatin1(sample);
  static const QRegularExpression title("\\n  <DVD>.*?\\n  </DVD>", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression id("<ID>");
  QString titles;
  qsizetype start = -1, end = -1;
  for (int copy = 1; copy <= copies; ++copy) {
    for (auto it = title.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      if (start < 0) start = m.capturedStart();
      end = m.capturedEnd();
      QString t = m.captured();
      t.replace(t.indexOf(id), 4, "<ID>" + QString::number(copy));
      titles += change(t);
    }
  }
  QString out = text.left(start) + titles + text.mid(end);
  out.replace("<Collection>", "<Collection" + declared + ">");
  return out.toLatin1();
}

}  // namespace

// Files other tools write declare the namespaces they use on the root
// ("xsi:nil" on an empty field, "xsi:type" on a field, attributes of their
// own): each title is read within them, and a namespaced attribute the format
// does not know is passed over as any unknown attribute is. The collection is
// the one the plain file gives, also when the file's titles are stored
// already (and are read again from their text), and the one the same file
// gives with the declarations on each title. A file whose elements are named
// with a prefix, or in a default namespace, updates its stored titles as the
// plain file does.
TEST_F(ImportTest, TitlesOfASampleUsingNamespacesTheRootDeclaresImportAsThePlainFile) {
  const QString path = QDir(samplesFolder()).absoluteFilePath("pellcorp-opendb_DVDProfilerCollection.xml");
  if (!QFile::exists(path)) GTEST_SKIP() << "no sample file at " << path.toStdString();
  const QByteArray sample = readBytes(path);
  const QString declarations = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:x=\"urn:example:extra\"";
  const auto usingThem = [](const QString& declared) {
    return [declared](QString t) {
      t.replace("<OriginalTitle/>", "<OriginalTitle xsi:nil=\"true\"/>");
      t.replace("<Overview>", "<Overview xsi:type=\"xsd:string\">");
      t.replace("<Actor ", "<Actor x:seen=\"1\" ");
      return t.replace("\n  <DVD>", "\n  <DVD" + declared + " x:source=\"sample\">");
    };
  };
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    writeBytes(user.file(name), bytes);
    return user.file(name);
  };
  const QString plain = write("plain.xml", titlesCopied(sample, 8, "", [](QString t) { return t; }));
  const QString onRoot = write("root.xml", titlesCopied(sample, 8, declarations, usingThem("")));
  const QString onTitles = write("titles.xml", titlesCopied(sample, 8, "", usingThem(declarations)));
  ASSERT_GT(readBytes(onRoot).count("xsi:nil=\"true\""), 0);

  const auto expected = ImportedCollection(user.file("plain.mdb"), {plain});
  EXPECT_EQ(expected->scalar("SELECT COUNT(*) FROM Profiles", {}, 0).toLongLong(), 32);
  const struct {
    const char* what;
    QStringList files;
  } runs[] = {
      {"declared on the root", {onRoot}},
      {"declared on each title", {onTitles}},
      {"declared on the root, over the plain file's titles", {plain, onRoot}},
  };
  int n = 0;
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    const auto got = ImportedCollection(user.file(QString("run%1.mdb").arg(++n)), run.files);
    EXPECT_EQ(compareDatabases(*expected, *got), "");
  }

  // In every form of naming its elements, the file imported, then again with
  // one title changed, then once more: the changed title is written, every
  // other one skipped as unchanged, and the collection is the one the plain
  // files give.
  int title = 0;
  const QString changed = QString::fromLatin1(titlesCopied(sample, 8, "", [&title](QString t) {
    if (++title == 6) t.replace(t.indexOf("</Title>"), 8, " (changed)</Title>");
    return t;
  }));
  const auto changedExpected =
      ImportedCollection(user.file("changed.mdb"), {plain, write("changed.xml", changed.toLatin1())});
  const QString changedKey =
      changedExpected->scalar("SELECT ProfileID FROM Profiles WHERE Title LIKE '% (changed)'").toString();
  ASSERT_FALSE(changedKey.isEmpty());
  for (const NamespaceForm& form : NamespaceForms()) {
    SCOPED_TRACE(form.what);
    const QString before = write("form.xml", form.make(QString::fromLatin1(readBytes(plain))).toLatin1());
    const QString after = write("form-changed.xml", form.make(changed).toLatin1());
    progressRec.keys.clear();
    const auto got = ImportedCollection(user.file(QString("run%1.mdb").arg(++n)), {before, after, after});
    EXPECT_EQ(compareDatabases(*changedExpected, *got), "");
    EXPECT_EQ(progressRec.keys.size(), 33) << progressRec.keys.join(' ').toStdString();
    EXPECT_EQ(progressRec.keys.mid(32), QStringList{changedKey});
  }
  const QString steps = progressRec.steps.join('\n');
  EXPECT_FALSE(steps.contains("Not imported") || steps.contains("could not be imported")) << steps.toStdString();
}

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
