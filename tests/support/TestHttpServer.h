#pragma once
// A small HTTP server for tests, on 127.0.0.1 and a free port. Each path has a
// status, a body and an optional delay; everything else is 404. Requests are
// logged with their headers, and a hook may run when the n-th request arrives
// (for example to close the progress window in the middle of a run). Every
// response asks to be cached for an hour, so a client that caches would show
// the old body. No test reaches the internet: online features read their
// server address from a setting, which tests aim at url().
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <map>

class QTcpSocket;

class TestHttpServer {
 public:
  struct Page {
    int status = 200;
    QByteArray body;
    int delayMs = 0;  // wait this long before answering
    QByteArray contentType = "application/octet-stream";
    bool sendLength = true;  // false: no Content-Length, the body ends when the connection closes
  };
  struct Request {
    QByteArray method;
    QByteArray path;  // as sent, percent-encoded, with any query
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray raw;
  };

  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Serves body with status 200 (or the given status) at path ("/a/b.txt").
  void set(const QByteArray& path, const QByteArray& body, int status = 200, int delayMs = 0);
  void set(const QByteArray& path, const Page& page);
  void remove(const QByteArray& path);
  // Serves every file of a folder under prefix ("/pool/" + relative path).
  void serveFolder(const QString& folder, const QByteArray& prefix = "/");

  // The full URL of path on this server: "http://127.0.0.1:port" + path.
  QString url(const QString& path = QString()) const;
  quint16 port() const;

  // Runs hook when request number n (1-based) arrives, before it is answered.
  void onRequest(int n, std::function<void(const Request&)> hook);

  const QList<Request>& requests() const { return requests_; }
  QList<QByteArray> requestedPaths() const;
  void clearLog() { requests_.clear(); }

 private:
  void serve(QTcpSocket* s);
  void answer(QTcpSocket* s, const Request& req);
  QTcpServer server_;
  std::map<QByteArray, Page> pages_;
  std::map<QTcpSocket*, QByteArray> buffers_;
  QList<Request> requests_;
  std::map<int, std::function<void(const Request&)>> hooks_;
};
