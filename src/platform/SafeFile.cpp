/*
 * Ends a save by either putting the finished temporary file in place or discarding it, and forces
 * a whole file system to disk on request.
 */
#include "platform/SafeFile.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CommitSaveFile(QSaveFile& f) {
  if (!f.isOpen()) return false;
  if (!f.flush() || f.error() != QFileDevice::NoError) {
    f.cancelWriting();
    f.commit();  // removes the temporary file
    return false;
  }
  return f.commit();
}

namespace {
// The system's text for an error code, as QFileDevice::errorString() gives it.
QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }
}  // namespace

bool SyncFileSystem(const QString& path, QString* error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::syncfs(fd) != 0) {
    // Kept before close(), which may change errno; a failed open leaves no descriptor to close.
    const int code = errno;
    if (fd >= 0) ::close(fd);
    if (error) *error = systemError(code);
    return false;
  }
  ::close(fd);
  return true;
}
