#pragma once
// Finds the calls that write, rename, copy, link or remove files or folders,
// or open a file for writing, in source code outside core's file module
// (src/core/Files*): everything else goes through that module, which checks
// the file a path names (a link, a folder, a pipe, a device).
//
// The reading is textual (comments and literals left out): Qt's QFile and
// QDir calls (static, on objects declared of those types, on objects made in
// place, "QDir::home().remove(...)" too), a file opened for writing (an
// open() whose mode writes, also a mode held in a variable, on anything but a
// QBuffer), temporary files and folders, settings, lock files, pictures
// saved, the POSIX and C calls (with "::", "std::" or none), the standard
// library's file streams and buffers and its file-system changes (also under
// a namespace alias). The built code is read as well, by its undefined
// symbols (below), so that no spelling hides a call.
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

// The built code, read by its undefined symbols so that no spelling of a call
// hides it. The form of the writing, renaming, copying, linking or removing
// call that a symbol names (demangled, as "nm -u -C" prints it): "unlink",
// "fopen64", "QFile::remove", "QImage::save", "QSettings",
// "std::filesystem::remove", "std::basic_filebuf::open", ...; "" for any
// other symbol. Every open() and fopen() counts (their mode is not in the
// symbol; reads go through the file module too); Qt's QFile::open() does
// not, as its mode is known to the source check alone.
QString FileCallOfSymbol(const QString& symbol);
// Whether an object of the built code may make such calls: the platform
// library's, and core's file module's (compiled as objects of their own).
bool ObjectMayCallFileSystem(const QString& library, const QString& objectPath);
