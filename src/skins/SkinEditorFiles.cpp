/*
 * Finds, lists, reads, saves and removes the skins and images the skin editor works on.
 * FindSkinFile decides what counts as a skin: listing, saving and the check of new names all rely
 * on it. Names that get joined to a folder for adding or deleting pass plainName first, so the
 * result stays inside that folder. Failures come back as a bool or a message, with an empty
 * message for success.
 */
#include "skins/SkinEditorFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "core/Files.h"
#include "core/Trace.h"
#include "core/UniFunctions.h"
#include "shell/FolderPicker.h"
#include "skins/SkinFiles.h"

namespace {
const QString kSkinFile = QStringLiteral("skin.html");

// Refuses both kinds of slash on every platform, as well as the two dot names, since any of these
// could lead out of the folder the name is joined to.
bool plainName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}
}  // namespace

QString FindSkinFile(const QString& folder) {
  const QString dir = WithTrailingSlash(folder);
  // Where the file system ignores case, this test already matches any spelling and the path
  // returned says "Skin.html".
  if (QFileInfo(dir + QStringLiteral("Skin.html")).isFile()) return dir + QStringLiteral("Skin.html");
  const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : files)
    if (name.compare(kSkinFile, Qt::CaseInsensitive) == 0) return dir + name;
  return QString();
}

QList<EditableSkin> ListEditableSkins() {
  QList<EditableSkin> skins;
  const QString root = SkinsFolder();
  for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString folder = root + name + QLatin1Char('/');
    if (FindSkinFile(folder).isEmpty()) continue;
    // A failure here is only logged, so a skin in a read-only folder is still listed.
    try {
      CreateFolderPath(folder + QStringLiteral("Images"));
    } catch (const FileError& e) {
      TraceLog(QStringLiteral("ListEditableSkins: ") + e.message(), TraceLevel::Error);
    }
    skins.append({name, folder});
  }
  return skins;
}

bool ReadSkinFile(const QString& file, QString& text) {
  text.clear();
  if (!QFileInfo(file).exists()) return true;
  const std::optional<QByteArray> read = ReadRegularFile(file);
  if (!read) return false;
  const QByteArray& bytes = *read;
  if (bytes.isEmpty()) return true;
  switch (uchar(bytes.at(0))) {
    case 0xFF: {
      QStringDecoder utf16(QStringDecoder::Utf16LE);
      text = utf16(bytes);
      break;
    }
    case 0xEF: text = UTF8ToString(bytes); break;
    default: text = AnsiBytesToString(bytes);
  }
  // Runs after all three decodings, so a mark that came through as U+FEFF is dropped whichever one
  // was used.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return true;
}

bool SaveSkinFile(const QString& folder, const QString& text) {
  QString file = FindSkinFile(folder);
  if (file.isEmpty()) file = WithTrailingSlash(folder) + QStringLiteral("Skin.html");
  return WriteUTF8File(text, file);
}

QString NewSkinNameProblem(const QString& name) {
  if (!IsValidSkinName(name)) return QStringLiteral("This name cannot be used for a skin!");
  for (const QString& existing : QDir(SkinsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (existing.compare(name, Qt::CaseInsensitive) == 0 && !FindSkinFile(SkinsFolder() + existing).isEmpty())
      return QStringLiteral("Skin with this name already exists!");
  return QString();
}

QString RemoveSkinFolder(const QString& folder) {
  // cleanPath drops the trailing slash that EditableSkin folders carry. Without it fileName()
  // would be empty for "Skins/Blue/" and the folder would be refused.
  const QFileInfo skin(QDir::cleanPath(folder));
  // canonicalFilePath() is empty for a path that does not exist, so an empty root is refused
  // below; otherwise two missing paths would compare as equal.
  const QString skinsRoot = QFileInfo(SkinsFolder()).canonicalFilePath();
  if (!plainName(skin.fileName()) || skinsRoot.isEmpty() ||
      QFileInfo(skin.absolutePath()).canonicalFilePath() != skinsRoot)
    return QStringLiteral("Not a skin folder: ") + folder;
  // exists() follows links and is false for a broken one, hence the second test. A folder already
  // gone counts as done.
  if (!skin.exists() && !skin.isSymLink()) return QString();
  if (!RemoveFolderTree(skin.absoluteFilePath())) return QStringLiteral("Could not delete ") + skin.absoluteFilePath();
  return QString();
}

QStringList SkinImageFiles(const QString& imagesFolder) {
  if (imagesFolder.isEmpty()) return {};
  return QDir(imagesFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

QString SkinImageTarget(const QString& imagesFolder, const QString& sourceFile) {
  return WithTrailingSlash(imagesFolder) + QFileInfo(sourceFile).fileName();
}

QString AddSkinImage(const QString& sourceFile, const QString& imagesFolder) {
  const QString name = QFileInfo(sourceFile).fileName();
  if (!plainName(name)) return QStringLiteral("Not a file: ") + sourceFile;
  QFile source;
  // The source is opened before the target is touched, so a file that cannot be opened leaves an
  // existing image as it was.
  if (QString why; !OpenRegularFile(source, sourceFile, &why)) return why;
  const QString target = SkinImageTarget(imagesFolder, sourceFile);
  // A link in the way is replaced, never written through.
  if (QString why; !ReplaceFileFrom(source, target, LinkAtTarget::Replace, &why))
    return why + QStringLiteral(": ") + target;
  return QString();
}

bool RemoveSkinImage(const QString& imagesFolder, const QString& fileName) {
  if (imagesFolder.isEmpty() || !plainName(fileName)) return false;
  return DeleteFile(WithTrailingSlash(imagesFolder) + fileName);
}

QString SkinImageReference(const QString& fileName) {
  const QString reference = QStringLiteral("$DPIMAGES.") + fileName;
  // Compares exactly four characters: "cover.JPG" gives ".jpg" and is wrapped, while "cover.jpeg"
  // gives "jpeg" and gets the bare reference.
  const QString end = fileName.right(4).toLower();
  if (end == QLatin1String(".jpg") || end == QLatin1String(".gif") || end == QLatin1String(".bmp"))
    return QStringLiteral("<img src=\"") + reference + QStringLiteral("\"/>");
  return reference;
}
