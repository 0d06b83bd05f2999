/*
 * Maps each skin tag name to the routine that produces its text. A routine is a plain function
 * pointer taking the tag's text and the record context, so the rows hold captureless lambdas or
 * template instances that fit those two arguments to the differing parameter lists of the helpers
 * they call. The table is built once, on first use, and the first lookup builds a hash of names
 * over it. The hash points into the table, so the table must stay unchanged from then on. Nothing
 * here tests profileOnly: the caller has to do so before it runs a routine.
 */
#include "skins/SkinDispatch.h"

#include <QHash>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "platform/Db.h"
#include "skins/CollectionMarkup.h"
#include "skins/SkinBarcode.h"
#include "skins/SkinHeaderVars.h"
#include "skins/SkinAwards.h"
#include "skins/SkinImage.h"
#include "skins/SkinPeople.h"
#include "skins/SkinRecordTags.h"
#include "skins/SkinTextTags.h"
#include "skins/SkinTRVHeaderVars.h"

namespace {

using Ctx = const SkinContext&;
using Tag = const QString&;

// Adds no escaping of its own. Rows that put a column straight into the page wrap it in HtmlText,
// or in AllowedMarkup where the column may hold HTML, and a new row has to do the same.
QString col(Ctx c, const char* name) { return ColumnText(c.record, QString::fromLatin1(name)); }

QString dispatchVersionText(int from, int count) {
  // mid() stops at the end of the list, so a version of only two parts gives an empty build text
  // instead of an error.
  return AppVersion.split(QLatin1Char('.')).mid(from, count).join(QLatin1Char('.'));
}

// A lock tag: the lock name comes from the row's first tag name.
template <const char* LockName>
QString lockTag(Tag t, Ctx c) {
  // The lock is fixed at compile time by the template argument. Each instance is a function of its
  // own with the signature of SkinTagRoutine, so a row can name it directly without a lambda.
  return GetDPLock(QString::fromLatin1(LockName), t, c.id);
}

// A crew tag of a fixed category.
template <const char* Category>
QString crewTag(Tag t, Ctx c) {
  // The fixed true sets these tags apart from the CREW row, which reads its category from the tag
  // and passes false in this place.
  return GetDPCrew(QString::fromLatin1(Category), t, c.id, true, c.isEpisode, c.exportMode, c.options);
}

// These are named arrays because a template argument of type const char* must point to an object
// with static storage and cannot be a string literal. GetDPCrew receives the text, not the
// identifier, so "Film Editing" must keep its blank.
constexpr char kArt[] = "Art", kCinematography[] = "Cinematography", kDirection[] = "Direction",
               kFilmEditing[] = "Film Editing", kMusic[] = "Music", kOther[] = "Other", kProduction[] = "Production",
               kSound[] = "Sound", kWriting[] = "Writing";

// The lock names passed to GetDPLock. They do not always follow the tag's name: LOCK_COVERIMAGES
// uses "Covers", LOCK_DISCINFO uses "Discs" and LOCK_SRP uses "SRPInfo", so a new row needs its
// lock name looked up, not derived from the tag.
constexpr char kAudioTracks[] = "AudioTracks", kCaseType[] = "CaseType", kCast[] = "Cast", kCovers[] = "Covers",
               kCrew[] = "Crew", kDiscs[] = "Discs", kEasterEggs[] = "EasterEggs", kEntire[] = "Entire",
               kFeatures[] = "Features", kGenres[] = "Genres", kOverview[] = "Overview",
               kProductionYear[] = "ProductionYear", kRating[] = "Rating", kRegions[] = "Regions",
               kReleaseDate[] = "ReleaseDate", kRunningTime[] = "RunningTime", kSRPInfo[] = "SRPInfo",
               kStudios[] = "Studios", kSubtitles[] = "Subtitles", kTitle[] = "Title",
               kVideoFormats[] = "VideoFormats";

// Each row gives its names, the profile-only flag and the routine. Names must be in upper case,
// since the lookup compares them exactly, and several names in one row are aliases of one routine.
// The lambdas must capture nothing, because only then do they convert to the function pointer a
// row stores; whatever they need has to come from the tag or the context. The order of the rows
// matters only if a name stands in two of them.
std::vector<SkinTagRow> buildTable() {
  const bool P = true;   // profile only
  const bool E = false;  // also on episode pages
  return {
      // Script variables.
      {{"HEADER_VARS"}, E, [](Tag t, Ctx c) { return GetDPHeaderVars(t, c.id, c.isEpisode, c.exportMode); }},
      {{"TRV_HEADER_VARS"}, E,
       [](Tag t, Ctx c) { return GetTRVHeaderVars(t, c.id, c.isEpisode, c.exportMode, c.options); }},
      {{"BARCODE"}, P, [](Tag t, Ctx c) { return GetBarcode(t, col(c, "UPC"), c.exportMode); }},
      // Titles.
      {{"TITLE"}, E, [](Tag t, Ctx c) { return GetDPTitle(t, c); }},
      {{"ORIGINAL_TITLE"}, E,
       [](Tag t, Ctx c) {
         // For an episode the Description column is not read and an empty text goes in its place,
         // while both titles are still taken from the record.
         return GetDPOriginalTitle(t, col(c, "Title"), col(c, "OriginalTitle"),
                                   c.isEpisode ? QString() : col(c, "Description"), c.isEpisode, c.exportMode);
       }},
      {{"CUSTOM_TITLE"}, E,
       [](Tag t, Ctx c) {
         // An episode gets its plain escaped title and the tag's attributes are not looked at. As
         // this case ends here, the call below passes a fixed false just before exportMode, where
         // ORIGINAL_TITLE passes isEpisode.
         if (c.isEpisode) return HtmlText(col(c, "Title"));
         return GetTRVCustomTitle(t, col(c, "Title"), col(c, "CustomTitle"), col(c, "OriginalTitle"),
                                  col(c, "Description"), false, c.exportMode);
       }},
      {{"ORIGINAL_SORTTITLE"}, E,
       [](Tag t, Ctx c) {
         // The row is open to episode pages, so the routine itself gives the empty text for an
         // episode before it reads either sort title.
         if (c.isEpisode) return QString();
         return GetTRVOriginalSortTitle(t, col(c, "SortTitle"), col(c, "OriginalSortTitle"), false, c.exportMode);
       }},
      // Cover.
      {{"IMAGE"}, E,
       [](Tag t, Ctx c) { return GetDPImage(t, c.id, c.exportMode, false, c.options, c.isEpisode); }},
      // People.
      {{"CAST", "ACTORS"}, E, [](Tag t, Ctx c) { return GetDPCast(t, c.id, c.isEpisode, c.exportMode, c.options); }},
      {{"CREW"}, E,
       [](Tag t, Ctx c) {
         // The category comes from the tag, so a single row serves them all. Without a Category
         // attribute the empty default is handed on to GetDPCrew.
         return GetDPCrew(GetTagAttribute(t, QStringLiteral("Category"), QString()), t, c.id, false, c.isEpisode,
                          c.exportMode, c.options);
       }},
      {{"CREW_ART", "CREDITS_ART"}, E, crewTag<kArt>},
      {{"CREW_CINEMATOGRAPHY", "CREDITS_CINEMATOGRAPHY"}, E, crewTag<kCinematography>},
      {{"CREW_DIRECTION", "CREDITS_DIRECTION", "DIRECTORS"}, E, crewTag<kDirection>},
      {{"CREW_FILMEDITING", "CREDITS_FILMEDITING"}, E, crewTag<kFilmEditing>},
      {{"CREW_MUSIC", "CREDITS_MUSIC"}, E, crewTag<kMusic>},
      {{"CREW_OTHER", "CREDITS_OTHER"}, E, crewTag<kOther>},
      {{"CREW_PRODUCTION", "CREDITS_PRODUCTION"}, E, crewTag<kProduction>},
      {{"CREW_SOUND", "CREDITS_SOUND"}, E, crewTag<kSound>},
      {{"CREW_WRITING", "CREDITS_WRITING"}, E, crewTag<kWriting>},
      {{"HEADSHOT_DISPLAY"}, E,
       [](Tag t, Ctx c) {
         // The person is described by the tag alone and no column of the record is read. A tag
         // that gives only CreditName is treated as if it had Width "80" and BirthYear "0"; the
         // year passes through SkinBirthYear, while the width goes on as text.
         return GetHeadshotImageTag(GetTagAttribute(t, QStringLiteral("CreditName"), QString()),
                                    GetTagAttribute(t, QStringLiteral("Width"), QStringLiteral("80")),
                                    SkinBirthYear(GetTagAttribute(t, QStringLiteral("BirthYear"), QStringLiteral("0"))),
                                    c.exportMode, c.options);
       }},
      {{"AWARDS"}, E, [](Tag t, Ctx c) { return GetTRVAwards(t, c.record, c.isEpisode, c.exportMode, c.options); }},
      // Related records.
      {{"BOXSETCONTENTS"}, E,
       [](Tag t, Ctx c) { return GetDPBoxsetContent(t, c.id, c.isEpisode, c.exportMode, c.options); }},
      {{"PARENT"}, E, [](Tag t, Ctx c) { return GetTRVParent(t, c.id, c.isEpisode, c.exportMode, c.options); }},
      {{"EPISODES"}, E, [](Tag t, Ctx c) { return GetTRVEpisodes(t, c.id, c.isEpisode, c.exportMode, c.options); }},
      // Viewing and loans.
      {{"LAST_WATCHED_BY"}, E, [](Tag, Ctx c) { return GetDPLastWatched(c.id, true, c.exportMode); }},
      {{"LAST_WATCHED_ON"}, E, [](Tag, Ctx c) { return GetDPLastWatched(c.id, false, c.exportMode); }},
      {{"LOANEDTO"}, E, [](Tag t, Ctx c) { return GetDPLoanedTo(t, c.id, c.isEpisode); }},
      {{"LOANDUE"}, E, [](Tag t, Ctx c) { return GetDPLoanedDue(t, c.id, c.isEpisode, c.exportMode); }},
      {{"EVENTS"}, E, [](Tag t, Ctx c) { return GetTRVEvents(t, c.id, c.exportMode); }},
      // Discs and review.
      {{"DISCS"}, P, [](Tag t, Ctx c) { return GetDPDiscs(t, c.id, false, c.exportMode); }},
      {{"REVIEW"}, E, [](Tag t, Ctx c) { return GetDPReview(t, c.id, c.exportMode); }},
      // Lists.
      {{"FEATURES"}, E, [](Tag t, Ctx c) { return GetDPList(QStringLiteral("Features"), t, c.id); }},
      {{"GENRES"}, E, [](Tag t, Ctx c) { return GetDPList(QStringLiteral("Genres"), t, c.id); }},
      {{"SUBTITLES"}, E, [](Tag t, Ctx c) { return GetDPList(QStringLiteral("Subtitles"), t, c.id); }},
      {{"TAGS"}, E, [](Tag t, Ctx c) { return GetDPTags(c.id, t); }},
      {{"DISTRIBUTOR", "MEDIA_PUBLISHER"}, E, [](Tag, Ctx c) { return GetDPMediaCompany(c.id); }},
      {{"STUDIOS"}, E, [](Tag t, Ctx c) { return GetDPStudios(t, c.id, false); }},
      {{"MEDIA_COMPANIES"}, E, [](Tag t, Ctx c) { return GetDPStudios(t, c.id, true); }},
      // Fields.
      {{"RATING"}, E, [](Tag t, Ctx c) { return GetDPRating(t, c); }},
      {{"UPC"}, E, [](Tag t, Ctx c) { return GetDPUPC(t, c); }},
      {{"RUNTIME"}, E, [](Tag t, Ctx c) { return GetDPRuntime(t, col(c, "Runtime"), c.exportMode); }},
      {{"RELDATE"}, E,
       [](Tag t, Ctx c) { return GetDPReleaseDate(t, c.record.value(QStringLiteral("Released")), c.exportMode); }},
      {{"REGION"}, P,
       [](Tag t, Ctx c) { return GetDPRegions(t, col(c, "ProfileID"), true, col(c, "Medium"), c.exportMode); }},
      {{"REGIONS"}, P,
       [](Tag t, Ctx c) { return GetDPRegions(t, col(c, "ProfileID"), false, col(c, "Medium"), c.exportMode); }},
      {{"SRP"}, P, [](Tag, Ctx c) { return GetDPSRP(c.id, c.exportMode); }},
      {{"OWNERSHIP", "STATUS"}, E,
       [](Tag t, Ctx c) {
         // An episode shows the word "TV", passed through TranslateIfSet with the tag, and ColType
         // is not read for it.
         if (c.isEpisode) return HtmlText(TranslateIfSet(t, QStringLiteral("TV")));
         return GetDPOwnership(t, col(c, "ColType"));
       }},
      {{"PURCHDATE"}, P, [](Tag t, Ctx c) { return GetDPPurchaseDate(t, col(c, "ProfileID"), false); }},
      {{"PURCHPLACE"}, P, [](Tag t, Ctx c) { return GetDPPurchasePlace(t, col(c, "ProfileID"), false); }},
      {{"PURCHPRICE"}, P, [](Tag, Ctx c) { return GetDPPurchasePrice(col(c, "ProfileID"), false); }},
      {{"SIDES"}, E, [](Tag t, Ctx c) { return GetDPSidesLayers(t, c.id, false, c.isEpisode, c.exportMode); }},
      {{"LAYERS"}, E, [](Tag t, Ctx c) { return GetDPSidesLayers(t, c.id, true, c.isEpisode, c.exportMode); }},
      // Locks.
      {{"LOCK_AUDIOTRACKS"}, E, lockTag<kAudioTracks>},
      {{"LOCK_CASETYPE"}, E, lockTag<kCaseType>},
      {{"LOCK_CAST"}, E, lockTag<kCast>},
      {{"LOCK_COVERIMAGES"}, E, lockTag<kCovers>},
      {{"LOCK_CREW"}, E, lockTag<kCrew>},
      {{"LOCK_DISCINFO"}, P, lockTag<kDiscs>},
      {{"LOCK_EASTEREGGS"}, E, lockTag<kEasterEggs>},
      {{"LOCK_ENTIRE"}, E, lockTag<kEntire>},
      {{"LOCK_FEATURES"}, E, lockTag<kFeatures>},
      {{"LOCK_GENRES"}, E, lockTag<kGenres>},
      {{"LOCK_OVERVIEW"}, E, lockTag<kOverview>},
      {{"LOCK_PRODUCTIONYEAR"}, E, lockTag<kProductionYear>},
      {{"LOCK_RATING"}, E, lockTag<kRating>},
      {{"LOCK_REGIONS"}, P, lockTag<kRegions>},
      {{"LOCK_RELEASEDATE"}, P, lockTag<kReleaseDate>},
      {{"LOCK_RUNNINGTIME"}, E, lockTag<kRunningTime>},
      {{"LOCK_SRP"}, E, lockTag<kSRPInfo>},
      {{"LOCK_STUDIOS"}, E, lockTag<kStudios>},
      {{"LOCK_SUBTITLES"}, E, lockTag<kSubtitles>},
      {{"LOCK_TITLE"}, E, lockTag<kTitle>},
      {{"LOCK_VIDEOFORMATS"}, E, lockTag<kVideoFormats>},
      // Formats.
      {{"16X9"}, E, [](Tag t, Ctx c) { return GetDP16x9(t, c.id); }},
      {{"VIDSTANDARD"}, E, [](Tag, Ctx c) { return GetDPVidStandard(c.id); }},
      {{"VIDFORMATS"}, E, [](Tag t, Ctx c) { return GetDPVidFormats(t, c.id, c.exportMode); }},
      {{"AUDIOTRACKS"}, E, [](Tag t, Ctx c) { return GetDPAudioFormats(t, c.id, c.exportMode); }},
      // Notes.
      {{"NOTES"}, E, [](Tag, Ctx c) { return SkinNotesPaths(LineBreaksAsHtml(AllowedMarkup(col(c, "Notes"))), c); }},
      // Other tags.
      {{"ADDITIONAL_INFO"}, E, [](Tag t, Ctx c) { return GetTRVAdditionalInfo(t, c.id); }},
      {{"PROGRAM_LANGUAGE"}, E, [](Tag, Ctx) { return GetProgramLanguage(); }},
      {{"CREW_CATEGORIES"}, E, [](Tag t, Ctx) { return GetTRVCrewCategories(t); }},
      // Columns of the record.
      {{"COLLNUM"}, P, [](Tag, Ctx c) { return HtmlText(col(c, "ColNo")); }},
      {{"CASETYPE"}, P, [](Tag t, Ctx c) { return HtmlText(TranslateIfSet(t, col(c, "CaseType"))); }},
      {{"LOCALITY"}, P, [](Tag t, Ctx c) { return HtmlText(TranslateIfSet(t, col(c, "Locality"))); }},
      {{"COUNTRY_OF_ORIGIN", "COUNTRY_ORIGIN"}, P,
       [](Tag t, Ctx c) { return HtmlText(TranslateIfSet(t, col(c, "CountryOfOrigin"))); }},
      {{"SORTTITLE"}, P, [](Tag, Ctx c) { return HtmlText(col(c, "SortTitle")); }},
      {{"PRODYEAR"}, P, [](Tag, Ctx c) { return HtmlText(col(c, "ProdYear")); }},
      {{"MEDIA_TYPE", "MEDIUM"}, P, [](Tag, Ctx c) { return HtmlText(col(c, "Medium")); }},
      // Overview, notes and easter eggs hold HTML of their own.
      {{"EASTEREGGS"}, P, [](Tag, Ctx c) { return LineBreaksAsHtml(AllowedMarkup(col(c, "EasterEggs"))); }},
      {{"OVERVIEW"}, E, [](Tag, Ctx c) { return LineBreaksAsHtml(AllowedMarkup(col(c, "Overview"))); }},
      // Program and database facts.
      {{"PROGRAM_VERSION"}, E, [](Tag, Ctx) { return dispatchVersionText(0, 2); }},
      {{"PROGRAM_BUILD"}, E, [](Tag, Ctx) { return dispatchVersionText(2, 1); }},
      {{"PROGRAM_LOCATION"}, E, [](Tag, Ctx c) { return SkinProgramLocation(c); }},
      {{"COVER_PATH"}, E, [](Tag, Ctx c) { return SkinCoverPath(c); }},
      {{"HEADSHOT_PATH"}, E, [](Tag, Ctx c) { return SkinHeadshotPath(c); }},
      {{"DB_NAME"}, E, [](Tag, Ctx) { return HtmlText(DatabaseName); }},
      {{"DB_OWNER"}, E, [](Tag, Ctx) { return HtmlText(ReadDbInfo(QStringLiteral("Owner"), QString())); }},
      {{"DB_SCHEMA"}, E, [](Tag, Ctx) { return HtmlText(ReadDbInfo(QStringLiteral("Schema"), QString())); }},
      {{"SKIN_NAME"}, E, [](Tag, Ctx) { return HtmlText(ActiveSkinName); }},
      {{"TRANSLATION"}, E,
       [](Tag t, Ctx) { return HtmlText(Translate(GetTagAttribute(t, QStringLiteral("Original"), QString()))); }},
  };
}

}  // namespace

// The local static is built on the first call, which C++ guarantees happens once even when threads
// race for it. The reference, and the address of each row, stay valid until the program's static
// objects are destroyed.
const std::vector<SkinTagRow>& SkinDispatchTable() {
  static const std::vector<SkinTagRow> table = buildTable();
  return table;
}

// The name has to be in upper case already: "TITLE" finds its row, "title" gives nullptr. A caller
// must test for nullptr before using the row; the pointer belongs to the table and is not to be
// deleted.
const SkinTagRow* FindSkinTagRow(const QString& name) {
  // Filled once by the lambda, which goes through SkinDispatchTable, so the table is complete
  // before the address of any row is taken.
  static const QHash<QString, const SkinTagRow*> index = [] {
    QHash<QString, const SkinTagRow*> h;
    // The row must be taken by reference, as the address of a loop copy would dangle once the loop
    // moves on. A row with the names "CAST" and "ACTORS" gives two keys with the same pointer.
    for (const SkinTagRow& row : SkinDispatchTable())
      for (const QString& n : row.names) h.insert(n, &row);
    // insert() replaces an existing key, so if a name stood in two rows the later row would win
    // without notice.
    return h;
  }();
  return index.value(name, nullptr);
}
