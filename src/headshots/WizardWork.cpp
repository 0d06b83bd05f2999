#include "headshots/WizardWork.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <cmath>

#include "core/FileStamp.h"
#include "core/Files.h"
#include "core/FilesLinks.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "headshots/HeadshotStore.h"
#include "platform/Prompts.h"

QString HeadshotNameOfSource(const QString& sourceImage) {
  QString name = sourceImage.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
  const qsizetype underscore = name.indexOf(QLatin1Char('_'));
  if (underscore >= 0) return name.left(underscore) + QStringLiteral(".jpg");
  if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)) name = name.chopped(4) + QStringLiteral(".jpg");
  return name;
}

bool IsUsableHeadshotName(const QString& headshotName) {
  return !headshotName.isEmpty() && VisibleFileName(HeadshotBase(headshotName)).has_value();
}

void CheckHeadshotName(const QString& headshotName) {
  if (!IsUsableHeadshotName(headshotName)) throw FileError(NameRefusedText(headshotName));
}

QString HeadshotBase(const QString& headshotName) { return headshotName.chopped(std::min<qsizetype>(4, headshotName.size())); }

QString HeadshotAlternative(const QString& headshotName, int k) {
  return HeadshotBase(headshotName) + QLatin1Char('_') + QString::number(k) + QStringLiteral(".jpg");
}

QString ImageSizeText(const QSize& pixels, qint64 bytes, const QString& decimalSign) {
  const double tenths = std::round(double(bytes) / 1024.0 * 10.0);
  const qint64 whole = qint64(tenths) / 10, fraction = qint64(tenths) % 10;
  QString kb = QString::number(whole);
  if (fraction != 0) kb += decimalSign + QString::number(fraction);
  return QStringLiteral("%1 x %2 / %3 kBytes").arg(pixels.width()).arg(pixels.height()).arg(kb);
}

QString ImageFileSizeText(const QString& path) {
  const QImage image = ReadImageFile(path);
  if (image.isNull()) return QString();
  return ImageSizeText(image.size(), QFileInfo(path).size(), DecimalSeparator);
}

QStringList SourceImages(const QString& folder) {
  if (folder.isEmpty()) return {};
  QDir dir(folder);
  return dir.entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

QString ImageCountText(int count) {
  return QString::number(count) + QLatin1Char(' ') + Translate(count == 1 ? QStringLiteral("Image") : QStringLiteral("Images"));
}

bool IsRefusedAdditionalFolder(const QString& additional, const QString& source) {
  return IsSameFolder(additional, source) || IsSameFolder(additional, HeadshotFolder);
}

QString AdditionalFolderRefusedText() {
  return Translate(QStringLiteral("The folder for the additional copies cannot be the source folder or the headshot folder."));
}

QString AdditionalCopyFolderOf(const WizardFolders& folders) {
  if (!folders.alsoCopy || folders.additional.isEmpty() || !QFileInfo(folders.additional).isDir()) return QString();
  QString extra = folders.additional;
  if (!extra.endsWith(QLatin1Char('/'))) extra += QLatin1Char('/');
  return extra;
}

namespace {
// Whether copy is a plain file of its own (no link, not target itself) that
// holds target's bytes.
bool isPlainCopyOf(const QString& copy, const QString& target) {
  return IsPlainFile(copy) && !SameFile(target, copy) && SameFileBytes(target, copy);
}

// The additional copy of target: a file of its name there is replaced
// without a question only when it is the copy of what target held before
// (wasTargetsCopy); another one only when the user says so.
void copyToAdditionalFolder(const QString& target, const QString& extraFolder, bool wasTargetsCopy, QWidget* owner) {
  const QString extra = extraFolder + QFileInfo(target).fileName();
  if (NameTaken(extra) && !wasTargetsCopy) {
    // Only a plain file of the folder is a copy already; a link there (to the
    // headshot, to the source picture) is asked about and then replaced by
    // the copy, never written through.
    if (isPlainCopyOf(extra, target)) return;
    if (prompts().message(Translate(QStringLiteral("This file exists already and holds another picture:")) +
                              QLatin1Char(' ') + extra + QStringLiteral("\r\n") + Translate(QStringLiteral("Replace it?")),
                          MsgButtons::YesNo, MsgIcon::Question, Translate(QStringLiteral("also copy to...")),
                          MsgResult::No, owner) != MsgResult::Yes) {
      TraceLog(QStringLiteral("CopyIntoHeadshots: kept ") + extra, TraceLevel::Info);
      return;
    }
  }
  CopyFileChecked(target, extra);
}
}  // namespace

void CopyIntoHeadshots(const WizardFolders& folders, const QString& sourceFile, const QString& target, QWidget* owner) {
  CheckHeadshotName(QFileInfo(target).fileName());
  const QString source = folders.source + QLatin1Char('/') + sourceFile;
  if (!QFileInfo(source).isFile()) throw FileError(QStringLiteral("File not found: ") + source);
  // Nothing that does not load as a picture reaches the headshot folder.
  if (!IsPictureFile(source)) throw FileError(Translate(QStringLiteral("This file is no picture:")) + QLatin1Char(' ') + source);
  const QString extraFolder = AdditionalCopyFolderOf(folders);
  // A second copy into the source or the headshot folder would write over
  // the images the copy takes from there.
  if (!extraFolder.isEmpty() && IsRefusedAdditionalFolder(extraFolder, folders.source))
    throw FileError(AdditionalFolderRefusedText());
  const QString extra = extraFolder.isEmpty() ? QString() : extraFolder + QFileInfo(target).fileName();
  const bool wasTargetsCopy = !extra.isEmpty() && QFileInfo(target).isFile() && isPlainCopyOf(extra, target);
  CopyFileChecked(source, target);
  if (!extraFolder.isEmpty()) copyToAdditionalFolder(target, extraFolder, wasTargetsCopy, owner);
}

int CopyAlternative(const WizardFolders& folders, const QString& targetName, const QString& sourceFile, QWidget* owner) {
  CheckHeadshotName(targetName);
  int n = 0;
  // The headshot's own name, whatever the letter case or accent form of the source's.
  const QString stored = StoredFileName(HeadshotFolder, targetName);
  QString target = HeadshotFolder + stored;
  // A name is taken by whatever is there, also a link that leads nowhere (a
  // picture on a drive not mounted): the copy becomes an alternative.
  if (NameTaken(target)) {
    // The number is free wherever the image goes, so no copy writes over a
    // picture of the headshot folder or of the additional folder.
    const QString extraFolder = AdditionalCopyFolderOf(folders);
    n = 1;
    while (NameTaken(HeadshotFolder + HeadshotAlternative(stored, n)) ||
           (!extraFolder.isEmpty() && NameTaken(extraFolder + HeadshotAlternative(stored, n))))
      ++n;
    target = HeadshotFolder + HeadshotAlternative(stored, n);
  }
  CopyIntoHeadshots(folders, sourceFile, target, owner);
  return n;
}

QString HeadshotFolderAsSourceText() {
  return Translate(QStringLiteral("The headshot folder and the folders inside it cannot be the source of new headshots.")) +
         QStringLiteral("\r\n") + Translate(QStringLiteral("Please choose another folder."));
}

QString DropNameSuggestion(const QString& source) {
  QString s = source;
  // An address names its file in its path, percent-encoded.
  if (source.contains(QLatin1String("://"))) {
    const QUrl url(source);
    if (url.isValid() && !url.scheme().isEmpty()) s = url.path(QUrl::FullyDecoded);
  }
  if (!s.toLower().contains(QLatin1String(".jpg"))) return QString();
  s.remove(QStringLiteral(".jpg"));
  s.remove(QStringLiteral(".JPG"));
  s.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return s.section(QLatin1Char('/'), -1);
}

void PutPicture(QLabel* box, const QImage& image) {
  if (!box) return;
  // FitPicture scales from the image kept under this name.
  box->setProperty("trvImage", image.isNull() ? QVariant() : QVariant(image));
  if (image.isNull())
    box->clear();
  else
    box->setPixmap(QPixmap::fromImage(image));
}

bool MayWriteShownHeadshot(const QString& target, const FileStamp& shown, const QString& title, QWidget* owner) {
  const FileStamp now = StampOf(target);
  if (now == shown) return true;
  const QString what = shown.exists
                           ? Translate(QStringLiteral("This file has changed since the window showed it:"))
                           : Translate(QStringLiteral("This file was stored after the window showed its name as free:"));
  const bool yes = prompts().message(what + QLatin1Char(' ') + target + QStringLiteral("\r\n") +
                                         Translate(QStringLiteral("Replace it?")),
                                     MsgButtons::YesNo, MsgIcon::Question, title, MsgResult::No,
                                     owner) == MsgResult::Yes;
  if (!yes) TraceLog(QStringLiteral("CopyImage: kept ") + target, TraceLevel::Info);
  return yes;
}

QString MissingAdditionalFolderText(const WizardFolders& folders) {
  if (!folders.alsoCopy || folders.additional.isEmpty() || QFileInfo(folders.additional).isDir()) return QString();
  return Translate(QStringLiteral("The folder for the additional copies is not there:")) + QLatin1Char(' ') +
         folders.additional + QStringLiteral("\r\n") +
         Translate(QStringLiteral("Images are copied into the headshot folder only until it is back or another folder is chosen."));
}
