#include "platform/Download.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include "platform/PlatformTrace.h"
#include "platform/SafeFile.h"

bool DownloadFile(const QString& url, const QString& file, qint64 maxBytes) {
  if (maxBytes < 0) maxBytes = DownloadMaxBytes;
  const QUrl u = QUrl::fromUserInput(url);
  // Traces never show a user name or password given in the address.
  const QString shown = u.isValid() ? u.toDisplayString(QUrl::RemoveUserInfo) : QStringLiteral("(invalid address)");
  platformTrace(QStringLiteral("DownloadFile(%1, %2)").arg(shown, file), 2);
  if (!QCoreApplication::instance()) return false;

  if (!u.isValid() || file.isEmpty()) return false;
  const bool isHttp = u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https");

  QNetworkRequest request(u);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setRawHeader("Cache-Control", "no-cache");
  request.setRawHeader("Pragma", "no-cache");
  request.setTransferTimeout(DownloadTransferTimeoutMs);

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
  qint64 received = 0;
  QEventLoop loop;
  const auto take = [&](const QByteArray& chunk) {
    if (writeFailed || tooLarge) return;
    received += chunk.size();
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
  if (!reply->isFinished()) loop.exec();

  take(reply->readAll());

  bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError && !writeFailed && !tooLarge;
  if (ok && isHttp) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    ok = status >= 200 && status < 300;
  }
  if (!ok) {
    QString reason = tooLarge ? QStringLiteral("larger than %1 bytes").arg(maxBytes)
                           : writeFailed ? out.errorString()
                                         : reply->errorString();
    if (!u.userInfo().isEmpty()) {
      reason.replace(u.toString(), shown);
      reason.replace(QString::fromLatin1(u.toEncoded()), shown);
    }
    platformTrace(QStringLiteral("DownloadFile: %1 failed: %2").arg(shown, reason), 1);
    out.cancelWriting();
  }
  if (!reply->isFinished()) reply->abort();
  if (!CommitSaveFile(out)) {
    if (ok) platformTrace(QStringLiteral("DownloadFile: cannot write %1: %2").arg(file, out.errorString()), 1);
    return false;
  }
  return ok;
}
