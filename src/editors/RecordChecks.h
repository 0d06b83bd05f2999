#pragma once
// What the record editors say about a value a column refuses: a check of a
// value against its column before it is written (length, type, a required
// value, a value other records already use, the length of the columns that
// refer to it), and the database's own refusals put in the program's words.
#include <QString>
#include <QVariant>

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
