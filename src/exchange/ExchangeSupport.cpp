#include "exchange/ExchangeSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "platform/Prompts.h"

bool ExchangeDatabaseOpen() {
  if (CurrentDatabase) return true;
  prompts().message(QStringLiteral("No open database!"), MsgButtons::OK, MsgIcon::Exclamation, QString(),
                    std::nullopt, mainWindow().widget());
  return false;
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
  if (QFileInfo(file).suffix().isEmpty() && !defaultSuffix.isEmpty()) {
    file += u'.' + defaultSuffix;
    // The dialog asked about the name as typed; the completed name is asked about here.
    if (QFileInfo::exists(file) &&
        prompts().message(file + QStringLiteral("\r\n") +
                              Translate(QStringLiteral("already exists. Do you want to replace it?")),
                          MsgButtons::YesNo, MsgIcon::Exclamation, title, MsgResult::No,
                          mainWindow().widget()) != MsgResult::Yes)
      return QString();
  }
  return file;
}

UnpackedSideFile::UnpackedSideFile(const QString& archive, const QString& memberSuffix) {
  const QString name = QFileInfo(archive).completeBaseName() + memberSuffix;
  folder_ = Extract7zToNewFolder(archive, TempDataFolder);
  if (folder_.isEmpty()) {
    reason_ = Translate(QStringLiteral("The archive could not be unpacked:")) + u' ' + archive;
    return;
  }
  const QFileInfo member(folder_ + name);
  if (member.isFile() && !member.isSymLink()) member_ = member.filePath();
  else reason_ = Translate(QStringLiteral("The archive holds no file")) + u' ' + name;
}

UnpackedSideFile::~UnpackedSideFile() {
  if (!folder_.isEmpty()) RemoveFolderTree(folder_);
}

namespace {

QString lineOf(const QByteArray& bytes, int line) {
  if (line <= 0) return QString();
  const QList<QByteArray> lines = bytes.split('\n');
  if (line > lines.size()) return QString();
  QString t = AnsiBytesToString(lines[line - 1]);
  if (t.endsWith(u'\r')) t.chop(1);
  return t;
}

}  // namespace

LoadedXml LoadSideFileXml(const QString& path) {
  LoadedXml out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    out.reason = f.errorString() + QStringLiteral(": ") + path;
    return out;
  }
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    out.reason = f.errorString() + QStringLiteral(": ") + path;
    return out;
  }
  // Side files come from other collections and from downloads: no DTD.
  {
    QXmlStreamReader probe(bytes);
    while (!probe.atEnd()) {
      probe.readNext();
      if (probe.tokenType() == QXmlStreamReader::DTD) {
        out.reason = Translate(QStringLiteral("Document type declarations are not accepted."));
        out.line = static_cast<int>(probe.lineNumber());
        out.sourceText = lineOf(bytes, out.line);
        return out;
      }
      if (probe.tokenType() == QXmlStreamReader::StartElement) break;
    }
  }
  QXmlStreamReader r(bytes);
  while (!r.atEnd()) r.readNext();
  if (r.hasError()) {
    out.reason = r.errorString();
    out.line = static_cast<int>(r.lineNumber());
    out.sourceText = lineOf(bytes, out.line);
    return out;
  }
  QString error;
  out.doc = XMLParseBytes(bytes, &error);
  if (!out.doc) out.reason = error;
  return out;
}

QString InvalidXmlMessage(const QString& heading, const LoadedXml& loaded) {
  const QString crlf = QStringLiteral("\r\n");
  return heading + crlf + loaded.reason + crlf + loaded.sourceText + crlf + Translate(QStringLiteral("Line")) + u' ' +
         QString::number(loaded.line);
}

std::optional<QStringList> ReadSideFileLines(const QString& path) {
  QString text;
  if (!TryReadTextFile(path, text) || !QFileInfo::exists(path)) return std::nullopt;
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
  if (LowerSuffix(path) != QLatin1String("7z")) {
    if (WriteFileBytes(path, bytes)) return true;
    if (reason) *reason = Translate(QStringLiteral("The file could not be written:")) + u' ' + path;
    return false;
  }
  if (!QDir().mkpath(TempDataFolder)) {
    if (reason) *reason = Translate(QStringLiteral("The temporary folder could not be created."));
    return false;
  }
  QTemporaryDir fresh(QDir(TempDataFolder).absoluteFilePath(QStringLiteral("pack-XXXXXX")));
  const QString member = fresh.path() + u'/' + QFileInfo(path).completeBaseName() + memberSuffix;
  if (!fresh.isValid() || !WriteFileBytes(member, bytes)) {
    if (reason) *reason = Translate(QStringLiteral("The file could not be written:")) + u' ' + member;
    return false;
  }
  if (Archive7z(member, path)) return true;
  if (reason) *reason = Translate(QStringLiteral("The archive could not be written:")) + u' ' + path;
  return false;
}
