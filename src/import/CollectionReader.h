#pragma once
// Reads a DVD Profiler collection file one "DVD" element at a time, without
// ever holding the whole file: the bytes are decoded by the file's own
// declaration (windows-1252 and ISO-8859-1 both as windows-1252, as browsers
// do), fed to a streaming parser, and the text of each "DVD" child of the root
// is handed out exactly as it stands in the file (start and end tag included).
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/XMLBasic.h"
#include "core/XmlPreScan.h"

// A collection file's text, decoded chunk by chunk: UTF-8 (also with a byte
// order mark), UTF-16 by its mark, windows-1252 for ISO-8859-1 and ASCII as
// well, or any other encoding the declaration names.
class CollectionText {
 public:
  // Opens the file; false (with errorString(), and errorLine() 1 for an
  // unknown encoding) when it cannot be read or is not a regular file.
  bool open(const QString& path);
  // Appends the next decoded chunk to buffer; false at the end of the file,
  // and also when the file proves not to be in its encoding (then hasError()).
  bool readInto(QString& buffer);
  // The file holds bytes that are not in its encoding (UTF-8, or the byte
  // windows-1252 or ASCII has no character for): errorString(), errorLine()
  // and errorSource() say where.
  bool hasError() const { return !error_.isEmpty(); }
  QString errorString() const { return error_; }
  qint64 errorLine() const { return errorLine_; }
  QString errorSource() const { return errorSource_; }

 private:
  enum class Enc { Utf8, Cp1252, Other };
  // Bytes a Cp1252-read file may not hold, by its declaration.
  enum class Strict { None, Cp1252, Ascii };
  QString decode(const QByteArray& bytes);
  void findInvalidUtf8();
  void reportBadByte(qint64 offset);
  static bool endsInsideSequence(const QByteArray& tail);

  QFile file_;
  QString path_;
  Enc enc_ = Enc::Utf8;
  Strict strict_ = Strict::None;
  QString declared_;
  qsizetype badAt_ = -1;  // index in the chunk decoded last of a refused byte
  QByteArray tail_;       // the last bytes of the chunk read last (UTF-8)
  std::unique_ptr<QStringDecoder> decoder_;
  QString error_;
  qint64 errorLine_ = 0;
  QString errorSource_;
};

// True when name is an XML 1.0 name (the parser checks element names itself,
// not those of attributes).
bool IsXmlName(QStringView name);

class CollectionReader {
 public:
  CollectionReader() = default;
  CollectionReader(const CollectionReader&) = delete;
  CollectionReader& operator=(const CollectionReader&) = delete;

  // Opens the file; false (with error()) when it cannot be read.
  bool open(const QString& path);
  // Reads a whole document held in memory instead of a file.
  void openText(const QString& document);

  // Moves to the next "DVD" child of the root. With text set, it receives the
  // element's text. False at the end of the root or on an error.
  bool nextDvd(QString* text);

  // Direct children of "DVD" whose text nextDvd() collects on the way
  // (read by fields() until the next call); present children only.
  void setWantedFields(const QStringList& names) { wanted_ = names; }
  const QHash<QString, QString>& fields() const { return fields_; }

  // Builds the element tree of each "DVD" element while reading it; wanted
  // (when set) is asked once the element's "ID" is read and may decline.
  void setBuildTree(bool on, std::function<bool(const QString& id)> wanted = {}) {
    buildTree_ = on;
    treeWanted_ = std::move(wanted);
  }
  // The tree of the element nextDvd() read last (nullptr when none was built).
  std::unique_ptr<XmlNode> takeTree() { return std::move(tree_); }

  // The line of the start tag of the "DVD" element nextDvd() read last.
  qint64 elementLine() const { return elementLine_; }

  // The root element's name once it has been read ("" before).
  QString rootName() const { return rootName_; }
  // True when the first "DVD" element read so far had a "MediaTypes" child.
  bool firstHasMediaTypes() const { return firstHasMediaTypes_; }

  bool hasError() const { return !error_.isEmpty() || badRoot_; }
  QString errorString() const { return error_; }
  qint64 errorLine() const { return errorLine_; }
  QString errorSource() const { return errorSource_; }
  // The root is not "Collection" (a well-formed file of another kind);
  // errorString() and errorLine() say which root and where.
  bool wrongRoot() const { return badRoot_; }
  // The root element's end tag has been read.
  bool rootClosed() const { return rootClosed_; }

 private:
  bool readMore();
  void readAfterRoot();
  void feedParser(qsizetype from);
  void fail(const QString& reason);
  void trimBuffer(qint64 keepFrom);
  // The one copy of an element or attribute name (a file uses few names, so
  // the tree shares them instead of copying each).
  const QString& name(QStringView v);
  void copyAttributes(XmlNode* node);

  // The failure of a text the pre-scan refused (a start tag with too many
  // attributes, declarations in the document type), said with its line.
  void failPreScan();

  CollectionText source_;
  bool opened_ = false;
  QXmlStreamReader xml_;
  XmlPreScan preScan_;  // the parser sees no text of a piece the pre-scan refused
  QString buffer_;        // decoded text from bufferBase_ on
  qint64 bufferBase_ = 0;  // character offset of buffer_[0]
  bool eof_ = false;
  bool fedParser_ = false;
  int depth_ = 0;
  bool rootClosed_ = false;
  bool badRoot_ = false;
  bool sawFirstDvd_ = false;
  bool sawDtd_ = false;
  bool firstHasMediaTypes_ = false;
  qint64 elementLine_ = 0;
  QString rootName_;
  QStringList wanted_;
  QHash<QString, QString> fields_;
  QString currentField_;
  bool buildTree_ = false;
  std::function<bool(const QString&)> treeWanted_;
  std::unique_ptr<XmlNode> tree_;
  std::vector<XmlNode*> stack_;
  QString pendingSpace_;
  std::unordered_map<size_t, std::vector<QString>> names_;
  QString error_;
  qint64 errorLine_ = 0;
  QString errorSource_;
};
