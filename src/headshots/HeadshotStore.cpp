/*
 * Stores single images under a person's name and swaps an alternative with its primary. A store
 * checks the name and source, takes the one fetch slot, picks a free file name, downloads, and
 * keeps the result if it loads as a picture. The primary is base + ".jpg" and the alternatives are
 * base + "_1.jpg" and up; storing and PrimaryHeadshotOf both depend on that pattern. A store into
 * HeadshotFolder also sets the shared AlternateHeadshotIndex and has the main window load the
 * picture. The remaining helpers compare folders by resolved path and file names by a normalized
 * key.
 */
#include "headshots/HeadshotStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include "core/Files.h"
#include "core/FilesLinks.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "display/Headshots.h"
#include "platform/Download.h"

namespace {

// A plain flag without a lock: it stops a second fetch begun from a nested event loop on the same
// thread, not one on another thread.
bool fetchBusy = false;

// The largest image the store fetches.
constexpr qint64 kMaxImageBytes = qint64(64) << 20;
}  // namespace

HeadshotFetchGuard::HeadshotFetchGuard() {
  // A guard that comes second leaves acquired_ false, so its destructor does not free the slot the
  // first one still holds.
  if (fetchBusy) return;
  fetchBusy = true;
  acquired_ = true;
}

HeadshotFetchGuard::~HeadshotFetchGuard() {
  if (acquired_) fetchBusy = false;
}

bool HeadshotFetchGuard::busy() { return fetchBusy; }

bool IsPictureFile(const QString& path) {
  return !ReadImageFile(path).isNull();
}

std::optional<QString> VisibleFileName(const QString& name) {
  const std::optional<QString> safe = CleanFileNameChecked(name);
  // The test for a leading dot also catches "." and "..".
  if (!safe || safe->trimmed().isEmpty() || safe->startsWith(QLatin1Char('.'))) return std::nullopt;
  return safe;
}

QString NameRefusedText(const QString& name) { return tr_("This name cannot be a file name:") + QLatin1Char(' ') + name; }

bool IsImageSource(const QString& source) {
  if (source.isEmpty()) return false;
  // Paths are tested before URLs because a drive path such as "C:/a.jpg" would parse as a URL with
  // the scheme "c" and be refused.
  if (QDir::isAbsolutePath(source) && !source.contains(QLatin1String("://"))) return true;
  const QUrl u(source);
  const QString scheme = u.scheme().toLower();
  if (!u.isValid()) return false;
  if (scheme == QLatin1String("file")) return u.isLocalFile();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

int FirstFreeAlternative(const QString& folder, const QString& base) {
  // With "_1" and "_3" taken the answer is 2.
  int n = 1;
  while (NameTaken(folder + base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".jpg"))) ++n;
  return n;
}

QString StoreImageFile(const QString& source, const QString& name, const QString& folder, QString* error) {
  TraceLog(QStringLiteral("StoreImageFile(%1, %2)").arg(name, folder), TraceLevel::Enter);
  const auto fail = [error](const QString& text) {
    TraceLog(QStringLiteral("StoreImageFile: ") + text, TraceLevel::Error);
    if (error) *error = text;
    return QString();
  };
  // Cleared first, so that a caller who gets "" back can tell a failure with a text from a call
  // that had nothing to report.
  if (error) error->clear();
  if (name.isEmpty() || source.isEmpty() || folder.isEmpty()) return QString();
  const std::optional<QString> safe = VisibleFileName(name);
  if (!safe) return fail(NameRefusedText(name));
  if (!IsImageSource(source)) return fail(tr_("This is no web address or file of an image:") + QLatin1Char(' ') + source);
  // A local source, as a path or a file address, is fetched only when it is a
  // regular file: opening a pipe waits for a writer, a device may never end.
  const QString localSource = source.contains(QLatin1String("://")) ? QUrl(source).toLocalFile() : source;
  // For a web address toLocalFile gives an empty string, so there is no path to examine.
  if (const auto special = NotRegularFileReason(localSource)) return fail(*special);
  // Held until the function returns, through the download and the display, and released on each
  // way out.
  HeadshotFetchGuard guard;
  if (!guard.acquired()) {
    TraceLog(QStringLiteral("StoreImageFile: another fetch is waiting"), TraceLevel::Info);
    return QString();
  }
  // File names are appended by plain concatenation, and the comparison with HeadshotFolder below
  // needs the slash as well.
  QString dir = folder;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');

  // Stays 0 for the primary. If "Ann.jpg" and "Ann_1.jpg" exist, n becomes 2 and the target
  // "Ann_2.jpg".
  int n = 0;
  QString target = dir + *safe + QStringLiteral(".jpg");
  // A link at the name takes it, also one that leads nowhere.
  if (NameTaken(target)) {
    n = FirstFreeAlternative(dir, *safe);
    target = dir + *safe + QLatin1Char('_') + QString::number(n) + QStringLiteral(".jpg");
  }
  // This compares text, not resolved paths: another spelling of the same folder, or a link to it,
  // does not count as the headshot folder here.
  const bool intoHeadshots = dir == HeadshotFolder;
  if (intoHeadshots) AlternateHeadshotIndex = qint16(n);

  // A local path is fetched as a file URL, so that a name that looks like an
  // address part ("#", "?") stays part of the path.
  const QString url = QDir::isAbsolutePath(source) && !source.contains(QLatin1String("://"))
                          ? QUrl::fromLocalFile(source).toString()
                          : source;
  // The limit is 64 << 20, or 67,108,864 bytes. The target name was free when it was chosen, so
  // the deletion does not aim at an older picture.
  if (!DownloadIntoFolder(url, target, kMaxImageBytes)) {
    DeleteFile(target);
    return fail(tr_("The image could not be fetched or stored:") + QLatin1Char(' ') + source);
  }
  // A server can answer with a web page instead of an image, so the content is tested. The file
  // keeps the ending ".jpg" whatever its picture format is.
  if (!IsPictureFile(target)) {
    DeleteFile(target);
    return fail(tr_("What arrived is no picture:") + QLatin1Char(' ') + source);
  }
  if (intoHeadshots) mainWindow().LoadHeadShot(*safe, false, QString());
  return target;
}

namespace {
// A folder's path with links resolved, without a trailing "/"; the cleaned
// absolute path when it does not exist.
QString resolvedFolder(const QString& folder) {
  const QFileInfo info(folder);
  QString path = info.canonicalFilePath();
  // Cleaning works on the text alone, so links inside a path that does not exist stay unresolved.
  if (path.isEmpty()) path = QDir::cleanPath(info.absoluteFilePath());
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}
}  // namespace

// Folding the case can leave a text that is no longer in composed form, hence the second
// normalization. "E" with a separate accent mark is first composed to "É" and then folded to "é",
// the same key a composed "é" gets.
QString FileNameMatchKey(const QString& name) {
  return name.normalized(QString::NormalizationForm_C).toCaseFolded().normalized(QString::NormalizationForm_C);
}

bool IsInsideHeadshotFolder(const QString& folder) {
  if (folder.isEmpty() || HeadshotFolder.isEmpty()) return false;
  const QString headshots = resolvedFolder(HeadshotFolder), candidate = resolvedFolder(folder);
  // The added slash keeps "/pics/heads2" from counting as inside "/pics/heads". The root already
  // ends in one, and "//" would match nothing.
  return candidate == headshots || candidate.startsWith(headshots == QLatin1String("/") ? headshots : headshots + QLatin1Char('/'));
}

bool IsSameFolder(const QString& a, const QString& b) {
  return !a.isEmpty() && !b.isEmpty() && resolvedFolder(a) == resolvedFolder(b);
}

QString StoredFileName(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty()) return name;
  const QDir dir(folder);
  // An exact hit saves listing the folder. isFile follows links, so a link that leads nowhere is
  // left to the search below.
  if (QFileInfo(dir.filePath(name)).isFile()) return name;
  // When several entries share the key, the first in name order is returned.
  const QString key = FileNameMatchKey(name);
  // System lists a link that leads nowhere too: its name is taken.
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    if (FileNameMatchKey(entry) == key) return entry;
  return name;
}

std::function<bool(const QString& from, const QString& to)> SwapRenameOverride;

bool SwapHeadshotFiles(const QString& primaryFile, const QString& alternativeFile) {
  TraceLog(QStringLiteral("SwapHeadshotFiles(%1, %2)").arg(primaryFile, alternativeFile), TraceLevel::Enter);
  // Two names for one file are refused, since the first rename would take away the file that the
  // second one needs.
  if (!QFileInfo(primaryFile).isFile() || !QFileInfo(alternativeFile).isFile() ||
      QFileInfo(primaryFile) == QFileInfo(alternativeFile) || SameFile(primaryFile, alternativeFile))
    return false;
  const QString scratch = QFileInfo(primaryFile).absolutePath() + QStringLiteral("/TemporaryImage.tmp");
  if (QFileInfo::exists(scratch) && !DeleteFile(scratch)) {
    TraceLog(QStringLiteral("SwapHeadshotFiles: cannot remove ") + scratch, TraceLevel::Error);
    return false;
  }
  const auto fail = [](const QString& what) {
    TraceLog(QStringLiteral("SwapHeadshotFiles: cannot rename ") + what, TraceLevel::Error);
    return false;
  };
  const auto rename = [](const QString& from, const QString& to) {
    return SwapRenameOverride ? SwapRenameOverride(from, to) : MoveEntry(from, to);
  };
  // With X in the primary and Y in the alternative, X moves to the scratch name, Y to the
  // primary's name, then X to the alternative's. If the second step fails, X is moved back from
  // the scratch name.
  if (!rename(primaryFile, scratch)) return fail(primaryFile);
  if (!rename(alternativeFile, primaryFile)) {
    rename(scratch, primaryFile);
    return fail(alternativeFile);
  }
  if (!rename(scratch, alternativeFile)) {
    // Y has to leave the primary's name before X can return to it, so the steps are undone in
    // reverse order.
    rename(primaryFile, alternativeFile);
    rename(scratch, primaryFile);
    return fail(scratch);
  }
  return true;
}

QString PrimaryHeadshotOf(const QString& alternativeFile, int index) {
  // The "_" is part of the ending, so index 2 does not match "Ann_12.jpg". For "Ann_2.jpg" the
  // ending takes 6 of the 9 characters, and the 3 left give "Ann.jpg".
  const QString ending = QLatin1Char('_') + QString::number(index) + QStringLiteral(".jpg");
  if (index <= 0 || !alternativeFile.endsWith(ending)) return QString();
  return alternativeFile.left(alternativeFile.size() - ending.size()) + QStringLiteral(".jpg");
}
