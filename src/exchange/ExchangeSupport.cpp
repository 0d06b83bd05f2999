#include "exchange/ExchangeSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Limits.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "core/XmlInput.h"
#include "database/DatabaseFiles.h"
#include "database/FieldText.h"
#include "platform/Prompts.h"

bool ExchangeDatabaseOpen(QString* error) {
  if (CurrentDatabase) return true;
  // A command file reports it with its line: one message, not two.
  if (error) *error = QStringLiteral("No open database!");
  else
    prompts().message(QStringLiteral("No open database!"), MsgButtons::OK, MsgIcon::Exclamation, QString(),
                      std::nullopt, mainWindow().widget());
  return false;
}

bool ExchangeDatabaseWritable(QString* error) {
  return ExchangeDatabaseOpen(error) && CheckWritableDatabase(error);
}

bool ExchangeFail(const QString& procedure, const QString& message, QString* error, const QString& title) {
  TraceLog(procedure + QStringLiteral(": ") + message, TraceLevel::Error);
  if (error) *error = message;
  else prompts().message(message, MsgButtons::OK, MsgIcon::Exclamation, title, std::nullopt, mainWindow().widget());
  return false;
}

QString LowerSuffix(const QString& path) { return QFileInfo(path).suffix().toLower(); }

QString ChooseExportFile(const QString& title, const QString& proposedName,
                         const std::vector<std::pair<QString, QString>>& filters, const QString& defaultSuffix) {
  QStringList parts;
  for (const auto& [description, pattern] : filters) parts << description + QStringLiteral(" (") + pattern + u')';
  QString file = prompts().saveFile(title, proposedName, parts.join(QStringLiteral(";;")), mainWindow().widget());
  if (file.isEmpty()) return QString();
  const bool completed = QFileInfo(file).suffix().isEmpty() && !defaultSuffix.isEmpty();
  if (completed) file += u'.' + defaultSuffix;
  // No export writes a file of the open collection: said at once, before
  // any question about the file.
  if (const auto held = OpenCollectionFileReason(file)) {
    prompts().message(*held, MsgButtons::OK, MsgIcon::Exclamation, title, std::nullopt, mainWindow().widget());
    return QString();
  }
  // The dialog asked about the name as typed; the completed name is asked about here.
  if (completed && QFileInfo::exists(file) &&
      prompts().message(file + QStringLiteral("\r\n") +
                            Translate(QStringLiteral("already exists. Do you want to replace it?")),
                        MsgButtons::YesNo, MsgIcon::Exclamation, title, MsgResult::No,
                        mainWindow().widget()) != MsgResult::Yes)
    return QString();
  return file;
}

UnpackedSideFile::UnpackedSideFile(const QString& archive, const QString& memberSuffix) {
  const QString name = QFileInfo(archive).completeBaseName() + memberSuffix;
  folder_ = Extract7zToNewFolder(archive, TempDataFolder, kMaxSideFileBytes);
  if (folder_.isEmpty()) {
    reason_ = Translate(QStringLiteral("The archive could not be unpacked:")) + u' ' + archive;
    if (!Last7zRefusal().isEmpty()) reason_ += QStringLiteral("\r\n") + Last7zRefusal();
    return;
  }
  // As the collection import reads an archive: the file named after it, else its one file of that kind.
  member_ = UnpackedArchiveMember(folder_, name, &reason_, QStringLiteral("\r\n"));
}

UnpackedSideFile::~UnpackedSideFile() {
  if (!folder_.isEmpty()) RemoveFolderTree(folder_);
}

namespace {

// The line (from 1) of a file's text, decoded as the XML input decodes it.
QString decodedLineOf(const QByteArray& bytes, int line) {
  if (line <= 0) return QString();
  XmlTextSource source;
  if (!source.openBytes(bytes)) return QString();
  // Decodes up to the line instead of the whole file: the line wanted is
  // mostly near the top.
  QString text;
  qsizetype from = 0;
  int at = 1;
  for (;;) {
    for (qsizetype lf; at < line && (lf = text.indexOf(u'\n', from)) >= 0; ++at) from = lf + 1;
    const qsizetype to = at == line ? text.indexOf(u'\n', from) : -1;
    if (to >= 0 || !source.readInto(text)) {
      if (at < line) return QString();
      QString t = text.mid(from, (to >= 0 ? to : text.size()) - from);
      if (t.endsWith(u'\r')) t.chop(1);
      return t;
    }
  }
}

// A character a text side file may hold. The file is read as UTF-8 with
// Windows-1252 for the bytes that are not: a NUL, a control character other
// than tab, line and page breaks and a closing Ctrl-Z is text in neither. The
// five codes Windows-1252 leaves unassigned read as the C1 controls of the
// same number (as Windows reads them) and are text; the other C1 controls
// come only from UTF-8 and are not.
bool isTextChar(char16_t u) {
  if (u < 0x20) return u == u'\t' || u == u'\n' || u == u'\r' || u == 0x0C || u == 0x1A;
  if (u == 0x7F) return false;
  if (u >= 0x80 && u <= 0x9F) return u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
  return true;
}

// The first line (from 1; lines end at CR LF, LF or CR) that holds a
// character no text holds; nullopt when the whole text is text.
std::optional<qsizetype> firstNonTextLine(const QString& text) {
  qsizetype line = 1;
  char16_t previous = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\r' || (u == u'\n' && previous != u'\r')) ++line;
    if (!isTextChar(u)) return line;
    previous = u;
  }
  return std::nullopt;
}

}  // namespace

QString TextSideFieldProblem(const QString& value, QChar divider) {
  for (const QChar c : value) {
    if (c == u'\r' || c == u'\n') return Translate(QStringLiteral("holds a line break"));
    if (!isTextChar(c.unicode())) return Translate(QStringLiteral("holds a control character"));
    if (!divider.isNull() && c == divider)
      return Translate(QStringLiteral("holds")) + QStringLiteral(" \"") + divider + u'"';
  }
  return QString();
}

std::optional<QString> SideFileTooLarge(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || info.size() <= kMaxSideFileBytes) return std::nullopt;
  return Translate(QStringLiteral("The file is larger than")) + u' ' + SizeLimitText(kMaxSideFileBytes) +
         Translate(QStringLiteral("; it is not read:")) + u' ' + path;
}

LoadedXml LoadSideFileXml(const QString& path, const std::function<bool()>& stopped) {
  LoadedXml out;
  if (const auto tooLarge = SideFileTooLarge(path)) {
    out.reason = *tooLarge;
    return out;
  }
  QFile f;
  if (!OpenRegularFile(f, path, &out.reason)) return out;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    out.reason = f.errorString() + QStringLiteral(": ") + path;
    return out;
  }
  // Side files come from other collections and from downloads: what the
  // parser would take minutes over (a start tag of very many attributes, a
  // document type's declarations) is refused unparsed, in any encoding, and
  // so is any document type, wherever it stands (the parser takes one inside
  // the root as well).
  XmlInput input(XmlPreScan::DocumentTypes::None);
  input.openBytes(bytes);
  out.doc = XMLReadDocument(input,
                            Translate(QStringLiteral("Elements are nested more than")) + u' ' +
                                QString::number(kMaxXmlNesting) + u' ' + Translate(QStringLiteral("levels deep.")),
                            stopped, &out.stopped);
  if (out.stopped) return out;
  if (!out.doc) {
    out.reason = input.refusal() == XmlPreScan::Refusal::DocumentType
                     ? Translate(QStringLiteral("Document type declarations are not accepted."))
                     : input.errorString();
    out.line = static_cast<int>(input.errorLine());
    out.sourceText = TextCutTo(input.errorSource(), 300);
    return out;
  }
  out.rootLine = out.doc->rootLine;
  out.rootSourceText = decodedLineOf(bytes, out.rootLine);
  return out;
}

bool MissingSideFile(const QString& procedure, const QString& path, QString* error) {
  if (!error) return true;
  return ExchangeFail(procedure, Translate(QStringLiteral("File")) + u' ' + path + u' ' +
                                     Translate(QStringLiteral("does not exist!")),
                      error);
}

bool SideFileHasRoot(LoadedXml& loaded, const QString& root) {
  if (!loaded.doc) return false;
  if (loaded.doc->root->name() == root) return true;
  loaded.reason = Translate(QStringLiteral("The root element is")) + QStringLiteral(" \"") + loaded.doc->root->name() +
                  QStringLiteral("\"; ") + Translate(QStringLiteral("this kind of file has the root")) +
                  QStringLiteral(" \"") + root + QStringLiteral("\".");
  loaded.line = loaded.rootLine;
  loaded.sourceText = loaded.rootSourceText;
  return false;
}

QString SideFileRefusalText(const QString& heading, const LoadedXml& loaded) {
  const QString crlf = QStringLiteral("\r\n");
  QString text = heading + crlf + loaded.reason;
  if (loaded.line > 0)
    text += crlf + loaded.sourceText + crlf + Translate(QStringLiteral("Line")) + u' ' + QString::number(loaded.line);
  return text;
}

std::optional<QStringList> ReadSideFileLines(const QString& path, QString* reason) {
  QString text;
  if (const auto special = NotRegularFileReason(path)) {
    if (reason) *reason = *special;
    return std::nullopt;
  }
  if (const auto tooLarge = SideFileTooLarge(path)) {
    if (reason) *reason = *tooLarge;
    return std::nullopt;
  }
  if (!TryReadTextFile(path, text) || !QFileInfo::exists(path)) {
    if (reason) *reason = Translate(QStringLiteral("The file could not be read:")) + u' ' + path;
    return std::nullopt;
  }
  // A binary file read as text gives rows of garbage: it is refused whole.
  if (const auto line = firstNonTextLine(text)) {
    if (reason)
      *reason = Translate(QStringLiteral("The file is not a text file: it holds bytes that are no text (a NUL byte or a "
                                         "code no text encoding uses), first on line")) +
                u' ' + QString::number(*line) + QStringLiteral(": ") + path;
    return std::nullopt;
  }
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  QStringList lines = text.split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString VersionBanner(const QString& kind) {
  return QStringLiteral("<!-- Trovalan Version ") + AppVersion + u' ' + kind + QStringLiteral(" Export -->");
}

QString ExportedBanner() {
  const QLocale l = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  return QStringLiteral("<!-- Exported: ") + l.toString(now.date(), QLocale::ShortFormat) + u' ' +
         l.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" -->");
}

QString SideFileXmlText(const XmlNode& root, const QStringList& comments, bool declaration) {
  const QString crlf = QStringLiteral("\r\n");
  QString out;
  if (declaration) out += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + crlf;
  for (const QString& c : comments) out += c + crlf;
  return out + XMLSerialize(root) + crlf;
}

bool WriteSideFile(const QString& path, const QByteArray& bytes, const QString& memberSuffix, QString* reason) {
  // Packed or not, an export makes no folder: the file's folder must exist.
  // Nor does it write a file of the open collection.
  std::optional<QString> refusal;
  if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
    refusal = Translate(QStringLiteral("The folder does not exist."));
  else
    refusal = OpenCollectionFileReason(path);
  if (refusal) {
    if (reason)
      *reason = Translate(QStringLiteral("The file could not be written:")) + u' ' + path + QStringLiteral("\r\n") +
                *refusal;
    return false;
  }
  if (LowerSuffix(path) != QLatin1String("7z")) {
    if (WriteFileBytes(path, bytes)) return true;
    if (reason) *reason = Translate(QStringLiteral("The file could not be written:")) + u' ' + path;
    return false;
  }
  if (!MakeFolder(TempDataFolder)) {
    if (reason) *reason = Translate(QStringLiteral("The temporary folder could not be created."));
    return false;
  }
  TemporaryFolder fresh(QDir(TempDataFolder).absoluteFilePath(QStringLiteral("pack-XXXXXX")));
  const QString member = fresh.path() + u'/' + QFileInfo(path).completeBaseName() + memberSuffix;
  if (!fresh.isValid() || !WriteFileBytes(member, bytes)) {
    if (reason) *reason = Translate(QStringLiteral("The file could not be written:")) + u' ' + member;
    return false;
  }
  if (Archive7z(member, path)) return true;
  if (reason) *reason = Translate(QStringLiteral("The archive could not be written:")) + u' ' + path;
  return false;
}

bool SkippedEntries::tooLong(const QString& where,
                             std::initializer_list<std::pair<const char*, const QString*>> values) {
  for (const auto& [what, value] : values) {
    if (!TextTooLong(*value, kSideFileTextLength)) continue;
    add(where, QString::fromLatin1(what) + u' ' + Translate(QStringLiteral("is longer than")) + u' ' +
                   QString::number(kSideFileTextLength) + u' ' + Translate(QStringLiteral("characters")) +
                   QStringLiteral(" (") + QString::number(TextLength(*value)) + u')');
    return true;
  }
  return false;
}

void SkippedEntries::add(const QString& where, const QString& why) {
  TraceLog(procedure_ + QStringLiteral(": skipped ") + where + QStringLiteral(": ") + why, TraceLevel::Error);
  if (lines_.size() < kShown) lines_ << where + QStringLiteral(": ") + why;
  ++count_;
}

void SkippedEntries::report() const {
  if (count_ == 0) return;
  const QString crlf = QStringLiteral("\r\n");
  QString text =
      (heading_.isEmpty()
           ? Translate(QStringLiteral("These entries were not imported; what was stored for them stays as it was:"))
           : heading_) +
      crlf + lines_.join(crlf);
  if (count_ > lines_.size())
    text += crlf + Translate(QStringLiteral("and")) + u' ' + QString::number(count_ - lines_.size()) + u' ' +
            Translate(QStringLiteral("more"));
  prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"), std::nullopt,
                    mainWindow().widget());
}
