#pragma once
// Finds the calls that write, rename, copy, link or remove files or folders,
// or open a file for writing, in source code outside core's file module
// (src/core/Files*): everything else goes through that module, which checks
// the file a path names (a link, a folder, a pipe, a device).
//
// The reading is textual (comments and literals left out): Qt's QFile and
// QDir calls (static and on objects declared of those types), a file opened
// for writing (an open() whose mode writes, on anything but a QBuffer),
// temporary files and folders, the POSIX calls and the standard library's
// file streams and file-system changes.
#include <QList>
#include <QMap>
#include <QString>

struct FileCall {
  int line = 0;   // from 1
  QString form;   // "QFile::remove", "open for writing", "::unlink", ...
  bool operator==(const FileCall& o) const { return line == o.line && form == o.form; }
};

// The calls of one source text, in the order they appear. declarations: more
// text whose declarations count (the file's own header, where its members
// are declared).
QList<FileCall> FileCallsIn(const QString& source, const QString& declarations = QString());

// Whether a source file (a path below src/) may make such calls: core's file
// module, and the platform layer below core, which writes the database's own
// files and the downloads' save files and cannot call core.
bool MayCallFileSystem(const QString& relativePath);

// For every .cpp and .h file below srcFolder (paths relative to it) that may
// not make such calls and does: its calls.
QMap<QString, QList<FileCall>> FileCallsOutsideFileModule(const QString& srcFolder);
