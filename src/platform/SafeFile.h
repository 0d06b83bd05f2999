#pragma once
// Replacing files safely: every file the program rewrites goes through a
// QSaveFile, and every QSaveFile is committed through CommitSaveFile.
class QByteArray;
class QSaveFile;
class QString;

// Commits a save file only when all its bytes reached the disk: Qt's commit
// alone misses a failed flush of the last buffered bytes and would put a cut
// file in place. On failure (also after cancelWriting) the old file stays,
// the temporary file is removed and false is returned; the save file's
// errorString() tells why.
bool CommitSaveFile(QSaveFile& file);

// Replaces a file with bytes the way a QSaveFile does (a new file beside it,
// renamed over it; on failure the old file stays and *error says why), but
// without waiting for the disk. For bulk runs that write many files: they
// call SyncFileSystem once before they depend on them.
bool WriteFileUnsynced(const QString& path, const QByteArray& bytes, QString* error);
// Waits until everything written to the file system that holds path is on
// the disk (syncfs). False with *error when it failed.
bool SyncFileSystem(const QString& path, QString* error);
