/*
 * Records a file's identity, size and modification time from one stat call, and treats two
 * existing files as unchanged only when all these values agree.
 */
#include "core/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

bool FileStamp::operator==(const FileStamp& other) const {
  if (!exists || !other.exists) return exists == other.exists;
  return device == other.device && inode == other.inode && size == other.size &&
         modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

FileStamp StampOf(const QString& path) {
  FileStamp stamp;
  struct stat st {};
  // Any failure of stat, such as a folder that may not be searched, counts as absent.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = std::uint64_t(st.st_dev);
  stamp.inode = std::uint64_t(st.st_ino);
  stamp.size = std::int64_t(st.st_size);
  stamp.modifiedSeconds = std::int64_t(st.st_mtim.tv_sec);
  stamp.modifiedNanoseconds = std::int64_t(st.st_mtim.tv_nsec);
  return stamp;
}
