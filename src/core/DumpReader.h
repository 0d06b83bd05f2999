#pragma once
// The reader of the database dump (root "TRVDatabase"): a streaming parse that
// hands every "TableRow" of every "Table" to a handler, one row at a time, and
// the conversions that turn a dump value into the value bound for a column.
//
// The reader checks the root element before it reports anything: a document
// whose first element is not "TRVDatabase" ends as NotADump with no call of
// the handler at all, so the caller can delete nothing before it knows the
// file is a dump.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class XmlInput;

struct DumpField {
  QString name;  // the "Name" attribute as the file gives it
  int type = 10; // the "Type" attribute (DAO type number)
  QString text;  // the character data, exactly as parsed (line ends are LF)
};

class DumpHandler {
 public:
  virtual ~DumpHandler() = default;
  // The root has been read; the handler prepares the target (empties tables).
  // Returning false stops the read (Result::Stopped).
  virtual bool databaseStarted() { return true; }
  virtual bool tableStarted(const QString& /*name*/) { return true; }
  // One row; table is "" for a row outside any "Table". Returning false stops the read.
  virtual bool row(const QString& table, const std::vector<DumpField>& fields) = 0;
  virtual bool tableEnded(const QString& /*name*/) { return true; }
};

// A dump this program writes says it is whole: its root carries the
// attribute "Format" with kDumpFormat, and after its last "Table" stands the
// end mark, an empty element kDumpEndElement whose attributes "Tables" and
// "Rows" count the "Table" and "TableRow" elements before it. The writer adds
// the mark only after every table was written whole. Older dumps (no
// "Format") carry no mark; readers that do not know it pass over it.
inline constexpr int kDumpFormat = 2;
inline constexpr char16_t kDumpEndElement[] = u"DumpEnd";

class DumpReader {
 public:
  enum class Result {
    Completed,  // the whole document was read
    NotADump,   // well-formed start, but the root is not "TRVDatabase"
    Malformed,  // the XML parser or the dump's structure failed (see errorText, errorLine)
    Stopped,    // the handler asked to stop
  };

  // Reads the whole input (see core/XmlInput.h). A failure of the input
  // itself (a refused document type, bytes not in their encoding) ends as
  // Malformed with the input's message and line.
  Result read(XmlInput& input, DumpHandler& handler);

  // For NotADump: the root element found. For Malformed: the parser's message.
  QString errorText() const { return errorText_; }
  qint64 errorLine() const { return errorLine_; }
  // The parser's message, CR LF, "Line: " and the line number.
  QString errorMessage() const;

  // What the read saw of the dump as a whole, so that a restore can tell a
  // whole dump from one cut off: the names of the "Table" elements in their
  // order, the "TableRow" elements, the root's "Format" (0 when it has none)
  // and the end mark (nullopt when there is none; a count the mark does not
  // give as a number is -1).
  struct EndMark {
    qint64 tables = -1;
    qint64 rows = -1;
  };
  const QStringList& tablesRead() const { return tables_; }
  qint64 rowsRead() const { return rows_; }
  int format() const { return format_; }
  const std::optional<EndMark>& endMark() const { return endMark_; }
  // For Malformed: the text ended before the root did (a file cut off), and
  // the table whose element was open then ("" between tables).
  bool cutOff() const { return cutOff_; }
  QString cutInTable() const { return cutInTable_; }

 private:
  QString errorText_;
  qint64 errorLine_ = 0;
  QStringList tables_;
  qint64 rows_ = 0;
  int format_ = 0;
  std::optional<EndMark> endMark_;
  bool cutOff_ = false;
  QString cutInTable_;
};

// The value a dump text takes in a column of the given DAO type, or nullopt
// when the text is no value of that type (the row is then refused):
//  - Yes/No: "True"/"False", "1"/"0", "-1", "Yes"/"No" (any case) -> 1 or 0; "" -> 0;
//  - Integer, Long, Byte: a whole number in range ("" -> 0);
//  - Double, Single, Currency: a number with "." (or the locale's decimal
//    separator, or a single "," as a locale's plain form writes it);
//  - Date: "yyyy-mm-ddThh:nn:ss[.000Z]", "yyyy-mm-dd hh:nn:ss" or "yyyy-mm-dd",
//    stored as "yyyy-MM-dd HH:mm:ss" ("" -> the no-date value);
//  - Text, Memo: the text exactly, each LF (a line end of the dump) as CR LF.
std::optional<QVariant> DumpValueForColumn(const QString& text, int columnDaoType);
