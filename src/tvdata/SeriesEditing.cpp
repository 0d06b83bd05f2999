/*
 * Holds a TVSeries row in memory between loading and saving. LoadSeries fills a PendingSeries from
 * the table definition and the stored row, EditSeriesValue changes its columns, and SaveSeries
 * writes them back with the locks. storedId links the two ends: empty means insert, otherwise it
 * finds the row to update. SaveSeries makes no ID itself, so a new series needs one put in its
 * SeriesID column first, built by NewSeriesBaseID and UniqueSeriesID.
 */
#include "tvdata/SeriesEditing.h"

#include "core/Files.h"
#include "core/Globals.h"
#include "core/SQLHelpers.h"
#include "core/Translate.h"
#include "database/FieldText.h"
#include "platform/Db.h"

namespace {
const QString kSeriesID = QStringLiteral("SeriesID");

}  // namespace

QVariant PendingSeries::value(const QString& column) const {
  for (const SeriesColumn& c : columns)
    if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.value;
  return {};
}

// The pointer leads into columns and holds only until that vector grows or is replaced.
SeriesColumn* PendingSeries::column(const QString& name) {
  for (SeriesColumn& c : columns)
    if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

PendingSeries LoadSeries(const QString& seriesId) {
  Database& d = CurrentDb();
  PendingSeries row;
  // The columns come from the table definition and not from the record, so a series that is not
  // found still yields every column, each Null.
  for (const FieldDef& f : d.tableDef(QStringLiteral("TVSeries")).fields) row.columns.push_back({f.name, {}, f.size, f.notNull});
  Recordset rs = d.openRecordset(QStringLiteral("SELECT * FROM TVSeries WHERE SeriesID = ?"), {seriesId});
  if (!rs.eof()) {
    for (SeriesColumn& c : row.columns) c.value = rs.value(c.name);
    row.storedId = rs.text(kSeriesID);
  }
  Recordset locks = d.openRecordset(QStringLiteral("SELECT * FROM Locks WHERE ProfileID = ?"), {seriesId});
  row.lockTitle = IsLocked(locks, QStringLiteral("Title"));
  row.lockEntire = IsLocked(locks, QStringLiteral("Entire"));
  return row;
}

std::vector<SeriesTableRow> SeriesTableRows(const PendingSeries& row) {
  std::vector<SeriesTableRow> rows;
  for (const SeriesColumn& c : row.columns) rows.push_back({c.value.isNull() ? QString() : c.value.toString(), Translate(c.name)});
  return rows;
}

bool SeriesValueEditable(const QString& shownName) { return ReverseTranslate(shownName) != kSeriesID; }

bool EditSeriesValue(PendingSeries& row, const QString& shownName, const QString& text) {
  if (!SeriesValueEditable(shownName)) return false;
  SeriesColumn* c = row.column(ReverseTranslate(shownName));
  // The length is checked before anything is assigned, so a refused text leaves the old value
  // standing.
  if (!c || TextTooLong(text, c->size)) return false;
  c->value = text.isEmpty() ? QVariant() : QVariant(text);
  return true;
}

QString NewSeriesBaseID(const QString& originalTitle) {
  QString id = CleanFileName(originalTitle);
  for (const char* gone : {"-", ",", ".", "!", "'", "\"", " "}) id.remove(QLatin1String(gone));
  return QStringLiteral("Key_") + id;
}

bool SeriesIdTaken(const QString& id) {
  return CurrentDb().scalar(QStringLiteral("SELECT COUNT(*) FROM TVSeries WHERE SeriesID = ?"), {id}, 0).toLongLong() > 0;
}

QString UniqueSeriesID(const QString& baseId, const std::function<QString()>& askTrait) {
  // Past this many traits the user is not asked again (headless, every
  // question is answered alike); the save then reports the taken ID.
  constexpr int kMaxTraits = 50;
  QString id = baseId;
  // With "Key_Lost" taken, the trait "2004" gives "Key_Lost(2004)"; if that is taken too, "US"
  // gives "Key_Lost(US)".
  for (int asked = 0; asked < kMaxTraits && SeriesIdTaken(id); ++asked)
    id = baseId + QLatin1Char('(') + askTrait() + QLatin1Char(')');
  return id;
}

QString MissingSeriesValue(const PendingSeries& row) {
  for (const SeriesColumn& c : row.columns)
    if (c.required && c.value.isNull())
      return Translate(QStringLiteral("The series needs a value for")) + QStringLiteral(" \"") + Translate(c.name) +
             QStringLiteral("\".");
  return QString();
}

void SaveSeries(PendingSeries& row) {
  if (const QString missing = MissingSeriesValue(row); !missing.isEmpty()) throw DbError(missing);
  Database& d = CurrentDb();
  const QString id = row.text(kSeriesID);
  Transaction t(d);
  Recordset rs;
  bool adding = row.storedId.isEmpty();
  if (!adding) {
    rs = d.openTable(QStringLiteral("TVSeries"), QStringLiteral("SeriesID = ?"), {row.storedId});
    // A series removed meanwhile is written anew.
    adding = rs.eof();
  }
  if (adding) {
    rs = d.openTable(QStringLiteral("TVSeries"));
    rs.addNew();
  } else {
    rs.edit();
  }
  // An update skips SeriesID, so the stored row keeps its key; only an insert writes it.
  for (const SeriesColumn& c : row.columns)
    if (adding || c.name.compare(kSeriesID, Qt::CaseInsensitive) != 0) rs.setValue(c.name, c.value);
  rs.update();
  // Deleting first lets a lock that was switched off disappear, and keeps one that stays on from
  // being inserted twice.
  d.executeChecked(QStringLiteral("DELETE FROM Locks WHERE ProfileID = ?"), {id});
  if (row.lockTitle)
    d.executeChecked(QStringLiteral("INSERT INTO Locks (ProfileID, LockName) VALUES (?, 'Title')"), {id});
  if (row.lockEntire)
    d.executeChecked(QStringLiteral("INSERT INTO Locks (ProfileID, LockName) VALUES (?, 'Entire')"), {id});
  t.commit();
  // Set only after the commit: after a failed save storedId is unchanged, and a retry chooses
  // between insert and update afresh.
  row.storedId = id;
}
