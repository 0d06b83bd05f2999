/*
 * Runs an export to an XML or 7-Zip file and tells the user how it went. RunXmlCollectionExport
 * checks the target, then ExportRun holds the progress window while XmlDocumentFile takes the
 * rows, written one by one or rendered by workers. The target is replaced only when commit()
 * succeeds or, for an archive, when the finished XML is packed afterwards. A stop or failure
 * before that goes through the reporting functions and returns false. Their text passes through
 * ExportMessage, which shows it or, while an ExportMessageCapture lives, collects it for the
 * caller.
 */
#include "export/ExportRun.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <optional>

#include "core/Files.h"
#include "core/FilesWriteThrough.h"
#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/Name.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "core/Trace.h"
#include "export/ParallelExport.h"
#include "platform/Prompts.h"
#include "platform/SafeFile.h"

ExportRun::ExportRun(const QString& caption) : job_(caption) {
  ResetProgressAborted();
  mainWindow().EnableExport(true);
  progress().Show(caption, ShowProgressDetails);
  progress().SetCaption(caption);
  progress().SetValue(0);
  progress().Pump();
  ResetProgressAborted();
}

// Covers every exit that reached neither finish() nor stopped(), such as a failed open, a failed
// commit or an exception from a row: the window is closed and the export state of the main window
// is taken back.
ExportRun::~ExportRun() {
  if (finished_) return;
  progress().Close();
  mainWindow().EnableExport(false);
}

// A total of 0 leaves the maximum of the bar as it was; itemDone() then still counts, against "of
// 0".
void ExportRun::setTotal(int total) {
  total_ = total;
  if (total > 0) progress().SetMax(total);
}

// Returns true when the run has to stop. Events are pumped before the flag is read, so a stop
// requested during this item ends the run here and not one item later. The item just counted is
// already written at that point.
bool ExportRun::itemDone() {
  ++done_;
  progress().SetValue(done_);
  progress().SetLabel(Translate(QStringLiteral("Profile")) + QLatin1Char(' ') + QString::number(done_) +
                      QLatin1Char(' ') + Translate(QStringLiteral("of")) + QLatin1Char(' ') +
                      QString::number(total_));
  progress().Pump();
  return ProgressAborted;
}

void ExportRun::finish() {
  finished_ = true;
  mainWindow().EnableExport(false);
  progress().UnloadForm();
}

// Ends a run that was stopped, in one of two ways. Normally the window closes and a message is
// shown. When long jobs are asked to stop, no message box is opened; the same text goes into the
// progress window, which stays open.
void ExportRun::stopped(const QString& operation, const QString& headline, const QString& state) {
  // Asked while the job still runs: the stop request ends with the last job.
  const bool toClose = LongJobsStopRequested();
  TraceLog(operation + QStringLiteral(": stopped: ") + headline + QLatin1Char(' ') + state +
               (toClose ? QStringLiteral(" (the program ends or another database opens)") : QString()),
           1);
  // Set before either way out, so that the destructor neither closes the window left open below
  // nor disables the export a second time.
  finished_ = true;
  mainWindow().EnableExport(false);
  if (toClose) {
    progress().SetCaption(Translate(QStringLiteral("The export was stopped")));
    progress().SetLabel(headline);
    progress().AddInfo(headline + QLatin1Char(' ') + state, QString());
    progress().ItemFailed();
    return;
  }
  progress().Close();
  ExportMessage(headline + QStringLiteral("\r\n") + state);
}

// The caller has to find out whether the file existed before the export starts; asked afterwards,
// the answer could already describe the export's own result.
QString FileLeftAsItWasText(const QString& file, bool existed) {
  return (existed ? Translate(QStringLiteral("The file keeps what it held before:"))
                  : Translate(QStringLiteral("No file was made:"))) +
         QLatin1Char(' ') + file;
}

// QFileInfo::exists() follows links and is false for a link whose target is gone, so the link
// itself is tested too: such a name counts as taken.
bool SomethingAt(const QString& path) {
  const QFileInfo at(path);
  return at.exists() || at.isSymLink();
}

void ReportStoppedExport(ExportRun& run, const QString& operation, const QString& file, bool existed) {
  run.stopped(operation, Translate(QStringLiteral("The export was stopped; no file was written.")),
              FileLeftAsItWasText(file, existed));
}

// With done 3, total 10 and items "files", the headline reads "The export was stopped after 3 of
// 10 files." Unlike the single-file report, this one is for runs where the files already finished
// stay in the folder.
void ReportStoppedFilesExport(ExportRun& run, const QString& operation, const QString& folder, int done, int total,
                              const QString& items) {
  run.stopped(operation,
              Translate(QStringLiteral("The export was stopped after")) + QLatin1Char(' ') + QString::number(done) +
                  QLatin1Char(' ') + Translate(QStringLiteral("of")) + QLatin1Char(' ') + QString::number(total) +
                  QLatin1Char(' ') + items + QLatin1Char('.'),
              Translate(QStringLiteral("Each file written is whole; the files of the others were not written:")) +
                  QLatin1Char(' ') + folder);
}

void SetUpDocumentWriter(QXmlStreamWriter& w) {
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
}

XmlDocumentFile::XmlDocumentFile(const QString& path, bool declaration, Sync sync)
    : file_(path), sync_(sync), buffer_(&bytes_), declaration_(declaration) {}

// The one place that picks the destination: memory for Sync::Deferred, else the save file. The
// writer, the first comment and writeRaw() all go through it, so their bytes land in one stream in
// the order of the calls.
QIODevice& XmlDocumentFile::device() {
  if (sync_ == Sync::Deferred) return buffer_;
  return file_;
}

// Has to succeed before anything else is written, since the writer gets its device only here. On
// false the reason is in error_.
bool XmlDocumentFile::open() {
  if (sync_ == Sync::Deferred) {
    buffer_.open(QIODevice::WriteOnly);
  } else if (!OpenSaveFile(file_, file_.fileName(), &error_)) {
    return false;
  }
  writer_.setDevice(&device());
  SetUpDocumentWriter(writer_);
  if (declaration_) writer_.writeStartDocument();
  return true;
}

void XmlDocumentFile::comment(const QString& text) {
  // The writer puts a line break before every comment; a file without
  // declaration begins with its first comment.
  if (!declaration_ && !began_) {
    began_ = true;
    device().write("<!--" + text.toUtf8() + "-->");
    return;
  }
  began_ = true;
  writer_.writeComment(text);
}

// For bytes that are already XML; nothing is escaped or checked. The first short write sets the
// flag and every later call is dropped, so no piece follows a gap, and commit() refuses the
// document.
void XmlDocumentFile::writeRaw(QByteArrayView bytes) {
  if (rawFailed_ || bytes.isEmpty()) return;
  rawFailed_ = device().write(bytes.data(), bytes.size()) != bytes.size();
}

// writeEndDocument() closes the elements still open, which is why callers need not end the root
// themselves. Only after that is the content complete and may take the place of the target.
bool XmlDocumentFile::commit() {
  writer_.writeEndDocument();
  if (sync_ == Sync::Deferred) {
    buffer_.close();
    if (rawFailed_) {
      error_ = buffer_.errorString();
      return false;
    }
    return ReplaceFileBytes(file_.fileName(), bytes_, LinkAtTarget::Replace, false, &error_);
  }
  // hasError() knows only what went through the writer. Bytes from writeRaw() pass it by, so their
  // flag is asked as well; either one discards the save file and leaves the target as it was.
  if (writer_.hasError() || rawFailed_) {
    error_ = file_.errorString();
    file_.cancelWriting();
    return false;
  }
  return FinishSaveFile(file_, &error_);
}

void XmlDocumentFile::cancel() {
  if (sync_ == Sync::Deferred) {
    buffer_.close();
    bytes_.clear();
    return;
  }
  if (file_.isOpen()) file_.cancelWriting();
}

// Removes the characters XML 1.0 does not allow: control characters other than tab, LF and CR, the
// code units FFFE and FFFF, and surrogates without their partner. "A", U+0001, "B" becomes "AB",
// while a complete surrogate pair stays. The counter, when given, rises by one for each text
// changed, not for each character removed.
QString XmlCleanText(const QString& text, int* stripped) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  auto bad = [&](qsizetype k) {
    const ushort u = text[k].unicode();
    if (u < 0x20) return u != 0x09 && u != 0x0A && u != 0x0D;
    if (u == 0xFFFE || u == 0xFFFF) return true;
    if (QChar::isHighSurrogate(u)) return !(k + 1 < n && QChar::isLowSurrogate(text[k + 1].unicode()));
    if (QChar::isLowSurrogate(u)) return !(k > 0 && QChar::isHighSurrogate(text[k - 1].unicode()));
    return false;
  };
  while (i < n && !bad(i)) ++i;
  // Clean text is returned as it came, without building a copy and without touching the counter.
  if (i == n) return text;
  QString out = text.left(i);
  for (; i < n; ++i)
    if (!bad(i)) out += text[i];
  if (stripped) ++*stripped;
  return out;
}

// Every "Key_" in the ID is removed, not just a leading one, so "Key_12" gives the name for "12".
// The result may be empty (nullopt), which callers have to handle.
std::optional<QString> ProfileFileBaseName(const QString& profileId) {
  QString id = profileId;
  id.remove(QStringLiteral("Key_"));
  return CleanFileNameChecked(id);
}

namespace {
// Where ExportMessage() puts its text; null means the user is asked to read it. It is one pointer
// for the whole program, not one per thread.
QString* capturedMessage = nullptr;
}  // namespace

// Captures nest: each remembers the one before and restores it at its end, so they have to end in
// reverse order, as local objects do. The string has to outlive the capture.
ExportMessageCapture::ExportMessageCapture(QString& into) : previous_(capturedMessage) { capturedMessage = &into; }
ExportMessageCapture::~ExportMessageCapture() { capturedMessage = previous_; }

void ExportMessage(const QString& text, const QString& title) {
  if (capturedMessage) {
    if (!capturedMessage->isEmpty()) *capturedMessage += QStringLiteral("\r\n");
    *capturedMessage += text;
    return;
  }
  prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, title);
}

// Runs an export with its messages kept from the user. On failure they become the error, or a
// general sentence if nothing was said. On success, anything captured is dropped and error stays
// untouched.
bool RunExportLine(const std::function<bool()>& exportFile, QString& error) {
  QString said;
  bool ok = false;
  {
    ExportMessageCapture capture(said);
    ok = exportFile();
  }
  if (ok) return true;
  error = said.isEmpty() ? Translate(QStringLiteral("The export did not complete.")) : said;
  return false;
}

QString WriteFailureText(const QString& path, const QString& error) {
  // A write that failed on a volume with no room left failed for that,
  // whatever the file device says ("Unknown error" at times).
  QFileInfo at(path);
  while (!at.exists() && at.absolutePath() != at.absoluteFilePath()) at = QFileInfo(at.absolutePath());
  const QStorageInfo volume(at.absoluteFilePath());
  // Less than 65536 bytes available counts as full, since a few free bytes can remain although the
  // write failed.
  const bool full = error.contains(QLatin1String("No space left"), Qt::CaseInsensitive) ||
                    (volume.isValid() && volume.bytesAvailable() < 64 * 1024);
  if (full) return Translate(QStringLiteral("The disk is full."));
  return error.isEmpty() ? Translate(QStringLiteral("Unknown error")) : error;
}

void ReportExportFailure(const QString& operation, const QString& path, const QString& error) {
  const QString why = WriteFailureText(path, error);
  TraceLog(operation + QStringLiteral(": cannot write ") + path + QStringLiteral(": ") + why, 1);
  ExportMessage(Translate(QStringLiteral("The file cannot be written:")) + QLatin1Char(' ') + path +
                QStringLiteral("\r\n") + why);
}

bool CanWriteInFolder(const QString& folder, QString* reason) {
  if (!QFileInfo(folder).isDir()) {
    if (reason) *reason = Translate(QStringLiteral("The folder does not exist."));
    return false;
  }
  // Only writing shows it (root may write where the mode says no, a mount may refuse).
  return CanCreateFileIn(folder, reason);
}

namespace {
// The XML of a pack that failed, moved out of the temporary folder (removed
// at exit) to where the user finds it: beside the target, else in the user's
// data folder, under a name that replaces no file. The path it now has.
QString keepUnpackedXml(const QString& xmlPath, const QFileInfo& target) {
  const QString base = target.completeBaseName();
  for (const QString& folder : {target.absolutePath(), UserDataFolder}) {
    if (folder.isEmpty()) continue;
    QString candidate = QDir(folder).absoluteFilePath(base + QStringLiteral(".xml"));
    // Tries "Films.xml", then "Films (2).xml" up to "Films (999).xml". If all are taken, or the
    // move fails, the next folder is tried; when both folders fail, the path in the temporary
    // folder is returned.
    for (int n = 2; QFileInfo::exists(candidate) && n < 1000; ++n)
      candidate = QDir(folder).absoluteFilePath(base + QStringLiteral(" (%1).xml").arg(n));
    if (QFileInfo::exists(candidate)) continue;
    if (MoveFile(xmlPath, candidate)) return candidate;
  }
  return xmlPath;
}
}  // namespace

namespace {
// The rows of a whole run on workers (see ParallelExport); true when the
// user stopped it. The first profile goes through the document writer
// itself: after it the writer stands where every rendered profile begins.
bool writeRowsInParallel(const XmlCollectionExport& job, XmlDocumentFile& doc, ExportRun& run, int workers) {
  QStringList ids = ProfileIdsOf(*CurrentDatabase, job.idsSql, job.params);
  bool wrote = false;
  // IDs whose record is gone write nothing and are used up here, until one profile has been
  // written. If none is left to write, the document simply has no rows.
  while (!wrote && !ids.isEmpty())
    ForEachProfileRow(*CurrentDatabase, {ids.takeFirst()}, [&](const Recordset& first) {
      job.writeRow(doc.writer(), first);
      wrote = true;
    });
  if (wrote && run.itemDone()) return true;
  if (ids.isEmpty()) return false;
  const auto makeRow = job.workerRow;
  ParallelProfileRenderer renderer(
      CurrentDatabase->path(), ids,
      [makeRow](Database& db) -> ChunkRenderer {
        auto row = makeRow(db);
        return [row](Database& d, const QStringList& chunk, RenderedChunk& out) { RenderXmlChunk(d, chunk, out, row); };
      },
      workers);
  return WriteRenderedRuns(renderer, run, [&doc](QByteArrayView bytes) { doc.writeRaw(bytes); });
}
}  // namespace

bool RunXmlCollectionExport(const XmlCollectionExport& job) {
  const QFileInfo target(job.file);
  const bool packed = target.suffix().compare(QLatin1String("7z"), Qt::CaseInsensitive) == 0;
  QString temp = TempDataFolder.isEmpty() ? QDir::tempPath() : TempDataFolder;
  if (!temp.endsWith(QLatin1Char('/'))) temp += QLatin1Char('/');
  const QString xmlPath = packed ? temp + target.completeBaseName() + QStringLiteral(".xml") : job.file;
  if (packed) MakeFolder(temp);

  // A file of the open collection is never the target: said before the run.
  if (const auto held = OpenCollectionFileReason(job.file)) {
    ReportExportFailure(job.operation, job.file, *held);
    return false;
  }
  // A packed target is written last, from the temporary folder: the folder
  // of the file it replaces (through a link, the file the link leads to) is
  // checked first, so a folder the program cannot write fails at once.
  if (packed) {
    QString why;
    const std::optional<QString> written = ReplacedFilePath(job.file, LinkAtTarget::WriteThrough, &why);
    if (!written || !CanWriteInFolder(QFileInfo(*written).absolutePath(), &why)) {
      ReportExportFailure(job.operation, job.file, why);
      return false;
    }
  }

  const bool existed = SomethingAt(job.file);
  ExportRun run(job.caption);
  const CommonNameCache commonNames;  // one read of the cross-link table for every credit
  run.setTotal(job.profileIds ? int(job.profileIds->size()) : CurrentDatabase->scalar(job.countSql, job.params, 0).toInt());
  XmlDocumentFile doc(xmlPath, job.declaration);
  if (!doc.open()) {
    ReportExportFailure(job.operation, packed ? job.file : xmlPath, doc.error());
    return false;
  }
  QXmlStreamWriter& w = doc.writer();
  for (const QString& c : job.comments) doc.comment(c);
  w.writeStartElement(job.root);
  if (job.prologue) job.prologue(w);
  bool aborted = false;
  if (job.profileIds) {
    for (const QString& id : *job.profileIds) {
      const Recordset rs =
          CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM Profiles WHERE ProfileID = ?"), {id});
      if (rs.eof()) {
        TraceLog(job.operation + QStringLiteral(": the profile '") + id +
                     QStringLiteral("' is no longer in the database; skipped"),
                 1);
        progress().AddInfo(Translate(QStringLiteral("Skipped (no longer in the database):")) + QLatin1Char(' ') + id,
                           QString());
        continue;
      }
      job.writeRow(w, rs);
      if (run.itemDone()) {
        aborted = true;
        break;
      }
    }
  } else if (const int workers = job.workerRow && !job.prologue ? ExportWorkerCount(*CurrentDatabase, run.total()) : 0;
             workers > 0) {
    aborted = writeRowsInParallel(job, doc, run, workers);
  } else {
    for (Recordset rs = CurrentDatabase->openRecordset(job.rowsSql, job.params); !rs.eof(); rs.moveNext()) {
      job.writeRow(w, rs);
      if (run.itemDone()) {
        aborted = true;
        break;
      }
    }
  }
  // A stopped run is no export: nothing replaces the file at the name, and
  // nothing is packed.
  if (aborted) {
    doc.cancel();
    ReportStoppedExport(run, job.operation, job.file, existed);
    return false;
  }
  if (!doc.commit()) {
    ReportExportFailure(job.operation, job.file, doc.error());
    return false;
  }
  progress().Pump();
  if (packed) {
    progress().AddInfo(Translate(QStringLiteral("Compressing XML file...")), QString());
    bool packStopped = false;
    if (!Archive7z(xmlPath, job.file, &packStopped)) {
      // Stopped while packing: as a stop before, the name keeps what it held.
      if (packStopped) {
        DeleteFile(xmlPath);
        ReportStoppedExport(run, job.operation, job.file, existed);
        return false;
      }
      const QString kept = keepUnpackedXml(xmlPath, target);
      TraceLog(job.operation + QStringLiteral(": packing failed, the XML file stays: ") + kept, 1);
      ExportMessage(Translate(QStringLiteral("The archive could not be made; the XML file was kept:")) +
                    QLatin1Char(' ') + kept);
      return false;
    }
    DeleteFile(xmlPath);
  }
  run.finish();
  return true;
}

void WriteXmlField(QXmlStreamWriter& w, const QString& element, const Recordset& rs, const QString& column,
                   bool optional, int* stripped) {
  const int i = rs.fieldIndex(column);
  if (i < 0) throw DbError(QStringLiteral("Unknown field ") + column);
  QVariant v = rs.value(i);
  if (v.typeId() == QMetaType::QString) v = XmlCleanText(v.toString(), stripped);
  SAXWriteField(w, element, v, rs.fieldType(i), optional);
}

void WriteXmlText(QXmlStreamWriter& w, const QString& element, const QString& text, bool optional, int* stripped) {
  SAXWriteElement(w, element, XmlCleanText(text, stripped), DaoType::dbText, optional);
}
