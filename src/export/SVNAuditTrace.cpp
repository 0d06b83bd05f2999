#include "export/SVNAuditTrace.h"

#include <QDir>
#include <QFileInfo>
#include <deque>
#include <optional>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "database/AuditHooks.h"
#include "export/TrovalanCollection.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

SvnRunner& runner() {
  static SvnRunner r;
  return r;
}

struct SvnFailure {
  QString text;
};

QString svnProgram() {
  QString p = SVNExePath.trimmed();
  // Start-up may have enclosed the path in quotes for a command line.
  if (p.size() >= 2 && p.startsWith(u'"') && p.endsWith(u'"')) p = p.mid(1, p.size() - 2);
  return p.isEmpty() ? QStringLiteral("svn") : p;
}

// Runs one svn command; a failure raises SvnFailure with svn's own message.
QByteArray svn(const QStringList& arguments) {
  ProcessOptions options;
  options.captureOutput = true;
  options.environment = {QStringLiteral("LC_ALL=C.UTF-8")};
  const QString program = svnProgram();
  const ProcessResult r = runner() ? runner()(program, arguments, options) : RunAndWait(program, arguments, options);
  if (!r.succeeded()) {
    QString text = QStringLiteral("svn ") + arguments.value(0) + QStringLiteral(": ");
    if (r.status == ProcessResult::FailedToStart) text += QStringLiteral("cannot start ") + program + QStringLiteral(" ");
    else if (r.finished()) text += QStringLiteral("exit code ") + QString::number(r.exitCode) + QStringLiteral(" ");
    text += (r.error + QStringLiteral(" ") + QString::fromUtf8(r.output)).trimmed();
    throw SvnFailure{text};
  }
  return r.output;
}

// A path for svn: a trailing "@" keeps an "@" inside it from naming a revision.
QString peg(const QString& path) { return QDir::toNativeSeparators(path) + QStringLiteral("@"); }

QString bareID(QString id) { return id.remove(QStringLiteral("Key_")); }

std::optional<QString> databaseFolder(const QString& database) {
  if (SVNAuditPath.isEmpty()) return std::nullopt;
  const auto name = CleanFileNameChecked(database);
  if (!name) return std::nullopt;
  return QDir::cleanPath(SVNAuditPath) + u'/' + *name;
}

// The profile folder's levels and the audit file below the database folder;
// nullopt for an ID that cannot name a file there.
std::optional<QString> auditFile(const QString& profileId) {
  const auto folder = databaseFolder(DatabaseName);
  const QString bare = bareID(profileId);
  if (!folder || bare.isEmpty()) return std::nullopt;
  QString path = *folder + u'/';
  for (const QChar ch : bare) {
    if (ch == u'.') continue;
    const auto level = CleanFileNameChecked(QString(ch));
    if (!level) return std::nullopt;
    path += *level + u'/';
  }
  const auto name = CleanFileNameChecked(bare + QStringLiteral(".xml"));
  if (!name) return std::nullopt;
  return path + *name;
}

// One operation at a time: a call made while svn runs (events are let
// through) waits in the queue and runs after the current one, in order.
std::deque<std::function<void()>>& pending() {
  static std::deque<std::function<void()>> q;
  return q;
}
bool busy = false;

void serialized(const QString& what, std::function<void()> work) {
  auto guarded = [what, work = std::move(work)] {
    try {
      work();
    } catch (const SvnFailure& f) {
      TraceLog(QStringLiteral("SVNAuditTrace ") + what + QStringLiteral(": ") + f.text, TraceLevel::Error);
      prompts().message(QStringLiteral("The audit trail failed (") + what + QStringLiteral("):\n") + f.text,
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Audit Trail"));
    } catch (const std::exception& e) {
      TraceLog(QStringLiteral("SVNAuditTrace ") + what + QStringLiteral(": ") + QString::fromUtf8(e.what()),
               TraceLevel::Error);
      prompts().message(QStringLiteral("The audit trail failed (") + what + QStringLiteral("):\n") +
                            QString::fromUtf8(e.what()),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Audit Trail"));
    }
  };
  pending().push_back(std::move(guarded));
  if (busy) return;
  busy = true;
  while (!pending().empty()) {
    auto next = std::move(pending().front());
    pending().pop_front();
    next();
  }
  busy = false;
}

// Writes the audit file; "" when the profile has no row or no valid file name.
QString writeFile(const QString& profileId) {
  const auto file = auditFile(profileId);
  if (!file || !CurrentDatabase) return QString();
  Recordset rs =
      CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM Profiles WHERE ProfileID = ?"), {profileId});
  if (rs.eof()) return QString();
  if (!QDir().mkpath(QFileInfo(*file).absolutePath()))
    throw SvnFailure{QStringLiteral("cannot create the folder of ") + *file};
  QString error;
  if (!ExportSingleTrovalanCollectionFile(rs, *file, false, &error))
    throw SvnFailure{QStringLiteral("cannot write ") + *file + QStringLiteral(": ") + error};
  return *file;
}

// The paths that "svn add" reports as added ("A" lines).
QStringList addedPaths(const QByteArray& output) {
  QStringList paths;
  for (const QString& line : QString::fromUtf8(output).split(u'\n')) {
    if (!line.startsWith(QStringLiteral("A "))) continue;
    QString rest = line.mid(1).trimmed();
    if (rest.startsWith(QStringLiteral("(bin)"))) rest = rest.mid(5).trimmed();
    if (!rest.isEmpty()) paths << QDir::cleanPath(QDir::fromNativeSeparators(rest));
  }
  return paths;
}

void commitFile(const QString& file, const QString& comment, const QString& bare) {
  const QByteArray out = svn({QStringLiteral("add"), QStringLiteral("--non-interactive"), QStringLiteral("--force"),
                              QStringLiteral("--parents"), QStringLiteral("--"), peg(file)});
  const QStringList added = addedPaths(out);
  const bool fileIsNew = added.contains(QDir::cleanPath(file));
  QStringList args{QStringLiteral("commit"), QStringLiteral("--non-interactive"), QStringLiteral("--force-log"),
                   QStringLiteral("--depth"), QStringLiteral("empty"), QStringLiteral("-m"),
                   fileIsNew ? comment + u' ' + bare : comment, QStringLiteral("--")};
  for (const QString& p : added)
    if (p != QDir::cleanPath(file)) args << peg(p);
  args << peg(file);
  svn(args);
}

}  // namespace

QString IDToAuditPath(const QString& id) {
  QString path;
  for (const QChar ch : id) {
    if (ch == u'.') continue;
    path += ch;
    path += u'/';
  }
  return path;
}

SvnRunner SetSvnRunner(SvnRunner r) {
  SvnRunner old = std::move(runner());
  runner() = std::move(r);
  return old;
}

void SvnAuditProfile(const QString& profileId, const QString& comment) {
  if (!SVNAuditEnabled) return;
  serialized(QStringLiteral("AuditProfile ") + profileId, [profileId, comment] {
    const QString file = writeFile(profileId);
    if (!file.isEmpty()) commitFile(file, comment, bareID(profileId));
  });
}

void SvnAuditEpisodeProfiles(const QString& episodeId, const QString& comment) {
  if (!SVNAuditEnabled || !CurrentDatabase) return;
  QStringList ids;
  for (Recordset rs = CurrentDatabase->openRecordset(
           QStringLiteral("SELECT ProfileID FROM Profile2Episodes WHERE EpisodeID = ?"), {episodeId});
       !rs.eof(); rs.moveNext())
    ids << rs.value(QStringLiteral("ProfileID")).toString();
  for (const QString& id : ids) SvnAuditProfile(id, comment);
}

void SvnWriteProfileAuditFile(const QString& profileId) {
  if (!SVNAuditEnabled) return;
  serialized(QStringLiteral("WriteProfileAuditFile ") + profileId, [profileId] { writeFile(profileId); });
}

void SvnCommitDatabaseAudit(const QString& comment) {
  if (!SVNAuditEnabled) return;
  const auto folder = databaseFolder(DatabaseName);
  if (!folder || !QFileInfo(*folder).isDir()) return;
  serialized(QStringLiteral("CommitDatabaseAudit"), [folder = *folder, comment] {
    svn({QStringLiteral("add"), QStringLiteral("--non-interactive"), QStringLiteral("--force"),
         QStringLiteral("--parents"), QStringLiteral("--"), peg(folder)});
    svn({QStringLiteral("commit"), QStringLiteral("--non-interactive"), QStringLiteral("--force-log"),
         QStringLiteral("-m"), comment, QStringLiteral("--"), peg(folder)});
  });
}

void SvnDeleteProfileAudit(const QString& profileId) {
  if (!SVNAuditEnabled) return;
  const auto file = auditFile(profileId);
  if (!file || !QFileInfo::exists(*file)) return;
  serialized(QStringLiteral("DeleteProfileAudit ") + profileId, [file = *file, profileId] {
    svn({QStringLiteral("delete"), QStringLiteral("--non-interactive"), QStringLiteral("--force"),
         QStringLiteral("--"), peg(file)});
    svn({QStringLiteral("commit"), QStringLiteral("--non-interactive"), QStringLiteral("--force-log"),
         QStringLiteral("--depth"), QStringLiteral("empty"), QStringLiteral("-m"),
         QStringLiteral("Delete ") + bareID(profileId), QStringLiteral("--"), peg(file)});
  });
}

void SvnAddDatabaseAuditFolder() {
  if (!SVNAuditEnabled) return;
  const auto folder = databaseFolder(DatabaseName);
  if (!folder || QFileInfo(*folder).isDir()) return;
  serialized(QStringLiteral("AddDatabaseAuditFolder"), [folder = *folder] {
    if (!QDir().mkpath(folder)) throw SvnFailure{QStringLiteral("cannot create ") + folder};
    svn({QStringLiteral("add"), QStringLiteral("--non-interactive"), QStringLiteral("--force"),
         QStringLiteral("--parents"), QStringLiteral("--depth"), QStringLiteral("empty"), QStringLiteral("--"),
         peg(folder)});
    svn({QStringLiteral("commit"), QStringLiteral("--non-interactive"), QStringLiteral("--force-log"),
         QStringLiteral("--depth"), QStringLiteral("empty"), QStringLiteral("-m"),
         QStringLiteral("Add database folder"), QStringLiteral("--"), peg(folder)});
  });
}

void SvnDeleteDatabaseAuditFolder(const QString& database) {
  if (!SVNAuditEnabled) return;
  const auto folder = databaseFolder(database);
  if (!folder || !QFileInfo(*folder).isDir()) return;
  serialized(QStringLiteral("DeleteDatabaseAuditFolder ") + database, [folder = *folder] {
    svn({QStringLiteral("update"), QStringLiteral("--non-interactive"), QStringLiteral("--"), peg(folder)});
    svn({QStringLiteral("delete"), QStringLiteral("--non-interactive"), QStringLiteral("--force"),
         QStringLiteral("--"), peg(folder)});
    svn({QStringLiteral("commit"), QStringLiteral("--non-interactive"), QStringLiteral("--force-log"),
         QStringLiteral("-m"), QStringLiteral("Delete database folder"), QStringLiteral("--"), peg(folder)});
  });
}

void InstallSVNAuditTrace() {
  SetAuditHook([](const QString& kind, const QString& id, const QString& comment) {
    if (kind == QLatin1String("AuditProfile")) SvnAuditProfile(id, comment);
    else if (kind == QLatin1String("AuditEpisodeProfiles")) SvnAuditEpisodeProfiles(id, comment);
    else if (kind == QLatin1String("WriteProfileAuditFile")) SvnWriteProfileAuditFile(id);
    else if (kind == QLatin1String("CommitDatabaseAudit")) SvnCommitDatabaseAudit(comment);
    else if (kind == QLatin1String("DeleteProfileAudit")) SvnDeleteProfileAudit(id);
    else if (kind == QLatin1String("AddDatabaseAuditFolder")) SvnAddDatabaseAuditFolder();
    else if (kind == QLatin1String("DeleteDatabaseAuditFolder")) SvnDeleteDatabaseAuditFolder(id);
  });
}
