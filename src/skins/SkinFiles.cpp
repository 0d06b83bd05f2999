/*
 * Turns text and names into the forms skins need: script strings, file names for exported pages
 * and people files, and the folder and first page of a new skin. The functions keep no state, but
 * paths start from the global UserDataFolder, which must end in a slash because "Skins/" is
 * appended directly.
 */
#include "skins/SkinFiles.h"

#include <QStringList>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/UniFunctions.h"

QString EscapeJavaScript(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 8 + 2);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    switch (c.unicode()) {
      case '\\': out += QLatin1String("\\\\"); break;
      case '"': out += QLatin1String("\\\""); break;
      case '\'': out += QLatin1String("\\'"); break;
      case '\r':
        // CR LF is consumed as a pair, or its line feed would be written as a second line break.
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
          out += QLatin1String("\\r\\n");
          ++i;
        } else {
          out += QLatin1String("\\r");
        }
        break;
      case '\n': out += QLatin1String("\\r\\n"); break;
      // Keeps a "</script>" in the text from ending the script block around it.
      case '<': out += QLatin1String("\\x3C"); break;
      case 0x2028: out += QLatin1String("\\u2028"); break;
      case 0x2029: out += QLatin1String("\\u2029"); break;
      default: out += c;
    }
  }
  return out;
}

QString ExportPageName(const QString& id) {
  // Works on a copy because remove() changes the string: "Key_12" becomes "12".
  QString bare = id;
  return CleanFileName(bare.remove(QStringLiteral("Key_")));
}

QString SkinsFolder() { return UserDataFolder + QStringLiteral("Skins/"); }

bool IsValidSkinName(const QString& name) {
  // A name passes only if cleaning leaves it unchanged and it has no blank at either end.
  const auto clean = CleanFileNameChecked(name);
  return clean && *clean == name && name.trimmed() == name;
}

bool CreateNewSkin(const QString& skinName) {
  if (!IsValidSkinName(skinName)) return false;
  const QString folder = SkinsFolder() + skinName + QLatin1Char('/');
  // The folder must exist before the page is written into it.
  CreateFolderPath(folder + QStringLiteral("Images"));
  const QStringList lines = {
      QStringLiteral("<HTML>"),
      QStringLiteral("<HEAD>"),
      QStringLiteral("<SCRIPT TYPE=\"text/javascript\">"),
      QStringLiteral("<!--"),
      QStringLiteral("<DP NAME=\"HEADER_VARS\" Language=\"JavaScript\" Comments=\"True\" IncludeCast=\"False\" "
                     "IncludeCrew=\"False\">"),
      QStringLiteral("//-->"),
      QStringLiteral("</SCRIPT>"),
      QStringLiteral("</HEAD>"),
      QStringLiteral("<BODY>"),
      // The skin's picture folder as its pages reach it: the folder itself in
      // the program, the site's own "../Images/" in the HTML export (which
      // copies the folder there), so no published page names a folder here.
      QStringLiteral("Copy all images used by the skin into folder<br/>$DPIMAGES.<br/>"),
      QStringLiteral("</BODY>"),
      QStringLiteral("</HTML>"),
  };
  return WriteUTF8File(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), folder + QStringLiteral("Skin.html"));
}

QString GetCrosslinkFileName(const QString& name) {
  QString start = name;
  // Done before the cut to two characters, so "X Yz" gives "people-x_.js".
  start.replace(QLatin1Char(' '), QLatin1Char('_'));
  return CleanFileName(QStringLiteral("people-") + start.toLower().left(2) + QStringLiteral(".js"));
}

// Spellings that differ only in case or apostrophes share one key.
QString GetCrosslinkKey(const QString& name) {
  QString key = CleanFileName(name.toLower());
  key.replace(QLatin1Char(' '), QLatin1Char('_'));
  key.remove(QLatin1Char('\''));
  return key;
}
