// The program's own collection file: the document, the profile element, the
// two drivers, packing, abort and failures.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include "ExportFixture.h"
#include "core/Files.h"
#include "export/ExportRun.h"
#include "export/TrovalanCollection.h"

namespace {

struct TrovalanExport : ExportTest {
  // The "Profile" element of one profile, written on its own.
  QDomElement profile(const QString& id) {
    // The writer takes the current record, so the query must stand on a row. The check below is
    // EXPECT because gtest's ASSERT macros return without a value and do not compile in a function
    // that returns one.
    Recordset rs = c.db().openRecordset("SELECT * FROM Profiles WHERE ProfileID = ?", {id});
    EXPECT_FALSE(rs.eof()) << id.toStdString();
    QByteArray bytes;
    {
      // The buffer writes straight into bytes, so bytes is declared outside the block and outlives
      // it. The block ends the writer and the buffer before the result is parsed.
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QXmlStreamWriter w(&buffer);
      ExportSingleTrovalanCollection(w, rs, false);
    }
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(bytes)) << bytes.toStdString();
    // The returned element is only a handle into the document's tree. The stored copy shares that
    // tree and keeps it alive after this function returns.
    docs_.push_back(doc);
    return doc.documentElement();
  }
  static QString text(const QDomElement& e, const QString& path) {
    QDomElement x = e;
    for (const QString& part : path.split('/')) x = x.firstChildElement(part);
    return x.isNull() ? QString("<none>") : x.text();
  }
  static QStringList texts(const QDomElement& parent, const QString& childPath) {
    QStringList out;
    const QStringList parts = childPath.split('/');
    for (QDomElement e = parent.firstChildElement(parts[0]); !e.isNull(); e = e.nextSiblingElement(parts[0])) {
      QDomElement x = e;
      // With a path of one part, such as "Region", this loop does not run and the text is that of
      // the sibling itself.
      for (int i = 1; i < parts.size(); ++i) x = x.firstChildElement(parts[i]);
      out << (x.isNull() ? QString("<none>") : x.text());
    }
    return out;
  }
  // Lists direct child elements in document order, so a comparison checks which fields are written
  // and also their order.
  static QStringList childNames(const QDomElement& e) {
    QStringList out;
    for (QDomElement x = e.firstChildElement(); !x.isNull(); x = x.nextSiblingElement()) out << x.tagName();
    return out;
  }
  // The file with the "Exported:" line and the version made constant.
  static QByteArray normalised(QByteArray bytes) {
    bytes.replace(AppVersion.toUtf8(), "@VERSION@");
    QString s = QString::fromUtf8(bytes);
    // [^\n]* holds the match to one line, so nothing after the header comment can be swallowed.
    // Without this step the golden file would differ at every run.
    s.replace(QRegularExpression("<!-- Exported: [^\n]* -->"), "<!-- Exported: @NOW@ -->");
    return s.toUtf8();
  }

  // Tests hold elements of several profiles at once, so every document is kept until the test
  // object goes. Growth of the vector does no harm, since copies of a QDomDocument share one tree.
  std::vector<QDomDocument> docs_;
};

}  // namespace

TEST_F(TrovalanExport, GoldenFile) {
  const QString file = user.file("Collection.xml");
  ASSERT_TRUE(ExportTrovalanCollection(file));
  const QByteArray written = normalised(readBytes(file));
  const QString golden = fixturePath("export/TrovalanCollection.xml");
  // With the variable set, the golden file is rewritten from this run first, so the comparison
  // below then holds by itself. The header check after it still tests the output. The stored text
  // is the normalised one, with the version and time replaced.
  if (qEnvironmentVariableIsSet("TRV_UPDATE_GOLDEN")) writeBytes(golden, written);
  EXPECT_EQ(written.toStdString(), readBytes(golden).toStdString());
  EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!-- Trovalan Version @VERSION@ Collection Export -->\n"
                                 "<!-- Exported: @NOW@ -->\n<TRVCollection>"));

  EXPECT_EQ(progress.max, 6);
  EXPECT_EQ(progress.label, "Profile 6 of 6");
  // One step per profile, in the order of the export, then the closing one. The title is shown as
  // it is stored, without XML escapes.
  EXPECT_EQ(progress.steps, QStringList({"Alien <Director's Cut>", "Blue", "Zero", "Shows", "Box", "?", "Finished!"}));
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));
}

TEST_F(TrovalanExport, BothDriversWriteTheSameProfile) {
  const QString file = user.file("Collection.xml");
  const QString folder = user.file("each/");
  QDir().mkpath(folder);
  // A file that belongs to no profile, to show that the driver does not empty the folder.
  writeBytes(folder + "stale.xml", "x");
  ASSERT_TRUE(ExportTrovalanCollection(file));
  ASSERT_TRUE(ExportTrovalanCollectionFiles(folder));

  const QList<QStringList> all = ProfileOutlines(readBytes(file));
  ASSERT_EQ(all.size(), 6);
  // The names must stand in the order of the profiles in the collection file, since names[i] is
  // compared with all[i]. "Key_1" loses its prefix and gives 1.xml, while "TRV51234" is used
  // whole.
  const QStringList names = {"1.xml", "2.xml", "3.xml", "TRV51234.xml", "5.xml", "6.xml"};
  for (int i = 0; i < names.size(); ++i) {
    const QByteArray single = readBytes(folder + names[i]);
    EXPECT_EQ(XmlOutline(single), all[i]) << names[i].toStdString();
    EXPECT_TRUE(single.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Profile>")) << names[i].toStdString();
    EXPECT_FALSE(single.contains("<!--"));
  }
  EXPECT_EQ(readBytes(folder + "stale.xml"), "x");  // other files stay
  // Six profiles and stale.xml.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7);
}

TEST_F(TrovalanExport, RecordValues) {
  const QDomElement p1 = profile("Key_1");
  const QDomElement p3 = profile("Key_3");
  const QDomElement p2 = profile("Key_2");
  const QDomElement p6 = profile("Key_6");
  struct Case { QDomElement profile; const char* path; QString expected; };
  const Case cases[] = {
      {p1, "ProductionYear", "1979"},
      {p1, "ReleaseDate", "2001-05-21"},                       // midnight: the date alone
      {p1, "LastEdited", "2011-01-02T03:04:05.000Z"},          // with a time
      {p1, "ProfileTimestamp", "2010-12-07T20:15:00.000Z"},
      {p1, "Overview", "Line one\nLine two & more"},            // CR LF becomes LF
      {p1, "CollectionNumber", "12"},
      {p3, "ProductionYear", "<none>"},                         // 0 is left out
      {p3, "ReleaseDate", "<none>"},                            // 1899-12-30 is no date
      {p3, "CollectionNumber", "0"},                            // a text 0 stays
      {p3, "RunningTime", "<none>"},
      {p6, "Title", "?"},                                       // only currency symbols get the euro sign
      {p6, "Medium", "DVD"},                                    // a character XML cannot carry is left out
      {p1, "SRPInfo/SRPValue", "19.99"},
      {p1, "SRPInfo/CurrencySymbol", "\u20AC"},
      {p1, "SRPInfo/CurrencyName", "Euro"},
      {p1, "PurchaseInfo/Price", "0.00"},                       // a price of 0 is written
      {p1, "PurchaseInfo/CurrencySymbol", "$"},
      {p1, "PurchaseInfo/PurchaseDate", "2005-06-07"},
      {p1, "PurchaseInfo/PurchasePlace/RetailerName", "Shop & Co"},
      {p1, "PurchaseInfo/PurchasePlace/RetailerType", "Online"},
      {p1, "PurchaseInfo/PurchasePlace/RetailerWebsite", "http://shop.example/"},
      {p1, "LoanInfo/User", "Bob"},
      {p1, "LoanInfo/LoanedDue", "1899-12-30"},                 // always written
      {p6, "SRPInfo/SRPValue", "<none>"},                       // Null is left out
      {p6, "SRPInfo/CurrencyID", ""},                           // no currency: written empty
      {p6, "SRPInfo/CurrencySymbol", ""},
      {p6, "PurchaseInfo/Price", "5.50"},
      {p6, "PurchaseInfo/CurrencyName", ""},
      {p6, "PurchaseInfo/PurchasePlace/RetailerName", "<none>"},
      {p1, "VideoFormat/AspectRatio", "1.85"},
      {p1, "VideoFormat/PanAndScan", "False"},
      {p1, "VideoFormat/Anamorphic", "True"},
      {p1, "Review/Film", "9"},
      {p1, "Review/Video", "<none>"},                           // a profile's mark 0 is left out
  };
  for (const Case& k : cases) EXPECT_EQ(text(k.profile, k.path), k.expected) << k.path;

  // Regions: Blu-ray 1, 2 are A, B; Blu-ray 0 writes none; a DVD's 0 stays.
  EXPECT_EQ(texts(p2.firstChildElement("Regions"), "Region"), QStringList({"A", "B"}));
  // texts() gives an empty list both for a missing "Regions" and for one without children, so the
  // two are checked apart: the element must be there and hold nothing.
  EXPECT_FALSE(p3.firstChildElement("Regions").isNull());
  EXPECT_EQ(p3.firstChildElement("Regions").childNodes().size(), 0);
  EXPECT_EQ(texts(p1.firstChildElement("Regions"), "Region"), QStringList({"0", "2"}));

  EXPECT_EQ(texts(p1.firstChildElement("Discs"), "Disc/DiscNumber"), QStringList({"1", "2"}));
  EXPECT_EQ(childNames(p1.firstChildElement("Discs").firstChildElement("Disc")),
            QStringList({"DiscNumber", "Description", "DiscIDSideA", "LabelSideA", "DualSided", "DualLayered",
                         "DualLayeredSideB", "Flipper", "Location", "Slot"}));
  // The first track has an empty Language element, while the second has no Channels element at
  // all. Both cases have to stay distinct.
  EXPECT_EQ(texts(p1.firstChildElement("AudioFormats"), "AudioFormat/Language"), QStringList({"", "French"}));
  EXPECT_EQ(texts(p1.firstChildElement("AudioFormats"), "AudioFormat/Channels"), QStringList({"5.1", "<none>"}));
  EXPECT_EQ(texts(profile("Key_5").firstChildElement("BoxSet"), "ChildID"), QStringList({"Key_2", "Key_3"}));
  EXPECT_TRUE(p2.firstChildElement("BoxSet").isNull());  // a child lists nothing
  // A profile without tables has its record fields only.
  EXPECT_EQ(childNames(p2), QStringList({"ProfileID", "Medium", "Title", "ProductionYear", "Regions"}));
}

TEST_F(TrovalanExport, CreditsEventsAndAwards) {
  const QDomElement p = profile("Key_1");
  const QDomElement cast = p.firstChildElement("Cast");
  EXPECT_EQ(texts(cast, "CastMember/Name"),
            QStringList({"Season 1", "Sigourney Weaver", "Tom Skerritt", "<none>", "John Hurt"}));
  // "[DivGroup]" opens a group whose caption is the Name, here "Season 1", and "[DivEnd]" closes
  // it. Sigourney Weaver, inside the group, has no Role, but John Hurt, after the end mark, keeps
  // "Season 1" although it equals the caption. The rule therefore needs to know whether a group is
  // open.
  EXPECT_EQ(texts(cast, "CastMember/Role"), QStringList({"[DivGroup]", "<none>", "Captain", "[DivEnd]", "Season 1"}));
  EXPECT_EQ(texts(cast, "CastMember/BirthYear"), QStringList({"<none>", "1949", "<none>", "<none>", "1940"}));
  // The third entry is Tom Skerritt. He has no birth year, so that element is missing, while the
  // three flags are written.
  EXPECT_EQ(childNames(cast.firstChildElement().nextSiblingElement().nextSiblingElement()),
            QStringList({"Name", "Role", "IsUncredited", "IsVoice", "IsCreditOnly"}));
  // The crew keeps a role equal to its group's caption.
  EXPECT_EQ(texts(p.firstChildElement("Crew"), "CrewMember/Role"), QStringList({"[DivGroup]", "Writers"}));

  const QDomElement events = p.firstChildElement("Events");
  // Bob's first event is at midnight and comes first. The other two share 20:15, so the user
  // decides and Ann stands before Bob.
  EXPECT_EQ(texts(events, "Event/User"), QStringList({"Bob", "Ann", "Bob"}));  // time stamp, then user
  EXPECT_EQ(texts(events, "Event/TimeStamp"),
            QStringList({"2009-05-01", "2009-05-01T20:15:00.000Z", "2009-05-01T20:15:00.000Z"}));
  EXPECT_EQ(texts(events, "Event/EventType"), QStringList({"Borrowed", "", "Watched"}));
  EXPECT_EQ(texts(events, "Event/Comment"), QStringList({"First", "Again", "<none>"}));
  EXPECT_EQ(texts(p.firstChildElement("AdditionalInfos"), "Info/InfoType"), QStringList({"<none>", "URL"}));

  // The original title and the production year find two awards, not the late one.
  const QDomElement awards = p.firstChildElement("Awards");
  EXPECT_EQ(texts(awards, "Award/Category"), QStringList({"Art Direction", "Visual Effects"}));
  // The first award has no HasWon element, not one with "False" as VideoFormat/PanAndScan has.
  EXPECT_EQ(texts(awards, "Award/HasWon"), QStringList({"<none>", "True"}));
  EXPECT_EQ(texts(awards, "Award/Nominee"), QStringList({"<none>", "H. R. Giger, Carlo Rambaldi"}));
  EXPECT_EQ(texts(awards, "Award/Year"), QStringList({"1980", "1980"}));

  // Cuts the list at "Tags" to check only the order of the blocks from there to the end.
  EXPECT_EQ(childNames(p).mid(childNames(p).indexOf("Tags")),
            QStringList({"Tags", "Events", "AdditionalInfos", "MetaInfos", "Cast", "Crew", "Awards"}));
}

TEST_F(TrovalanExport, Episodes) {
  const QDomElement p = profile("TRV51234");
  const QDomElement episodes = p.firstChildElement("Episodes");
  // Series by sort title, then seasons as text ("10" before "2"); an episode
  // whose series is missing is not written.
  EXPECT_EQ(texts(episodes, "Episode/EpisodeID"), QStringList({"E3", "E2", "E1"}));
  EXPECT_EQ(texts(episodes, "Episode/SeriesID"), QStringList({"S2", "S1", "S1"}));
  EXPECT_EQ(texts(episodes, "Episode/Season"), QStringList({"1", "10", "2"}));
  EXPECT_EQ(texts(episodes, "Episode/Airdate"), QStringList({"2001-01-01T21:00:00.000Z", "<none>", "2004-09-22"}));
  EXPECT_EQ(texts(episodes, "Episode/SeriesOriginalSortTitle"), QStringList({"<none>", "Bravo Show", "Bravo Show"}));

  // E1 is the last episode in the order checked above; a change of the sort would move the checks
  // below to another episode.
  const QDomElement e1 = episodes.lastChildElement("Episode");
  EXPECT_EQ(childNames(e1), QStringList({"EpisodeID", "SeriesID", "SeriesTitle", "SeriesSortTitle",
                                         "SeriesOriginalTitle", "SeriesOriginalSortTitle", "Season", "EpisodeNumber",
                                         "Title", "Overview", "Runtime", "Rating", "RatingSystem", "Airdate", "Locks",
                                         "VideoFormat", "AudioFormats", "Review", "Tags", "Cast", "Crew"}));
  EXPECT_EQ(text(e1, "Overview"), "Over\nview");
  EXPECT_EQ(text(e1, "Review/Film"), "0");  // an episode's marks are always written
  EXPECT_EQ(text(e1, "VideoFormat/FullFrame"), "True");
  EXPECT_EQ(text(e1, "AudioFormats/AudioFormat/Language"), "<none>");
  EXPECT_EQ(childNames(e1.firstChildElement("Cast").firstChildElement()),
            QStringList({"Name", "Role", "BirthYear", "IsVoice", "IsRegular"}));
  EXPECT_EQ(text(e1, "Cast/CastMember/Role"), "Season 1");  // no group rule for episodes
  EXPECT_EQ(childNames(e1.firstChildElement("Crew").firstChildElement()), QStringList({"Name", "Role", "IsRegular"}));
}

TEST_F(TrovalanExport, FileNamesFromProfileIds) {
  c.profile("Key_123", "One two three", "DVD");
  c.profile("..", "Dots", "DVD");
  // No slash at the end here, unlike in the test of both drivers, so the driver must join folder
  // and file name itself.
  const QString folder = user.file("out");
  QDir().mkpath(folder);
  // A refused profile makes the result false but does not end the run: the other seven files are
  // written and the last step is still "Finished!".
  EXPECT_FALSE(ExportTrovalanCollectionFiles(folder));  // one profile was refused
  const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
  // Sorted as text, so "123.xml" stands between "1.xml" and "2.xml".
  EXPECT_EQ(files, QStringList({"1.xml", "123.xml", "2.xml", "3.xml", "5.xml", "6.xml", "TRV51234.xml"}));
  EXPECT_TRUE(progress.steps.contains("Skipped (no file name): .."));
  EXPECT_EQ(progress.steps.last(), "Finished!");
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));
}

TEST_F(TrovalanExport, PackedTarget) {
  if (SevenZipProgram().isEmpty()) GTEST_SKIP() << "7za is not installed";
  const QString plain = user.file("Plain.xml");
  ASSERT_TRUE(ExportTrovalanCollection(plain));
  // The second name has a capital Z: the ending must be recognised in either case, or plain XML
  // would be written under an archive's name.
  for (const char* name : {"Coll.7z", "Coll2.7Z"}) {
    const QString archive = user.file(name);
    // This text is no valid archive, so the packer could not add to it; the export has to put a
    // new file in its place.
    writeBytes(archive, "an old archive");  // replaced whole
    ASSERT_TRUE(ExportTrovalanCollection(archive)) << name;
    const QString unpacked = Extract7zToNewFolder(archive, user.file("unpacked/"));
    ASSERT_FALSE(unpacked.isEmpty());
    // The XML inside is named after the archive, so "Coll2.7Z" holds "Coll2.xml".
    const QString base = QFileInfo(archive).completeBaseName();
    EXPECT_EQ(QDir(unpacked).entryList(QDir::Files), QStringList({base + ".xml"}));
    // The two files come from separate runs and may carry different export times, so both are
    // normalised.
    EXPECT_EQ(normalised(readBytes(unpacked + base + ".xml")), normalised(readBytes(plain)));
    EXPECT_TRUE(QDir(TempDataFolder).entryList({"*.xml"}, QDir::Files).isEmpty());
  }
  EXPECT_TRUE(progress.steps.contains("Compressing XML file..."));
}

TEST_F(TrovalanExport, PackingFailureKeepsTheXml) {
  const QString fake = user.file("fail7z.sh");
  writeBytes(fake, "#!/bin/sh\nexit 2\n");
  QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  SevenZipProgramOverride = fake;
  const bool ok = ExportTrovalanCollection(user.file("Coll.7z"));
  // The override is global, so it is cleared before any check; a failed ASSERT would leave the
  // test early and pass the fake packer on to later tests.
  SevenZipProgramOverride.clear();
  EXPECT_FALSE(ok);
  // The XML stays beside the target, not in the temporary folder that goes at exit.
  EXPECT_TRUE(readBytes(user.file("Coll.xml")).contains("<Profile"));
  EXPECT_FALSE(QFileInfo::exists(TempDataFolder + "Coll.xml"));
  EXPECT_FALSE(QFileInfo::exists(user.file("Coll.7z")));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.endsWith(user.file("Coll.xml"))) << prompts.asked[0].text.toStdString();
  EXPECT_FALSE(progress.steps.contains("Finished!"));
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));
  // Once more: the kept file replaces none there.
  SevenZipProgramOverride = fake;
  // Coll.xml from the first run is still there, so the second is kept as "Coll (2).xml" and the
  // prompt names that file.
  EXPECT_FALSE(ExportTrovalanCollection(user.file("Coll.7z")));
  SevenZipProgramOverride.clear();
  EXPECT_TRUE(prompts.asked.back().text.endsWith(user.file("Coll (2).xml")));
  EXPECT_TRUE(QFileInfo::exists(user.file("Coll.xml")));
}

// A packed target in a folder that cannot be written fails at once, with the
// path, before any profile is written.
TEST_F(TrovalanExport, PackedTargetInAFolderThatCannotBeWrittenFailsAtOnce) {
  const QString target = user.file("missing/Coll.7z");
  EXPECT_FALSE(ExportTrovalanCollection(target));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.startsWith("The file cannot be written: " + target)) << prompts.asked[0].text.toStdString();
  // This differs from a plain XML target in a missing folder, where the window is still locked and
  // unlocked around the failure.
  EXPECT_TRUE(window.calls.isEmpty());  // no run was started
  EXPECT_TRUE(QDir(TempDataFolder).entryList({"*.xml"}).isEmpty());

  const QString readOnly = user.file("ro");
  QDir().mkpath(readOnly);
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
  // The unprivileged process must be able to pass through the parent folder; otherwise the test
  // could fail to reach "ro" for the wrong reason.
  QFile::setPermissions(user.path(), QFile::permissions(user.path()) | QFileDevice::ExeOther);
  // Root ignores the permission bits, so the check has to run without those rights. The function
  // gives 0 only if "ro" is refused with a reason and the temporary folder is accepted, which
  // shows that not every folder is refused.
  EXPECT_EQ(RunUnprivileged([&] {
              QString why;
              return !CanWriteInFolder(readOnly, &why) && !why.isEmpty() && CanWriteInFolder(QDir::tempPath()) ? 0 : 1;
            }),
            0);
}

TEST_F(TrovalanExport, ClosingTheProgressWindowStopsAfterTheProfile) {
  progress.abortAt = 3;
  const QString file = user.file("Collection.xml");
  EXPECT_FALSE(ExportTrovalanCollection(file));
  // No cut-off collection under the chosen name.
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(progress.closed);
  EXPECT_FALSE(progress.steps.contains("Finished!"));
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));

  // The files driver keeps the files written so far, each whole.
  ProgressAborted = false;
  const QString folder = user.file("each");
  QDir().mkpath(folder);
  // abortAt is still 3, so this run also stops after the third profile. The abort flag had to be
  // reset first, because it stays set from the run before.
  EXPECT_FALSE(ExportTrovalanCollectionFiles(folder));
  const QStringList written = QDir(folder).entryList(QDir::Files);
  EXPECT_EQ(written.size(), 3);
  for (const QString& name : written)
    EXPECT_EQ(ProfileOutlines(readBytes(folder + "/" + name)).size(), 1) << name.toStdString();
  // The steps of both runs are in this list, so neither may have reported the end.
  EXPECT_FALSE(progress.steps.contains("Finished!"));
}

TEST_F(TrovalanExport, FailuresKeepTheOldFileAndUnlock) {
  const QString file = user.file("Collection.xml");
  writeBytes(file, "old");
  // A database error part-way: raised to the caller, the old file kept.
  c.exec("DROP TABLE MetaInfo");
  // The error passes through the driver to the caller, yet the checks below expect the progress
  // window closed and the export window unlocked, so both must happen on the way out of an
  // exception.
  EXPECT_THROW(ExportTrovalanCollection(file), DbError);
  EXPECT_EQ(readBytes(file), "old");
  EXPECT_TRUE(progress.closed);
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));

  // A target that cannot be written is reported before the first profile.
  window.calls.clear();
  // Steps and calls are cleared so that the checks below see the second run alone. The prompts are
  // not: a count of 1 afterwards also shows that the database error asked nothing itself.
  progress.steps.clear();
  EXPECT_FALSE(ExportTrovalanCollection(user.file("missing/Collection.xml")));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.contains("missing/Collection.xml"));
  EXPECT_TRUE(progress.steps.isEmpty());
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));
  EXPECT_FALSE(ExportTrovalanCollectionFiles(user.file("missing")));
  EXPECT_EQ(prompts.asked.size(), 2u);
}

// Builds its own recorders in place of the ExportTest fixture and takes the current database away.
TEST(TrovalanExportNoDatabase, SaysSoAndDoesNothing) {
  TempUserData user{0};
  std::unique_ptr<Database> old = std::move(CurrentDatabase);
  RecordingProgress progress;
  ExportWindow window;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  EXPECT_FALSE(ExportTrovalanCollection(user.file("c.xml")));
  EXPECT_FALSE(ExportTrovalanCollectionFiles(user.path()));
  // Put back before the first ASSERT, so that an early return cannot leave later tests without a
  // database.
  CurrentDatabase = std::move(old);
  ASSERT_EQ(prompts.asked.size(), 2u);
  EXPECT_EQ(prompts.asked[0].text, "No open database!");
  EXPECT_EQ(prompts.asked[1].text, "No open database!");
  // Both drivers must give up before they lock the window, report a step or create a file.
  EXPECT_TRUE(window.calls.isEmpty());
  EXPECT_TRUE(progress.steps.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(user.file("c.xml")));
}
