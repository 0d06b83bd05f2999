#pragma once
// What a file was when the program last looked at it: whether it existed,
// which file it was (device and inode) and its size and modification time.
// A window that shows a file keeps its stamp and, just before it writes over
// that name, compares it with the stamp the name has now: a file stored there
// meanwhile, by this program or another, is then not overwritten unasked.
#include <QString>
#include <cstdint>

struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;

  // Two stamps of absent files are equal whatever else they hold.
  bool operator==(const FileStamp& other) const;
};

// The stamp of the file at path after links are followed (a link that leads
// nowhere is no file: exists is false). Never opens the file, so a pipe or a
// device is stamped without waiting.
FileStamp StampOf(const QString& path);
