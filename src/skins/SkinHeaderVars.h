#pragma once
// The HEADER_VARS tag: the JavaScript variables of DVD Profiler's layouts
// ("DP_...") for the shown profile or episode, so that skins written for
// those layouts run unchanged.
#include <QDateTime>
#include <QString>

// The block of statements for the tag (attributes Comments, IncludeCast,
// IncludeCrew, IncludeRest). Any failure gives "" and is reported through the
// skins' failure sink with the title "HEADER_VARS" (exportMode only decides
// how it is reported; the block is the same in both modes).
QString GetDPHeaderVars(const QString& tagText, const QString& id, bool isEpisode, bool exportMode = false);

// ---- pieces shared with the TRV header variables ----

// A JavaScript string literal of the header variables (ScriptBlock::quoted).
QString JsString(const QString& text);
// "new Date(y,m,d)" with the month 1 to 12 (as skins expect it), with the
// time as well when withTime; an invalid date gives new Date(1899,12,30).
QString JsDate(const QDateTime& date, bool withTime = false);
// A number text for a script: digits with "." (the locale's separator read
// too); fallback when the text is no number.
QString JsNumber(const QString& text, const QString& fallback);
