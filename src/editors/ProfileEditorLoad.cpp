/*
 * Gathers the contents of the profile editor into one ProfileEditorData. LoadProfileEditorData
 * opens the row first; when there is none, the new-episode or new-profile helper fills in defaults
 * from the main window's selection, and a new episode without a selected row ends the load there.
 * The child tables, locks and, for profiles, regions and prices follow, and the suggestion lists
 * come last. NextCollectionNumber and LockKey hold the numbering and lock-matching rules that this
 * load relies on, and SaveProfileEditor compares locks through the same LockKey.
 */
#include "editors/ProfileEditorLoad.h"

#include <QDate>
#include <QLocale>
#include <cmath>

#include "core/DateText.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "database/ChildRows.h"
#include "database/EpisodeOrder.h"
#include "database/RecordOps.h"

namespace {

// Writes the fewest digits that still give back the same number, with the system's decimal sign:
// 19.50 becomes "19.5", or "19,5" where a comma is used. Null gives an empty text, so a missing
// price differs from a price of 0.
QString moneyText(const QVariant& v) {
  if (v.isNull()) return QString();
  return QLocale::system().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

// Reads the first column of the query only. A Null becomes an empty entry instead of being
// skipped, so the list has one entry per row.
QStringList column(Database& db, const QString& sql, const DbParams& params, bool translate) {
  QStringList out;
  for (Recordset rs = db.openRecordset(sql, params); !rs.eof(); rs.moveNext()) {
    const QVariant v = rs.value(0);
    const QString text = v.isNull() ? QString() : v.toString();
    out << (translate ? Translate(text) : text);
  }
  return out;
}

// Prepares a blank row under the selected series and season. The EpisodeID is left to
// SaveProfileEditor, which builds it from series, season and number, as the user may still change
// the number. When no next number can be told, EpisodeNo is not set here.
void newEpisodeDefaults(ProfileEditorData& d, Database& db, const ProfileEditorFacts& facts) {
  if (!facts.listRowSelected) {
    d.noSeries = true;
    d.row = EditedRow();  // no row to list
    return;
  }
  d.row = EditedRow::Blank(db, QStringLiteral("Episodes"));
  d.row.setValue(QStringLiteral("Airdate"), toDbDate(noDate()));
  d.row.setValue(QStringLiteral("Season"), facts.season);
  d.row.setValue(QStringLiteral("SeriesID"), facts.listKey);
  // As Add Blank Episode: after the highest whole number of the season.
  if (const std::optional<QString> number = NextEpisodeNumberAfter(SeasonEpisodeNumbersOf(db, facts.listKey, facts.season)))
    d.row.setValue(QStringLiteral("EpisodeNo"), *number);
}

void newProfileDefaults(ProfileEditorData& d, Database& db, const QString& id, const ProfileEditorFacts& facts) {
  d.row = EditedRow::Blank(db, QStringLiteral("Profiles"));
  d.row.setValue(QStringLiteral("ProfileID"), id);
  d.row.setValue(QStringLiteral("Released"), toDbDate(noDate()));
  d.row.setValue(QStringLiteral("ProfileTimestamp"), toDbDate(QDateTime::currentDateTime()));
  d.row.setValue(QStringLiteral("DataSource"), QStringLiteral("TRV Manual Entry"));
  d.row.setValue(QStringLiteral("CountAs"), qlonglong(1));
  d.purchaseDate = GeneralDateText(QDateTime(QDate::currentDate(), QTime(0, 0)));
  // The tab shows a translated caption, while ColType holds the untranslated name. "All" is a view
  // over the types and not a type itself, so a profile added there becomes "Owned"; only owned
  // profiles get a collection number.
  QString type = ReverseTranslate(facts.tabCaption);
  if (type == QLatin1String("All")) type = QStringLiteral("Owned");
  d.row.setValue(QStringLiteral("ColType"), type);
  if (type == QLatin1String("Owned")) d.row.setValue(QStringLiteral("ColNo"), NextCollectionNumber());
}

}  // namespace

// Keeps next one above the highest whole number seen so far, starting at 1. With ColNo values 3,
// "abc" and 7.9 it goes from 1 to 4, skips the text, then takes 7 from 7.9 and returns 8. Gaps are
// not filled, and negative numbers leave it at 1.
QString NextCollectionNumber() {
  double next = 1;
  for (Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT ColNo FROM Profiles")); !rs.eof();
       rs.moveNext()) {
    const QVariant v = rs.value(0);
    if (v.isNull()) continue;
    const QString text = v.toString();
    if (!IsNumericText(text)) continue;
    QString t = text.trimmed();
    if (DecimalSeparator != QLatin1String(".")) t.replace(DecimalSeparator, QStringLiteral("."));
    const double whole = std::floor(t.toDouble());
    if (std::isfinite(whole) && whole >= next) next = whole + 1;
  }
  return QString::number(qlonglong(next));
}

QStringList PurchasePlacesOfType(const QString& type) {
  return column(CurrentDb(), QStringLiteral("SELECT DISTINCT Name FROM Retailers WHERE Type = ?"), {type}, false);
}

QString LockKey(const QString& lockName) {
  QString key = lockName;
  key.remove(QLatin1Char(' '));
  key = key.toLower();
  // One audio lock and one additional-info lock, whichever name stored them.
  if (key == QLatin1String("audioformats")) return QStringLiteral("audiotracks");
  if (key == QLatin1String("additionalinfos")) return QStringLiteral("additionalinfo");
  return key;
}

ProfileEditorData LoadProfileEditorData(const QString& id, bool isEpisode, const ProfileEditorFacts& facts) {
  TraceLog(QStringLiteral("LoadProfileEditorData(%1, %2)").arg(id).arg(isEpisode), 2);
  Database& db = CurrentDb();
  ProfileEditorData d;
  const QString table = isEpisode ? QStringLiteral("Episodes") : QStringLiteral("Profiles");
  d.row = EditedRow::Open(db, table, id);
  d.isNew = d.row.isNew();
  if (d.isNew) {
    if (isEpisode) newEpisodeDefaults(d, db, facts);
    else newProfileDefaults(d, db, id, facts);
    // Without a series there is nothing to edit, so the lists, locks and suggestions all stay
    // empty.
    if (d.noSeries) return d;
  }
  const DbParams key{id};

  for (Recordset rs = OpenChildRows(db, ChildList::Audio, id);
       !rs.eof(); rs.moveNext()) {
    const qlonglong pos = rs.integer(QStringLiteral("OrderPos"));
    if (pos < 1 || pos > 16) continue;  // no row of the list to show it in
    // OrderPos counts from 1 and the array from 0, so position 1 lands in element 0 and 16 in
    // element 15. Positions without a row stay empty, and of two rows with the same position the
    // later one read is shown.
    EditorAudioRow& a = d.audio[size_t(pos - 1)];
    a.content = Translate(rs.text(QStringLiteral("Language")));
    a.encoding = Translate(rs.text(QStringLiteral("Compression")));
    a.channels = Translate(rs.text(QStringLiteral("Channels")));
  }
  // The lists in the order they are stored (the first genre is the title's
  // genre for the skins).
  d.subtitles = column(db, ChildRowsSql(ChildList::Subtitles, QStringLiteral("Subtitle")), key, true);
  d.genres = column(db, ChildRowsSql(ChildList::Genres, QStringLiteral("Genre")), key, true);
  for (Recordset rs = OpenChildRows(db, ChildList::Studios, id);
       !rs.eof(); rs.moveNext())
    d.studios.push_back({Translate(rs.text(QStringLiteral("Studio"))), rs.text(QStringLiteral("Type"))});
  d.features = column(db, ChildRowsSql(ChildList::Features, QStringLiteral("Feature")), key, true);

  {
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM VideoFormat WHERE ProfileID = ?"), key);
    if (!rs.eof()) {
      d.hasVideoFormat = true;
      d.aspectRatio = rs.text(QStringLiteral("AspectRatio"));
      d.videoStandard = rs.text(QStringLiteral("VideoStandard"));
      d.letterBox = BoolToInt(rs.value(QStringLiteral("LetterBox")));
      d.panScan = BoolToInt(rs.value(QStringLiteral("PanAndScan")));
      d.fullFrame = BoolToInt(rs.value(QStringLiteral("FullFrame")));
      d.anamorphic = BoolToInt(rs.value(QStringLiteral("F16X9")));
    }
  }

  for (const QString& caption : EditorLockCaptions(isEpisode)) d.locks.push_back({caption, LockNameFromCaption(caption)});
  for (Recordset rs = db.openRecordset(QStringLiteral("SELECT LockName FROM Locks WHERE ProfileID = ?"), key);
       !rs.eof(); rs.moveNext()) {
    // Both sides go through LockKey, so a stored "AudioFormats" ticks the lock named
    // "AudioTracks". A stored lock that matches no caption is not shown; the save leaves such
    // locks in the table.
    const QString stored = LockKey(rs.text(QStringLiteral("LockName")));
    for (EditorLock& lock : d.locks)
      if (LockKey(lock.name) == stored) lock.ticked = true;
  }

  if (!isEpisode) {
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT Region FROM Regions WHERE ProfileID = ?"), key);
         !rs.eof(); rs.moveNext()) {
      const qlonglong r = rs.integer(QStringLiteral("Region"));
      if (r >= 0 && r < 9) d.regions[size_t(r)] = true;
    }
    d.currencies =
        column(db, QStringLiteral("SELECT DISTINCT CurrencyID FROM Currencies ORDER BY CurrencyID"), {}, false);
    {
      Recordset rs = db.openRecordset(QStringLiteral("SELECT SRPValue, CurrencyID FROM SRPInfo WHERE ProfileID = ?"), key);
      if (!rs.eof()) {
        d.hasSRP = true;
        d.srpValue = moneyText(rs.value(QStringLiteral("SRPValue")));
        d.srpCurrency = rs.text(QStringLiteral("CurrencyID"));
      }
    }
    d.purchaseTypes = column(db, QStringLiteral("SELECT DISTINCT Type FROM Retailers ORDER BY Type"), {}, false);
    // column() turns Null into an empty text, so this drops retailers' missing types as well as
    // empty ones.
    d.purchaseTypes.removeAll(QString());
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Price, CurrencyID, PurchaseDate, PurchasePlace FROM PurchaseInfo WHERE ProfileID = ?"), key);
    // Without a purchase row the fields keep what they had: today's date for a new profile,
    // nothing for an existing one.
    if (!rs.eof()) {
      d.price = moneyText(rs.value(QStringLiteral("Price")));
      d.priceCurrency = rs.text(QStringLiteral("CurrencyID"));
      const QVariant date = rs.value(QStringLiteral("PurchaseDate"));
      d.purchaseDate = IsNoDate(date) ? QString() : GeneralDateText(date);
      const QVariant place = rs.value(QStringLiteral("PurchasePlace"));
      if (!place.isNull()) {
        const QString type = db.scalar(QStringLiteral("SELECT Type FROM Retailers WHERE Name = ?"), {place}).toString();
        // A place without a type (or unknown to the retailers) is shown on
        // its own, so a save keeps it.
        d.purchaseType = type;
        d.purchasePlaces = type.isEmpty() ? QStringList{place.toString()} : PurchasePlacesOfType(type);
        d.purchasePlace = place.toString();
      }
    }
  }

  d.subtitleChoices = column(db, QStringLiteral("SELECT DISTINCT Subtitle FROM Subtitles"), {}, true);
  d.studioChoices = column(db, QStringLiteral("SELECT DISTINCT Studio FROM Studios"), {}, false);
  // "Media Company" heads the list even when no stored studio has that type, and is left out of
  // the query's result so that it does not appear twice.
  d.studioTypeChoices << Translate(QStringLiteral("Media Company"));
  for (const QString& type : column(db, QStringLiteral("SELECT DISTINCT Type FROM Studios"), {}, false))
    if (type != QLatin1String("Media Company")) d.studioTypeChoices << type;
  d.genreChoices = column(db, QStringLiteral("SELECT DISTINCT Genre FROM Genres"), {}, true);
  d.featureChoices = column(db, QStringLiteral("SELECT DISTINCT Feature FROM Features ORDER BY Feature"), {}, true);
  return d;
}
