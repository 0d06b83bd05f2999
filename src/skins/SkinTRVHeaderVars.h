#pragma once
// The TRV_HEADER_VARS tag: the program's own script variables for the shown
// profile or episode (cast, crew, awards, audio tracks, additional infos,
// links, events, features as arrays of TRV_ objects, and nine scalars), for a
// skin to place inside a script element of its own.
#include <QString>

#include "skins/SkinParser.h"

// The block; "" after any failure (traced, nothing shown).
QString GetTRVHeaderVars(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                         const SkinExportOptions& options = SkinExportOptions());
