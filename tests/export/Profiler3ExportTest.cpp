// The DVD Profiler 3.x collection file: round trip through the collection
// import, the golden file and the value rules.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include "ExportFixture.h"
#include "core/Name.h"
#include "core/Files.h"
#include "core/XMLBasic.h"
#include "database/CrewMapping.h"
#include "export/Profiler3Export.h"
#include "import/ImportExport.h"

namespace {

// Tests the 3.x export from two sides: single "DVD" elements are read as a DOM tree, and whole
// files are compared with a stored text, imported into an empty collection or parsed again. A test
// sets rows and global settings first, then calls dvd() or the export, which read both at that
// moment. text(), children() and attrs() turn a place in the tree into strings, following a path
// of tag names parted by slashes. The settings outlive a test, so the fixture saves them when it
// is built and puts them back in TearDown.
struct Profiler3 : ExportTest {
  bool oldInfos = AdditionalInfosInProfilerExport, oldAwards = AwardsInProfilerExport;
  QString oldSeparator = DecimalSeparator;

  void SetUp() override {
    ExportTest::SetUp();
    LoadCrewMapping();
  }
  // Runs after a failed ASSERT as well, so a test may change the three settings without restoring
  // them itself.
  void TearDown() override {
    AdditionalInfosInProfilerExport = oldInfos;
    AwardsInProfilerExport = oldAwards;
    DecimalSeparator = oldSeparator;
  }
  // Exports one profile into memory and parses the result. Each call exports anew, so a test that
  // changes rows or settings has to call it again to see the effect.
  QDomElement dvd(const QString& id) {
    Recordset rs = c.db().openRecordset("SELECT * FROM Profiles WHERE ProfileID = ?", {id});
    QByteArray bytes;
    {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QXmlStreamWriter w(&buffer);
      w.setAutoFormatting(true);
      ExportSingleProfiler3Data(w, rs);
    }
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(bytes)) << bytes.toStdString();
    // Keeps the document for the length of the test, so that the elements handed out still belong
    // to a living one.
    docs_.push_back(doc);
    return doc.documentElement();
  }
  static QString text(const QDomElement& e, const QString& path) {
    QDomElement x = e;
    for (const QString& part : path.split('/')) x = x.firstChildElement(part);
    return x.isNull() ? QString("<none>") : x.text();
  }
  // Lists the direct children as tag and text in document order. A missing element gives the same
  // empty list as one without children, so tests that must tell them apart ask isNull().
  static QStringList children(const QDomElement& e, const QString& path = QString()) {
    QDomElement x = e;
    if (!path.isEmpty())
      for (const QString& part : path.split('/')) x = x.firstChildElement(part);
    QStringList out;
    for (QDomElement k = x.firstChildElement(); !k.isNull(); k = k.nextSiblingElement())
      out << k.tagName() + "=" + k.text();
    return out;
  }
  // The names are sorted because the DOM map promises no order. The element's text follows after
  // "|", so an element with attributes and no text ends in that mark.
  static QString attrs(const QDomElement& e, const QString& path) {
    QDomElement x = e;
    for (const QString& part : path.split('/')) x = x.firstChildElement(part);
    QStringList out;
    const QDomNamedNodeMap m = x.attributes();
    for (int i = 0; i < m.count(); ++i) out << m.item(i).nodeName() + "=" + m.item(i).nodeValue();
    out.sort();
    return out.join(' ') + "|" + x.text();
  }
  std::vector<QDomDocument> docs_;
};

// Every row of a table as text, columns in name order, rows sorted; the
// columns left out are those the file does not carry or the import renews.
QStringList tableRows(const QString& table, const QString& keyColumn, const QStringList& leaveOut) {
  QStringList rows;
  // Reads the rows that belong to Key_1 through the key column given, which is the child's or the
  // parent's side of a link as the caller chooses.
  for (Recordset rs = CurrentDatabase->openRecordset("SELECT * FROM " + table + " WHERE " + keyColumn +
                                                     " = 'Key_1' AND " + keyColumn + " IS NOT NULL");
       !rs.eof(); rs.moveNext()) {
    QStringList cells;
    for (int i = 0; i < rs.fieldCount(); ++i) {
      if (leaveOut.contains(rs.fieldName(i), Qt::CaseInsensitive)) continue;
      // The cell carries its column name, so a failed comparison shows which value differs. A Null
      // and an empty text look the same here.
      cells << rs.fieldName(i) + "=" + rs.value(i).toString();
    }
    // Sorting cells and rows takes the order of columns and of insertion out of the comparison;
    // the number of rows still counts.
    cells.sort();
    rows << cells.join(" ");
  }
  rows.sort();
  return rows;
}

}  // namespace

TEST_F(Profiler3, RoundTripThroughTheImport) {
  // The file form of some values: a control character is left out, the import needs a UPC.
  c.exec("UPDATE Profiles SET Medium = 'DVD' WHERE ProfileID = 'Key_6'");
  c.exec("UPDATE Profiles SET UPC = '0815' WHERE UPC IS NULL");
  c.exec("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('Key_1', 'Fox Video', 'Media Company')");
  // Makes Key_1 the parent of a box set, since the comparison below looks up this table by
  // BoxSetID.
  c.exec("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('Key_6', 'Key_1')");
  // The additional infos go inside "Notes": the notes come back without their
  // values (the import reads additional infos only as a child of "DVD").
  AdditionalInfosInProfilerExport = true;
  const QString file = user.file("Profiler3.xml");
  ASSERT_TRUE(ExportProfiler3Database(file, "All"));

  // Key_1 has a row in every table. What the file does not carry or the
  // import renews is left out: custom titles, MD5, locality, data source,
  // the sort of the original title, the time stamps' form (the import keeps
  // its own), a studio's type other than media company, the flipper flag,
  // event IDs and comments, a region 0 (it ends the list), the import's tag
  // of renamed profiles; locks, loans, awards and episodes are not compared.
  struct Table { const char* name; const char* key; QStringList leaveOut; };
  // Each entry names the table, the column that holds the profile's key, and the columns that
  // can't survive the way through the file.
  const Table tables[] = {
      {"Profiles", "ProfileID", {"CustomTitle", "CustomSortTitle", "MD5", "OriginalSortTitle", "Locality", "DataSource",
                                 "ProfileTimestamp", "LastEdited"}},
      {"Genres", "ProfileID", {}},
      {"VideoFormat", "ProfileID", {}},
      {"Features", "ProfileID", {}},
      {"Studios", "ProfileID", {"Type"}},
      {"AudioFormats", "ProfileID", {}},
      {"Subtitles", "ProfileID", {}},
      {"SRPInfo", "ProfileID", {}},
      {"CastCrew", "ProfileID", {}},
      {"Discs", "ProfileID", {"Flipper"}},
      {"PurchaseInfo", "ProfileID", {}},
      {"Reviews", "ProfileID", {}},
      {"BoxSet", "BoxSetID", {}},
      {"Events", "ProfileID", {"EventID", "Comment"}},
  };
  // The old rows have to be kept as text now, because the collection made below takes over as the
  // current one and the same function then reads the imported rows.
  std::map<QString, QStringList> before;
  for (const Table& t : tables) before[t.name] = tableRows(t.name, t.key, t.leaveOut);

  ExportCollection fresh;
  LoadCrewMapping();
  DecimalSeparator = ".";
  // The new collection starts empty, so the currencies that the prices refer to are entered before
  // the import.
  c.exec("INSERT INTO Currencies (CurrencyID, CurrencyName, CurrencySymbol) VALUES ('EUR', 'Euro', '?'),"
         " ('USD', 'US Dollar', '$')");
  ASSERT_TRUE(ImportProfilerData(file));
  // The import may ask or report something here, but no message may say that something could not
  // be done.
  for (const auto& a : prompts.asked) EXPECT_FALSE(a.text.contains("could not")) << a.text.toStdString();
  for (const Table& t : tables) EXPECT_EQ(tableRows(t.name, t.key, t.leaveOut), before[t.name]) << t.name;
  EXPECT_EQ(CurrentDatabase->scalar("SELECT Notes FROM Profiles WHERE ProfileID = 'Key_1'").toString(), "Notes");
  // Looks for the one tag by name instead of comparing the table, as the import may add a tag of
  // its own.
  EXPECT_EQ(tableRows("Tags", "ProfileID", {}).filter("Lists/Fav").size(), 1);
  EXPECT_EQ(tableRows("Retailers", "Name", {}).size(), 0);
  EXPECT_EQ(CurrentDatabase->scalar("SELECT Type || '|' || Website FROM Retailers WHERE Name = 'Shop & Co'").toString(),
            "Online|http://shop.example/");
}

// Compares a file of two profiles with the stored text. In contrast to the 2.x file it is UTF-8
// and its lines end in a plain line feed, which is why the pattern for the time stops at "\n".
TEST_F(Profiler3, GoldenFile) {
  c.exec("DELETE FROM Profiles WHERE ProfileID NOT IN ('Key_1', 'Key_2')");
  const QString file = user.file("Profiler3.xml");
  ASSERT_TRUE(ExportProfiler3Database(file, "All"));
  QByteArray bytes = readBytes(file);
  bytes.replace(AppVersion.toUtf8(), "@VERSION@");
  QString text = QString::fromUtf8(bytes);
  text.replace(QRegularExpression("<!-- Exported: [^\n]* -->"), "<!-- Exported: @NOW@ -->");
  const QString golden = fixturePath("export/Profiler3Collection.xml");
  // With the variable set, the stored file is replaced by this run's text before it is compared,
  // so such a run proves only the opening lines checked further down.
  if (qEnvironmentVariableIsSet("TRV_UPDATE_GOLDEN")) writeBytes(golden, text.toUtf8());
  EXPECT_EQ(text.toStdString(), readBytes(golden).toStdString());
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<!-- Trovalan Version @VERSION@ DVD Profiler Collection Export -->\n"
                              "<!-- Exported: @NOW@ -->\n<Collection>\n  <DVD>\n"));
}

// Checks how single values are rewritten. All updates come first, then the five elements are read
// once and used for all the checks.
TEST_F(Profiler3, Values) {
  // "Slip Cover" is taken out of the case type and becomes a flag of its own: "Keep Case, Slip
  // Cover" gives "Keep Case" and true, and "Slip Cover" alone leaves an empty case type.
  c.exec("UPDATE Profiles SET ColType = 'WishList', CaseType = 'Keep Case, Slip Cover' WHERE ProfileID = 'Key_2'");
  c.exec("UPDATE Profiles SET ColType = 'Wishlist', CaseType = 'Slip Cover', Medium = 'DVD/VHS/Laserdisc' WHERE ProfileID = 'Key_5'");
  c.exec("UPDATE Profiles SET Medium = 'DVD/Blu-ray Disc' WHERE ProfileID = 'Key_6'");
  c.exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_5', 1), ('Key_5', 2)");
  const QDomElement p1 = dvd("Key_1"), p2 = dvd("Key_2"), p3 = dvd("Key_3"), p5 = dvd("Key_5"), p6 = dvd("Key_6");
  // The medium is split at the slashes. DVD, HDDVD and BluRay are written as flags whether they
  // apply or not; any further part, such as VHS, becomes a CustomMediaType.
  EXPECT_EQ(children(p6, "MediaTypes"), QStringList({"DVD=true", "HDDVD=false", "BluRay=true"}));
  EXPECT_EQ(children(p5, "MediaTypes"),
            QStringList({"DVD=true", "HDDVD=false", "BluRay=false", "CustomMediaType=VHS", "CustomMediaType=Laserdisc"}));
  struct Case { QDomElement e; const char* path; QString expected; };
  const Case cases[] = {
      {p2, "CollectionType", "Wish List"},
      {p5, "CollectionType", "Wishlist"},
      {p2, "CaseType", "Keep Case"},
      {p2, "CaseSlipCover", "true"},
      {p5, "CaseType", ""},
      {p5, "CaseSlipCover", "true"},
      {p1, "CaseSlipCover", "<none>"},
      {p5, "ProductionYear", ""},          // Null: empty
      {p3, "Released", "1899-12-30"},       // the no-date value as it is
      {p1, "RatingDetails", "Violence"},
      {p2, "RatingDetails", "<none>"},
      {p1, "ID", "1"},
  };
  for (const Case& k : cases) EXPECT_EQ(text(k.e, k.path), k.expected) << k.path;
  EXPECT_EQ(children(p2, "Regions"), QStringList({"Region=A", "Region=B"}));
  EXPECT_EQ(children(p5, "Regions"), QStringList({"Region=1", "Region=2"}));
  EXPECT_EQ(children(p1, "Regions"), QStringList());  // regions 0 and 2: a 0 ends the list
  EXPECT_EQ(text(p1, "MediaBanners"), "");
  EXPECT_EQ(attrs(p1, "MediaBanners"), "Back=Off Front=Automatic|");
  EXPECT_EQ(attrs(p1, "Review"), "Audio=7 Extras=0 Film=9 Video=0|");
  // What the profile has no row of is left out: the import would make one of it.
  EXPECT_TRUE(p2.firstChildElement("Review").isNull());
  EXPECT_TRUE(p6.firstChildElement("Regions").isNull());
  EXPECT_EQ(text(p1, "CountryOfOrigin"), "USA");
  EXPECT_TRUE(p2.firstChildElement("CountryOfOrigin").isNull());  // Null: unknown
  // Events newest first, equal times by user.
  QStringList events;
  // A time stamp at midnight is written as a bare date, one with a time in the long form. Of the
  // two events at 20:15, Ann's comes before Bob's.
  for (QDomElement e = p1.firstChildElement("Events").firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    events << e.firstChildElement("User").attribute("FirstName") + " " + e.firstChildElement("Timestamp").text();
  EXPECT_EQ(events, QStringList({"Ann 2009-05-01T20:15:00.000Z", "Bob 2009-05-01T20:15:00.000Z", "Bob 2009-05-01"}));
  // Links in a box set hold the bare IDs too: the parent Key_5 is written as 5.
  EXPECT_EQ(text(p2, "BoxSet/Parent"), "5");
  EXPECT_EQ(children(p5, "BoxSet/Contents"), QStringList({"Content=2", "Content=3"}));
  EXPECT_EQ(text(p1, "BoxSet/Parent"), "");
  // A loan due on the no-date day counts as no loan date.
  EXPECT_EQ(children(p1, "LoanInfo"), QStringList({"Loaned=false"}));
  EXPECT_EQ(children(p1, "Locks").filter("=true"), QStringList({"Overview=true", "Cast=true"}));
  // The locks are written in full for a profile that has none, all of them false.
  EXPECT_EQ(children(p2, "Locks").size(), 22);
  EXPECT_TRUE(children(p2, "Locks").filter("=true").isEmpty());
  // Key_1 has awards, but without AwardsInProfilerExport the element is left out altogether, not
  // written empty.
  EXPECT_TRUE(p1.firstChildElement("Awards").isNull());
}

// The separator goes into FormattedValue alone. The element's text keeps the point, so 19.99 reads
// "19,99" in the attribute and "19.99" as the value.
TEST_F(Profiler3, PricesUnderADecimalComma) {
  DecimalSeparator = ",";
  // A price of zero and a Null price are different: zero is written and formatted, Null leaves
  // both places empty but still names the currency.
  c.exec("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_2', 0, 'USD'), ('Key_3', NULL, 'USD')");
  EXPECT_EQ(attrs(dvd("Key_2"), "SRP"), "DenominationDesc=US Dollar DenominationType=USD FormattedValue=$0,00|0");
  EXPECT_EQ(attrs(dvd("Key_3"), "SRP"), "DenominationDesc=US Dollar DenominationType=USD FormattedValue=|");
  EXPECT_EQ(attrs(dvd("Key_1"), "SRP"), QString::fromUtf8("DenominationDesc=Euro DenominationType=EUR FormattedValue=\u20AC19,99|19.99"));
  // A profile without a price row still gets the element, with all its attributes empty.
  EXPECT_EQ(attrs(dvd("Key_6"), "SRP"), "DenominationDesc= DenominationType= FormattedValue=|");  // no currency
  EXPECT_EQ(attrs(dvd("Key_6"), "PurchaseInfo/PurchasePrice"), "DenominationDesc= DenominationType= FormattedValue=|");
  EXPECT_EQ(text(dvd("Key_1"), "PurchaseInfo/PurchasePlaceType"), "O");
}

// Cast and crew count their positions apart, so both lists start at 1. A role that repeats the
// caption of its group is dropped for actors, and "Season 1" still counts as the group after the
// "Team" divider.
TEST_F(Profiler3, CastGroupsAndFlags) {
  c.profile("Key_30", "Groups", "DVD");
  c.exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, BirthYear, IsUncredited, IsVoice, IsCast, IsCreditOnly)"
         " VALUES ('Key_30', 'Season 1', '[DivGroup]', 1, 0, 0, 0, 1, 0),"
         " ('Key_30', 'Ann Actor', 'Season 1', 2, 0, 0, 0, 1, 0),"
         " ('Key_30', 'Cred Only', '', 3, 0, 0, 0, 1, 1),"
         " ('Key_30', 'Team', '[DivTeam]', 4, 0, 0, 0, 1, 0),"
         " ('Key_30', 'Bob Actor', 'Season 1', 5, 0, 0, 0, 1, 0),"
         " ('Key_30', 'Writers', '[DivGroup]', 1, 0, 0, 0, 0, 0),"
         " ('Key_30', 'Wendy Writer', 'Writers', 2, 0, 0, 0, 0, 0)");
  c.exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_30', 'Medium'), ('Key_30', 'srpinfo'),"
         " ('Key_30', 'Discs'), ('Key_30', 'AudioFormats')");
  c.exec("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_30', 'Exclusions', 'Stores, My Shelf, 1st, Other')");
  const QDomElement p = dvd("Key_30");
  QStringList roles;
  // Dividers carry a Caption and actors a Role, so joining the two attributes shows whichever the
  // entry has.
  for (QDomElement e = p.firstChildElement("Actors").firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    roles << e.tagName() + ":" + e.attribute("Role") + e.attribute("Caption");
  EXPECT_EQ(roles, QStringList({"Divider:Season 1", "Actor:", "Actor:(credit only)", "Divider:Team", "Actor:"}));
  // The first child of Credits is the divider, the second the writer. Here the role that equals
  // the group's caption is kept, as CustomRole.
  EXPECT_EQ(p.firstChildElement("Credits").firstChildElement().nextSiblingElement().attribute("CustomRole"),
            "Writers");
  // The stored names are matched without regard to case and listed under the file's names in the
  // file's order, not in the order of the rows.
  EXPECT_EQ(children(p, "Locks").filter("=true"),
            QStringList({"MediaType=true", "SRP=true", "DiscInformation=true", "AudioTracks=true"}));
  // "My Shelf" contains a space and "1st" starts with a digit, so neither can be a tag and both
  // are left out.
  EXPECT_EQ(children(p, "Exclusions"), QStringList({"Stores=true", "Other=true"}));  // only valid element names
}

TEST_F(Profiler3, NotesInfosAndAwardsSettings) {
  c.exec("UPDATE Profiles SET Notes = 'Line 1\r\nLine 2' WHERE ProfileID = 'Key_1'");
  AdditionalInfosInProfilerExport = true;
  AwardsInProfilerExport = true;
  QDomElement p = dvd("Key_1");
  const QDomElement notes = p.firstChildElement("Notes");
  // The infos sit inside Notes, after its text. The writer's automatic indent must not add blanks
  // to that text, so the first node has to equal the notes exactly.
  EXPECT_EQ(notes.firstChild().nodeValue(), "Line 1\nLine 2");  // the text is not indented
  EXPECT_EQ(children(notes, "AdditionalInfos"), QStringList({"Info=Top", "Info=http://x/"}));
  EXPECT_FALSE(notes.firstChildElement("AdditionalInfos").firstChildElement().hasAttribute("Type"));
  EXPECT_EQ(attrs(notes, "AdditionalInfos/Info"), "Name=Extra|Top");
  const QDomElement awards = p.firstChildElement("Awards");
  EXPECT_EQ(awards.childNodes().size(), 2);
  // An award that was not won carries no Won attribute at all, rather than "false".
  EXPECT_FALSE(awards.firstChildElement().hasAttribute("Won"));
  EXPECT_EQ(awards.lastChildElement().attribute("Won"), "true");
  EXPECT_TRUE(dvd("Key_2").firstChildElement("Awards").childNodes().isEmpty());  // empty, but there
  // Needed beside the check above, since a missing element has no child nodes either.
  EXPECT_FALSE(dvd("Key_2").firstChildElement("Awards").isNull());
  EXPECT_FALSE(dvd("Key_2").firstChildElement("Notes").firstChildElement("AdditionalInfos").isNull());
}

// The target's extension decides the form: none gives plain XML at that very path, "7z" in any
// case gives an archive. The archive is tried only where the 7-Zip program is found.
TEST_F(Profiler3, TargetsAndStop) {
  const QString plain = user.file("backup");
  ASSERT_TRUE(ExportProfiler3Database(plain, "All"));  // no extension: XML in place
  EXPECT_TRUE(readBytes(plain).startsWith("<?xml"));
  if (!SevenZipProgram().isEmpty()) {
    const QString archive = user.file("backup.7Z");
    ASSERT_TRUE(ExportProfiler3Database(archive, "All"));
    // The XML inside takes the archive's base name, so "backup.7Z" holds "backup.xml".
    const QString unpacked = Extract7zToNewFolder(archive, user.file("unpacked/"));
    EXPECT_EQ(QDir(unpacked).entryList(QDir::Files), QStringList({"backup.xml"}));
  }
  progress.abortAt = 3;
  // The exports above have left their calls in the record, which would spoil the comparison at the
  // end.
  window.calls.clear();
  const QString stopped = user.file("stopped.7z");
  EXPECT_FALSE(ExportProfiler3Database(stopped, "All"));
  // Stopped: nothing packed, and no cut-off XML left for packing.
  EXPECT_FALSE(QFileInfo::exists(stopped));
  // For an archive the XML is first written to the folder for temporary data, so a stop has to
  // clear that place as well as leave the target unwritten.
  EXPECT_FALSE(QFileInfo::exists(TempDataFolder + "stopped.xml"));
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));
}

// The 3.x entries keep to their widths (a role 40 characters, a first name 35,
// a middle and last name 25, a divider's caption 60), counted as the database
// counts them: a cut never halves a surrogate pair, so the file and its
// archive are written and read back whole.
TEST_F(Profiler3, CutsKeepWholeCharactersAndTheFileIsWritten) {
  // One character in two UTF-16 units. Eighteen of them make 36 units, more than a first name's
  // 35, yet have to stay whole because they count as 18.
  const QString s = QString::fromUcs4(U"\U0001F600");
  c.profile("Key_40", "Pairs", "DVD");
  // Each of the three words is one character too long: 34 letters and two pairs are 36 for a width
  // of 35, and 24 letters and two pairs are 26 for a width of 25. Each loses one whole pair.
  const QString three = QString(34, 'f') + s + s + " " + QString(24, 'm') + s + s + " " + QString(24, 'l') + s + s;
  c.exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, BirthYear, IsUncredited, IsVoice, IsCast, IsCreditOnly)"
         " VALUES ('Key_40', ?, ?, 1, 0, 0, 0, 1, 0), ('Key_40', ?, '[Divider]', 2, 0, 0, 0, 1, 0),"
         " ('Key_40', ?, 'Lead', 3, 0, 0, 0, 1, 0), ('Key_40', ?, 'Director', 1, 0, 0, 0, 0, 0)",
         {s.repeated(18), QString(39, 'r') + s + "zz", QString(59, 'c') + s + s, three, s.repeated(18)});
  QStringList files = {user.file("pairs.xml")};
  if (!SevenZipProgram().isEmpty()) files << user.file("pairs.7z");
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(ExportProfiler3Database(file, "All"));
    // The same checks run on the plain file and on the one unpacked from the archive, where the
    // XML is called "pairs.xml" as well.
    const QString xml = file.endsWith(".7z") ? Extract7zToNewFolder(file, user.file("unpacked/")) + "/pairs.xml" : file;
    QString error;
    const std::optional<XmlDocument> doc = XMLParseBytes(readBytes(xml), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const XmlNode* dvd = nullptr;
    // The other profiles are in the file too, so the element is picked by its ID, which stands
    // there without the "Key_" prefix.
    for (const XmlNode* d : doc->root->childElements("DVD"))
      if (XMLGetChildText(d, "ID") == "40") dvd = d;
    ASSERT_TRUE(dvd);
    QStringList entries;
    for (const char* list : {"Actors", "Credits"})
      for (const XmlNode* e : dvd->firstChild(list)->childElements()) {
        QStringList a;
        // Attributes that are empty or missing are skipped, so the expected text also shows which
        // parts of a name were not written.
        for (const char* name : {"Caption", "FirstName", "MiddleName", "LastName", "Role"})
          if (!e->attribute(name).isEmpty()) a << QString(name) + "=" + e->attribute(name);
        entries << a.join(' ');
      }
    // The role of 39 letters, a pair and "zz" counts 42 and ends after the pair, at 40; the
    // caption of 59 letters and two pairs counts 61 and loses the last pair.
    const QStringList expected = {
        "FirstName=" + s.repeated(18) + " Role=" + QString(39, 'r') + s,
        "Caption=" + QString(59, 'c') + s,
        "FirstName=" + QString(34, 'f') + s + " MiddleName=" + QString(24, 'm') + s + " LastName=" +
            QString(24, 'l') + s + " Role=Lead",
        "FirstName=" + s.repeated(18)};
    EXPECT_EQ(entries, expected);
  }
}

// The exports read the cross-link table once; the answers are the query's.
TEST_F(Profiler3, CommonNamesReadOnceAgreeWithTheQuery) {
  // Two people share the alias "Bob Smith" and differ in the year of birth, so the answer depends
  // on the year asked for as well as on the name.
  c.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Bob Smith', 'Robert Smith', 1950),"
         " ('Bob Smith', 'Bobby Smith', 1940), ('Élodie Roy', 'E. Roy', 0), ('Jo Kim', 'Joanne Kim', 0)");
  // Covers other letter case, a year that fits no row, an accented capital, a name without a link,
  // and an empty name.
  const struct { const char* name; int year; } cases[] = {
      {"Bob Smith", 0},    {"bob smith", 1950}, {"BOB SMITH", 1940}, {"Bob Smith", 1960}, {"élodie roy", 0},
      {"Elodie Roy", 0},   {"Jo Kim", 1970},    {"Nobody", 0},       {"", 0}};
  // Collected before the cache object exists, so these answers come from the query. The fixed
  // expectations that follow keep both ways from agreeing on a wrong answer.
  std::vector<QString> fromQuery;
  for (const auto& k : cases) fromQuery.push_back(GetCommonName(k.name, k.year));
  EXPECT_EQ(fromQuery[0], "Bobby Smith");
  EXPECT_EQ(fromQuery[4], "E. Roy");
  // Without the accent the alias is not found, and the name comes back as it was given.
  EXPECT_EQ(fromQuery[5], "Elodie Roy") << "accents count";
  // From here on the same function is asked again while the cache is alive, and must give the same
  // answers.
  const CommonNameCache cache;
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(GetCommonName(cases[i].name, cases[i].year), fromQuery[i]) << cases[i].name << " " << cases[i].year;
}
