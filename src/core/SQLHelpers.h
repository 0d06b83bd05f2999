#pragma once
// Helpers for SQL text: the flags of users' saved queries and the preparation
// of a saved or typed query before it runs. (Values from files, downloads and
// users go into the program's own SQL as bound parameters.)
#include <QString>
#include <stdexcept>

#include "platform/Db.h"

class Recordset;

// A query text that cannot be prepared (a "$" variable without its closing
// "$", a default without its two double quotes, too many variables).
class SQLTextError : public std::runtime_error {
 public:
  explicit SQLTextError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }
 private:
  QString message_;
};

// The quoted words 'true', 'True', 'yes', 'X', 'x' become True and 'false',
// 'False', 'no' become False, anywhere in the text (exact case).
QString NormalizeSQLBooleans(const QString& sql);

// A saved query ready to run: its first statement with its variables turned
// into "?" markers, and the values for them in marker order. Run it with
// Database::openReadOnly(sql, params) (the markers pass the Jet translation).
struct BoundSQL {
  QString sql;
  DbParams params;
  bool cancelled = false;  // the user cancelled a prompt: nothing runs (sql is "")
};

// The first statement of a saved query (up to its first ";" outside
// strings, quoted names and comments) with its variables bound:
// TRV_CurrentID, TRV_CurrentSeriesID and TRV_CurrentColType (the selected
// collection-type tab's caption, CurrentColType, turned back to English),
// and each "$name$" asked once from the user (the parts of the text after
// that ";", split at each ";", may carry "$name$" with a default in double
// quotes).
// TRV_CurrentIDIsEpisode becomes the word True or False. The variables, the
// record's too, are read in the SQL text and in its literals, never in its
// comments or quoted names; a "$" pairs with the next "$" of the same
// literal, or of the same SQL text between literals, names and comments.
// No value is ever
// pasted into the SQL text: a variable outside a quoted literal becomes one
// marker; a literal that holds variables becomes one marker whose value is
// the literal's text with the values in place (with the Jet wildcards of a
// LIKE pattern turned into SQLite's, as for a literal). Throws SQLTextError
// for an unusable text: a statement that ends inside a string, quoted name
// or comment (asking nothing), a "$" without its closing "$", a default
// without its double quotes, too many variables.
BoundSQL ReplaceSQLVariables(const QString& sql);
inline constexpr int kMaxSQLVariables = 101;

// True when some row's LockName equals lockName without regard to case; reads
// from the first row on (every call) and stays on the row found.
bool IsLocked(Recordset& locks, const QString& lockName);
// True when some row's field, as text, equals value exactly; reads from the
// first row on (every call).
bool RecordsetContains(Recordset& rows, const QString& fieldName, const QString& value);
