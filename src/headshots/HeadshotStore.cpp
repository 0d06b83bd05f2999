#include "headshots/HeadshotStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "display/Headshots.h"
#include "platform/Download.h"

namespace {
bool fetchBusy = false;

// The largest image the store fetches.
constexpr qint64 kMaxImageBytes = qint64(64) << 20;
}  // namespace

HeadshotFetchGuard::HeadshotFetchGuard() {
  if (fetchBusy) return;
  fetchBusy = true;
  acquired_ = true;
}

HeadshotFetchGuard::~HeadshotFetchGuard() {
  if (acquired_) fetchBusy = false;
}

bool HeadshotFetchGuard::busy() { return fetchBusy; }

bool IsPictureFile(const QString& path) {
  if (!QFileInfo(path).isFile()) return false;
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  return !reader.read().isNull();
}

bool IsImageSource(const QString& source) {
  if (source.isEmpty()) return false;
  if (QDir::isAbsolutePath(source) && !source.contains(QLatin1String("://"))) return true;
  const QUrl u(source);
  const QString scheme = u.scheme().toLower();
  if (!u.isValid()) return false;
  if (scheme == QLatin1String("file")) return u.isLocalFile();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

int FirstFreeAlternative(const QString& folder, const QString& base) {
  int n = 1;
  while (QFileInfo::exists(folder + base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".jpg"))) ++n;
  return n;
}

QString StoreImageFile(const QString& source, const QString& name, const QString& folder) {
  TraceLog(QStringLiteral("StoreImageFile(%1, %2)").arg(name, folder), TraceLevel::Enter);
  if (name.isEmpty() || source.isEmpty() || folder.isEmpty()) return QString();
  const std::optional<QString> safe = CleanFileNameChecked(name);
  if (!safe) return QString();
  if (!IsImageSource(source)) {
    TraceLog(QStringLiteral("StoreImageFile: not an http, https or local source"), TraceLevel::Error);
    return QString();
  }
  HeadshotFetchGuard guard;
  if (!guard.acquired()) {
    TraceLog(QStringLiteral("StoreImageFile: another fetch is waiting"), TraceLevel::Info);
    return QString();
  }
  QString dir = folder;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');

  int n = 0;
  QString target = dir + *safe + QStringLiteral(".jpg");
  if (QFileInfo::exists(target)) {
    n = FirstFreeAlternative(dir, *safe);
    target = dir + *safe + QLatin1Char('_') + QString::number(n) + QStringLiteral(".jpg");
  }
  const bool intoHeadshots = dir == HeadshotFolder;
  if (intoHeadshots) AlternateHeadshotIndex = qint16(n);

  // A local path is fetched as a file URL, so that a name that looks like an
  // address part ("#", "?") stays part of the path.
  const QString url = QDir::isAbsolutePath(source) && !source.contains(QLatin1String("://"))
                          ? QUrl::fromLocalFile(source).toString()
                          : source;
  DownloadFile(url, target, kMaxImageBytes);
  if (!IsPictureFile(target)) {
    DeleteFile(target);
    return QString();
  }
  if (intoHeadshots) mainWindow().LoadHeadShot(*safe, false, QString());
  return target;
}

std::function<bool(const QString& from, const QString& to)> SwapRenameOverride;

bool SwapHeadshotFiles(const QString& primaryFile, const QString& alternativeFile) {
  TraceLog(QStringLiteral("SwapHeadshotFiles(%1, %2)").arg(primaryFile, alternativeFile), TraceLevel::Enter);
  if (!QFileInfo(primaryFile).isFile() || !QFileInfo(alternativeFile).isFile() ||
      QFileInfo(primaryFile) == QFileInfo(alternativeFile))
    return false;
  const QString scratch = QFileInfo(primaryFile).absolutePath() + QStringLiteral("/TemporaryImage.tmp");
  if (QFileInfo::exists(scratch) && !QFile::remove(scratch)) {
    TraceLog(QStringLiteral("SwapHeadshotFiles: cannot remove ") + scratch, TraceLevel::Error);
    return false;
  }
  const auto fail = [](const QString& what) {
    TraceLog(QStringLiteral("SwapHeadshotFiles: cannot rename ") + what, TraceLevel::Error);
    return false;
  };
  const auto rename = [](const QString& from, const QString& to) {
    return SwapRenameOverride ? SwapRenameOverride(from, to) : QFile::rename(from, to);
  };
  if (!rename(primaryFile, scratch)) return fail(primaryFile);
  if (!rename(alternativeFile, primaryFile)) {
    rename(scratch, primaryFile);
    return fail(alternativeFile);
  }
  if (!rename(scratch, alternativeFile)) {
    rename(primaryFile, alternativeFile);
    rename(scratch, primaryFile);
    return fail(scratch);
  }
  return true;
}

QString PrimaryHeadshotOf(const QString& alternativeFile, int index) {
  const QString ending = QLatin1Char('_') + QString::number(index) + QStringLiteral(".jpg");
  if (index <= 0 || !alternativeFile.endsWith(ending)) return QString();
  return alternativeFile.left(alternativeFile.size() - ending.size()) + QStringLiteral(".jpg");
}
