/*
 * Builds the script text that describes one profile or episode. GetTRVHeaderVars reads the tag's
 * flags, writes a constructor for each kind of object asked for, fetches the record, then fills
 * one array per list and ends with plain variables; the helpers before it turn the cast, crew and
 * award rows into elements. The values of an element must stand in the order of its constructor's
 * names, although the two are written far apart, so a change to one needs the same change to the
 * other.
 */
#include "skins/SkinTRVHeaderVars.h"

#include "core/DateText.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/AwardQuery.h"
#include "database/ChildRows.h"
#include "database/CrewMapping.h"
#include "platform/Db.h"
#include "skins/CollectionMarkup.h"
#include "skins/SkinHeaderVars.h"
#include "skins/SkinParser.h"
#include "skins/SkinPeople.h"
#include "skins/SkinScriptBlock.h"

namespace {

using B = ScriptBlock;

// Element values are script source, not plain text: strings have to pass through here, while
// false, 0 and an empty string that already carries its quotes go in as they stand.
QString q(const QString& text) { return B::quoted(text); }
QString flagText(const Recordset& rs, const char* column) { return BoolToText(FlagColumn(rs, column), true); }
QString text(const Recordset& rs, const char* column) { return rs.text(QString::fromLatin1(column)); }

// A link's address as a skin gets it: only a web address or one relative to
// the page; any other ("javascript:", "file:", a path from a root) is empty.
QString linkAddress(const QString& address) { return AllowedTextAddress(address) ? address : QString(); }

// A timestamp as a script date with the month 1 to 12; a missing one is null.
QString eventDate(const QVariant& v) {
  const QDateTime dt = DateFromValue(v);
  return dt.isValid() ? JsDate(dt, true) : QStringLiteral("null");
}

QStringList castEntries(const QString& id, bool episode) {
  QStringList out;
  for (Recordset rs = SkinCreditRows(id, episode, true); !rs.eof(); rs.moveNext()) {
    if (IsDividerRow(rs)) {
      // A divider keeps its place among the credits. Its caption goes into the sixth value,
      // creditedAs, and the name stays empty, which is how a skin's script can tell it from a
      // credit.
      out << B::element(QStringLiteral("TRV_CastEntry"),
                        {"\"\"", "\"\"", "false", "false", "false", q(text(rs, "Name")), "false", "0"});
      continue;
    }
    const SkinScriptCredit c = ScriptCreditOf(rs);
    out << B::element(QStringLiteral("TRV_CastEntry"),
                      {q(c.commonName), q(text(rs, "Role")), flagText(rs, "IsVoice"), flagText(rs, "IsUncredited"),
                       flagText(rs, "IsCreditOnly"), q(c.creditedAs), BoolToText(c.hasImage, true),
                       JsNumber(c.birthYear, QStringLiteral("0"))});
  }
  return out;
}

QStringList crewEntries(const QString& id, bool episode) {
  QStringList out;
  for (Recordset rs = SkinCreditRows(id, episode, false); !rs.eof(); rs.moveNext()) {
    if (IsDividerRow(rs)) {
      // As in the cast, the caption is the creditedAs value, here the fourth.
      out << B::element(QStringLiteral("TRV_CrewEntry"), {"\"\"", "\"\"", "\"\"", q(text(rs, "Name")), "false", "0"});
      continue;
    }
    const SkinScriptCredit c = ScriptCreditOf(rs);
    const QString role = text(rs, "Role");
    // A role that CrewCategories does not know gets the type "Other"; the role itself still
    // follows as creditSubtype.
    out << B::element(QStringLiteral("TRV_CrewEntry"),
                      {q(c.commonName), q(CrewCategories.value(role, QStringLiteral("Other"))), q(role), q(c.creditedAs),
                       BoolToText(c.hasImage, true), JsNumber(c.birthYear, QStringLiteral("0"))});
  }
  return out;
}

// The award query takes a title and a second key. A profile gives its original title, or its title
// if that is empty, and its year: with no OriginalTitle, Title "Heat" and ProdYear 1995 it asks
// for "Heat" and "1995". An episode gives the series' title and its own, each chosen the same way,
// and is looked up as a nominee.
QStringList awardEntries(const Recordset& record, bool episode) {
  QString title, second;
  bool byNominee = false;
  if (episode) {
    title = text(record, "SeriesOriginalTitle");
    if (title.isEmpty()) title = text(record, "SeriesTitle");
    second = text(record, "EpisodeOriginalTitle");
    if (second.isEmpty()) second = text(record, "EpisodeTitle");
    byNominee = true;
    if (second.isEmpty()) return {};  // an untitled episode is named by no nominee
  } else {
    title = text(record, "OriginalTitle");
    if (title.isEmpty()) title = text(record, "Title");
    second = text(record, "ProdYear");
  }
  QStringList out;
  for (Recordset rs = GetMovieAwards(title, second, byNominee); !rs.eof(); rs.moveNext())
    out << B::element(QStringLiteral("TRV_AwardEntry"),
                      {q(text(rs, "Award")), JsNumber(text(rs, "Year"), QStringLiteral("0")), q(text(rs, "Category")),
                       q(text(rs, "MovieTitle")), flagText(rs, "Won"), q(text(rs, "Nominee"))});
  return out;
}

}  // namespace

QString GetTRVHeaderVars(const QString& tagText, const QString& id, bool isEpisode, bool exportMode,
                         const SkinExportOptions& options) {
  const SkinPersonScope people;
  try {
    // The second argument holds when the tag does not name the attribute. With IncludeAwards alone
    // on by default, a bare tag gives the awards and the plain variables.
    auto include = [&](const char* name, const char* def) { return SkinFlag(tagText, name, def); };
    const bool awards = include("IncludeAwards", "True"), audio = include("IncludeAudio", "False"),
               infos = include("IncludeAdditionalInfo", "False"), links = include("IncludeLinks", "False"),
               events = include("IncludeEvents", "False"), cast = include("IncludeCast", "False"),
               crew = include("IncludeCrew", "False"), features = include("IncludeFeatures", "False");
    B b;
    // Each constructor hangs on the same flag as its array further down. Features have none,
    // because their array holds plain strings.
    if (cast)
      b.constructor(QStringLiteral("TRV_CastEntry"),
                    {"name", "role", "voice", "uncredited", "creditonly", "creditedAs", "hasImage", "birthYear"});
    if (crew)
      b.constructor(QStringLiteral("TRV_CrewEntry"),
                    {"name", "creditType", "creditSubtype", "creditedAs", "hasImage", "birthYear"});
    if (awards)
      b.constructor(QStringLiteral("TRV_AwardEntry"),
                    {"awardName", "awardYear", "awardCategory", "movieTitle", "hasWon", "nomineesEntry"});
    if (audio)
      b.constructor(QStringLiteral("TRV_AudioTrack"),
                    {"audioLanguage", "audioLanguage_Translated", "audioCompression", "audioChannels"});
    if (infos) b.constructor(QStringLiteral("TRV_AdditionalInfo"), {"infoName", "infoValue", "infoType"});
    if (links) b.constructor(QStringLiteral("TRV_Link"), {"linkName", "linkURL"});
    if (events) b.constructor(QStringLiteral("TRV_Event"), {"eventType", "eventDateTime", "eventUser", "eventComment"});

    // The left join keeps an episode whose series row is missing. The aliases are the names
    // awardEntries reads, and they keep the series' titles apart from the episode's own columns.
    Recordset record =
        isEpisode ? CurrentDb().openRecordset(
                        QStringLiteral("SELECT e.*, s.OriginalTitle AS SeriesOriginalTitle, s.Title AS SeriesTitle "
                                       "FROM Episodes e LEFT JOIN TVSeries s ON s.SeriesID = e.SeriesID "
                                       "WHERE e.EpisodeID = ?"),
                        {id})
                  : SkinRows("SELECT * FROM Profiles WHERE ProfileID = ?", {id});
    const bool noRecord = record.eof();
    // A profile needs its row for the variables at the end. An episode's row is read by
    // awardEntries alone, so with IncludeAwards="False" an episode without a row still gets its
    // other lists.
    if (noRecord && (!isEpisode || awards)) throw SkinTagError(QStringLiteral("No current record."));

    if (cast) b.array(QStringLiteral("TRV_CastEntries"), castEntries(id, isEpisode));
    if (crew) b.array(QStringLiteral("TRV_CrewEntries"), crewEntries(id, isEpisode));
    if (awards) b.array(QStringLiteral("TRV_Awards"), awardEntries(record, isEpisode));
    if (audio) {
      QStringList out;
      for (Recordset rs = SkinRows(ChildRowsSql(ChildList::Audio), {id}); !rs.eof();
           rs.moveNext())
        out << B::element(QStringLiteral("TRV_AudioTrack"),
                          {q(text(rs, "Language")), q(Translate(text(rs, "Language"))), q(text(rs, "Compression")),
                           q(text(rs, "Channels"))});
      b.array(QStringLiteral("TRV_AudioTracks"), out);
    }
    if (infos) {
      QStringList out;
      for (Recordset rs = SkinRows("SELECT * FROM AdditionalInfo WHERE ProfileID = ? ORDER BY rowid", {id}); !rs.eof();
           rs.moveNext()) {
        // A link there is the same link as in TRV_Links (types compare as the query does, without case).
        const QString type = text(rs, "InfoType");
        // Just the value is filtered. A refused address leaves the entry in place with an empty
        // value, and the type is passed on as stored, whatever its case.
        const QString value = type.compare(QLatin1String("Link"), Qt::CaseInsensitive) == 0
                                  ? linkAddress(text(rs, "InfoValue"))
                                  : text(rs, "InfoValue");
        out << B::element(QStringLiteral("TRV_AdditionalInfo"), {q(text(rs, "InfoName")), q(value), q(type)});
      }
      b.array(QStringLiteral("TRV_AdditionalInfos"), out);
    }
    if (links) {
      QStringList out;
      // The same order by rowid as for the additional infos keeps the links in the same sequence
      // in both arrays; a refused address again leaves its entry, with an empty linkURL.
      for (Recordset rs = SkinRows("SELECT * FROM AdditionalInfo WHERE ProfileID = ? AND InfoType = 'Link' ORDER BY rowid", {id});
           !rs.eof(); rs.moveNext())
        out << B::element(QStringLiteral("TRV_Link"), {q(text(rs, "InfoName")), q(linkAddress(text(rs, "InfoValue")))});
      b.array(QStringLiteral("TRV_Links"), out);
    }
    if (events) {
      QStringList out;
      // UserID settles the order of events that share a timestamp.
      for (Recordset rs = SkinRows("SELECT * FROM Events WHERE ProfileID = ? ORDER BY EventTimeStamp, UserID", {id}); !rs.eof();
           rs.moveNext())
        out << B::element(QStringLiteral("TRV_Event"),
                          {q(text(rs, "EventType")), eventDate(rs.value(QStringLiteral("EventTimeStamp"))),
                           q(text(rs, "UserID")), q(text(rs, "Comment"))});
      b.array(QStringLiteral("TRV_Events"), out);
    }
    if (features) {
      QStringList out;
      for (Recordset rs = SkinRows(ChildRowsSql(ChildList::Features, QStringLiteral("Feature")), {id}); !rs.eof();
           rs.moveNext())
        out << q(text(rs, "Feature"));
      b.array(QStringLiteral("TRV_Features"), out);
    }

    b.raw(B::crlf());
    // For an episode the record is an Episodes row, or empty, so no profile column may be read
    // from it. The variables are still written, as empty strings, and a skin's script can use them
    // without testing whether they exist.
    auto profileText = [&](const char* column) { return isEpisode ? QString() : text(record, column); };
    b.str(QStringLiteral("TRV_MediaType"), profileText("Medium"));
    b.str(QStringLiteral("TRV_OriginalSortTitle"), profileText("OriginalSortTitle"));
    b.str(QStringLiteral("TRV_CustomTitle"), profileText("CustomTitle"));
    b.str(QStringLiteral("TRV_CustomSortTitle"), profileText("CustomSortTitle"));
    b.flag(QStringLiteral("TRV_IsEpisode"), isEpisode);
    // var gets finished script text, so the fixed path brings its own quotes and the other goes
    // through q. An exported page finds the pictures relative to its own folder, a page shown in
    // the program by a file address.
    b.var(QStringLiteral("TRV_ProgramPathHeadshots"),
          exportMode ? QStringLiteral("\"../Headshots/\"") : q(PathToFileURL(HeadshotFolder)));
    b.flag(QStringLiteral("TRV_ExportedHTML"), exportMode);
    b.flag(QStringLiteral("TRV_UseOriginalTitle"), exportMode ? options.useOriginalTitle : mainWindow().UseOriginalTitle());
    b.flag(QStringLiteral("TRV_UseCustomTitle"), exportMode ? options.useCustomTitle : mainWindow().UseCustomTitle());
    b.raw(B::crlf());
    // The text leaves the builder here and nowhere else, so a failure halfway yields an empty
    // string and no partial script.
    return b.text();
  } catch (const std::exception& e) {
    TraceLog(QStringLiteral("GetTRVHeaderVars: ") + FailureDescription(e), TraceLevel::Error);
    return QString();
  }
}
