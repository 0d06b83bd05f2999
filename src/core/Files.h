#pragma once
// File-system helpers shared by every subsystem: names made safe for files,
// file URLs for the web panes, folder creation, existence, copy, delete and
// size checks, packing and unpacking ".7z" files with the 7-Zip command-line
// program, and the program's own folders (user data, private temporary folder).
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/Limits.h"

class QFile;
class QSaveFile;
class QTemporaryDir;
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
// Copies source over target as ReplaceFileBytes does in a folder the program
// fills (LinkAtTarget::Replace: a link there is replaced by the copy); false
// when source is missing (after the message of CheckFileExists). A target
// that is the source itself (SameFile, and no link) is left alone: true,
// nothing written.
// Raises FileError when the copy fails or the target is no regular file; an
// existing target is then left as it was.
bool CopyFileChecked(const QString& source, const QString& target);
// True when the file is gone (deleted, also when read-only, or never there);
// false when deleting failed. A link is removed itself, never what it points
// to; a folder is never removed. Never raises; failures go to the trace log.
bool DeleteFile(const QString& path, QString* error = nullptr);

// ---- the file behind a path ----
//
// Every write, copy, rename, link and removal of the program goes through the
// functions of this file (tests/checks holds every other source file to that),
// so that a path string names the file the program means: a link, a folder
// that is another folder, a pipe or a device are told from a plain file here.

// True when both paths lead to one file (the same device and inode after
// links are followed): a copy of one onto the other is no copy. False when
// either is missing.
bool SameFile(const QString& a, const QString& b);
// True when path itself is a regular file (not a link, not anything else).
bool IsPlainFile(const QString& path);

// What a write does with a link found at its target.
enum class LinkAtTarget {
  // In the folders the program fills (the offline site, the headshot folder,
  // the additional copy folder, the season file folders): the link is
  // replaced by the file; what it points to stays as it was.
  Replace,
  // A file the user named (in a dialog or a command file): a link to a
  // regular file is followed, and that file is replaced in its own folder.
  WriteThrough,
};
// No write, copy or replacement lands on a file that the open collection
// holds (its database file, its journal or its lock file: HeldDatabaseFiles
// of platform/Db.h), whatever path names it: its own, a link to it (written
// through under LinkAtTarget::WriteThrough), a hard link to it (also in a
// folder the program fills), a folder that leads to its folder. Why the
// file that a write at path under rule replaces is such a file: nullopt when
// it is none; otherwise the plain message "This is a file of the open
// collection (its database, journal or lock file); it is not written:" and
// the path. The writes below ask it as they begin and again just before the
// new file takes the name.
std::optional<QString> OpenCollectionFileReason(const QString& path, LinkAtTarget rule = LinkAtTarget::WriteThrough);
// Why the file at path is not replaced by a write under rule: nullopt when
// it may be (a regular file, nothing, or a link the rule allows); otherwise
// the plain message "This is not a regular file but a folder, a device or a
// pipe; it is not replaced:" and the path, or OpenCollectionFileReason's.
std::optional<QString> NotReplaceableReason(const QString& path, LinkAtTarget rule);
// Replaces (or makes) the file at path with bytes: a new file beside the
// file replaced (mode kept), renamed over it, so a failure keeps the old file
// whole. With sync the bytes reach the disk before the rename. A folder,
// device, pipe or socket is never replaced (NotReplaceableReason). False with
// the reason in *error when given.
bool ReplaceFileBytes(const QString& path, const QByteArray& bytes, LinkAtTarget rule, bool sync = true,
                      QString* error = nullptr);
// The same with the bytes read from source (open for reading) to its end.
bool ReplaceFileFrom(QFile& source, const QString& path, LinkAtTarget rule, QString* error = nullptr,
                     bool sync = true);
// DownloadFile (platform/Download.h) into a folder the program fills: the
// bytes arrive in a new file beside target that replaces target only when
// complete (LinkAtTarget::Replace: a link there, also one that leads
// nowhere, is replaced; a folder, device or pipe is not). False when the
// download failed or target may not be replaced; nothing is left then.
bool DownloadIntoFolder(const QString& url, const QString& target, qint64 maxBytes);
// Opens file (a save file) to replace the file at path as a whole, for a
// writer that streams its text; the user named the file, so a link to a
// regular file is written through (LinkAtTarget::WriteThrough). False with
// the reason in *error when the target may not be replaced or cannot be
// opened. The caller commits with FinishSaveFile.
bool OpenSaveFile(QSaveFile& file, const QString& path, QString* error = nullptr);
// Commits a save file that OpenSaveFile opened (CommitSaveFile of
// platform/SafeFile.h), after its target is checked again just before: one
// that may no longer be replaced (NotReplaceableReason: a file of the open
// collection now, a folder) keeps what it held, and the new bytes go. False
// with the reason (that of the check, else the file's errorString()) in
// *error when given.
bool FinishSaveFile(QSaveFile& file, QString* error = nullptr);
// Opens the file at path for appending (made when missing): a log file. A
// target that is no regular file after links, or a file of the open
// collection (OpenCollectionFileReason), is refused. False with the
// reason in *error when given.
bool OpenForAppend(QFile& file, const QString& path, QString* error = nullptr);
// Renames from to to, replacing a file there in one step (rename(2)); a
// file of the open collection at to is not replaced. False with the reason
// in *error when given.
bool RenameReplacing(const QString& from, const QString& to, QString* error = nullptr);
// Makes a new empty file at path (none may be there) with the permission
// bits mode; false with the reason in *error when given.
bool CreateEmptyFile(const QString& path, unsigned mode, QString* error = nullptr);
// Waits until the file's bytes are on the disk (fsync); false when that failed.
bool SyncFile(const QString& path);
// Moves the regular file from to to when nothing at all is at to (not even
// a link that leads nowhere): a rename on one file system; to another, a
// copy made under a name of its own beside to, on the disk before it takes
// the name, and only then the file at from removed. A move that fails (a
// full disk) leaves no part of the file at to and from as it was. False with
// the reason in *error when given.
bool MoveFile(const QString& from, const QString& to, QString* error = nullptr);
// Makes every missing folder level of path; false when one cannot be made.
bool MakeFolder(const QString& path);

// Whether a new file can be made in folder: only making one shows it (root
// may write where the mode says no, a mount may refuse); the probe is removed
// at once. False with the reason in *reason when given.
bool CanCreateFileIn(const QString& folder, QString* reason = nullptr);

// A new empty folder (mode 0700) named after pattern, whose "XXXXXX" is
// replaced as QTemporaryDir replaces it; removed with all it holds when the
// object goes, unless keep() was called.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const QString& pattern);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  bool isValid() const;
  QString path() const;  // without a trailing "/"
  QString errorString() const;
  void keep();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

// Whether the file relative (a path below folder) is a plain file of folder:
// no link at the file or at any folder between folder and it, and its real
// path inside folder. Only such a file is removed by a run that fills folder.
bool IsPlainFileInside(const QString& folder, const QString& relative);
// Removes the file relative below folder when IsPlainFileInside holds; true
// when it was removed or is gone, false (with the reason in *error) when it
// is not a plain file of the folder or cannot be removed.
bool RemoveFileInside(const QString& folder, const QString& relative, QString* error = nullptr);

// A lock held in a folder while a run writes into it: the file name in
// folder, made and locked (flock) for the lifetime of the object, and
// removed when it lets go. A second holder, in this process or another, does
// not get it (it does not wait) until the first lets go; a process that ends
// lets go however it ends (a killed one leaves the file, which is free).
class FolderLock {
 public:
  FolderLock(const QString& folder, const QString& name);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // Whether this object holds the lock.
  bool held() const { return fd_ >= 0; }
  // Whether another holder has it (or the name is taken by a link, a pipe or
  // anything but a file). A folder where no file can be made (read-only) has
  // no lock to take: neither held nor taken.
  bool taken() const { return taken_; }

 private:
  QString path_;
  int fd_ = -1;
  bool taken_ = false;
};

// The 7-Zip command-line program: SevenZipProgramOverride when set, else
// "7za" found on PATH ("" when there is none).
inline QString SevenZipProgramOverride;
QString SevenZipProgram();

// Packs sourceFile into archiveFile: a new ".7z" file holding that one file,
// or, for an existing archive, the archive with that file added (a member of
// the same name replaced, the others kept). The user named archiveFile: a
// link there to a regular file is written through (LinkAtTarget::WriteThrough:
// the file it leads to is replaced in its own folder, the link stays), a
// folder, device or pipe is refused. 7-Zip works in a new folder beside that
// file, removed whatever happens, and its archive replaces the file (mode
// kept, on the disk first) only once it is complete and the name is checked
// again. A file there that is no 7-Zip archive is replaced whole. The
// archive's folder must exist: no folder is made.
// With stopped, packing is part of the running job: while 7-Zip runs, the
// job's Stop (ProgressAborted: the progress window's Stop, Esc or close box,
// File > Exit, Switch Database) ends it within a fraction of a second, the
// name is left as it was and *stopped is set; it is said by the caller.
// True when 7-Zip ended with exit code 0 and the archive was written. On
// failure the source file and any existing archive are left as they were;
// a non-zero exit code is traced as "Archive7z: ret=" and the code, a program
// that cannot be started is also shown to the user. Never raises.
bool Archive7z(const QString& sourceFile, const QString& archiveFile, bool* stopped = nullptr);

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
