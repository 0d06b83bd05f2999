// Links among the files of one folder: whether a name is taken, which files
// the folder's links lead to, and moving an entry (a link as a link) without
// replacing anything.
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FilesLinks.h"

bool NameTaken(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool IsLink(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

void LinkedFiles::addFolder(const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    struct stat own {}, to {};
    if (::lstat(path.constData(), &own) != 0 || !S_ISLNK(own.st_mode)) continue;
    if (::stat(path.constData(), &to) != 0) continue;  // leads nowhere
    targets_.emplace(std::make_pair(std::uint64_t(to.st_dev), std::uint64_t(to.st_ino)), name);
  }
}

QString LinkedFiles::linkTo(const QString& path) const {
  if (targets_.empty() || path.isEmpty()) return QString();
  struct stat own {};
  if (::lstat(QFile::encodeName(path).constData(), &own) != 0 || S_ISLNK(own.st_mode)) return QString();
  const auto found = targets_.find({std::uint64_t(own.st_dev), std::uint64_t(own.st_ino)});
  return found == targets_.end() ? QString() : found->second;
}

bool MoveEntry(const QString& from, const QString& to, QString* error) {
  const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
  const auto fail = [error, &from](int code) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(code)) + ": " + from;
    return false;
  };
  if (from.isEmpty() || to.isEmpty()) return fail(ENOENT);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return fail(errno);
  // A file system without the no-replace rename: a second name for the entry
  // itself (linkat follows no link), made only where none is, then the old
  // name removed. A folder has no second name and is not moved so.
  if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0) != 0) return fail(errno);
  if (::unlink(source.constData()) != 0) {
    const int code = errno;
    ::unlink(target.constData());
    return fail(code);
  }
  return true;
}
