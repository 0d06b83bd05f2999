// A whole export run shares its reading between the profiles (currencies,
// retailers and users read once); every "DVD" element it writes must be the
// one the profile gets when it is written alone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QXmlStreamWriter>

#include "ExportFixture.h"
#include "database/CrewMapping.h"
#include "export/Profiler2Export.h"
#include "export/Profiler3Export.h"

namespace {

struct WholeRun : ExportTest {
  void SetUp() override {
    ExportTest::SetUp();
    LoadCrewMapping();
    // Look-up keys in other letter cases, shared by several profiles, and a
    // retailer without a row of its own data.
    c.exec("INSERT INTO Retailers (Name, Type, Website) VALUES ('Corner', 'Local', NULL)");
    c.exec("INSERT INTO Users (UserID, PhoneNumber, EmailAddress, IsActive) VALUES ('Cy', '555', 'cy@x', 1)");
    c.exec("INSERT OR REPLACE INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) VALUES"
           " ('Key_2', 5, 'usd', '2006-01-02 00:00:00', 'SHOP & CO'),"
           " ('Key_3', 7.5, 'EUR', '2006-01-03 00:00:00', 'Corner')");
    c.exec("INSERT OR REPLACE INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_2', 9, 'eur')");
    c.exec("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES"
           " (10, 'Key_2', 'cy', 'Watched', '2010-01-01 10:00:00'), (11, 'Key_3', 'Cy', 'Watched', NULL),"
           " (12, 'Key_3', 'ANN', 'Borrowed', '2010-02-01 10:00:00')");
  }
  static QByteArray between(const QByteArray& bytes, const QByteArray& from, const QByteArray& to) {
    const qsizetype a = bytes.indexOf(from), b = bytes.lastIndexOf(to);
    return a < 0 || b < a ? QByteArray("<missing>") : bytes.mid(a, b - a);
  }
  Recordset profiles() { return c.db().openRecordset("SELECT * FROM Profiles ORDER BY ProfileID"); }
};

TEST_F(WholeRun, Profiler3ElementsAsWrittenAlone) {
  const QString file = user.file("Profiler3.xml");
  ASSERT_TRUE(ExportProfiler3Database(file, "All"));
  QByteArray alone;
  {
    QBuffer buffer(&alone);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartElement("Collection");
    for (Recordset rs = profiles(); !rs.eof(); rs.moveNext()) ExportSingleProfiler3Data(w, rs);
    w.writeEndElement();
  }
  const QByteArray whole = between(readBytes(file), "<Collection>", "</Collection>");
  EXPECT_EQ(whole.toStdString(), between(alone, "<Collection>", "</Collection>").toStdString());
  EXPECT_EQ(whole.count("<ID>"), 6);  // "<DVD>" also names a media type here
  EXPECT_TRUE(whole.contains("cy@x"));
}

TEST_F(WholeRun, Profiler2ElementsAsWrittenAlone) {
  const QString file = user.file("Profiler2.xml");
  ASSERT_TRUE(ExportProfilerDatabase(file, "All"));
  QByteArray alone;
  {
    QBuffer buffer(&alone);
    buffer.open(QIODevice::WriteOnly);
    ProfilerLineWriter out(buffer);
    for (Recordset rs = profiles(); !rs.eof(); rs.moveNext()) ExportSingleProfilerData(rs, out, true);
  }
  const QByteArray whole = between(readBytes(file), "<DVD>", "</Collection>");
  EXPECT_EQ(whole.toStdString(), alone.toStdString());
  EXPECT_EQ(whole.count("<DVD>"), 6);
  EXPECT_TRUE(whole.contains("<PurchPlaceType>L</PurchPlaceType>"));
}

}  // namespace
