#pragma once
// The built code as the source checks read it: the objects of every library
// and of the program, and the symbols they need from elsewhere (undefined
// symbols, demangled), so that a call is found whatever its spelling in the
// source (an alias, a macro, a call made in a template or an inline function).
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// The objects of each library of the built code ("core", "headshots", ...,
// "app" for the program's own, "forms" for the checks' own object of
// forms), as the build lists them beside the test program. Empty with the
// reason in *error when the list is missing.
QMap<QString, QStringList> BuiltObjects(QString* error);

// The undefined symbols of objects, demangled, read by one run of nm: for
// each object its symbols. Empty with the reason in *error when nm fails.
QMap<QString, QStringList> UndefinedSymbols(const QStringList& objects, QString* error);

// "library: object: symbol (form)" for each undefined symbol of the objects
// of libraries that formOf names (a non-empty form), the objects that skip
// holds left out; one nm run reads them all. A failure to read is reported
// as a line of its own.
QStringList CallsInBuiltCode(const QMap<QString, QStringList>& libraries,
                             const std::function<bool(const QString& library, const QString& object)>& skip,
                             const std::function<QString(const QString& symbol)>& formOf);
