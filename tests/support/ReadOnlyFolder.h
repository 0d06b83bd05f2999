#pragma once
// A folder made read-only for the lifetime of an object, also for root.
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// While it lives, the folder refuses to delete, rename or add entries, as a
// read-only folder on a locked or read-only disk does: for a user through its
// permissions, for root (whom permissions do not stop) through the file
// system's immutable flag. ok is false where neither can be set.
struct ReadOnlyFolder {
  QString path;
  bool immutable = false, ok = false;
  explicit ReadOnlyFolder(const QString& folder) : path(folder) {
    if (geteuid() != 0) {
      ok = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
      return;
    }
    immutable = setFlag(true);
    ok = immutable;
  }
  ~ReadOnlyFolder() {
    if (immutable)
      setFlag(false);
    else if (ok)
      QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  bool setFlag(bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }
};
