#pragma once
// Finds helpers that a source file keeps to itself under a name that another
// file of its folder also defines. Every library and every test program
// compiles its folder as a few large units, so such functions meet in one
// unit: with different parameters they overload each other and a call may
// quietly reach the other file's function.
//
// A file-private helper is a function defined in an unnamed namespace, or one
// declared static outside any class; a public function is any other function
// defined outside a class. The reading is textual (comments, string and
// character literals left out, braces counted, braces between parentheses
// taken as part of a declaration), which is enough for the way this project
// writes its sources.
#include <QMap>
#include <QString>
#include <QStringList>

struct DefinedFunctions {
  QStringList filePrivate;  // in the order of their definitions
  QStringList external;     // public functions (members defined outside their class are not counted)
};
// The names of the functions defined outside classes in one source text.
DefinedFunctions DefinedFunctionNames(const QString& source);
// The source text with comments, string and character literals (only their
// contents; the quotes stay) and preprocessor lines turned into blanks, line
// breaks kept: the code alone, at the lines and columns it had.
QString SourceCodeOnly(const QString& source);
// The names of the file-private functions defined in one source text.
QStringList FilePrivateFunctions(const QString& source);

// For every name that is file-private in one .cpp file directly in folder and
// defined in another one too: the names of those files, sorted, a file that
// defines it as a public function marked " (public)". Public functions of one
// name alone are overloads and are not reported.
QMap<QString, QStringList> SharedFilePrivateNames(const QString& folder);
