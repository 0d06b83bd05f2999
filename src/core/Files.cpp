#include "core/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FilesWriteThrough.h"
#include "core/Globals.h"
#include "core/Limits.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Process.h"
#include "platform/Prompts.h"
#include "platform/SafeFile.h"

namespace {
// User-visible texts pass through the translation table on their way to the user.
QString tr(const char* text) { return Translate(QString::fromLatin1(text)); }

bool renameReplacing(const QString& from, const QString& to, QString& error) {
  std::error_code ec;
  std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
  if (ec) error = QString::fromLocal8Bit(ec.message());
  return !ec;
}

// Reports a 7-Zip run that did not succeed; true when it did.
bool check7z(const char* op, const ProcessResult& r) {
  const QString name = QString::fromLatin1(op);
  if (!r.finished()) {
    prompts().message(r.error, MsgButtons::OK, MsgIcon::Exclamation, name);
    TraceLog(name + ": " + r.error, TraceLevel::Error);
    return false;
  }
  if (r.exitCode != 0) {
    TraceLog(name + ": ret=" + QString::number(r.exitCode), TraceLevel::Error);
    const QString out = QString::fromLocal8Bit(r.output).trimmed();
    if (!out.isEmpty()) TraceLog(name + ": " + out, TraceLevel::Error);
    return false;
  }
  return true;
}

bool no7z(const char* op) {
  const QString name = QString::fromLatin1(op);
  const QString msg = tr("The 7-Zip program \"7za\" was not found.");
  prompts().message(msg, MsgButtons::OK, MsgIcon::Exclamation, name);
  TraceLog(name + ": " + msg, TraceLevel::Error);
  return false;
}

QString notRegularFileText(const QString& path) {
  return tr("This is not a regular file but a folder, a device or a pipe; it is not read:") + " " + path;
}

QString& last7zRefusal() {
  static QString reason;
  return reason;
}

// Reads the archive's listing and refuses an archive whose members are too
// large: one above kMaxArchiveMemberBytes, or together more than the free
// space of folder. True when it may be unpacked.
bool checkArchiveSizes(const char* op, const QString& program, const QString& archive, const QString& folder,
                       qint64 maxMemberBytes) {
  ProcessOptions o;
  o.captureOutput = true;
  const ProcessResult r = RunAndWait(program, {"l", "-slt", "-bd", "--", archive}, o);
  if (!check7z(op, r)) return false;
  const QStringList lines = QString::fromLocal8Bit(r.output).split(QLatin1Char('\n'));
  // Entries follow the line of dashes; each starts with "Path = ".
  bool inEntries = false;
  QString path;
  qint64 total = 0;
  auto refuse = [&](const QString& reason) {
    last7zRefusal() = reason;
    TraceLog(QString::fromLatin1(op) + ": " + reason, TraceLevel::Error);
    return false;
  };
  for (QString line : lines) {
    line = line.trimmed();
    if (line.startsWith(QLatin1String("----------"))) {
      inEntries = true;
      continue;
    }
    if (!inEntries) continue;
    if (line.startsWith(QLatin1String("Path = "))) {
      path = line.mid(7);
    } else if (line.startsWith(QLatin1String("Size = "))) {
      bool ok = false;
      const qint64 size = line.mid(7).trimmed().toLongLong(&ok);
      if (!ok) continue;  // a folder or an unknown size
      if (size > maxMemberBytes)
        return refuse(tr("The archive member") + " \"" + path + "\" " + tr("is larger than") + " " +
                      SizeLimitText(maxMemberBytes) + tr("; it is not unpacked."));
      total += size;
    }
  }
  const QStorageInfo storage(folder);
  const qint64 free = storage.isValid() ? storage.bytesAvailable() : -1;
  if (free >= 0 && total > free)
    return refuse(tr("The archive does not fit in the free space of the folder") + " " + QDir::toNativeSeparators(folder) +
                  " (" + QString::number(total) + " " + tr("bytes needed,") + " " + QString::number(free) + " " +
                  tr("bytes free).") );
  return true;
}

// Runs "7za e" for archiveFile into the existing empty folder.
bool unpackInto(const char* op, const QString& archiveFile, const QString& folder,
                qint64 maxMemberBytes = kMaxArchiveMemberBytes) {
  last7zRefusal().clear();
  const QString program = SevenZipProgram();
  if (program.isEmpty()) return no7z(op);
  const QString archive = QFileInfo(archiveFile).absoluteFilePath();
  // 7-Zip would read a device to no end, or wait on a pipe.
  if (const auto special = NotRegularFileReason(archive)) {
    last7zRefusal() = *special;
    TraceLog(QString::fromLatin1(op) + ": " + *special, TraceLevel::Error);
    return false;
  }
  if (!checkArchiveSizes(op, program, archive, folder, maxMemberBytes)) return false;
  ProcessOptions o;
  o.captureOutput = true;
  const ProcessResult r =
      RunAndWait(program, {"e", "-y", "-bd", "-o" + QDir(folder).absolutePath(), "--", archive}, o);
  if (!check7z(op, r)) return false;
  if (QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) {
    TraceLog(QString::fromLatin1(op) + ": no file unpacked from " + archiveFile, TraceLevel::Error);
    return false;
  }
  return true;
}

QString& createdTempFolder() {
  static QString path;
  return path;
}

// The lock file inside the private temporary folder; its process holds an
// flock on it until it ends (the kernel lets go of it however the process ends).
const char* const kTempOwnerLock = ".owner.lock";
int tempOwnerFd = -1;

bool lockTempFolder(const QString& folder) {
  const QByteArray pending = QFile::encodeName(folder + "/.owner.lock.new");
  const int fd = ::open(pending.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // Locked before it gets its name, so no other start ever finds it free.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::rename(pending.constData(), QFile::encodeName(folder + "/" + kTempOwnerLock).constData()) != 0) {
    ::close(fd);
    ::unlink(pending.constData());
    return false;
  }
  if (tempOwnerFd >= 0) ::close(tempOwnerFd);
  tempOwnerFd = fd;
  return true;
}

// The packs under way of this run, listed in its private temporary folder:
// a run that is killed while 7-Zip writes leaves its ".trv-pack-*" folder
// beside the target (a ".trv-pack-*.7z" file, from the runs before those
// folders), and the next start removes what the dead run listed.
const char* const kPendingPacks = "pending-packs.txt";

bool isPackLeftoverName(const QFileInfo& f) {
  return f.fileName().startsWith(QLatin1String(".trv-pack-")) && !f.isSymLink() &&
         (f.isDir() || (f.isFile() && f.suffix() == QLatin1String("7z")));
}

void notePendingPack(const QString& temp) {
  if (createdTempFolder().isEmpty()) return;
  QFile list(createdTempFolder() + "/" + kPendingPacks);
  if (list.open(QIODevice::WriteOnly | QIODevice::Append)) list.write(QFile::encodeName(temp) + '\n');
}

void removePendingPacks(const QString& deadFolder) {
  QFile list(deadFolder + "/" + kPendingPacks);
  if (!list.open(QIODevice::ReadOnly)) return;
  for (const QByteArray& line : list.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    const QFileInfo f(QFile::decodeName(line));
    if (!isPackLeftoverName(f)) continue;
    if (f.isDir() ? RemoveFolderTree(f.absoluteFilePath()) : QFile::remove(f.absoluteFilePath()))
      TraceLog("RemoveLeftoverTempFolders: removed the unfinished archive " + f.absoluteFilePath(), TraceLevel::Info);
  }
}
}  // namespace

QString Last7zRefusal() { return last7zRefusal(); }

QString SizeLimitText(qint64 bytes) {
  if (bytes >= (qint64(1) << 30) && bytes % (qint64(1) << 30) == 0) return QString::number(bytes >> 30) + " GB";
  if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0) return QString::number(bytes >> 20) + " MB";
  return QString::number(bytes) + " " + tr("bytes");
}

int RemoveLeftoverTempFolders(const QString& parent) {
  int removed = 0;
  const QStringList names = QDir(parent).entryList({QStringLiteral("Trovalan-*")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
  for (const QString& name : names) {
    const QString folder = QDir(parent).absoluteFilePath(name);
    if (!createdTempFolder().isEmpty() && QFileInfo(folder) == QFileInfo(createdTempFolder())) continue;
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
      continue;
    // A folder without the lock file is not known to be ours to remove.
    const int fd = ::open(QFile::encodeName(folder + "/" + kTempOwnerLock).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    const bool ownerGone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    if (!ownerGone) continue;
    removePendingPacks(folder);
    if (RemoveFolderTree(folder)) {
      ++removed;
      TraceLog("RemoveLeftoverTempFolders: removed " + folder, TraceLevel::Info);
    }
  }
  return removed;
}

QString CleanFileName(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char(':'), QLatin1String(" -"));
  for (const QChar c : {u'?', u'\\', u'/', u'*', u'<', u'>'}) s.remove(c);
  s.replace(QLatin1Char('"'), QLatin1Char('\''));
  s.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
  return s;
}

std::optional<QString> CleanFileNameChecked(const QString& text) {
  QString s = CleanFileName(text);
  if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..")) return std::nullopt;
  return s;
}

std::optional<QString> CoverBaseName(const QString& key) {
  QString id = key.section(QLatin1Char('|'), 0, 0);
  id.remove(QStringLiteral("Key_"));
  return id.isEmpty() ? std::nullopt : CleanFileNameChecked(id);
}

QString FindFileNoCase(const QString& folder, const QString& name) {
  const QDir dir(folder);
  if (QFileInfo(dir.filePath(name)).isFile()) return dir.filePath(name);
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return QString();
}

QString PathToFileURL(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('%'), QLatin1String("%25"));
  p.replace(QLatin1Char(' '), QLatin1String("%20"));
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  p.replace(QLatin1Char('#'), QLatin1String("%23"));
  p.replace(QLatin1Char('?'), QLatin1String("%3F"));
  // An absolute path already brings the slash that follows the empty host.
  QString url = (p.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") : QStringLiteral("file:///")) + p;
  url.replace(QLatin1Char('\''), QLatin1String("%27"));
  return url;
}

QString CreateFolderPath(const QString& path) {
  if (path.isEmpty()) return path;
  if (!QDir().mkpath(path)) throw FileError(tr("Cannot create the folder ") + path);
  return path;
}

bool SameFileSize(const QString& file1, const QString& file2) {
  const QFileInfo a(file1), b(file2);
  return a.isFile() && b.isFile() && a.size() == b.size();
}

bool SameFileBytes(const QString& file1, const QString& file2) {
  if (!SameFileSize(file1, file2)) return false;
  QFile f1, f2;
  if (!OpenRegularFile(f1, file1) || !OpenRegularFile(f2, file2)) return false;
  constexpr qint64 kChunk = 64 * 1024;
  while (!f1.atEnd() || !f2.atEnd()) {
    const QByteArray x = f1.read(kChunk), y = f2.read(kChunk);
    if (x != y) return false;
    if (x.isEmpty()) break;
  }
  return true;
}

std::optional<QString> NotRegularFileReason(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
    return std::nullopt;
  return notRegularFileText(path);
}

bool OpenRegularFile(QFile& file, const QString& path, QString* reason) {
  // Without O_NONBLOCK, opening a pipe waits for a writer.
  const int fd = path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (reason) *reason = QString::fromLocal8Bit(::strerror(errno)) + ": " + path;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (reason) *reason = notRegularFileText(path);
    return false;
  }
  if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (reason) *reason = file.errorString() + ": " + path;
    return false;
  }
  return true;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, QString* reason) {
  QFile file;
  if (!OpenRegularFile(file, path, reason)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    if (reason) *reason = file.errorString() + ": " + path;
    return std::nullopt;
  }
  return bytes;
}

QImage ReadImageFile(const QString& path, QString* reason) {
  QFile file;
  if (!OpenRegularFile(file, path, reason)) return QImage();
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull() && reason) *reason = reader.errorString() + ": " + path;
  return image;
}

bool CheckFileExists(const QString& path) {
  if (QFileInfo(path).isFile()) return true;
  if (const auto special = NotRegularFileReason(path)) {
    prompts().message(*special, MsgButtons::OK, MsgIcon::Exclamation, tr("Missing File"));
    return false;
  }
  prompts().message(tr("File") + " " + path + " " + tr("is missing!"), MsgButtons::OK, MsgIcon::Exclamation,
                    tr("Missing File"));
  return false;
}

bool CopyFileChecked(const QString& source, const QString& target) {
  if (!CheckFileExists(source)) return false;
  // A copy onto the source itself (a hard link, a folder that is the
  // source's) is no copy. A link at the target is replaced by the copy.
  if (IsPlainFile(target) && SameFile(source, target)) return true;
  QFile in;
  if (QString reason; !OpenRegularFile(in, source, &reason))
    throw FileError(tr("Cannot read ") + source + ": " + reason);
  if (QString error; !ReplaceFileFrom(in, target, LinkAtTarget::Replace, &error))
    throw FileError(tr("Cannot write ") + target + ": " + error);
  return true;
}

bool DeleteFile(const QString& path, QString* error) {
  TraceLog("DeleteFile(" + path + ")", TraceLevel::Enter);
  const QFileInfo fi(path);
  if (!fi.exists() && !fi.isSymLink()) return true;
  QFile f(path);
  if (fi.isDir() && !fi.isSymLink()) {
    TraceLog("DeleteFile: Error Deleting File " + path, TraceLevel::Error);
    TraceLog(QStringLiteral("The path is a folder."), TraceLevel::Error);
    if (error) *error = tr("The path is a folder.");
    return false;
  }
  if (!f.remove()) {
    TraceLog("DeleteFile: Error Deleting File " + path, TraceLevel::Error);
    TraceLog(f.errorString(), TraceLevel::Error);
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool RenameReplacing(const QString& from, const QString& to, QString* error) {
  QString reason;
  if (const auto held = OpenCollectionFileReason(to, LinkAtTarget::Replace)) reason = *held;
  else if (renameReplacing(from, to, reason)) return true;
  if (error) *error = reason;
  return false;
}

bool CreateEmptyFile(const QString& path, unsigned mode, QString* error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = QString::fromLocal8Bit(::strerror(errno));
    return false;
  }
  const bool ok = ::fchmod(fd, mode & 07777) == 0;
  if (!ok && error) *error = QString::fromLocal8Bit(::strerror(errno));
  ::close(fd);
  return ok;
}

bool SyncFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

QString SevenZipProgram() {
  if (!SevenZipProgramOverride.isEmpty()) return SevenZipProgramOverride;
  return FindProgram(QStringLiteral("7za"));
}

bool Archive7z(const QString& sourceFile, const QString& archiveFile, bool* stopped) {
  TraceLog("Archive7z(" + sourceFile + ", " + archiveFile + ")", TraceLevel::Enter);
  if (stopped) *stopped = false;
  const QString program = SevenZipProgram();
  if (program.isEmpty()) return no7z("Archive7z");
  const QFileInfo src(sourceFile);
  if (!src.isFile()) {
    TraceLog("Archive7z: " + tr("File") + " " + sourceFile + " " + tr("is missing!"), TraceLevel::Error);
    return false;
  }
  // The user named the archive: a link there is written through, so the new
  // archive takes the place of the file the link leads to, in that file's
  // folder, and the link stays a link. A folder, device or pipe is refused.
  QString refusal;
  const std::optional<QString> written = ReplacedFilePath(archiveFile, LinkAtTarget::WriteThrough, &refusal);
  if (const auto held = OpenCollectionFileReason(archiveFile); !written || held) {
    TraceLog("Archive7z: " + (held ? *held : refusal), TraceLevel::Error);
    return false;
  }
  const QFileInfo target(*written);
  // 7-Zip makes missing folders of the archive's path; no export does.
  if (!QFileInfo(target.absolutePath()).isDir()) {
    TraceLog("Archive7z: " + tr("The folder does not exist.") + " " + target.absolutePath(), TraceLevel::Error);
    return false;
  }
  // Packing into an existing archive adds the file (a member of the same name
  // is replaced, the others stay). 7-Zip works in a folder of this run's own
  // beside the file (its copy of the archive and the files it makes while it
  // writes), so a failure or a stop keeps the old archive whole and leaves
  // nothing beside it once the folder goes; the archive takes the file's
  // place by a rename only when it is complete.
  TemporaryFolder work(target.absolutePath() + "/.trv-pack-XXXXXX");
  if (!work.isValid()) {
    TraceLog("Archive7z: " + work.errorString() + ": " + target.absolutePath(), TraceLevel::Error);
    return false;
  }
  notePendingPack(work.path());
  const QString temp = work.path() + "/pack.7z";
  // A file there that is no 7-Zip archive is replaced whole (the user chose to overwrite it).
  struct stat old {};
  const bool existed = ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0;
  bool isArchive = false;
  if (existed) {
    QFile existing;
    isArchive = OpenRegularFile(existing, target.absoluteFilePath()) &&
                existing.read(6) == QByteArray("7z\xBC\xAF\x27\x1C", 6);
  }
  if (isArchive && !QFile::copy(target.absoluteFilePath(), temp)) {
    TraceLog("Archive7z: " + tr("Cannot copy ") + archiveFile, TraceLevel::Error);
    return false;
  }
  // Within a job, packing is part of it: the job's Stop (the progress
  // window's, or what ends the program or opens another collection) ends 7-Zip.
  const auto stopAsked = [stopped] { return stopped && ProgressAborted; };
  ProcessOptions o;
  o.captureOutput = true;
  if (stopped) o.stopWhen = stopAsked;
  const ProcessResult r = RunAndWait(program, {"a", "-t7z", "-y", "-bd", "--", temp, src.absoluteFilePath()}, o);
  if (r.status == ProcessResult::Stopped || (r.succeeded() && stopAsked())) {
    *stopped = true;
    TraceLog("Archive7z: stopped; " + archiveFile + " was left as it was", TraceLevel::Info);
    return false;
  }
  if (!check7z("Archive7z", r)) return false;
  if (!IsPlainFile(temp)) {
    TraceLog("Archive7z: " + tr("no archive was written"), TraceLevel::Error);
    return false;
  }
  // Checked again just before the archive takes its place: the name still
  // leads to the file it led to.
  if (ReplacedFilePath(archiveFile, LinkAtTarget::WriteThrough, &refusal) != written) {
    TraceLog("Archive7z: " + archiveFile + ": " + tr("the file changed while it was packed") + " " + refusal,
             TraceLevel::Error);
    return false;
  }
  if (const auto held = OpenCollectionFileReason(archiveFile)) {
    TraceLog("Archive7z: " + *held, TraceLevel::Error);
    return false;
  }
  // A replaced archive keeps its mode; its bytes reach the disk before it takes the name.
  QString error;
  if (existed && ::chmod(QFile::encodeName(temp).constData(), old.st_mode & 07777) != 0)
    error = QString::fromLocal8Bit(::strerror(errno));
  else if (!SyncFile(temp))
    error = tr("The archive could not be written to the disk.");
  if (error.isEmpty() && renameReplacing(temp, target.absoluteFilePath(), error)) return true;
  TraceLog("Archive7z: " + archiveFile + ": " + error, TraceLevel::Error);
  return false;
}

bool Extract7z(const QString& archiveFile, const QString& targetFolder) {
  TraceLog("Extract7z(" + archiveFile + ", " + targetFolder + ")", TraceLevel::Enter);
  QDir target(targetFolder);
  if (!QDir().mkpath(targetFolder)) {
    TraceLog("Extract7z: " + tr("Cannot create the folder ") + targetFolder, TraceLevel::Error);
    return false;
  }
  QTemporaryDir fresh(target.absoluteFilePath(QStringLiteral(".trv-unpack-XXXXXX")));
  if (!fresh.isValid()) {
    TraceLog("Extract7z: " + fresh.errorString(), TraceLevel::Error);
    return false;
  }
  if (!unpackInto("Extract7z", archiveFile, fresh.path())) return false;
  bool ok = true;
  const QFileInfoList files = QDir(fresh.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo& f : files) {
    QString error;
    if (!RenameReplacing(f.absoluteFilePath(), target.absoluteFilePath(f.fileName()), &error)) {
      TraceLog("Extract7z: " + f.fileName() + ": " + error, TraceLevel::Error);
      ok = false;
    }
  }
  return ok;
}

QString Extract7zToNewFolder(const QString& archiveFile, const QString& parentFolder, qint64 maxMemberBytes) {
  TraceLog("Extract7z(" + archiveFile + ", " + parentFolder + ")", TraceLevel::Enter);
  if (!QDir().mkpath(parentFolder)) {
    TraceLog("Extract7z: " + tr("Cannot create the folder ") + parentFolder, TraceLevel::Error);
    return QString();
  }
  QTemporaryDir fresh(QDir(parentFolder).absoluteFilePath(QStringLiteral("unpack-XXXXXX")));
  if (!fresh.isValid()) {
    TraceLog("Extract7z: " + fresh.errorString(), TraceLevel::Error);
    return QString();
  }
  if (!unpackInto("Extract7z", archiveFile, fresh.path(), maxMemberBytes)) return QString();
  fresh.setAutoRemove(false);
  return fresh.path() + "/";
}

QString UnpackedArchiveMember(const QString& folder, const QString& expectedName, QString* reason,
                              const QString& lineBreak) {
  const QDir dir(folder);
  const QFileInfo expected(dir.filePath(expectedName));
  if (expected.isFile() && !expected.isSymLink()) return expected.filePath();
  // What the archive holds: regular files only (7-Zip unpacks without folders).
  QStringList held = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
  const QString suffix = QFileInfo(expectedName).suffix();
  QStringList matching;
  for (const QString& f : held)
    if (QFileInfo(f).suffix().compare(suffix, Qt::CaseInsensitive) == 0) matching << f;
  if (matching.size() == 1) {
    TraceLog("UnpackedArchiveMember: the archive holds no \"" + expectedName + "\"; reading its one file \"" +
                 matching.first() + "\"",
             TraceLevel::Info);
    return dir.filePath(matching.first());
  }
  if (reason) {
    const bool xml = suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
    const char* none = xml ? "and no other XML file." : "and no other text file.";
    const char* several = xml ? "and more than one other XML file." : "and more than one other text file.";
    constexpr int kShown = 20;
    *reason = tr("The archive holds no file") + " \"" + expectedName + "\" " + tr(matching.isEmpty() ? none : several) +
              lineBreak +
              (held.isEmpty() ? tr("It holds no file.")
                              : tr("It holds:") + " " + held.mid(0, kShown).join(QStringLiteral(", ")) +
                                    (held.size() > kShown ? QStringLiteral(", …") : QString()));
  }
  return QString();
}

bool RemoveFolderTree(const QString& folder) {
  const QFileInfo top(folder);
  if (top.isSymLink()) return QFile::remove(top.absoluteFilePath());
  if (!top.exists()) return true;
  if (!top.isDir()) return false;
  bool ok = true;
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& e : entries) {
    if (e.isDir() && !e.isSymLink()) ok = RemoveFolderTree(e.absoluteFilePath()) && ok;
    else ok = QFile::remove(e.absoluteFilePath()) && ok;
  }
  return QDir().rmdir(top.absoluteFilePath()) && ok;
}

bool CreateTempDataFolder() {
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Trovalan-XXXXXX"));
  if (!dir.isValid()) {
    TraceLog("CreateTempDataFolder: " + dir.errorString(), TraceLevel::Error);
    return false;
  }
  dir.setAutoRemove(false);
  createdTempFolder() = dir.path();
  TempDataFolder = dir.path() + "/";
  if (!lockTempFolder(dir.path())) TraceLog("CreateTempDataFolder: cannot lock " + dir.path(), TraceLevel::Error);
  // Folders of runs that were killed or crashed go now.
  RemoveLeftoverTempFolders(QDir::tempPath());
  return true;
}

void RemoveTempDataFolder() {
  QString& made = createdTempFolder();
  if (made.isEmpty()) return;
  if (!RemoveFolderTree(made)) TraceLog("RemoveTempDataFolder: cannot remove " + made, TraceLevel::Error);
  made.clear();
  if (tempOwnerFd >= 0) {
    ::close(tempOwnerFd);
    tempOwnerFd = -1;
  }
}

bool CreateUserDataFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  UserDataFolder = docs + QStringLiteral("/Trovalan/");
  return QDir().mkpath(UserDataFolder);
}
