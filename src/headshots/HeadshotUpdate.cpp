#include "headshots/HeadshotUpdate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QUrl>

#include "core/Files.h"
#include "core/FilesLinks.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "core/ValueHelpers.h"
#include "headshots/HeadshotStore.h"
#include "headshots/HeadshotTools.h"
#include "platform/Download.h"
#include "platform/Prompts.h"

namespace {

// The pool's small text files are never larger than this.
constexpr qint64 kMaxPoolFileBytes = qint64(16) << 20;
// Nor an image.
constexpr qint64 kMaxHeadshotBytes = qint64(64) << 20;

bool isWebUrl(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

// The lines of an ANSI text as Line Input reads them: CR LF, LF or CR end a
// line; a last line break adds no empty line.
QStringList textLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (t.isEmpty()) return {};
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  return t.split(QLatin1Char('\n'));
}

// Fetches a pool file through the scratch file and returns its text; a null
// string when it could not be fetched.
QString fetchPoolText(const QString& url) {
  if (!isWebUrl(url)) {
    TraceLog(QStringLiteral("CheckForNewHeadshots: not an http or https address"), TraceLevel::Error);
    return QString();
  }
  const QString scratch = TempDataFolder + QStringLiteral("temp.tmp");
  try {
    CreateFolderPath(TempDataFolder);
  } catch (const FileError& e) {
    TraceLog(QStringLiteral("CheckForNewHeadshots: ") + e.message(), TraceLevel::Error);
    return QString();
  }
  QString text;
  if (DownloadFile(url, scratch, kMaxPoolFileBytes) && QFileInfo(scratch).isFile()) {
    QFile f(scratch);
    if (f.open(QIODevice::ReadOnly)) text = AnsiBytesToString(f.readAll());
    if (text.isNull()) text = QStringLiteral("");
  }
  DeleteFile(scratch);
  return text;
}

// A whole number in the range of a 16-bit signed integer.
std::optional<int> stampOf(const QString& line) {
  bool ok = false;
  const int v = line.trimmed().toInt(&ok);
  if (!ok || v < -32768 || v > 32767) return std::nullopt;
  return v;
}

QString withoutUserInfo(const QString& url) {
  const QUrl u(url);
  return u.isValid() ? u.toDisplayString(QUrl::RemoveUserInfo) : url;
}

// Closes the log and the progress window and enables the main window again
// on every way out of a run.
struct RunScope {
  QFile log;
  bool finished = false;
  ~RunScope() {
    if (log.isOpen()) {
      log.write("\r\n");
      log.close();
    }
    if (!finished && progress().IsVisible()) progress().Close();
    mainWindow().SetEnabled(true);
  }
  void line(const QString& text) {
    if (log.isOpen()) log.write((text + QStringLiteral("\r\n")).toUtf8());
  }
};
}  // namespace

HeadshotServer ParseHeadshotServer(const QString& line, const QString& baseUrl) {
  HeadshotServer s;
  s.url = baseUrl;
  if (!line.isEmpty()) {
    const QStringList fields = line.split(QLatin1Char('|'));
    const QString url = fields.value(0).trimmed();
    if (url.contains(QLatin1String("disabled"))) {
      s.url = url;
    } else if (isWebUrl(url)) {
      s.url = url;
      if (fields.size() > 1) s.letterFolders = ToBoolean(fields.at(1));
    } else if (!url.isEmpty()) {
      TraceLog(QStringLiteral("CheckForNewHeadshots: _server.txt names no http or https address"), TraceLevel::Error);
    }
  }
  s.disabled = s.url.contains(QLatin1String("disabled"));
  if (!s.url.endsWith(QLatin1Char('/'))) s.url += QLatin1Char('/');
  return s;
}

QString HeadshotLetterFolder(const QString& fileName) {
  if (fileName.isEmpty()) return QStringLiteral("_");
  const QChar c = fileName.at(0).toUpper();
  return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QString(c) : QStringLiteral("_");
}

bool IsPlainListedName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
  if (CleanFileName(name) != name || name.trimmed() != name) return false;
  // A name every list shows, as the other ways into the headshot folder
  // demand: not hidden (".hidden.jpg", "..jpg"), nor blank before ".jpg".
  const QString base = name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ? name.chopped(4) : name;
  return VisibleFileName(base) == base;
}

QString HeadshotImageUrl(const HeadshotServer& server, const QString& name) {
  QString url = server.url;
  if (server.letterFolders) url += HeadshotLetterFolder(name) + QLatin1Char('/');
  return url + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString HeadshotLogFile() { return UserDataFolder + QStringLiteral("DownloadedHeadshots.log"); }

void CheckForNewHeadshots() {
  const LongJob job(QStringLiteral("CheckForNewHeadshots"));
  TraceLog(QStringLiteral("CheckForNewHeadshots()"), TraceLevel::Enter);
  HeadshotFetchGuard guard;
  if (!guard.acquired()) return;
  QWidget* owner = mainWindow().widget();
  if (HeadshotFolder.isEmpty()) return;
  // A run that could store no image says so once, before it fetches anything.
  if (QString why; QFileInfo(HeadshotFolder).isDir() && !CanCreateFileIn(HeadshotFolder, &why)) {
    TraceLog(QStringLiteral("CheckForNewHeadshots: the headshot folder cannot be written: ") + why, TraceLevel::Error);
    prompts().message(tr_("The headshot folder cannot be written:") + QLatin1Char(' ') + HeadshotFolder +
                          QStringLiteral("\r\n") + why,
                      MsgButtons::OK, MsgIcon::Exclamation, tr_("Search for new headshots"), std::nullopt, owner);
    return;
  }

  // Server and switch-off.
  const HeadshotServer server =
      ParseHeadshotServer(textLines(fetchPoolText(URLHeadshots + QStringLiteral("_server.txt"))).value(0), URLHeadshots);
  if (server.disabled) {
    prompts().message(tr_("Headshots download currently not available"), MsgButtons::OK, MsgIcon::None,
                      tr_("Headshots download disabled"), std::nullopt, owner);
    return;
  }

  // Stamp: stored before the list is fetched, so a run that fails later
  // still counts as seen.
  const QString stampText = fetchPoolText(server.url + QStringLiteral("_LastUpdate.txt"));
  if (!stampText.isNull()) {
    if (const std::optional<int> stamp = stampOf(textLines(stampText).value(0))) {
      const int last = GetINIInt(QStringLiteral("Main"), QStringLiteral("LastHeadshotsUpdate"), 0, SettingsFile);
      if (*stamp == last &&
          prompts().message(tr_("There has been no new headshots since your last full headshots update.") +
                                QStringLiteral("\r\n") + tr_("Continue regardless?"),
                            MsgButtons::YesNo, MsgIcon::Information, tr_("No update available"), std::nullopt,
                            owner) != MsgResult::Yes)
        return;
      WriteINIString(QStringLiteral("Main"), QStringLiteral("LastHeadshotsUpdate"), QString::number(*stamp),
                     SettingsFile);
    }
  }

  // The run.
  mainWindow().SetEnabled(false);
  RunScope run;
  ProgressReporter& p = progress();
  p.Show(tr_("Getting Headshot List..."), ShowProgressDetails);
  p.Pump();
  const QString logPath = HeadshotLogFile();
  if (!OpenForAppend(run.log, logPath))
    TraceLog(QStringLiteral("CheckForNewHeadshots: cannot write ") + logPath, TraceLevel::Error);
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  run.line(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QLocale::ShortFormat));

  const QString listText = fetchPoolText(server.url + QStringLiteral("_List.txt"));
  if (listText.isNull()) {
    prompts().message(tr_("Error getting list from") + QStringLiteral(" \r\n") + withoutUserInfo(URLHeadshots),
                      MsgButtons::OK, MsgIcon::Exclamation, tr_("Error connecting"), std::nullopt, owner);
    return;
  }
  const QStringList names = textLines(listText);
  p.SetCaption(tr_("Processing List..."));
  p.SetMax(int(names.size()));
  p.Pump();

  try {
    CreateFolderPath(HeadshotFolder);
  } catch (const FileError& e) {
    TraceLog(QStringLiteral("CheckForNewHeadshots: ") + e.message(), TraceLevel::Error);
  }
  // The names the folder holds, as StoredFileName compares them: a listed
  // name that differs from a stored one only in letter case or in the
  // Unicode form of its accents is that headshot, not a new one.
  QSet<QString> storedKeys;
  // A link that leads nowhere is listed too (System): its name is taken.
  for (const QString& entry : QDir(HeadshotFolder).entryList(QDir::Files | QDir::Hidden | QDir::System))
    storedKeys.insert(FileNameMatchKey(entry));
  int done = 0;
  // What the run did with the listed images that the folder lacked.
  int fetched = 0, failed = 0, skipped = 0;
  // Listed names that a link holds in the folder (skipped, and named).
  QStringList linked;
  const auto counts = [&] {
    QString text = tr_("Fetched:") + QLatin1Char(' ') + QString::number(fetched) + QStringLiteral(", ") +
                   tr_("failed:") + QLatin1Char(' ') + QString::number(failed) + QStringLiteral(", ") +
                   tr_("skipped:") + QLatin1Char(' ') + QString::number(skipped);
    if (!linked.isEmpty())
      text += QStringLiteral("\r\n\r\n") +
              FailureListText(QString::number(linked.size()) + QLatin1Char(' ') +
                                  (linked.size() == 1 ? tr_("listed image was skipped; a link holds its name:")
                                                      : tr_("listed images were skipped; links hold their names:")),
                              linked);
    return text;
  };
  for (const QString& name : names) {
    if (ProgressAborted) {
      run.finished = true;
      if (run.log.isOpen()) {
        run.log.write("\r\n");
        run.log.close();
      }
      mainWindow().SetEnabled(true);
      if (p.IsVisible()) p.Close();
      prompts().message(tr_("Update canceled. For downloaded headshots see") + QStringLiteral("\r\n") + logPath +
                            QStringLiteral("\r\n\r\n") + counts(),
                        MsgButtons::OK, MsgIcon::Information, tr_("Update canceled"), std::nullopt, owner);
      return;
    }
    if (!name.isEmpty()) {
      const QString target = HeadshotFolder + name;
      if (!IsPlainListedName(name)) {
        TraceLog(QStringLiteral("CheckForNewHeadshots: skipped the listed name ") + name, TraceLevel::Error);
        ++skipped;
      } else if (IsLink(target)) {
        // A link holds the name, also one that leads nowhere (a picture on a
        // drive not mounted): the link stays as it is.
        TraceLog(QStringLiteral("CheckForNewHeadshots: a link holds the listed name ") + name, TraceLevel::Info);
        linked << name;
        ++skipped;
      } else if (NameTaken(target)) {
        // Stored under the listed name: nothing to do.
      } else if (storedKeys.contains(FileNameMatchKey(name))) {
        TraceLog(QStringLiteral("CheckForNewHeadshots: stored under another letter case or accent form: ") + name,
                 TraceLevel::Info);
        ++skipped;
      } else {
        // Only an image that arrived as a picture is listed and ticked.
        const bool arrived = DownloadIntoFolder(HeadshotImageUrl(server, name), target, kMaxHeadshotBytes);
        if (arrived && IsPictureFile(target)) {
          storedKeys.insert(FileNameMatchKey(name));
          run.line(name.size() > 4 ? name.chopped(4) : name);
          p.AddInfo(name);
          p.ItemDone();
          ++fetched;
        } else {
          if (arrived) DeleteFile(target);
          TraceLog(QStringLiteral("CheckForNewHeadshots: ") + name +
                       (arrived ? QStringLiteral(" is no picture") : QStringLiteral(" could not be fetched or stored")),
                   TraceLevel::Error);
          ++failed;
        }
      }
    }
    ++done;
    p.SetValue(done);
    p.SetLabel(QString::number(done) + QLatin1Char('/') + QString::number(names.size()));
    p.Pump();
  }
  prompts().message(tr_("Update finished. For downloaded headshots see") + QStringLiteral("\r\n") + logPath +
                        QStringLiteral("\r\n\r\n") + counts(),
                    MsgButtons::OK, failed > 0 ? MsgIcon::Exclamation : MsgIcon::Information, tr_("Update finished"), std::nullopt, owner);
  if (run.log.isOpen()) {
    run.log.write("\r\n");
    run.log.close();
  }
  run.finished = true;
  p.UnloadForm();
}
