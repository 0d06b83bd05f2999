#pragma once
// What every export driver shares: the run around it (editing menus locked,
// the progress window, both undone on every path), the XML document writer
// set-up on a file that is replaced only by a complete write, and the text
// clean-up for characters XML cannot carry.
#include <QBuffer>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>
#include <functional>
#include <optional>

#include "core/LongJob.h"
#include "platform/Db.h"

// One export run. The constructor locks the main window's editing commands
// and shows the progress window with the caption; finish() ends the run as a
// success ("Finished!"). Leaving the scope without finish() (an abort, an
// error, an exception) closes the progress window and unlocks as well.
class ExportRun {
 public:
  explicit ExportRun(const QString& caption);
  ~ExportRun();
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  // Sets the bar's maximum (left alone for 0).
  void setTotal(int total);
  // One more item done: bar, "Profile n of m" label, pending events. True
  // when the user closed the progress window (stop between two items).
  bool itemDone();
  int done() const { return done_; }
  int total() const { return total_; }
  void finish();
  // Ends a run that was stopped before its end and says what became of what
  // it writes: headline (what was not written) and state (how the files the
  // user named stand). After the progress window's own Stop: one message
  // (ExportMessage; the window is gone already). When the stop came from
  // what ends the program or opens another collection, which no message may
  // hold up: the progress window keeps the word (it stays open for whatever
  // ends the program) and the trace has it. Traced as "<operation>: stopped"
  // either way. Nothing is reported as finished.
  void stopped(const QString& operation, const QString& headline, const QString& state);

 private:
  LongJob job_;
  int total_ = 0;
  int done_ = 0;
  bool finished_ = false;
};

// How a file the user named stands after a run that did not end whole: "The
// file keeps what it held before: <file>" when a file was there, else "No
// file was made: <file>".
QString FileLeftAsItWasText(const QString& file, bool existed);
// Whether something is at path (also a link that leads nowhere): what a
// run that wrote nothing leaves there.
bool SomethingAt(const QString& path);
// Ends a stopped run that writes one file the user named: "The export was
// stopped; no file was written." and FileLeftAsItWasText.
void ReportStoppedExport(ExportRun& run, const QString& operation, const QString& file, bool existed);
// Ends a stopped run that writes a file per item (a profile, a season) into
// folder, each file whole: "The export was stopped after <done> of <total>
// <items>." and that the files of the other items were not written.
void ReportStoppedFilesExport(ExportRun& run, const QString& operation, const QString& folder, int done, int total,
                              const QString& items);

// The export documents' writer settings: indented by two spaces.
void SetUpDocumentWriter(QXmlStreamWriter& w);

// The XML document writer on a target file: UTF-8, indented, the declaration
// written (unless declaration is false: the file then begins with what is
// written first, a banner comment for instance). The file is written through
// a QSaveFile, so the target is replaced only by commit(); without it (an
// error, an exception) the old file stays. With Sync::Deferred the document
// is built in memory and replaces the target without waiting for the disk
// (ReplaceFileBytes without sync): bulk runs sync once at their end.
class XmlDocumentFile {
 public:
  enum class Sync { Now, Deferred };
  explicit XmlDocumentFile(const QString& path, bool declaration = true, Sync sync = Sync::Now);
  // Opens the target; false with error() when it cannot be written.
  bool open();
  QXmlStreamWriter& writer() { return writer_; }
  // A comment line of the banner ("<!--" text "-->").
  void comment(const QString& text);
  // Bytes the writer would have written itself, rendered elsewhere with the
  // writer's settings (see ParallelExport): written as they stand.
  void writeRaw(QByteArrayView bytes);
  // Closes every open element, ends the document and replaces the target.
  bool commit();
  // Drops what was written: the target stays as it was.
  void cancel();
  QString error() const { return error_; }
  QString path() const { return file_.fileName(); }

 private:
  QIODevice& device();
  QSaveFile file_;
  Sync sync_ = Sync::Now;
  QByteArray bytes_;  // the document of a deferred file
  QBuffer buffer_;
  QXmlStreamWriter writer_;
  QString error_;
  bool declaration_ = true;
  bool began_ = false;  // something was written
  bool rawFailed_ = false;
};

// A whole-collection XML export: the document, one element per row of the
// profile query, packed into a ".7z" target (any letter case) from a file
// "<base name>.xml" in the temporary folder. The run (menus, progress
// window) is undone on every path; a stopped or failed run leaves the target
// as it was (a file there keeps its bytes, a free name stays free) and says
// so (ReportStoppedExport): only a whole document replaces it, and only a
// whole document is packed. The folder of the file a packed target replaces
// (through a link, the file it leads to) is checked before the export starts;
// the packing is part of the run (a stop while it packs is a stop like any
// other); a failed pack keeps the XML beside the target (else in the user's
// data folder, whole or not at all) and says where.
struct XmlCollectionExport {
  QString operation;                  // trace and failure messages
  QString file;                       // the target
  QString caption;                    // the progress window's caption
  QStringList comments;               // banner lines, each "<!--" text "-->"
  QString root;                       // the root element
  std::function<void(QXmlStreamWriter&)> prologue;  // written inside the root first
  QString countSql, rowsSql;          // the profile count and the profile rows
  DbParams params;                    // bound to both
  std::function<void(QXmlStreamWriter&, const Recordset&)> writeRow;
  // When set (with idsSql, the IDs in the order of rowsSql), the rows may be
  // rendered on worker threads: made once on each worker with its own read
  // connection, it writes one row as writeRow does (the progress window is
  // kept by the exporting thread).
  std::function<std::function<void(QXmlStreamWriter&, const Recordset&)>(Database&)> workerRow;
  QString idsSql;
  bool declaration = true;            // false: the file begins with the banner
  // Instead of the two queries: these profiles, in this order. A profile no
  // longer in the database is skipped, traced and named in the progress
  // window; the count is the number of IDs.
  std::optional<QStringList> profileIds;
};
// True when the whole file was written (and packed).
bool RunXmlCollectionExport(const XmlCollectionExport& job);

// Tells the user what went wrong in an export (an exclamation box), or, while
// an ExportMessageCapture is open, hands it to the capture instead: a command
// file reports it once, with its line.
void ExportMessage(const QString& text, const QString& title = QStringLiteral("Trovalan"));
class ExportMessageCapture {
 public:
  explicit ExportMessageCapture(QString& into);
  ~ExportMessageCapture();
  ExportMessageCapture(const ExportMessageCapture&) = delete;
  ExportMessageCapture& operator=(const ExportMessageCapture&) = delete;
 private:
  QString* previous_;
};
// Runs a whole-collection export from a command-file line: true when it
// wrote its file; otherwise error holds what the export said, or that it
// did not complete.
bool RunExportLine(const std::function<bool()>& exportFile, QString& error);

// Traces "<operation>: cannot write <path>: <error>" at level 1 and tells
// the user that the file cannot be written (a full disk said as such).
void ReportExportFailure(const QString& operation, const QString& path, const QString& error);
// Why writing path failed, for the user: "The disk is full." when its volume
// has no room left, else error.
QString WriteFailureText(const QString& path, const QString& error);
// True when a new file can be made in folder; else false with the reason.
bool CanWriteInFolder(const QString& folder, QString* reason = nullptr);

// The text without the characters XML 1.0 cannot carry (control characters
// other than tab, LF and CR, U+FFFE, U+FFFF, unpaired surrogates); *stripped
// is incremented when any was left out.
QString XmlCleanText(const QString& text, int* stripped = nullptr);

// SAXWriteField and SAXWriteElement (a text column) with the characters XML
// cannot carry left out; *stripped counts the values that had any.
void WriteXmlField(QXmlStreamWriter& w, const QString& element, const Recordset& rs, const QString& column,
                   bool optional, int* stripped);
void WriteXmlText(QXmlStreamWriter& w, const QString& element, const QString& text, bool optional, int* stripped);

// "Key_123" -> "123", "TRV51234" -> "TRV51234": the file name of a profile's
// own file (without ".xml"), cleaned; nullopt for an ID that makes no name.
std::optional<QString> ProfileFileBaseName(const QString& profileId);
