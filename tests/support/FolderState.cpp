/*
 * Records a folder tree as a map from relative path to a description, and compares two such maps.
 * A recursive walk fills one map passed by reference, and no state outlives a call, so a caller
 * takes one map before an operation and one after.
 */
#include "support/FolderState.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void addEntries(const QString& folder, const QString& below, QMap<QString, QString>& state) {
  // On Unix the System filter also lists broken links, pipes, sockets and devices.
  const QStringList names =
      QDir(folder + below).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    const QString relative = below + name;
    const QString path = folder + relative;
    struct stat st {};
    // lstat describes a link itself, so a linked folder is never entered; an entry that vanished
    // since the listing is skipped.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      state.insert(relative, "link to " + QFile::symLinkTarget(path));
    } else if (S_ISDIR(st.st_mode)) {
      state.insert(relative, "folder");
      addEntries(folder, relative + "/", state);
    } else if (S_ISFIFO(st.st_mode)) {
      state.insert(relative, "pipe");
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      state.insert(relative, "device");
    } else if (S_ISSOCK(st.st_mode)) {
      state.insert(relative, "socket");
    } else {
      // Pipes are sorted out earlier because opening one without a writer would block.
      QFile f(path);
      QCryptographicHash hash(QCryptographicHash::Md5);
      if (f.open(QIODevice::ReadOnly)) hash.addData(&f);
      state.insert(relative, "file " + QString::fromLatin1(hash.result().toHex()));
    }
  }
}
}  // namespace

QMap<QString, QString> FolderState(const QString& folder) {
  QMap<QString, QString> state;
  // Paths are joined by plain concatenation, so the folder must end in a slash.
  addEntries(folder.endsWith('/') ? folder : folder + "/", QString(), state);
  return state;
}

QString FolderStateChanges(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
  QSet<QString> keys;
  for (const QString& k : before.keys()) keys.insert(k);
  for (const QString& k : after.keys()) keys.insert(k);
  QStringList sorted(keys.begin(), keys.end());
  sorted.sort();
  QStringList lines;
  // A path missing on one side counts as "none", so a new folder a gives "a: none -> folder".
  for (const QString& k : sorted)
    if (before.value(k, "none") != after.value(k, "none"))
      lines << k + ": " + before.value(k, "none") + " -> " + after.value(k, "none");
  return lines.join('\n');
}
