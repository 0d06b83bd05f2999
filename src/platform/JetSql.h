#pragma once
// Jet SQL from users and files (saved queries, the query window, filters,
// query files) and the Jet functions that SQL may call.
#include <QString>
struct sqlite3;

// Registers YEAR, IIf, Switch, Mid, Left, Right, Len, InStr, UCase, LCase, Trim, Nz, Format, Val, ...
void registerJetFunctions(sqlite3* db);
// Turns Jet SQL into SQLite SQL: "*"/"?" in LIKE patterns, #date# literals,
// "&" concatenation, TOP n, DISTINCTROW, True/False/Yes/No, DELETE * FROM,
// [bracketed] names. Quoted texts are left alone.
QString translateJetSql(const QString& jetSql);
