#include "core/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <filesystem>
#include <system_error>

#include "core/Globals.h"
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

// Runs "7za e" for archiveFile into the existing empty folder.
bool unpackInto(const char* op, const QString& archiveFile, const QString& folder) {
  const QString program = SevenZipProgram();
  if (program.isEmpty()) return no7z(op);
  const QString archive = QFileInfo(archiveFile).absoluteFilePath();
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
}  // namespace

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

bool CheckFileExists(const QString& path) {
  if (QFileInfo(path).isFile()) return true;
  prompts().message(tr("File") + " " + path + " " + tr("is missing!"), MsgButtons::OK, MsgIcon::Exclamation,
                    tr("Missing File"));
  return false;
}

bool CopyFileChecked(const QString& source, const QString& target) {
  if (!CheckFileExists(source)) return false;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) throw FileError(tr("Cannot read ") + source + ": " + in.errorString());
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) throw FileError(tr("Cannot write ") + target + ": " + out.errorString());
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      out.cancelWriting();
      throw FileError(tr("Cannot read ") + source + ": " + in.errorString());
    }
    if (out.write(chunk) != chunk.size()) {
      out.cancelWriting();
      throw FileError(tr("Cannot write ") + target + ": " + out.errorString());
    }
  }
  if (!CommitSaveFile(out)) throw FileError(tr("Cannot write ") + target + ": " + out.errorString());
  return true;
}

bool DeleteFile(const QString& path) {
  TraceLog("DeleteFile(" + path + ")", TraceLevel::Enter);
  const QFileInfo fi(path);
  if (!fi.exists() && !fi.isSymLink()) return true;
  QFile f(path);
  if (fi.isDir() && !fi.isSymLink()) {
    TraceLog("DeleteFile: Error Deleting File " + path, TraceLevel::Error);
    TraceLog(QStringLiteral("The path is a folder."), TraceLevel::Error);
    return false;
  }
  if (!f.remove()) {
    TraceLog("DeleteFile: Error Deleting File " + path, TraceLevel::Error);
    TraceLog(f.errorString(), TraceLevel::Error);
    return false;
  }
  return true;
}

QString SevenZipProgram() {
  if (!SevenZipProgramOverride.isEmpty()) return SevenZipProgramOverride;
  return FindProgram(QStringLiteral("7za"));
}

bool Archive7z(const QString& sourceFile, const QString& archiveFile) {
  TraceLog("Archive7z(" + sourceFile + ", " + archiveFile + ")", TraceLevel::Enter);
  const QString program = SevenZipProgram();
  if (program.isEmpty()) return no7z("Archive7z");
  const QFileInfo src(sourceFile);
  if (!src.isFile()) {
    TraceLog("Archive7z: " + tr("File") + " " + sourceFile + " " + tr("is missing!"), TraceLevel::Error);
    return false;
  }
  // Packing into an existing archive adds the file (a member of the same name
  // is replaced, the others stay). It works on a copy beside the target that
  // takes the archive's place only when it is complete, so a failure keeps
  // the old archive whole.
  const QFileInfo target(archiveFile);
  const QString temp = target.absolutePath() + "/.trv-pack-" + QUuid::createUuid().toString(QUuid::Id128) + ".7z";
  // A file there that is no 7-Zip archive is replaced whole (the user chose to overwrite it).
  bool isArchive = false;
  if (target.isFile()) {
    QFile existing(target.absoluteFilePath());
    isArchive = existing.open(QIODevice::ReadOnly) && existing.read(6) == QByteArray("7z\xBC\xAF\x27\x1C", 6);
  }
  if (isArchive && !QFile::copy(target.absoluteFilePath(), temp)) {
    TraceLog("Archive7z: " + tr("Cannot copy ") + archiveFile, TraceLevel::Error);
    QFile::remove(temp);
    return false;
  }
  ProcessOptions o;
  o.captureOutput = true;
  const ProcessResult r = RunAndWait(program, {"a", "-t7z", "-y", "-bd", "--", temp, src.absoluteFilePath()}, o);
  const bool ran = check7z("Archive7z", r);
  if (ran && QFileInfo(temp).isFile()) {
    QString error;
    if (renameReplacing(temp, target.absoluteFilePath(), error)) return true;
    TraceLog("Archive7z: " + archiveFile + ": " + error, TraceLevel::Error);
  } else if (ran) {
    TraceLog("Archive7z: " + tr("no archive was written"), TraceLevel::Error);
  }
  QFile::remove(temp);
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
    if (!renameReplacing(f.absoluteFilePath(), target.absoluteFilePath(f.fileName()), error)) {
      TraceLog("Extract7z: " + f.fileName() + ": " + error, TraceLevel::Error);
      ok = false;
    }
  }
  return ok;
}

QString Extract7zToNewFolder(const QString& archiveFile, const QString& parentFolder) {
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
  if (!unpackInto("Extract7z", archiveFile, fresh.path())) return QString();
  fresh.setAutoRemove(false);
  return fresh.path() + "/";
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
  return true;
}

void RemoveTempDataFolder() {
  QString& made = createdTempFolder();
  if (made.isEmpty()) return;
  if (!RemoveFolderTree(made)) TraceLog("RemoveTempDataFolder: cannot remove " + made, TraceLevel::Error);
  made.clear();
}

bool CreateUserDataFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  UserDataFolder = docs + QStringLiteral("/Trovalan/");
  return QDir().mkpath(UserDataFolder);
}
