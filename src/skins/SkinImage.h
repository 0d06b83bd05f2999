#pragma once
// The IMAGE tag: a cover scan of the profile (or episode) wrapped in a link.
// In the web pane the link opens a small page with the full-size cover
// (f.html, b.html or s.html in the temporary folder); in the HTML export the
// image links to itself. Box-set and parent lists use it with links to the
// other profile. In the HTML export the image is the site's own copy
// ("../Covers/", copied there by CopyIntoExportFolder) or the catalogue's
// thumbnail of a profile it knows; only with the option to link the local
// scans does the page name the cover's local file.
#include <QString>

#include "skins/SkinParser.h"

// The outside catalogue's thumbnail folder (its path ends "/mpimages/").
inline const QString kCatalogueThumbnailBase = QStringLiteral("https://www.invelos.com/mpimages/");

QString GetDPImage(const QString& tagText, const QString& id, bool exportMode, bool linkToProfile,
                   const SkinExportOptions& options = SkinExportOptions(), bool isEpisode = false);
