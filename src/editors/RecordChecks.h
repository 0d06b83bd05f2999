#pragma once
// What the record editors say about a value a column refuses: a check of a
// value against its column before it is written (length, type, a required
// value, a value other records already use, the length of the columns that
// refer to it), and the database's own refusals put in the program's words.
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Db.h"

// "" when table.field can take value; otherwise why not, naming the field.
// ownRowId: the record being changed (skipped by the unique check), 0 for a new one.
QString CheckFieldValue(Database& db, const QString& table, const QString& field, const QVariant& value,
                        qlonglong ownRowId = 0);
// The most characters a text column may hold, counting the columns of other
// tables that refer to it; 0 for no limit (or no text column).
int FieldTextLimit(Database& db, const QString& table, const QString& field);
// A refused write in the program's words, naming the field and the rule;
// the raw database text goes to the trace log (where says which handler).
QString RefusalMessage(const DbError& e, const QString& where);

// A yes/no value as typed: what its check box or cell shows, "True" or
// "False" in any case (or their translations); nullopt for anything else
// ("yes", "1", "-1", "5").
std::optional<bool> YesNoFromText(const QString& text);
// "This field takes True or False: <field> = "<text>"".
QString YesNoRefusal(const QString& field, const QString& text);

// A date as typed into an editor, in the stored form "yyyy-MM-dd HH:mm:ss";
// nullopt when it is none. Takes every form the editors show a date in (the
// user's short date with a four-digit year, with or without the time of day),
// the locale's short and long forms (the long one also without the day's name
// and with short month names), ISO dates and the stored form.
std::optional<QString> EditorDateFromText(const QString& typed);
// What a date field takes, for messages: the shown form with an example in
// the user's locale, e.g. "a date such as 12/31/2024, written M/d/yyyy, or 2024-12-31".
QString EditorDateExpected();

// What still uses the entry whose table.field holds value: "3 records of
// LoanInfo, 1 record of Events" (each table whose column refers to
// table.field, with the number of its rows that hold value); "" for nothing.
QString EntryUsers(Database& db, const QString& table, const QString& field, const QVariant& value);
// Why the record (its fields and values as held) cannot be removed, naming
// the field and what still uses it; "" when nothing refers to it.
QString CheckRemoval(Database& db, const QString& table, const std::vector<std::pair<QString, QVariant>>& fields);
