/*
 * Downloads the two pool lists and turns them into ticked list items. LoadTVPool and LoadDataPool
 * run the same path: PoolBaseUrl gives the base folder, ChooseTVServer or ChooseDataServer picks
 * the server, fetchLines gets its list and ParsePoolList builds the items against the revision
 * stored in the database. A DownloadEnd handed from step to step decides whether the next request
 * is made and which message the user gets. The list and server fetches share one scratch file, so
 * each must be read and deleted before the next begins. The loaders report failure through
 * PoolList.ok and show the message themselves, so callers need not.
 */
#include "tvdata/DataPool.h"

#include <QFile>
#include <QSet>
#include <QUrl>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "exchange/ExchangeSupport.h"
#include "platform/Download.h"
#include "platform/Prompts.h"
#include "core/MainWindowHooks.h"
#include "shell/Startup.h"

namespace {

// Server and list files are a few lines; anything much larger is no list.
constexpr qint64 kMaxPoolListBytes = qint64(8) << 20;

// The scratch file that receives the server file and the list file in turn.
QString scratchFile() {
  // The folder must end in "/" before the file name is appended; an empty TempDataFolder stays
  // empty, which gives a relative path.
  QString folder = TempDataFolder;
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  try {
    CreateFolderPath(folder);
  } catch (const FileError& e) {
    // A folder that cannot be made is only traced. The path is returned all the same, and the
    // outcome is left to the download that uses it.
    TraceLog(QStringLiteral("DataPool: ") + e.message(), TraceLevel::Error);
  }
  return folder + QStringLiteral("temp.tmp");
}

// How many bytes of an answer that is no list the trace shows.
constexpr qint64 kPoolAnswerTraceBytes = 64;

// Fetches url into the scratch file and reads its lines; the scratch file is
// deleted again. nullopt when the fetch failed (*end tells how) or the answer
// is no text; *head receives the answer's first bytes for the trace.
std::optional<QStringList> fetchLines(const QString& url, const PoolStop& stop, DownloadEnd* end,
                                      QByteArray* head = nullptr) {
  const QString scratch = scratchFile();
  const DownloadEnd e = FetchFromPool(url, scratch, kMaxPoolListBytes, stop);
  // Handed out before the early return, because callers choose between silence, a timeout message
  // and another request by this value.
  if (end) *end = e;
  if (e != DownloadEnd::Completed) return std::nullopt;
  // The first bytes have to be taken while the scratch file still exists; once it is deleted, a
  // refused answer could no longer be shown in the trace.
  if (head) {
    QFile f(scratch);
    *head = f.open(QIODevice::ReadOnly) ? f.read(kPoolAnswerTraceBytes) : QByteArray();
  }
  std::optional<QStringList> lines = ReadSideFileLines(scratch);
  DeleteFile(scratch);
  return lines;
}

// Bytes as the trace shows them: printable ASCII as it is, the rest as \xNN.
QString poolAnswerBytesText(const QByteArray& bytes) {
  QString out;
  for (const char c : bytes) {
    // Plain char may be signed, so without the cast a byte such as 0xE4 could turn negative and
    // fail the range test and the hex output.
    const auto u = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5c, so that a \xNN in the trace always stands for one
    // byte; a line feed shows as \x0a.
    if (u >= 0x20 && u < 0x7F && u != '\\') out += QLatin1Char(c);
    else out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
  }
  return out;
}

void traceInfo(const QString& text) { TraceLog(text, TraceLevel::Info); }

void skipLine(int number, const QString& line, const char* why) {
  // The reason and the line go in through one arg call, so a "%1" or "%2" inside the server's text
  // is not taken for a placeholder.
  TraceLog(QStringLiteral("Pool list line %1 skipped (%2): %3").arg(number).arg(QString::fromLatin1(why), line),
           TraceLevel::Error);
}

// A whole number (blanks around it allowed).
std::optional<qint64> wholeNumber(const QString& text) {
  bool ok = false;
  // Empty text, trailing letters and numbers beyond 64 bits all leave ok false and give nullopt; a
  // minus sign is accepted.
  const qint64 n = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// A missing or unreadable entry counts as 0, so every item with a positive revision is then
// ticked.
qint64 storedRevision(const char* name) {
  return wholeNumber(ReadDbInfo(QString::fromLatin1(name), QStringLiteral("0"))).value_or(0);
}

// A fetch the user stopped or the server left unanswered ends the loading:
// nothing more is asked of that server.
bool unanswered(DownloadEnd end) { return end == DownloadEnd::Stopped || end == DownloadEnd::TimedOut; }

// The list that did not arrive: told, unless the user stopped it.
PoolList failedList(const QString& server, DownloadEnd end) {
  PoolList failed;
  failed.serverUrl = server;
  failed.stopped = end == DownloadEnd::Stopped;
  // FetchFailureReason adds a line only for a timeout; other failures show just the address.
  if (!failed.stopped) ErrorConnecting(QStringLiteral("Error getting list"), server, FetchFailureReason(end));
  return failed;
}

// The server answered, but not with a list of the pool (a page of another
// site, a binary file, a list without its revision line): said so, and the
// answer's first bytes traced.
PoolList notAPoolList(const QString& server, const QString& listUrl, const QByteArray& head) {
  TraceLog(QStringLiteral("The answer of %1 is not a list of the pool; it begins: %2")
               .arg(listUrl, poolAnswerBytesText(head)),
           TraceLevel::Error);
  prompts().message(tr_("The server's answer is not a list of the pool:") + QStringLiteral("\r\n") + listUrl,
                    MsgButtons::OK, MsgIcon::Exclamation, tr_("Error getting list"), std::nullopt,
                    mainWindow().widget());
  PoolList list;
  list.serverUrl = server;
  return list;
}

}  // namespace

bool IsWebUrl(const QString& url) {
  // Strict parsing refuses malformed addresses instead of repairing them. The host test refuses an
  // address that has a scheme and nothing behind it.
  const QUrl u(url, QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !u.host().isEmpty();
}

// Rounds up, so the message never names less time than was waited: 30000 ms gives 30, 1500 ms
// gives 2, and 0 still gives 1.
int PoolTimeoutSeconds() { return std::max(1, (PoolTimeoutMs + 999) / 1000); }

QString PoolTimeoutText() { return tr_("The server did not answer within %1 seconds.").arg(PoolTimeoutSeconds()); }

DownloadEnd FetchFromPool(const QString& url, const QString& file, qint64 maxBytes, const PoolStop& stop) {
  if (!IsWebUrl(url)) {
    // A refused address ends as Failed before any request is made, and the target file is left
    // untouched.
    TraceLog(QStringLiteral("FetchFromPool: not an http or https address: ") + url, TraceLevel::Error);
    return DownloadEnd::Failed;
  }
  DownloadControl control;
  control.stop = stop;
  control.silenceMs = PoolTimeoutMs;
  DownloadFile(url, file, maxBytes, &control);
  // The result is read from control, which DownloadFile fills in; its return value is not used.
  return control.end;
}

bool FetchPoolFile(const QString& url, const QString& file) {
  return FetchFromPool(url, file, kMaxPoolListBytes) == DownloadEnd::Completed;
}

int CompareVersions(const QString& a, const QString& b) {
  const QStringList pa = a.split(u'.'), pb = b.split(u'.');
  for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    // value(i) yields an empty string past the end, which counts as 0, so "1.2" equals "1.2.0".
    // "0.2.0" against "0.1.150" is decided at the second part, 2 against 1, and the 150 is not
    // looked at.
    const qint64 x = wholeNumber(pa.value(i)).value_or(0), y = wholeNumber(pb.value(i)).value_or(0);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

QString PoolBaseUrl(const QString& key, const QString& def) {
  const QString main = QStringLiteral("Main");
  const QString value = GetINIString(main, key, def, SettingsFile);
  // The value is stored as it was read; the closing "/" is added only to the returned address.
  WriteINIString(main, key, value, SettingsFile);
  return value.endsWith(u'/') ? value : value + u'/';
}

QString ChooseTVServer(const QString& baseUrl, const PoolStop& stop, DownloadEnd* endOut) {
  DownloadEnd unused = DownloadEnd::Failed;
  DownloadEnd& end = endOut ? *endOut : unused;
  const std::optional<QStringList> candidates = fetchLines(baseUrl + QStringLiteral("_server.txt"), stop, &end);
  // Covers both a failed fetch and an answer that is no text. The caller tells them apart by end:
  // after Stopped or TimedOut it asks nothing more, otherwise it tries the base folder.
  if (!candidates) return baseUrl;
  const QString scratch = scratchFile();
  for (const QString& line : *candidates) {
    const QString candidate = line.trimmed();
    if (candidate.isEmpty()) continue;
    // The candidate is joined to the file name as it stands, so its line must end with "/". This
    // fetch only tests that the list arrives; the loader downloads it again to read it.
    end = FetchFromPool(candidate + QStringLiteral("_List.txt"), scratch, kMaxPoolListBytes, stop);
    DeleteFile(scratch);
    if (end == DownloadEnd::Completed) return candidate;
    if (end == DownloadEnd::Stopped) return baseUrl;
  }
  // Without this reset, a last candidate that timed out would leave TimedOut in end, and
  // LoadTVPool would give up without asking the base folder.
  end = DownloadEnd::Failed;  // no candidate: the base folder is asked
  return baseUrl;
}

QString ChooseDataServer(const QString& baseUrl, const PoolStop& stop, DownloadEnd* end) {
  const std::optional<QStringList> lines = fetchLines(baseUrl + QStringLiteral("_server.txt"), stop, end);
  if (!lines || lines->isEmpty()) return baseUrl;
  return lines->first().trimmed();
}

PoolList ParsePoolList(PoolKind kind, const QStringList& lines, const QString& serverUrl, qint64 stored,
                       const QString& appVersion) {
  PoolList list;
  list.serverUrl = serverUrl;
  // "Revision: 12" splits at the colon into "Revision" and " 12", which gives 12. Until that
  // number is read, ok stays false and the loaders report the answer as no list.
  if (lines.isEmpty() || !lines.first().contains(u':')) return list;
  const std::optional<qint64> revision = wholeNumber(lines.first().split(u':').value(1));
  if (!revision) return list;
  list.ok = true;
  list.revision = *revision;

  QSet<QString> keys;
  for (qsizetype n = 1; n < lines.size(); ++n) {
    const QString& line = lines[n];
    const int number = static_cast<int>(n) + 1;
    if (!line.contains(u'|')) continue;
    QStringList f = line.split(u'|');
    for (QString& field : f) field = field.trimmed();
    // The index of the revision is also the number of fields required before it: two for TV, three
    // for data. The revision itself may be missing or empty; such an item is not ticked by
    // revision.
    const qsizetype revisionField = kind == PoolKind::TV ? 2 : 3;
    if (f.size() < revisionField || f[0].isEmpty()) {
      skipLine(number, line, "too few fields");
      continue;
    }
    std::optional<qint64> itemRevision;
    if (f.size() > revisionField && !f[revisionField].isEmpty()) {
      itemRevision = wholeNumber(f[revisionField]);
      if (!itemRevision) {
        skipLine(number, line, "revision is no whole number");
        continue;
      }
    }
    TVDataItem item;
    if (kind == PoolKind::TV) {
      // A TV item's tag is its download address: "abc" becomes "abc.xml" in the server folder,
      // while a name containing ".7z" keeps its own ending.
      item.key = QStringLiteral("Key_") + f[0];
      item.text = f[1];
      item.tag = serverUrl + f[0];
      if (!item.tag.contains(QLatin1String(".7z"), Qt::CaseInsensitive)) item.tag += QStringLiteral(".xml");
      item.toolTip = f[1];
    } else {
      // Here the key is the download address and the tag holds the kind from the second field, the
      // reverse of a TV item, whose address is in the tag.
      item.key = serverUrl + f[0];
      item.text = f[1] + QStringLiteral(": ") + f[2];
      item.tag = f[1];
      item.toolTip = f[2];
    }
    // Keys compare as the list's keys always did: without regard to case.
    if (keys.contains(item.key.toLower())) {
      skipLine(number, line, "repeated entry");
      continue;
    }
    // Strictly greater: with 12 stored, an item of revision 12 stays unticked and one of 13 is
    // ticked.
    item.ticked = itemRevision && *itemRevision > stored;
    bool newProgram = false;
    if (kind == PoolKind::Data && f[1] == QLatin1String("Program")) {
      // "Version a.b.c": three whole numbers after the word.
      const QStringList parts = f[2].mid(8).split(u'.');
      if (parts.size() < 3 || !wholeNumber(parts[0]) || !wholeNumber(parts[1]) || !wholeNumber(parts[2])) {
        skipLine(number, line, "program version is not three whole numbers");
        continue;
      }
      newProgram = CompareVersions(parts.mid(0, 3).join(u'.'), appVersion) > 0;
    }
    // The key is recorded only after every check has passed, so a refused line does not block a
    // later correct line with the same key.
    keys.insert(item.key.toLower());
    if (newProgram) {
      prompts().message(tr_("New program version is available!"), MsgButtons::OK, MsgIcon::Information,
                        tr_("New version!"), std::nullopt, mainWindow().widget());
      // A newer program is ticked whatever its revision says, even when that field is missing.
      item.ticked = true;
    }
    list.items.push_back(std::move(item));
  }
  return list;
}

PoolList LoadTVPool(QString* baseUrlOut, const PoolStop& stop) {
  const QString baseUrl = PoolBaseUrl(QStringLiteral("URLTVUpdate"), DefaultURLTVUpdate);
  if (baseUrlOut) *baseUrlOut = baseUrl;
  DownloadEnd end = DownloadEnd::Failed;
  const QString server = ChooseTVServer(baseUrl, stop, &end);
  const QString listUrl = server + QStringLiteral("_List.txt");
  std::optional<QStringList> lines;
  QByteArray head;
  if (!unanswered(end)) lines = fetchLines(listUrl, stop, &end, &head);
  // fetchLines has overwritten end by now, so Completed without lines means the list file itself
  // arrived but was no text.
  if (!lines && end == DownloadEnd::Completed) return notAPoolList(server, listUrl, head);
  if (!lines) return failedList(server, end);
  PoolList list = ParsePoolList(PoolKind::TV, *lines, server, storedRevision("LastTVUpdate"), AppVersion);
  if (!list.ok) return notAPoolList(server, listUrl, head);
  return list;
}

PoolList LoadDataPool(QString* baseUrlOut, const PoolStop& stop) {
  TraceLog(QStringLiteral("Start Case DataUpdate"), TraceLevel::Enter);
  const QString baseUrl = PoolBaseUrl(QStringLiteral("URLDataUpdate"), DefaultURLDataUpdate);
  if (baseUrlOut) *baseUrlOut = baseUrl;
  traceInfo(QStringLiteral("Start loading _server.txt"));
  DownloadEnd end = DownloadEnd::Failed;
  const QString server = ChooseDataServer(baseUrl, stop, &end);
  traceInfo(QStringLiteral("Finish loading _server.txt"));
  traceInfo(QStringLiteral("ServerURL = ") + server);
  traceInfo(QStringLiteral("Start loading _list.txt"));
  const QString listUrl = server + QStringLiteral("_List.txt");
  std::optional<QStringList> lines;
  QByteArray head;
  if (!unanswered(end)) lines = fetchLines(listUrl, stop, &end, &head);
  if (!lines) {
    // This early return writes its own Exit trace, which has to match the Enter written at the
    // start.
    PoolList failed = end == DownloadEnd::Completed ? notAPoolList(server, listUrl, head) : failedList(server, end);
    TraceLog(QStringLiteral("Finish Case DataUpdate"), TraceLevel::Exit);
    return failed;
  }
  traceInfo(QStringLiteral("Read Update Revision number"));
  // The lines are not checked yet, so value() is used: an empty list or a line without a colon
  // traces an empty string instead of reading out of range.
  traceInfo(lines->value(0).split(u':').value(1).trimmed());
  traceInfo(QStringLiteral("Read Data revision from DB"));
  const qint64 stored = storedRevision("LastDataUpdate");
  traceInfo(QString::number(stored));
  traceInfo(QStringLiteral("Start parsing _list"));
  PoolList list = ParsePoolList(PoolKind::Data, *lines, server, stored, AppVersion);
  traceInfo(QStringLiteral("Finish parsing _list"));
  // ParsePoolList tells the user nothing about a bad revision line, so the message is shown here,
  // and the returned list is replaced by an empty one with ok false.
  if (!list.ok) list = notAPoolList(server, listUrl, head);
  TraceLog(QStringLiteral("Finish Case DataUpdate"), TraceLevel::Exit);
  return list;
}

void ErrorConnecting(const QString& title, const QString& url, const QString& reason) {
  QString text = tr_("Error connecting to or downloading from") + QStringLiteral(" \r\n") + url;
  if (!reason.isEmpty()) text += QStringLiteral("\r\n") + reason;
  // The title is translated here, so callers pass the untranslated text.
  prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, Translate(title), std::nullopt,
                    mainWindow().widget());
}

QString FetchFailureReason(DownloadEnd end) { return end == DownloadEnd::TimedOut ? PoolTimeoutText() : QString(); }
