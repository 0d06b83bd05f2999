#pragma once
// What every side-file reader and writer shares: the open-database check, the
// reporting of failures (to the caller's error text when a command file runs
// the operation, else to the user), the save dialog of the file commands,
// unpacking a ".7z" side file and reading its one expected member, loading an
// XML side file without DTDs, and writing a side file safely.
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "core/XMLBasic.h"

// True with an open database; otherwise says "No open database!" (into
// *error when the caller takes it, else to the user) and returns false.
bool ExchangeDatabaseOpen(QString* error = nullptr);
// The same for what writes into the collection (every import): also false,
// after one message (into *error when the caller takes it), when the open
// collection is read-only. Asked before the file is asked for or read.
bool ExchangeDatabaseWritable(QString* error = nullptr);

// A failure of an operation: into *error when the caller takes it (command
// files), else shown with an exclamation icon. Traced at level 1 as
// "procedure: message" either way. Always returns false.
bool ExchangeFail(const QString& procedure, const QString& message, QString* error,
                  const QString& title = QString());

// The extension of a path in lower case ("" for none).
QString LowerSuffix(const QString& path);

// The save dialog of a File-menu export: filters are (description, pattern)
// pairs, the first offered first; a chosen name without extension gets
// defaultSuffix (asking before it replaces a file of the completed name).
// A file of the open collection (OpenCollectionFileReason, core/Files.h) is
// refused with one message, before any question. "" after Cancel or a
// refusal.
QString ChooseExportFile(const QString& title, const QString& proposedName,
                         const std::vector<std::pair<QString, QString>>& filters, const QString& defaultSuffix);

// A packed side file unpacked into a fresh folder below TempDataFolder; the
// folder is removed with the object. member() is the expected file (the
// archive's base name + memberSuffix), else the archive's one file with that
// extension (UnpackedArchiveMember, core/Files.h), or "" when the archive did
// not yield one; reason() says why and what the archive holds.
class UnpackedSideFile {
 public:
  UnpackedSideFile(const QString& archive, const QString& memberSuffix);
  ~UnpackedSideFile();
  UnpackedSideFile(const UnpackedSideFile&) = delete;
  UnpackedSideFile& operator=(const UnpackedSideFile&) = delete;
  const QString& member() const { return member_; }
  const QString& reason() const { return reason_; }

 private:
  QString folder_;
  QString member_;
  QString reason_;
};

// A loaded XML side file, or why it could not be loaded: the parser's reason,
// the text of the failing line and its number (0 when no line is to blame, as
// for a file that cannot be read). rootLine and rootSourceText say where the
// root element stands (for the refusal of a file of another kind).
struct LoadedXml {
  std::optional<XmlDocument> doc;
  QString reason;
  QString sourceText;
  int line = 0;
  int rootLine = 0;
  QString rootSourceText;
  bool stopped = false;  // stopped said so during the reading (no doc, no reason)
};
// Reads and parses the file. A file above the side-file limit, a document type
// declaration (no DTD, no entities of its own) and elements nested deeper than
// kMaxXmlNesting are refused with the line; a missing or unreadable file gives
// its reason. stopped, where given, is asked now and then during the parse
// (a long job's Stop): true ends the reading.
LoadedXml LoadSideFileXml(const QString& path, const std::function<bool()>& stopped = {});
// A side file to import that does not exist: nothing to import where no error
// is asked for (true); a command file's line fails with "File … does not
// exist!" (false, traced).
bool MissingSideFile(const QString& procedure, const QString& path, QString* error);
// True when the file loaded and its root is root; otherwise false, and a file
// of another kind gets its reason (which root it has, which it needs) and the
// root's line.
bool SideFileHasRoot(LoadedXml& loaded, const QString& root);
// The message of a refused XML side file: heading, CR LF, reason, and when a
// line is to blame, CR LF, the source text, CR LF, translated "Line", a blank
// and the line number (no "Line 0" for a file that cannot be read or an
// archive without its member).
QString SideFileRefusalText(const QString& heading, const LoadedXml& loaded);

// The lines of a text side file ("ANSI": UTF-8 with a Windows-1252 fallback),
// split at CR LF, LF or CR. nullopt when the file cannot be read, is above
// the side-file limit or is not text (it holds a NUL, a control character
// other than tab, line and page breaks and Ctrl-Z, or a byte Windows-1252
// leaves undefined), with the reason in *reason.
std::optional<QStringList> ReadSideFileLines(const QString& path, QString* reason = nullptr);

// Why a side file is not read for its size (above kMaxSideFileBytes, core/Limits.h);
// nullopt when its size is fine. Packed side files are held to the same limit
// for their member, before it is unpacked.
std::optional<QString> SideFileTooLarge(const QString& path);

// The text of an XML side file: the declaration, the comments (each on a line
// of its own), the root and a closing CR LF.
QString SideFileXmlText(const XmlNode& root, const QStringList& comments, bool declaration = true);
// "<!-- Trovalan Version <AppVersion> <kind> Export -->".
QString VersionBanner(const QString& kind);
// "<!-- Exported: <local date and time> -->".
QString ExportedBanner();

// Writes bytes to path; for a ".7z" path the bytes go into a fresh folder as
// the archive's base name + memberSuffix, which is then packed into path.
// Either way the folder of path must exist (no export makes folders). false
// with the reason in *reason when anything failed (an existing file is then
// left as it was).
bool WriteSideFile(const QString& path, const QByteArray& bytes, const QString& memberSuffix, QString* reason);

// The longest text a Text column of the collection holds.
inline constexpr qsizetype kSideFileTextLength = 255;

// Why value cannot be written as a field of a text side file whose fields
// are divided by divider (no divider: a field that takes the rest of its line
// when read) and read back by ReadSideFileLines: it holds a line break, a
// character no text file holds, or the divider. "" when it can be written.
// Nothing is escaped in these files, so such a value would come back changed
// or break its line.
QString TextSideFieldProblem(const QString& value, QChar divider = QChar());

// Entries of a side file that were left out, each with where it is (its line,
// or its element's number) and why; traced one by one and said once, after
// the rest of the file was imported. An export lists with it the rows that its
// text form cannot hold, under a heading of its own.
class SkippedEntries {
 public:
  explicit SkippedEntries(const char* procedure, const QString& heading = QString())
      : procedure_(QString::fromLatin1(procedure)), heading_(heading) {}
  // True (and the entry noted) when one of the values is longer than its column.
  bool tooLong(const QString& where, std::initializer_list<std::pair<const char*, const QString*>> values);
  // Notes an entry left out for another reason.
  void add(const QString& where, const QString& why);
  // Shows the list with a message box (nothing when nothing was left out).
  void report() const;

 private:
  static constexpr qsizetype kShown = 20;
  QString procedure_;
  QString heading_;
  QStringList lines_;
  int count_ = 0;
};
