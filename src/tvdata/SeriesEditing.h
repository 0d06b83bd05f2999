#pragma once
// The series editor's work without its window: the pending TVSeries row with
// its two locks, the value edits, the ID of a new series (from its original
// title, with a trait while the ID is taken) and the save of row and locks.
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// One column of the pending row, in the table's column order.
struct SeriesColumn {
  QString name;
  QVariant value;  // null for Null
  int size = 0;    // the longest text the column takes (0: no limit)
  bool required = false;  // the database takes no Null in it
};

struct PendingSeries {
  std::vector<SeriesColumn> columns;
  // The ID the row was loaded under; "" while it has never been written.
  QString storedId;
  bool lockTitle = false;
  bool lockEntire = false;

  QVariant value(const QString& column) const;  // null for an unknown column
  QString text(const QString& column) const { return value(column).toString(); }
  SeriesColumn* column(const QString& name);
  // No ID yet: a new series, which gets one at its first save.
  bool needsId() const { return value(QStringLiteral("SeriesID")).isNull(); }
};

// The row of the series seriesId with its locks "Title" and "Entire"; a new
// row (every column Null) when there is none. Raises DbError.
PendingSeries LoadSeries(const QString& seriesId);

// The list rows of the editor: the value as text (Null as "") and the
// translated column name, in column order.
struct SeriesTableRow {
  QString value;
  QString name;
};
std::vector<SeriesTableRow> SeriesTableRows(const PendingSeries& row);

// The ID row is never edited: shownName reverse-translated is "SeriesID".
bool SeriesValueEditable(const QString& shownName);
// Sets the column named shownName (reverse-translated) to text; the empty
// text stores Null. False, and nothing changed, for the ID, an unknown column
// or a text longer than the column takes.
bool EditSeriesValue(PendingSeries& row, const QString& shownName, const QString& text);

// "Key_" + the original title made safe as a file name and without any of
// "-", ",", ".", "!", "'", double quote and blank.
QString NewSeriesBaseID(const QString& originalTitle);
// True when a series holds the ID (compared as the key compares: without case).
bool SeriesIdTaken(const QString& id);
// baseId, or, while the ID is taken, baseId + "(" + the next trait + ")";
// every trait joins the base ID. askTrait returns the typed trait ("" after
// Cancel).
QString UniqueSeriesID(const QString& baseId, const std::function<QString()>& askTrait);

// "" when every required column has a value, else the message that names
// the first one without, as the editor shows it: The series needs a value
// for "Title".
QString MissingSeriesValue(const PendingSeries& row);
// Writes the row (a new one by insert, a stored one by update) and replaces
// its locks, in one transaction: a failure changes neither and raises DbError
// (a required column left empty with MissingSeriesValue's message).
// Afterwards the row counts as stored under its ID.
void SaveSeries(PendingSeries& row);
