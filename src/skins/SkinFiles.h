#pragma once
// Small text rules and files of the skins: JavaScript string text, the
// starter skin, and the names of the HTML export's person cross-link data.
#include <QString>

// Text made safe between double quotes of a JavaScript string: "\" doubled,
// '"' and "'" after a backslash, CR LF, a lone LF and a lone CR as "\r\n" or
// "\r", "<" as "\x3C" (so no "</script>" can end the script), U+2028 and
// U+2029 as "\u2028" and "\u2029". The script sees the same text.
QString EscapeJavaScript(const QString& text);

// The folder of all skins: UserDataFolder + "Skins/".
QString SkinsFolder();
// Whether the name can name a skin: one path component ("", ".", "..", and
// names holding "/" or characters CleanFileName drops are refused).
bool IsValidSkinName(const QString& name);
// Makes <Skins>/<name>/Images and writes the starter "Skin.html" (UTF-8 with a
// byte-order mark), replacing an older one; other files of the folder stay.
// False, with nothing made, for a name that is no valid skin name; raises
// FileError when the folder cannot be made; false when the file cannot be written.
bool CreateNewSkin(const QString& skinName);

// The name (without ".html") of the exported page of a profile or episode:
// its ID without "Key_", made safe by CleanFileName. The export writes its
// pages under this name and every link to an exported page is built from it.
QString ExportPageName(const QString& id);

// The export's script file of the people whose names share a two-letter start:
// "people-" + the first two characters (blanks as "_", lower case) + ".js",
// made safe by CleanFileName.
QString GetCrosslinkFileName(const QString& name);
// A person's key in the exported cross-link data: the name in lower case,
// CleanFileName, blanks as "_", apostrophes dropped.
QString GetCrosslinkKey(const QString& name);
