#pragma once
// The skin editor's files: the skins of the "Skins" folder with their skin
// file (named "skin.html" in any letter case) and "Images" folder, reading a
// skin file in the encoding its first byte shows and saving it as UTF-8, new
// skin names, removing a skin, and the image files of a skin.
#include <QList>
#include <QString>
#include <QStringList>

struct EditableSkin {
  QString name;    // the folder's name
  QString folder;  // the folder with a trailing "/"
};
// Every folder of Skins that holds a skin file, by name; a listed skin that
// lacks its "Images" folder gets one.
QList<EditableSkin> ListEditableSkins();

// The skin file of a folder, its name matched without regard to case ("Skin.html"
// first when two differ only in case); "" when the folder has none.
QString FindSkinFile(const QString& folder);
// The text of a skin file by its first byte: FF UTF-16 little-endian, EF
// UTF-8, else "ANSI" (UTF-8, Windows-1252 for bytes that are not UTF-8); the
// byte-order mark is not part of the text. A missing or empty file gives "".
// False, with text empty, when the file exists but cannot be read.
bool ReadSkinFile(const QString& file, QString& text);
// Writes text as UTF-8 with a byte-order mark into the folder's skin file
// (the one found, else "Skin.html"); the old file stays whole when writing fails.
bool SaveSkinFile(const QString& folder, const QString& text);

// Why a new skin cannot have this name, "" when it can: a name that is no
// single folder name, or one whose folder (in any letter case) holds a skin
// file already ("Skin with this name already exists!"). English, to translate.
QString NewSkinNameProblem(const QString& name);

// Deletes a skin's folder with everything in it. Only a folder directly in
// Skins (compared by canonical path) is removed, and no link is followed: a
// linked skin folder loses the link only. "" when done, else what failed.
QString RemoveSkinFolder(const QString& folder);

// The files of an "Images" folder, by name.
QStringList SkinImageFiles(const QString& imagesFolder);
// Where "Add File" puts a chosen file: the folder and the file's own name.
QString SkinImageTarget(const QString& imagesFolder, const QString& sourceFile);
// Copies the file to its target through a temporary file (a link standing
// there is replaced, not followed). "" when done, else what failed.
QString AddSkinImage(const QString& sourceFile, const QString& imagesFolder);
// Deletes one file of the "Images" folder; a name that is no plain file name
// is refused. True when the file is gone.
bool RemoveSkinImage(const QString& imagesFolder, const QString& fileName);
// "$DPIMAGES." and the name, wrapped in <img src="..."/> for ".jpg", ".gif"
// and ".bmp" in any letter case.
QString SkinImageReference(const QString& fileName);
