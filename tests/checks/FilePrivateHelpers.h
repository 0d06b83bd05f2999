#pragma once
// Finds helpers that two source files of one folder each keep to themselves
// under one name. Every library compiles its folder as a few large units, so
// such helpers meet in one unit: with different parameters they overload each
// other and a call may quietly reach the other file's helper.
//
// A file-private helper is a function defined in an unnamed namespace, or one
// declared static outside any class. The reading is textual (comments, string
// and character literals left out, braces counted), which is enough for the
// way this project writes its sources.
#include <QMap>
#include <QString>
#include <QStringList>

// The names of the file-private functions defined in one source text.
QStringList FilePrivateFunctions(const QString& source);

// For every name that is file-private in two or more .cpp files directly in
// folder: the names of those files, sorted.
QMap<QString, QStringList> SharedFilePrivateNames(const QString& folder);
