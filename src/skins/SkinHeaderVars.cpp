/*
 * Builds a run of JavaScript statements that describe one profile or episode to a skin's scripts.
 * GetDPHeaderVars reads the tag's switches, writes the constructors, then hands one ScriptBlock to
 * the section builders, which append to it in turn, so the statements stand in call order. The
 * builders fetch child rows by ID, and some also read the Profiles or Episodes row that
 * GetDPHeaderVars opened. The Js helpers turn values into script literals and give a fallback for
 * missing ones, so that the script stays valid. An exception in a section discards the whole
 * block.
 */
#include "skins/SkinHeaderVars.h"

#include <algorithm>

#include <QRegularExpression>
#include <QStringList>

#include "core/DateText.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/Name.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/ChildRows.h"
#include "database/CrewMapping.h"
#include "database/RecordOps.h"
#include "platform/Db.h"
#include "shell/FolderPicker.h"
#include "skins/SkinFiles.h"
#include "skins/SkinParser.h"
#include "skins/SkinPeople.h"
#include "skins/SkinScriptBlock.h"

QString JsString(const QString& text) { return ScriptBlock::quoted(text); }

// The month goes out as QDate counts it, so 15 March 2004 gives new Date(2004,3,15). Changing the
// count here would shift the dates of all sections that skins read.
QString JsDate(const QDateTime& date, bool withTime) {
  if (!date.isValid()) return QStringLiteral("new Date(1899,12,30)");
  const QDate d = date.date();
  // The bracket stays open here so that the time can join the same argument list; the last line
  // closes it.
  QString out = QStringLiteral("new Date(%1,%2,%3").arg(d.year()).arg(d.month()).arg(d.day());
  if (withTime) {
    const QTime t = date.time();
    out += QStringLiteral(",%1,%2,%3").arg(t.hour()).arg(t.minute()).arg(t.second());
  }
  return out + QLatin1Char(')');
}

// The result goes into the script without quotes, so it has to be a number literal. Parsing and
// printing again drops blanks and leading zeros: " 007 " becomes 7. The fallback is returned as
// given, so callers must pass valid script text such as "0".
QString JsNumber(const QString& text, const QString& fallback) {
  QString t = text.trimmed();
  if (!DecimalSeparator.isEmpty() && DecimalSeparator != QLatin1String(".")) t.replace(DecimalSeparator, QStringLiteral("."));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return fallback;
  return QString::number(v, 'g', 15);
}

namespace {

using Block = ScriptBlock;

Recordset query(const QString& sql, const DbParams& params) { return CurrentDb().openRecordset(sql, params); }

// Part i of the dotted version: for "3.10.2", i = 1 gives "10", and i = 3, past the end, gives
// "0". A part that is not a whole number also becomes "0", since toInt returns 0 on failure.
QString headerVersionNumber(int i) {
  const QStringList parts = AppVersion.split(QLatin1Char('.'));
  return i < parts.size() ? QString::number(parts.at(i).toInt()) : QStringLiteral("0");
}

// The empty price: "$0.00" with the locale's decimal separator.
QString emptyPrice() {
  QString p = QStringLiteral("$0.00");
  // An unset separator must keep the point; replacing it with an empty text would give "$000".
  p.replace(QLatin1Char('.'), DecimalSeparator.isEmpty() ? QStringLiteral(".") : DecimalSeparator);
  return p;
}

// The currency symbol of a price row followed by its value; a currency that
// is missing gives an empty symbol.
QString price(const Recordset& row, const QString& valueColumn) {
  // The currency is looked up from the row's own CurrencyID, so the row must stand on a record of
  // a table with that column. SRPInfo and PurchaseInfo rows are both priced this way.
  const QString symbol = FixEuroSign(
      CurrentDb().scalar(QStringLiteral("SELECT CurrencySymbol FROM Currencies WHERE CurrencyID = ?"),
                              {row.text(QStringLiteral("CurrencyID"))}, QString())
          .toString());
  const QVariant v = row.value(valueColumn);
  // A null amount gives the symbol alone, which keeps "no amount" apart from a price of 0. The
  // case of no row at all is the callers' to handle, with emptyPrice.
  return symbol + (v.isNull() ? QString() : NumberText(v.toDouble()));
}

// Reads the recordset to its end and gives one quoted literal per row. fillTo is a minimum and not
// a limit: with 5, two rows give two texts and three empty ones, while seven rows give seven. A
// skin that reads a fixed index below fillTo then finds a text and not undefined. Zero adds
// nothing.
QStringList column(Recordset rs, const QString& name, int fillTo, bool translate) {
  QStringList out;
  for (; !rs.eof(); rs.moveNext()) out << JsString(translate ? Translate(rs.text(name)) : rs.text(name));
  while (out.size() < fillTo) out << QStringLiteral("\"\"");
  return out;
}

// Script variable on the left, lock name as stored in the Locks table on the right. The two can
// differ, as with DP_LockScans and "Covers", so neither can be derived from the other. lists()
// writes the flags in this order.
const std::pair<const char*, const char*> kLocks[] = {
    {"DP_LockEntire", "Entire"},
    {"DP_LockAudioTracks", "AudioTracks"},
    {"DP_LockBoxSetContents", "BoxSet"},
    {"DP_LockCaseType", "CaseType"},
    {"DP_LockCast", "Cast"},
    {"DP_LockCrew", "Crew"},
    {"DP_LockDiscInformation", "Discs"},
    {"DP_LockEasterEggs", "EasterEggs"},
    {"DP_LockFeatures", "Features"},
    {"DP_LockGenres", "Genres"},
    {"DP_LockOverview", "Overview"},
    {"DP_LockProductionYear", "ProductionYear"},
    {"DP_LockRating", "Rating"},
    {"DP_LockRegions", "Regions"},
    {"DP_LockReleaseDate", "ReleaseDate"},
    {"DP_LockRunTime", "RunningTime"},
    {"DP_LockScans", "Covers"},
    {"DP_LockSRP", "SRPInfo"},
    {"DP_LockSubtitles", "Subtitles"},
    {"DP_LockStudios", "Studios"},
    {"DP_LockTitle", "Title"},
    {"DP_LockVideoFormats", "VideoFormats"},
    {"DP_LockMediaType", "Medium"},
};

// A credit: the common name's parts, the credited name when it differs,
// the image flag and the birth year.
struct Credit {
  Name name;
  QString creditedAs;
  bool hasImage = false;
  QString birthYear;
};

// SetFullName splits the common name into the first, middle and last names that the script entries
// carry separately. Callers test for a divider first, because a divider's Name is a caption and
// not a person.
Credit creditOf(const Recordset& rs) {
  const SkinScriptCredit sc = ScriptCreditOf(rs);
  Credit c;
  c.name.SetFullName(sc.commonName);
  c.creditedAs = sc.creditedAs;
  c.hasImage = sc.hasImage;
  c.birthYear = sc.birthYear;
  return c;
}

bool isDivider(const Recordset& rs) { return IsDividerRow(rs); }
Recordset credits(const QString& id, bool isEpisode, bool cast) { return SkinCreditRows(id, isEpisode, cast); }

// Exported pages are published: they name no folder of this machine (which
// would also change them whenever a folder does, the temporary one at every
// start), so their folder variables are empty.
void systemInformation(Block& b, bool exportMode) {
  b.comment(QStringLiteral("System Information"));
  b.var(QStringLiteral("DP_ProgramVersionMajor"), headerVersionNumber(0));
  b.var(QStringLiteral("DP_ProgramVersionMinor"), headerVersionNumber(1));
  // The two texts are joined, not added: version 3.10 gives 310 and version 4.0 gives 40.
  b.var(QStringLiteral("DP_ProgramVersionRelease"), headerVersionNumber(0) + headerVersionNumber(1));
  b.var(QStringLiteral("DP_ProgramVersionBuild"), headerVersionNumber(2));
  b.flag(QStringLiteral("DP_ProgramVersionIsBeta"), false);
  b.str(QStringLiteral("DP_ProgramLayoutName"), ActiveSkinName);
  const QString dbPath = CurrentDatabase ? CurrentDatabase->path() : QString();
  // Without a slash lastIndexOf gives -1, so the name starts at 0 and the whole text is kept.
  // "/data/movies.mdb" ends up as "movies"; with no open database path and name are both empty.
  QString dbName = dbPath.mid(dbPath.lastIndexOf(QLatin1Char('/')) + 1);
  dbName.remove(QStringLiteral(".mdb"));
  // Wraps the folder paths only; the names of the database and the skin are written in both modes.
  const auto local = [exportMode](const QString& path) { return exportMode ? QString() : path; };
  b.str(QStringLiteral("DP_ProgramDatabaseName"), dbName);
  b.str(QStringLiteral("DP_ProgramPathDatabase"), local(dbPath));
  b.str(QStringLiteral("DP_ProgramPathImages"), local(CoverFolder));
  b.str(QStringLiteral("DP_ProgramPathThumbnails"), local(CoverFolder + QStringLiteral("Thumbnails")));
  b.str(QStringLiteral("DP_ProgramPathLayouts"), local(SkinsFolder()));
  b.str(QStringLiteral("DP_ProgramPathTemp"), local(WithTrailingSlash(TempDataFolder)));
  b.str(QStringLiteral("DP_ProgramPathProgram"), local(WithTrailingSlash(ProgramFolder)));
  b.line(QStringLiteral("var DP_IsComparing = false;"));
}

// For an episode (ep) the variables that only profiles fill are still declared, as empty texts,
// false or 0, so a script can read them without a check. Titles and the date come from other
// columns there, such as Airdate in place of Released. Queries need id in its stored form; bareId,
// without "Key_", serves the UPC and the cover names.
void generalInformation(Block& b, const Recordset& rec, const QString& id, const QString& bareId, bool ep,
                        bool exportMode) {
  auto text = [&](const char* c) { return rec.text(QString::fromLatin1(c)); };
  b.comment(QStringLiteral("General Information"));
  b.str(QStringLiteral("DP_UPC"), bareId);
  b.str(QStringLiteral("DP_Locality"), ep ? QString() : text("Locality"));
  // Regions.
  QStringList regions;
  for (Recordset rs = OpenChildRows(CurrentDb(), ChildList::Regions, id);
       !rs.eof(); rs.moveNext())
    regions << rs.text(QStringLiteral("Region"));
  QString regionBD;
  // Index 0 is unused, so that r is both the region number and the index. The array starts all
  // false, and stays so for episodes and for the Blu-ray case.
  bool numbered[7] = {};
  if (!regions.isEmpty() && !ep) {
    // Only a medium that is exactly "Blu-ray Disc" gets a letter; a combined one such as "Blu-ray
    // Disc/DVD" gets the numbered flags. The first match wins, so stored regions 1 and 3 give "A".
    if (text("Medium") == QLatin1String("Blu-ray Disc")) {
      if (regions.contains(QStringLiteral("1"))) regionBD = QStringLiteral("A");
      else if (regions.contains(QStringLiteral("2"))) regionBD = QStringLiteral("B");
      else if (regions.contains(QStringLiteral("3"))) regionBD = QStringLiteral("C");
    } else {
      for (int r = 1; r <= 6; ++r) numbered[r] = regions.contains(QString::number(r));
    }
  }
  // No stored region counts as all regions. An episode reports all regions whatever rows were
  // found.
  b.flag(QStringLiteral("DP_RegionAll"), regions.isEmpty() || ep);
  for (int r = 1; r <= 6; ++r) b.flag(QStringLiteral("DP_Region") + QString::number(r), numbered[r]);
  b.str(QStringLiteral("DP_RegionBD"), regionBD);
  // The covers' files as the IMAGE tag names them: the ID made a file name, so
  // no part of it names another folder. An exported page finds them in the
  // site's "Covers" folder, by an address with the name percent-encoded.
  const auto cover = [&](const char* face) {
    const QString file = CleanFileName(bareId) + QLatin1String(face);
    return exportMode ? QStringLiteral("../Covers/") + ExportLinkFileName(file) : CoverFolder + file;
  };
  b.str(QStringLiteral("DP_ImageFileFront"), cover("f.jpg"));
  b.str(QStringLiteral("DP_ImageFileBack"), cover("b.jpg"));
  b.str(QStringLiteral("DP_Title"), text(ep ? "EpisodeTitle" : "Title"));
  b.str(QStringLiteral("DP_RatingSystem"), text("RatingSystem"));
  b.str(QStringLiteral("DP_Rating"), text("Rating"));
  b.var(QStringLiteral("DP_RatingAge"), JsNumber(GetMetaInfo(id, QStringLiteral("RatingAge"), QStringLiteral("0")), QStringLiteral("0")));
  b.str(QStringLiteral("DP_RatingDetails"), text("RatingDetails"));
  b.str(QStringLiteral("DP_OriginalTitle"), text(ep ? "EpisodeOriginalTitle" : "OriginalTitle"));
  b.str(QStringLiteral("DP_Edition"), ep ? QString() : text("Description"));
  // Media types: the parts of the medium; the last unknown part is the custom type.
  const QStringList media = ep || text("Medium").isEmpty() ? QStringList() : text("Medium").split(QLatin1Char('/'));
  // Stays empty when each part is a known medium. An episode or an empty medium has no parts, so
  // the three media flags below are false as well.
  QString custom;
  for (const QString& m : media)
    if (m != QLatin1String("DVD") && m != QLatin1String("HD DVD") && m != QLatin1String("Blu-ray Disc")) custom = m;
  b.flag(QStringLiteral("DP_MediaTypeDVD"), ArrayContains(media, QStringLiteral("DVD")));
  b.flag(QStringLiteral("DP_MediaTypeHDDVD"), ArrayContains(media, QStringLiteral("HD DVD")));
  b.flag(QStringLiteral("DP_MediaTypeBluRay"), ArrayContains(media, QStringLiteral("Blu-ray Disc")));
  b.str(QStringLiteral("DP_CustomMediaType"), custom);
  b.var(QStringLiteral("DP_ProductionYear"), ep ? QStringLiteral("0") : JsNumber(text("ProdYear"), QStringLiteral("0")));
  b.str(QStringLiteral("DP_CountryOfOrigin"), ep ? QString() : text("CountryOfOrigin"));
  b.var(QStringLiteral("DP_RunTime"), JsNumber(text("Runtime"), QStringLiteral("0")));
  QString caseType = ep ? QString() : text("CaseType");
  // The flag is taken before the text is cut. "Keep Case, Slip Cover" gives the case type "Keep
  // Case" and a true flag. Only the form with the leading comma is removed, so "Slip Cover" alone
  // stays as the case type, also with a true flag. The translation below starts from the shortened
  // text.
  const bool slipCover = caseType.contains(QLatin1String("Slip Cover"));
  if (slipCover) caseType.remove(QStringLiteral(", Slip Cover"));
  b.str(QStringLiteral("DP_CaseType"), caseType);
  b.flag(QStringLiteral("DP_CaseSlipCover"), slipCover);
  b.str(QStringLiteral("DP_CaseType_Translated"), Translate(caseType));
  // Lower case comes first, so that a stored "Automatic" matches and becomes "auto". Other
  // settings pass through in lower case. An unset front banner counts as "auto", an unset back
  // banner as "off".
  auto banner = [&](const char* name, const char* def) {
    QString v = GetMetaInfo(id, QString::fromLatin1(name), QString::fromLatin1(def)).toLower();
    return v == QLatin1String("automatic") ? QStringLiteral("auto") : v;
  };
  b.str(QStringLiteral("DP_Front_Banner_Setting"), banner("MediaBannerFront", "auto"));
  b.str(QStringLiteral("DP_Back_Banner_Setting"), banner("MediaBannerBack", "off"));
  b.var(QStringLiteral("DP_ReleaseDate"), JsDate(DateFromValue(rec.value(ep ? QStringLiteral("Airdate") : QStringLiteral("Released")))));
  // Stays in place for an episode, whose price is not looked up, and for a profile without an
  // SRPInfo row.
  QString srp = emptyPrice();
  if (!ep) {
    Recordset rs = query(QStringLiteral("SELECT * FROM SRPInfo WHERE ProfileID = ?"), {id});
    if (!rs.eof()) srp = price(rs, QStringLiteral("SRPValue"));
  }
  b.str(QStringLiteral("DP_SRP"), srp);
}

// "1.85", "1,85" under a decimal comma, and "1.85:1" give 1.85; else 1.
QString aspectRatio(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("1");
  QString t = text.trimmed();
  // Takes only ratios to 1, with blanks allowed around the colon. "16:9" does not match and is no
  // number either, so it ends as 1.
  static const QRegularExpression ratio(QStringLiteral("^([0-9]+(?:[.,][0-9]+)?)\\s*:\\s*1$"));
  const auto m = ratio.match(t);
  // The comma is replaced here whatever the locale, so "2,35:1" gives 2.35 even under a decimal
  // point. A plain "2,35" is left to JsNumber, which needs the comma to be the set separator.
  if (m.hasMatch()) t = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.'));
  return JsNumber(t, QStringLiteral("1"));
}

void formats(Block& b, const QString& id) {
  b.comment(QStringLiteral("Formats"));
  Recordset rs = query(QStringLiteral("SELECT * FROM VideoFormat WHERE ProfileID = ?"), {id});
  // Guards each column read below, as without a record there is nothing to read. A missing row
  // reports NTSC, an aspect ratio of 1 and no picture format; a row with a standard other than
  // NTSC or PAL reports neither.
  const bool row = !rs.eof();
  const QString standard = row ? rs.text(QStringLiteral("VideoStandard")) : QString();
  b.flag(QStringLiteral("DP_VideoStandardNTSC"), row ? standard == QLatin1String("NTSC") : true);
  b.flag(QStringLiteral("DP_VideoStandardPAL"), row && standard == QLatin1String("PAL"));
  b.flag(QStringLiteral("DP_VideoFormatWidescreen"), row && FlagColumn(rs, QStringLiteral("LetterBox")));
  b.flag(QStringLiteral("DP_VideoFormatPanScan"), row && FlagColumn(rs, QStringLiteral("PanAndScan")));
  b.flag(QStringLiteral("DP_VideoFormatFullFrame"), row && FlagColumn(rs, QStringLiteral("FullFrame")));
  b.flag(QStringLiteral("DP_VideoFormatAnamorphic"), row && FlagColumn(rs, QStringLiteral("F16X9")));
  b.var(QStringLiteral("DP_AspectRatio"), aspectRatio(row ? rs.text(QStringLiteral("AspectRatio")) : QString()));
}

void features(Block& b, const Recordset& rec, const QString& id, bool ep) {
  b.comment(QStringLiteral("Features"));
  QStringList list;
  for (Recordset rs = OpenChildRows(CurrentDb(), ChildList::Features, id);
       !rs.eof(); rs.moveNext())
    list << rs.text(QStringLiteral("Feature"));
  // Sorted once, at the first call, and kept for later calls; a copy is sorted, so other users of
  // ProfilerFeatures() keep their order. headerOrder decides only where a line stands, while the
  // flag's value depends on the stored name being in the list.
  static const std::vector<ProfilerFeature> inHeaderOrder = [] {
    std::vector<ProfilerFeature> flags = ProfilerFeatures();
    std::sort(flags.begin(), flags.end(),
              [](const ProfilerFeature& a, const ProfilerFeature& b) { return a.headerOrder < b.headerOrder; });
    return flags;
  }();
  for (const ProfilerFeature& f : inHeaderOrder)
    b.flag(QString::fromLatin1(f.headerVar), list.contains(QString::fromLatin1(f.stored)));
  b.str(QStringLiteral("DP_FeatureOther"), GetOtherFeatures(list, true));
  b.str(QStringLiteral("DP_Overview"), rec.text(QStringLiteral("Overview")));
  b.str(QStringLiteral("DP_EasterEggs"), ep ? QString() : rec.text(QStringLiteral("EasterEggs")));
}

QString wishPriority(const QString& stored) {
  static const char* const names[] = {"Vague interest", "Like to Have It", "Want It", "Really Want", "Need It"};
  bool ok = false;
  const int n = stored.toInt(&ok);
  // The comparison with the printed number lets only the plain digit through: "3" gives "Want It",
  // while "03", "+3" and "6" come back unchanged, as does a priority stored as words. The range
  // test also keeps n - 1 inside the array.
  if (ok && n >= 1 && n <= 5 && stored == QString::number(n)) return QString::fromLatin1(names[n - 1]);
  return stored;
}

void personalInformation(Block& b, const Recordset& rec, const QString& id, bool ep) {
  b.comment(QStringLiteral("Personal Information"));
  const QString colType = ep ? QString() : rec.text(QStringLiteral("ColType"));
  const bool owned = !ep && colType == QLatin1String("Owned");
  const bool ordered = !ep && colType == QLatin1String("Ordered");
  const bool wish = !ep && colType == QLatin1String("WishList");
  // Any other collection type counts as custom, an empty one included. The test of ep in each flag
  // makes all four false for an episode.
  const bool custom = !ep && !owned && !ordered && !wish;
  b.flag(QStringLiteral("DP_CollectionTypeOwned"), owned);
  b.flag(QStringLiteral("DP_CollectionTypeOrdered"), ordered);
  b.flag(QStringLiteral("DP_CollectionTypeWishList"), wish);
  b.flag(QStringLiteral("DP_CollectionTypeCustom"), custom);
  // Declared only for a custom type. Otherwise the script has no such variable, so a skin has to
  // test DP_CollectionTypeCustom before it reads the name.
  if (custom) b.str(QStringLiteral("DP_CustomCollectionTypeName"), colType);
  b.str(QStringLiteral("DP_CollectionNumber"), rec.text(ep ? QStringLiteral("EpisodeNo") : QStringLiteral("ColNo")));
  b.str(QStringLiteral("DP_SortTitle"), ep ? QString() : rec.text(QStringLiteral("SortTitle")));
  // The digit becomes its English name before Translate sees it, so both variables describe the
  // same priority.
  const QString wishText = ep ? QString() : wishPriority(rec.text(QStringLiteral("WishListPriority")));
  b.str(QStringLiteral("DP_WishPriority"), wishText);
  b.str(QStringLiteral("DP_WishPriority_Translated"), Translate(wishText));
  {
    Recordset rs = query(QStringLiteral("SELECT * FROM PurchaseInfo WHERE ProfileID = ?"), {id});
    // Both branches must declare the same three variables, or a script would fail on profiles
    // without a purchase row.
    if (!rs.eof()) {
      b.var(QStringLiteral("DP_PurchaseDate"), JsDate(DateFromValue(rs.value(QStringLiteral("PurchaseDate")))));
      b.str(QStringLiteral("DP_PurchasePlace"), rs.text(QStringLiteral("PurchasePlace")));
      b.str(QStringLiteral("DP_PurchasePrice"), price(rs, QStringLiteral("Price")));
    } else {
      b.var(QStringLiteral("DP_PurchaseDate"), JsDate(QDateTime()));
      b.str(QStringLiteral("DP_PurchasePlace"), QString());
      b.str(QStringLiteral("DP_PurchasePrice"), emptyPrice());
    }
  }
  // The one date here written with its time. An episode gets the empty date, which has no time
  // part because JsDate returns early for it.
  b.var(QStringLiteral("DP_LastEdited"),
        ep ? JsDate(QDateTime()) : JsDate(DateFromValue(rec.value(QStringLiteral("LastEdited"))), true));
  {
    // Newest first, so the first row is the latest viewing and the others need not be read.
    Recordset rs = query(QStringLiteral("SELECT EventTimeStamp FROM Events WHERE ProfileID = ? AND EventType = 'Watched' "
                                        "ORDER BY EventTimeStamp DESC"),
                         {id});
    b.var(QStringLiteral("DP_LastWatched"), JsDate(rs.eof() ? QDateTime() : DateFromValue(rs.value(0))));
  }
  {
    Recordset rs = query(QStringLiteral("SELECT UserID, LoanedDue FROM LoanInfo WHERE ProfileID = ?"), {id});
    if (!rs.eof()) {
      b.str(QStringLiteral("DP_LoanedTo"), rs.text(QStringLiteral("UserID")));
      b.var(QStringLiteral("DP_LoanDue"), JsDate(DateFromValue(rs.value(QStringLiteral("LoanedDue")))));
    } else {
      b.str(QStringLiteral("DP_LoanedTo"), QString());
      // This literal has month 11, unlike the empty date of JsDate with month 12, which stands for
      // another day in JavaScript. A loan row without a due date takes the JsDate form, so the two
      // cases give different values.
      b.line(QStringLiteral("var DP_LoanDue = new Date(1899,11,30);"));
    }
  }
}

void lists(Block& b, const Recordset& rec, const QString& id) {
  b.comment(QStringLiteral("Review"));
  {
    Recordset rs = query(QStringLiteral("SELECT * FROM Reviews WHERE ProfileID = ?"), {id});
    // The recordset is not moved inside the loop, so all four marks come from the same row.
    // Without a review each mark is 0.
    for (const char* mark : {"Film", "Video", "Audio", "Extras"})
      b.var(QStringLiteral("DP_Review") + QString::fromLatin1(mark),
            rs.eof() ? QStringLiteral("0") : JsNumber(rs.text(QString::fromLatin1(mark)), QStringLiteral("0")));
  }
  b.comment(QStringLiteral("Locks"));
  QStringList locks;
  for (Recordset rs = query(QStringLiteral("SELECT LockName FROM Locks WHERE ProfileID = ?"), {id}); !rs.eof();
       rs.moveNext())
    locks << rs.text(QStringLiteral("LockName"));
  for (const auto& [var, lock] : kLocks) {
    bool set = locks.contains(QString::fromLatin1(lock), Qt::CaseInsensitive);
    // "AudioFormats" is a second stored name for this lock, and either name sets the flag.
    // Dropping it would show profiles that hold only that name as unlocked.
    if (QLatin1String(lock) == QLatin1String("AudioTracks"))
      set = set || locks.contains(QStringLiteral("AudioFormats"), Qt::CaseInsensitive);
    b.flag(QString::fromLatin1(var), set);
  }
  b.str(QStringLiteral("DP_Notes"), rec.text(QStringLiteral("Notes")));
  b.comment(QStringLiteral("Temporary Data"));
  b.line(QStringLiteral("var DP_IsFlagged = false;"));
  // Opens the list anew at each call. This matters because column() reads its recordset to the
  // end, so the plain and the translated array each need their own. Both must use the same list,
  // or an index would no longer mean the same entry in the two arrays.
  auto rows = [&](ChildList list) { return OpenChildRows(CurrentDb(), list, id); };
  b.comment(QStringLiteral("Genres"));
  b.array(QStringLiteral("DP_Genres"), column(rows(ChildList::Genres),
                                              QStringLiteral("Genre"), 5, false));
  b.array(QStringLiteral("DP_Genres_Translated"),
          column(rows(ChildList::Genres), QStringLiteral("Genre"), 5, true));
  QStringList studios, companies;
  // One child list feeds two arrays: rows of the type "Media Company" go to companies, the others,
  // with an empty type too, to studios. Each is then filled up to three entries.
  for (Recordset rs = rows(ChildList::Studios); !rs.eof(); rs.moveNext())
    (rs.text(QStringLiteral("Type")) == QLatin1String("Media Company") ? companies : studios)
        << JsString(rs.text(QStringLiteral("Studio")));
  while (studios.size() < 3) studios << QStringLiteral("\"\"");
  while (companies.size() < 3) companies << QStringLiteral("\"\"");
  b.comment(QStringLiteral("Studios"));
  b.array(QStringLiteral("DP_Studios"), studios);
  b.comment(QStringLiteral("MediaCompanies"));
  b.array(QStringLiteral("DP_MediaCompanies"), companies);
  b.comment(QStringLiteral("Subtitles"));
  b.array(QStringLiteral("DP_Subtitles"),
          column(rows(ChildList::Subtitles), QStringLiteral("Subtitle"), 0, false));
  b.array(QStringLiteral("DP_Subtitles_Translated"),
          column(rows(ChildList::Subtitles), QStringLiteral("Subtitle"), 0, true));
  b.comment(QStringLiteral("Audio Tracks"));
  QStringList tracks;
  for (Recordset rs = rows(ChildList::Audio);
       !rs.eof(); rs.moveNext()) {
    const QString l = rs.text(QStringLiteral("Language")), c = rs.text(QStringLiteral("Compression")),
                  ch = rs.text(QStringLiteral("Channels"));
    // The order must follow the DP_AudioTrack constructor in GetDPHeaderVars: three stored texts,
    // then their three translations. JavaScript does not check arguments, so a swapped or missing
    // one would fill the wrong fields without an error.
    tracks << QStringLiteral("new DP_AudioTrack(") +
                  QStringList{JsString(l), JsString(c), JsString(ch), JsString(Translate(l)), JsString(Translate(c)),
                              JsString(Translate(ch))}
                      .join(QStringLiteral(", ")) +
                  QLatin1Char(')');
  }
  b.array(QStringLiteral("DP_AudioTracks"), tracks);
  b.comment(QStringLiteral("Discs"));
  QStringList discs;
  for (Recordset rs = rows(ChildList::Discs); !rs.eof(); rs.moveNext()) {
    auto s = [&](const char* c) { return JsString(rs.text(QString::fromLatin1(c))); };
    // Ten arguments, in the order of the DP_Disc constructor's names. The column Description holds
    // the text of side A. The two layer flags go in without quotes, as script values and not as
    // texts.
    discs << QStringLiteral("new DP_Disc(") +
                 QStringList{s("Description"), s("DescriptionSideB"), s("DiscIDSideA"), s("DiscIDSideB"), s("LabelSideA"),
                             s("LabelSideB"), BoolToText(FlagColumn(rs, QStringLiteral("DualLayered")), true),
                             BoolToText(FlagColumn(rs, QStringLiteral("DualLayeredSideB")), true), s("Location"), s("Slot")}
                     .join(QStringLiteral(", ")) +
                 QLatin1Char(')');
  }
  b.array(QStringLiteral("DP_Discs"), discs, QStringLiteral(" =  "));
  b.comment(QStringLiteral("Tags"));
  b.array(QStringLiteral("DP_Tags"),
          column(rows(ChildList::Tags),
                 QStringLiteral("FullyQualifiedName"), 0, false));
}

void castSection(Block& b, const QString& id, bool ep) {
  b.comment(QStringLiteral("Cast - NOTE: Dividers are cast entries with no name; creditedAs is the caption"));
  QStringList entries;
  for (Recordset rs = credits(id, ep, true); !rs.eof(); rs.moveNext()) {
    // A divider fills all nine arguments of DP_CastEntry, with its caption in the seventh,
    // creditedAs. For a caption "Guests" the four name and role texts are empty and the birth year
    // is 0. The continue keeps the caption from being split up as a person's name.
    if (isDivider(rs)) {
      entries << QStringLiteral("new DP_CastEntry(\"\", \"\", \"\", \"\", false, false, ") +
                     JsString(rs.text(QStringLiteral("Name"))) + QStringLiteral(", false, 0)");
      continue;
    }
    const Credit c = creditOf(rs);
    // Nine arguments in the order of the DP_CastEntry constructor. An unknown birth year becomes
    // 0, so the last argument is a number in each entry.
    entries << QStringLiteral("new DP_CastEntry(") +
                   QStringList{JsString(c.name.FirstName()), JsString(c.name.MiddleName()), JsString(c.name.LastName()),
                               JsString(rs.text(QStringLiteral("Role"))), BoolToText(FlagColumn(rs, QStringLiteral("IsVoice")), true),
                               BoolToText(FlagColumn(rs, QStringLiteral("IsUncredited")), true), JsString(c.creditedAs),
                               BoolToText(c.hasImage, true), JsNumber(c.birthYear, QStringLiteral("0"))}
                       .join(QStringLiteral(", ")) +
                   QLatin1Char(')');
  }
  b.array(QStringLiteral("DP_CastEntries"), entries);
}

void crewSection(Block& b, const QString& id, bool ep) {
  b.comment(QStringLiteral("Crew - NOTE: Dividers are crew entries with no name; creditedAs is the caption"));
  QStringList entries;
  for (Recordset rs = credits(id, ep, false); !rs.eof(); rs.moveNext()) {
    if (isDivider(rs)) {
      // As for the cast, but DP_CrewEntry takes eleven arguments and has creditedAs in sixth
      // place.
      entries << QStringLiteral("new DP_CrewEntry(\"\", \"\", \"\", \"\", \"\", ") + JsString(rs.text(QStringLiteral("Name"))) +
                     QStringLiteral(", \"\", \"\", \"\", false, 0)");
      continue;
    }
    const Credit c = creditOf(rs);
    const QString role = rs.text(QStringLiteral("Role"));
    // Type and subtype come from two separate lookups. A role found in neither gives type "Other",
    // subtype "Custom" and the role's own text as customRole. A role in DefaultCrewCategories is
    // its own subtype and leaves customRole empty.
    const QString type = CrewCategories.contains(role) ? CrewCategories.value(role) : QStringLiteral("Other");
    const bool standard = DefaultCrewCategories.contains(role);
    const QString subtype = standard ? role : QStringLiteral("Custom");
    entries << QStringLiteral("new DP_CrewEntry(") +
                   QStringList{JsString(c.name.FirstName()), JsString(c.name.MiddleName()), JsString(c.name.LastName()),
                               JsString(type), JsString(subtype), JsString(c.creditedAs), JsString(Translate(type)),
                               JsString(Translate(subtype)), JsString(standard ? QString() : role), BoolToText(c.hasImage, true),
                               JsNumber(c.birthYear, QStringLiteral("0"))}
                       .join(QStringLiteral(", ")) +
                   QLatin1Char(')');
  }
  b.array(QStringLiteral("DP_CrewEntries"), entries);
}

}  // namespace

QString GetDPHeaderVars(const QString& tagText, const QString& id, bool isEpisode, bool exportMode) {
  // Declared outside the try block, so it lives through all sections and through the handler until
  // the function returns.
  const SkinPersonScope people;
  try {
    GetTagAttribute(tagText, QStringLiteral("Language"), QStringLiteral("JavaScript"));
    const bool comments = GetTagBool(tagText, QStringLiteral("Comments"), QStringLiteral("True"));
    const bool withCast = GetTagBool(tagText, QStringLiteral("IncludeCast"), QStringLiteral("False"));
    const bool withCrew = GetTagBool(tagText, QStringLiteral("IncludeCrew"), QStringLiteral("False"));
    const bool rest = GetTagBool(tagText, QStringLiteral("IncludeRest"), QStringLiteral("True"));
    QString bareId = id;
    bareId.remove(QStringLiteral("Key_"));
    Block b(comments);
    // Constructors and data go together: without IncludeCast the block has neither DP_CastEntry
    // nor DP_CastEntries. The field names listed here are the ones a skin's script reads, so
    // renaming one breaks skins.
    b.comment(QStringLiteral("Object Types"));
    if (withCast)
      b.constructor(QStringLiteral("DP_CastEntry"),
                    {"firstName", "middleName", "lastName", "role", "voice", "uncredited", "creditedAs", "hasImage",
                     "birthYear"});
    if (withCrew)
      b.constructor(QStringLiteral("DP_CrewEntry"),
                    {"firstName", "middleName", "lastName", "creditType", "creditSubtype", "creditedAs",
                     "creditType_Translated", "creditSubtype_Translated", "customRole", "hasImage", "birthYear"});
    if (rest) {
      b.constructor(QStringLiteral("DP_AudioTrack"),
                    {"audioContents", "audioFormat", "audioChannels", "audioContents_Translated",
                     "audioFormat_Translated", "audioChannels_Translated"});
      b.constructor(QStringLiteral("DP_Disc"),
                    {"descriptionSideA", "descriptionSideB", "discIDSideA", "discIDSideB", "labelSideA", "labelSideB",
                     "dualLayeredSideA", "dualLayeredSideB", "location", "slot"});
      systemInformation(b, exportMode);
      Recordset rec = isEpisode ? query(QStringLiteral("SELECT * FROM Episodes WHERE EpisodeID = ?"), {id})
                                : query(QStringLiteral("SELECT * FROM Profiles WHERE ProfileID = ?"), {id});
      // A missing record ends the tag through the handler below, and the system lines already in
      // the block are lost with it. The check runs only with IncludeRest; cast or crew alone are
      // built without looking for the record.
      if (rec.eof()) throw SkinTagError(QStringLiteral("No current record."));
      generalInformation(b, rec, id, bareId, isEpisode, exportMode);
      formats(b, id);
      features(b, rec, id, isEpisode);
      personalInformation(b, rec, id, isEpisode);
      lists(b, rec, id);
    }
    if (withCast) castSection(b, id, isEpisode);
    if (withCrew) crewSection(b, id, isEpisode);
    b.raw(kCrLf);
    return b.text();
  } catch (const std::exception& e) {
    // The block built so far goes out of scope with the try block, so a page gets either all
    // requested sections or an empty text, never half a script.
    ReportTagFailure(QStringLiteral("HEADER_VARS"), QStringLiteral("GetDPHeaderVars"), FailureDescription(e), exportMode);
    return QString();
  }
}
