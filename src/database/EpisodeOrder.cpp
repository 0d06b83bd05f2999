/*
 * Sorts episodes, proposes numbers for new ones and finds IDs for them. The comparison and the
 * text key both rest on leadingNumber and capped, while the SQL terms express the same rule with
 * TRIM, GLOB and CAST, so a change to one form has to be made in the others. The ID functions
 * start from the built ID and probe the database until one is free. They only read: an ID found
 * free is not reserved until the caller stores the episode.
 */
#include "database/EpisodeOrder.h"
#include "database/FieldText.h"
#include "database/RecordOps.h"

#include <algorithm>

#include "platform/Collation.h"
#include "platform/Db.h"

namespace {

// SQL's TRIM: blanks only.
QStringView trimBlanks(const QString& text) {
  // The view points into the characters of text, so it is valid only as long as the caller's
  // string lives.
  QStringView v(text);
  while (!v.isEmpty() && v.front() == u' ') v = v.mid(1);
  while (!v.isEmpty() && v.back() == u' ') v.chop(1);
  return v;
}

// The digits a text begins with, without leading zeros ("0" for zeros only);
// nullopt when it begins with no digit. Digits are ASCII, as SQL's GLOB '[0-9]*' reads them.
std::optional<QString> leadingNumber(const QString& text) {
  const QStringView v = trimBlanks(text);
  qsizetype end = 0;
  while (end < v.size() && v[end] >= u'0' && v[end] <= u'9') ++end;
  if (end == 0) return std::nullopt;
  // Stopping one short of the end keeps the last digit: "007" gives "7" and "000" gives "0".
  qsizetype start = 0;
  while (start < end - 1 && v[start] == u'0') ++start;
  return v.mid(start, end - start).toString();
}

// SQL's CAST stops at the largest 64-bit integer; so does this order.
const QString kLargest = QStringLiteral("9223372036854775807");

// Without leading zeros the longer digit string is the larger number, and at equal length text
// order is number order. So numbers of any length compare here without a conversion that could
// overflow.
QString capped(const QString& digits) {
  if (digits.size() > kLargest.size() || (digits.size() == kLargest.size() && digits > kLargest)) return kLargest;
  return digits;
}

}  // namespace

int CompareEpisodeNumbers(const QString& a, const QString& b) {
  const std::optional<QString> na = leadingNumber(a), nb = leadingNumber(b);
  // Exactly one of the two begins with a digit, and that one goes first.
  if (na.has_value() != nb.has_value()) return na ? -1 : 1;
  if (na) {
    const QString x = capped(*na), y = capped(*nb);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    if (const int c = x.compare(y)) return c;
  }
  // Reached when the numbers are equal or neither text has one: "01" and "1" both reduce to "1"
  // and are told apart by their text.
  return compareNoCase(a, b);
}

int CompareEpisodes(const QString& seasonA, const QString& numberA, const QString& seasonB, const QString& numberB) {
  if (const int c = CompareEpisodeNumbers(seasonA, seasonB)) return c;
  return CompareEpisodeNumbers(numberA, numberB);
}

QString EpisodeNumberKey(const QString& text) {
  const std::optional<QString> n = leadingNumber(text);
  if (!n) return QStringLiteral("1") + text;
  // Padding to 19 digits makes text order agree with number order: "2" becomes "0", eighteen
  // zeros, "2", a blank and "2", which sorts before the key of "10". The original text at the end
  // settles ties.
  return QStringLiteral("0") + capped(*n).rightJustified(kLargest.size(), u'0') + u' ' + text;
}

QString EpisodeNumberOrderSql(const QString& column) {
  // The column goes into the SQL as it stands, three times, so it must be a column name and not
  // typed text.
  return QStringLiteral("CASE WHEN TRIM(%1) GLOB '[0-9]*' THEN 0 ELSE 1 END, CAST(TRIM(%1) AS INTEGER), %1")
      .arg(column);
}

QString EpisodeOrderSql(const QString& alias) {
  const QString prefix = alias.isEmpty() ? QString() : alias + u'.';
  return EpisodeNumberOrderSql(prefix + QStringLiteral("Season")) + QStringLiteral(", ") +
         EpisodeNumberOrderSql(prefix + QStringLiteral("EpisodeNo"));
}

std::optional<QString> NextEpisodeNumberAfter(const QStringList& numbers) {
  if (numbers.isEmpty()) return QStringLiteral("01");
  // "01", "12+13" and "Special" leave 1, 12 and 13, so the next number is "14". A part that is not
  // wholly a number, such as "5a", is passed over.
  std::optional<qint64> highest;
  for (const QString& stored : numbers)
    for (const QString& part : stored.split(u'+')) {
      bool ok = false;
      const qint32 v = part.trimmed().toInt(&ok);
      if (ok && v >= 0 && (!highest || v > *highest)) highest = v;
    }
  if (!highest || *highest >= 2147483647) return std::nullopt;
  return QString::number(*highest + 1).rightJustified(2, u'0');
}

QStringList SeasonsOfSeries(Database& db, const QString& seriesId) {
  QStringList seasons;
  for (Recordset rs = db.openRecordset(QStringLiteral("SELECT DISTINCT Season FROM Episodes WHERE SeriesID = ? ORDER BY ") +
                                           EpisodeNumberOrderSql(QStringLiteral("Season")),
                                       {seriesId});
       !rs.eof(); rs.moveNext())
    seasons << rs.text(QStringLiteral("Season"));
  return seasons;
}

QStringList SeasonEpisodeNumbersOf(Database& db, const QString& seriesId, const QString& season) {
  QStringList numbers;
  // EpisodeID as the last term gives episodes with the same number a fixed order.
  for (Recordset rs = db.openRecordset(QStringLiteral("SELECT EpisodeNo FROM Episodes WHERE SeriesID = ? AND Season = ? "
                                                      "ORDER BY ") +
                                           EpisodeNumberOrderSql(QStringLiteral("EpisodeNo")) +
                                           QStringLiteral(", EpisodeID"),
                                       {seriesId, season});
       !rs.eof(); rs.moveNext())
    numbers << rs.text(QStringLiteral("EpisodeNo"));
  return numbers;
}

bool EpisodeNumberTaken(Database& db, const QString& seriesId, const QString& season, const QString& number) {
  // The number is compared as text, not by value: "1" does not find an episode stored as "01".
  return db.scalar(QStringLiteral("SELECT 1 FROM Episodes WHERE SeriesID = ? AND Season = ? AND EpisodeNo = ?"),
                   {seriesId, season, number})
      .isValid();
}

QString BuiltEpisodeID(const QString& seriesId, const QString& season, const QString& number) {
  return TextCutTo(seriesId + season + number, TextColumnSize(QStringLiteral("Episodes"), QStringLiteral("EpisodeID")));
}

QString FreeEpisodeID(Database& db, const QString& seriesId, const QString& season, const QString& number,
                      int* nextSuffix, const std::function<bool(const QString&)>& alsoTaken) {
  const QString base = BuiltEpisodeID(seriesId, season, number);
  const auto taken = [&db, &alsoTaken](const QString& id) {
    return db.scalar(QStringLiteral("SELECT 1 FROM Episodes WHERE EpisodeID = ?"), {id}).isValid() ||
           (alsoTaken && alsoTaken(id));
  };
  // A free built ID leaves nextSuffix untouched.
  if (!taken(base)) return base;
  const int size = TextColumnSize(QStringLiteral("Episodes"), QStringLiteral("EpisodeID"));
  // With "_2" and "_3" taken the result ends in "_4" and nextSuffix becomes 5, so the next call
  // skips the probes already made. Values below 2 start at 2.
  for (int n = std::max(2, nextSuffix ? *nextSuffix : 0);; ++n) {
    // The suffix stays whole: the base gives way to it where the ID would not fit.
    const QString suffix = u'_' + QString::number(n);
    // In a column of 20 characters the suffix "_10" leaves 17 for the base. A size of 0 passes 0
    // on, which TextCutTo reads as no limit.
    const QString id = TextCutTo(base, size > 0 ? size - int(suffix.size()) : 0) + suffix;
    if (!taken(id)) {
      if (nextSuffix) *nextSuffix = n + 1;
      return id;
    }
  }
}

bool UserRowsNameEpisodeID(Database& db, const QString& id) {
  static const char* const tables[] = {"Locks",        "Tags",     "Events",     "AdditionalInfo", "Reviews", "Genres",
                                       "Studios",      "Subtitles", "AudioFormats", "Features",    "VideoFormat"};
  if (db.scalar(QStringLiteral("SELECT 1 FROM Profile2Episodes WHERE EpisodeID = ?"), {id}).isValid()) return true;
  // What the TV import keeps of what a file said of an episode is not the user's.
  if (db.scalar(QStringLiteral("SELECT 1 FROM MetaInfo WHERE ProfileID = ? AND InfoName NOT IN (?, ?)"),
                {id, kSourceRecordInfo, kSourceEpisodeIdInfo})
          .isValid())
    return true;
  // These tables keep episode IDs in their ProfileID column, beside those of profiles. A further
  // table that holds the user's rows for episodes has to be added to the list, or a new episode
  // could take over its rows.
  for (const char* table : tables)
    if (db.scalar(QStringLiteral("SELECT 1 FROM ") + QLatin1String(table) + QStringLiteral(" WHERE ProfileID = ?"),
                  {id})
            .isValid())
      return true;
  return false;
}

QString FreeHandMadeEpisodeID(Database& db, const QString& seriesId, const QString& season, const QString& number) {
  // No suffix is kept between calls, so each search starts at "_2".
  return FreeEpisodeID(db, seriesId, season, number, nullptr,
                       [&db](const QString& id) { return UserRowsNameEpisodeID(db, id); });
}
