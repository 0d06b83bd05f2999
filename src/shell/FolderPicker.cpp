/*
 * Answers a folder picker's questions about the file system: where to start, what lies below a
 * folder, and whether a folder can be made or chosen. WithTrailingSlash gives paths one form,
 * which the comparisons and joins here rely on. The list of pseudo file systems serves both
 * FolderRoots, which leaves them out, and IsSystemFolder, through which FolderRefusal turns them
 * down. Failures come back as results and translated texts, so the caller decides how to show
 * them.
 */
#include "shell/FolderPicker.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "core/Files.h"
#include "core/Translate.h"

namespace {
std::function<bool(const QString&)>& writableCheck() {
  static std::function<bool(const QString&)> check;
  return check;
}

// Compares the exact type name. A type not listed, such as tmpfs, counts as an ordinary volume.
bool isPseudoFileSystem(const QByteArray& type) {
  static const QList<QByteArray> pseudo{"proc",       "sysfs",     "devtmpfs", "devpts",    "cgroup",   "cgroup2",
                                        "securityfs", "debugfs",   "tracefs",  "pstore",    "bpf",      "mqueue",
                                        "hugetlbfs",  "configfs",  "fusectl",  "binfmt_misc", "autofs", "rpc_pipefs",
                                        "nsfs",       "efivarfs",  "selinuxfs"};
  return pseudo.contains(type);
}
}  // namespace

QString WithTrailingSlash(QString folder) {
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Runs after the backslashes are replaced, so a folder ending in "\" does not get a second
  // slash: "a\b\" becomes "a/b/".
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

std::vector<FolderRoot> FolderRoots() {
  std::vector<FolderRoot> roots;
  // Entered before the volumes are read, so the root is offered even if the system does not report
  // it, and roots.front() below is its entry.
  roots.push_back({QStringLiteral("/"), QStringLiteral("/ (/)")});
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady() || isPseudoFileSystem(volume.fileSystemType())) continue;
    const QString path = WithTrailingSlash(volume.rootPath());
    if (path == QLatin1String("/")) {
      roots.front().caption = (volume.name().isEmpty() ? QStringLiteral("/") : volume.name()) + QStringLiteral(" (/)");
      continue;
    }
    bool seen = false;
    // A path can be reported more than once when volumes are mounted over each other; the first
    // report is kept.
    for (const FolderRoot& r : roots) seen = seen || r.path == path;
    if (seen) continue;
    // displayName falls back to the root path, so an unnamed volume at /mnt/data reads "/mnt/data
    // (/mnt/data)".
    const QString name = volume.name().isEmpty() ? volume.displayName() : volume.name();
    roots.push_back({path, name + QStringLiteral(" (") + volume.rootPath() + QLatin1Char(')')});
  }
  return roots;
}

bool IsSystemFolder(const QString& folder) {
  // QStorageInfo finds the volume that holds the folder, so a folder deep below /proc is
  // recognised too.
  const QStorageInfo volume(folder);
  return volume.isValid() && isPseudoFileSystem(volume.fileSystemType());
}

void SetFolderWritableCheck(std::function<bool(const QString& folder)> check) { writableCheck() = std::move(check); }

bool IsFolderWritable(const QString& folder) {
  // A check that was set replaces the file system's answer completely.
  if (writableCheck()) return writableCheck()(folder);
  return QFileInfo(folder).isWritable();
}

QStringList ListSubFolders(const QString& folder, QString* error) {
  const QFileInfo info(folder);
  if (!info.exists() || !info.isDir()) {
    if (error) *error = Translate(QStringLiteral("Folder not found: ")) + folder;
    return {};
  }
  // Reading lists the names, but entering a folder takes the execute right; both are required. On
  // success error is left untouched, so a caller that must tell an empty folder from a failure has
  // to pass in an empty text.
  if (!info.isReadable() || !info.isExecutable()) {
    if (error) *error = Translate(QStringLiteral("Permission denied: ")) + folder;
    return {};
  }
  return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
}

NewFolderResult MakeNewFolder(const QString& parent, const QString& name, QString* path, QString* error) {
  const std::optional<QString> clean = CleanFileNameChecked(name);
  // Leaves before path is set; Exists and Failed, in contrast, both hand back the path that was
  // tried.
  if (!clean) return NewFolderResult::Refused;
  const QString target = WithTrailingSlash(parent) + *clean + QLatin1Char('/');
  if (path) *path = target;
  if (QFileInfo::exists(target)) return NewFolderResult::Exists;
  try {
    CreateFolderPath(target);
  } catch (const FileError& e) {
    if (error) *error = e.message();
    return NewFolderResult::Failed;
  }
  return NewFolderResult::Created;
}

QString FolderRefusal(const QString& folder) {
  // Tested first, so a folder that is both on a pseudo file system and read-only is reported as a
  // system folder.
  if (IsSystemFolder(folder))
    return Translate(QStringLiteral("Selected folder is a system folder. Please select another folder."));
  if (!IsFolderWritable(folder))
    return Translate(QStringLiteral("Selected folder is read-only. Please select another folder."));
  return QString();
}
