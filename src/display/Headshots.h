#pragma once
// The headshot of the chosen person in the main window's picActor.
#include <QString>

class QLabel;
class QWidget;

// Which file of the person is shown: 0 the primary, n the alternative "_n".
inline qint16 AlternateHeadshotIndex = 0;
// The full path of the file shown in picActor (kept when nothing is found).
inline QString CurrentHeadshotFile;

// The file to show for the person and AlternateHeadshotIndex: the common
// name's file, the credited name's, the common name's without the year (when
// a year is known); an alternative that is missing falls back to the primary
// files and sets the index to 0. "" when there is none.
QString ChooseHeadshotFile(const QString& name, const QString& birthYear);

// LoadHeadShot: reset starts at the primary file; the picture is drawn and
// fitted into frame. A file that cannot be read is reported ("DownloadHeadshot").
void LoadHeadShot(QLabel* picture, QWidget* frame, const QString& name, bool reset, const QString& birthYear);

