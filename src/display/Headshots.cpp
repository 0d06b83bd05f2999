/*
 * Finds a person's picture file and fits the picture into its box and frame. LoadHeadShot has
 * ChooseHeadshotFile pick the file, stores the full-size image as a property of the label, and
 * lets fitPicture draw from that copy. AlternateHeadshotIndex is shared with the callers: it
 * selects the file, and a failed search for an alternative sets it back to 0.
 */
#include "display/Headshots.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Name.h"
#include "core/Trace.h"
#include "platform/Prompts.h"
#include "shell/Twips.h"

namespace {
// The headshot's own image, kept beside the scaled picture the box shows.
const char* const kImageProperty = "trvHeadshotImage";

// Text that is no number counts as year 0, the same as the stored "0" for an unknown year.
int yearOf(const QString& birthYear) {
  bool ok = false;
  const int y = birthYear.toInt(&ok);
  return ok ? y : 0;
}

// The first existing file of the candidates of one alternate number.
QString firstExisting(const QStringList& candidates) {
  for (const QString& path : candidates)
    if (QFileInfo(path).isFile()) return path;
  return QString();
}

// Fits the box to its image: resize keeps the width and scales the image
// into it; otherwise the box takes the image's own size.
void fitPicture(QLabel* picture, bool resize) {
  // Each fit starts from the stored image, so a second one does not scale an already scaled
  // picture. Without an image the box keeps its size.
  const QPixmap image = picture->property(kImageProperty).value<QPixmap>();
  if (image.isNull() || image.width() <= 0) return;
  if (resize) {
    const double w = WidthTwips(picture);
    // In twips: a box 3000 wide with an image of 200 by 300 pixels gets 3000 * 300 / 200 - 50 =
    // 4450, and never less than 15.
    const double h = std::max(15.0, w * image.height() / image.width() - 50);
    picture->resize(picture->width(), PixelsFromTwips(h));
    picture->setPixmap(image.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  } else {
    picture->resize(image.size());
    picture->setPixmap(image);
  }
}
}  // namespace

QString ChooseHeadshotFile(const QString& name, const QString& birthYear) {
  const int y = yearOf(birthYear);
  const QStringList primary = HeadshotSearchOrder(name, y, 0);
  if (AlternateHeadshotIndex > 0) {
    QStringList alternative = HeadshotSearchOrder(name, y, AlternateHeadshotIndex);
    // Primary files are taken out, so one of them cannot pass for the alternative and leave the
    // index above 0.
    for (const QString& p : primary) alternative.removeAll(p);
    const QString found = firstExisting(alternative);
    if (!found.isEmpty()) return found;
    AlternateHeadshotIndex = 0;
  }
  return firstExisting(primary);
}

void LoadHeadShot(QLabel* picture, QWidget* frame, const QString& name, bool reset, const QString& birthYear) {
  TraceLog(QStringLiteral("LoadHeadShot(%1, %2, %3)").arg(name, reset ? QStringLiteral("True") : QStringLiteral("False"), birthYear),
           TraceLevel::Enter);
  if (reset) AlternateHeadshotIndex = 0;
  try {
    const QString file = CurrentDatabase ? ChooseHeadshotFile(name, birthYear) : QString();
    if (file.isEmpty()) {
      picture->clear();
      picture->setProperty(kImageProperty, QVariant());
    } else {
      QString reason;
      const QImage image = ReadImageFile(file, &reason);
      // Thrown before anything is stored, so after the message the previous image and
      // CurrentHeadshotFile are still in place.
      if (image.isNull()) throw std::runtime_error(reason.toStdString());
      CurrentHeadshotFile = file;
      picture->setProperty(kImageProperty, QPixmap::fromImage(image));
    }
    fitPicture(picture, !DoNotResizeHeadshots);
    const double room = WidthTwips(frame) - TwipsFromPixels(picture->x()) - 50;
    if (room < WidthTwips(picture)) {
      if (room > 0) picture->resize(PixelsFromTwips(room), picture->height());
      // A box too wide for the frame is scaled to the room left, even when DoNotResizeHeadshots is
      // set.
      fitPicture(picture, true);
    }
    // This comes last because both fits set the height anew.
    if (picture->height() > frame->height()) picture->resize(picture->width(), frame->height());
  } catch (const std::exception& e) {
    const QString text = QString::fromStdString(e.what());
    TraceLog(QStringLiteral("DownloadHeadshot: ") + text, TraceLevel::Error);
    prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("DownloadHeadshot"));
  }
}
