// The file behind a path: same-file tests, replacing a file as a whole
// (never through a link in a folder the program fills, never a device or a
// pipe), renames, folder creation, removal inside a folder and folder locks.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileStamp.h"
#include "core/Files.h"
#include "core/FilesLinks.h"
#include "core/FilesWriteThrough.h"
#include "core/Translate.h"
#include "platform/Db.h"
#include "platform/Download.h"
#include "platform/SafeFile.h"

namespace {

QString replaceTr(const char* text) { return Translate(QString::fromLatin1(text)); }

QString systemErrorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString notReplacedText(const QString& path) {
  return replaceTr("This is not a regular file but a folder, a device or a pipe; it is not replaced:") + " " + path;
}

QString openCollectionFileText(const QString& path) {
  return replaceTr("This is a file of the open collection (its database, journal or lock file); it is not written:") +
         " " + path;
}

// Whether the regular file own is one of held: the file a database has open,
// or the file at a held name now (a journal, the lock file).
bool isHeldFile(const struct stat& own, const std::vector<HeldDatabaseFile>& held) {
  for (const HeldDatabaseFile& h : held) {
    if (h.identified && h.device == quint64(own.st_dev) && h.inode == quint64(own.st_ino)) return true;
    struct stat now {};
    if (!h.name.isEmpty() && ::stat(QFile::encodeName(h.name).constData(), &now) == 0 && now.st_dev == own.st_dev &&
        now.st_ino == own.st_ino)
      return true;
  }
  return false;
}

// Whether the file at written (the path a write replaces, links already
// resolved as its rule says) is one that an open database holds: one of
// this instance's by its name (also a journal not made yet), or, for a
// regular file there, by its device and inode (a hard link, a name that
// leads to a held file); or a file of a collection that another instance
// has open, as the locks of its holders tell.
bool heldByOpenDatabase(const QByteArray& written) {
  const std::vector<HeldDatabaseFile> held = HeldDatabaseFiles();
  const QString name = CanonicalFileName(QFile::decodeName(written));
  for (const HeldDatabaseFile& h : held)
    if (!name.isEmpty() && name == h.name) return true;
  struct stat own {};
  if (!held.empty() && ::lstat(written.constData(), &own) == 0 && S_ISREG(own.st_mode) && isHeldFile(own, held))
    return true;
  return !name.isEmpty() && IsFileOfAnOpenCollection(name);
}

// The name a chain of links at path ends at: path itself when it is no
// link, else the last name reached, also one where nothing is (a link that
// leads nowhere). A link's relative target is read from the link's folder.
QByteArray linkChainEnd(const QByteArray& path) {
  QByteArray at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(at.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(at.constData(), target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size()) return at;
    target.truncate(n);
    if (!target.startsWith('/')) {
      const qsizetype slash = at.lastIndexOf('/');
      target.prepend(slash >= 0 ? at.left(slash + 1) : QByteArray());
    }
    at = target;
  }
  return at;
}

// Whether a write at path under rule lands on a held file: the file written
// replaces (written), or for a file the user named, the name a link at path
// that leads nowhere ends at (a save file is written there: the journal of
// the open collection not made yet, say).
bool landsOnHeldFile(const QString& path, LinkAtTarget rule, const QByteArray& written) {
  if (heldByOpenDatabase(written)) return true;
  if (rule != LinkAtTarget::WriteThrough) return false;
  const QByteArray named = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  const QByteArray end = linkChainEnd(named);
  return end != named && end != written && heldByOpenDatabase(end);
}

// The same for the file open on fd (what an open for appending reached).
bool openFileHeldByOpenDatabase(int fd) {
  const std::vector<HeldDatabaseFile> held = HeldDatabaseFiles();
  struct stat own {};
  return !held.empty() && ::fstat(fd, &own) == 0 && isHeldFile(own, held);
}

// The path a write replaces: path itself, or (written through) the regular
// file a link at path leads to. nullopt with *error when it may not be.
std::optional<QByteArray> replacedPath(const QString& path, LinkAtTarget rule, struct stat& old, bool& exists,
                                       QString* error) {
  const QByteArray target = QFile::encodeName(path);
  exists = false;
  struct stat st {};
  if (::lstat(target.constData(), &st) != 0) return target;  // nothing there: a new file
  if (S_ISLNK(st.st_mode)) {
    struct stat to {};
    // Replace: the link itself goes; a link that leads nowhere is replaced too.
    if (rule == LinkAtTarget::Replace || ::stat(target.constData(), &to) != 0) return target;
    if (!S_ISREG(to.st_mode)) {
      if (error) *error = notReplacedText(path);
      return std::nullopt;
    }
    char* real = ::realpath(target.constData(), nullptr);
    if (!real) {
      if (error) *error = systemErrorText(errno) + ": " + path;
      return std::nullopt;
    }
    const QByteArray resolved(real);
    std::free(real);
    old = to;
    exists = true;
    return resolved;
  }
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = notReplacedText(path);
    return std::nullopt;
  }
  old = st;
  exists = true;
  return target;
}

// replacedPath, refused also when what it replaces is a file of the open collection.
std::optional<QByteArray> writtenPath(const QString& path, LinkAtTarget rule, struct stat& old, bool& exists,
                                      QString* error) {
  std::optional<QByteArray> target = replacedPath(path, rule, old, exists, error);
  if (target && landsOnHeldFile(path, rule, *target)) {
    if (error) *error = openCollectionFileText(path);
    return std::nullopt;
  }
  return target;
}

}  // namespace

bool SameFile(const QString& a, const QString& b) {
  const FileStamp x = StampOf(a), y = StampOf(b);
  return x.exists && y.exists && x.device == y.device && x.inode == y.inode;
}

bool IsPlainFile(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<QString> NotReplaceableReason(const QString& path, LinkAtTarget rule) {
  struct stat old {};
  bool exists = false;
  QString error;
  if (writtenPath(path, rule, old, exists, &error)) return std::nullopt;
  return error;
}

std::optional<QString> OpenCollectionFileReason(const QString& path, LinkAtTarget rule) {
  if (path.isEmpty()) return std::nullopt;
  struct stat old {};
  bool exists = false;
  const std::optional<QByteArray> target = replacedPath(path, rule, old, exists, nullptr);
  // A target that is no regular file is refused for that by the writes.
  if (!target || !landsOnHeldFile(path, rule, *target)) return std::nullopt;
  return openCollectionFileText(path);
}

// ---- the file a whole-file replacement writes ----
std::optional<QString> ReplacedFilePath(const QString& path, LinkAtTarget rule, QString* error) {
  if (path.isEmpty()) {
    if (error) *error = replaceTr("No file name is given.");
    return std::nullopt;
  }
  struct stat old {};
  bool exists = false;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const std::optional<QByteArray> target = replacedPath(absolute, rule, old, exists, error);
  if (!target) return std::nullopt;
  return QFile::decodeName(*target);
}
// ---- end of the file a whole-file replacement writes ----

namespace {
// Writes the whole of data to fd; 0 or the error code.
int writeAllTo(int fd, const char* data, qsizetype size) {
  for (qsizetype done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size_t(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += n;
  }
  return 0;
}

// Opens a new file for writing under stem followed by random letters (none
// is there, and a link there is not followed): its descriptor, name in *name;
// -1 with errno set when none could be made.
int openScratchFile(const QByteArray& stem, mode_t mode, QByteArray* name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    *name = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// ReplaceFileBytes with the bytes that fill(fd) writes (0 or an error code).
bool replaceFileWith(const QString& path, LinkAtTarget rule, bool sync, QString* error,
                     const std::function<int(int)>& fill) {
  if (path.isEmpty()) {
    if (error) *error = replaceTr("No file name is given.");
    return false;
  }
  struct stat old {};
  bool exists = false;
  const std::optional<QByteArray> target = writtenPath(path, rule, old, exists, error);
  if (!target) return false;
  QByteArray temp;
  const int fd = openScratchFile(*target + ".trv", 0666, &temp);
  if (fd < 0) {
    if (error) *error = systemErrorText(errno);
    return false;
  }
  // A replaced file keeps its mode; a new one gets 0666 less the umask.
  int failure = 0;
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) failure = errno;
  if (!failure) failure = fill(fd);
  if (!failure && sync && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && !failure) failure = errno;
  // Checked again just before the new file takes the name: it may have
  // become a file of the open collection meanwhile.
  const bool held = !failure && landsOnHeldFile(path, rule, *target);
  if (!failure && !held && ::rename(temp.constData(), target->constData()) != 0) failure = errno;
  if (failure || held) {
    ::unlink(temp.constData());
    if (error)
      *error = held           ? openCollectionFileText(path)
               : failure < 0 ? replaceTr("The source could not be read.")
                             : systemErrorText(failure);
    return false;
  }
  return true;
}
}  // namespace

bool ReplaceFileBytes(const QString& path, const QByteArray& bytes, LinkAtTarget rule, bool sync, QString* error) {
  return replaceFileWith(path, rule, sync, error,
                         [&bytes](int fd) { return writeAllTo(fd, bytes.constData(), bytes.size()); });
}

bool ReplaceFileFrom(QFile& source, const QString& path, LinkAtTarget rule, QString* error, bool sync) {
  return replaceFileWith(path, rule, sync, error, [&source](int fd) {
    while (!source.atEnd()) {
      const QByteArray chunk = source.read(1 << 20);
      if (chunk.isEmpty()) return source.error() != QFileDevice::NoError ? -1 : 0;
      if (const int failure = writeAllTo(fd, chunk.constData(), chunk.size())) return failure;
    }
    return source.error() != QFileDevice::NoError ? -1 : 0;
  });
}

bool DownloadIntoFolder(const QString& url, const QString& target, qint64 maxBytes) {
  if (NotReplaceableReason(target, LinkAtTarget::Replace)) return false;
  const QFileInfo info(target);
  // A name of its own beside the target: the download writes only there.
  QByteArray name;
  const int fd = openScratchFile(QFile::encodeName(info.absolutePath() + QStringLiteral("/.trv-download-")), 0666, &name);
  if (fd < 0) return false;
  ::close(fd);
  const QString scratch = QFile::decodeName(name);
  const bool ok = DownloadFile(url, scratch, maxBytes) && IsPlainFile(scratch) &&
                  !NotReplaceableReason(target, LinkAtTarget::Replace) &&
                  ::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(target).constData()) == 0;
  if (!ok) ::unlink(QFile::encodeName(scratch).constData());
  return ok;
}

bool OpenSaveFile(QSaveFile& file, const QString& path, QString* error) {
  if (const auto reason = NotReplaceableReason(path, LinkAtTarget::WriteThrough)) {
    if (error) *error = *reason;
    return false;
  }
  file.setFileName(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool FinishSaveFile(QSaveFile& file, QString* error) {
  if (const auto reason = file.isOpen() ? NotReplaceableReason(file.fileName(), LinkAtTarget::WriteThrough)
                                        : std::nullopt) {
    file.cancelWriting();
    CommitSaveFile(file);  // removes the new file
    if (error) *error = *reason;
    return false;
  }
  if (CommitSaveFile(file)) return true;
  if (error) *error = file.errorString();
  return false;
}

bool OpenForAppend(QFile& file, const QString& path, QString* error) {
  const QByteArray name = QFile::encodeName(path);
  if (const auto reason = OpenCollectionFileReason(path, LinkAtTarget::WriteThrough)) {
    if (error) *error = *reason;
    return false;
  }
  // Without O_NONBLOCK, opening a pipe waits for a reader.
  const int fd = path.isEmpty() ? -1 : ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error) *error = systemErrorText(errno) + ": " + path;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || openFileHeldByOpenDatabase(fd)) {
    ::close(fd);
    if (error) *error = S_ISREG(st.st_mode) ? openCollectionFileText(path) : notReplacedText(path);
    return false;
  }
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (error) *error = file.errorString() + ": " + path;
    return false;
  }
  return true;
}

namespace {
// Copies the open file source into a new file at to (none may be there):
// written under a name of its own beside to, on the disk, then given the
// name without replacing anything. 0 or an error code; nothing is left at
// to or beside it on failure.
int copyIntoNewFile(int source, const QByteArray& to, mode_t mode) {
  QByteArray temp;
  const qsizetype slash = to.lastIndexOf('/');
  const QByteArray folder = slash >= 0 ? to.left(slash + 1) : QByteArray();
  const int fd = openScratchFile(folder + ".trv-move-", 0600, &temp);
  if (fd < 0) return errno;
  int failure = ::fchmod(fd, mode & 07777) == 0 ? 0 : errno;
  char buffer[1 << 16];
  while (!failure) {
    const ssize_t n = ::read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    if (n <= 0) break;
    failure = writeAllTo(fd, buffer, n);
  }
  if (!failure && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && !failure) failure = errno;
  if (!failure && ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
    failure = errno;
    // A file system without the no-replace rename: a second name, made only where none is.
    if ((failure == EINVAL || failure == ENOSYS) && ::link(temp.constData(), to.constData()) == 0) failure = 0;
  }
  ::unlink(temp.constData());
  return failure;
}
}  // namespace

bool MoveFile(const QString& from, const QString& to, QString* error) {
  // A link there, also one that leads nowhere, takes the name: the copy that
  // a move to another file system makes would be written through it.
  if (NameTaken(to)) {
    if (error) *error = replaceTr("Destination file exists") + ": " + to;
    return false;
  }
  if (const auto reason = OpenCollectionFileReason(to, LinkAtTarget::Replace)) {
    if (error) *error = *reason;
    return false;
  }
  const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
  if (const int code = errno; code != EXDEV) {
    // A file system without the no-replace rename moves the entry as MoveEntry does.
    if (code == EINVAL || code == ENOSYS) return MoveEntry(from, to, error);
    if (error) *error = systemErrorText(code) + ": " + from;
    return false;
  }
  // Another file system: the copy takes the name only once it is whole.
  const int in = ::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  int failure = in < 0 ? errno : (::fstat(in, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EINVAL));
  if (!failure) failure = copyIntoNewFile(in, target, st.st_mode);
  if (in >= 0) ::close(in);
  if (failure) {
    if (error) *error = systemErrorText(failure) + ": " + to;
    return false;
  }
  ::unlink(source.constData());
  return true;
}

bool MakeFolder(const QString& path) { return !path.isEmpty() && QDir().mkpath(path); }

bool IsPlainFileInside(const QString& folder, const QString& relative) {
  if (folder.isEmpty() || relative.isEmpty()) return false;
  const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return false;
  QString path = folder;
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (parts[i] == QLatin1String(".") || parts[i] == QLatin1String("..")) return false;
    path += parts[i];
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    const bool last = i + 1 == parts.size();
    if (last ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)) return false;
    if (!last) path += QLatin1Char('/');
  }
  // No link on the way; the real path still lies inside the folder (the
  // folder itself may be reached through a link).
  const QString root = QFileInfo(folder).canonicalFilePath();
  const QString real = QFileInfo(path).canonicalFilePath();
  return !root.isEmpty() && real.startsWith(root + QLatin1Char('/'));
}

bool RemoveFileInside(const QString& folder, const QString& relative, QString* error) {
  QString path = folder;
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  path += relative;
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT) return true;
  if (!IsPlainFileInside(folder, relative)) {
    if (error) *error = replaceTr("This is no plain file of the folder; it is not removed:") + " " + path;
    return false;
  }
  if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) return true;
  if (error) *error = systemErrorText(errno) + ": " + path;
  return false;
}

bool CanCreateFileIn(const QString& folder, QString* reason) {
  QTemporaryFile probe(QDir(folder).absoluteFilePath(QStringLiteral(".trv-probe-XXXXXX")));
  if (probe.open()) return true;
  if (reason) *reason = probe.errorString();
  return false;
}

TemporaryFolder::TemporaryFolder(const QString& pattern) : dir_(std::make_unique<QTemporaryDir>(pattern)) {}
TemporaryFolder::~TemporaryFolder() = default;
bool TemporaryFolder::isValid() const { return dir_->isValid(); }
QString TemporaryFolder::path() const { return dir_->path(); }
QString TemporaryFolder::errorString() const { return dir_->errorString(); }
void TemporaryFolder::keep() { dir_->setAutoRemove(false); }

FolderLock::FolderLock(const QString& folder, const QString& name) {
  path_ = folder;
  if (!path_.endsWith(QLatin1Char('/'))) path_ += QLatin1Char('/');
  path_ += name;
  const QByteArray path = QFile::encodeName(path_);
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    taken_ = errno != EACCES && errno != EROFS && errno != EPERM;
    return;
  }
  struct stat st {}, now {};
  // The file may have been removed by the holder that let go just now: the
  // lock counts only while the name still leads to the file locked.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::lstat(path.constData(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
    ::close(fd);
    taken_ = true;
    return;
  }
  fd_ = fd;
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  // Removed while still locked, so the folder keeps no trace of the run.
  ::unlink(QFile::encodeName(path_).constData());
  ::close(fd_);
}
