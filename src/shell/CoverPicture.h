#pragma once
// The cover of a profile in a picture box: ShowCover loads the front or back
// cover image from the cover folder, FitPicture sizes the box to its image.
// The collection browser, the cover window and the headshot tools use both.
#include <QString>

class QLabel;

// CoverFolder followed by the ID (without "Key_") of the profile whose cover
// was shown last; a call with newProfile false shows that profile again
// (the front/back switch).
QString& CoverBasePath();

// The cover file of a profile key ("Key_123|4" -> CoverFolder + "123f.jpg";
// "b.jpg" for the back). The ID is made file-safe and must stay a plain name
// inside the cover folder: "" for a key that names no file there. A file of
// the same name in other letter case ("123F.JPG") is found too; "" when none
// exists.
QString CoverFileFor(const QString& basePath, bool front);

// Loads the cover of key (cut at its first "|") into box and fits the box to
// its width; a missing or unreadable file empties the box, without a message.
void ShowCover(const QString& key, QLabel* box, bool newProfile);

// Sizes box to the image it holds: fitToWidth keeps the box's width and makes
// its height width x image height / image width - 50 twips, the image drawn
// scaled to that width; otherwise the box takes the image's own size. A box
// without an image stays as it is.
void FitPicture(QLabel* box, bool fitToWidth);
