/*
 * Compares the XML built from cast and crew lists with expected documents, starting from credit
 * records, rows of a shown list, the current record and the episodes of a season. The fixture
 * gives each test a fresh in-memory database through the global CurrentDatabase, with one alias in
 * it. The global IsProfiler3Database chooses the layout and has to be set before a document is
 * built: 3.x entries carry attributes, while 2.x entries have child elements and are merged when
 * they repeat. Beside these entries, each document holds a TRV block that keeps the rows unmerged.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QXmlStreamWriter>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "database/CastCrewXML.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"
#include "support/StoredOrder.h"

// Readable failure output for texts.

namespace {

// Golden texts are written with LF line ends; the documents use CR LF.
QString crlf(QString s) { return s.replace("\n", "\r\n"); }

// Member order matters at the end of a test: scope refers to prompts and is declared after it, so
// it is destroyed first.
class CastCrewXML : public ::testing::Test {
 protected:
  // The tables have to exist before the alias row can go in. The alias makes "J. Smith", born
  // 1950, come out as John Smith with CreditedAs="J. Smith", and many expected texts below rest on
  // that.
  void SetUp() override {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    LoadCrewMapping();
    CurrentDatabase->executeChecked(
        "INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES ('J. Smith', 'John Smith', 1950, '')");
  }
  // The tests of the 3.x layout set the flag and do not reset it themselves. Without the reset
  // here, a 2.x test that runs after them would get the wrong layout.
  void TearDown() override {
    CurrentDatabase.reset();
    IsProfiler3Database = false;
  }

  // Parses a document and checks that the serialiser gives the same text back.
  XmlDocument readBack(const QString& xml) {
    // When the text does not parse, the result is a document without a root, so a caller that goes
    // on to use the root has to assert it first.
    QString err;
    auto doc = XMLParse(xml, &err);
    EXPECT_TRUE(doc) << err.toStdString();
    if (!doc) return {};
    // The season documents have no XML declaration, so for them the root alone is serialised;
    // otherwise the comparison would fail on the declaration.
    const QString again = doc->declaration ? XMLSerialize(*doc) : XMLSerialize(*doc->root);
    // An XML parser turns CR LF into LF, so carriage returns are taken out of both sides before
    // they are compared.
    EXPECT_EQ(QString(again).remove(QChar(13)).toStdString(), QString(xml).remove(QChar(13)).toStdString());
    return std::move(*doc);
  }

  TempUserData ud{0};
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
};

// The arguments follow the field order of CreditRecord. The last four are all bool, so swapping
// two of them compiles and only shows up as a wrong mark in the output.
CreditRecord rec(const QString& name, const QString& role, const QString& year = "", bool unc = false,
                 bool voice = false, bool creditOnly = false, bool regular = false) {
  return {name, role, year, unc, voice, creditOnly, regular};
}

// The rows are picked for their side effects. Ann Lee plays "Band" inside a group with the caption
// "Band", where the role is left out as a repeat of the caption; after [DivEnd] the same role is
// written again. The last row has characters that XML must escape and no birth year, which is
// written as 0.
std::vector<CreditRecord> castRows() {
  return {
      rec("Band", "[DivGroup]"),
      rec("Ann Lee", "Band", "1970"),
      rec("J. Smith", "Sheriff", "1950", true),
      rec("", "[DivEnd]"),
      rec("Ann Lee", "Band", "1970", false, true, true, true),
      rec("Tom & Jerry", "Mouse \"Jerry\" <voice>", ""),
  };
}

TEST_F(CastCrewXML, CastIn3xLayout) {
  IsProfiler3Database = true;
  // The last argument decides whether IsRegular is written. It is false here, so the fifth row,
  // although marked as regular, shows only IsVoice and IsCreditOnly in its record.
  const QString xml = GetCastXML(castRows(), "Film & Co", false);
  EXPECT_EQ(xml, crlf(R"G(<?xml version="1.0" encoding="utf-8"?>
<CastInformation>
  <Title>Film &amp; Co</Title>
  <Actors>
    <Divider Caption="Band" Type="Group"/>
    <Actor FirstName="Ann" MiddleName="" LastName="Lee" BirthYear="1970" Role="" CreditedAs="" Voice="false" Uncredited="false"/>
    <Actor FirstName="John" MiddleName="" LastName="Smith" BirthYear="1950" Role="Sheriff" CreditedAs="J. Smith" Voice="false" Uncredited="true"/>
    <Divider Caption="" Type="EndDiv"/>
    <Actor FirstName="Ann" MiddleName="" LastName="Lee" BirthYear="1970" Role="Band" CreditedAs="" Voice="true" Uncredited="false"/>
    <Actor FirstName="Tom" MiddleName="&amp;" LastName="Jerry" BirthYear="0" Role="Mouse &quot;Jerry&quot; &lt;voice&gt;" CreditedAs="" Voice="false" Uncredited="false"/>
  </Actors>
  <TRVCast>
    <CastMember>
      <Name>Band</Name>
      <Role>[DivGroup]</Role>
    </CastMember>
    <CastMember>
      <Name>Ann Lee</Name>
    </CastMember>
    <CastMember>
      <Name>J. Smith</Name>
      <Role>Sheriff</Role>
      <IsUncredited>True</IsUncredited>
    </CastMember>
    <CastMember>
      <Name/>
      <Role>[DivEnd]</Role>
    </CastMember>
    <CastMember>
      <Name>Ann Lee</Name>
      <Role>Band</Role>
      <IsVoice>True</IsVoice>
      <IsCreditOnly>True</IsCreditOnly>
    </CastMember>
    <CastMember>
      <Name>Tom &amp; Jerry</Name>
      <Role>Mouse "Jerry" &lt;voice&gt;</Role>
    </CastMember>
  </TRVCast>
</CastInformation>
)G"));
  // Read back by a parser, the values are the ones written.
  XmlDocument doc = readBack(xml);
  // The lines below dereference the root, so the test has to stop here if the text did not parse.
  ASSERT_TRUE(doc.root);
  EXPECT_EQ(XMLGetChildText(doc.root.get(), "Title"), "Film & Co");
  const auto actors = doc.root->firstChild("Actors")->childElements("Actor");
  // Four of the six rows are people and two are dividers. The TRVCast block makes a CastMember of
  // a divider as well, hence six there.
  ASSERT_EQ(actors.size(), 4u);
  EXPECT_EQ(XMLGetAttribute(actors[3], "Role"), "Mouse \"Jerry\" <voice>");
  const auto members = doc.root->firstChild("TRVCast")->childElements("CastMember");
  ASSERT_EQ(members.size(), 6u);
  EXPECT_EQ(XMLGetChildText(members[5], "Name"), "Tom & Jerry");
  EXPECT_EQ(XMLGetChildText(members[5], "Role"), "Mouse \"Jerry\" <voice>");
}

TEST_F(CastCrewXML, CtrlKeepsTheCreditedNames) {
  IsProfiler3Database = true;
  // This stands for a held Ctrl key. The alias is then not applied: the name is split as credited,
  // into "J." and "Smith", and CreditedAs stays empty, as there is no second name to tell.
  prompts.ctrl = true;
  const QString xml = GetCastXML({rec("J. Smith", "Sheriff", "1950")}, "T", false);
  EXPECT_TRUE(xml.contains(R"G(<Actor FirstName="J." MiddleName="" LastName="Smith" BirthYear="1950" Role="Sheriff" CreditedAs="" )G"))
      << xml.toStdString();
  // the same person in a crew list
  const QString crew = GetCrewXML({rec("J. Smith", "Director", "1950")}, "T", false);
  EXPECT_TRUE(crew.contains(R"G(FirstName="J." MiddleName="" LastName="Smith" BirthYear="1950" CreditType="Direction" CreditSubtype="Director" CreditedAs=""/>)G"))
      << crew.toStdString();
}

// Ann Lee's roles A, B and C become "A/C/B": a further role goes in directly behind the first one,
// so C lands before B. The second identical divider disappears from Actors by the same merge,
// while TRVCast keeps all seven rows. The role of 45 characters is cut to 40 in both blocks, and
// the last argument is true here, so IsRegular is written.
TEST_F(CastCrewXML, CastIn2xLayoutIsMerged) {
  const QString xml = GetCastXML({rec("Ann Lee", "A"), rec("Bob Ray", "X"), rec("Ann Lee", "B"), rec("Ann Lee", "C"),
                                  rec("Cast", "[Divider]"), rec("Cast", "[Divider]"),
                                  rec("Carl Long", QString(45, 'r'), "", false, false, false, true)},
                                 "T", true);
  // The marker %1 stands in the text twice, and a single call of arg replaces both.
  EXPECT_EQ(xml, crlf(QString(R"G(<?xml version="1.0" encoding="utf-8"?>
<ActorInformation>
  <Title>T</Title>
  <Actors>
    <Actor>
      <FirstName>Ann</FirstName>
      <LastName>Lee</LastName>
      <Role>A/C/B</Role>
    </Actor>
    <Actor>
      <FirstName>Bob</FirstName>
      <LastName>Ray</LastName>
      <Role>X</Role>
    </Actor>
    <Actor>
      <FirstName>Cast</FirstName>
      <Role>[Divider]</Role>
    </Actor>
    <Actor>
      <FirstName>Carl</FirstName>
      <LastName>Long</LastName>
      <Role>%1</Role>
    </Actor>
  </Actors>
  <TRVCast>
    <CastMember>
      <Name>Ann Lee</Name>
      <Role>A</Role>
    </CastMember>
    <CastMember>
      <Name>Bob Ray</Name>
      <Role>X</Role>
    </CastMember>
    <CastMember>
      <Name>Ann Lee</Name>
      <Role>B</Role>
    </CastMember>
    <CastMember>
      <Name>Ann Lee</Name>
      <Role>C</Role>
    </CastMember>
    <CastMember>
      <Name>Cast</Name>
      <Role>[Divider]</Role>
    </CastMember>
    <CastMember>
      <Name>Cast</Name>
      <Role>[Divider]</Role>
    </CastMember>
    <CastMember>
      <Name>Carl Long</Name>
      <Role>%1</Role>
      <IsRegular>True</IsRegular>
    </CastMember>
  </TRVCast>
</ActorInformation>
)G")
                          .arg(QString(40, 'r'))));
  readBack(xml);
}

// Director has a subtype of its own, so a custom role appears only where "(uncredited)" has to be
// kept. Stunt Coordinator and Line Producer have none: they get the subtype Custom and their name
// goes into CustomRole, though Line Producer still keeps the type Production. The voice flag set
// for Cy Dee leaves no trace in a crew document.
TEST_F(CastCrewXML, CrewIn3xLayout) {
  IsProfiler3Database = true;
  const QString xml = GetCrewXML({rec("Jane Doe", "Director", "1960"), rec("J. Smith", "Director", "1950", true),
                                  rec("Second Unit", "[DivTeam]"), rec("Al Bo", "Stunt Coordinator", "", true),
                                  rec("Cy Dee", "Line Producer", "", false, true, false, true)},
                                 "T", true);
  EXPECT_EQ(xml, crlf(R"G(<?xml version="1.0" encoding="utf-8"?>
<CrewInformation>
  <Title>T</Title>
  <Credits>
    <Credit FirstName="Jane" MiddleName="" LastName="Doe" BirthYear="1960" CreditType="Direction" CreditSubtype="Director" CreditedAs=""/>
    <Credit FirstName="John" MiddleName="" LastName="Smith" BirthYear="1950" CreditType="Direction" CreditSubtype="Director" CreditedAs="J. Smith" CustomRole="Director (uncredited)"/>
    <Divider Caption="Second Unit" Type="Team"/>
    <Credit FirstName="Al" MiddleName="" LastName="Bo" BirthYear="0" CreditType="Other" CreditSubtype="Custom" CreditedAs="" CustomRole="Stunt Coordinator (uncredited)"/>
    <Credit FirstName="Cy" MiddleName="" LastName="Dee" BirthYear="0" CreditType="Production" CreditSubtype="Custom" CreditedAs="" CustomRole="Line Producer"/>
  </Credits>
  <TRVCrew>
    <CrewMember>
      <Name>Jane Doe</Name>
      <Role>Director</Role>
    </CrewMember>
    <CrewMember>
      <Name>J. Smith</Name>
      <Role>Director</Role>
      <IsUncredited>True</IsUncredited>
    </CrewMember>
    <CrewMember>
      <Name>Second Unit</Name>
      <Role>[DivTeam]</Role>
    </CrewMember>
    <CrewMember>
      <Name>Al Bo</Name>
      <Role>Stunt Coordinator</Role>
      <IsUncredited>True</IsUncredited>
    </CrewMember>
    <CrewMember>
      <Name>Cy Dee</Name>
      <Role>Line Producer</Role>
      <IsRegular>True</IsRegular>
    </CrewMember>
  </TRVCrew>
</CrewInformation>
)G"));
  readBack(xml);
}

// Both entry forms stand side by side in one 2.x crew list. Roles with a subtype are written with
// child elements and merged, so Jane Doe's second Director entry is gone from Credits. Custom
// roles and dividers keep the attribute form of 3.x. TRVCrew still lists all six rows.
TEST_F(CastCrewXML, CrewIn2xLayoutKeepsEntriesOfTheNewLayout) {
  const QString xml = GetCrewXML({rec("Jane Doe", "Director"), rec("Jane Doe", "Writer"), rec("Jane Doe", "Director"),
                                  rec("Al Bo", "Stunt Coordinator"), rec("Cy Dee", "Grip"), rec("Crew", "[Divider]")},
                                 "T", false);
  EXPECT_EQ(xml, crlf(R"G(<?xml version="1.0" encoding="utf-8"?>
<CreditInformation>
  <Title>T</Title>
  <Credits>
    <Credit>
      <FirstName>Jane</FirstName>
      <LastName>Doe</LastName>
      <CreditType>Direction</CreditType>
      <CreditSubtype>Director</CreditSubtype>
    </Credit>
    <Credit>
      <FirstName>Jane</FirstName>
      <LastName>Doe</LastName>
      <CreditType>Writing</CreditType>
      <CreditSubtype>Writer</CreditSubtype>
    </Credit>
    <Credit FirstName="Al" MiddleName="" LastName="Bo" BirthYear="0" CreditType="Other" CreditSubtype="Custom" CreditedAs="" CustomRole="Stunt Coordinator"/>
    <Credit FirstName="Cy" MiddleName="" LastName="Dee" BirthYear="0" CreditType="Other" CreditSubtype="Custom" CreditedAs="" CustomRole="Grip"/>
    <Divider Caption="Crew"/>
  </Credits>
  <TRVCrew>
    <CrewMember>
      <Name>Jane Doe</Name>
      <Role>Director</Role>
    </CrewMember>
    <CrewMember>
      <Name>Jane Doe</Name>
      <Role>Writer</Role>
    </CrewMember>
    <CrewMember>
      <Name>Jane Doe</Name>
      <Role>Director</Role>
    </CrewMember>
    <CrewMember>
      <Name>Al Bo</Name>
      <Role>Stunt Coordinator</Role>
    </CrewMember>
    <CrewMember>
      <Name>Cy Dee</Name>
      <Role>Grip</Role>
    </CrewMember>
    <CrewMember>
      <Name>Crew</Name>
      <Role>[Divider]</Role>
    </CrewMember>
  </TRVCrew>
</CreditInformation>
)G"));
  readBack(xml);
}

// The lengths below are one over the limit at first, so that a cut off by one shows. The fourth
// argument of AddCreditXMLNode tells cast (true) from crew (false).
TEST_F(CastCrewXML, EmptyListAndEntryDetails) {
  const QString xml = GetCastXML(std::vector<CreditRecord>{}, "", false);
  EXPECT_EQ(xml, crlf(R"G(<?xml version="1.0" encoding="utf-8"?>
<ActorInformation>
  <Title/>
  <Actors/>
  <TRVCast/>
</ActorInformation>
)G"));
  // cuts: caption 60, cast role 40, name parts 35/25/25; crew roles stay whole
  auto div = AddCreditXMLNode(QString(61, 'c'), "[DivTeam]", "", false, false, false, false);
  EXPECT_EQ(div->attribute("Caption"), QString(60, 'c'));
  EXPECT_EQ(div->attribute("Type"), "Team");
  auto plain = AddCreditXMLNode("X", "[Divider]", "", true, false, false, false);
  EXPECT_FALSE(plain->hasAttribute("Type"));
  // A marker that starts like a divider but has an unknown kind still gives a Divider, without a
  // Type, and not an actor with that text as a role.
  auto other = AddCreditXMLNode("X", "[DivSomething]", "", true, false, false, false);
  EXPECT_EQ(other->name(), "Divider");
  EXPECT_FALSE(other->hasAttribute("Type"));
  // Each part is one character too long: 36, 26 and 26 letters in the name and 41 in the role.
  auto actor = AddCreditXMLNode(QString(36, 'f') + " " + QString(26, 'm') + " " + QString(26, 'l'), QString(41, 'r'),
                                "", true, false, false, false);
  EXPECT_EQ(actor->attribute("FirstName"), QString(35, 'f'));
  EXPECT_EQ(actor->attribute("MiddleName"), QString(25, 'm'));
  EXPECT_EQ(actor->attribute("LastName"), QString(25, 'l'));
  EXPECT_EQ(actor->attribute("Role"), QString(40, 'r'));
  // The widths count characters as the database does: a surrogate pair is one, never halved.
  const QString s = QString::fromUcs4(U"\U0001F600");
  // The caption has 59 letters and two emoji, which makes 61 characters in 63 UTF-16 units. Cut to
  // 60 characters, it keeps the first emoji whole and is 61 units long, so counting in units would
  // fail here.
  EXPECT_EQ(AddCreditXMLNode(QString(59, 'c') + s + s, "[Divider]", "", true, false, false, false)->attribute("Caption"),
            QString(59, 'c') + s);
  // The same at each of the other limits: 34 + 2 characters cut to 35, 24 + 2 cut to 25 twice, and
  // a role of 39 + 1 + 2 cut to 40.
  auto pairs = AddCreditXMLNode(QString(34, 'f') + s + s + " " + QString(24, 'm') + s + s + " " + QString(24, 'l') + s + s,
                                QString(39, 'r') + s + "zz", "", true, false, false, false);
  EXPECT_EQ(pairs->attribute("FirstName"), QString(34, 'f') + s);
  EXPECT_EQ(pairs->attribute("MiddleName"), QString(24, 'm') + s);
  EXPECT_EQ(pairs->attribute("LastName"), QString(24, 'l') + s);
  EXPECT_EQ(pairs->attribute("Role"), QString(39, 'r') + s);
  auto crew = AddCreditXMLNode("A B", QString(50, 'r'), "", false, false, false, false);
  EXPECT_EQ(crew->attribute("CustomRole"), QString(50, 'r'));
  // The streaming form writes the same element.
  QString out;
  QXmlStreamWriter w(&out);
  w.writeStartElement("Credits");
  // The flags are crew, uncredited, voice and not credit only. The voice flag adds nothing to a
  // crew entry, as in the node form.
  WriteCreditSAXNode(w, "J. Smith", "Director", "1950", false, true, true, false);
  w.writeEndElement();
  EXPECT_EQ(out.toStdString(), R"G(<Credits><Credit FirstName="John" MiddleName="" LastName="Smith" BirthYear="1950" CreditType="Direction" CreditSubtype="Director" CreditedAs="J. Smith" CustomRole="Director (uncredited)"/></Credits>)G");
}

// A 2.x cast or crew document of entries given as (first, last, role) and
// (first, last, subtype).
QString doc2x(bool cast, const std::vector<std::vector<QString>>& entries) {
  // MergeDuplicateCredits takes and returns text, so the input is built as a real document, with
  // the root, list and entry names that the 2.x layout uses for each kind.
  XmlDocument d = XmlDocument::withRoot(cast ? "ActorInformation" : "CreditInformation");
  XmlNode* list = XMLAddNode(d.root.get(), cast ? "Actors" : "Credits", 1);
  for (const auto& e : entries) {
    XmlNode* n = XMLAddNode(list, cast ? "Actor" : "Credit", 2);
    XMLAddValueNode(n, "FirstName", e[0], 3, 10, true);
    XMLAddValueNode(n, "LastName", e[1], 3, 10, true);
    // An entry given with two strings gets no Role element at all. That is not the same as an
    // empty role, and two cases of the merge table depend on the difference.
    if (e.size() > 2) XMLAddValueNode(n, cast ? "Role" : "CreditSubtype", e[2], 3, 10, false);
    XMLIndent(n, 2);
  }
  XMLIndent(list, 1);
  XMLIndent(d.root.get(), 0);
  return XMLSerialize(d);
}

// The entries of a merged document as "first last:key".
QStringList entriesOf(const QString& xml, bool cast) {
  QStringList out;
  auto d = XMLParse(xml);
  // A result that does not parse becomes one odd entry, so the comparison fails with a readable
  // list and nothing is dereferenced.
  if (!d) return {"unparsable"};
  for (const XmlNode* e : d->root->firstChild(cast ? "Actors" : "Credits")->childElements()) {
    // The colon is written only if the key element exists: "Ann Lee:" has an empty role and "Ann
    // Lee" has none.
    const XmlNode* key = e->firstChild(cast ? "Role" : "CreditSubtype");
    out << XMLGetChildText(e, "FirstName") + " " + XMLGetChildText(e, "LastName") +
               (key ? ":" + key->textContent() : QString());
  }
  return out;
}

TEST_F(CastCrewXML, MergeTable) {
  struct Case {
    bool cast;
    std::vector<std::vector<QString>> in;
    QStringList out;
  };
  // Further roles are put behind the first one, and a role that is there already is not added
  // again. Names are compared with their case, so "ann lee" stays apart. The joined role is cut to
  // 40 characters: 30 + 1 for the slash leaves 9 of the 30 b, and in the emoji case 30 + 1 + 8 + 1
  // is exactly 40, so only the last b falls off. Crew entries merge only when the subtype is equal
  // too.
  const Case cases[] = {
      {true, {{"Ann", "Lee", "A"}, {"Ann", "Lee", "B"}, {"Ann", "Lee", "C"}}, {"Ann Lee:A/C/B"}},
      {true, {{"Ann", "Lee", "A"}, {"Ann", "Lee", "A"}, {"Ann", "Lee", "C"}}, {"Ann Lee:A/C"}},
      {true, {{"Ann", "Lee"}, {"Ann", "Lee", "B"}}, {"Ann Lee:/B"}},
      // a later duplicate without a role stays (the first gets an empty role)
      {true, {{"Ann", "Lee", "A"}, {"Ann", "Lee"}}, {"Ann Lee:A", "Ann Lee"}},
      {true, {{"Ann", "Lee", "A"}, {"ann", "lee", "B"}}, {"Ann Lee:A", "ann lee:B"}},
      {true, {{"Ann", "Lee", QString(30, 'a')}, {"Ann", "Lee", QString(30, 'b')}},
       {"Ann Lee:" + QString(30, 'a') + "/" + QString(9, 'b')}},
      // the cut to 40 characters keeps a surrogate pair whole
      {true, {{"Ann", "Lee", QString(30, 'a')}, {"Ann", "Lee", QString(8, 'b') + QString::fromUcs4(U"\U0001F600") + "b"}},
       {"Ann Lee:" + QString(30, 'a') + "/" + QString(8, 'b') + QString::fromUcs4(U"\U0001F600")}},
      {false, {{"Jo", "Do", "Director"}, {"Jo", "Do", "Director"}}, {"Jo Do:Director"}},
      {false, {{"Jo", "Do", "Director"}, {"Jo", "Do", "Writer"}}, {"Jo Do:Director", "Jo Do:Writer"}},
  };
  for (const auto& c : cases) {
    const QString merged = MergeDuplicateCredits(doc2x(c.cast, c.in), c.cast);
    EXPECT_EQ(entriesOf(merged, c.cast), c.out) << merged.toStdString();
  }
  // The merged text keeps its layout.
  EXPECT_EQ(MergeDuplicateCredits(doc2x(true, {{"Ann", "Lee"}, {"Ann", "Lee", "B"}}), true), crlf(R"G(<?xml version="1.0" encoding="utf-8"?>
<ActorInformation>
  <Actors>
    <Actor>
      <FirstName>Ann</FirstName>
      <LastName>Lee</LastName>
      <Role>/B</Role>
    </Actor>
  </Actors>
</ActorInformation>
)G"));
  // a document of another kind or one that does not parse is left alone
  const QString cast = doc2x(true, {{"Ann", "Lee", "A"}, {"Ann", "Lee", "B"}});
  // A cast document is handed over as crew here, so the list looked for is not in it and the text
  // comes back unchanged.
  EXPECT_EQ(MergeDuplicateCredits(cast, false), cast);
  EXPECT_EQ(MergeDuplicateCredits("<broken", true), "<broken");
}

TEST_F(CastCrewXML, ListRowsIn3xLayout) {
  IsProfiler3Database = true;
  // A row holds the shown name, the credited name, the role with its marks, the birth year and a
  // string of letters. A divider has its marker in the second field and its caption in the first,
  // which is how the empty caption of [DivEnd] differs from the spacer row that is skipped. Marks
  // such as "(voice)" are taken out of the role and become elements. No mark in the text says
  // regular, so IsRegular can only come from the letter r.
  const std::vector<CreditListRow> cast = {
      {"Episode One", "[DivEpisode]", "", "", ""},
      {"Smith, John", "J. Smith", "Sheriff (uncredited)", "1950", "c"},
      {"Ann Lee", "Ann Lee", "Mouse (voice) (credit only)", "", "vor"},
      {"", "", "", "", ""},  // spacer row
      {"", "[DivEnd]", "", "", ""},
  };
  EXPECT_EQ(GetCastListXML(cast, "T"), crlf(R"G(<?xml version="1.0" encoding="utf-8"?>
<CastInformation>
  <Title>T</Title>
  <Actors>
    <Divider Caption="Episode One" Type="Episode"/>
    <Actor FirstName="John" MiddleName="" LastName="Smith" BirthYear="1950" Role="Sheriff" CreditedAs="J. Smith" Voice="false" Uncredited="true"/>
    <Actor FirstName="Ann" MiddleName="" LastName="Lee" BirthYear="0" Role="Mouse" CreditedAs="" Voice="true" Uncredited="false"/>
    <Divider Caption="" Type="EndDiv"/>
  </Actors>
  <TRVCast>
    <CastMember>
      <Name>Episode One</Name>
      <Role>[DivEpisode]</Role>
    </CastMember>
    <CastMember>
      <Name>J. Smith</Name>
      <Role>Sheriff</Role>
      <IsUncredited>True</IsUncredited>
    </CastMember>
    <CastMember>
      <Name>Ann Lee</Name>
      <Role>Mouse</Role>
      <IsVoice>True</IsVoice>
      <IsRegular>True</IsRegular>
      <IsCreditOnly>True</IsCreditOnly>
    </CastMember>
    <CastMember>
      <Name/>
      <Role>[DivEnd]</Role>
    </CastMember>
  </TRVCast>
</CastInformation>
)G"));
  // Credits gets just one of the three rows: the uncredited director and the member without a role
  // are left out of it. Nothing is lost, as TRVCrew has them all, with an empty Role for the last
  // one. GetCrewXML differs here, since it writes an uncredited member as a credit with a custom
  // role.
  const std::vector<CreditListRow> crew = {
      {"Jane Doe", "Jane Doe", "Director", "", ""},
      {"Smith, John", "J. Smith", "Director (uncredited)", "1950", "cr"},
      {"No Role", "No Role", "", "", ""},
  };
  EXPECT_EQ(GetCrewListXML(crew, "T"), crlf(R"G(<?xml version="1.0" encoding="utf-8"?>
<CrewInformation>
  <Title>T</Title>
  <Credits>
    <Credit FirstName="Jane" MiddleName="" LastName="Doe" BirthYear="0" CreditType="Direction" CreditSubtype="Director" CreditedAs=""/>
  </Credits>
  <TRVCrew>
    <CrewMember>
      <Name>Jane Doe</Name>
      <Role>Director</Role>
    </CrewMember>
    <CrewMember>
      <Name>J. Smith</Name>
      <Role>Director</Role>
      <IsUncredited>True</IsUncredited>
      <IsRegular>True</IsRegular>
    </CrewMember>
    <CrewMember>
      <Name>No Role</Name>
      <Role/>
    </CrewMember>
  </TRVCrew>
</CrewInformation>
)G"));
}

// The mark stays in the role in this layout, so Ann Lee ends up with "A (voice)/B". "Lee, Ann"
// merges with the first row because the credited name is the same. The two dividers show the merge
// without roles: the first is given an empty one and gets a colon in the list, the second stays
// without a Role element.
TEST_F(CastCrewXML, ListRowsIn2xLayout) {
  const std::vector<CreditListRow> cast = {
      {"Ann Lee", "Ann Lee", "A (voice)", "", "v"},
      {"", "", "", "", ""},
      {"Cast", "[Divider]", "", "", ""},
      {"", "", "", "", ""},
      {"Cast", "[Divider]", "", "", ""},
      {"Lee, Ann", "Ann Lee", "B", "", ""},
  };
  const QString xml = GetCastListXML(cast, "T");
  // dividers are not told apart: they become entries named after their marker
  EXPECT_EQ(entriesOf(xml, true), QStringList({"Ann Lee:A (voice)/B", "[Divider] :", "[Divider] "}));
  const std::vector<CreditListRow> crew = {
      {"Jane Doe", "Jane Doe", "Director", "", ""},
      {"Al Bo", "Al Bo", "Grip", "", ""},
      {"Cy Dee", "Cy Dee", "Gaffer", "", ""},
  };
  // Director is written with child elements, while Grip and Gaffer have no subtype of their own
  // and take the attribute form.
  const QString crewXml = GetCrewListXML(crew, "T");
  EXPECT_TRUE(crewXml.contains("<CreditSubtype>Director</CreditSubtype>"));
  EXPECT_TRUE(crewXml.contains(R"G(LastName="Bo" BirthYear="0" CreditType="Other" CreditSubtype="Custom" CreditedAs="" CustomRole="Grip"/>)G"));
  EXPECT_TRUE(crewXml.contains(R"G(CustomRole="Gaffer"/>)G"));
}

TEST_F(CastCrewXML, ListRowsWithTranslatedMarks) {
  IsProfiler3Database = true;
  // Just the two marks are translated in the table. "Regisseur" has no entry, so nothing leads
  // from it back to Director.
  CurrentDatabase->executeChecked("INSERT INTO Translation (OriginalString, UserString) VALUES "
                                  "('(uncredited)', '(nicht genannt)'), ('(voice)', '(Stimme)')");
  UseUserDefinedStrings = true;
  const std::vector<CreditListRow> crew = {
      {"Jane Doe", "Jane Doe", "Regisseur", "", ""},
      {"Al Bo", "Al Bo", "Regisseur (nicht genannt)", "", "c"},
  };
  const QString xml = GetCrewListXML(crew, "T");
  const std::vector<CreditListRow> cast = {{"Ann Lee", "Ann Lee", "Maus (Stimme)", "", "v"}};
  const QString castXml = GetCastListXML(cast, "T");
  // TearDown does not reset this global, so it is switched off here, before the checks, and cannot
  // reach the next test.
  UseUserDefinedStrings = false;
  // a translated built-in role is a custom role; the uncredited member is only in the own records
  EXPECT_TRUE(xml.contains(R"G(CreditType="Other" CreditSubtype="Custom" CreditedAs="" CustomRole="Regisseur"/>)G"));
  EXPECT_FALSE(xml.contains(R"G(LastName="Bo")G"));
  // The translated mark is recognised as well: it is cut from the role and turned into
  // IsUncredited.
  EXPECT_TRUE(xml.contains("<Name>Al Bo</Name>\r\n      <Role>Regisseur</Role>\r\n      <IsUncredited>True</IsUncredited>"));
  EXPECT_TRUE(castXml.contains(R"G(Role="Maus" CreditedAs="" Voice="true")G")) << castXml.toStdString();
}

TEST_F(CastCrewXML, CopyShownRecordToClipboard) {
  // P1 has a title but no credits, and P2 has a credit but an empty title, so the two replacement
  // titles can be told apart. Without credits the title is "empty", even though the film has one;
  // with credits and no title it is "No Title".
  CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('P1', 'Film')");
  CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('P2', '')");
  CurrentDatabase->executeChecked(
      "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsCast) VALUES ('Ann Lee', 'A', 'P2', 1, 0, 1)");
  CurrentID = "P1";
  CurrentIDIsEpisode = false;
  CopyCastToClipboard();
  const QString empty = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(empty.contains("<Title>empty</Title>\r\n  <Actors/>\r\n  <TRVCast/>")) << empty.toStdString();
  CurrentID = "P2";
  CopyCastToClipboard();
  const QString one = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(one.contains("<Title>No Title</Title>")) << one.toStdString();
  EXPECT_TRUE(one.contains("<Role>A</Role>"));
  // P2 has a cast row only, so its crew block is empty although the cast one is not.
  CopyCrewToClipboard();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("<TRVCrew/>"));
  // CurrentID is a global that TearDown leaves as it is, so the test clears it itself.
  CurrentID.clear();
}

// The clipboard's cast and crew stand in their stored order.
TEST_F(CastCrewXML, CopiedCreditsKeepTheirStoredOrder) {
  FillStoredOrder(*CurrentDatabase);
  CurrentID = StoredOrderId();
  CurrentIDIsEpisode = false;
  for (const bool cast : {true, false}) {
    if (cast) CopyCastToClipboard();
    else CopyCrewToClipboard();
    const QString xml = QGuiApplication::clipboard()->text();
    // A name that is missing gives -1. Checking the first position against 0 is enough, since the
    // others have to be greater than the one before.
    QList<qsizetype> at;
    for (const QString& name : ExpectedStoredLists().at(cast ? "Cast" : "Crew"))
      at << xml.indexOf("<Name>" + name + "</Name>");
    EXPECT_TRUE(at[0] >= 0 && at[0] < at[1] && at[1] < at[2]) << xml.toStdString();
  }
  CurrentID.clear();
}

// A series with two episodes of season 1 (and one of season 2): a regular in
// both, a guest in the first.
void addSeason() {
  Database& db = *CurrentDatabase;
  db.executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
  // The second episode is inserted before the first, so a right order in the output must come from
  // the episode number. The first has only an original title, which makes it "Pilot" whichever
  // title is preferred; the second has both and shows the preference.
  db.executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle) "
                    "VALUES ('E2', 'S1', '1', '02', 'Second', 'Zweite'), ('E1', 'S1', '1', '01', '', 'Pilot'), "
                    "('E3', 'S1', '2', '01', 'Other', '')");
  const char* sql =
      "INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, BirthYear, IsUncredited, IsVoice, IsCast, IsRegular) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
  // The last five values are birth year, uncredited, voice, cast and regular. The same regular is
  // stored once per episode, which gives the separated form something to pull together.
  db.executeChecked(sql, {"J. Smith", "Sheriff", 1, "E1", 1950, 0, 0, 1, 1});
  db.executeChecked(sql, {"Guest Star", "Thief", 2, "E1", 0, 1, 1, 1, 0});
  db.executeChecked(sql, {"J. Smith", "Sheriff", 1, "E2", 1950, 0, 0, 1, 1});
  db.executeChecked(sql, {"Jane Doe", "Director", 1, "E1", 0, 0, 0, 0, 0});
}

// Separated means that regulars are listed once, under a "Main Cast" divider, and are left out of
// the episodes. The second episode then has a divider and no actor below it. The TRVCast records
// are not separated: they name the regular again under each episode and have no entry for "Main
// Cast".
TEST_F(CastCrewXML, SeasonDocumentSeparated) {
  addSeason();
  WriteINIString("Main", "EpisodeDivider", " - ", SettingsFile);
  // After the series and the season come four switches: original titles first, cast (false for
  // crew), regulars separated, and credited names kept as with Ctrl.
  const QString xml = GetSeasonCreditsXMLText("S1", "1", false, true, true, false);
  EXPECT_EQ(xml, crlf(R"G(<CastInformation>
<Title>1</Title>
<Actors>
  <Divider Caption="Main Cast" Type="Episode"/>
    <Actor FirstName="John" MiddleName="" LastName="Smith" BirthYear="1950" Role="Sheriff" CreditedAs="J. Smith" Voice="false" Uncredited="false"/>
  
  <Divider Caption="1 - Pilot" Type="Episode"/>
    <Actor FirstName="Guest" MiddleName="" LastName="Star" BirthYear="0" Role="Thief" CreditedAs="" Voice="true" Uncredited="true"/>

  <Divider Caption="2 - Second" Type="Episode"/>
</Actors>
<TRVCast>
  <CastMember>
    <Name>1 - Pilot</Name>
    <Role>[DivEpisode]</Role>
  </CastMember>
    <CastMember>
      <Name>J. Smith</Name>
      <Role>Sheriff</Role>
      <IsRegular>True</IsRegular>
    </CastMember>
    <CastMember>
      <Name>Guest Star</Name>
      <Role>Thief</Role>
      <IsUncredited>True</IsUncredited>
      <IsVoice>True</IsVoice>
    </CastMember>

  <CastMember>
    <Name>2 - Second</Name>
    <Role>[DivEpisode]</Role>
  </CastMember>
    <CastMember>
      <Name>J. Smith</Name>
      <Role>Sheriff</Role>
      <IsRegular>True</IsRegular>
    </CastMember>
</TRVCast>
</CastInformation>)G"));
  XmlDocument doc = readBack(xml);
  ASSERT_TRUE(doc.root);
  // Three cast rows are stored for the season, but the regular's two make one entry here.
  EXPECT_EQ(doc.root->firstChild("Actors")->childElements("Actor").size(), 2u);
}

TEST_F(CastCrewXML, SeasonDocumentNotSeparated) {
  addSeason();
  // the default divider is written back to the settings file
  const QString cast = GetSeasonCreditsXMLText("S1", "1", true, true, false, true);
  // The fallback "unset" would come back if the key were still missing, so this shows that the
  // call above stored its default.
  EXPECT_EQ(GetINIString("Main", "EpisodeDivider", "unset", SettingsFile), ". ");
  XmlDocument doc = readBack(cast);
  ASSERT_TRUE(doc.root);
  QStringList entries;
  // Dividers are noted by caption and actors as first name and credited name. "J./" therefore
  // means that the alias was not applied: the first name is the credited one and CreditedAs is
  // empty.
  for (const XmlNode* e : doc.root->firstChild("Actors")->childElements())
    entries << (e->name() == "Divider" ? e->attribute("Caption") : e->attribute("FirstName") + "/" + e->attribute("CreditedAs"));
  // original titles first; with Ctrl the credited names stay
  EXPECT_EQ(entries, QStringList({"1. Pilot", "J./", "Guest/", "2. Zweite", "J./"}));

  // not separated: the regular stays in every episode's list
  EXPECT_EQ(GetSeasonCreditsXMLText("S1", "1", false, true, false, false), crlf(R"G(<CastInformation>
<Title>1</Title>
<Actors>
  <Divider Caption="1. Pilot" Type="Episode"/>
    <Actor FirstName="John" MiddleName="" LastName="Smith" BirthYear="1950" Role="Sheriff" CreditedAs="J. Smith" Voice="false" Uncredited="false"/>
    <Actor FirstName="Guest" MiddleName="" LastName="Star" BirthYear="0" Role="Thief" CreditedAs="" Voice="true" Uncredited="true"/>

  <Divider Caption="2. Second" Type="Episode"/>
    <Actor FirstName="John" MiddleName="" LastName="Smith" BirthYear="1950" Role="Sheriff" CreditedAs="J. Smith" Voice="false" Uncredited="false"/>
</Actors>
<TRVCast>
  <CastMember>
    <Name>1. Pilot</Name>
    <Role>[DivEpisode]</Role>
  </CastMember>
    <CastMember>
      <Name>J. Smith</Name>
      <Role>Sheriff</Role>
      <IsRegular>True</IsRegular>
    </CastMember>
    <CastMember>
      <Name>Guest Star</Name>
      <Role>Thief</Role>
      <IsUncredited>True</IsUncredited>
      <IsVoice>True</IsVoice>
    </CastMember>

  <CastMember>
    <Name>2. Second</Name>
    <Role>[DivEpisode]</Role>
  </CastMember>
    <CastMember>
      <Name>J. Smith</Name>
      <Role>Sheriff</Role>
      <IsRegular>True</IsRegular>
    </CastMember>
</TRVCast>
</CastInformation>)G"));

  const QString crew = GetSeasonCreditsXMLText("S1", "1", false, false, false, false);
  EXPECT_TRUE(crew.startsWith("<CrewInformation>\r\n<Title>1</Title>\r\n<Credits>\r\n  <Divider Caption=\"1. Pilot\" Type=\"Episode\"/>\r\n"
                              "    <Credit FirstName=\"Jane\" MiddleName=\"\" LastName=\"Doe\" BirthYear=\"0\" CreditType=\"Direction\""))
      << crew.toStdString();
  // The same episode has a voice guest in its cast, so this also shows that cast rows do not leak
  // into the crew document.
  EXPECT_FALSE(crew.contains("IsVoice"));
  // an empty season: title and the two empty containers
  EXPECT_EQ(GetSeasonCreditsXMLText("S1", "9", false, true, true, false),
            "<CastInformation>\r\n<Title>9</Title>\r\n<Actors/>\r\n<TRVCast/>\r\n</CastInformation>");
}

// None of these episodes has any credits, and each still gets its divider, so the children of
// Actors are exactly the captions to check.
TEST_F(CastCrewXML, EpisodeCaptions) {
  Database& db = *CurrentDatabase;
  db.executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
  // The numbers are inserted out of order, with 10 before 2, since a comparison as text would
  // leave those two that way round. One leading zero is taken from a number, so "001" becomes
  // "01", while the single "0" stays. Episode B has neither title and gets a replacement text.
  db.executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle) "
                    "VALUES ('A', 'S1', '1', '0', 'Zero', ''), ('B', 'S1', '1', '001', '', ''), "
                    "('C', 'S1', '1', '10', 'Ten', ''), ('D', 'S1', '1', '2', 'Two', ''), ('E', 'S1', '1', 'Pilot', 'Pilot', ''), "
                    "('F', 'S1', '1', '', 'Unnumbered Extra', '')");
  auto doc = GetSeasonCreditsXML("S1", "1", false, true, false, false);
  QStringList captions;
  for (const XmlNode* e : doc->firstChild("Actors")->childElements()) captions << e->attribute("Caption");
  // episode numbers order as numbers; one that is no number comes last; a
  // caption without a number is the title alone, and "0" keeps its number
  EXPECT_EQ(captions,
            QStringList({"0. Zero", "01. No title given", "2. Two", "10. Ten", "Unnumbered Extra", "Pilot. Pilot"}));
  // The own records have to name the episodes exactly as the dividers do, and in the same order.
  QStringList records;
  for (const XmlNode* e : doc->firstChild("TRVCast")->childElements()) records << XMLGetChildText(e, "Name");
  EXPECT_EQ(records, captions);
}

// This is a plain TEST without the fixture, as the path is worked out from text alone and needs no
// database; it therefore makes its own user folder.
TEST(SeasonFiles, NamesStayInTheSeriesFolder) {
  TempUserData ud(0);
  const QString folder = ud.path() + "Series";
  QDir().mkpath(folder);
  struct Case {
    QString season;
    bool cast;
    QString file;  // "" when refused
  };
  // The season is free text and becomes part of a file name. Slashes and backslashes are dropped,
  // so "../../etc" turns into the harmless-looking name "....etc" within the folder. A colon
  // becomes " -" and a question mark goes. A season is refused when nothing usable is left, as
  // with "/", or when it is just "." or "..".
  const Case cases[] = {
      {"1", true, "1_Cast.xml"},
      {"Season 2", false, "Season 2_Crew.xml"},
      {"Specials: Part 1?", true, "Specials - Part 1_Cast.xml"},
      {"../../etc", true, "....etc_Cast.xml"},
      {"a/b\\c", false, "abc_Crew.xml"},
      {"..", true, ""},
      {".", true, ""},
      {"", true, ""},
      {"/", true, ""},
  };
  for (const auto& c : cases) {
    QString err;
    // The folder is passed with a slash at its end, and the expected path has a single one before
    // the file name, so the slash must not be doubled.
    const auto path = SeasonCreditsFilePath(folder + "/", c.season, c.cast, &err);
    if (c.file.isEmpty()) {
      EXPECT_FALSE(path) << c.season.toStdString();
      // A refusal has to bring a message along, not just an empty result.
      EXPECT_FALSE(err.isEmpty());
    } else {
      ASSERT_TRUE(path) << c.season.toStdString();
      EXPECT_EQ(*path, QDir::cleanPath(folder) + "/" + c.file);
    }
  }
}

}  // namespace
