#pragma once
// The AWARDS tag: the nominations of the shown title (an episode's through
// its series, where the nominee text names the episode), one row per
// nomination with its parts, won markers and person links for the nominees.
#include <QString>

#include "skins/SkinParser.h"

class Recordset;

QString GetTRVAwards(const QString& tagText, const Recordset& record, bool isEpisode, bool exportMode,
                     const SkinExportOptions& options = SkinExportOptions());
