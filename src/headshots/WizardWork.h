#pragma once
// The work of the headshot import wizard without its window: which headshot
// a source image belongs to, the size text of a shown picture, copying a
// source image into the headshot folder as the primary or the next free
// alternative (with the optional second copy), and the drop box's name
// suggestion.
#include <QSize>
#include <QString>
#include <QStringList>

#include "core/FileStamp.h"

class QWidget;

// The headshot name of a source image (a file name or a path): the file name
// cut before its first "_" when it holds one, with ".jpg" in lower case in
// place of its extension ("Ride Varo_2.JPG", "Ride Varo.JPG" -> "Ride Varo.jpg").
// Only ".jpg" files are listed, so every name ends in ".jpg" in some case.
QString HeadshotNameOfSource(const QString& sourceImage);

// Whether the wizard may write a headshot of this name: its base, made
// file-safe, is neither empty nor hidden ("_new.jpg" and " _x.jpg" give the
// headshot names ".jpg" and " .jpg", which no list would show).
bool IsUsableHeadshotName(const QString& headshotName);
// Raises FileError with the drop box's text when the name is not usable.
void CheckHeadshotName(const QString& headshotName);

// The base of a headshot name (without ".jpg") and its alternative k.
QString HeadshotBase(const QString& headshotName);
QString HeadshotAlternative(const QString& headshotName, int k);

// "W x H / K kBytes": the pixel size and the file length in kilobytes with one
// decimal (decimal sign as given), none when whole ("1 kBytes", "1.1 kBytes").
QString ImageSizeText(const QSize& pixels, qint64 bytes, const QString& decimalSign);
// The same for an image file; "" when it cannot be read as a picture.
QString ImageFileSizeText(const QString& path);

// The ".jpg" files of a folder (in any letter case), sorted by name without
// regard to case.
QStringList SourceImages(const QString& folder);
// The count text of an image list: "1 Image", "12 Images".
QString ImageCountText(int count);

// Where the wizard copies to: the source folder and the optional second copy.
struct WizardFolders {
  QString source;          // without a trailing "/"
  QString additional;      // the "also copy to..." folder
  bool alsoCopy = false;   // "also copy to..." ticked
};

// The additional copy goes neither into the source folder nor into the
// headshot folder, however a path reaches them: there it would write over the
// images it copies.
bool IsRefusedAdditionalFolder(const QString& additional, const QString& source);
QString AdditionalFolderRefusedText();
// The folder that receives the additional copies, ending with "/"; "" when
// none is made (alsoCopy off, no folder, or a folder that does not exist).
QString AdditionalCopyFolderOf(const WizardFolders& folders);

// Copies folders.source + "/" + sourceFile over target (a full path in the
// headshot folder), then the additional copy under the same file name when
// alsoCopy is set and the additional folder exists. A different file of that
// name in the additional folder is replaced only when the user says so (asked
// over owner); an identical one is left as it is. Raises FileError, before
// anything is written, when the source is missing or no picture, the
// target's name is not usable or the additional folder is refused
// (IsRefusedAdditionalFolder); and when a copy fails (an existing target then
// stays as it was).
void CopyIntoHeadshots(const WizardFolders& folders, const QString& sourceFile, const QString& target,
                       QWidget* owner = nullptr);

// Copies the source image as targetName (a headshot name, matched to the
// headshot folder's file as StoredFileName does) into the headshot folder
// when no file of that name is there (result 0), otherwise as its
// alternative with the smallest number n that is free in the headshot folder
// and in the additional folder (result n). Raises FileError as
// CopyIntoHeadshots, and writes nothing for a name that is not usable.
int CopyAlternative(const WizardFolders& folders, const QString& targetName, const QString& sourceFile,
                    QWidget* owner = nullptr);

// Puts image into a picture box as FitPicture (shell/CoverPicture.h) expects
// it: kept whole in the box, shown at its own size until fitted. A null image
// empties the box.
class QLabel;
class QImage;
void PutPicture(QLabel* box, const QImage& image);

// What the user is told when the headshot folder (or a folder inside it) is
// to be the source of new images.
QString HeadshotFolderAsSourceText();

// The drop box's suggested name for a dropped address or file: when it holds
// ".jpg" in any case, the source without every ".jpg" and ".JPG", "\" read
// as "/", after the last "/"; otherwise "". Of an address ("scheme://...")
// only the path counts, its percent-encoding decoded ("Big%20Person3.jpg"
// suggests "Big Person3"); a file's name is taken as it stands.
QString DropNameSuggestion(const QString& source);

// Whether a copy command may write target now. The window keeps the stamp
// (core/FileStamp.h) of the headshot it shows when it shows it (the stamp of
// an absent file when the name is free); a file stored there meanwhile (a
// download, the online update, a tool of the headshot manager, another
// program) or changed since is replaced only when the user says so, asked
// over owner with the file named. True without a question while target is as
// the window showed it.
bool MayWriteShownHeadshot(const QString& target, const FileStamp& shown, const QString& title,
                           QWidget* owner = nullptr);

// What the user is told when "also copy to..." is ticked and its folder is
// gone (a removed stick, a folder deleted): "" while there is nothing to say
// (not ticked, no folder given, or the folder is there).
QString MissingAdditionalFolderText(const WizardFolders& folders);
