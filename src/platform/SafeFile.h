#pragma once
// Replacing files safely: every file the program rewrites goes through a
// QSaveFile, and every QSaveFile is committed through CommitSaveFile.
class QSaveFile;
class QString;

// Commits a save file only when all its bytes reached the disk: Qt's commit
// alone misses a failed flush of the last buffered bytes and would put a cut
// file in place. On failure (also after cancelWriting) the old file stays,
// the temporary file is removed and false is returned; the save file's
// errorString() tells why.
bool CommitSaveFile(QSaveFile& file);

// Waits until everything written to the file system that holds path is on
// the disk (syncfs). False with *error when it failed.
bool SyncFileSystem(const QString& path, QString* error);
