/*
 * Formats single stored values as display text and builds the addresses behind the profile links.
 * The functions keep no state apart from lookup tables built on first use and constant afterwards.
 * MediaIconKey and MediaIconKeys both draw on mediaTable, so a new medium is added there alone.
 * The two UPC functions share the sites, the path and the encoding but prepare the ID differently.
 */
#include "display/DisplayText.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QUrl>
#include <cmath>
#include <vector>

#include "core/Translate.h"
#include "platform/Db.h"

namespace {
const QString kContributionPath = QStringLiteral("/Forums.aspx?task=contributionnotes&type=DVD&ProfileUPC=");

// Reads by way of the text form, so numbers and numeric text are treated alike. A null leaves out
// untouched; text that is no number sets it to 0 and returns false.
bool readNumber(const QVariant& v, double& out) {
  if (v.isNull() || !v.isValid()) return false;
  bool ok = false;
  out = v.toString().trimmed().toDouble(&ok);
  return ok;
}

// Percent-encoding yields ASCII only, so the Latin-1 conversion loses nothing.
QString encodeComponent(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }
}  // namespace

QString RuntimeClock(qint64 minutes) {
  qint64 m = minutes % 1440;
  // The C++ remainder takes the sign of the dividend: -30 stays -30 and becomes 1410 here, shown
  // as 23:30.
  if (m < 0) m += 1440;
  return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString RuntimeText(const QVariant& runtime) {
  const QString caption = Translate(QStringLiteral("Runtime:"));
  if (runtime.isNull() || !runtime.isValid()) return caption;
  double value = 0;
  // Fractions round down, also below zero: 95.7 gives 95, and -0.5 gives -1, whose clock reads
  // 23:59.
  const qint64 n = readNumber(runtime, value) ? static_cast<qint64>(std::floor(value)) : 0;
  return caption + QLatin1Char(' ') + QString::number(n) + Translate(QStringLiteral("min")) + QStringLiteral(" (") +
         RuntimeClock(n) + QLatin1Char(')');
}

QString WishListPriorityName(const QVariant& priority) {
  static const char* const names[] = {"Vague interest", "Like to have it", "Want it", "Really want it", "Need it"};
  if (priority.isNull() || !priority.isValid()) return QString();
  bool ok = false;
  const int n = priority.toString().trimmed().toInt(&ok);
  // The range check also guards the array, as priority 1 is names[0] and 5 is names[4]. Text such
  // as "3.0" is not an integer and gives "" as well.
  if (!ok || n < 1 || n > 5) return QString();
  return QString::fromLatin1(names[n - 1]);
}

QString WishListPriorityText(const QVariant& priority) {
  const QString name = WishListPriorityName(priority);
  // An empty name is not passed to Translate; the caption then stands alone with its trailing
  // blank.
  return Translate(QStringLiteral("Wishlist Priority:")) + QLatin1Char(' ') + (name.isEmpty() ? name : Translate(name));
}

QString RegionDisplay(const QString& region, const QString& medium) {
  // The comparison is case-sensitive, unlike the one in MediaIconKey: "blu-ray disc" gets the
  // Blu-ray picture, but its region "1" stays "1".
  if (medium == QLatin1String("Blu-ray Disc")) {
    if (region == QLatin1String("1")) return QStringLiteral("A");
    if (region == QLatin1String("2")) return QStringLiteral("B");
    if (region == QLatin1String("3")) return QStringLiteral("C");
  }
  return region;
}

QString RegionsText(const QStringList& regions, const QString& medium) {
  QStringList shown;
  for (const QString& r : regions) shown << RegionDisplay(r, medium);
  return Translate(QStringLiteral("Regions:")) + QLatin1Char(' ') +
         (shown.isEmpty() ? QStringLiteral("n/a") : shown.join(QStringLiteral(", ")));
}

namespace {
struct MediaEntry {
  const char* key;
  std::vector<const char*> names;
};
// Names must be in lower case, because MediaIconKey lowers its argument before the lookup. A name
// belongs in one entry only, since a later one would replace it in the hash. The order of entries
// is the order MediaIconKeys reports.
const std::vector<MediaEntry>& mediaTable() {
  static const std::vector<MediaEntry> table = {
      {"DVD", {"dvd"}},
      {"DVDVideo", {"dvd-video", "dvd video"}},
      {"BluRay", {"blu-ray disc", "bluray", "blu ray", "blu-ray"}},
      {"HDDVD", {"hd dvd", "hd dvd/dvd", "hd-dvd", "hddvd", "hd-dvd/dvd", "hddvd/dvd"}},
      {"DVDAudio", {"dvd-audio", "dvd audio"}},
      {"Manga", {"manga"}},
      {"LD", {"ld", "laserdisc", "laser-disc"}},
      {"CD", {"cd", "compact disc"}},
      {"VHS", {"vhs", "video"}},
      {"SACD", {"sacd", "super audio cd"}},
      {"DVHS", {"dvhs", "d-vhs"}},
      {"DivX", {"divx"}},
      {"Xvid", {"xvid"}},
      {"VCD", {"vcd", "video cd", "view cd", "compact disc digital video"}},
      {"CDi", {"cdi", "cd-i", "compact disc interactive"}},
      {"MD", {"md", "mini disc", "mini-disc"}},
      {"CDR", {"cdr", "cd-r"}},
      {"CDRW", {"cdrw", "cd-rw"}},
      {"DCC", {"dcc", "digital compact cassette"}},
      {"DAT", {"dat", "digital audio tape"}},
      {"CC", {"cc", "compact cassette", "mc", "music cassette", "tape"}},
  };
  return table;
}
}  // namespace

QString MediaIconKey(const QString& medium) {
  static const QHash<QString, QString> byName = [] {
    QHash<QString, QString> h;
    for (const auto& e : mediaTable())
      for (const char* n : e.names) h.insert(QString::fromLatin1(n), QString::fromLatin1(e.key));
    return h;
  }();
  // An unknown medium finds nothing and gives an empty string. Blanks are not trimmed, so "DVD "
  // with a trailing blank finds no key.
  return byName.value(medium.toLower());
}

const QStringList& MediaIconKeys() {
  static const QStringList keys = [] {
    QStringList k;
    for (const auto& e : mediaTable()) k << QString::fromLatin1(e.key);
    return k;
  }();
  return keys;
}

QString DisplayDate(const QVariant& stored) {
  if (stored.isNull() || !stored.isValid()) return QString();
  const QDateTime dt = fromDbDate(stored.toString());
  if (!dt.isValid() || dt == noDate()) return QString();
  const QLocale loc = QLocale::system();
  QString text = loc.toString(dt.date(), QLocale::ShortFormat);
  // Midnight stands for a date without a time, so a value stored at exactly 00:00:00 shows its
  // date alone.
  if (dt.time() != QTime(0, 0)) text += QLatin1Char(' ') + loc.toString(dt.time(), QLocale::LongFormat);
  return text;
}

QString CollectionNumberCell(const QString& value) {
  // With the padding, numbers of up to five digits compare as text in numeric order: "   42" comes
  // before "  100".
  return value.size() < 6 ? value.rightJustified(5, QLatin1Char(' ')) : value;
}

QString CatalogueCurrentSite() { return QStringLiteral("https://www.invelos.com"); }
QString CatalogueOlderSite() { return QStringLiteral("http://www.intervocative.com"); }

QString UpcLinkAddress(const QString& profileId, bool profiler3) {
  QString id = profileId;
  // Each of these is removed wherever it occurs, not just at the front: "Key_012-345" becomes
  // "012345".
  id.remove(QStringLiteral("Key_")).remove(QLatin1Char('-')).remove(QStringLiteral("Disc ID:"));
  return (profiler3 ? CatalogueCurrentSite() : CatalogueOlderSite()) + kContributionPath + encodeComponent(id);
}

QString UpcClickAddress(const QString& currentId, bool ctrlAlone, bool profiler3) {
  QString id = currentId;
  id.remove(QStringLiteral("Key_"));
  // "Key_" has to be gone before this test, or the prefixes would not be at the start. Hyphens
  // stay in the ID here, unlike in UpcLinkAddress.
  if (id.startsWith(QLatin1String("TRV")) || id.startsWith(QLatin1Char('M'))) return QString();
  QString site;
  if (ctrlAlone && profiler3) {
    const QStringList parts = id.split(QLatin1Char('.'));
    QString first = parts.value(0);
    // Only one of the two cuts applies, so a 13-character part shortened to 12 is not cut again:
    // "0123456789012.4" becomes "123456789012.4", and "012345678901" becomes "12345678901".
    if (first.size() == 12) first = first.mid(1);
    else if (first.size() == 13) first = first.right(12);
    // The second part is kept only when there are exactly two. An ID with more dots is reduced to
    // its first part.
    id = parts.size() == 2 ? first + QLatin1Char('.') + parts.at(1) : first;
    site = CatalogueOlderSite();
  } else {
    site = profiler3 ? CatalogueCurrentSite() : CatalogueOlderSite();
  }
  return site + kContributionPath + encodeComponent(id);
}

QString ImdbAddress(const QString& base, const QString& number) { return base + encodeComponent(number); }

bool IsWebAddress(const QString& address) {
  const QUrl url(address);
  const QString scheme = url.scheme().toLower();
  // A host is required besides the scheme, so a bare host name or "http:" alone is refused.
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}
