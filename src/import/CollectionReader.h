#pragma once
// Reads a DVD Profiler collection file one "DVD" element at a time, without
// ever holding the whole file: the file is read through the XML input
// (core/XmlInput.h: decoded by its mark or declaration, windows-1252 and
// ISO-8859-1 both as windows-1252, as browsers do, and pre-scanned), and the
// text of each "DVD" child of the root is handed out exactly as it stands in
// the file (start and end tag included).
#include <QHash>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/XMLBasic.h"
#include "core/XmlInput.h"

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
  // Reads a whole document held in memory instead of a file; or a piece of
  // one, within the namespace declarations in scope where it stands.
  void openText(const QString& document, const XmlNamespaceScope& inScope = {});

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
  // The namespace declarations in scope inside the root, where its "DVD"
  // elements stand, once the root's start tag has been read: what a parse of
  // an element's text on its own needs.
  const XmlNamespaceScope& namespaces() const { return namespaces_; }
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
  void fail(const QString& reason);
  // The one copy of an element or attribute name (a file uses few names, so
  // the tree shares them instead of copying each).
  const QString& name(QStringView v);
  void copyAttributes(XmlNode* node);
  void takeInputError();

  // The file's text as the parser reads it, pre-scanned: the parser sees no
  // text of a piece the pre-scan refused.
  XmlInput input_;
  bool opened_ = false;
  int depth_ = 0;
  bool rootClosed_ = false;
  bool badRoot_ = false;
  bool sawFirstDvd_ = false;
  bool firstHasMediaTypes_ = false;
  qint64 elementLine_ = 0;
  QString rootName_;
  XmlNamespaceScope namespaces_;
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
