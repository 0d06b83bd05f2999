#include "platform/SafeFile.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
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

bool WriteFileUnsynced(const QString& path, const QByteArray& bytes, QString* error) {
  const QByteArray target = QFile::encodeName(path);
  // A new file keeps the mode QSaveFile would give it (0666 less the umask),
  // a replaced one the mode of the file it replaces.
  struct stat old {};
  const bool replacing = ::stat(target.constData(), &old) == 0;
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = target + ".trv" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    if (error) *error = systemError(errno);
    return false;
  }
  int failure = 0;
  if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) failure = errno;
  for (qsizetype done = 0; !failure && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failure = n < 0 ? errno : EIO;
    else done += n;
  }
  if (::close(fd) != 0 && !failure) failure = errno;
  if (!failure && ::rename(temp.constData(), target.constData()) != 0) failure = errno;
  if (failure) {
    ::unlink(temp.constData());
    if (error) *error = systemError(failure);
    return false;
  }
  return true;
}

bool SyncFileSystem(const QString& path, QString* error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::syncfs(fd) != 0) {
    const int code = errno;
    if (fd >= 0) ::close(fd);
    if (error) *error = systemError(code);
    return false;
  }
  ::close(fd);
  return true;
}
