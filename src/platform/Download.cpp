/*
 * Copies the content of a URL into a file, with limits on size and silence and an optional stop
 * callback. One request runs inside a local event loop: arriving chunks go through take into a
 * QSaveFile, while the timers and the size checks may abort the reply. The flags timedOut,
 * stopped, tooLarge and writeFailed record why, and once the loop ends they decide the trace text,
 * the reported end and whether the target file is replaced.
 */
#include "platform/Download.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <sys/stat.h>

#include "platform/PlatformTrace.h"
#include "platform/SafeFile.h"

bool DownloadFile(const QString& url, const QString& file, qint64 maxBytes) {
  return DownloadFile(url, file, maxBytes, nullptr);
}

bool DownloadFile(const QString& url, const QString& file, qint64 maxBytes, DownloadControl* control) {
  DownloadControl unused;
  DownloadControl& c = control ? *control : unused;
  // Set first, so the early returns below report Failed without further code.
  c.end = DownloadEnd::Failed;
  if (maxBytes < 0) maxBytes = DownloadMaxBytes;
  const QUrl u = QUrl::fromUserInput(url);
  // Traces never show a user name or password given in the address.
  const QString shown = u.isValid() ? u.toDisplayString(QUrl::RemoveUserInfo) : QStringLiteral("(invalid address)");
  platformTrace(QStringLiteral("DownloadFile(%1, %2)").arg(shown, file), 2);
  if (!QCoreApplication::instance()) return false;

  if (!u.isValid() || file.isEmpty()) return false;
  // A local file is fetched only when it is a regular file: opening a pipe
  // would wait for a writer, and a device may never end.
  if (u.isLocalFile()) {
    struct stat st {};
    if (::stat(QFile::encodeName(u.toLocalFile()).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
      platformTrace(QStringLiteral("DownloadFile: %1 is no regular file").arg(shown), 1);
      return false;
    }
  }
  const bool isHttp = u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https");

  QNetworkRequest request(u);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setRawHeader("Cache-Control", "no-cache");
  request.setRawHeader("Pragma", "no-cache");
  // Silence is timed here rather than by the request, so that it is told apart from other failures.
  const int silenceMs = c.silenceMs > 0 ? c.silenceMs : DownloadTransferTimeoutMs;
  request.setTransferTimeout(0);

  // QSaveFile writes to a temporary file and replaces the target on commit, so a broken transfer
  // leaves the old content in place.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    platformTrace(QStringLiteral("DownloadFile: cannot write %1: %2").arg(file, out.errorString()), 1);
    return false;
  }

  QNetworkAccessManager manager;
  manager.setCache(nullptr);
  QNetworkReply* reply = manager.get(request);
  bool writeFailed = false;
  bool tooLarge = false;
  bool timedOut = false;
  bool stopped = false;
  qint64 received = 0;
  QEventLoop loop;
  QTimer silence;
  silence.setSingleShot(true);
  QTimer stopPoll;
  // The first reason wins: once a timeout or a stop is noted, or the reply has finished, later
  // calls change nothing. The abort makes the reply finish, which quits the loop.
  const auto giveUp = [&](bool& why) {
    if (timedOut || stopped || reply->isFinished()) return;
    why = true;
    reply->abort();
  };
  if (silenceMs > 0) {
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] { giveUp(timedOut); });
    silence.start(silenceMs);
  }
  if (c.stop) {
    QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
      if (c.stop()) giveUp(stopped);
    });
    stopPoll.start(100);
  }
  const auto heard = [&] {
    // Progress restarts the full interval, so a slow but steady transfer may last longer than
    // silenceMs in total.
    if (silence.isActive()) silence.start(silenceMs);
  };
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, heard);
  QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, heard);
  const auto take = [&](const QByteArray& chunk) {
    if (writeFailed || tooLarge) return;
    received += chunk.size();
    // Counts the bytes that really came, which catches a resource whose announced length is absent
    // or too small. With maxBytes 10, chunks of 6 and 5 give 11 and the second is not written.
    if (received > maxBytes) {
      tooLarge = true;
      reply->abort();
      return;
    }
    if (out.write(chunk) != chunk.size()) writeFailed = true;
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maxBytes && !tooLarge) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] { take(reply->readAll()); });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that is already done does not emit finished again, so waiting for it would leave the
  // loop running.
  if (!reply->isFinished()) loop.exec();
  silence.stop();
  stopPoll.stop();
  if (c.stop && !timedOut && c.stop()) stopped = true;

  // Picks up bytes that no readyRead has delivered yet.
  if (!stopped) take(reply->readAll());

  bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError && !writeFailed && !tooLarge &&
            !timedOut && !stopped;
  // File URLs carry no HTTP status, so the 2xx test applies to HTTP and HTTPS alone.
  if (ok && isHttp) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    ok = status >= 200 && status < 300;
  }
  if (!ok) {
    QString reason = tooLarge    ? QStringLiteral("larger than %1 bytes").arg(maxBytes)
                     : timedOut  ? QStringLiteral("no answer for %1 ms").arg(silenceMs)
                     : stopped   ? QStringLiteral("stopped")
                     : writeFailed ? out.errorString()
                                   : reply->errorString();
    // Error texts may quote the full address, so both its plain and its encoded spelling are
    // replaced by the form without user name and password.
    if (!u.userInfo().isEmpty()) {
      reason.replace(u.toString(), shown);
      reason.replace(QString::fromLatin1(u.toEncoded()), shown);
    }
    platformTrace(QStringLiteral("DownloadFile: %1 failed: %2").arg(shown, reason), 1);
    out.cancelWriting();
  }
  if (!reply->isFinished()) reply->abort();
  // Completed waits until the commit has succeeded; a failed commit after a full transfer
  // therefore reports Failed.
  c.end = stopped ? DownloadEnd::Stopped : timedOut ? DownloadEnd::TimedOut : DownloadEnd::Failed;
  if (!CommitSaveFile(out)) {
    if (ok) platformTrace(QStringLiteral("DownloadFile: cannot write %1: %2").arg(file, out.errorString()), 1);
    return false;
  }
  if (ok) c.end = DownloadEnd::Completed;
  return ok;
}
