// Downloading from a small HTTP server that the test runs on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

#include "platform/Download.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"


TEST(Download, FetchesFreshContentEveryTime) {
  TempUserData user;
  TestHttpServer server;
  QByteArray big(300000, 'x');
  server.set("/list.txt", "version 1");
  server.set("/big.bin", big);
  const QString file = user.file("list.txt");

  ASSERT_TRUE(DownloadFile(server.url("/list.txt"), file));
  EXPECT_EQ(readBytes(file), "version 1");

  server.set("/list.txt", "version 2");
  ASSERT_TRUE(DownloadFile(server.url("/list.txt"), file));
  EXPECT_EQ(readBytes(file), "version 2");
  ASSERT_EQ(server.requests().size(), 2);
  for (const TestHttpServer::Request& req : server.requests()) {
    EXPECT_EQ(req.headers.value("cache-control"), "no-cache") << req.raw.toStdString();
    EXPECT_EQ(req.headers.value("pragma"), "no-cache") << req.raw.toStdString();
  }

  ASSERT_TRUE(DownloadFile(server.url("/big.bin"), user.file("big.bin")));
  EXPECT_EQ(readBytes(user.file("big.bin")), big);
  EXPECT_TRUE(user.readTrace().contains("DownloadFile(" + server.url("/list.txt") + ", " + file + ")"));
}

TEST(Download, FailuresLeaveNoFileBehind) {
  TempUserData user;
  TestHttpServer server;
  server.set("/ok.txt", "ok");

  EXPECT_FALSE(DownloadFile(server.url("/missing.txt"), user.file("missing.txt")));
  EXPECT_FALSE(QFileInfo::exists(user.file("missing.txt")));

  // A failed download keeps the file that was there.
  writeBytes(user.file("kept.txt"), "earlier");
  EXPECT_FALSE(DownloadFile(server.url("/missing.txt"), user.file("kept.txt")));
  EXPECT_EQ(readBytes(user.file("kept.txt")), "earlier");

  // Nobody listening, and a folder that does not exist.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  const quint16 port = closed.serverPort();
  closed.close();
  EXPECT_FALSE(DownloadFile(QStringLiteral("http://127.0.0.1:%1/x").arg(port), user.file("refused.txt")));
  EXPECT_FALSE(QFileInfo::exists(user.file("refused.txt")));
  EXPECT_FALSE(DownloadFile(server.url("/ok.txt"), user.file("no/such/folder/ok.txt")));

  EXPECT_EQ(QDir(user.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"Debug.log", "kept.txt"}));
}

// A resource above the caller's limit is refused, whether the server announces
// its length or only closes the connection at the end; the file stays as it was.
TEST(Download, RefusesResourcesAboveTheLimit) {
  TempUserData user;
  TestHttpServer server;
  const QByteArray body(5000, 'x');
  server.set("/announced.bin", body);
  TestHttpServer::Page unannounced;
  unannounced.body = body;
  unannounced.sendLength = false;
  server.set("/unannounced.bin", unannounced);

  for (const char* path : {"/announced.bin", "/unannounced.bin"}) {
    const QString file = user.file("limited.bin");
    writeBytes(file, "earlier");
    EXPECT_FALSE(DownloadFile(server.url(path), file, 4999)) << path;
    EXPECT_EQ(readBytes(file), "earlier") << path;
    EXPECT_TRUE(DownloadFile(server.url(path), file, 5000)) << path;
    EXPECT_EQ(readBytes(file), body) << path;
  }
}

// A user name and password in the address never reach the trace log, neither
// on the way in nor in the reason of a failure.
TEST(Download, TracesAddressesWithoutUserOrPassword) {
  TempUserData user;
  TestHttpServer server;
  server.set("/ok.txt", "ok");
  const QString base = QStringLiteral("http://ann:s3cret@127.0.0.1:%1").arg(server.port());
  EXPECT_TRUE(DownloadFile(base + "/ok.txt", user.file("ok.txt")));
  EXPECT_FALSE(DownloadFile(base + "/missing.txt", user.file("missing.txt")));
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains(server.url("/missing.txt"))) << trace.toStdString();
  EXPECT_FALSE(trace.contains("s3cret")) << trace.toStdString();
  EXPECT_FALSE(trace.contains("ann@")) << trace.toStdString();
}
