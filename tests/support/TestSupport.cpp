/*
 * Lets tests change the process around them and put it back. TempUserData points the global
 * folders, settings file and trace level at a temporary folder; FileSizeLimit makes large writes
 * fail; RunUnprivileged runs a check without root's rights, on files that
 * MakeCollectionReadOnlyForOthers has prepared. These act on state of the whole process, so nested
 * objects must end in reverse order, each restoring what it found.
 */
#include "support/TestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QFileInfo>

TempUserData::TempUserData(quint32 debugLevel)
    : oldUser_(UserDataFolder), oldTemp_(TempDataFolder), oldSettings_(SettingsFile), oldDebug_(DebugLevel) {
  UserDataFolder = path();
  QDir().mkpath(path() + "tmp");
  TempDataFolder = path() + "tmp/";
  SettingsFile = path() + "Settings.ini";
  DebugLevel = debugLevel;
}

// The body runs before dir_ is destroyed, so the globals no longer name the folder when it is
// deleted.
TempUserData::~TempUserData() {
  UserDataFolder = oldUser_;
  TempDataFolder = oldTemp_;
  SettingsFile = oldSettings_;
  DebugLevel = oldDebug_;
}

QString TempUserData::readTrace() const { return QString::fromUtf8(readBytes(file("Debug.log"))); }

QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

QString fixturePath(const QString& name) {
  // CTest may not pass TRV_TEST_FIXTURES on (a list in ENVIRONMENT is split);
  // the source tree's folder is the same one.
  QString folder = QString::fromLocal8Bit(qgetenv("TRV_TEST_FIXTURES"));
  if (folder.isEmpty()) folder = sourcePath(QStringLiteral("tests/fixtures"));
  return folder + "/" + name;
}

QString sourcePath(const QString& relative) {
  return QStringLiteral(TRV_SOURCE_DIR "/") + relative;
}

void ForgetQuitRequest() {
  if (!QCoreApplication::instance()) return;
  // The main loop clears the request as it starts and as it ends.
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
  // The queued exit(0) ends this loop where no earlier request does; without it exec() would not
  // return.
  QCoreApplication::exec();
}

void MakeCollectionReadOnlyForOthers(const QString& path) {
  // The user may not write the file, nor anything in its folder.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  QFile::setPermissions(DatabaseFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
  // Temporary folders are made for their owner alone. From /tmp/x/db this opens /tmp/x/db and
  // /tmp/x, but leaves /tmp itself as it is.
  for (QString dir = DatabaseFolder; dir.size() > 1; dir = QFileInfo(dir).absolutePath())
    if (dir.startsWith(QDir::tempPath() + "/")) QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ExeOther);
  // The user's own settings stay writable.
  const QString settingsDir = QFileInfo(SettingsFile).absolutePath();
  QFile::setPermissions(settingsDir, QFile::permissions(settingsDir) | QFileDevice::WriteOther | QFileDevice::ExeOther);
  if (QFileInfo::exists(SettingsFile))
    QFile::setPermissions(SettingsFile, QFile::permissions(SettingsFile) | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

int RunUnprivileged(const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t pid = ::fork();
  if (pid < 0) return 102;
  if (pid == 0) {
    // The group goes first, since setuid gives up the right to change it. A gtest failure inside
    // check stays in the child, so only the exit code, cut to 8 bits, reports it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

FileSizeLimit::FileSizeLimit(long long bytes) {
  rlimit saved{};
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return;
  savedCurrent_ = saved.rlim_cur;
  savedMax_ = saved.rlim_max;
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit drops; with the hard limit kept, release() may raise it again without
  // root.
  small.rlim_cur = rlim_t(bytes);
  active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  if (!active_) std::signal(SIGXFSZ, savedHandler_);
}

void FileSizeLimit::release() {
  if (!active_) return;
  const rlimit saved{rlim_t(savedCurrent_), rlim_t(savedMax_)};
  // The limit is lifted before the signal handler returns, so no write in between can end the
  // process.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedHandler_);
  active_ = false;
}
