/*
 * Keeps an audit trail of profiles in a Subversion working copy: a profile is exported to an XML
 * file below its database's folder, and svn commits the change. Requests come through the hook set
 * by InstallSVNAuditTrace or by direct call, and those that change the working copy go through
 * serialized, which runs them in order and reports failures. A single change is written and
 * committed in one step, while a bulk run writes its files first and ends with
 * SvnCommitDatabaseAudit. The remaining functions read the svn log as XML and show it in a list
 * window.
 */
#include "export/SVNAuditTrace.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <deque>
#include <optional>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/XmlInput.h"
#include "database/AuditHooks.h"
#include "export/TrovalanCollection.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "platform/SafeFile.h"
#include "shell/ListUtilities.h"
#include "shell/frmListView.h"

namespace {

// Holds the replacement for running svn as a process. While it is empty, svn() falls back to
// RunAndWait.
SvnRunner& runner() {
  static SvnRunner r;
  return r;
}

// Thrown by svn() and the file steps to abandon the rest of an operation; serialized and
// ReadAuditLog catch it. It does not derive from std::exception, so it needs a catch clause of its
// own.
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
  // A fixed locale keeps svn's output untranslated and in UTF-8, which addedPaths relies on when
  // it looks for "A" lines and decodes the paths.
  options.environment = {QStringLiteral("LC_ALL=C.UTF-8")};
  const QString program = svnProgram();
  const ProcessResult r = runner() ? runner()(program, arguments, options) : RunAndWait(program, arguments, options);
  if (!r.succeeded()) {
    // The message names the subcommand, then the reason, then both output streams, for example
    // "svn commit: exit code 1 " followed by svn's own text. A process that started but did not
    // finish gets no reason of its own.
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

// Works on its own copy and removes the prefix wherever it occurs, so "Key_12.3" and "12.3" lead
// to the same audit file.
QString bareID(QString id) { return id.remove(QStringLiteral("Key_")); }

// Gives nullopt when no audit path is set or the database name cannot be a folder name; callers
// take that as nothing to audit.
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
  // Each character except a dot becomes one folder level, which spreads the files over many small
  // folders. If the name check leaves the characters unchanged, "Key_12.3" ends up as
  // 1/2/3/12.3.xml below the database folder.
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
// True while the loop in serialized runs. Neither this flag nor the queue is locked, so operations
// have to be requested from one thread.
bool busy = false;

// Queues the work and, unless a loop is already running further up the stack, runs the queue until
// it is empty. A nested call therefore returns before its work is done, and the outer loop picks
// it up. Failures are caught inside each entry, so one failed operation does not keep the
// following ones from running or leave busy set.
void serialized(const QString& what, std::function<void()> work) {
  auto guarded = [what, work = std::move(work)] {
    QString failure;
    try {
      work();
      return;
    } catch (const SvnFailure& f) {
      failure = f.text;
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
    TraceLog(QStringLiteral("SVNAuditTrace ") + what + QStringLiteral(": ") + failure, TraceLevel::Error);
    ReportAuditFailure(what + QStringLiteral(": ") + failure);
  };
  pending().push_back(std::move(guarded));
  if (busy) return;
  busy = true;
  while (!pending().empty()) {
    // The entry is taken off the queue before it runs, because its work may let in calls that
    // append to the same queue.
    auto next = std::move(pending().front());
    pending().pop_front();
    next();
  }
  busy = false;
}

// A profile ID that makes no file name gets no audit file: traced each time,
// shown once per run.
void unnamedProfile(const QString& profileId) {
  static bool shown = false;
  const QString text = QStringLiteral("The profile ID \"") + profileId +
                       QStringLiteral("\" cannot name an audit file; its changes are not audited.");
  TraceLog(QStringLiteral("SVNAuditTrace: ") + text, TraceLevel::Error);
  if (shown) return;
  shown = true;
  ReportAuditFailure(text);
}

// Audit files written by a bulk run that wait for one sync of the working
// copy before its closing commit.
bool unsyncedFiles = false;

// Writes the audit file; "" when the profile has no row or no valid file name.
// A bulk run's files (syncNow false) replace the old ones without waiting for
// the disk: the commit at its end syncs them all at once, and a crash before
// that loses nothing the database cannot write again.
QString writeFile(const QString& profileId, bool syncNow = true) {
  if (!CurrentDatabase) return QString();
  const auto file = auditFile(profileId);
  if (!file) {
    // The ID is blamed only when the database folder itself can be named. Without an audit path
    // the profile is passed over silently.
    if (databaseFolder(DatabaseName)) unnamedProfile(profileId);
    return QString();
  }
  Recordset rs =
      CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM Profiles WHERE ProfileID = ?"), {profileId});
  if (rs.eof()) return QString();
  if (!MakeFolder(QFileInfo(*file).absolutePath()))
    throw SvnFailure{QStringLiteral("cannot create the folder of ") + *file};
  QString error;
  // Set before the export, so that files are also synced at the closing commit if this export
  // fails halfway.
  if (!syncNow) unsyncedFiles = true;
  if (!ExportSingleTrovalanCollectionFile(rs, *file, false, &error, syncNow))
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

// Adds the file together with any unversioned folders above it, then commits exactly those paths.
// With --force, svn add accepts a file that is already versioned and reports nothing for it, which
// is how a new file is told from a changed one. A new file has its ID appended to the message:
// "Added" becomes "Added 12.3".
void commitFile(const QString& file, const QString& comment, const QString& bare) {
  const QByteArray out = svn({QStringLiteral("add"), QStringLiteral("--non-interactive"), QStringLiteral("--force"),
                              QStringLiteral("--parents"), QStringLiteral("--"), peg(file)});
  const QStringList added = addedPaths(out);
  const bool fileIsNew = added.contains(QDir::cleanPath(file));
  QStringList args{QStringLiteral("commit"), QStringLiteral("--non-interactive"), QStringLiteral("--force-log"),
                   QStringLiteral("--depth"), QStringLiteral("empty"), QStringLiteral("-m"),
                   fileIsNew ? comment + u' ' + bare : comment, QStringLiteral("--")};
  // Newly added parent folders must be named in the commit too: svn refuses to commit a file whose
  // folder is not yet in the repository, and --depth empty takes in nothing beyond the named
  // paths.
  for (const QString& p : added)
    if (p != QDir::cleanPath(file)) args << peg(p);
  args << peg(file);
  svn(args);
}

}  // namespace

// Gives the folder levels alone, without the name check that auditFile makes: "12.3" becomes
// "1/2/3/".
QString IDToAuditPath(const QString& id) {
  QString path;
  for (const QChar ch : id) {
    if (ch == u'.') continue;
    path += ch;
    path += u'/';
  }
  return path;
}

// Returns the previous runner so that a caller can put it back later; an empty one restores the
// real svn process.
SvnRunner SetSvnRunner(SvnRunner r) {
  SvnRunner old = std::move(runner());
  runner() = std::move(r);
  return old;
}

void SvnAuditProfile(const QString& profileId, const QString& comment) {
  if (!SVNAuditEnabled) return;
  // Writing and committing form one queued entry, so no other audit operation can come between
  // them.
  serialized(QStringLiteral("AuditProfile ") + profileId, [profileId, comment] {
    const QString file = writeFile(profileId);
    if (!file.isEmpty()) commitFile(file, comment, bareID(profileId));
  });
}

void SvnAuditEpisodeProfiles(const QString& episodeId, const QString& comment) {
  if (!SVNAuditEnabled || !CurrentDatabase) return;
  // The IDs are collected first, so the recordset is finished before the first svn command runs.
  // Each profile then gets a commit of its own.
  QStringList ids;
  for (Recordset rs = CurrentDatabase->openRecordset(
           QStringLiteral("SELECT ProfileID FROM Profile2Episodes WHERE EpisodeID = ?"), {episodeId});
       !rs.eof(); rs.moveNext())
    ids << rs.value(QStringLiteral("ProfileID")).toString();
  for (const QString& id : ids) SvnAuditProfile(id, comment);
}

void SvnWriteProfileAuditFile(const QString& profileId) {
  if (!SVNAuditEnabled) return;
  // Only writes the file and runs no svn command; SvnCommitDatabaseAudit adds and commits it later
  // along with the others.
  serialized(QStringLiteral("WriteProfileAuditFile ") + profileId, [profileId] { writeFile(profileId, false); });
}

void SvnCommitDatabaseAudit(const QString& comment) {
  if (!SVNAuditEnabled) return;
  const auto folder = databaseFolder(DatabaseName);
  if (!folder || !QFileInfo(*folder).isDir()) return;
  // The folder is fixed when the call is made, so a commit that waits in the queue still applies
  // to the database that was open then.
  serialized(QStringLiteral("CommitDatabaseAudit"), [folder = *folder, comment] {
    // The sync comes before svn reads the files, and if it fails the exception prevents the
    // commit.
    if (unsyncedFiles) {
      unsyncedFiles = false;
      QString error;
      if (!SyncFileSystem(folder, &error))
        throw SvnFailure{QStringLiteral("cannot store the audit files of ") + folder + QStringLiteral(": ") + error};
    }
    // On a folder that is already versioned, --force makes svn add descend into it and pick up the
    // unversioned files, skipping the versioned ones. The commit below has no depth limit and so
    // covers changed files as well.
    svn({QStringLiteral("add"), QStringLiteral("--non-interactive"), QStringLiteral("--force"),
         QStringLiteral("--parents"), QStringLiteral("--"), peg(folder)});
    svn({QStringLiteral("commit"), QStringLiteral("--non-interactive"), QStringLiteral("--force-log"),
         QStringLiteral("-m"), comment, QStringLiteral("--"), peg(folder)});
  });
}

// Works from the ID and the file alone, so the profile's row may already be gone from the
// database. The folder levels above the file stay in place.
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
  // An existing folder means there is nothing to do, so repeated calls make no further commits.
  if (!folder || QFileInfo(*folder).isDir()) return;
  serialized(QStringLiteral("AddDatabaseAuditFolder"), [folder = *folder] {
    if (!MakeFolder(folder)) throw SvnFailure{QStringLiteral("cannot create ") + folder};
    // With --depth empty only the folder itself is added; files already in it are left for a later
    // commit.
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
    // Commits of single files leave the folder at an older revision than its contents, and svn
    // rejects the deletion of a folder that is out of date. The update brings it to one revision
    // first.
    svn({QStringLiteral("update"), QStringLiteral("--non-interactive"), QStringLiteral("--"), peg(folder)});
    svn({QStringLiteral("delete"), QStringLiteral("--non-interactive"), QStringLiteral("--force"),
         QStringLiteral("--"), peg(folder)});
    svn({QStringLiteral("commit"), QStringLiteral("--non-interactive"), QStringLiteral("--force-log"),
         QStringLiteral("-m"), QStringLiteral("Delete database folder"), QStringLiteral("--"), peg(folder)});
  });
}

void InstallSVNAuditTrace() {
  // Maps the hook's kind to a function. The id argument carries a profile, an episode or, for
  // DeleteDatabaseAuditFolder, a database name; an unlisted kind is ignored.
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

// Turns the output of "svn log --xml" into entries in the order of the document. The nested loops
// follow log, logentry and its children; each unknown element is skipped as a whole, so that its
// children are not mistaken for those of the level being read.
std::vector<AuditLogEntry> ParseAuditLog(const QByteArray& xml) {
  std::vector<AuditLogEntry> entries;
  XmlInput r;
  r.openBytes(xml);
  while (r.readNextStartElement()) {
    if (r.parser().name() != QLatin1String("log")) {
      r.skipCurrentElement();
      continue;
    }
    while (r.readNextStartElement()) {
      if (r.parser().name() != QLatin1String("logentry")) {
        r.skipCurrentElement();
        continue;
      }
      AuditLogEntry e;
      e.revision = r.parser().attributes().value(QLatin1String("revision")).toString();
      while (r.readNextStartElement()) {
        const auto name = r.parser().name();
        if (name == QLatin1String("author")) {
          e.author = r.readElementText();
        } else if (name == QLatin1String("date")) {
          // Svn writes its dates in UTC; they are shown in local time. A date that cannot be
          // parsed becomes an empty text and the entry is kept.
          const QDateTime when = QDateTime::fromString(r.readElementText(), Qt::ISODateWithMs);
          e.date = when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        } else if (name == QLatin1String("msg")) {
          e.message = r.readElementText();
        } else if (name == QLatin1String("paths")) {
          while (r.readNextStartElement()) {
            // The attribute has to be read before readElementText moves past the start tag. The
            // text is read for folders as well, to step over the element, but only files are
            // listed: "/trunk/1/2/12.xml" gives "12.xml".
            const bool file = r.parser().attributes().value(QLatin1String("kind")) == QLatin1String("file");
            const QString path = r.readElementText();
            if (file) e.files << path.mid(path.lastIndexOf(u'/') + 1);
          }
        } else {
          r.skipCurrentElement();
        }
      }
      entries.push_back(std::move(e));
    }
  }
  return entries;
}

std::optional<std::vector<AuditLogEntry>> ReadAuditLog(const QString& path, bool verbose, QString* error) {
  // The range HEAD:1 lists the newest revision first. It also includes revisions newer than the
  // working copy, which svn log on a local path would leave out by default.
  QStringList args{QStringLiteral("log"), QStringLiteral("--non-interactive"), QStringLiteral("--xml"),
                   QStringLiteral("-r"), QStringLiteral("HEAD:1")};
  // With -v svn lists the changed paths of each revision, from which ParseAuditLog fills the files
  // of an entry.
  if (verbose) args << QStringLiteral("-v");
  args << QStringLiteral("--") << peg(path);
  try {
    return ParseAuditLog(svn(args));
  } catch (const SvnFailure& f) {
    if (error) *error = f.text;
    return std::nullopt;
  }
}

// An empty path stands for no audit file or folder, and showLog answers it with a message instead
// of running svn.
QString ProfileAuditFilePath(const QString& profileId) { return auditFile(profileId).value_or(QString()); }
QString DatabaseAuditFolderPath() { return databaseFolder(DatabaseName).value_or(QString()); }

namespace {

void showLog(const QString& caption, const QString& path, bool verbose) {
  if (path.isEmpty()) {
    prompts().message(Translate(QStringLiteral("There is no audit trail to show.")), MsgButtons::OK,
                      MsgIcon::Information, caption);
    return;
  }
  QString error;
  const auto entries = ReadAuditLog(path, verbose, &error);
  if (!entries) {
    TraceLog(QStringLiteral("SVNAuditTrace log ") + path + QStringLiteral(": ") + error, TraceLevel::Error);
    prompts().message(Translate(QStringLiteral("The audit trail could not be read:")) + u'\n' + error, MsgButtons::OK,
                      MsgIcon::Exclamation, caption);
    return;
  }
  frmListView* window = ListViewWindow(true);
  ReportList* list = window->MultiList();
  ClearListView(list);
  QStringList headers{Translate(QStringLiteral("Revision")), Translate(QStringLiteral("Date")),
                      Translate(QStringLiteral("Author")), Translate(QStringLiteral("Message"))};
  if (verbose) headers << Translate(QStringLiteral("Files"));
  list->setHeaderLabels(headers);
  for (const AuditLogEntry& e : *entries) {
    QStringList cells{e.revision, e.date, e.author, e.message};
    if (verbose) {
      QStringList names;
      for (const QString& f : e.files) names << (f.endsWith(QLatin1String(".xml")) ? f.chopped(4) : f);
      // Long lists are cut to five names followed by the total: seven files show as the first
      // five, then ", … (7)".
      cells << (names.size() > 5 ? names.mid(0, 5).join(QStringLiteral(", ")) + QStringLiteral(", … (") +
                                       QString::number(names.size()) + u')'
                                 : names.join(QStringLiteral(", ")));
    }
    // The list given as parent takes ownership of the row, so it is not deleted here.
    auto* row = new QTreeWidgetItem(list, cells);
    row->setToolTip(3, e.message);
  }
  window->Present(caption + QStringLiteral(" (") + QString::number(entries->size()) + u' ' +
                  Translate(QStringLiteral("entries")) + u')');
  // Revision, date and author as wide as they need; the rest for the texts.
  int fixed = 0;
  for (int c = 0; c < 3; ++c) {
    list->resizeColumnToContents(c);
    fixed += list->columnWidth(c);
  }
  // The header has at least four labels, so the divisor is at least 1. With 1000 pixels of
  // viewport, 300 of them fixed, and two text columns, each gets 350; none gets less than 80.
  const int texts = list->columnCount() - 3;
  for (int c = 3; c < list->columnCount(); ++c)
    list->setColumnWidth(c, std::max(80, (list->viewport()->width() - fixed) / texts));
}

}  // namespace

void ShowProfileAuditLog(const QString& profileId) {
  showLog(Translate(QStringLiteral("Audit Trail")) + QStringLiteral(": ") + bareID(profileId),
          ProfileAuditFilePath(profileId), false);
}

// Asks for the verbose log, because a commit on the whole folder can touch many profiles and the
// Files column tells which.
void ShowDatabaseAuditLog() {
  showLog(Translate(QStringLiteral("Database Audit Trail")) + QStringLiteral(": ") + DatabaseName,
          DatabaseAuditFolderPath(), true);
}
