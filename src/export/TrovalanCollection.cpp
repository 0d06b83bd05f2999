/*
 * Writes profiles as Trovalan XML, either all in one TRVCollection document or each in a file of
 * its own. Both ways end in ExportSingleTrovalanCollection, which creates a ProfileWriter for the
 * current row; that writes the record fields and then one element after another for the child
 * tables. Tables of leaf descriptions map columns to element names, and the helpers list() and
 * record() turn query results into elements. Episodes are nested in their profile and reuse part
 * of the same methods, with the episode ID as the key. An open database is needed throughout.
 */
#include "export/TrovalanCollection.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamWriter>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "database/AwardQuery.h"
#include "database/ChildRows.h"
#include "database/TitleRules.h"
#include "export/ExportRun.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

void noDatabase() {
  ExportMessage(QStringLiteral("No open database!"));
}


// One leaf element of a record or list.
struct Leaf {
  // The element name in the file and the column it is read from differ in places, such as
  // "CollectionNumber" from ColNo, so a column can be renamed without changing the format. With
  // optional false the element is written even when there is no value.
  const char* element;
  const char* column;
  bool optional;
};

// The record fields of a profile, in file order.
constexpr Leaf kProfileFields[] = {
    {"ProfileID", "ProfileID", false},
    {"Medium", "Medium", true},
    {"Title", "Title", true},
    {"SortTitle", "SortTitle", true},
    {"OriginalTitle", "OriginalTitle", true},
    {"OriginalSortTitle", "OriginalSortTitle", true},
    {"CustomTitle", "CustomTitle", true},
    {"CustomSortTitle", "CustomSortTitle", true},
    {"Description", "Description", true},
    {"CollectionNumber", "ColNo", true},
    {"CollectionType", "ColType", true},
    {"UPC", "UPC", true},
    {"ProfileTimestamp", "ProfileTimeStamp", true},
    {"RatingSystem", "RatingSystem", true},
    {"Rating", "Rating", true},
    {"RatingDetails", "RatingDetails", true},
    {"ProductionYear", "ProdYear", true},
    {"ReleaseDate", "Released", true},
    {"RunningTime", "Runtime", true},
    {"CaseType", "CaseType", true},
    {"Overview", "Overview", true},
    {"Notes", "Notes", true},
    {"EasterEggs", "EasterEggs", true},
    {"LastEdited", "LastEdited", true},
    {"WishListPriority", "WishListPriority", true},
    {"DataSource", "DataSource", true},
    {"Locality", "Locality", true},
    {"CountryOfOrigin", "CountryOfOrigin", true},
    {"CountAs", "CountAs", true},
    {"MD5", "MD5", true},
};

// The number and the two layer flags of a disc are always written; the details of both sides only
// as optional elements.
constexpr Leaf kDiscFields[] = {
    {"DiscNumber", "DiscNo", false},          {"Description", "Description", true},
    {"DiscIDSideA", "DiscIDSideA", true},     {"LabelSideA", "LabelSideA", true},
    {"DescriptionSideB", "DescriptionSideB", true}, {"DiscIDSideB", "DiscIDSideB", true},
    {"LabelSideB", "LabelSideB", true},       {"DualSided", "DualSided", false},
    {"DualLayered", "DualLayered", false},    {"DualLayeredSideB", "DualLayeredSideB", true},
    {"Flipper", "Flipper", true},             {"Location", "Location", true},
    {"Slot", "Slot", true},
};

// The four picture flags are always written, so a reader can tell "no" from "unknown".
// "Anamorphic" comes from the column F16X9.
constexpr Leaf kVideoFields[] = {
    {"AspectRatio", "AspectRatio", true}, {"VideoStandard", "VideoStandard", true},
    {"LetterBox", "LetterBox", false},    {"PanAndScan", "PanAndScan", false},
    {"FullFrame", "FullFrame", false},    {"Anamorphic", "F16X9", false},
};

// These columns are the names and aliases that kEpisodesSql selects, so both must change together.
// The two link IDs are not listed here, because episodes() writes them first.
constexpr Leaf kEpisodeFields[] = {
    {"SeriesTitle", "SeriesTitle", true},
    {"SeriesSortTitle", "SeriesSortTitle", true},
    {"SeriesOriginalTitle", "SeriesOriginalTitle", true},
    {"SeriesOriginalSortTitle", "SeriesOriginalSortTitle", true},
    {"Season", "Season", true},
    {"EpisodeNumber", "EpisodeNo", true},
    {"Title", "EpisodeTitle", true},
    {"OriginalTitle", "EpisodeOriginalTitle", true},
    {"Overview", "Overview", true},
    {"Notes", "Notes", true},
    {"Runtime", "Runtime", true},
    {"Rating", "Rating", true},
    {"RatingSystem", "RatingSystem", true},
    {"RatingDetails", "RatingDetails", true},
    {"Airdate", "Airdate", true},
};

// The inner joins leave out a link whose episode or series row is missing. The aliases are needed
// since the series columns Title, SortTitle and OriginalTitle would not say whose title they are,
// and the leaf table reads by column name. The sorting puts the episodes of one series together,
// by season and then number.
const QString kEpisodesSql = QStringLiteral(
    "SELECT p.EpisodeID AS LinkEpisodeID, s.SeriesID AS LinkSeriesID, s.Title AS SeriesTitle,"
    " s.SortTitle AS SeriesSortTitle, s.OriginalTitle AS SeriesOriginalTitle,"
    " s.OriginalSortTitle AS SeriesOriginalSortTitle, e.Season, e.EpisodeNo, e.EpisodeTitle,"
    " e.EpisodeOriginalTitle, e.Overview, e.Notes, e.Runtime, e.Rating, e.RatingSystem, e.RatingDetails, e.Airdate"
    " FROM Profile2Episodes p INNER JOIN Episodes e ON p.EpisodeID = e.EpisodeID"
    " INNER JOIN TVSeries s ON s.SeriesID = e.SeriesID"
    " WHERE p.ProfileID = ? ORDER BY s.SortTitle, s.Title, e.Season, e.EpisodeNo");

// Writes one "Profile" element; every query binds the profile or episode key.
class ProfileWriter {
 public:
  // Keeps references only: the XML writer and the database must outlive this object.
  ProfileWriter(QXmlStreamWriter& w, Database& db) : w_(w), db_(db) {}

  // The order of the calls is the order of the elements in the file. Each helper closes the
  // elements it opens, so the end element below closes "Profile". A DbError thrown on the way
  // leaves elements open, and the document is then not fit to be completed.
  void write(const Recordset& profile) {
    const QString key = profile.text(QStringLiteral("ProfileID"));
    w_.writeStartElement(QStringLiteral("Profile"));
    leaves(profile, kProfileFields);
    profileTables(profile, key);
    perRecordLists(key);
    metaInfos(key);
    profileCast(key);
    credits(ChildRowsSql(ChildList::Crew), key,
            QStringLiteral("Crew"), QStringLiteral("CrewMember"),
            {{"Name", "Name", true}, {"Role", "Role", true}, {"BirthYear", "BirthYear", true},
             {"IsUncredited", "IsUncredited", true}});
    // Takes the profile row instead of the key, because awards are found by title and year.
    awards(profile);
    episodes(key);
    w_.writeEndElement();
    // Logged once per profile with the number of values, rather than once per value. The count
    // covers the episodes too, as they are written through the same object.
    if (stripped_ > 0)
      TraceLog(QStringLiteral("ExportSingleTrovalanCollection: %1 values of %2 held characters that XML cannot carry;"
                              " they were left out")
                   .arg(stripped_)
                   .arg(key),
               1);
  }

 private:
  void leaf(const Recordset& rs, const Leaf& l) {
    WriteXmlField(w_, QLatin1String(l.element), rs, QLatin1String(l.column), l.optional, &stripped_);
  }
  // Taking the array by reference lets the compiler supply its length, so a field added to one of
  // the tables above is written without further changes.
  template <size_t N>
  void leaves(const Recordset& rs, const Leaf (&list)[N]) {
    for (const Leaf& l : list) leaf(rs, l);
  }
  // For short lists given in braces at the call. The list lives only until the call returns, so it
  // must not be kept.
  void leaves(const Recordset& rs, std::initializer_list<Leaf> list) {
    for (const Leaf& l : list) leaf(rs, l);
  }
  void text(const QString& element, const QString& value, bool optional) {
    WriteXmlText(w_, element, value, optional, &stripped_);
  }

  // A list element with one row element per row (none when rowElement is
  // empty), written only when the query has rows.
  template <class F>
  void list(const QString& sql, const QString& key, const QString& listElement, const QString& rowElement,
            F&& children) {
    // The key is the single bound parameter, so the SQL passed in must hold exactly one
    // placeholder.
    Recordset rs = db_.openRecordset(sql, {key});
    // Tested before the start element is written; otherwise a profile without rows would get an
    // empty list element.
    if (rs.eof()) return;
    w_.writeStartElement(listElement);
    for (; !rs.eof(); rs.moveNext()) {
      if (!rowElement.isEmpty()) w_.writeStartElement(rowElement);
      // The callback writes the current row and must not move the recordset. It may run queries of
      // its own, as episodes() does, while this recordset is still open.
      children(rs);
      if (!rowElement.isEmpty()) w_.writeEndElement();
    }
    w_.writeEndElement();
  }
  // A record element written from the first row, when there is one.
  template <class F>
  void record(const QString& sql, const QString& key, const QString& element, F&& children) {
    // Further rows for the same key are ignored. The callback gets the recordset on its first row.
    Recordset rs = db_.openRecordset(sql, {key});
    if (rs.eof()) return;
    w_.writeStartElement(element);
    children(rs);
    w_.writeEndElement();
  }

  // A currency's symbol and name; written empty when the row is missing.
  void currency(const Recordset& rs) {
    // The ID is written from the row itself, so it is kept even when the Currencies table no
    // longer knows it.
    leaf(rs, {"CurrencyID", "CurrencyID", false});
    const QVariant id = rs.value(QStringLiteral("CurrencyID"));
    QString symbol, name;
    // Without an ID there is nothing to look up; symbol and name then stay empty but are still
    // written, so the three elements always appear together.
    if (!id.isNull()) {
      Recordset c = db_.openRecordset(QStringLiteral("SELECT * FROM Currencies WHERE CurrencyID = ?"), {id});
      if (!c.eof()) {
        symbol = FixEuroSign(c.text(QStringLiteral("CurrencySymbol")));
        name = c.text(QStringLiteral("CurrencyName"));
      }
    }
    text(QStringLiteral("CurrencySymbol"), symbol, false);
    text(QStringLiteral("CurrencyName"), name, false);
  }

  void profileTables(const Recordset& profile, const QString& key) {
    list(ChildRowsSql(ChildList::BoxSetContents), key, QStringLiteral("BoxSet"), QString(),
         [&](const Recordset& rs) { leaf(rs, {"ChildID", "ChildID", false}); });
    list(ChildRowsSql(ChildList::Discs), key, QStringLiteral("Discs"),
         QStringLiteral("Disc"), [&](const Recordset& rs) { leaves(rs, kDiscFields); });
    // Blu-ray discs have regions by letter, other media by number, so the medium decides how the
    // stored number is written.
    const bool bluRay = profile.text(QStringLiteral("Medium")) == QLatin1String("Blu-ray Disc");
    list(ChildRowsSql(ChildList::Regions), key, QStringLiteral("Regions"), QString(),
         [&](const Recordset& rs) {
           const qlonglong region = rs.integer(QStringLiteral("Region"));
           if (!bluRay) {
             SAXWriteElement(w_, QStringLiteral("Region"), QString::number(region), DaoType::dbInteger, false);
           } else if (region >= 1 && region <= 3) {
             // Stored 1, 2 and 3 become A, B and C: for 2 the sum is 'A' + 2 - 1, which is 'B'.
             // Another number on a Blu-ray disc writes no Region element, though the "Regions"
             // element around it is there already.
             SAXWriteElement(w_, QStringLiteral("Region"), QString(QChar(u'A' + int(region) - 1)),
                             DaoType::dbInteger, false);
           }
         });
    itemLists(key);
    record(QStringLiteral("SELECT * FROM SRPInfo WHERE ProfileID = ?"), key, QStringLiteral("SRPInfo"),
           [&](const Recordset& rs) {
             leaf(rs, {"SRPValue", "SRPValue", true});
             currency(rs);
           });
    record(QStringLiteral("SELECT * FROM PurchaseInfo WHERE ProfileID = ?"), key, QStringLiteral("PurchaseInfo"),
           [&](const Recordset& rs) {
             leaf(rs, {"Price", "Price", true});
             currency(rs);
             leaf(rs, {"PurchaseDate", "PurchaseDate", true});
             // The element is opened without a test, so a purchase record has a "PurchasePlace"
             // even when no place is stored.
             w_.writeStartElement(QStringLiteral("PurchasePlace"));
             leaf(rs, {"RetailerName", "PurchasePlace", true});
             const QString place = rs.text(QStringLiteral("PurchasePlace"));
             QString type, website;
             // The retailer is found by its name, since that is what the purchase row stores. A
             // place that is not among the retailers keeps its name and gets no type or website.
             if (!place.isEmpty()) {
               Recordset r = db_.openRecordset(QStringLiteral("SELECT * FROM Retailers WHERE Name = ?"), {place});
               if (!r.eof()) {
                 type = r.text(QStringLiteral("Type"));
                 website = r.text(QStringLiteral("Website"));
               }
             }
             text(QStringLiteral("RetailerType"), type, true);
             text(QStringLiteral("RetailerWebsite"), website, true);
             w_.writeEndElement();
           });
    record(QStringLiteral("SELECT * FROM LoanInfo WHERE ProfileID = ?"), key, QStringLiteral("LoanInfo"),
           [&](const Recordset& rs) {
             leaf(rs, {"User", "UserID", false});
             leaf(rs, {"LoanedDue", "LoanedDue", false});
           });
  }

  // Locks to review: the tables a profile and an episode share. The profile's
  // review marks are optional, an episode's always written.
  void itemLists(const QString& key, bool episode = false) {
    list(QStringLiteral("SELECT * FROM Locks WHERE ProfileID = ?"), key, QStringLiteral("Locks"), QString(),
         [&](const Recordset& rs) { leaf(rs, {"LockName", "LockName", false}); });
    record(QStringLiteral("SELECT * FROM VideoFormat WHERE ProfileID = ?"), key, QStringLiteral("VideoFormat"),
           [&](const Recordset& rs) { leaves(rs, kVideoFields); });
    list(ChildRowsSql(ChildList::Features), key, QStringLiteral("Features"), QString(),
         [&](const Recordset& rs) { leaf(rs, {"Feature", "Feature", false}); });
    list(ChildRowsSql(ChildList::Studios), key, QStringLiteral("Studios"),
         QStringLiteral("Studio"),
         [&](const Recordset& rs) { leaves(rs, {{"Name", "Studio", false}, {"Type", "Type", true}}); });
    list(ChildRowsSql(ChildList::Genres), key, QStringLiteral("Genres"), QString(),
         [&](const Recordset& rs) { leaf(rs, {"Genre", "Genre", false}); });
    list(ChildRowsSql(ChildList::Subtitles), key, QStringLiteral("Subtitles"), QString(),
         [&](const Recordset& rs) { leaf(rs, {"Subtitle", "Subtitle", false}); });
    list(ChildRowsSql(ChildList::Audio), key,
         QStringLiteral("AudioFormats"), QStringLiteral("AudioFormat"), [&](const Recordset& rs) {
           // The track number is the stored position, not a count made here. A missing language is
           // written as an empty element for a profile but is optional for an episode.
           leaves(rs, {{"TrackNumber", "OrderPos", false},
                       {"Language", "Language", episode},
                       {"Compression", "Compression", true},
                       {"Channels", "Channels", true}});
         });
    record(QStringLiteral("SELECT * FROM Reviews WHERE ProfileID = ?"), key, QStringLiteral("Review"),
           [&](const Recordset& rs) {
             leaves(rs, {{"Film", "Film", !episode},
                         {"Video", "Video", !episode},
                         {"Audio", "Audio", !episode},
                         {"Extras", "Extras", !episode}});
           });
  }

  // Tags, events and additional infos: profiles and episodes alike.
  void perRecordLists(const QString& key) {
    list(ChildRowsSql(ChildList::Tags), key, QStringLiteral("Tags"), QStringLiteral("Tag"),
         [&](const Recordset& rs) {
           leaves(rs, {{"TagName", "TagName", false}, {"FullyQualifiedName", "FullyQualifiedName", false}});
         });
    list(ChildRowsSql(ChildList::Events), key,
         QStringLiteral("Events"), QStringLiteral("Event"), [&](const Recordset& rs) {
           leaves(rs, {{"User", "UserID", false},
                       {"EventType", "EventType", false},
                       {"TimeStamp", "EventTimeStamp", false},
                       {"Comment", "Comment", true}});
         });
    list(QStringLiteral("SELECT * FROM AdditionalInfo WHERE ProfileID = ?"), key, QStringLiteral("AdditionalInfos"),
         QStringLiteral("Info"), [&](const Recordset& rs) {
           leaves(rs, {{"InfoName", "InfoName", false}, {"InfoValue", "InfoValue", false},
                       {"InfoType", "InfoType", true}});
         });
  }

  // Kept apart from perRecordLists() because only profiles get these; episodes() does not call it.
  void metaInfos(const QString& key) {
    list(QStringLiteral("SELECT * FROM MetaInfo WHERE ProfileID = ?"), key, QStringLiteral("MetaInfos"),
         QStringLiteral("Info"),
         [&](const Recordset& rs) { leaves(rs, {{"InfoName", "InfoName", false}, {"InfoValue", "InfoValue", false}}); });
  }

  // The profile's cast: a member whose role repeats the caption of the group
  // it stands in has no "Role".
  void profileCast(const QString& key) {
    // Lives outside the callback, since the caption has to last from its divider row to the member
    // rows after it. This relies on the query returning the cast in its stored order.
    QString group;
    list(ChildRowsSql(ChildList::Cast), key,
         QStringLiteral("Cast"), QStringLiteral("CastMember"), [&](const Recordset& rs) {
           leaf(rs, {"Name", "Name", true});
           const QString role = rs.text(QStringLiteral("Role"));
           // Tested before the general "[Div" prefix, which would match it as well and clear the
           // caption. After a divider named "Guards", a member with the role "Guards" gets no
           // "Role" element, while one with the role "Captain" keeps it.
           if (role == QLatin1String("[DivGroup]")) {
             group = rs.text(QStringLiteral("Name"));
             text(QStringLiteral("Role"), role, true);
           } else if (role.startsWith(QLatin1String("[Div"))) {
             // Any other divider ends the group, so a later member whose role happens to equal the
             // old caption is written with its role again.
             group.clear();
             text(QStringLiteral("Role"), role, true);
           } else if (role != group) {
             text(QStringLiteral("Role"), role, true);
           }
           leaves(rs, {{"BirthYear", "BirthYear", true},
                       {"IsUncredited", "IsUncredited", true},
                       {"IsVoice", "IsVoice", true},
                       {"IsCreditOnly", "IsCreditOnly", true}});
         });
  }

  // The callback refers to the fields, which belong to the caller's expression. That holds because
  // list() runs the callback before it returns; it must not be stored for later.
  void credits(const QString& sql, const QString& key, const QString& listElement, const QString& rowElement,
               std::initializer_list<Leaf> fields) {
    list(sql, key, listElement, rowElement, [&](const Recordset& rs) { leaves(rs, fields); });
  }

  void awards(const Recordset& profile) {
    // The title is formed with the same arguments as in the StoreIt export, so both exports find
    // the same awards for a profile.
    const QString title = FormatProfileTitle(profile, true, false, false);
    const QString year = profile.text(QStringLiteral("ProdYear"));
    // The rows come from a function instead of an SQL text, so list() cannot be used; the empty
    // test and the nesting are repeated by hand.
    Recordset rs = GetMovieAwards(db_, title, year, false);
    if (rs.eof()) return;
    w_.writeStartElement(QStringLiteral("Awards"));
    for (; !rs.eof(); rs.moveNext()) {
      w_.writeStartElement(QStringLiteral("Award"));
      leaves(rs, {{"AwardName", "Award", false},
                  {"Year", "Year", false},
                  {"Category", "Category", true},
                  {"HasWon", "Won", true},
                  {"Nominee", "Nominee", true}});
      w_.writeEndElement();
    }
    w_.writeEndElement();
  }

  void episodes(const QString& key) {
    // An episode linked to several profiles is written in full under each of them.
    list(kEpisodesSql, key, QStringLiteral("Episodes"), QStringLiteral("Episode"), [&](const Recordset& rs) {
      leaf(rs, {"EpisodeID", "LinkEpisodeID", false});
      leaf(rs, {"SeriesID", "LinkSeriesID", false});
      leaves(rs, kEpisodeFields);
      // Read from the link column, as the calls below need the episode's own ID and not the key of
      // the profile.
      const QString episode = rs.text(QStringLiteral("LinkEpisodeID"));
      // These calls come before list() closes the "Episode" element, so the lists land inside
      // their episode.
      itemLists(episode, true);
      perRecordLists(episode);
      // An episode's cast goes through credits(), without the caption rule of profileCast(): the
      // role is written even when it repeats a divider's name.
      credits(ChildRowsSql(ChildList::EpisodeCast),
              episode, QStringLiteral("Cast"), QStringLiteral("CastMember"),
              {{"Name", "Name", true},
               {"Role", "Role", true},
               {"BirthYear", "BirthYear", true},
               {"IsUncredited", "IsUncredited", true},
               {"IsVoice", "IsVoice", true},
               {"IsRegular", "IsRegular", true},
               {"IsCreditOnly", "IsCreditOnly", true}});
      credits(ChildRowsSql(ChildList::EpisodeCrew),
              episode, QStringLiteral("Crew"), QStringLiteral("CrewMember"),
              {{"Name", "Name", true},
               {"Role", "Role", true},
               {"BirthYear", "BirthYear", true},
               {"IsUncredited", "IsUncredited", true},
               {"IsRegular", "IsRegular", true}});
    });
  }

  QXmlStreamWriter& w_;
  Database& db_;
  // Counts the values that lost characters, for the log line at the end of write(). It starts at
  // zero for each profile because a new writer is made for each.
  int stripped_ = 0;
};

QString exportCaption() { return Translate(QStringLiteral("Exporting Trovalan Collection...")); }

int profileCount() {
  return CurrentDatabase->scalar(QStringLiteral("SELECT Count(*) AS [Count] FROM Profiles"), {}, 0).toInt();
}


}  // namespace

// Writes the row the recordset stands on and does not move it. Without a database it throws
// instead of showing a message, so a caller has to be ready for DbError, which the queries can
// throw as well. The writer must be at a place where a "Profile" element may begin.
void ExportSingleTrovalanCollection(QXmlStreamWriter& writer, const Recordset& profiles, bool showDetail) {
  TraceLog(QStringLiteral("ExportSingleTrovalanCollection(RSExport, ") + BoolToText(showDetail) + QLatin1Char(')'), 2);
  if (!CurrentDatabase) throw DbError(QStringLiteral("No open database!"));
  if (showDetail) progress().AddInfo(profiles.text(QStringLiteral("Title")), QString());
  // The temporary object gives each profile a fresh count of stripped values.
  ProfileWriter(writer, *CurrentDatabase).write(profiles);
}

// Puts the current row into a document of its own and adds no "TRVCollection" element or version
// around it. False means that opening or committing failed, with the reason in error if the caller
// passed one; on success error is left untouched. A DbError is not caught here and reaches the
// caller.
bool ExportSingleTrovalanCollectionFile(const Recordset& profiles, const QString& file, bool showDetail,
                                        QString* error, bool syncNow) {
  TraceLog(QStringLiteral("ExportSingleTrovalanCollectionFile(RSExport, ") + file + QStringLiteral(", ") +
               BoolToText(showDetail) + QLatin1Char(')'),
           2);
  XmlDocumentFile doc(file, true, syncNow ? XmlDocumentFile::Sync::Now : XmlDocumentFile::Sync::Deferred);
  bool ok = doc.open();
  if (ok) {
    // Runs only after a successful open, and the commit only after the whole profile is written,
    // so an exception in between skips the commit.
    ExportSingleTrovalanCollection(doc.writer(), profiles, showDetail);
    ok = doc.commit();
  }
  // One place serves both failures, as the document keeps the text of its own error.
  if (!ok && error) *error = doc.error();
  return ok;
}

bool ExportTrovalanCollection(const QString& file) {
  TraceLog(QStringLiteral("ExportTrovalanCollection(") + file + QLatin1Char(')'), 2);
  if (!CurrentDatabase) {
    noDatabase();
    return false;
  }
  // The job only describes the export: texts, queries and two callbacks. RunXmlCollectionExport
  // does the work and its result is returned unchanged.
  XmlCollectionExport job;
  job.operation = QStringLiteral("ExportTrovalanCollection");
  job.file = file;
  job.caption = exportCaption();
  // The blanks at both ends keep the text clear of the comment marks. The export time is in the
  // short format of the system and so is meant for reading; the version is also given as an
  // element in the prologue.
  job.comments = {QStringLiteral(" Trovalan Version ") + AppVersion + QStringLiteral(" Collection Export "),
                  QStringLiteral(" Exported: ") +
                      QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                      QLatin1Char(' ')};
  job.root = QStringLiteral("TRVCollection");
  job.prologue = [](QXmlStreamWriter& w) { w.writeTextElement(QStringLiteral("Version"), AppVersion); };
  // Both queries must cover the same profiles, or the total would not fit the rows written.
  job.countSql = QStringLiteral("SELECT Count(*) AS [Count] FROM Profiles");
  job.rowsSql = QStringLiteral("SELECT * FROM Profiles");
  job.writeRow = [](QXmlStreamWriter& w, const Recordset& rs) { ExportSingleTrovalanCollection(w, rs, true); };
  return RunXmlCollectionExport(job);
}

// True only when each profile got its file. A skipped profile lets the loop go on but turns the
// result to false; a failed file or a stop ends the loop at once, and the files written until then
// stay in the folder.
bool ExportTrovalanCollectionFiles(const QString& folder) {
  TraceLog(QStringLiteral("ExportTrovalanCollectionFiles(") + folder + QLatin1Char(')'), 2);
  if (!CurrentDatabase) {
    noDatabase();
    return false;
  }
  ExportRun run(exportCaption());
  run.setTotal(profileCount());
  const QFileInfo dir(folder);
  // Tested once before the loop, so an unusable folder gives one message about the folder instead
  // of an error naming the first profile's file.
  if (!dir.isDir() || !dir.isWritable()) {
    ReportExportFailure(QStringLiteral("ExportTrovalanCollectionFiles"), folder,
                        Translate(QStringLiteral("The folder does not exist or cannot be written.")));
    return false;
  }
  QString base = folder;
  // The file name is appended directly: "out" becomes "out/", and "out/" is left as it is.
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  bool complete = true;
  for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT * FROM Profiles")); !rs.eof();
       rs.moveNext()) {
    const QString id = rs.text(QStringLiteral("ProfileID"));
    // An ID need not be usable as a file name; without a value the profile is skipped, logged and
    // shown in the progress list.
    const std::optional<QString> name = ProfileFileBaseName(id);
    if (!name) {
      TraceLog(QStringLiteral("ExportTrovalanCollectionFiles: the profile ID '") + id +
                   QStringLiteral("' makes no file name; skipped"),
               1);
      progress().AddInfo(Translate(QStringLiteral("Skipped (no file name):")) + QLatin1Char(' ') + id, QString());
      complete = false;
    } else {
      QString error;
      const QString path = base + *name + QStringLiteral(".xml");
      // Writes the row the loop stands on; the loop alone moves the recordset.
      if (!ExportSingleTrovalanCollectionFile(rs, path, true, &error)) {
        ReportExportFailure(QStringLiteral("ExportTrovalanCollectionFiles"), path, error);
        return false;
      }
    }
    // Reached for skipped profiles too, so that the count of finished items can arrive at the
    // total. A stop is noticed between files, never in the middle of one.
    if (run.itemDone()) {
      ReportStoppedFilesExport(run, QStringLiteral("ExportTrovalanCollectionFiles"), folder, run.done(), run.total(),
                               Translate(QStringLiteral("profiles")));
      return false;
    }
  }
  run.finish();
  return complete;
}
