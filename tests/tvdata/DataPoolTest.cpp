// The online data pool: list parsing, version comparison, the choice of the
// server and the loading of both pools from an HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QNetworkProxy>

#include "TVDataFixture.h"
#include "database/DbInfo.h"
#include "core/Trace.h"
#include "shell/Startup.h"
#include "tvdata/DataPool.h"

namespace {

// The shapes a line can have: a bare name, a file with its extension, and an entry without a
// revision.
const QStringList kTVList = {"Revision: 12", "abc|Series ABC|12", "def.7z|Series DEF|11", "ghi|Series GHI"};

QStringList ticked(const PoolList& list) {
  QStringList out;
  for (const TVDataItem& i : list.items)
    if (i.ticked) out << i.text;
  return out;
}

}  // namespace

// Against a stored 11 only ABC with 12 is newer; against 0 DEF is too, while GHI has no revision
// and stays unticked. The last list goes past 32 bits: cut to 32 bits, 4294967296 would be 0 and
// no longer above the stored 40000.
TEST_F(TVDataTest, TVListTicksWhatIsNewerThanTheStoredRevision) {
  const QString server = "http://pool.test/tv/";
  const PoolList list = ParsePoolList(PoolKind::TV, kTVList, server, 11, "1.0.0");
  ASSERT_TRUE(list.ok);
  EXPECT_EQ(list.revision, 12);
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[0].key, "Key_abc");
  // A name without an extension gets .xml, one with an extension is taken as it is. The server
  // address goes straight in front, so it is given with its closing slash.
  EXPECT_EQ(list.items[0].tag, server + "abc.xml");
  EXPECT_EQ(list.items[0].toolTip, "Series ABC");
  EXPECT_EQ(list.items[1].tag, server + "def.7z");
  EXPECT_EQ(list.items[2].text, "Series GHI");
  EXPECT_EQ(ticked(list), QStringList{"Series ABC"});  // equal revision and none: not ticked
  // A database that never updated (no "LastTVUpdate" reads 0).
  EXPECT_EQ(ticked(ParsePoolList(PoolKind::TV, kTVList, server, 0, "1.0.0")),
            (QStringList{"Series ABC", "Series DEF"}));
  // Revisions beyond 16 bits.
  EXPECT_EQ(ticked(ParsePoolList(PoolKind::TV, {"Revision: 5000000000", "big|Big|4294967296"}, server, 40000, "1")),
            QStringList{"Big"});
  EXPECT_TRUE(messages().isEmpty());
}

// A faulty line costs only itself: the list stays ok and the good lines around it come through.
// Case does not matter for a repeated name, so ABC repeats abc and the first one stays.
TEST_F(TVDataTest, FaultyListLinesAreSkippedAndTraced) {
  const PoolList list = ParsePoolList(PoolKind::TV,
                                      {"Revision: 3", "no bar here", "", "onlyone", "|Nameless|2", "abc|First|2",
                                       "ABC|Repeated|2", "bad|Bad revision|x2", "ok|Fine|2"},
                                      "http://p.test/", 0, "1.0.0");
  ASSERT_TRUE(list.ok);
  QStringList texts;
  for (const TVDataItem& i : list.items) texts << i.text;
  EXPECT_EQ(texts, (QStringList{"First", "Fine"}));
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("|Nameless|2")) << trace.toStdString();
  EXPECT_TRUE(trace.contains("ABC|Repeated|2"));
  EXPECT_TRUE(trace.contains("bad|Bad revision|x2"));
  // A line without a bar is skipped without a trace, unlike one that has bars but no name, a
  // repeated name or a bad revision.
  EXPECT_FALSE(trace.contains("no bar here"));

  // A revision line without a whole number makes the whole list faulty.
  for (const QString& first : {QString("Revision 12"), QString("Revision: twelve"), QString("Revision:"), QString()})
    EXPECT_FALSE(ParsePoolList(PoolKind::TV, {first, "abc|ABC|1"}, "http://p.test/", 0, "1.0.0").ok)
        << first.toStdString();
}

// Parts are compared as numbers from the left: 1.10.0 is above 1.9.99, where a comparison as text
// would put it below. A missing part counts as 0, so 1.0 equals 1.0.0, and a last part of 100000
// does not outweigh a higher middle part.
TEST(DataPool, VersionsCompareByTheirParts) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  for (const Case& c : std::initializer_list<Case>{{"0.2.0", "0.1.150", 1},
                                                   {"0.1.150", "0.2.0", -1},
                                                   {"1.0.0", "1.0.0", 0},
                                                   {"1.0", "1.0.0", 0},
                                                   {"1.10.0", "1.9.99", 1},
                                                   {"2.0.0", "10.0.0", -1},
                                                   {"0.0.100000", "0.1.0", -1}}) {
    const int r = CompareVersions(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(DataPool, OnlyWebAddressesAreFetched) {
  for (const char* ok : {"http://pool.test/tv/", "HTTPS://pool.test/"}) EXPECT_TRUE(IsWebUrl(ok)) << ok;
  for (const char* bad : {"file:///etc/passwd", "ftp://pool.test/", "/tmp/pool/", "", "http:///nohost", "javascript:x"})
    EXPECT_FALSE(IsWebUrl(bad)) << bad;
  TempUserData user;
  // The local file exists, so the fetch cannot fail merely because there is nothing to copy.
  writeBytes(user.file("local.txt"), "x");
  EXPECT_FALSE(FetchPoolFile("file://" + user.file("local.txt"), user.file("copy.txt")));
}

// The calls pass revision 7 and program version 0.1.150. alias.7z is ticked for its revision 8,
// but new.zip for its version 0.2.0, although its revision is only 1. Programs of the same or an
// older version stay unticked, as does skin.zip with the equal revision 7.
TEST_F(TVDataTest, DataListTicksNewerProgramsAndTellsOnce) {
  const QString server = "http://pool.test/data/";
  const PoolList list = ParsePoolList(PoolKind::Data,
                                      {"Revision: 7", "alias.7z|Alias|Aliases|8", "new.zip|Program|Version 0.2.0|1",
                                       "same.zip|Program|Version 0.1.150|1", "older.zip|Program|Version 0.1.149",
                                       "odd.zip|Program|Version 0.2|9", "skin.zip|Skin|A skin|7", "short|Tool"},
                                      server, 7, "0.1.150");
  ASSERT_TRUE(list.ok);
  // Seven lines go in and five items come out. The version of odd.zip has only two parts, and its
  // line is looked for in the trace below.
  ASSERT_EQ(list.items.size(), 5u);
  // Unlike in the TV list, the key is the whole address, and the tag is the line's second field.
  EXPECT_EQ(list.items[0].key, server + "alias.7z");
  EXPECT_EQ(list.items[0].text, "Alias: Aliases");
  EXPECT_EQ(list.items[0].tag, "Alias");
  EXPECT_EQ(list.items[0].toolTip, "Aliases");
  EXPECT_EQ(ticked(list), (QStringList{"Alias: Aliases", "Program: Version 0.2.0"}));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "New program version is available!");
  EXPECT_EQ(prompts.asked[0].title, "New version!");
  EXPECT_TRUE(user.readTrace().contains("odd.zip|Program|Version 0.2|9"));
}

// /gone/ has no list, so the search goes on to /good/ and ends there. /unused/ offers a higher
// revision, but the order in the server file decides.
TEST_F(TVDataTest, TVServerIsTheFirstCandidateWhoseListArrives) {
  server.set("/tv/_server.txt", (server.url("/gone/") + "\r\n" + server.url("/good/") + "\r\n" +
                                 server.url("/unused/") + "\r\n").toUtf8());
  server.set("/good/_List.txt", "Revision: 2\r\nabc|Series ABC|2\r\n");
  server.set("/unused/_List.txt", "Revision: 9\r\n");
  aimPool("URLTVUpdate", "/tv");
  const PoolList list = LoadTVPool();
  ASSERT_TRUE(list.ok);
  EXPECT_EQ(list.serverUrl, server.url("/good/"));
  EXPECT_EQ(list.items.size(), 1u);
  // The chosen server's list is requested twice, and that of /unused/ not at all.
  EXPECT_EQ(paths(), (QStringList{"/tv/_server.txt", "/gone/_List.txt", "/good/_List.txt", "/good/_List.txt"}));
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(TempDataFolder + "temp.tmp"));

  // No server file, an empty one, or one naming only other schemes: the base folder serves.
  server.set("/tv/_List.txt", "Revision: 1\r\n");
  for (const QByteArray& serverFile : {QByteArray(), QByteArray("\r\n"), QByteArray("file:///tmp/\r\n")}) {
    // A null array stands for no file, so the one set above must be removed. An array with just a
    // line end is not null and is served.
    if (serverFile.isNull()) server.remove("/tv/_server.txt");
    else server.set("/tv/_server.txt", serverFile);
    EXPECT_EQ(LoadTVPool().serverUrl, server.url("/tv/")) << serverFile.toStdString();
  }
}

// Nothing is set on the server at first, so the fetch itself fails; then a list arrives whose
// revision is no number. Each failed load adds one prompt.
TEST_F(TVDataTest, PoolFailuresAreTold) {
  aimPool("URLTVUpdate", "/tv");
  const PoolList missing = LoadTVPool();
  EXPECT_FALSE(missing.ok);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Error connecting to or downloading from \r\n" + server.url("/tv/"));
  EXPECT_EQ(prompts.asked[0].title, "Error getting list");

  server.set("/tv/_List.txt", "Revision: soon\r\nabc|ABC|1\r\n");
  EXPECT_FALSE(LoadTVPool().ok);
  ASSERT_EQ(prompts.asked.size(), 2u);
  EXPECT_TRUE(prompts.asked[1].text.endsWith(server.url("/tv/_List.txt"))) << prompts.asked[1].text.toStdString();

  // A base address of another scheme is never fetched.
  WriteINIString("Main", "URLTVUpdate", "file://" + user.path(), SettingsFile);
  // The folder holds a well-formed list, so the load would succeed if the file address were
  // followed.
  writeBytes(user.file("_List.txt"), "Revision: 1\r\nabc|ABC|1\r\n");
  EXPECT_FALSE(LoadTVPool().ok);
  EXPECT_EQ(prompts.asked.size(), 3u);
}

// An answer that is no list of the pool (a web page, a binary file, text
// without its revision line) says so, not that the connection failed, and the
// trace shows how the answer begins.
TEST_F(TVDataTest, AnAnswerThatIsNoListSaysSoAndTracesItsFirstBytes) {
  struct Case {
    const char* name;
    QByteArray body;
    const char* traced;  // how the trace shows the answer's beginning
  };
  // The binary body is given with a length because it holds zero bytes, at which a plain C string
  // would end. The expected texts show line ends and control bytes as hex codes, and need only be
  // the start of what is traced.
  const std::vector<Case> cases = {
      {"page", "<!DOCTYPE html>\r\n<html><body>Parked domain</body></html>", "<!DOCTYPE html>\\x0d\\x0a<html><body>"},
      {"binary", QByteArray("PK\x03\x04\x00\x00garbage", 14), "PK\\x03\\x04\\x00\\x00garbage"},
      {"text", "abc|Series ABC|12\r\n", "abc|Series ABC|12\\x0d\\x0a"},
  };
  aimPool("URLTVUpdate", "/tv");
  aimPool("URLDataUpdate", "/data");
  for (const Case& c : cases) {
    for (const char* pool : {"/tv/", "/data/"}) {
      // Drops the prompts of the round before, so that each round can expect exactly one message.
      prompts.asked.clear();
      const QString listUrl = server.url(QString(pool) + "_List.txt");
      server.set(QByteArray(pool) + "_List.txt", c.body);
      const PoolList list = QString(pool) == "/tv/" ? LoadTVPool() : LoadDataPool();
      EXPECT_FALSE(list.ok) << c.name;
      EXPECT_TRUE(list.items.empty()) << c.name;
      ASSERT_EQ(messages().size(), 1) << c.name << pool;
      EXPECT_EQ(messages()[0], "The server's answer is not a list of the pool:\r\n" + listUrl) << c.name;
      EXPECT_EQ(prompts.asked[0].title, "Error getting list");
      const QString trace = user.readTrace();
      // Address and beginning are looked for together, so the entry of another round cannot pass
      // for this one.
      EXPECT_TRUE(trace.contains("The answer of " + listUrl + " is not a list of the pool; it begins: " + c.traced))
          << c.name << "\n" << trace.toStdString();
    }
  }
  // No temporary file may stay behind, even though every load here failed.
  EXPECT_FALSE(QFileInfo::exists(TempDataFolder + "temp.tmp"));
}

TEST_F(TVDataTest, MissingPoolAddressesGetTheirDefaults) {
  // The default pool is asked through the test server as a proxy, which
  // refuses: nothing leaves this machine, not even a name lookup.
  QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", server.port()));
  // The proxy holds for the whole program. The destructor takes it back even if the test is left
  // early; otherwise later tests would send their requests through it.
  struct ResetProxy {
    ~ResetProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
  } resetProxy;
  QString base;
  EXPECT_FALSE(LoadTVPool(&base).ok);
  // A request through a proxy names its target host, which shows that the default address was
  // asked. With no request at all, value(0) gives an empty one and the check fails without reading
  // past the end.
  EXPECT_TRUE(server.requests().value(0).raw.contains("pool.trovalan.example.org")) << server.requests().size();
  EXPECT_EQ(base, DefaultURLTVUpdate + "/");
  // The default is also written to the settings, without the slash that base ends with.
  EXPECT_EQ(GetINIString("Main", "URLTVUpdate", "", SettingsFile), DefaultURLTVUpdate);
  LoadDataPool(&base);
  EXPECT_EQ(GetINIString("Main", "URLDataUpdate", "", SettingsFile), DefaultURLDataUpdate);
  // Has to be lifted before the mirror is asked, so that those requests reach the test server
  // directly.
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  // An own mirror stays as the user wrote it.
  aimPool("URLTVUpdate", "/mirror");
  LoadTVPool(&base);
  EXPECT_EQ(base, server.url("/mirror/"));
  EXPECT_EQ(GetINIString("Main", "URLTVUpdate", "", SettingsFile), server.url("/mirror"));
}

TEST_F(TVDataTest, DataPoolTakesTheServerFilesFirstLineAndTraces) {
  DebugLevel = 0xFFFF & ~TraceLevel::Time;
  // With 4 stored, the alias file at 5 is newer and gets ticked, while the language file at 4 is
  // equal and does not.
  WriteDbInfo("LastDataUpdate", "4");
  server.set("/data/_server.txt", (server.url("/mirror/") + "\r\n" + server.url("/other/") + "\r\n").toUtf8());
  server.set("/mirror/_List.txt", "Revision: 5\r\nalias.xml|Alias|Aliases|5\r\nlang.xml|Language|German|4\r\n");
  aimPool("URLDataUpdate", "/data");
  QString base;
  const PoolList list = LoadDataPool(&base);
  ASSERT_TRUE(list.ok);
  EXPECT_EQ(base, server.url("/data/"));
  EXPECT_EQ(list.serverUrl, server.url("/mirror/"));
  EXPECT_EQ(ticked(list), QStringList{"Alias: Aliases"});
  // The list is requested once, without the earlier request that the TV pool makes to choose its
  // server.
  EXPECT_EQ(paths(), (QStringList{"/data/_server.txt", "/mirror/_List.txt"}));
  const QString trace = user.readTrace();
  for (const QString& line : {QString("Enter:    Start Case DataUpdate"), QString("Info:     Start loading _server.txt"),
                              QString("Info:     ServerURL = ") + server.url("/mirror/"),
                              QString("Info:     Read Update Revision number"), QString("Info:     5"),
                              QString("Info:     Read Data revision from DB"), QString("Info:     4"),
                              QString("Info:     Finish parsing _list"), QString("Exit:     Finish Case DataUpdate")})
    EXPECT_TRUE(trace.contains(line)) << line.toStdString() << "\n" << trace.toStdString();

  // A wrong first line is used as it stands; the list fetch then fails and is told.
  server.set("/data/_server.txt", "nonsense\r\n" + server.url("/mirror/").toUtf8());
  // The second line names a server that has a list, but it is not tried, and the message shows the
  // first line unchanged.
  EXPECT_FALSE(LoadDataPool().ok);
  EXPECT_EQ(messages().last(), "Error connecting to or downloading from \r\nnonsense");
}
