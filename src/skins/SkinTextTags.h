#pragma once
// Skin tags whose values are plain text: titles, lists of a profile's small
// tables, single fields, video and audio formats, additional infos, the
// program language, crew categories, and the values the dispatcher computes
// from the record and the program itself.
#include <QLocale>
#include <QString>
#include <QVariant>

#include "skins/SkinParser.h"

// ---- titles ----
QString GetDPTitle(const QString& tag, const SkinContext& ctx);
QString GetDPOriginalTitle(const QString& tag, const QString& title, const QString& originalTitle,
                           const QString& description, bool isEpisode, bool exportMode);
QString GetTRVOriginalSortTitle(const QString& tag, const QString& sortTitle, const QString& originalSortTitle,
                                bool isEpisode, bool exportMode);
QString GetTRVCustomTitle(const QString& tag, const QString& title, const QString& customTitle,
                          const QString& originalTitle, const QString& description, bool isEpisode, bool exportMode);

// ---- lists ----
// table: "Features", "Genres" or "Subtitles".
QString GetDPList(const QString& table, const QString& tag, const QString& id);
QString GetDPTags(const QString& id, const QString& tag);
QString GetDPStudios(const QString& tag, const QString& id, bool mediaCompanies);
QString GetDPMediaCompany(const QString& id);

// ---- fields ----
QString GetDPRating(const QString& tag, const SkinContext& ctx);
QString GetDPUPC(const QString& tag, const SkinContext& ctx);
QString GetDPRuntime(const QString& tag, const QString& runtime, bool exportMode);
// released: the stored date value (null or the no-date give the Blank text).
QString GetDPReleaseDate(const QString& tag, const QVariant& released, bool exportMode);
QString GetDPRegions(const QString& tag, const QString& profileId, bool singleRegion, const QString& medium,
                     bool exportMode);
QString GetDPSRP(const QString& profileId, bool exportMode);
QString GetDPOwnership(const QString& tag, const QString& colType);
QString GetDPLock(const QString& lockName, const QString& tag, const QString& id);
QString GetDPPurchaseDate(const QString& tag, const QString& profileId, bool isEpisode);
QString GetDPPurchasePlace(const QString& tag, const QString& profileId, bool isEpisode);
QString GetDPPurchasePrice(const QString& profileId, bool isEpisode);
QString GetDPSidesLayers(const QString& tag, const QString& id, bool layers, bool isEpisode, bool exportMode);

// ---- formats ----
QString GetDP16x9(const QString& tag, const QString& id);
QString GetDPVidStandard(const QString& id);
QString GetDPVidFormats(const QString& tag, const QString& id, bool exportMode);
QString GetDPAudioFormats(const QString& tag, const QString& id, bool exportMode);

// ---- other ----
QString GetTRVAdditionalInfo(const QString& tag, const QString& id);
// The word for the user's language (QLocale::system()).
QString GetProgramLanguage();
QString ProgramLanguageFor(QLocale::Language language);
QString GetTRVCrewCategories(const QString& tag);

