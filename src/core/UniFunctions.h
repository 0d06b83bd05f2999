#pragma once
// Text files: "ANSI" text (written as UTF-8, read as UTF-8 with a Windows-1252
// fallback for bytes that are not valid UTF-8), UTF-8 files with a byte-order
// mark, the encoding probe, and the one-element XML text keeper.
#include <QByteArray>
#include <QString>

#include "platform/SafeFile.h"  // CommitSaveFile

// ---- Replacing files safely ----

// Creates or replaces the file with bytes as a whole (ReplaceFileBytes of
// core/Files.h, synced): the file the user named, so a link to a regular file
// is written through; a folder, device or pipe is never replaced. False with
// the reason in *error when given.
bool WriteFileBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// ---- "ANSI" text files (settings, command files, logs) ----

// The whole content of the file as text; a null string when the file is
// missing, empty or unreadable, or is not a regular file (a device, a pipe:
// see NotRegularFileReason in core/Files.h). A leading UTF-8 byte-order mark
// is dropped. Never raises.
QString ReadTextFile(const QString& path);
// As ReadTextFile, but tells a missing file (true, text empty) from one that
// exists and cannot be read or is not a regular file (false).
bool TryReadTextFile(const QString& path, QString& text);
// Creates or replaces the file with the text (UTF-8, no mark, nothing added).
// The file is written whole to a temporary file and then put in place, so a
// failed write leaves the old file as it was. Returns false on failure.
bool WriteTextFile(const QString& path, const QString& text);
// Decodes bytes as UTF-8; every byte that does not belong to a valid UTF-8
// sequence is read as its Windows-1252 character.
QString AnsiBytesToString(const QByteArray& bytes);
// The length of the valid UTF-8 sequence at p[0] (n bytes left, n > 0), 0 when
// none starts there.
int Utf8SequenceLength(const uchar* p, qsizetype n);
// The Windows-1252 character of a byte (undefined codes give U+0080..U+009F).
QChar Windows1252Char(uchar byte);

// ---- UTF-8 ----

// 1 to 3 bytes of one UTF-16 code unit (0..65535).
QByteArray CodePointToUTF8(int codeUnit);
// Standard UTF-8: a surrogate pair gives one 4-byte sequence, a lone
// surrogate gives U+FFFD.
QByteArray StringToUTF8(const QString& text);
// Decodes UTF-8 bytes (invalid bytes as in AnsiBytesToString).
QString UTF8ToString(const QByteArray& bytes);
// Writes EF BB BF and the UTF-8 bytes of text; the old file is replaced only
// once the new content is completely written. Returns false on failure.
bool WriteUTF8File(const QString& text, const QString& file);
// The file's text without its byte-order mark ("" when missing or empty).
QString ReadUTF8File(const QString& file);
// 1 when the file begins with FF (UTF-16 LE), 2 when it begins with EF
// (UTF-8), 0 otherwise (also for empty, missing or unreadable files).
int GetFileEncoding(const QString& file);
// The text of a UTF-16 little-endian file without its byte-order mark, for
// callers that met encoding 1.
QString ReadUTF16File(const QString& file);

// Keeps one text in a small XML file whose root element "Text" holds it.
class clsUnicodeText {
 public:
  // Loads the file, remembers it and returns the root element's text
  // ("" when the file is missing or no XML).
  QString ReadUnicode(const QString& file);
  // Saves a new document holding text to file; the remembered file stays.
  bool WriteUnicode(const QString& text, const QString& file);
  // Saves text to the file of the last ReadUnicode; false before any read.
  bool WriteUnicode(const QString& text);

 private:
  QString text_;
  QString fileName_;
  bool hasDocument_ = false;
};
