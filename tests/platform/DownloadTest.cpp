// Downloading from a small HTTP server that the test runs on 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <map>

#include "platform/Download.h"
#include "support/TestSupport.h"

namespace {
// Serves fixed bodies by path; everything else is 404. Each response asks to
// be cached for an hour, so a client that caches would show the old body.
class TinyHttpServer {
 public:
  std::map<QByteArray, QByteArray> pages;
  QList<QByteArray> requests;

  TinyHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  QString url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }

 private:
  void serve(QTcpSocket* s) {
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    if (!buf.contains("\r\n\r\n")) return;
    requests.push_back(buf);
    const QByteArray path = buf.split(' ').value(1);
    buffers_.erase(s);
    const auto it = pages.find(path);
    QByteArray head = it == pages.end() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n";
    const QByteArray body = it == pages.end() ? QByteArray("<h1>Not Found</h1>") : it->second;
    head += "Content-Length: " + QByteArray::number(body.size()) +
            "\r\nCache-Control: max-age=3600\r\nLast-Modified: Sat, 01 Jan 2000 00:00:00 GMT\r\n"
            "Connection: close\r\n\r\n";
    s->write(head + body);
    s->disconnectFromHost();
  }
  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> buffers_;
};
}  // namespace

TEST(Download, FetchesFreshContentEveryTime) {
  TempUserData user;
  TinyHttpServer server;
  QByteArray big(300000, 'x');
  server.pages["/list.txt"] = "version 1";
  server.pages["/big.bin"] = big;
  const QString file = user.file("list.txt");

  ASSERT_TRUE(DownloadFile(server.url("/list.txt"), file));
  EXPECT_EQ(readBytes(file), "version 1");

  server.pages["/list.txt"] = "version 2";
  ASSERT_TRUE(DownloadFile(server.url("/list.txt"), file));
  EXPECT_EQ(readBytes(file), "version 2");
  ASSERT_EQ(server.requests.size(), 2);
  for (const QByteArray& req : server.requests) {
    EXPECT_TRUE(req.contains("Cache-Control: no-cache")) << req.toStdString();
    EXPECT_TRUE(req.contains("Pragma: no-cache")) << req.toStdString();
  }

  ASSERT_TRUE(DownloadFile(server.url("/big.bin"), user.file("big.bin")));
  EXPECT_EQ(readBytes(user.file("big.bin")), big);
  EXPECT_TRUE(user.readTrace().contains("DownloadFile(" + server.url("/list.txt") + ", " + file + ")"));
}

TEST(Download, FailuresLeaveNoFileBehind) {
  TempUserData user;
  TinyHttpServer server;
  server.pages["/ok.txt"] = "ok";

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
