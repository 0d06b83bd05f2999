#pragma once
// The file-system side of the folder picker (frmBrowseFolder), usable without
// a window: the roots to offer, the sub-folders of a folder, a new folder, and
// whether a chosen folder may be used. Paths use "/" and folders end in "/".
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct FolderRoot {
  QString path;     // ends in "/"
  QString caption;  // "name (path)"
};
// The mounted, ready volumes; pseudo file systems (proc, sysfs, devtmpfs, ...)
// are left out. "/" always comes first.
std::vector<FolderRoot> FolderRoots();

// A folder on a pseudo file system counts as a system folder.
bool IsSystemFolder(const QString& folder);
// Whether the program may write into a folder; tests replace it (root may
// write everywhere). An empty function restores the file system's answer.
void SetFolderWritableCheck(std::function<bool(const QString& folder)> check);
bool IsFolderWritable(const QString& folder);

// The sub-folders of folder (names in the order the file system lists them,
// links to folders included); error gets the failure's text when the folder
// cannot be read.
QStringList ListSubFolders(const QString& folder, QString* error);

enum class NewFolderResult { Created, Refused, Exists, Failed };
// Creates parent + CleanFileName(name) + "/". Refused for a name that is
// empty, "." or ".." after cleaning; Exists when the folder is there already;
// Failed (error set) when it cannot be made. path gets the new folder's path.
NewFolderResult MakeNewFolder(const QString& parent, const QString& name, QString* path, QString* error);

// "" when folder may be chosen, else the translated reason: a system folder
// or a read-only one.
QString FolderRefusal(const QString& folder);

// folder with "\" turned into "/" and a "/" at the end ("" stays "").
QString WithTrailingSlash(QString folder);
