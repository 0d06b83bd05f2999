#pragma once
// The DVD Profiler 2.x collection file: lines composed by hand in a file
// declared "us-ascii" (every character beyond ASCII as a character
// reference), root "Collection", one "DVD" element per profile.
#include <QByteArray>
#include <QString>

class QIODevice;
class Recordset;

// Writes the profiles of the chosen collection types (see
// ChooseCollectionTypeFilter) of CurrentDatabase to file. True when the file
// is complete; Cancel of the question, a stop by the user and failures give
// false (failures are shown and traced; the previous file then stays).
bool ExportProfilerDatabase(const QString& file, const QString& filter);

// The line writers of the 2.x file: CR LF after every line, two blanks per
// level, values escaped through the entity table and every other non-ASCII
// character as a decimal character reference.
class ProfilerLineWriter {
 public:
  explicit ProfilerLineWriter(QIODevice& out) : out_(out) {}
  ~ProfilerLineWriter() { flush(); }
  // One line as it stands (made ASCII).
  void line(const QString& text);
  // Lines rendered elsewhere by another line writer, as they stand.
  void bytes(QByteArrayView ascii);
  void open(const QString& name, int level);
  void close(const QString& name, int level);
  // An element line whose value is written unescaped (flags, fixed texts).
  void raw(const QString& name, const QString& value, int level);
  // An element line whose value is escaped.
  void WriteXMLElementLine(const QString& name, const QString& value, int level);
  // An element line from the field of the current row (rs at its end: no
  // rows, the default is written), from value when that is not empty.
  void WriteFieldElementLine(const Recordset& rs, const QString& fieldName, int level,
                             const QString& tagName = QString(), const QString& value = QString(),
                             const QString& defaultValue = QString(), bool blankFalse = false);
  // "FirstName" (always), "MiddleName" (separate, when set), "LastName" (when set), each cut to 25 characters.
  void WriteNameElements(const QString& fullName, int level, bool separateMiddleName);
  // Writes what is buffered; false once a write failed.
  bool flush();

 private:
  QIODevice& out_;
  QByteArray buffer_;
  bool failed_ = false;
};

// The text of a field value as the 2.x file writes it, by its DAO type
// (name: the element name, which decides the form of dates).
QString ProfilerFieldText(const QVariant& value, int fieldType, const QString& name, bool blankFalse);

// Writes the "DVD" element of the current row of profiles.
void ExportSingleProfilerData(const Recordset& profiles, ProfilerLineWriter& out, bool includeDiscLocation);
