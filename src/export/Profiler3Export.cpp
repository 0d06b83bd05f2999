/*
 * Writes profiles as "DVD" elements under a "Collection" root through a QXmlStreamWriter. The
 * whole-collection entry point settles the collection types, fills a job with queries and row
 * callbacks and hands it to the common XML export run; the single-profile entry point writes one
 * row to the caller's writer. Both paths end in Dvd3Writer::write, which takes the plain values
 * from the profile row and fetches the child tables by ProfileID while it writes. The look-ups for
 * currencies, retailers and users are shared across the rows of a run, while the query key, the
 * meta infos and the count of cleaned values belong to one profile.
 */
#include "export/Profiler3Export.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include "core/Globals.h"
#include "core/Name.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "database/AwardQuery.h"
#include "database/CastCrewXML.h"
#include "database/ChildRows.h"
#include "database/Loans.h"
#include "database/RecordOps.h"
#include "database/TitleRules.h"
#include "export/ExportRun.h"
#include "export/ProfilerCommon.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

// The peer's lock names and the names the collection stores them under.
const char* const kPeerLockNames[][2] = {
    {"Entire", "Entire"},       {"Covers", "Covers"},       {"Title", "Title"},
    {"MediaType", "Medium"},    {"Overview", "Overview"},   {"Regions", "Regions"},
    {"Genres", "Genres"},       {"SRP", "SRPInfo"},         {"Studios", "Studios"},
    {"DiscInformation", "Discs"}, {"Cast", "Cast"},         {"Crew", "Crew"},
    {"Features", "Features"},   {"AudioTracks", "AudioTracks"}, {"Subtitles", "Subtitles"},
    {"EasterEggs", "EasterEggs"}, {"RunningTime", "RunningTime"}, {"ReleaseDate", "ReleaseDate"},
    {"ProductionYear", "ProductionYear"}, {"CaseType", "CaseType"}, {"VideoFormats", "VideoFormats"},
    {"Rating", "Rating"},
};

QString flag(bool b) { return BoolToText(b, true); }

// Removes "Key_" wherever it stands, so "Key_123" becomes "123". The profile's own ID and the box
// set references all pass through here; changing one without the others would break the match
// between them in the file.
QString idWithoutKey(const QString& id) {
  QString s = id;
  s.remove(QStringLiteral("Key_"));
  return s;
}

// "First Middle" and "Last" of a user ID read as a person's name.
std::pair<QString, QString> userName(const QString& userId) {
  // The file has no place for a middle name in its user attributes, so it is joined to the first
  // name: first "Ann", middle "B." and last "Lee" give "Ann B." and "Lee". Without a middle name
  // no trailing blank is left.
  Name n;
  n.SetFullName(userId);
  QString first = n.FirstName();
  if (!n.MiddleName().isEmpty()) first += QLatin1Char(' ') + n.MiddleName();
  return {first, n.LastName()};
}

// A valid XML element name (no namespace colon).
bool isXmlName(const QString& s) {
  // Static, so the pattern is compiled once. A digit, dot or hyphen may follow but not begin a
  // name, and blanks are refused throughout. Names beginning with "xml" in any case are refused
  // too, since XML reserves them.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_\\x{C0}-\\x{FFFD}][A-Za-z0-9._\\-\\x{B7}\\x{C0}-\\x{FFFD}]*$"));
  return re.match(s).hasMatch() && !s.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

// Writes one profile and is then discarded: stripped_ is not reset by write(), so a reused
// instance would carry the count of one profile into the trace of the next. The stream writer and
// the database are held by reference and must outlive it.
class Dvd3Writer {
 public:
  // Without the run's look-ups the writer keeps its own.
  Dvd3Writer(QXmlStreamWriter& w, Database& db, ExportLookups* lookups) : w_(w), db_(db), lookups_(lookups) {
    // The pointer aims at own_ inside this very object. A copied writer would still point into the
    // original, so instances are used where they are created.
    if (!lookups_) lookups_ = &own_.emplace(db);
  }

  // Expects p to stand on a row. The elements are written in the order of the calls, with each
  // helper closing what it opens, so that the next one starts again directly below "DVD".
  void write(const Recordset& p) {
    const QString id = p.text(QStringLiteral("ProfileID"));
    // Must be set before any helper runs: query() binds it to the placeholder and rows() takes the
    // ID from its front. loadMetaInfos has to come early as well, because the rating, banner and
    // exclusion values come from meta_.
    key_ = {id};
    loadMetaInfos(id);
    w_.writeStartElement(QStringLiteral("DVD"));
    field(p, "ProfileTimestamp", "ProfileTimeStamp");
    text("ID", idWithoutKey(id));
    mediaTypes(p.text(QStringLiteral("Medium")));
    field(p, "UPC", "UPC");
    field(p, "CollectionNumber", "ColNo");
    QString colType = p.text(QStringLiteral("ColType"));
    // The one collection type spelled differently in the file; other stored types pass unchanged.
    if (colType == QLatin1String("WishList")) colType = QStringLiteral("Wish List");
    text("CollectionType", colType);
    field(p, "Title", "Title");
    field(p, "DistTrait", "Description");
    field(p, "OriginalTitle", "OriginalTitle");
    // Unknown (Null) is left out; the import then keeps it unknown.
    if (!p.value(QStringLiteral("CountryOfOrigin")).isNull()) field(p, "CountryOfOrigin", "CountryOfOrigin");
    field(p, "ProductionYear", "ProdYear");
    field(p, "Released", "Released");
    field(p, "RunningTime", "Runtime");
    field(p, "RatingSystem", "RatingSystem");
    field(p, "Rating", "Rating");
    text("RatingAge", meta_.value(QStringLiteral("RatingAge")));
    text("RatingVariant", meta_.value(QStringLiteral("RatingVariant")));
    field(p, "RatingDetails", "RatingDetails", true);
    caseType(p.text(QStringLiteral("CaseType")));
    list(ChildList::Genres, "Genres", "Genre", "Genre");
    // Compares the whole medium, not its parts: "Blu-ray Disc" alone gets region letters, while a
    // combined medium such as "DVD/Blu-ray Disc" keeps the numbers.
    regions(p.text(QStringLiteral("Medium")) == QLatin1String("Blu-ray Disc"));
    format();
    features();
    list(ChildList::StudiosOnly, "Studios", "Studio", "Studio");
    list(ChildList::MediaCompanies, "MediaCompanies", "MediaCompany", "Studio");
    audio();
    list(ChildList::Subtitles, "Subtitles", "Subtitle", "Subtitle");
    price(query("SELECT * FROM SRPInfo WHERE ProfileID = ?"), "SRP", "SRPValue");
    cast();
    crew();

    field(p, "Overview", "Overview");
    field(p, "EasterEggs", "EasterEggs");
    discs();
    field(p, "SortTitle", "SortTitle");
    field(p, "LastEdited", "LastEdited");
    field(p, "WishPriority", "WishListPriority");
    field(p, "CountAs", "CountAs");
    purchase();
    review();
    w_.writeStartElement(QStringLiteral("MediaBanners"));
    // The defaults also stand in for empty stored values, because loadMetaInfos does not take
    // those into meta_.
    attr("Front", meta_.value(QStringLiteral("MediaBannerFront"), QStringLiteral("Automatic")));
    attr("Back", meta_.value(QStringLiteral("MediaBannerBack"), QStringLiteral("Off")));
    w_.writeEndElement();
    exclusions(id);
    events();
    boxSet();
    loan();
    notes(p.text(QStringLiteral("Notes")));
    if (AwardsInProfilerExport) awards(p);
    w_.writeStartElement(QStringLiteral("Tags"));
    for (Recordset rs = rows(ChildList::Tags); !rs.eof();
         rs.moveNext()) {
      w_.writeStartElement(QStringLiteral("Tag"));
      attr("Name", rs.text(QStringLiteral("TagName")));
      attr("FullName", rs.text(QStringLiteral("FullyQualifiedName")));
      w_.writeEndElement();
    }
    w_.writeEndElement();
    // A lock counts when it is stored under either name of its pair: "Medium" or "MediaType" both
    // turn the element "MediaType" on. Every pair of the table is written, locked or not.
    const ProfileLocks locks(
        ColumnValues(db_, QStringLiteral("SELECT LockName FROM Locks WHERE ProfileID = ? ORDER BY LockName"), key_));
    w_.writeStartElement(QStringLiteral("Locks"));
    for (const auto& l : kPeerLockNames)
      w_.writeTextElement(QLatin1String(l[0]),
                          flag(locks.has(QLatin1String(l[1])) || locks.has(QLatin1String(l[0]))));
    w_.writeEndElement();
    w_.writeEndElement();  // DVD
    // Reported once per profile, after all helpers have added to the count, instead of once for
    // each value.
    if (stripped_ > 0)
      TraceLog(QStringLiteral("ExportSingleProfiler3Data: %1 values of %2 held characters that XML cannot carry;"
                              " they were left out")
                   .arg(stripped_)
                   .arg(id),
               1);
  }

 private:
  // Binds key_ as the sole parameter, so the SQL passed in needs exactly one placeholder. It is
  // the profile's ID, whichever column it is compared with.
  Recordset query(const char* sql) { return db_.openRecordset(LiteralText(sql), key_); }
  // This helper and the two below hand on the address of stripped_, which is how values losing
  // characters reach the total traced at the end of write().
  void field(const Recordset& rs, const char* element, const char* column, bool optional = false) {
    WriteXmlField(w_, LiteralText(element), rs, LiteralText(column), optional, &stripped_);
  }
  void text(const char* element, const QString& value, bool optional = false) {
    WriteXmlText(w_, LiteralText(element), value, optional, &stripped_);
  }
  // Has to be called after writeStartElement and before any text or child element of it, because
  // the stream writer closes the start tag with the first content.
  void attr(const char* name, const QString& value) {
    w_.writeAttribute(LiteralText(name), XmlCleanText(value, &stripped_));
  }
  Recordset rows(ChildList list) { return OpenChildRows(db_, list, key_.front().toString()); }

  // The enclosing element is written even when there are no rows; "Genres" without genres is then
  // an empty element.
  void list(ChildList list, const char* listName, const char* rowName, const char* column) {
    w_.writeStartElement(LiteralText(listName));
    for (Recordset rs = rows(list); !rs.eof(); rs.moveNext()) field(rs, rowName, column);
    w_.writeEndElement();
  }

  void loadMetaInfos(const QString& id) {
    meta_.clear();
    // The query has no order, and insert() replaces an earlier entry, so of several rows with the
    // same InfoName the one read last counts.
    for (Recordset rs = db_.openRecordset(QStringLiteral("SELECT InfoName, InfoValue FROM MetaInfo WHERE ProfileID = ?"),
                                          {id});
         !rs.eof(); rs.moveNext()) {
      const QString v = rs.text(QStringLiteral("InfoValue"));
      // Skipping empty values makes "stored but empty" equal to "not stored" for every reader of
      // meta_, which lets the defaults given to value() apply.
      if (!v.isEmpty()) meta_.insert(rs.text(QStringLiteral("InfoName")), v);
    }
  }

  void mediaTypes(const QString& medium) {
    // Whole parts are compared, so "HD DVD" does not also set the "DVD" flag. "DVD/Blu-ray Disc"
    // gives true, false, true; a further part such as "Tape" becomes a "CustomMediaType". An empty
    // medium splits into one empty part, which is passed on as optional.
    const QStringList parts = medium.split(QLatin1Char('/'));
    w_.writeStartElement(QStringLiteral("MediaTypes"));
    w_.writeTextElement(QStringLiteral("DVD"), flag(parts.contains(QStringLiteral("DVD"))));
    w_.writeTextElement(QStringLiteral("HDDVD"), flag(parts.contains(QStringLiteral("HD DVD"))));
    w_.writeTextElement(QStringLiteral("BluRay"), flag(parts.contains(QStringLiteral("Blu-ray Disc"))));
    for (const QString& part : parts)
      if (part != QLatin1String("DVD") && part != QLatin1String("HD DVD") && part != QLatin1String("Blu-ray Disc"))
        text("CustomMediaType", part, true);
    w_.writeEndElement();
  }

  void caseType(QString c) {
    // The slip cover is part of the stored case text but an element of its own in the file. "Keep
    // Case, Slip Cover" loses the words, then the left-over ", ", and is written as "Keep Case"
    // with "CaseSlipCover" true. Without a slip cover that second element is left out.
    if (c.contains(QLatin1String("Slip Cover"))) {
      c.remove(QStringLiteral("Slip Cover"));
      c.remove(QStringLiteral(", "));
      text("CaseType", c);
      text("CaseSlipCover", QStringLiteral("true"));
    } else {
      text("CaseType", c);
    }
  }

  // Left out without a stored region (the import would make one of an empty list).
  void regions(bool bluRay) {
    Recordset rs = rows(ChildList::Regions);
    if (rs.eof()) return;
    w_.writeStartElement(QStringLiteral("Regions"));
    for (; !rs.eof(); rs.moveNext()) {
      const qlonglong region = rs.integer(QStringLiteral("Region"));
      // A stored 0 ends the list, and rows after it are not written. As the first row it leaves an
      // empty "Regions" element, which differs from having no rows, where the element is missing.
      if (region == 0) break;
      QString r = QString::number(region);
      // Blu-ray regions are stored as numbers but written as letters: 1 gives "A", 2 gives "B" and
      // 3 gives "C". Numbers above 3 stay as they are.
      if (bluRay && region >= 1 && region <= 3) r = QString(QChar(u'A' + int(region) - 1));
      text("Region", r);
    }
    w_.writeEndElement();
  }

  void format() {
    w_.writeStartElement(QStringLiteral("Format"));
    Recordset rs = query("SELECT * FROM VideoFormat WHERE ProfileID = ?");
    // Without a format row the same eight elements follow in the same order, two empty texts and
    // six flags set to false, so the shape of "Format" does not depend on the data.
    if (rs.eof()) {
      text("FormatAspectRatio", QString());
      text("FormatVideoStandard", QString());
      for (const char* f : {"FormatLetterBox", "FormatPanAndScan", "FormatFullFrame", "Format16X9", "FormatDualSided",
                            "FormatDualLayered"})
        w_.writeTextElement(QLatin1String(f), flag(false));
    } else {
      field(rs, "FormatAspectRatio", "AspectRatio");
      field(rs, "FormatVideoStandard", "VideoStandard");
      w_.writeTextElement(QStringLiteral("FormatLetterBox"), flag(rs.boolean(QStringLiteral("LetterBox"))));
      w_.writeTextElement(QStringLiteral("FormatPanAndScan"), flag(rs.boolean(QStringLiteral("PanAndScan"))));
      w_.writeTextElement(QStringLiteral("FormatFullFrame"), flag(rs.boolean(QStringLiteral("FullFrame"))));
      w_.writeTextElement(QStringLiteral("Format16X9"), flag(rs.boolean(QStringLiteral("F16X9"))));
      // Sides and layers are properties of a disc here, so these two flags come from disc 1 and
      // not from the format row. The eof() test comes first in each condition so that no field is
      // read when that disc is missing.
      Recordset disc = query("SELECT * FROM Discs WHERE ProfileID = ? AND DiscNo = 1");
      w_.writeTextElement(QStringLiteral("FormatDualSided"), flag(!disc.eof() && disc.boolean(QStringLiteral("DualSided"))));
      w_.writeTextElement(QStringLiteral("FormatDualLayered"),
                          flag(!disc.eof() && disc.boolean(QStringLiteral("DualLayered"))));
    }
    w_.writeEndElement();
  }

  void features() {
    // All features are read in one go and then tested by name in memory, instead of one query for
    // each known feature. What the table does not cover is gathered into "OtherFeatures".
    const QStringList features =
        ChildValues(db_, ChildList::Features, key_.front().toString(), QStringLiteral("Feature"));
    w_.writeStartElement(QStringLiteral("Features"));
    for (const ProfilerFeature& f : ProfilerFeatures())
      w_.writeTextElement(QLatin1String(f.element), HasRecordValue(features, QLatin1String(f.stored), true));
    text("OtherFeatures", features.isEmpty() ? QString() : GetOtherFeatures(features, true));
    w_.writeEndElement();
  }

  void audio() {
    w_.writeStartElement(QStringLiteral("Audio"));
    for (Recordset rs = rows(ChildList::Audio); !rs.eof();
         rs.moveNext()) {
      w_.writeStartElement(QStringLiteral("AudioTrack"));
      field(rs, "AudioContent", "Language");
      field(rs, "AudioFormat", "Compression");
      QString channels = rs.text(QStringLiteral("Channels"));
      // Two channel layouts have other names in the file; the rest, such as a plain "5.1", are
      // written as stored.
      if (channels == QLatin1String("2.0 Surround")) channels = QStringLiteral("Dolby Surround");
      else if (channels == QLatin1String("2.0 Stereo")) channels = QStringLiteral("2-Channel Stereo");
      text("AudioChannels", channels);
      w_.writeEndElement();
    }
    w_.writeEndElement();
  }

  // "SRP" or "PurchasePrice": the currency as attributes, the amount with "."
  // as text ("0" for nothing to pay).
  void price(const Recordset& rs, const char* element, const char* column) {
    w_.writeStartElement(LiteralText(element));
    // rs may stand at its end, as for a profile without an SRP row; the test avoids reading a
    // field then. An empty currency is treated the same way: three empty attributes and no amount,
    // even if one is stored.
    const QString currencyId = rs.eof() ? QString() : rs.text(QStringLiteral("CurrencyID"));
    if (currencyId.isEmpty()) {
      attr("DenominationType", QString());
      attr("DenominationDesc", QString());
      attr("FormattedValue", QString());
    } else {
      QString name, symbol;
      // A currency missing from the look-up still exports: its ID and amount are written, while
      // the description and the symbol stay empty.
      if (const QVariantList* c = lookups_->currencies.find(currencyId)) {
        name = LookupText(*c, 0);
        symbol = FixEuroSign(LookupText(*c, 1));
      }
      const QVariant v = rs.value(LiteralText(column));
      QString local, plain;
      bool ok = false;
      const double amount = v.toDouble(&ok);
      // A null or non-numeric amount leaves both texts empty, so neither a formatted value nor
      // element text is written; that keeps "no price" apart from a price of zero.
      if (!v.isNull() && ok) {
        plain = QString::number(amount, 'f', 2);
        // Taken before the zero is shortened, so the two forms differ on purpose. With "," as
        // separator and "€" as symbol, 12.5 gives the attribute "€12,50" and the text "12.50"; 0
        // gives "€0,00" and "0".
        local = QString(plain).replace(QLatin1Char('.'), DecimalSeparator);
        if (plain == QLatin1String("0.00")) plain = QStringLiteral("0");
      }
      attr("DenominationType", currencyId);
      attr("DenominationDesc", name);
      attr("FormattedValue", plain.isEmpty() ? QString() : symbol + local);
      // Comes after the attributes, which could no longer be added once text has been written.
      if (!plain.isEmpty()) w_.writeCharacters(plain);
    }
    w_.writeEndElement();
  }

  // Cast and crew entries; the cast's members repeating their group's
  // caption have no role, credit-only ones say so.
  void cast() {
    w_.writeStartElement(QStringLiteral("Actors"));
    QString group;
    Recordset rs = rows(ChildList::Cast);
    // The column positions are looked up once before the loop, which then reads each row by index;
    // casts can be long.
    const int iRole = rs.requireField(QStringLiteral("Role")), iName = rs.requireField(QStringLiteral("Name")),
              iCreditOnly = rs.requireField(QStringLiteral("IsCreditOnly")),
              iBirthYear = rs.requireField(QStringLiteral("BirthYear")),
              iUncredited = rs.requireField(QStringLiteral("IsUncredited")),
              iVoice = rs.requireField(QStringLiteral("IsVoice"));
    for (; !rs.eof(); rs.moveNext()) {
      QString role = rs.text(iRole);
      // Depends on the rows arriving in cast order. A "[DivGroup]" row named "Guards" opens a
      // group, and later members whose role is also "Guards" are written without a role, until
      // another group or one of the three other divider rows replaces or clears the caption. The
      // divider rows themselves are written like any entry.
      if (role == QLatin1String("[DivGroup]")) group = rs.text(iName);
      else if (role == QLatin1String("[Divider]") || role == QLatin1String("[DivEnd]") ||
               role == QLatin1String("[DivEpisode]"))
        group.clear();
      if (!group.isEmpty() && role == group) role.clear();
      // Runs after the caption was dropped: role "Guard" becomes "Guard (credit only)", while a
      // group member whose role was cleared gets just "(credit only)", without a leading blank.
      if (rs.boolean(iCreditOnly)) {
        if (!role.isEmpty()) role += QLatin1Char(' ');
        role += QStringLiteral("(credit only)");
      }
      WriteCreditSAXNode(w_, XmlCleanText(rs.text(iName), &stripped_), XmlCleanText(role, &stripped_),
                         rs.text(iBirthYear), true, rs.boolean(iUncredited), rs.boolean(iVoice), false);
    }
    w_.writeEndElement();
  }

  void crew() {
    w_.writeStartElement(QStringLiteral("Credits"));
    Recordset rs = rows(ChildList::Crew);
    const int iName = rs.requireField(QStringLiteral("Name")), iRole = rs.requireField(QStringLiteral("Role")),
              iBirthYear = rs.requireField(QStringLiteral("BirthYear")),
              iUncredited = rs.requireField(QStringLiteral("IsUncredited"));
    // Simpler than the cast: roles go out as stored, without group captions or a credit-only mark,
    // and the voice flag is fixed to false.
    for (; !rs.eof(); rs.moveNext())
      WriteCreditSAXNode(w_, XmlCleanText(rs.text(iName), &stripped_), XmlCleanText(rs.text(iRole), &stripped_),
                         rs.text(iBirthYear), false, rs.boolean(iUncredited), false, false);
    w_.writeEndElement();
  }

  void discs() {
    w_.writeStartElement(QStringLiteral("Discs"));
    for (Recordset rs = rows(ChildList::Discs); !rs.eof(); rs.moveNext()) {
      w_.writeStartElement(QStringLiteral("Disc"));
      // Several columns of side A carry no suffix in the database: "Description" and "DualLayered"
      // belong to side A, next to "DescriptionSideB" and "DualLayeredSideB".
      field(rs, "DescriptionSideA", "Description");
      field(rs, "DescriptionSideB", "DescriptionSideB");
      field(rs, "DiscIDSideA", "DiscIDSideA");
      field(rs, "DiscIDSideB", "DiscIDSideB");
      field(rs, "LabelSideA", "LabelSideA");
      field(rs, "LabelSideB", "LabelSideB");
      w_.writeTextElement(QStringLiteral("DualLayeredSideA"), flag(rs.boolean(QStringLiteral("DualLayered"))));
      w_.writeTextElement(QStringLiteral("DualLayeredSideB"), flag(rs.boolean(QStringLiteral("DualLayeredSideB"))));
      w_.writeTextElement(QStringLiteral("DualSided"), flag(rs.boolean(QStringLiteral("DualSided"))));
      field(rs, "Location", "Location");
      field(rs, "Slot", "Slot");
      w_.writeEndElement();
    }
    w_.writeEndElement();
  }

  void purchase() {
    w_.writeStartElement(QStringLiteral("PurchaseInfo"));
    Recordset rs = query("SELECT * FROM PurchaseInfo WHERE ProfileID = ?");
    if (!rs.eof()) {
      price(rs, "PurchasePrice", "Price");
      const QString place = rs.text(QStringLiteral("PurchasePlace"));
      QString type, website;
      // Type and website belong to the retailer, not to the purchase, and are found through the
      // name of the place. A place unknown to the look-up gives two empty elements.
      if (const QVariantList* r = lookups_->retailers.find(place)) {
        type = LookupText(*r, 0);
        website = LookupText(*r, 1);
      }
      // The file uses one letter for these two types; any other stored type is written in full.
      if (type == QLatin1String("Online")) type = QStringLiteral("O");
      else if (type == QLatin1String("Local")) type = QStringLiteral("L");
      field(rs, "PurchasePlace", "PurchasePlace");
      text("PurchasePlaceType", type);
      text("PurchasePlaceWebsite", website);
      field(rs, "PurchaseDate", "PurchaseDate");
    }
    w_.writeEndElement();
  }

  void review() {
    // Left out without a stored review: the import would store one of zeros.
    Recordset rs = query("SELECT * FROM Reviews WHERE ProfileID = ?");
    if (rs.eof()) return;
    w_.writeStartElement(QStringLiteral("Review"));
    // Each mark's name serves as both the attribute and the column of the review row, so the two
    // have to stay the same.
    for (const char* mark : {"Film", "Video", "Audio", "Extras"}) attr(mark, rs.text(QLatin1String(mark)));
    w_.writeEndElement();
  }

  void exclusions(const QString& id) {
    const QString value = meta_.value(QStringLiteral("Exclusions"));
    if (value.isEmpty()) return;
    w_.writeStartElement(QStringLiteral("Exclusions"));
    // The stored value is a list joined by comma and blank: "A, B" gives the elements "A" and "B",
    // each holding "true". Doubled or trailing separators produce empty parts, which are skipped.
    for (const QString& part : value.split(QStringLiteral(", "))) {
      if (part.isEmpty()) continue;
      // The stored text itself becomes an element name, and the stream writer does not check
      // names; a part with a blank in it would make the whole file unreadable as XML. Such a part
      // is traced and dropped while the others are still written.
      if (!isXmlName(part)) {
        TraceLog(QStringLiteral("ExportSingleProfiler3Data: the exclusion '") + part + QStringLiteral("' of ") + id +
                     QStringLiteral(" is no element name; left out"),
                 1);
        continue;
      }
      w_.writeTextElement(part, QStringLiteral("true"));
    }
    w_.writeEndElement();
  }

  void events() {
    w_.writeStartElement(QStringLiteral("Events"));
    // Newest events first; UserID gives events with the same time stamp a steady order.
    for (Recordset rs = query("SELECT * FROM Events WHERE ProfileID = ? ORDER BY EventTimeStamp DESC, UserID");
         !rs.eof(); rs.moveNext()) {
      const QString user = rs.text(QStringLiteral("UserID"));
      QString email, phone;
      // For a user without a look-up entry the mail and phone attributes are written empty; the
      // name still appears, since it is derived from the ID itself.
      if (const QVariantList* u = lookups_->users.find(user)) {
        email = LookupText(*u, 0);
        phone = LookupText(*u, 1);
      }
      w_.writeStartElement(QStringLiteral("Event"));
      field(rs, "EventType", "EventType");
      field(rs, "Timestamp", "EventTimeStamp");
      const auto [first, last] = userName(user);
      w_.writeStartElement(QStringLiteral("User"));
      attr("FirstName", first);
      attr("LastName", last);
      attr("EmailAddress", email);
      attr("PhoneNumber", phone);
      w_.writeEndElement();
      w_.writeEndElement();
    }
    w_.writeEndElement();
  }

  void boxSet() {
    w_.writeStartElement(QStringLiteral("BoxSet"));
    // The same key is used in the other direction here: the profile is looked for as a child to
    // find the box set holding it, while the contents below are the children of the profile
    // itself.
    Recordset parent = query("SELECT * FROM BoxSet WHERE ChildID = ?");
    text("Parent", parent.eof() ? QString() : idWithoutKey(parent.text(QStringLiteral("BoxSetID"))));
    w_.writeStartElement(QStringLiteral("Contents"));
    for (Recordset rs = rows(ChildList::BoxSetContents); !rs.eof(); rs.moveNext())
      text("Content", idWithoutKey(rs.text(QStringLiteral("ChildID"))));
    w_.writeEndElement();
    w_.writeEndElement();
  }

  void loan() {
    w_.writeStartElement(QStringLiteral("LoanInfo"));
    Recordset rs = query("SELECT * FROM LoanInfo WHERE ProfileID = ?");
    // Without a loan row this is an invalid date, and the condition below then stops at its first
    // test, before it reads fields of a recordset at its end.
    const QDateTime due = rs.eof() ? QDateTime() : fromDbDate(rs.text(QStringLiteral("LoanedDue")));
    if (due.isValid() && due != noDate() &&
        IsLoanOverdue(due, rs.text(QStringLiteral("UserID")), rs.text(QStringLiteral("ProfileID")))) {
      w_.writeTextElement(QStringLiteral("Loaned"), flag(true));
      field(rs, "Due", "LoanedDue");
      const auto [first, last] = userName(rs.text(QStringLiteral("UserID")));
      w_.writeStartElement(QStringLiteral("User"));
      attr("FirstName", first);
      attr("LastName", last);
      w_.writeEndElement();
    } else {
      w_.writeTextElement(QStringLiteral("Loaned"), flag(false));
    }
    w_.writeEndElement();
  }

  // The notes text, then the additional infos inside "Notes" when asked: the
  // writer's indentation is off inside, so the text stays as it is.
  void notes(const QString& notesText) {
    w_.writeStartElement(QStringLiteral("Notes"));
    const QString t = XmlCleanText(FormatXMLValue(notesText, DaoType::dbMemo), &stripped_);
    // Remembered because the caller decides on the indentation. It is put back after "Notes" is
    // closed; earlier, the writer could add a line break and blanks before the end tag, and they
    // would become part of the notes.
    const bool indent = w_.autoFormatting();
    if (AdditionalInfosInProfilerExport) w_.setAutoFormatting(false);
    if (!t.isEmpty()) w_.writeCharacters(t);
    if (AdditionalInfosInProfilerExport) {
      w_.writeStartElement(QStringLiteral("AdditionalInfos"));
      for (Recordset rs = query("SELECT * FROM AdditionalInfo WHERE ProfileID = ? ORDER BY InfoName"); !rs.eof();
           rs.moveNext()) {
        w_.writeStartElement(QStringLiteral("Info"));
        attr("Name", rs.text(QStringLiteral("InfoName")));
        const QString type = rs.text(QStringLiteral("InfoType"));
        // The type is left out when empty, unlike the name, and has to precede the value, being an
        // attribute.
        if (!type.isEmpty()) attr("Type", type);
        const QString value = XmlCleanText(FormatXMLValue(rs.text(QStringLiteral("InfoValue")), DaoType::dbMemo), &stripped_);
        if (!value.isEmpty()) w_.writeCharacters(value);
        w_.writeEndElement();
      }
      w_.writeEndElement();
    }
    w_.writeEndElement();
    w_.setAutoFormatting(indent);
  }

  void awards(const Recordset& p) {
    // Awards are not tied to the ProfileID but found by the formatted title and the production
    // year, so profiles agreeing in both get the same awards.
    Recordset rs = GetMovieAwards(db_, FormatProfileTitle(p, true, false, false), p.text(QStringLiteral("ProdYear")),
                                  false);
    w_.writeStartElement(QStringLiteral("Awards"));
    for (; !rs.eof(); rs.moveNext()) {
      w_.writeStartElement(QStringLiteral("Award"));
      attr("Name", rs.text(QStringLiteral("Award")));
      attr("Category", rs.text(QStringLiteral("Category")));
      attr("Year", rs.text(QStringLiteral("Year")));
      // Written for winners; its absence stands for a nomination that did not win.
      if (rs.boolean(QStringLiteral("Won"))) attr("Won", QStringLiteral("true"));
      const QString nominee = XmlCleanText(rs.text(QStringLiteral("Nominee")), &stripped_);
      if (!nominee.isEmpty()) w_.writeCharacters(nominee);
      w_.writeEndElement();
    }
    w_.writeEndElement();
  }

  QXmlStreamWriter& w_;
  Database& db_;
  ExportLookups* lookups_;
  // Filled just when the constructor got no look-ups; lookups_ then points here. Otherwise
  // lookups_ belongs to the caller and must outlive the writer.
  std::optional<ExportLookups> own_;
  DbParams key_;
  QHash<QString, QString> meta_;
  int stripped_ = 0;
};

}  // namespace

namespace {
// One profile; without the run's look-ups (a single profile) the writer reads its own.
void exportProfiler3Row(QXmlStreamWriter& writer, const Recordset& profiles, ExportLookups* lookups) {
  // Checked before the pointer is dereferenced below. It throws instead of returning, so the
  // caller cannot take a skipped profile for a written one.
  if (!CurrentDatabase) throw DbError(QStringLiteral("No open database!"));
  progress().AddInfo(profiles.text(QStringLiteral("Title")), QString());
  Dvd3Writer(writer, *CurrentDatabase, lookups).write(profiles);
}
}  // namespace

// Passing no look-ups makes the writer build its own for this call, which would be wasteful when
// repeated over many profiles.
void ExportSingleProfiler3Data(QXmlStreamWriter& writer, const Recordset& profiles) {
  exportProfiler3Row(writer, profiles, nullptr);
}

bool ExportProfiler3Database(const QString& file, const QString& filter) {
  TraceLog(QStringLiteral("ExportProfiler3Database(") + file + QStringLiteral(", ") + filter + QLatin1Char(')'), 2);
  if (!CurrentDatabase) {
    ExportMessage(QStringLiteral("No open database!"));
    return false;
  }
  // Gives the condition and its parameters together; the count, row and ID queries below all use
  // this one result, so they select the same profiles.
  const CollectionTypeFilter types = ChooseCollectionTypeFilter(filter);
  if (types.cancelled) return false;
  XmlCollectionExport job;
  job.operation = QStringLiteral("ExportProfiler3Database");
  job.file = file;
  job.caption = Translate(QStringLiteral("Exporting DVD Profiler Collection..."));
  job.comments = {QStringLiteral(" Trovalan Version ") + AppVersion + QStringLiteral(" DVD Profiler Collection Export "),
                  QStringLiteral(" Exported: ") +
                      QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                      QLatin1Char(' ')};
  job.root = QStringLiteral("Collection");
  // The condition is appended without a blank here, so a non-empty types.where has to begin with
  // one.
  job.countSql = QStringLiteral("SELECT Count(*) AS [Count] FROM Profiles") + types.where;
  job.rowsSql = QStringLiteral("SELECT * FROM Profiles ") + types.where + QStringLiteral(" ORDER BY ProfileID");
  job.params = types.params;
  // Shared ownership, because the row callback is copied into the job and keeps the look-ups alive
  // for as long as any copy of it exists.
  auto lookups = std::make_shared<ExportLookups>(*CurrentDatabase);
  job.writeRow = [lookups](QXmlStreamWriter& w, const Recordset& rs) { exportProfiler3Row(w, rs, lookups.get()); };
  // Must keep the condition and the order of rowsSql, so that the IDs follow the same sequence as
  // the rows.
  job.idsSql = QStringLiteral("SELECT ProfileID FROM Profiles ") + types.where + QStringLiteral(" ORDER BY ProfileID");
  // A factory: each call builds look-ups on the database it is given and returns a row writer
  // bound to both. It goes to Dvd3Writer directly, so neither CurrentDatabase nor the progress
  // display is touched. The database is captured by reference and has to outlive the returned
  // function.
  job.workerRow = [](Database& db) {
    auto own = std::make_shared<ExportLookups>(db);
    return [&db, own](QXmlStreamWriter& w, const Recordset& rs) { Dvd3Writer(w, db, own.get()).write(rs); };
  };
  return RunXmlCollectionExport(job);
}
