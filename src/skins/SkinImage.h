#pragma once
// The IMAGE tag: a cover scan of the profile wrapped in a link. In the web
// pane the link opens a small page with the full-size cover (f.html, b.html
// or s.html in the temporary folder); in the HTML export the image links to
// itself. Box-set and parent lists use it with links to the other profile.
#include <QString>

#include "skins/SkinParser.h"

// The outside catalogue's thumbnail folder (its path ends "/mpimages/").
inline const QString kCatalogueThumbnailBase = QStringLiteral("https://www.invelos.com/mpimages/");

QString GetDPImage(const QString& tagText, const QString& id, bool exportMode, bool linkToProfile,
                   const SkinExportOptions& options = SkinExportOptions());
