#pragma once
// Finds the "DVD" children of a collection file's root without parsing them:
// a light scan over the decoded text that follows tags, comments, CDATA
// sections and processing instructions, and hands out each element's text as
// it stands in the file, with its "ID", "Title" and "UPC" when those hold
// plain text. It is fast because it checks nothing: what it reads is only
// trusted once a parser has found the file well formed (see FileCheck in
// ElementFeed.h), and a file it does not understand is left to the parser.
#include <QHash>
#include <QString>

#include "import/CollectionReader.h"

struct ScannedElement {
  QString text;                     // start tag to end tag, as in the file
  QHash<QString, QString> fields;   // ID, Title and UPC (present children only)
  bool fieldsPlain = true;          // false: the fields need a parse of text
  qint64 line = 0;                  // the line of its start tag in the file
};

class CollectionScanner {
 public:
  enum class State {
    Scanning,
    Done,      // the root's end tag was reached
    Declined,  // a document type or a prefixed name: for the parser
    Broken     // not a collection file as far as the scan can tell
  };

  bool open(const QString& path);
  // Scans a document held in memory.
  void openText(const QString& document);
  // The next "DVD" child of the root; false once the state is not Scanning.
  bool next(ScannedElement& element);
  State state() const { return state_; }
  int elementsFound() const { return found_; }
  // The namespace declarations in scope inside the root, where the elements
  // stand (read by the parser from the root's start tag): an element's text
  // is parsed within them.
  const XmlNamespaceScope& namespaces() const { return namespaces_; }
  // The file proved not to be in its encoding: the scan stopped short of its
  // end, and only the parser says where.
  bool sourceFailed() const { return source_.hasError(); }

  // Keeps the file's text outside the "DVD" elements, each of them replaced
  // by "<DVD/>": the file is well formed when that skeleton and every element
  // on its own are.
  void setKeepSkeleton(bool on) { keepSkeleton_ = on; }
  const QString& skeleton() const { return skeleton_; }

 private:
  bool readMore();
  // Index of needle at or after from (reading on as needed), or -1.
  qsizetype find(QChar needle, qsizetype from);
  qsizetype find(QLatin1StringView needle, qsizetype from);
  bool startsWith(qsizetype at, QLatin1StringView text);
  // Index of the ">" that ends the tag begun before from, or -1.
  qsizetype tagEnd(qsizetype from);
  void readField(qsizetype nameStart, qsizetype nameEnd, qsizetype tagClose, bool selfClosing, ScannedElement& e);
  void copySkeleton(qsizetype upTo);
  // Reads the namespaces the root's start tag declares; false when the
  // parser cannot read the tag alone (the file is left to the parser).
  bool readRootNamespaces(QStringView tag);
  // The line of buffer_[at] (at is not before what was counted already).
  qint64 lineAt(qsizetype at);
  void trim();
  bool stop(State s);

  XmlTextSource source_;
  bool fromFile_ = false;
  QString buffer_;
  qsizetype pos_ = 0;
  int depth_ = 0;
  qsizetype elementStart_ = -1;  // start of the current "DVD" element, or -1
  State state_ = State::Scanning;
  int found_ = 0;
  XmlNamespaceScope namespaces_;
  bool keepSkeleton_ = false;
  QString skeleton_;
  qsizetype skeletonFrom_ = 0;
  qsizetype linesCountedTo_ = 0;  // buffer_ index up to which line breaks are counted
  qint64 line_ = 1;               // the line there
};
