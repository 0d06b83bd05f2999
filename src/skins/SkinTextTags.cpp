/*
 * Turns the data of a profile into the text that replaces a skin tag. The functions read their
 * options from the tag through SkinAttr and SkinFlag, and take values from the record, from
 * arguments or from a query by profile id. Many do their work in a lambda handed to RecoveringTag,
 * which fills out; some assign the plain value first and the extended one afterwards. Lists append
 * the divider after each entry and pass the whole to CutDivider at the end. Stored text goes
 * through HtmlText, so markup added here must be joined on after that call.
 */
#include "skins/SkinTextTags.h"

#include <QSet>
#include <vector>

#include "core/DateText.h"
#include "core/Globals.h"
#include "core/SQLHelpers.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/ChildRows.h"
#include "database/DbInfo.h"
#include "platform/Db.h"
#include "skins/SkinBarcode.h"

namespace {

// Adds the description: "value: description", or the description alone.
void addDescription(QString& value, const QString& description) {
  // Without a description the value stays as it is, with no ": " left hanging at its end.
  if (description.isEmpty()) return;
  value = value.isEmpty() ? description : value + QStringLiteral(": ") + description;
}

// The medium may be stored under either spelling; the comparison is exact, letter case included.
bool isBluRay(const QString& medium) {
  return medium == QLatin1String("Blu-ray Disc") || medium == QLatin1String("BluRay");
}

}  // namespace

// ---- titles ----

QString GetDPTitle(const QString& tag, const SkinContext& ctx) {
  // The original title stands in for a blank title only while ShowTitle is on. With ShowTitle="NO"
  // and ShowDesc="YES" the value is still empty when the description is added, so the description
  // appears alone.
  return RecoveringTag(ctx.exportMode, QStringLiteral("TITLE"), QStringLiteral("GetDPTitle"), [&](QString& out) {
    QString value;
    if (SkinFlag(tag, "ShowTitle", "YES")) {
      value = ctx.record.text(QStringLiteral("Title"));
      const bool fallback = SkinFlag(tag, "UseOriginalTitleIfBlank", "YES");
      if (value.isEmpty() && fallback) value = ctx.record.text(QStringLiteral("OriginalTitle"));
    }
    // Assigned before the description is read, so out already holds the title should the next step
    // throw.
    out = HtmlText(value);
    if (!ctx.isEpisode && SkinFlag(tag, "ShowDesc", "NO")) {
      addDescription(value, ctx.record.text(QStringLiteral("Description")));
      out = HtmlText(value);
    }
  });
}

// Mirrors GetDPTitle with the roles swapped: the original title comes first and the title fills in
// when it is blank, unless the tag turns that off. The values arrive as arguments instead of being
// read from the record.
QString GetDPOriginalTitle(const QString& tag, const QString& title, const QString& originalTitle,
                           const QString& description, bool isEpisode, bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("ORIGINAL_TITLE"), QStringLiteral("GetDPOriginalTitle"),
                       [&](QString& out) {
                         QString value = originalTitle;
                         if (SkinFlag(tag, "UseTitleIfBlank", "YES") && value.isEmpty()) value = title;
                         // The plain title is stored first, then replaced by the version that may
                         // carry the description.
                         out = HtmlText(value);
                         if (!isEpisode && SkinFlag(tag, "ShowDesc", "NO")) addDescription(value, description);
                         out = HtmlText(value);
                       });
}

// Episodes give an empty text before any option is read. For other profiles the sort title
// replaces a blank original sort title by default.
QString GetTRVOriginalSortTitle(const QString& tag, const QString& sortTitle, const QString& originalSortTitle,
                                bool isEpisode, bool exportMode) {
  if (isEpisode) return QString();
  return RecoveringTag(exportMode, QStringLiteral("ORIGINALTITLE"), QStringLiteral("GetTRVOriginalSortTitle"),
                       [&](QString& out) {
                         QString value = originalSortTitle;
                         if (SkinFlag(tag, "UseSortTitleIfBlank", "YES") && value.isEmpty()) value = sortTitle;
                         out = HtmlText(value);
                       });
}

QString GetTRVCustomTitle(const QString& tag, const QString& title, const QString& customTitle,
                          const QString& originalTitle, const QString& description, bool isEpisode, bool exportMode) {
  // An episode shows its title at once, and none of the tag's options apply.
  if (isEpisode) return HtmlText(title);
  return RecoveringTag(exportMode, QStringLiteral("CUSTOM_TITLE"), QStringLiteral("GetTRVCustomTitle"), [&](QString& out) {
    QString value = customTitle;
    // The order of the two fallbacks matters: the original title is tried first and on request
    // only, the title second and by default. With both on, a blank custom title and a blank
    // original title end in the title.
    if (value.isEmpty() && SkinFlag(tag, "UseOriginalTitleIfBlank", "NO")) value = originalTitle;
    if (value.isEmpty() && SkinFlag(tag, "UseTitleIfBlank", "YES")) value = title;
    out = HtmlText(value);
    if (SkinFlag(tag, "ShowDesc", "NO")) addDescription(value, description);
    out = HtmlText(value);
  });
}

// ---- lists ----

QString GetDPList(const QString& table, const QString& tag, const QString& id) {
  // The column is named like the table without its last letter: "Genres" is read from "Genre",
  // "Subtitles" from "Subtitle".
  const QString column = table.left(table.size() - 1);
  const QString divider = SkinAttr(tag, "Divider", ", ");
  // The table name is one of three fixed names chosen by the dispatcher.
  const ChildList list = table == QLatin1String("Genres")      ? ChildList::Genres
                         : table == QLatin1String("Subtitles") ? ChildList::Subtitles
                                                               : ChildList::Features;
  // Rows come back in the order OpenChildRows gives them, and each value is translated, if the tag
  // asks for it, before it is escaped.
  Recordset rs = OpenChildRows(CurrentDb(), list, id, column);
  QString out;
  for (; !rs.eof(); rs.moveNext())
    out += HtmlText(TranslateIfSet(tag, rs.text(column))) + divider;
  return CutDivider(out, divider);
}

// Works in two passes: the first reads all rows and collects the parents, the second writes the
// entries. One pass would not do, because a parent can be read before the child that makes it one.
QString GetDPTags(const QString& id, const QString& tag) {
  const QString divider = SkinAttr(tag, "Divider", ", ");
  const bool fullName = SkinFlag(tag, "UseFullName", "NO");
  const bool removeParents = SkinFlag(tag, "RemoveParents", "NO");
  struct Entry { QString full, shown; };
  std::vector<Entry> entries;
  // A parent is a tag whose full name and "/" begin another tag's full name,
  // wherever in the stored order either stands.
  QSet<QString> parents;
  Recordset rs = SkinRows(ChildRowsSql(ChildList::Tags, QStringLiteral("TagName, FullyQualifiedName")), {id});
  for (; !rs.eof(); rs.moveNext()) {
    const QString full = rs.text(QStringLiteral("FullyQualifiedName"));
    // Each part of the full name that ends before a "/" is a parent: "A/B/C" adds "A" and "A/B". A
    // name that starts with "/" adds nothing, as the loop ends at position 0.
    if (removeParents)
      for (qsizetype slash = full.indexOf(QLatin1Char('/')); slash > 0; slash = full.indexOf(QLatin1Char('/'), slash + 1))
        parents.insert(full.left(slash));
    // The full name is kept even when the short one is shown, since the parents are compared by
    // full name.
    entries.push_back({full, fullName ? full : rs.text(QStringLiteral("TagName"))});
  }
  QString out;
  // Without RemoveParents the set is empty and all entries stay. An entry without a full name also
  // stays, as it cannot be told to be a parent.
  for (const Entry& e : entries)
    if (e.full.isEmpty() || !parents.contains(e.full))
      out += QStringLiteral("<NOBR>") + HtmlText(e.shown) + QStringLiteral("</NOBR>") + divider;
  return CutDivider(out, divider);
}

// One set of rows serves two tags: mediaCompanies picks the rows whose type is "Media Company",
// and its absence picks all the others.
QString GetDPStudios(const QString& tag, const QString& id, bool mediaCompanies) {
  const QString divider = SkinAttr(tag, "Divider", ", ");
  Recordset rs = SkinRows(ChildRowsSql(ChildList::Studios, QStringLiteral("Studio, Type")), {id});
  QString out;
  for (; !rs.eof(); rs.moveNext()) {
    const QString type = rs.text(QStringLiteral("Type"));
    // Compares two truth values, so a row is kept when they agree: a "Media Company" row is
    // skipped when studios are wanted, and any other type is skipped when media companies are
    // wanted.
    if ((type == QLatin1String("Media Company")) != mediaCompanies) continue;
    // The name and its type stand together in one NOBR, with the divider outside, so a line can
    // break between entries but not within one.
    out += QStringLiteral("<NOBR>") + HtmlText(rs.text(QStringLiteral("Studio")));
    if (SkinFlag(tag, "ShowType", "NO") && !type.isEmpty())
      out += QStringLiteral(" (") + HtmlText(TranslateIfSet(tag, type)) + QLatin1Char(')');
    out += QStringLiteral("</NOBR>") + divider;
  }
  return CutDivider(out, divider);
}

QString GetDPMediaCompany(const QString& id) {
  // The first media company as it was stored.
  Recordset rs = SkinRows(ChildRowsSql(ChildList::MediaCompanies, QStringLiteral("Studio")), {id});
  return rs.eof() ? QString() : HtmlText(rs.text(QStringLiteral("Studio")));
}

// ---- fields ----

QString GetDPRating(const QString& tag, const SkinContext& ctx) {
  // With ShowDetails the rating is followed by the translated word "for" and the details, as in "R
  // for violence". Episodes get the bare rating, and so do profiles whose details are empty.
  return RecoveringTag(ctx.exportMode, QStringLiteral("RATING"), QStringLiteral("GetDPRating"), [&](QString& out) {
    QString value = ctx.record.text(QStringLiteral("Rating"));
    // The bare rating is in place before the details are read.
    out = HtmlText(value);
    if (!ctx.isEpisode && SkinFlag(tag, "ShowDetails", "NO")) {
      const QString details = ctx.record.text(QStringLiteral("RatingDetails"));
      if (!details.isEmpty())
        value += QLatin1Char(' ') + Translate(QStringLiteral("for")) + QLatin1Char(' ') + details;
    }
    out = HtmlText(value);
  });
}

// The tag's options are tried in a fixed order: bars first, then the formatted number, which is
// the default, and last the bare id. The bare id therefore needs Formatted="NO".
QString GetDPUPC(const QString& tag, const SkinContext& ctx) {
  return RecoveringTag(ctx.exportMode, QStringLiteral("UPC"), QStringLiteral("GetDPUPC"), [&](QString& out) {
    // Bars are made for profiles only; an episode with this flag goes on to the forms below. The
    // encoded bars are put out without HtmlText.
    if (!ctx.isEpisode && SkinFlag(tag, "BarcodeEncoding", "NO")) {
      out = EncodeEANBars(ctx.record.text(QStringLiteral("UPC")));
      return;
    }
    if (SkinFlag(tag, "Formatted", "YES")) {
      out = HtmlText(ctx.isEpisode ? ctx.record.text(QStringLiteral("EpisodeNo"))
                                   : FormatUPC(ctx.record.text(QStringLiteral("UPC"))));
      return;
    }
    // Episodes and profiles keep their ids in different columns of the record.
    QString id = ctx.record.text(ctx.isEpisode ? QStringLiteral("EpisodeID") : QStringLiteral("ProfileID"));
    // Removes each "Key_" from the id, so "Key_123" becomes "123".
    out = HtmlText(id.remove(QStringLiteral("Key_")));
  });
}

namespace {
// Reads a number the lenient way: an empty text is 0, a whole number is taken as it is, and a
// decimal number is rounded, so 90.6 becomes 91. Anything else throws SkinTagError, so callers
// either run inside RecoveringTag or test with IsNumericText first.
qlonglong wholeNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  qlonglong n = t.toLongLong(&ok);
  if (ok) return n;
  if (IsNumericText(t)) {
    QString d = t;
    if (DecimalSeparator != QLatin1String(".")) d.replace(DecimalSeparator, QStringLiteral("."));
    const double v = d.toDouble(&ok);
    if (ok) return qRound64(v);
  }
  throw SkinTagError(QStringLiteral("Type mismatch"));
}
}  // namespace

// The first flag set decides among the forms: total minutes, hours, left-over minutes, or hours
// and minutes when none is set. A runtime of 125 gives "125", "2", "5" or "2:05".
QString GetDPRuntime(const QString& tag, const QString& runtime, bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("RUNTIME"), QStringLiteral("GetDPRuntime"), [&](QString& out) {
    const QString text = runtime.isEmpty() ? QStringLiteral("0") : runtime;
    // The stored text is returned unread here, so a runtime that is not a number does not throw in
    // this form.
    if (SkinFlag(tag, "TotalInMins", "NO")) { out = HtmlText(text); return; }
    const qlonglong minutes = wholeNumber(text);
    if (SkinFlag(tag, "HoursOnly", "NO")) { out = QString::number(minutes / 60); return; }
    if (SkinFlag(tag, "MinsOnly", "NO")) { out = QString::number(minutes % 60); return; }
    // The minutes are padded to two digits; an empty runtime counts as 0 and gives "0:00".
    out = QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
  });
}

QString GetDPReleaseDate(const QString& tag, const QVariant& released, bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("RELEASEDATE"), QStringLiteral("GetDPReleaseDate"), [&](QString& out) {
    // Tested before the conversion, so a missing date gives the tag's Blank text whatever the
    // other options say.
    if (IsNoDate(released)) { out = SkinAttr(tag, "Blank", ""); return; }
    const QDateTime date = DateFromValue(released);
    if (SkinFlag(tag, "YearOnly", "NO")) {
      const QString digits = SkinAttr(tag, "YearDigits", "2");
      int n = 2;
      // YearDigits that is not a number leaves n at 2. A number other than 2 or 4 matches neither
      // pattern and out stays empty.
      if (IsNumericText(digits)) n = static_cast<int>(wholeNumber(digits));
      if (n == 2) out = FormatDatePattern(date, QStringLiteral("yy"));
      else if (n == 4) out = FormatDatePattern(date, QStringLiteral("yyyy"));
      return;
    }
    const QString pattern = SkinAttr(tag, "DateFormat", "");
    // Without a DateFormat the date is written in the general form. The result is escaped because
    // the pattern comes from the tag and can hold any characters.
    out = HtmlText(pattern.isEmpty() ? GeneralDateText(date) : FormatDatePattern(date, pattern));
  });
}

QString GetDPRegions(const QString& tag, const QString& profileId, bool singleRegion, const QString& medium,
                     bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("REGIONS"), QStringLiteral("GetDPRegions"), [&](QString& out) {
    // The list in stored order; the single region is the lowest one.
    QStringList regions;
    // The 0 is a placeholder, not a region: the empty list marks the first row, whose number is
    // then taken whatever it is. The test must therefore come before the row is added to the list.
    qlonglong lowest = 0;
    Recordset rs = SkinRows(ChildRowsSql(ChildList::Regions, QStringLiteral("Region")), {profileId});
    for (; !rs.eof(); rs.moveNext()) {
      const qlonglong region = rs.integer(QStringLiteral("Region"));
      if (regions.isEmpty() || region < lowest) lowest = region;
      regions << rs.text(QStringLiteral("Region"));
    }
    QString result = singleRegion ? (regions.isEmpty() ? QString() : QString::number(lowest)) : regions.join(QLatin1Char(','));
    // Blu-ray regions are letters, so the digits are exchanged in the finished text: "1,2" becomes
    // "A,B". A 0 is left alone and can still be recognised below.
    if (isBluRay(medium)) {
      result.replace(QLatin1Char('1'), QLatin1Char('A'));
      result.replace(QLatin1Char('2'), QLatin1Char('B'));
      result.replace(QLatin1Char('3'), QLatin1Char('C'));
    }
    // No rows and a lone "0" both mean no region and give the NoRegion text without the prefix. A
    // list such as "0,1" is shown as it is.
    if (!result.isEmpty() && result != QLatin1String("0")) out = SkinAttr(tag, "Prefix", "") + HtmlText(result);
    else out = SkinAttr(tag, "NoRegion", "Region 0");
  });
}

QString GetDPSRP(const QString& profileId, bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("SRP"), QStringLiteral("GetDPSRP"), [&](QString& out) {
    // The left join keeps the price row when its currency has no entry in Currencies; the symbol
    // is then blank.
    Recordset rs = SkinRows(
        "SELECT s.SRPValue, c.CurrencySymbol FROM SRPInfo s LEFT JOIN Currencies c ON c.CurrencyID = s.CurrencyID "
        "WHERE s.ProfileID = ?",
        {profileId});
    if (rs.eof()) return;
    const QVariant v = rs.value(QStringLiteral("SRPValue"));
    // A null price leaves the currency symbol alone, unlike GetDPPurchasePrice, which then returns
    // nothing.
    out = HtmlText(FixEuroSign(rs.text(QStringLiteral("CurrencySymbol"))) +
                   (v.isNull() ? QString() : NumberText(v.toDouble())));
  });
}

// The three known collection types take their text from the tag, with an English default. Any
// other type shows its own name, translated if the tag asks for it. The comparison is exact,
// letter case included.
QString GetDPOwnership(const QString& tag, const QString& colType) {
  if (colType == QLatin1String("WishList")) return SkinAttr(tag, "IfWishList", "Wishlist");
  if (colType == QLatin1String("Ordered")) return SkinAttr(tag, "IfOrdered", "Ordered");
  if (colType == QLatin1String("Owned")) return SkinAttr(tag, "IfOwned", "Owned");
  return HtmlText(TranslateIfSet(tag, colType));
}

QString GetDPLock(const QString& lockName, const QString& tag, const QString& id) {
  // The audio lock is stored as "AudioTracks" or, in older data, "AudioFormats".
  QStringList names{lockName};
  if (lockName.compare(QLatin1String("AudioTracks"), Qt::CaseInsensitive) == 0) names << QStringLiteral("AudioFormats");
  // The additional info lock also goes by two names, so both are looked up.
  if (lockName.compare(QLatin1String("AdditionalInfo"), Qt::CaseInsensitive) == 0)
    names << QStringLiteral("AdditionalInfos");
  bool locked = false;
  for (const QString& name : names) {
    Recordset rs = SkinRows("SELECT LockName FROM Locks WHERE ProfileID = ? AND LockName = ?", {id, name});
    // One locked name is enough, and the remaining name is then not queried.
    if (IsLocked(rs, name)) { locked = true; break; }
  }
  return locked ? SkinAttr(tag, "IfSet", "Locked") : SkinAttr(tag, "IfNotSet", "");
}

QString GetDPPurchaseDate(const QString& tag, const QString& profileId, bool isEpisode) {
  if (isEpisode) return QString();
  Recordset rs = SkinRows("SELECT PurchaseDate FROM PurchaseInfo WHERE ProfileID = ?", {profileId});
  if (rs.eof()) return QString();
  const QVariant v = rs.value(QStringLiteral("PurchaseDate"));
  if (v.isNull()) return QString();
  const QString date = GeneralDateText(v);
  // A date whose text is empty or just midnight counts as not entered.
  if (date.isEmpty() || date == QLatin1String("00:00:00")) return QString();
  // The prefix is added only when there is a date, so a skin can put a label in it that vanishes
  // with the value. GetDPPurchasePlace does the same.
  return SkinAttr(tag, "Prefix", "") + HtmlText(date);
}

QString GetDPPurchasePlace(const QString& tag, const QString& profileId, bool isEpisode) {
  if (isEpisode) return QString();
  Recordset rs = SkinRows("SELECT PurchasePlace FROM PurchaseInfo WHERE ProfileID = ?", {profileId});
  if (rs.eof()) return QString();
  const QString place = rs.text(QStringLiteral("PurchasePlace"));
  return place.isEmpty() ? QString() : SkinAttr(tag, "Prefix", "") + HtmlText(place);
}

// Gives the currency symbol followed by the price. A missing row or a null price gives an empty
// text, while a price of 0 is a value and is shown.
QString GetDPPurchasePrice(const QString& profileId, bool isEpisode) {
  if (isEpisode) return QString();
  Recordset rs = SkinRows(
      "SELECT p.Price, c.CurrencySymbol FROM PurchaseInfo p LEFT JOIN Currencies c ON c.CurrencyID = p.CurrencyID "
      "WHERE p.ProfileID = ?",
      {profileId});
  if (rs.eof()) return QString();
  const QVariant v = rs.value(QStringLiteral("Price"));
  if (v.isNull()) return QString();
  return HtmlText(FixEuroSign(rs.text(QStringLiteral("CurrencySymbol"))) + NumberText(v.toDouble()));
}

QString GetDPSidesLayers(const QString& tag, const QString& id, bool layers, bool isEpisode, bool exportMode) {
  if (isEpisode) return QString();
  return RecoveringTag(exportMode, QStringLiteral("SIDES_LAYERS"), QStringLiteral("GetDPSidesLayers"), [&](QString& out) {
    // The last disc (the highest disc number) decides.
    Recordset rs = SkinRows(ChildRowsSql(ChildList::Discs, QStringLiteral("DualSided, DualLayered, Flipper")), {id});
    // Tested before moveLast, so a profile without discs gives an empty text.
    if (rs.eof()) return;
    rs.moveLast();
    // One function serves two tags: layers picks the layer text, otherwise the sides are
    // described. A flipper is tested before the dual-sided flag and wins when both are set.
    if (layers) {
      out = FlagColumn(rs, "DualLayered") ? SkinAttr(tag, "Dual", "Double-Layered") : SkinAttr(tag, "Single", "Single-Layered");
    } else if (FlagColumn(rs, "Flipper")) {
      out = SkinAttr(tag, "Flipper", "Flipper");
    } else {
      out = FlagColumn(rs, "DualSided") ? SkinAttr(tag, "Dual", "Double-Sided") : SkinAttr(tag, "Single", "Single-Sided");
    }
  });
}

// ---- formats ----

QString GetDP16x9(const QString& tag, const QString& id) {
  // A profile without a format row and one without the flag both give an empty text.
  Recordset rs = SkinRows("SELECT F16X9 FROM VideoFormat WHERE ProfileID = ?", {id});
  if (rs.eof() || !FlagColumn(rs, "F16X9")) return QString();
  return SkinAttr(tag, "Text", "Anamorphic Widescreen");
}

QString GetDPVidStandard(const QString& id) {
  Recordset rs = SkinRows("SELECT VideoStandard FROM VideoFormat WHERE ProfileID = ?", {id});
  return rs.eof() ? QString() : HtmlText(rs.text(QStringLiteral("VideoStandard")));
}

QString GetDPVidFormats(const QString& tag, const QString& id, bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("VIDFORMATS"), QStringLiteral("GetDPVidFormats"), [&](QString& out) {
    Recordset rs = SkinRows("SELECT * FROM VideoFormat WHERE ProfileID = ?", {id});
    if (rs.eof()) return;
    const QString maxText = SkinAttr(tag, "MaxList", "0");
    int maxList = 0;
    // MaxList that is not a number stays 0, and 0 means no limit.
    if (IsNumericText(maxText)) maxList = static_cast<int>(wholeNumber(maxText));
    const QString divider = SkinAttr(tag, "Divider", ", ");
    const bool ratios = SkinFlag(tag, "Ratios", "NO");
    int count = 0;
    QString wide;
    // Anamorphic is tested first, so a picture with both flags gets one widescreen entry and not
    // two.
    if (FlagColumn(rs, "F16X9")) wide = QStringLiteral("Anamorphic Widescreen");
    else if (FlagColumn(rs, "LetterBox")) wide = QStringLiteral("Widescreen");
    if (!wide.isEmpty()) {
      // The stored aspect ratio goes to the widescreen entry only; the two entries below carry
      // their ratio in their fixed text.
      if (ratios) wide += QLatin1Char(' ') + HtmlText(rs.text(QStringLiteral("AspectRatio")));
      out += wide + divider;
      count = 1;
    }
    if (FlagColumn(rs, "FullFrame") && (count < maxList || maxList == 0)) out += QStringLiteral("Full Frame 1.33:1") + divider;
    if (FlagColumn(rs, "PanAndScan") && (count < maxList || maxList == 0)) out += QStringLiteral("Pan & Scan 1.33:1") + divider;
    out = CutDivider(out, divider);
  });
}

namespace {
// Shortens the known long names by exact match; any other name is passed on as stored.
QString shortCompression(const QString& c) {
  if (c == QLatin1String("DD (Dolby Digital)")) return QStringLiteral("DD");
  if (c == QLatin1String("PCM (Pulse Code Modulation)")) return QStringLiteral("PCM");
  if (c == QLatin1String("DTS (Digital Theater Systems)")) return QStringLiteral("DTS");
  if (c == QLatin1String("MPEG Audio Stream")) return QStringLiteral("MPEG");
  return c;
}
// Turns the channel names in the table into numbers, by exact match. A name not listed, or an
// empty one, comes back unchanged.
QString channelCount(const QString& c) {
  static const std::pair<const char*, const char*> table[] = {
      {"Mono", "1"}, {"Stereo", "2"}, {"Dolby Surround", "3"}, {"Pro-logic", "4"},
      {"5.0 Surround", "5"}, {"5.1 Surround", "5.1"}, {"6.1 Surround", "6.1"}, {"7.1 Surround", "7.1"}};
  for (const auto& [from, to] : table)
    if (c == QLatin1String(from)) return QString::fromLatin1(to);
  return c;
}
}  // namespace

// Writes one entry per audio track as language, compression and channels, for example "English: DD
// 5.1". Both names are shortened before they are translated, so translations are looked up for the
// short forms.
QString GetDPAudioFormats(const QString& tag, const QString& id, bool exportMode) {
  return RecoveringTag(exportMode, QStringLiteral("AUDIOTRACKS"), QStringLiteral("GetDPAudioFormats"), [&](QString& out) {
    const QString divider = SkinAttr(tag, "Divider", ", ");
    Recordset rs = SkinRows(ChildRowsSql(ChildList::Audio, QStringLiteral("Language, Compression, Channels")), {id});
    for (; !rs.eof(); rs.moveNext()) {
      const QString language = rs.text(QStringLiteral("Language"));
      const QString compression = shortCompression(rs.text(QStringLiteral("Compression")));
      const QString channels = channelCount(rs.text(QStringLiteral("Channels")));
      QString entry;
      if (SkinFlag(tag, "Translate", "NO")) {
        entry = Translate(language) + QStringLiteral(": ") + Translate(compression) + QLatin1Char(' ') + channels;
      } else {
        entry = language + QStringLiteral(": ") + compression;
        // A track without channels gets no blank at its end.
        if (!channels.isEmpty()) entry += QLatin1Char(' ') + channels;
      }
      // The entry is escaped as a whole, and the divider is added after that so markup in it
      // survives.
      out += HtmlText(entry) + divider;
    }
    out = CutDivider(out, divider);
  });
}

// ---- other ----

QString GetTRVAdditionalInfo(const QString& tag, const QString& id) {
  // InfoName selects between two forms: the bare values of that one info, joined without a
  // divider, or all infos sorted by name, each under its name in bold.
  const QString infoName = SkinAttr(tag, "InfoName", "");
  QString out;
  if (!infoName.isEmpty()) {
    Recordset rs = SkinRows("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = ?", {id, infoName});
    // Escaping comes first; the other way round, the markup made from the line breaks would be
    // escaped too.
    for (; !rs.eof(); rs.moveNext()) out += LineBreaksAsHtml(HtmlText(rs.text(QStringLiteral("InfoValue"))));
    return out;
  }
  const QString divider = SkinAttr(tag, "Divider", "BREAK");
  Recordset rs = SkinRows("SELECT InfoName, InfoValue FROM AdditionalInfo WHERE ProfileID = ? ORDER BY InfoName", {id});
  for (; !rs.eof(); rs.moveNext())
    out += QStringLiteral("<b>") + HtmlText(TranslateIfSet(tag, rs.text(QStringLiteral("InfoName")))) +
           QStringLiteral("</b><br/>") + LineBreaksAsHtml(HtmlText(rs.text(QStringLiteral("InfoValue")))) + divider;
  return CutDivider(out, divider);
}

// Takes the language as an argument, so the choice does not depend on the system setting;
// GetProgramLanguage supplies that. Languages without a case of their own get the text in
// LocalLanguage.
QString ProgramLanguageFor(QLocale::Language language) {
  switch (language) {
    case QLocale::German: return QStringLiteral("German");
    case QLocale::English: return QStringLiteral("English");
    case QLocale::French: return QStringLiteral("French");
    case QLocale::Dutch: return QStringLiteral("Dutch");
    case QLocale::Portuguese: return QStringLiteral("Protuguese");
    default: return HtmlText(LocalLanguage);
  }
}

QString GetProgramLanguage() { return ProgramLanguageFor(QLocale::system().language()); }

// Lists the category names in the crew mapping, each one once and in the order of first
// appearance.
QString GetTRVCrewCategories(const QString& tag) {
  const QString divider = SkinAttr(tag, "Divider", ",");
  QStringList seen;
  QString out;
  // The mapping is a list of pairs parted by "|", with the category after the "=":
  // "x=Crew|y=Crew|z=Art|" gives Crew and Art. The part before the "=" is not used.
  const QStringList pieces = ReadDbInfo(QStringLiteral("CrewMapping"), QString()).split(QLatin1Char('|'));
  for (const QString& piece : pieces) {
    const QStringList parts = piece.split(QLatin1Char('='));
    if (parts.size() < 2) continue;  // an empty or broken piece (a trailing "|") names no category
    const QString& category = parts.at(1);
    // Several pairs can lead to the same category; letter case counts in the comparison.
    if (seen.contains(category)) continue;
    seen << category;
    out += HtmlText(category) + divider;
  }
  return CutDivider(out, divider);
}
