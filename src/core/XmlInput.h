#pragma once
// The one entrance of every XML text the program reads: collection files,
// database dumps, side files (awards, aliases, translations, additional
// infos, saved queries, IMDb links), TV series and pool files, the version
// control's log, texts from the clipboard or a field.
//
// XmlInput decodes the bytes itself, as a parser would (a byte order mark
// first, UTF-16 and UTF-32 also without one, else the encoding the XML
// declaration names, UTF-8 when it names none), runs the pre-scan
// (core/XmlPreScan.h) over the decoded text and hands the parser that same
// text, with the declaration's encoding blanked out, so that no file reaches
// the parser in another reading than the one the pre-scan saw. A file is read
// and decoded in pieces; the parser is given the text only up to the start of
// a piece of markup left open (a comment, CDATA section or processing
// instruction that goes on in the next piece), so that it reads each such
// piece once, whole, however long it is.
//
// No other file of src/ makes an XML reader: a check of tests/checks finds one.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>
#include <memory>

#include "core/XmlPreScan.h"

// A file's (or a byte array's) text, decoded piece by piece: UTF-8 (also with
// a byte order mark), UTF-16 and UTF-32 by their mark or their first "<",
// windows-1252 for ISO-8859-1 and ASCII as well (as browsers do), or any other
// encoding the declaration names.
class XmlTextSource {
 public:
  // Opens the file; false (with errorString(), and errorLine() 1 for an
  // unknown encoding) when it cannot be read or is not a regular file.
  bool open(const QString& path);
  // The bytes of a whole file held in memory; false as open().
  bool openBytes(const QByteArray& bytes);
  // Appends the next decoded piece to buffer; false at the end, and also when
  // the bytes prove not to be in their encoding (then hasError()).
  bool readInto(QString& buffer);
  // The bytes are not in their encoding (UTF-8, the byte windows-1252 or
  // ASCII has no character for, a sequence the named encoding refuses):
  // errorString(), errorLine() and errorSource() say where.
  bool hasError() const { return !error_.isEmpty(); }
  QString errorString() const { return error_; }
  qint64 errorLine() const { return errorLine_; }
  QString errorSource() const { return errorSource_; }

 private:
  enum class Enc { Utf8, Cp1252, Other };
  // Bytes a Cp1252-read file may not hold, by its declaration.
  enum class Strict { None, Ascii };
  bool chooseEncoding();
  QByteArray readBytes(qint64 max);
  std::unique_ptr<QIODevice> again() const;
  QString decode(const QByteArray& bytes);
  void findInvalidUtf8();
  bool findRefusedByte();
  void reportBadByte(qint64 offset);
  static bool endsInsideSequence(const QByteArray& tail);

  QFile file_;
  QByteArray memory_;
  bool inMemory_ = false;
  qint64 memoryPos_ = 0;
  bool open_ = false;
  QString path_;
  Enc enc_ = Enc::Utf8;
  Strict strict_ = Strict::None;
  int unit_ = 1;          // bytes per code unit: 2 for UTF-16, 4 for UTF-32
  qint64 unitBytes_ = 0;  // bytes read in those encodings, for a cut-off unit
  QString declared_;
  QString decodedSoFar_;  // the last line decoded (for the place of an error)
  qint64 linesSoFar_ = 1;
  qsizetype badAt_ = -1;  // index in the piece decoded last of a refused byte
  QByteArray tail_;       // the last bytes of the piece read last (UTF-8)
  std::unique_ptr<QStringDecoder> decoder_;
  QString error_;
  qint64 errorLine_ = 0;
  QString errorSource_;
};

// The namespace declarations in scope where a piece of a document stands
// (for a title of a collection file, those of the root), so that the piece,
// read on its own, resolves its prefixes as the whole document does.
//
// A piece's parse is given only the declarations of the prefixes its text
// may name (at most kMaxXmlNamespaces), each with the name of its namespace,
// or, where that name is longer than the piece, with a short stand-in: no
// namespace the piece declares itself can have such a name, two prefixes of
// one namespace keep one stand-in, and a stand-in holds a character no text
// may hold. So what a parse costs grows with the piece, never with the names
// around it, and no reader keeps a stand-in (they keep names as written).
// Every declaration in scope counts toward the limit of those in scope, as
// in the whole document.
class XmlNamespaceScope {
 public:
  XmlNamespaceScope() = default;
  // The scope inside an element that makes the declarations declared (the
  // parser's namespaceDeclarations() at its start) within outer.
  XmlNamespaceScope(const XmlNamespaceScope& outer, const QXmlStreamNamespaceDeclarations& declared);

  // The declarations in scope, those made again by an inner element too.
  int count() const { return count_; }
  // Those a parse of text needs: the default namespace, and each prefix that
  // text names before a ":".
  QXmlStreamNamespaceDeclarations forPiece(QStringView text) const;

 private:
  int count_ = 0;
  qsizetype longestPrefix_ = 0;
  QHash<QString, int> prefixes_;   // prefix ("" for the default namespace): its namespace's number
  QHash<QString, int> numbers_;    // namespace name: its number
  QStringList names_;              // by number
};

class XmlInput {
 public:
  using DocumentTypes = XmlPreScan::DocumentTypes;
  // Made here alone, so that the parser is made by this file's code only.
  explicit XmlInput(DocumentTypes accepted = DocumentTypes::WithoutDeclarations);
  ~XmlInput();
  XmlInput(const XmlInput&) = delete;
  XmlInput& operator=(const XmlInput&) = delete;

  // Reads a file in pieces; false (with errorString()) when it cannot be read.
  bool openFile(const QString& path);
  // Reads the bytes of a whole file held in memory; false as openFile().
  bool openBytes(const QByteArray& bytes);
  // Reads a text that is decoded already (the clipboard, a field, a part of a
  // file): an encoding its declaration names is not applied again.
  void openText(const QString& text);
  // Reads a piece of a document on its own, within the namespace
  // declarations in scope where it stands in the document: its prefixes
  // resolve as there, and those declarations count toward the limit of
  // declarations in scope as there.
  void openText(const QString& text, const XmlNamespaceScope& inScope);

  // The parser's next token; the parser is given more text as it needs it.
  // A document type after the root's start, or a second one, ends the read
  // with an error (the parser takes them anywhere); so does anything the
  // pre-scan or the decoding refused, at the place it stands.
  QXmlStreamReader::TokenType readNext();
  // Reads on to the next start element at the present depth, as
  // QXmlStreamReader::readNextStartElement() does; false at the end of the
  // present element or on an error.
  bool readNextStartElement();
  // The text of the element just started (its child elements' text too when
  // withChildren); the read stands at its end tag after.
  QString readElementText(bool withChildren = false);
  // Reads past the end of the element just started.
  void skipCurrentElement();
  // The parser, for the present token (name, attributes, text, line). Tokens
  // are read through readNext() and the readers above, never from the parser.
  const QXmlStreamReader& parser() const { return xml_; }
  QXmlStreamReader::TokenType tokenType() const { return xml_.tokenType(); }
  bool atEnd() const { return failed_ || xml_.atEnd(); }
  // Elements open at the present token (the root is depth 1 inside it).
  int depth() const { return depth_; }

  // Ends the read with reason at the parser's present place.
  void raiseError(const QString& reason);
  bool hasError() const { return failed_; }
  QString errorString() const { return error_; }
  // The line (from 1) of the place that failed, 0 when none is known.
  qint64 errorLine() const { return errorLine_; }
  // That line's text (at most 300 characters).
  QString errorSource() const { return errorSource_; }
  // The text ended before the document did (a file cut off): the failure is
  // the parser's premature end, not a refusal or a fault of the bytes.
  bool endedEarly() const { return failed_ && endedEarly_; }
  // What the pre-scan refused (Refusal::None for any other failure).
  XmlPreScan::Refusal refusal() const { return failed_ ? preScan_.refusal() : XmlPreScan::Refusal::None; }

  // The decoded text is kept from textBase() on (a character offset, as the
  // parser's characterOffset() counts): what the parser reads now and a little
  // before it, and everything from the offset last passed to keepFrom() on
  // (-1 lets it go).
  const QString& text() const { return buffer_; }
  qint64 textBase() const { return bufferBase_; }
  void keepFrom(qint64 offset) { keepFrom_ = offset; }

 private:
  bool readMore();
  void feedParser(qint64 upTo);
  void trimBuffer();
  void failAt(const QString& reason, qint64 line, qint64 offset);
  void failFromParser();
  void failFromInput();

  XmlTextSource source_;
  bool fromSource_ = false;
  QString pending_;        // a text given whole, before the parser has it
  bool eof_ = false;       // nothing more comes from the source
  XmlPreScan preScan_;
  QXmlStreamReader xml_;
  QString buffer_;         // decoded text from bufferBase_ on
  qint64 bufferBase_ = 0;
  qint64 fed_ = 0;         // character offset up to which the parser has the text
  bool fedParser_ = false;
  qint64 keepFrom_ = -1;
  int depth_ = 0;
  bool rootSeen_ = false;
  bool dtdSeen_ = false;
  bool failed_ = false;
  bool endedEarly_ = false;
  QString error_;
  qint64 errorLine_ = 0;
  QString errorSource_;
};
