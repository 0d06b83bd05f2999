#pragma once
// File-system helpers shared by every subsystem: names made safe for files,
// file URLs for the web panes, folder creation, existence, copy, delete and
// size checks, packing and unpacking ".7z" files with the 7-Zip command-line
// program, and the program's own folders (user data, private temporary folder).
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

#include "core/Limits.h"

class QFile;
class QImage;

// Raised by the helpers that leave failures to their callers
// (CreateFolderPath, CopyFileChecked).
class FileError : public std::runtime_error {
 public:
  explicit FileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }
 private:
  QString message_;
};

// ":" becomes " -"; "?", "\", "/", "*", "<" and ">" are removed; the double
// quote becomes "'"; control characters are removed. Nothing else changes.
QString CleanFileName(const QString& text);
// CleanFileName, refused (nullopt) when the result is empty, "." or "..":
// for file names built from data, which must name a file inside their folder.
std::optional<QString> CleanFileNameChecked(const QString& text);

// The base name of a profile's cover files ("Key_123|4" -> "123", whose
// covers are "123f.jpg", "123b.jpg", "123s.jpg"): the key cut before its
// first "|", every "Key_" removed, made file-safe; nullopt when no file name
// is left.
std::optional<QString> CoverBaseName(const QString& key);
// The path of the file in folder named name, the exact name first, else one
// that differs only in letter case ("123F.JPG"); "" when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);

// A "file:///" URL of path: blanks become "%20", "\" becomes "/", "'" becomes
// "%27"; "%", "#" and "?" are encoded too, so that they stay part of the path.
QString PathToFileURL(const QString& path);

// Creates every missing folder level of path and returns path unchanged.
// Raises FileError when a level cannot be created.
QString CreateFolderPath(const QString& path);

// True when both files exist and have the same length in bytes.
bool SameFileSize(const QString& file1, const QString& file2);
// True when both files exist and hold the same bytes (false when either
// cannot be read).
bool SameFileBytes(const QString& file1, const QString& file2);
// Every file the program reads is a regular file (after links are followed):
// a device may never end ("/dev/zero") and a pipe blocks its reader until
// another program writes, so neither is read, whatever its name.
//
// Why the file at path is not read: nullopt for a regular file, and for a
// path where nothing is (its reader says that in its own words); otherwise
// the plain message "This is not a regular file but a folder, a device or a
// pipe; it is not read:" and the path.
std::optional<QString> NotRegularFileReason(const QString& path);
// Opens path for reading into file when it is a regular file. The check is
// made on what was opened, and the open itself never waits (as opening a
// pipe does). False with the reason (the system's reason and the path, or
// NotRegularFileReason's message) in *reason when given. file is opened on
// the file's handle: its fileName() stays empty.
bool OpenRegularFile(QFile& file, const QString& path, QString* reason = nullptr);
// The whole content of the regular file at path, opened as OpenRegularFile
// opens it; nullopt, with the reason in *reason when given, when it is no
// regular file or cannot be read.
std::optional<QByteArray> ReadRegularFile(const QString& path, QString* reason = nullptr);
// The picture in the regular file at path, its format told by its content; a
// null image, with the reason in *reason when given, when it is no regular
// file or holds no picture that can be read.
QImage ReadImageFile(const QString& path, QString* reason = nullptr);

// True when the file exists; otherwise tells the user and returns false (a
// path that is no regular file is said so).
bool CheckFileExists(const QString& path);
// Copies source over target; false when source is missing (after the message
// of CheckFileExists). Raises FileError when the copy fails; an existing
// target is then left as it was.
bool CopyFileChecked(const QString& source, const QString& target);
// True when the file is gone (deleted, also when read-only, or never there);
// false when deleting failed. Never raises; failures go to the trace log.
bool DeleteFile(const QString& path);

// The 7-Zip command-line program: SevenZipProgramOverride when set, else
// "7za" found on PATH ("" when there is none).
inline QString SevenZipProgramOverride;
QString SevenZipProgram();

// Packs sourceFile into archiveFile: a new ".7z" file holding that one file,
// or, for an existing archive, the archive with that file added (a member of
// the same name replaced, the others kept), made on a copy that replaces the
// archive only once it is complete. A file there that is no 7-Zip archive is
// replaced whole. The archive's folder must exist: no folder is made.
// True when 7-Zip ended with exit code 0 and the archive was written. On
// failure the source file and any existing archive are left as they were;
// a non-zero exit code is traced as "Archive7z: ret=" and the code, a program
// that cannot be started is also shown to the user. Never raises.
bool Archive7z(const QString& sourceFile, const QString& archiveFile);

// Before anything is unpacked, the archive's listing ("7za l -slt") is read:
// an archive with a member larger than kMaxArchiveMemberBytes (core/Limits.h),
// or whose members do not fit in the free space of the folder they would go
// to, is refused. The reason of the last refusal of this kind ("" when the
// last unpack was not refused for its size):
QString Last7zRefusal();

// Unpacks every file of archiveFile (without sub-folders) into targetFolder.
// The files are unpacked into a new empty folder first and moved into
// targetFolder only after 7-Zip ended with exit code 0, so a failed unpack
// replaces nothing there. True when 7-Zip succeeded and at least one file came
// out; failures are reported as Archive7z reports them. Never raises.
bool Extract7z(const QString& archiveFile, const QString& targetFolder);

// Unpacks archiveFile into a new empty folder inside parentFolder and returns
// that folder with a trailing "/" ("" on failure). Whatever the caller reads
// from it came out of this archive.
// A member above maxMemberBytes is refused before anything is unpacked.
QString Extract7zToNewFolder(const QString& archiveFile, const QString& parentFolder,
                             qint64 maxMemberBytes = kMaxArchiveMemberBytes);

// The file that an archive unpacked by Extract7zToNewFolder into folder
// carries for its reader: expectedName (the archive's base name and the
// member's extension) when the archive holds it, else the one file of the
// archive with expectedName's extension, whatever its name. "" when there is
// neither or more than one, with the reason in *reason: the file missing and
// what the archive holds ("The archive holds no file "a.xml" and no other XML
// file.", lineBreak, "It holds: notes.txt"). Links are never taken.
QString UnpackedArchiveMember(const QString& folder, const QString& expectedName, QString* reason,
                              const QString& lineBreak = QStringLiteral("\n"));

// A size limit as the messages name it: "16 GB", "64 MB", else in bytes.
QString SizeLimitText(qint64 bytes);

// Removes a folder and everything below it without following symbolic links
// (a link is removed, never what it points to). True when the folder is gone.
bool RemoveFolderTree(const QString& folder);

// The program's private temporary folder: a new folder under the system's
// temporary folder, readable only by the user (mode 0700), made as
// QTemporaryDir makes its folders. Sets TempDataFolder (with a trailing "/").
bool CreateTempDataFolder();
// Removes the folder made by CreateTempDataFolder (and nothing else) with
// RemoveFolderTree; called at shutdown.
void RemoveTempDataFolder();
// The folder made by CreateTempDataFolder holds a lock file that its process
// keeps locked while it runs. This removes every "Trovalan-*" folder of this
// user in parent whose lock is free (its process no longer runs: killed, or
// crashed). CreateTempDataFolder runs it on the system's temporary folder.
// Returns how many folders were removed.
int RemoveLeftoverTempFolders(const QString& parent);

// <Documents>/Trovalan/: sets UserDataFolder and creates the folder.
bool CreateUserDataFolder();
