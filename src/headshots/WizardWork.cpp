#include "headshots/WizardWork.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <cmath>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Translate.h"
#include "headshots/HeadshotStore.h"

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
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  const QImage image = reader.read();
  if (image.isNull()) return QString();
  return ImageSizeText(image.size(), QFileInfo(path).size(), DecimalSeparator);
}

QStringList SourceImages(const QString& folder) {
  if (folder.isEmpty()) return {};
  QDir dir(folder);
  return dir.entryList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

void CopyIntoHeadshots(const WizardFolders& folders, const QString& sourceFile, const QString& target) {
  CheckHeadshotName(QFileInfo(target).fileName());
  const QString source = folders.source + QLatin1Char('/') + sourceFile;
  if (!QFileInfo(source).isFile()) throw FileError(QStringLiteral("File not found: ") + source);
  // Nothing that does not load as a picture reaches the headshot folder.
  if (!IsPictureFile(source)) throw FileError(Translate(QStringLiteral("This file is no picture:")) + QLatin1Char(' ') + source);
  CopyFileChecked(source, target);
  if (folders.alsoCopy && !folders.additional.isEmpty() && QFileInfo(folders.additional).isDir()) {
    QString extra = folders.additional;
    if (!extra.endsWith(QLatin1Char('/'))) extra += QLatin1Char('/');
    CopyFileChecked(target, extra + QFileInfo(target).fileName());
  }
}

int CopyAlternative(const WizardFolders& folders, const QString& targetName, const QString& sourceFile) {
  CheckHeadshotName(targetName);
  int n = 0;
  // The headshot's own name, whatever the letter case or accent form of the source's.
  const QString stored = StoredFileName(HeadshotFolder, targetName);
  QString target = HeadshotFolder + stored;
  if (QFileInfo(target).isFile()) {
    n = FirstFreeAlternative(HeadshotFolder, HeadshotBase(stored));
    target = HeadshotFolder + HeadshotAlternative(stored, n);
  }
  CopyIntoHeadshots(folders, sourceFile, target);
  return n;
}

QString HeadshotFolderAsSourceText() {
  return Translate(QStringLiteral("The headshot folder and the folders inside it cannot be the source of new headshots.")) +
         QStringLiteral("\r\n") + Translate(QStringLiteral("Please choose another folder."));
}

QString DropNameSuggestion(const QString& source) {
  if (!source.toLower().contains(QLatin1String(".jpg"))) return QString();
  QString s = source;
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
