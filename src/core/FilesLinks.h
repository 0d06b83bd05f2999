#pragma once
// Links among the files of one folder, for the batch tools over a folder of
// pictures (part of the file module, with core/Files.h).
//
// A link and the file it leads to are one file: the batch tools over a folder
// of pictures never remove either because of the other, move a link as a
// link and leave a file that a link leads to where it is, so that no link is
// left leading nowhere and no tool removes the last copy of a file's bytes.
#include <QString>
#include <cstdint>
#include <map>
#include <utility>

// Whether anything is at path itself: a file, a folder, a pipe or a link,
// also a link that leads nowhere (a file on a drive not mounted). A run that
// looks for a free name takes none of these.
bool NameTaken(const QString& path);
// Whether path itself is a symbolic link (also one that leads nowhere).
bool IsLink(const QString& path);

// The files that the links of one or more folders lead to, read once (a
// folder's own entries; its sub-folders are not walked).
class LinkedFiles {
 public:
  LinkedFiles() = default;
  explicit LinkedFiles(const QString& folder) { addFolder(folder); }
  void addFolder(const QString& folder);
  // The name of a link of those folders that leads to the file at path (the
  // same device and inode); "" when none does, and when path is itself a
  // link (a link leads to its file, not to itself).
  QString linkTo(const QString& path) const;

 private:
  // device and inode -> the name of the first link that leads there
  std::map<std::pair<std::uint64_t, std::uint64_t>, QString> targets_;
};

// Renames the entry at from to to, within one file system, only while nothing
// at all is at to (not even a link that leads nowhere): a link is moved as
// the link it is, also one that leads nowhere, and a file moves with its
// bytes untouched. Never copies and never replaces. False with the reason in
// *error when given.
bool MoveEntry(const QString& from, const QString& to, QString* error = nullptr);
