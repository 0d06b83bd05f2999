/*
 * Writes one profile element of a collection file into the open database: first its row in
 * Profiles, then the rows of the section tables that belong to it. ImportProfileFields must run
 * before ImportProfileSections, because it sets the context's medium, which the video format
 * section reads. The two share a ProfileContext that carries the element, the locks and whether
 * rows are stored already. Most sections follow one pattern: stop when locked, stop when the file
 * lacks the element, remove the stored rows, then insert the file's rows. The 2.x and 3.x forms
 * differ mainly in names and in child elements versus attributes, so the sections branch on is2x
 * and write the same columns.
 */
#include "import/ProfileImport.h"

#include <QHash>
#include <QTimeZone>
#include <cmath>
#include <limits>

#include "core/Globals.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "database/Schema.h"
#include "database/FieldText.h"
#include "core/XMLBasic.h"
#include "import/CastCrewImport.h"
#include "database/RecordOps.h"
#include "import/ImportExport.h"

namespace {

// The first pass folds existing CR LF pairs to LF, so the second cannot double the CR: "a\r\nb"
// becomes "a\nb" and then "a\r\nb" again, not "a\r\r\nb". A text with mixed line ends comes out
// uniform.
QString lfToCrLf(QString s) {
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return s;
}

// Whole numbers from the file; a text that is not one, or one outside the
// column's 32-bit range ("1e300", "99999999999", "inf", "nan"), gives def and
// a trace. A number with a fraction is cut to its whole part.
int toInt(const QString& text, int def, const QString& what) {
  const QString t = text.trimmed();
  // An empty text counts as a missing value and gives def without a trace; just unreadable texts
  // are worth a log entry.
  if (t.isEmpty()) return def;
  bool ok = false;
  const int v = t.toInt(&ok);
  if (ok) return v;
  // The second try accepts what the whole-number parser refuses: "95.7" gives 95 and "1e3" gives
  // 1000. The cast cuts towards zero, which is why the bounds below reach almost one past the int
  // range: 2147483647.5 still becomes 2147483647.
  const double d = t.toDouble(&ok);
  // Only a finite value inside the range may be converted (anything else is
  // undefined behaviour of the cast).
  if (ok && std::isfinite(d) && d > double(std::numeric_limits<int>::min()) - 1.0 &&
      d < double(std::numeric_limits<int>::max()) + 1.0)
    return static_cast<int>(d);
  TraceLog(QStringLiteral("Not a number in %1: \"%2\"; %3 stored").arg(what, text).arg(def), TraceLevel::Error);
  return def;
}

// An attribute that is present but empty gives "", not def. ChildText differs here: it also
// replaces an empty text when its default is not empty.
QString nodeAttr(const XmlNode* e, const QString& name, const QString& def = QString()) {
  return e && e->hasAttribute(name) ? e->attribute(name) : def;
}

// The child elements of e named name (all of them for an empty name); none for nullptr.
std::vector<XmlNode*> children(const XmlNode* e, const QString& name = QString()) {
  // The empty vector for nullptr lets callers loop over an optional parent without testing it, as
  // importStudios does with its two lists.
  return e ? e->childElements(name) : std::vector<XmlNode*>();
}

QString text(const XmlNode* e) { return e ? e->textContent() : QString(); }

// The notes text: the 3.x export may put "AdditionalInfos" inside "Notes",
// whose values are no part of the notes.
QString notesText(const XmlNode* notes) {
  if (!notes) return QString();
  QString t;
  // Goes through the direct children instead of taking the text of the whole element, so that one
  // child can be left out: "abc", an AdditionalInfos element and "def" give "abcdef". Other nested
  // elements still add their text.
  for (const auto& c : notes->children()) {
    if (c->isText()) t += c->value();
    else if (c->name() != QLatin1String("AdditionalInfos")) t += c->textContent();
  }
  return t;
}

// Without the detail setting these captions are dropped, and ImportProfileSections shows its two
// coarse ones, "Credits" and "Other", instead.
void subStep(const QString& caption) {
  if (ShowMoreProgressDetails) progress().AddSubInfo(caption);
}

// A user ID from a first and a last name.
QString userId(const QString& first, const QString& last) {
  // With both names the result is "First Last", with one of them just that name. Two empty names
  // give an empty ID, which importLoan takes as "no borrower".
  if (!first.isEmpty() && !last.isEmpty()) return first + QLatin1Char(' ') + last;
  return last.isEmpty() ? first : last;
}

// Value of a price: the element's plain number when it has one, else the
// number SplitPrice takes from the formatted text. Null when there is none.
QVariant priceValue(const QString& plainText, const QString& splitNumber) {
  bool ok = false;
  const double plain = plainText.trimmed().toDouble(&ok);
  if (ok && std::isfinite(plain)) return plain;
  if (splitNumber.isEmpty()) return QVariant();
  QString n = splitNumber;
  n.replace(QLocale::system().decimalPoint(), QStringLiteral("."));
  n.replace(DecimalSeparator, QStringLiteral("."));
  const double v = n.toDouble(&ok);
  return ok && std::isfinite(v) ? QVariant(v) : QVariant();
}

// OR IGNORE keeps a currency that is stored already: the first name and symbol written for an ID
// stay, and later files do not change them.
void insertCurrency(const QString& id, const QString& name, const QString& symbol) {
  CurrentDb().execute(QStringLiteral("INSERT OR IGNORE INTO Currencies (CurrencyID, CurrencyName, CurrencySymbol) VALUES (?, ?, ?)"),
               {id, name, symbol});
}

// A user who is stored already keeps the stored phone number and mail address, so a call with
// empty ones, as importLoan makes, does not wipe them. New users start as active.
void insertUser(const QString& id, const QString& phone, const QString& mail) {
  CurrentDb().execute(QStringLiteral("INSERT OR IGNORE INTO Users (UserID, PhoneNumber, EmailAddress, IsActive) VALUES (?, ?, ?, 1)"),
               {id, phone, mail});
}

// Removes rows of the profile before a section writes its own. A profile
// that has no rows in any section table yet (checked once, see
// ImportProfileSections) has nothing to remove.
void deleteStored(const ProfileContext& ctx, const QString& sql, const DbParams& params) {
  if (ctx.sectionRowsStored) CurrentDb().execute(sql, params);
}

// True when some section table holds a row of the profile (as the box set
// itself, not as a child of one). Every column named here leads a key or an
// index of its table.
bool hasSectionRows(const QString& profileId) {
  static const QString sql = [] {
    // This list has to name each table that a section clears through the sectionRowsStored flag.
    // If one were left out and just that table held rows of the profile, the flag would be false,
    // the delete would be skipped and the new rows would land beside the old ones.
    static const std::pair<const char*, const char*> kTables[] = {
        {"CastCrew", "ProfileID"}, {"BoxSet", "BoxSetID"},       {"Discs", "ProfileID"},
        {"Regions", "ProfileID"},  {"VideoFormat", "ProfileID"}, {"Features", "ProfileID"},
        {"Studios", "ProfileID"},  {"Genres", "ProfileID"},      {"Subtitles", "ProfileID"},
        {"AudioFormats", "ProfileID"}, {"SRPInfo", "ProfileID"}, {"Reviews", "ProfileID"},
        {"PurchaseInfo", "ProfileID"}, {"Events", "ProfileID"},  {"LoanInfo", "ProfileID"},
        {"Tags", "ProfileID"},     {"AdditionalInfo", "ProfileID"}};
    // Builds "SELECT EXISTS (...) OR EXISTS (...) ..." with one probe per table. The numbered
    // parameter ?1 stands in each probe, so binding the profile ID once serves them all. The
    // static text is built on the first call and reused for later profiles.
    QStringList probes;
    for (const auto& [table, column] : kTables)
      probes << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?1)").arg(QLatin1String(table), QLatin1String(column));
    return QStringLiteral("SELECT ") + probes.join(QStringLiteral(" OR "));
  }();
  return CurrentDb().scalar(sql, {profileId}, 0).toLongLong() != 0;
}

// ---- the profile's own fields ---------------------------------------------

QString mediumOf(const XmlNode* dvd) {
  const XmlNode* types = ChildElement(dvd, QStringLiteral("MediaTypes"));
  // A file without the element means a plain DVD. An element in which nothing is switched on gives
  // an empty medium instead, since the list then stays empty.
  if (!types) return QStringLiteral("DVD");
  QStringList media;
  for (const XmlNode* c : children(types)) {
    const QString name = c->name();
    const bool on = text(c).toLower() == QLatin1String("true");
    if (name == QLatin1String("DVD") && on) media << QStringLiteral("DVD");
    else if (name == QLatin1String("HDDVD") && on) media << QStringLiteral("HD DVD");
    else if (name == QLatin1String("BluRay") && on) media << QStringLiteral("Blu-ray Disc");
    else if (name == QLatin1String("CustomMediaType") && !text(c).isEmpty()) media << text(c);
  }
  // Several media are joined in the order of the file: DVD and BluRay both "true" give
  // "DVD/Blu-ray Disc". Such a combined text is not equal to "DVD", which matters in
  // importVideoFormat.
  return media.join(QLatin1Char('/'));
}

// ---- sections ----------------------------------------------------------------

void importBoxSet(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("BoxSet"))) return;
  subStep(QStringLiteral("Boxset Info"));
  // A section the file does not carry keeps its stored rows; an empty one clears them.
  const XmlNode* box = ChildElement(ctx.dvd, QStringLiteral("BoxSet"));
  // This test has to come before the delete; after it, a file without the element would wipe the
  // stored box set.
  if (!box) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM BoxSet WHERE BoxSetID = ?"), {ctx.profileId});
  QStringList childIds;
  if (ctx.is2x) {
    for (const XmlNode* c : children(box, QStringLiteral("BoxSetChild")))
      childIds << text(c);
  } else {
    const XmlNode* contents = ChildElement(box, QStringLiteral("Contents"));
    for (const XmlNode* c : children(contents, QStringLiteral("Content")))
      childIds << text(c);
  }
  // The stored child ID is the file's text with "Key_" in front, so "12345.4" becomes
  // "Key_12345.4". Deleting by child before each insert also copes with a child listed twice: the
  // second round replaces the first row and one remains.
  for (const QString& child : childIds) {
    // A child that moved here from another box set belongs to this one now,
    // whichever of the two box sets the file lists first.
    const QString childId = QStringLiteral("Key_") + child;
    CurrentDb().execute(QStringLiteral("DELETE FROM BoxSet WHERE ChildID = ?"), {childId});
    CurrentDb().execute(QStringLiteral("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES (?, ?)"), {childId, ctx.profileId});
  }
}

void importDiscs(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("Discs"))) return;
  subStep(QStringLiteral("Disc Info"));
  const XmlNode* discs = ChildElement(ctx.dvd, QStringLiteral("Discs"));
  if (!discs) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM Discs WHERE ProfileID = ?"), {ctx.profileId});
  // Discs are numbered from 1 by their place in the file, which carries no number that is read
  // here. A disc that moves in the file therefore gets a new DiscNo on the next import.
  qint32 discNo = 1;
  for (const XmlNode* d : children(discs, QStringLiteral("Disc"))) {
    // Passed as the default of the flag texts, so a missing element and an empty one both read as
    // "not set".
    const QString f = QStringLiteral("False");
    // The 2.x form has one description and one layer flag per disc, and both are stored as side A
    // while side B stays empty. The flipper flag is read from 2.x files alone, so a 3.x disc
    // stores 0 there.
    const QString desc = ChildText(d, ctx.is2x ? QStringLiteral("Description") : QStringLiteral("DescriptionSideA"));
    const QString descB = ctx.is2x ? QString() : ChildText(d, QStringLiteral("DescriptionSideB"));
    const bool dualSided = FlagFromText(ChildText(d, QStringLiteral("DualSided"), f));
    const bool dualLayered =
        FlagFromText(ChildText(d, ctx.is2x ? QStringLiteral("DualLayered") : QStringLiteral("DualLayeredSideA"), f));
    const bool dualLayeredB = !ctx.is2x && FlagFromText(ChildText(d, QStringLiteral("DualLayeredSideB"), f));
    const bool flipper = ctx.is2x && FlagFromText(ChildText(d, QStringLiteral("Flipper"), f));
    CurrentDb().execute(QStringLiteral("INSERT INTO Discs (ProfileID, DiscNo, Description, DescriptionSideB, DiscIDSideA, "
                                "LabelSideA, DiscIDSideB, LabelSideB, DualSided, DualLayered, DualLayeredSideB, "
                                "Flipper, Location, Slot) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {ctx.profileId, discNo, desc, descB, ChildText(d, QStringLiteral("DiscIDSideA")),
                  ChildText(d, QStringLiteral("LabelSideA")), ChildText(d, QStringLiteral("DiscIDSideB")),
                  ChildText(d, QStringLiteral("LabelSideB")), int(dualSided), int(dualLayered), int(dualLayeredB),
                  int(flipper), ChildText(d, QStringLiteral("Location")), ChildText(d, QStringLiteral("Slot"))});
    ++discNo;
  }
}

void importRegions(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("Regions"))) return;
  subStep(QStringLiteral("Region Info"));
  const XmlNode* regions = ChildElement(ctx.dvd, QStringLiteral("Regions"));
  if (!regions) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM Regions WHERE ProfileID = ?"), {ctx.profileId});
  const QString sql = QStringLiteral("INSERT INTO Regions (ProfileID, Region) VALUES (?, ?)");
  const std::vector<XmlNode*> list = children(regions, QStringLiteral("Region"));
  // An empty Regions element still writes one row, with region 0, the same value that "All" gets
  // below. The profile then counts as having no region limit rather than as having no region data.
  if (list.empty()) {
    CurrentDb().execute(sql, {ctx.profileId, 0});
    return;
  }
  for (const XmlNode* r : list) {
    const QString t = text(r).trimmed();
    int region = 0;
    bool ok = true;
    // The letters A, B and C share the numbers 1 to 3 with the numeric regions, so a stored 1 can
    // come from "A" as well as from "1". Other texts must be whole numbers: "5" gives 5, while "D"
    // clears ok.
    if (t == QLatin1String("All")) region = 0;
    else if (t == QLatin1String("A")) region = 1;
    else if (t == QLatin1String("B")) region = 2;
    else if (t == QLatin1String("C")) region = 3;
    else region = t.toInt(&ok);
    // An unreadable region costs just its own row; the loop goes on with the next one.
    if (!ok) {
      TraceLog(QStringLiteral("Region \"%1\" of %2 is not a region number; skipped").arg(t, ctx.profileId),
               TraceLevel::Error);
      continue;
    }
    CurrentDb().execute(sql, {ctx.profileId, region});
  }
}

void importVideoFormat(ProfileContext& ctx) {
  // The lock is named "VideoFormats", in the plural, although the table is VideoFormat and the
  // element is Format.
  if (ctx.locks.isLocked(QStringLiteral("VideoFormats"))) return;
  subStep(QStringLiteral("Video Format"));
  const XmlNode* fmt = ChildElement(ctx.dvd, QStringLiteral("Format"));
  // Without "Format" a stored row stays as it is; a profile without one gets
  // the row of default values.
  if (!fmt && ctx.sectionRowsStored &&
      CurrentDb().scalar(QStringLiteral("SELECT 1 FROM VideoFormat WHERE ProfileID = ?"), {ctx.profileId}).isValid())
    return;
  // From here on fmt may be nullptr. The ChildText calls then return their defaults, so the row
  // gets empty texts and cleared flags.
  const QString f = QStringLiteral("False");
  QString aspect = ChildText(fmt, QStringLiteral("FormatAspectRatio"));
  // The column takes four characters: "16:9" fits, while "2.35:1" is stored as "2.35".
  if (TextTooLong(aspect, 4)) {
    TraceLog(QStringLiteral("Aspect ratio \"%1\" of %2 cut to 4 characters").arg(aspect, ctx.profileId),
             TraceLevel::Info);
    aspect = TextCutTo(aspect, 4);
  }
  const QString standard = ChildText(fmt, QStringLiteral("FormatVideoStandard"));
  const int letterBox = FlagFromText(ChildText(fmt, QStringLiteral("FormatLetterBox"), f));
  const int panScan = FlagFromText(ChildText(fmt, QStringLiteral("FormatPanAndScan"), f));
  const int fullFrame = FlagFromText(ChildText(fmt, QStringLiteral("FormatFullFrame"), f));
  const int f16x9 = FlagFromText(ChildText(fmt, QStringLiteral("Format16X9"), f));
  // The medium comes from ImportProfileFields and must be exactly "DVD". A combined one such as
  // "DVD/HD DVD" takes the other branch, in which the file's video standard is not stored.
  const bool isDvd = ctx.medium == QLatin1String("DVD");
  const bool exists = ctx.sectionRowsStored &&
                      CurrentDb().scalar(QStringLiteral("SELECT COUNT(*) FROM VideoFormat WHERE ProfileID = ?"),
                                  {ctx.profileId}, 0).toLongLong() > 0;
  // The row is updated here instead of being removed and written anew as in other sections. That
  // is what lets the branch for other media leave a stored VideoStandard untouched; a new row for
  // such a medium gets an empty one.
  if (exists) {
    if (isDvd)
      CurrentDb().executeChecked(QStringLiteral("UPDATE VideoFormat SET AspectRatio = ?, VideoStandard = ?, LetterBox = ?, "
                                         "PanAndScan = ?, FullFrame = ?, F16X9 = ? WHERE ProfileID = ?"),
                          {aspect, standard, letterBox, panScan, fullFrame, f16x9, ctx.profileId});
    else
      CurrentDb().executeChecked(QStringLiteral("UPDATE VideoFormat SET AspectRatio = ?, LetterBox = ?, PanAndScan = ?, "
                                         "FullFrame = ?, F16X9 = ? WHERE ProfileID = ?"),
                          {aspect, letterBox, panScan, fullFrame, f16x9, ctx.profileId});
  } else {
    CurrentDb().executeChecked(QStringLiteral("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, "
                                       "PanAndScan, FullFrame, F16X9) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {ctx.profileId, aspect, isDvd ? QVariant(standard) : QVariant(QString()), letterBox, panScan,
                         fullFrame, f16x9});
  }
}

void importFeatures(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("Features"))) return;
  subStep(QStringLiteral("Features"));
  const XmlNode* features = ChildElement(ctx.dvd, QStringLiteral("Features"));
  if (!features) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM Features WHERE ProfileID = ?"), {ctx.profileId});
  const QString sql = QStringLiteral("INSERT INTO Features (ProfileID, Feature) VALUES (?, ?)");
  for (const XmlNode* c : children(features)) {
    const QString name = c->name();
    // The free text is one element that holds many features. Line breaks count as commas, so
    // "Gallery\r\nMaking of, Trailer" writes three rows, and the empty pieces left by doubled
    // separators are dropped.
    if (name == QLatin1String("FeatureOther") || name == QLatin1String("OtherFeatures")) {
      QString freeList = text(c);
      if (freeList.isEmpty()) continue;
      freeList.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
      freeList.replace(QLatin1Char('\n'), QStringLiteral(", "));
      for (const QString& piece : freeList.split(QLatin1Char(','))) {
        const QString p = piece.trimmed();
        if (!p.isEmpty()) CurrentDb().execute(sql, {ctx.profileId, p});
      }
      continue;
    }
    // A known feature is an element whose name is looked up in the feature table and whose stored
    // wording may differ from that name. Elements the table does not know match nothing and are
    // passed over without a trace.
    for (const ProfilerFeature& f : ProfilerFeatures()) {
      if (name == QLatin1String(f.element)) {
        if (text(c).toLower() == QLatin1String("true")) CurrentDb().execute(sql, {ctx.profileId, QString::fromLatin1(f.stored)});
        break;
      }
    }
  }
}

void importStudios(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("Studios"))) return;
  subStep(QStringLiteral("Studios"));
  // Studios and media companies are replaced each by its own element; a kind
  // the file does not carry keeps its stored rows.
  const XmlNode* studios = ChildElement(ctx.dvd, QStringLiteral("Studios"));
  const XmlNode* publisher = ChildElement(ctx.dvd, QStringLiteral("MediaPublisher"));
  const XmlNode* companies = ChildElement(ctx.dvd, QStringLiteral("MediaCompanies"));
  const QString media = QStringLiteral("Media Company");
  // Studios are written without a type, and in SQL a comparison with Null is never true. The
  // coalesce makes rows with a Null type count as studios; without it they would survive the
  // delete and pile up beside the new ones.
  if (studios)
    deleteStored(ctx, QStringLiteral("DELETE FROM Studios WHERE ProfileID = ? AND coalesce(Type, '') <> ?"),
                 {ctx.profileId, media});
  // Publisher and companies are stored under the same type, so a single delete serves both. It has
  // to run before either is inserted, and it clears the stored publisher too when the file carries
  // just the companies.
  if (publisher || companies)
    deleteStored(ctx, QStringLiteral("DELETE FROM Studios WHERE ProfileID = ? AND Type = ?"), {ctx.profileId, media});
  const QString sql = QStringLiteral("INSERT INTO Studios (ProfileID, Studio, Type) VALUES (?, ?, ?)");
  for (const XmlNode* s : children(studios, QStringLiteral("Studio")))
    CurrentDb().execute(sql, {ctx.profileId, text(s), QString()});
  // The publisher goes in ahead of the companies, as one more row of the same type. Empty names
  // are left out here, so an empty MediaPublisher element simply clears.
  if (publisher && !text(publisher).isEmpty()) CurrentDb().execute(sql, {ctx.profileId, text(publisher), media});
  for (const XmlNode* m : children(companies, QStringLiteral("MediaCompany")))
    if (!text(m).isEmpty()) CurrentDb().execute(sql, {ctx.profileId, text(m), media});
}

// Shared form of the sections that hold one text per row. With skipEmpty an empty item leaves no
// row, as for genres; without it the empty text is stored, as for subtitles.
void importSimpleList(ProfileContext& ctx, const char* lock, const char* caption, const char* table,
                      const char* column, const char* listElement, const char* itemElement, bool skipEmpty) {
  if (ctx.locks.isLocked(QLatin1String(lock))) return;
  subStep(QLatin1String(caption));
  const XmlNode* list = ChildElement(ctx.dvd, QLatin1String(listElement));
  if (!list) return;
  // Table and column names cannot be bound as parameters, so they are put into the statement text.
  // Callers must pass fixed names for them and never text from the file; the values themselves are
  // bound.
  deleteStored(ctx, QStringLiteral("DELETE FROM %1 WHERE ProfileID = ?").arg(QLatin1String(table)), {ctx.profileId});
  const QString sql = QStringLiteral("INSERT INTO %1 (ProfileID, %2) VALUES (?, ?)")
                          .arg(QLatin1String(table), QLatin1String(column));
  for (const XmlNode* e : children(list, QLatin1String(itemElement))) {
    if (skipEmpty && text(e).isEmpty()) continue;
    CurrentDb().execute(sql, {ctx.profileId, text(e)});
  }
}

void importAudio(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("AudioFormats"))) return;
  subStep(QStringLiteral("Audio Tracks"));
  const XmlNode* audio = ChildElement(ctx.dvd, QStringLiteral("Audio"));
  if (!audio) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM AudioFormats WHERE ProfileID = ?"), {ctx.profileId});
  const QString sql = QStringLiteral(
      "INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES (?, ?, ?, ?, ?)");
  // OrderPos keeps the order of the tracks in the file, counted from 1 in both forms.
  qint32 track = 1;
  if (!ctx.is2x) {
    for (const XmlNode* t : children(audio, QStringLiteral("AudioTrack"))) {
      QString channels = ChildText(t, QStringLiteral("AudioChannels"));
      // Two channel texts of the 3.x form are stored in other words: "2-Channel Stereo" becomes
      // "2.0 Stereo". The match is exact, including case, and other texts go in as they are, as do
      // those of the 2.x form below.
      if (channels == QLatin1String("Dolby Surround")) channels = QStringLiteral("2.0 Surround");
      else if (channels == QLatin1String("2-Channel Stereo")) channels = QStringLiteral("2.0 Stereo");
      CurrentDb().execute(sql, {ctx.profileId, track, ChildText(t, QStringLiteral("AudioContent")),
                         ChildText(t, QStringLiteral("AudioFormat")), channels});
      ++track;
    }
  } else {
    for (const XmlNode* t : children(audio, QStringLiteral("AudioFormat"))) {
      CurrentDb().execute(sql, {ctx.profileId, track, ChildText(t, QStringLiteral("AudioLanguage")),
                         ChildText(t, QStringLiteral("AudioCompression")),
                         ChildText(t, QStringLiteral("AudioChannels"))});
      ++track;
    }
  }
}

void importSrp(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("SRPInfo"))) return;
  subStep(QStringLiteral("SRP Info"));
  // The price sits in "SRPInfo" in 2.x files and in "SRP" in 3.x files. The element is looked for
  // under the name of the file's own form before anything is removed.
  if (!ChildElement(ctx.dvd, ctx.is2x ? QStringLiteral("SRPInfo") : QStringLiteral("SRP"))) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM SRPInfo WHERE ProfileID = ?"), {ctx.profileId});
  QString split, currency, currencyName, plain;
  if (ctx.is2x) {
    const XmlNode* e = ChildElement(ctx.dvd, QStringLiteral("SRPInfo"));
    split = SplitPrice(ChildText(e, QStringLiteral("SRP")));
    currency = ChildText(e, QStringLiteral("SRPCurrencyID"));
    currencyName = ChildText(e, QStringLiteral("SRPCurrencyName"));
  } else {
    const XmlNode* e = ChildElement(ctx.dvd, QStringLiteral("SRP"));
    split = SplitPrice(nodeAttr(e, QStringLiteral("FormattedValue")));
    currency = nodeAttr(e, QStringLiteral("DenominationType"));
    currencyName = nodeAttr(e, QStringLiteral("DenominationDesc"));
    // The 3.x element holds the plain number as its text. For 2.x this stays empty, so priceValue
    // falls back to the number split off the formatted text.
    if (e) plain = text(e);
  }
  // SplitPrice returns the number and the symbol with a bar between them: "19.99|$" gives "19.99"
  // here and "$" on the next line.
  const QString number = split.section(QLatin1Char('|'), 0, 0);
  const QString symbol = split.section(QLatin1Char('|'), 1);
  const QVariant value = priceValue(plain, number);
  // A currency is added to the list just when a price could be read. The profile's own row needs a
  // currency alone: with "USD" and an unreadable price it is stored with a Null value, and without
  // a currency no row is written although the old one is gone.
  if (value.isValid() && !currency.isEmpty()) insertCurrency(currency, currencyName, symbol);
  if (!currency.isEmpty())
    CurrentDb().execute(QStringLiteral("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES (?, ?, ?)"),
                 {ctx.profileId, value, currency});
}

void importReviews(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("Reviews"))) return;
  subStep(QStringLiteral("Review"));
  const XmlNode* e = ChildElement(ctx.dvd, QStringLiteral("Review"));
  if (!e) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM Reviews WHERE ProfileID = ?"), {ctx.profileId});
  QString marks[4];
  static const char* k2x[4] = {"ReviewFilm", "ReviewVideo", "ReviewAudio", "ReviewExtras"};
  static const char* k3x[4] = {"Film", "Video", "Audio", "Extras"};
  // The marks are bound by position, so both name lists must keep the order of the columns in the
  // INSERT below: film, video, audio, extras. The 2.x form holds them as child elements, the 3.x
  // form as attributes.
  for (int i = 0; i < 4; ++i)
    marks[i] = ctx.is2x ? ChildText(e, QLatin1String(k2x[i])) : nodeAttr(e, QLatin1String(k3x[i]));
  DbParams p{ctx.profileId};
  // A missing or unreadable mark is stored as 0, so the row is written even for an empty Review
  // element.
  for (const QString& m : marks) p.push_back(toInt(m, 0, QStringLiteral("Review")));
  CurrentDb().execute(QStringLiteral("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES (?, ?, ?, ?, ?)"), p);
}

// Unlike the sections around it, this one asks for no lock and calls no deleteStored: each value
// is set by its name, and just when the file carries its element.
void importMetaValues(ProfileContext& ctx) {
  subStep(QStringLiteral("Meta Info"));
  // Files of older versions carry no "Exclusions": the stored value stays.
  const XmlNode* excl = ChildElement(ctx.dvd, QStringLiteral("Exclusions"));
  if (excl) {
    QStringList names;
    // The names of the child elements are the data here; their text is not read. An empty
    // Exclusions element sets an empty value, which replaces an older list.
    for (const XmlNode* c : children(excl)) names << c->name();
    SetMetaInfo(ctx.profileId, QStringLiteral("Exclusions"), names.join(QStringLiteral(", ")));
  }
  const XmlNode* banners = ChildElement(ctx.dvd, QStringLiteral("MediaBanners"));
  if (banners) {
    QString front = nodeAttr(banners, QStringLiteral("Front"));
    // "Automatic" for the front and "Off" for the back are stored as an empty value, the same as a
    // missing attribute gives. The two sides differ in which word is treated this way.
    if (front == QLatin1String("Automatic")) front.clear();
    QString back = nodeAttr(banners, QStringLiteral("Back"));
    if (back == QLatin1String("Off")) back.clear();
    SetMetaInfo(ctx.profileId, QStringLiteral("MediaBannerFront"), front);
    SetMetaInfo(ctx.profileId, QStringLiteral("MediaBannerBack"), back);
  }
}

void importPurchase(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("PurchaseInfo"))) return;
  subStep(QStringLiteral("Purchase Info"));
  const XmlNode* info = ChildElement(ctx.dvd, QStringLiteral("PurchaseInfo"));
  // In the 3.x form the price can stand beside PurchaseInfo, so the section counts as missing just
  // when neither element is there. A 2.x file has it inside PurchaseInfo. Past this line info may
  // be nullptr, which the ChildText calls accept.
  if (!info && (ctx.is2x || !ChildElement(ctx.dvd, QStringLiteral("PurchasePrice")))) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM PurchaseInfo WHERE ProfileID = ?"), {ctx.profileId});
  const QString dateText = ChildText(info, QStringLiteral("PurchaseDate"));
  const QString place = ChildText(info, QStringLiteral("PurchasePlace"));
  QString type = ChildText(info, ctx.is2x ? QStringLiteral("PurchPlaceType") : QStringLiteral("PurchasePlaceType"));
  // The one-letter codes are spelled out for storage; any other text, also an empty one, stays as
  // it is.
  if (type == QLatin1String("O")) type = QStringLiteral("Online");
  else if (type == QLatin1String("L")) type = QStringLiteral("Local");
  const QString website =
      ChildText(info, ctx.is2x ? QStringLiteral("PurchPlaceWebsite") : QStringLiteral("PurchasePlaceWebsite"));
  // A lone bar is the split form of "no number and no symbol", so a purchase without a price gives
  // a Null price and an empty symbol.
  QString currency, currencyName, priceText = QStringLiteral("|"), plain;
  if (ctx.is2x) {
    const XmlNode* p = ChildElement(info, QStringLiteral("PurchasePriceInfo"));
    currency = ChildText(p, QStringLiteral("PurchasePriceCurrencyID"));
    currencyName = ChildText(p, QStringLiteral("PurchasePriceCurrencyName"));
    priceText = ChildText(p, QStringLiteral("PurchasePrice"), QStringLiteral("|"));
  } else {
    const XmlNode* p = ChildElement(ctx.dvd, QStringLiteral("PurchasePrice"));
    // The place beside PurchaseInfo wins; the one inside is tried when there is none.
    if (!p) p = ChildElement(info, QStringLiteral("PurchasePrice"));
    if (p) {
      currency = nodeAttr(p, QStringLiteral("DenominationType"));
      currencyName = nodeAttr(p, QStringLiteral("DenominationDesc"));
      priceText = nodeAttr(p, QStringLiteral("FormattedValue"));
      plain = text(p);
    }
  }
  const QString split = SplitPrice(priceText);
  const QVariant price = priceValue(plain, split.section(QLatin1Char('|'), 0, 0));
  // The currency and, below, the retailer are added to their lists before the purchase row that
  // names them. The retailer is added even when the missing currency then ends the section without
  // a purchase row.
  if (price.isValid() && !currency.isEmpty())
    insertCurrency(currency, currencyName, split.section(QLatin1Char('|'), 1));
  // A purchase without a place names no retailer (its place stays Null).
  if (!place.isEmpty())
    CurrentDb().execute(QStringLiteral("INSERT OR IGNORE INTO Retailers (Name, Type, Website) VALUES (?, ?, ?)"),
                 {place, type, website});
  // Without a price currency the profile gets no purchase row, even with a date or a place.
  if (currency.isEmpty()) return;
  // An empty purchase date does not become Null: XmlDateToDb turns it into the stored form of "no
  // date".
  CurrentDb().execute(QStringLiteral("INSERT INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {ctx.profileId, price, currency, XmlDateToDb(dateText), place.isEmpty() ? QVariant() : QVariant(place)});
}

void importEvents(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("Events"))) return;
  subStep(QStringLiteral("Events"));
  const XmlNode* events = ChildElement(ctx.dvd, QStringLiteral("Events"));
  if (!events) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM Events WHERE ProfileID = ?"), {ctx.profileId});
  for (const XmlNode* ev : children(events, QStringLiteral("Event"))) {
    const XmlNode* user = ChildElement(ev, QStringLiteral("User"));
    // Reads one value of the event's user: a child element in 2.x, an attribute in 3.x. Without a
    // User element each value is empty.
    auto field = [&](const char* name) {
      return ctx.is2x ? ChildText(user, QLatin1String(name)) : nodeAttr(user, QLatin1String(name));
    };
    // A name longer than a user's key holds is cut as the profile's fields are.
    const QString id = FitToColumn(QStringLiteral("Users"), QStringLiteral("UserID"),
                                   userId(field("FirstName"), field("LastName")), ctx.profileId, &ctx.valuesCut);
    // A type written in the user's language is stored untranslated.
    const QString type = ReverseTranslate(ChildText(ev, QStringLiteral("EventType")));
    const QString stamp = XmlDateToDb(ChildText(ev, QStringLiteral("Timestamp")));
    // The user is written before the event that names it, and both use the ID as already cut, so
    // the event's UserID matches the key of the user's row.
    insertUser(id,
               FitToColumn(QStringLiteral("Users"), QStringLiteral("PhoneNumber"), field("PhoneNumber"), ctx.profileId,
                           &ctx.valuesCut),
               FitToColumn(QStringLiteral("Users"), QStringLiteral("EmailAddress"), field("EmailAddress"),
                           ctx.profileId, &ctx.valuesCut));
    // Asked for anew in each round, after the previous event was inserted. The stored events were
    // removed above, so an event can get another ID on each import; nothing lasting should refer
    // to it.
    const qint64 eventId = NewEventID(CurrentDb());
    CurrentDb().execute(QStringLiteral("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {eventId, ctx.profileId, id, type, stamp});
  }
}

void importLoan(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("LoanInfo"))) return;
  subStep(QStringLiteral("Loan Info"));
  const XmlNode* loan = ChildElement(ctx.dvd, QStringLiteral("LoanInfo"));
  if (!loan) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM LoanInfo WHERE ProfileID = ?"), {ctx.profileId});
  QString user, due;
  if (ctx.is2x) {
    // 2.x names the borrower by first ("LoanedTo") and last name ("LoanedToLast").
    user = userId(ChildText(loan, QStringLiteral("LoanedTo")), ChildText(loan, QStringLiteral("LoanedToLast")));
    due = ChildText(loan, QStringLiteral("LoanedDue"));
  } else {
    // A 3.x file can carry LoanInfo for a title that is not on loan. The return stands after the
    // delete on purpose: a title that came back loses its stored loan.
    if (ChildText(loan, QStringLiteral("Loaned")).toLower() != QLatin1String("true")) return;
    const XmlNode* u = ChildElement(loan, QStringLiteral("User"));
    user = userId(nodeAttr(u, QStringLiteral("FirstName")), nodeAttr(u, QStringLiteral("LastName")));
    due = ChildText(loan, QStringLiteral("Due"));
  }
  if (user.isEmpty()) return;
  // Cut by the same rule as the users of the events, so a borrower with a very long name meets the
  // same user row and not a second one.
  user = FitToColumn(QStringLiteral("Users"), QStringLiteral("UserID"), user, ctx.profileId, &ctx.valuesCut);
  // The borrower need not be named in the profile's events.
  insertUser(user, QString(), QString());
  CurrentDb().execute(QStringLiteral("INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES (?, ?, ?)"),
               {ctx.profileId, user, XmlDateToDb(due)});
}

void importTags(ProfileContext& ctx) {
  if (ctx.locks.isLocked(QStringLiteral("Tags"))) return;
  subStep(QStringLiteral("Tags"));
  const XmlNode* tags = ChildElement(ctx.dvd, QStringLiteral("Tags"));
  if (!tags) return;
  deleteStored(ctx, QStringLiteral("DELETE FROM Tags WHERE ProfileID = ?"), {ctx.profileId});
  for (const XmlNode* t : children(tags, QStringLiteral("Tag"))) {
    // The 2.x form holds the name and the path as child elements, the 3.x form as attributes, and
    // the path goes by a different name in each.
    const QString name = ctx.is2x ? ChildText(t, QStringLiteral("Name")) : nodeAttr(t, QStringLiteral("Name"));
    QString full =
        ctx.is2x ? ChildText(t, QStringLiteral("FullyQualifiedName")) : nodeAttr(t, QStringLiteral("FullName"));
    // A title's tags are told apart by their path; a tag without one stands
    // at the top, where its path is its name.
    if (full.isEmpty()) full = name;
    CurrentDb().execute(QStringLiteral("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES (?, ?, ?)"),
                 {ctx.profileId, name, full});
  }
}

void importAdditionalInfos(ProfileContext& ctx) {
  // This section does not clear the profile's rows as a whole. It replaces infos name by name, so
  // stored ones that the file does not mention stay, and an empty element changes nothing.
  const XmlNode* infos = ChildElement(ctx.dvd, QStringLiteral("AdditionalInfos"));
  if (!infos || ctx.locks.isLocked(QStringLiteral("AdditionalInfos"))) return;
  bool wrote = false;  // a later info of the same name replaces an earlier one
  for (const XmlNode* i : children(infos, QStringLiteral("Info"))) {
    // An empty text is stored as an empty value.
    const QString name = nodeAttr(i, QStringLiteral("Name"));
    // For a profile without stored rows the first info needs no delete, but from the second on a
    // name may repeat. With A = 1 followed by A = 2 the second round removes the first row, and A
    // = 2 remains.
    if (ctx.sectionRowsStored || wrote)
      CurrentDb().execute(QStringLiteral("DELETE FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = ?"), {ctx.profileId, name});
    wrote = true;
    CurrentDb().execute(
        QStringLiteral("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES (?, ?, ?, ?)"),
        {ctx.profileId, name, text(i), nodeAttr(i, QStringLiteral("Type"))});
  }
}

}  // namespace

// ---- shared helpers -----------------------------------------------------------

QString LockList::canonical(const QString& lockName) {
  // Stored lock names and the names asked for both go through here, so case does not matter and
  // either spelling of the two aliased locks finds the other: a stored "AudioTracks" answers a
  // question for "AudioFormats".
  const QString l = lockName.toLower();
  if (l == QLatin1String("audioformats")) return QStringLiteral("audiotracks");
  if (l == QLatin1String("additionalinfos")) return QStringLiteral("additionalinfo");
  return l;
}

void LockList::load(Database& database, const QString& profileId) {
  // Both lists are emptied first, so one LockList can be loaded for profile after profile. raw_
  // keeps the spelling of the database for names(), while names_ holds the canonical form that
  // isLocked searches.
  names_.clear();
  raw_.clear();
  Recordset rs = database.openRecordset(QStringLiteral("SELECT LockName FROM Locks WHERE ProfileID = ?"), {profileId});
  for (; !rs.eof(); rs.moveNext()) {
    raw_ << rs.text(QStringLiteral("LockName"));
    names_ << canonical(raw_.back());
  }
}

QStringList LockList::names() const {
  // Gives the stored spellings and adds both spellings of an aliased lock, so that a plain search
  // for either one succeeds. A name can appear twice: a stored "AudioTracks" is added again. Treat
  // the result as a set, not as a count of locks.
  QStringList out = raw_;
  if (names_.contains(QStringLiteral("audiotracks"))) out << QStringLiteral("AudioTracks") << QStringLiteral("AudioFormats");
  if (names_.contains(QStringLiteral("additionalinfo")))
    out << QStringLiteral("AdditionalInfo") << QStringLiteral("AdditionalInfos");
  return out;
}

bool LockList::isLocked(const QString& lockName) const { return names_.contains(canonical(lockName)); }

// Accepting nullptr lets lookups be chained: a missing parent gives a missing child, and ChildText
// turns that into its default.
const XmlNode* ChildElement(const XmlNode* e, const QString& name) { return e ? e->firstChild(name) : nullptr; }

QString ChildText(const XmlNode* e, const QString& name, const QString& def) {
  const XmlNode* c = ChildElement(e, name);
  if (!c) return def;
  const QString t = text(c);
  // A default that is not empty also replaces an empty text, so an empty CountAs element reads as
  // "1", just like a missing one.
  return t.isEmpty() && !def.isEmpty() ? def : t;
}

namespace {
// True when every clock time of that day exists exactly once in the system's
// time zone (no offset change near it): a local QDateTime of the day then
// keeps the date and time as given, and its stored text is the text read.
// Looking the zone up for every value is what makes a local QDateTime slow,
// so the answer is kept per day (per TZ setting, which is what QTimeZone
// follows).
bool isPlainLocalDay(const QDate& date) {
  // Days outside this range are not looked up or cached; the caller then converts them through
  // QDateTime.
  if (date.year() < 1800 || date.year() > 2200) return false;
  struct Zone {
    bool valid = false;
    QByteArray tzSetting;
    QTimeZone tz;
    QHash<qint64, bool> days;
  };
  // Each thread keeps its own zone and answers, so no locking is needed. The answers are valid for
  // one TZ setting, which is why a changed setting below drops them together with the zone.
  thread_local Zone zone;
  const QByteArray tzSetting = qgetenv("TZ");
  if (!zone.valid || zone.tzSetting != tzSetting) {
    zone.valid = true;
    zone.tzSetting = tzSetting;
    zone.tz = QTimeZone::systemTimeZone();
    zone.days.clear();
  }
  if (!zone.tz.isValid()) return false;
  const qint64 day = date.toJulianDay();
  auto it = zone.days.constFind(day);
  if (it != zone.days.constEnd()) return it.value();
  // The zone has no change of offset near the day, and it agrees with the
  // local time of QDateTime at the day's start and end.
  const QDateTime from(date.addDays(-2), QTime(0, 0), Qt::UTC);
  // The window is wider than the day because it is given in UTC while the day is local. For
  // 2024-03-10 it runs from 2024-03-08 to 2024-03-13, which covers the day at any offset.
  const QDateTime to(date.addDays(3), QTime(0, 0), Qt::UTC);
  const QDateTime start(date, QTime(0, 0));
  const QDateTime end(date.addDays(1), QTime(0, 0));
  // An empty list of transitions is not enough on its own, since a zone without transition data
  // gives one too. The offsets at both ends of the day must also exist, agree between QDateTime
  // and the zone, and be equal to each other.
  const bool plain = zone.tz.transitions(from, to).isEmpty() && start.isValid() && end.isValid() &&
                     start.offsetFromUtc() == zone.tz.offsetFromUtc(start) &&
                     end.offsetFromUtc() == zone.tz.offsetFromUtc(end) && start.offsetFromUtc() == end.offsetFromUtc();
  zone.days.insert(day, plain);
  return plain;
}
}  // namespace

QString XmlDateToDb(const QString& text) {
  QString t = text.trimmed();
  if (t.contains(QLatin1Char('T'))) {
    // "2009-05-01T12:30:00.000Z" becomes "2009-05-01 12:30:00". Cutting at 19 characters drops
    // fractions and any zone suffix, so the clock time is kept as written and not converted.
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    t.truncate(19);
  }
  // An empty text is the normal case of a missing date and is not traced, unlike the unreadable
  // one at the end.
  if (t.isEmpty()) return toDbDate(noDate());
  // The common forms "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd" are read by hand
  // (the format parser is slow); anything else takes the general way below.
  if (t.size() == 19 || t.size() == 10) {
    // Reads count characters from a position as a number and fails at the first that is not an
    // ASCII digit. The caller must make sure the positions exist; the length test above does that.
    const auto digits = [&t](int from, int count, int& out) {
      out = 0;
      for (int i = from; i < from + count; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9') return false;
        out = out * 10 + (c - u'0');
      }
      return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    bool ok = digits(0, 4, y) && t.at(4) == QLatin1Char('-') && digits(5, 2, mo) && t.at(7) == QLatin1Char('-') &&
              digits(8, 2, d);
    if (ok && t.size() == 19)
      ok = t.at(10) == QLatin1Char(' ') && digits(11, 2, h) && t.at(13) == QLatin1Char(':') && digits(14, 2, mi) &&
           t.at(16) == QLatin1Char(':') && digits(17, 2, s);
    if (ok) {
      const QDate date(y, mo, d);
      const QTime time(h, mi, s);
      // The digits alone do not make a date: "2009-02-30" fails here and ends below as "no date"
      // with a trace. "2009-02-10 25:00:00" fails too, but the general way then keeps its day and
      // stores midnight.
      if (date.isValid() && time.isValid()) {
        // On a plain day the text already is the stored form, and a date alone just gets midnight
        // added. On other days the value goes through QDateTime, because a clock change may make
        // the given time ambiguous or skip it.
        if (isPlainLocalDay(date)) return t.size() == 19 ? t : t + QStringLiteral(" 00:00:00");
        return toDbDate(QDateTime(date, time));
      }
    }
  }
  QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // The second try keeps the day when just the time is unreadable: the first ten characters are
  // read as a date with midnight as time. If they are no date either, dt stays invalid and the
  // trace below follows.
  if (!dt.isValid()) dt = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
  if (!dt.isValid()) {
    TraceLog(QStringLiteral("Unreadable date \"%1\" taken as no date").arg(text), TraceLevel::Error);
    return toDbDate(noDate());
  }
  return toDbDate(dt);
}

// ---- the profile row --------------------------------------------------------------

void ImportProfileFields(ProfileContext& ctx) {
  const XmlNode* d = ctx.dvd;
  // Stored in the context and not just in the row, because importVideoFormat reads it later.
  ctx.medium = mediumOf(d);
  const QString originalTitle = ChildText(d, QStringLiteral("OriginalTitle"));
  const QString colNo = ChildText(d, QStringLiteral("CollectionNumber"));
  // DistTrait decides by being there, not by its text: an empty one still wins over Description
  // and gives an empty value.
  const QString description = !ChildElement(d, QStringLiteral("DistTrait"))
                                  ? ChildText(d, QStringLiteral("Description"))
                                  : ChildText(d, QStringLiteral("DistTrait"));
  // The stored collection types have no blanks, so "Wish List" becomes "WishList".
  const QString colType = ChildText(d, QStringLiteral("CollectionType")).remove(QLatin1Char(' '));
  const QString sortTitle = ChildText(d, QStringLiteral("SortTitle"));
  const QString timestamp = XmlDateToDb(ChildText(d, QStringLiteral("ProfileTimestamp"), QStringLiteral("1899-12-30")));
  const QString rating = ChildText(d, QStringLiteral("Rating"));
  const QString ratingSystem = ChildText(d, QStringLiteral("RatingSystem"));
  const QString ratingDetails = ChildText(d, QStringLiteral("RatingDetails"));
  // These two have no column in the list below and are kept as meta values. They are set whenever
  // the element is present, without asking the Rating lock.
  for (const char* meta : {"RatingAge", "RatingVariant"}) {
    const XmlNode* e = ChildElement(d, QLatin1String(meta));
    if (e) SetMetaInfo(ctx.profileId, QLatin1String(meta), text(e));
  }
  const int prodYear = toInt(ChildText(d, QStringLiteral("ProductionYear"), QStringLiteral("0")), 0,
                             QStringLiteral("ProductionYear"));
  const QString released = XmlDateToDb(ChildText(d, QStringLiteral("Released"), QStringLiteral("1899-12-30")));
  const int runtime =
      toInt(ChildText(d, QStringLiteral("RunningTime"), QStringLiteral("0")), 0, QStringLiteral("RunningTime"));
  QString caseType = ChildText(d, QStringLiteral("CaseType"));
  // The slip cover has no column of its own and is added to the case type: "Keep Case" becomes
  // "Keep Case, Slip Cover".
  if (ChildText(d, QStringLiteral("CaseSlipCover")).toLower() == QLatin1String("true"))
    caseType = caseType.isEmpty() ? QStringLiteral("Slip Cover") : caseType + QStringLiteral(", Slip Cover");
  const QString overview = lfToCrLf(ChildText(d, QStringLiteral("Overview")));
  const QString notes = lfToCrLf(notesText(ChildElement(d, QStringLiteral("Notes"))));
  const QString easterEggs = lfToCrLf(ChildText(d, QStringLiteral("EasterEggs")));
  const QString lastEdited = XmlDateToDb(ChildText(d, QStringLiteral("LastEdited"), QStringLiteral("1899-12-30")));
  const QString wishText = ChildText(d, QStringLiteral("WishPriority"));
  // CountAs goes into a new row alone. The update further down leaves the stored value as it is.
  const int countAs = toInt(ChildText(d, QStringLiteral("CountAs"), QStringLiteral("1")), 1, QStringLiteral("CountAs"));
  // Absent (older files), the country stays as stored, Null on a new row.
  const XmlNode* countryElement = ChildElement(d, QStringLiteral("CountryOfOrigin"));
  const QString dataSource = QStringLiteral("DVDProfiler");

  // Columns with the lock that guards them on a stored row ("" = always written).
  struct Col { const char* name; const char* lock; QVariant value; };
  std::vector<Col> cols;
  cols.reserve(24);  // the list below and the four columns that may follow it
  cols = {
      {"Title", "Title", ctx.title},
      {"Medium", "Medium", ctx.medium},
      {"OriginalTitle", "OriginalTitle", originalTitle},
      {"ColNo", "CollectionNumber", colNo},
      {"SortTitle", "SortTitle", sortTitle},
      {"Description", "Description", description},
      {"ColType", "CollectionType", colType},
      {"UPC", "UPC", ctx.upc},
      {"Rating", "Rating", rating},
      {"RatingSystem", "Rating", ratingSystem},
      {"RatingDetails", "Rating", ratingDetails},
      {"ProdYear", "ProductionYear", prodYear},
      {"Released", "ReleaseDate", released},
      {"Runtime", "RunningTime", runtime},
      {"CaseType", "CaseType", caseType},
      {"Overview", "Overview", overview},
      {"Notes", "Notes", notes},
      {"EasterEggs", "EasterEggs", easterEggs},
      {"ProfileTimestamp", "", timestamp},
  };
  // Without a priority in the file the column is left out, so an update keeps the stored priority
  // and a new row gets the column's default.
  if (!wishText.isEmpty())
    cols.push_back({"WishListPriority", "WishListPriority", toInt(wishText, 0, QStringLiteral("WishPriority"))});
  cols.push_back({"Locality", "Locality", ctx.locality});
  cols.push_back({"DataSource", "DataSource", dataSource});
  // The digest has no lock, so it follows the file even when locked fields keep their old values.
  // Otherwise a profile with a single locked field would look changed on each run.
  cols.push_back({"MD5", "", ctx.md5});
  if (!ctx.is2x && countryElement) cols.push_back({"CountryOfOrigin", "CountryOfOrigin", text(countryElement)});

  // The field rule: a text longer than its column holds is cut to the
  // column's size (and traced), as the fields of a record are.
  for (Col& c : cols) {
    // Just texts are measured; the numbers in the list have no length to cut.
    if (c.value.typeId() != QMetaType::QString) continue;
    c.value = FitToColumn(QStringLiteral("Profiles"), QLatin1String(c.name), c.value.toString(), ctx.profileId,
                          &ctx.valuesCut);
  }

  QStringList names;
  DbParams params;
  // A new row takes all columns without asking the locks, as there is no stored value to protect.
  // names and params must grow in step, because the values are bound by position.
  if (!ctx.hasRow) {
    names << QStringLiteral("ProfileID");
    params.push_back(ctx.profileId);
    for (const Col& c : cols) {
      names << QLatin1String(c.name);
      params.push_back(c.value);
    }
    names << QStringLiteral("LastEdited") << QStringLiteral("CountAs");
    params.push_back(lastEdited);
    params.push_back(countAs);
    QStringList marks;
    // One question mark per column name, so the number of marks always fits the parameters.
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    CurrentDb().executeChecked(QStringLiteral("INSERT INTO Profiles (%1) VALUES (%2)")
                            .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        params);
  } else {
    for (const Col& c : cols) {
      // The first character tells whether there is a lock at all: "" starts with the end mark and
      // is written regardless. "Rating" guards three columns at once. The timestamp and the digest
      // have no lock, so the SET list is never empty.
      if (*c.lock && ctx.locks.isLocked(QLatin1String(c.lock))) continue;
      names << QLatin1String(c.name) + QStringLiteral(" = ?");
      params.push_back(c.value);
    }
    // LastEdited only moves forward.
    const QDateTime stored = ctx.storedLastEdited.isNull() ? QDateTime() : fromDbDate(ctx.storedLastEdited.toString());
    // The file's date is taken when the stored one is missing or unreadable, or when it is older;
    // an equal date is not written again.
    if (!stored.isValid() || stored < fromDbDate(lastEdited)) {
      names << QStringLiteral("LastEdited = ?");
      params.push_back(lastEdited);
    }
    // The ID comes last because its question mark stands in the WHERE clause, after those of the
    // SET list.
    params.push_back(ctx.profileId);
    CurrentDb().executeChecked(
        QStringLiteral("UPDATE Profiles SET %1 WHERE ProfileID = ?").arg(names.join(QStringLiteral(", "))), params);
  }
  // Runs after the row exists and before the sections, and gets the notes at full length, not the
  // text cut to the column. The lock names go along, so that locks can be respected there too.
  if (!notes.isEmpty()) ImportNotesTags(ctx.locks.names(), ctx.profileId, notes);
}

void ImportProfileSections(ProfileContext& ctx) {
  // A profile new to the database usually has no section rows at all; the
  // sections then write without removing anything first. (Rows the profile's
  // notes tags wrote a moment ago count as stored: the sections replace them.)
  ctx.sectionRowsStored = ctx.hasRow || hasSectionRows(ctx.profileId);
  bool ownFormat = false;
  // Without details the progress window gets two captions per profile: this one for cast and crew,
  // and "Other" for the remaining sections.
  if (!ShowMoreProgressDetails) progress().AddSubInfo(QStringLiteral("Credits"));
  if (!ctx.locks.isLocked(QStringLiteral("Cast"))) {
    subStep(QStringLiteral("Cast"));
    // A list the file does not carry keeps the stored credits.
    if (const XmlNode* actors = ChildElement(ctx.dvd, QStringLiteral("Actors")))
      ImportCastList(actors, ctx.profileId, false, ownFormat, ctx.sectionRowsStored, &ctx.valuesCut);
  }
  if (!ctx.locks.isLocked(QStringLiteral("Crew"))) {
    subStep(QStringLiteral("Crew"));
    if (const XmlNode* credits = ChildElement(ctx.dvd, QStringLiteral("Credits")))
      ImportCrewList(credits, ctx.profileId, false, ownFormat, ctx.sectionRowsStored, &ctx.valuesCut);
  }
  if (!ShowMoreProgressDetails) progress().AddSubInfo(QStringLiteral("Other"));
  importBoxSet(ctx);
  importDiscs(ctx);
  importRegions(ctx);
  importVideoFormat(ctx);
  importFeatures(ctx);
  importStudios(ctx);
  importSimpleList(ctx, "Genres", "Genres", "Genres", "Genre", "Genres", "Genre", true);
  importSimpleList(ctx, "Subtitles", "Subtitles", "Subtitles", "Subtitle", "Subtitles", "Subtitle", false);
  importAudio(ctx);
  importSrp(ctx);
  importReviews(ctx);
  importMetaValues(ctx);
  importPurchase(ctx);
  // Events go before the loan. Both may add the same person, and the first insert wins: the event
  // brings phone number and mail address, the loan just the name. The other way round, a new
  // borrower's contact data would be lost.
  importEvents(ctx);
  importLoan(ctx);
  importTags(ctx);
  importAdditionalInfos(ctx);
}
