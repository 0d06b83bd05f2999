/*
 * Answers HTTP requests on the loopback address from a table of pages held in memory, and logs
 * each request for later inspection. A connection's bytes collect in a buffer until the head is
 * complete; then the request is logged, its hook runs, and the page goes out at once or after a
 * delay. Each connection carries one answer and is then closed. Everything runs on Qt signals, so
 * the thread that owns the server must be running an event loop for a client to get a reply.
 */
#include "support/TestHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

TestHttpServer::TestHttpServer() {
  // Port 0 lets the system pick a free port, so several servers can run side by side; url() and
  // port() report the one chosen.
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* s = server_.nextPendingConnection()) {
      QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
      QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
        // Also clears the partial head of a client that left early. deleteLater is needed because
        // the socket is still emitting this signal.
        buffers_.erase(s);
        s->deleteLater();
      });
    }
  });
}

TestHttpServer::~TestHttpServer() { server_.close(); }

void TestHttpServer::set(const QByteArray& path, const QByteArray& body, int status, int delayMs) {
  Page p;
  p.status = status;
  p.body = body;
  p.delayMs = delayMs;
  pages_[path] = p;
}

void TestHttpServer::set(const QByteArray& path, const Page& page) { pages_[path] = page; }

void TestHttpServer::remove(const QByteArray& path) { pages_.erase(path); }

// Files are read now, so later changes on disk don't show. With the prefix "/x/", "art/my pic.jpg"
// is stored as "/x/art/my%20pic.jpg", because serve compares paths undecoded.
void TestHttpServer::serveFolder(const QString& folder, const QByteArray& prefix) {
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString rel = QDir(folder).relativeFilePath(file);
    set(prefix + QUrl::toPercentEncoding(rel, "/"), f.readAll());
  }
}

QString TestHttpServer::url(const QString& path) const {
  // The port goes in first: were the path inserted before it, an escape such as %20 in it could be
  // taken for a place marker.
  return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

quint16 TestHttpServer::port() const { return server_.serverPort(); }

// n counts from 1 over all requests of this server, whatever their path.
void TestHttpServer::onRequest(int n, std::function<void(const Request&)> hook) { hooks_[n] = std::move(hook); }

QList<QByteArray> TestHttpServer::requestedPaths() const {
  QList<QByteArray> out;
  for (const Request& r : requests_) out.push_back(r.path);
  return out;
}

void TestHttpServer::serve(QTcpSocket* s) {
  QByteArray& buf = buffers_[s];
  buf += s->readAll();
  const qsizetype end = buf.indexOf("\r\n\r\n");
  if (end < 0) return;
  Request req;
  req.raw = buf.left(end + 4);
  // This ends the life of buf, so the head must be copied out before it.
  buffers_.erase(s);
  const QList<QByteArray> lines = req.raw.split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  req.method = first.value(0);
  req.path = first.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
  }
  requests_.push_back(req);
  const auto hook = hooks_.find(int(requests_.size()));
  // Runs before the page lookup, so a hook can still change or remove the page this very request
  // gets.
  if (hook != hooks_.end()) hook->second(req);

  const auto it = pages_.find(req.path);
  const int delay = it == pages_.end() ? 0 : it->second.delayMs;
  if (delay <= 0) {
    answer(s, req);
    return;
  }
  QPointer<QTcpSocket> guard(s);
  // The page is looked up again when the timer fires, so a change made during the delay is what
  // the client sees. The request is captured by value because serve has returned by then.
  QTimer::singleShot(delay, s, [this, guard, req] {
    if (guard) answer(guard, req);
  });
}

void TestHttpServer::answer(QTcpSocket* s, const Request& req) {
  const auto it = pages_.find(req.path);
  Page page;
  if (it == pages_.end()) {
    page.status = 404;
    page.body = "<h1>Not Found</h1>";
    page.contentType = "text/html";
  } else {
    page = it->second;
  }
  QByteArray reason = page.status == 200 ? "OK" : page.status == 404 ? "Not Found" : "Status";
  QByteArray head = "HTTP/1.1 " + QByteArray::number(page.status) + " " + reason + "\r\n";
  head += "Content-Type: " + page.contentType + "\r\n";
  // Without a length the client can tell the end of the body only by the connection closing.
  if (page.sendLength) head += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
  head += "Cache-Control: max-age=3600\r\nLast-Modified: Sat, 01 Jan 2000 00:00:00 GMT\r\n"
          "Connection: close\r\n\r\n";
  s->write(head);
  if (req.method != "HEAD") s->write(page.body);
  // Qt first writes out what is still pending, then closes, which leads to the disconnected
  // handler above.
  s->disconnectFromHost();
}
