/*
 * Turns an image tag into an HTML link around a cover picture. The face and the ID give the file
 * name, then the mode decides the rest: a shown page points at the local scan, while an exported
 * page takes its address from one of three cover sources. The work runs inside RecoveringTag and
 * writes to its out text; a plain return before that leaves the text untouched, which is how an
 * unknown face or a missing cover yields no picture.
 */
#include "skins/SkinImage.h"

#include <QFileInfo>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "platform/TextChars.h"
#include "skins/SkinFiles.h"
#include "skins/SkinPeople.h"
#include "skins/SkinRender.h"

QString GetDPImage(const QString& tagText, const QString& id, bool exportMode, bool linkToProfile,
                   const SkinExportOptions& options, bool isEpisode) {
  return RecoveringTag(exportMode, QStringLiteral("IMAGE"), QStringLiteral("GetDPImage"), [&](QString& out) {
    const QString face = GetTagAttribute(tagText, QStringLiteral("Face"), QStringLiteral("FRONT")).toUpper();
    QString letter;
    if (face == QLatin1String("FRONT")) letter = QStringLiteral("f");
    else if (face == QLatin1String("BACK")) letter = QStringLiteral("b");
    else if (face == QLatin1String("SPINE")) letter = QStringLiteral("s");
    else return;
    QString bare = id;
    bare.remove(QStringLiteral("Key_"));
    const QString fileName = CleanFileName(bare) + letter + QStringLiteral(".jpg");
    const QString file = CoverFolder + fileName;
    // Tells profiles made in this program by their ID prefix, in any letter case; the catalogue
    // thumbnails are not used for them.
    const bool programMade = bare.left(3).toLower() == QLatin1String("trv");
    const bool thumbnails = options.cover == SkinExportOptions::CoverSource::Thumbnails;
    // The catalogue has no spine thumbnails.
    if (exportMode && thumbnails && !programMade && !isEpisode && letter == QLatin1String("s")) return;
    const QString height = GetTagAttribute(tagText, QStringLiteral("HEIGHT"), QString());
    // The default width applies only when no height is given, so a height alone does not force a
    // width of 160 as well. No attributes give WIDTH=160; HEIGHT=200 alone gives just that.
    const QString width = GetTagAttribute(tagText, QStringLiteral("WIDTH"), height.isEmpty() ? QStringLiteral("160") : QString());
    QString size;
    if (!width.isEmpty()) size += QStringLiteral(" WIDTH=") + width;
    if (!height.isEmpty()) size += QStringLiteral(" HEIGHT=") + height;
    const QString q = QStringLiteral("\"");
    const QString url = PathToFileURL(file);
    if (!exportMode) {
      if (!QFileInfo::exists(file)) return;
      if (linkToProfile) {
        out = QStringLiteral("<A HREF=") + q + QStringLiteral("blank.html?profileid=") + SkinLinkValue(id) + q +
              QStringLiteral("><IMG SRC=") + q + url + q + size + QStringLiteral("></A>");
        return;
      }
      // A click on the picture opens a small page with the full scan and a Back button. It is
      // named after the face only, such as "f.html", so each call for the same face overwrites the
      // one before.
      QString temp = TempDataFolder;
      if (!temp.endsWith(QLatin1Char('/'))) temp += QLatin1Char('/');
      const QString page = QStringLiteral("    <HTML><BODY>\r\n<INPUT TYPE='button' onClick='window.history.back();' VALUE=' < ") +
                           Translate(QStringLiteral("Back")).toHtmlEscaped() + QStringLiteral(" '><br/>\r\n<IMG SRC='") +
                           url + QStringLiteral("'>\r\n</BODY></HTML>");
      // The folder has to exist before the write below, whose failure is raised as FileError.
      CreateFolderPath(temp);
      if (!WriteTextFile(temp + letter + QStringLiteral(".html"), page))
        throw FileError(QStringLiteral("Cannot write ") + temp + letter + QStringLiteral(".html"));
      out = QStringLiteral("<A HREF=") + q + letter + QStringLiteral(".html") + q + QStringLiteral("><IMG SRC=") + q + url +
            q + size + QStringLiteral("></A>");
      return;
    }
    // Export mode: every address reaches into the site, unless the user chose
    // links to the local scans (for use on this machine only).
    QString source;
    // LinkLocal comes first, so it also holds for episodes and program-made profiles. Those two
    // skip the thumbnail branch and have their scan copied into the site instead.
    if (options.cover == SkinExportOptions::CoverSource::LinkLocal) {
      if (!QFileInfo::exists(file)) return;
      source = q + url + q;
    } else if (thumbnails && !programMade && !isEpisode) {
      // The catalogue has a thumbnail of every profile it knows (not of
      // profiles made here, nor of episodes).
      source = q + kCatalogueThumbnailBase + ExportLinkFileName(FirstChars(bare, 2)) + QLatin1Char('/') +
               ExportLinkFileName(fileName) + q;
    } else {
      // Only a regular file is copied: a pipe would stop the export in its
      // open, a device may never end.
      if (!QFileInfo(file).isFile()) return;
      source = q + CopyIntoExportFolder(file, QStringLiteral("Covers"), options.exportFolder, options.copiedCovers.get(),
                                      options.notReplaced.get()) + q;
    }
    // Without a profile link the picture links to its own address, so a click shows it in full
    // size.
    if (!linkToProfile)
      out = QStringLiteral("<A HREF=") + source + QStringLiteral("><IMG SRC=") + source + size + QStringLiteral("></A>");
    else
      out = QStringLiteral("<A HREF=") + q + ExportProfileLink(id) + q + QStringLiteral("><IMG SRC=") +
            source + size + QStringLiteral("></A>");
  });
}
