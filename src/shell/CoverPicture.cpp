#include "shell/CoverPicture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "shell/Twips.h"

namespace {
// The image a box shows, kept whole so that a later fit scales from the source.
const char* const kImageProperty = "trvImage";

// Image sizes in hundredths of a millimetre per pixel, and twips per hundredth of a millimetre.
constexpr double kHimetricPerPixel = 26.46;
constexpr double kTwipsPerHimetric = 0.58;

void clearBox(QLabel* box) {
  box->setProperty(kImageProperty, QVariant());
  box->clear();
}
}  // namespace

QString& CoverBasePath() {
  static QString path;
  return path;
}

QString CoverFileFor(const QString& basePath, bool front) {
  const QFileInfo base(basePath);
  // Covers copied from other systems may carry upper-case names ("123F.JPG").
  return FindFileNoCase(base.path(), base.fileName() + (front ? QStringLiteral("f.jpg") : QStringLiteral("b.jpg")));
}

void ShowCover(const QString& key, QLabel* box, bool newProfile) {
  if (!box) return;
  if (newProfile) {
    // The ID comes from data: it must name a plain file inside the cover folder.
    const std::optional<QString> safe = CoverBaseName(key);
    CoverBasePath() = safe ? CoverFolder + *safe : QString();
  }
  const QString file = CoverBasePath().isEmpty() || CoverFolder.isEmpty() ? QString()
                                                                          : CoverFileFor(CoverBasePath(), ShowFrontCover);
  if (file.isEmpty()) {
    clearBox(box);
    return;
  }
  QString reason;
  const QImage image = ReadImageFile(file, &reason);
  if (image.isNull()) {
    TraceLog(QStringLiteral("ShowCover: ") + reason, TraceLevel::Info);
    clearBox(box);
    return;
  }
  box->setProperty(kImageProperty, image);
  box->setPixmap(QPixmap::fromImage(image));
  FitPicture(box, true);
}

void FitPicture(QLabel* box, bool fitToWidth) {
  if (!box) return;
  const QImage image = box->property(kImageProperty).value<QImage>();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return;
  const double himetricW = image.width() * kHimetricPerPixel;
  const double himetricH = image.height() * kHimetricPerPixel;
  const QRect g = box->geometry();
  const double left = TwipsFromPixels(g.x()), top = TwipsFromPixels(g.y());
  if (fitToWidth) {
    const double width = WidthTwips(box);
    SetTwipsGeometry(box, left, top, width, width * himetricH / himetricW - 50);
    const int pw = std::max(1, box->width());
    const int ph = std::max(1, NearestInt(double(pw) * image.height() / image.width()));
    box->setPixmap(QPixmap::fromImage(image.scaled(pw, ph, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  } else {
    SetTwipsGeometry(box, left, top, himetricW * kTwipsPerHimetric, himetricH * kTwipsPerHimetric);
    box->setPixmap(QPixmap::fromImage(image));
  }
}
