#pragma once
// XML helpers shared by every reader and writer of the program's XML: the
// value formats, indented text lines, a small element tree with its own
// serialiser (the exact text our files and clipboard lists carry: CR LF line
// breaks, two blanks per level, double-quoted declaration), streaming-writer
// helpers and readers of attributes and child elements.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QXmlStreamWriter;
class Recordset;
class XmlInput;
class XmlNamespaceScope;

// ---------------------------------------------------------------------------
// A small XML tree: elements with ordered attributes and children, and text
// nodes. Children are owned by their parent.
class XmlNode {
 public:
  enum class Kind { Element, Text };

  // Frees the whole subtree without recursion (a tree may be deep).
  ~XmlNode();
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  static std::unique_ptr<XmlNode> element(const QString& name);
  static std::unique_ptr<XmlNode> text(const QString& value);

  Kind kind() const { return kind_; }
  bool isElement() const { return kind_ == Kind::Element; }
  bool isText() const { return kind_ == Kind::Text; }
  // Element name (empty for text nodes).
  const QString& name() const { return name_; }
  // The text of a text node.
  const QString& value() const { return value_; }
  void setValue(const QString& v) { value_ = v; }
  void appendValue(QStringView more) { value_ += more; }
  XmlNode* parent() const { return parent_; }

  // Attributes in the order they were first set.
  const std::vector<std::pair<QString, QString>>& attributes() const { return attrs_; }
  void setAttribute(const QString& name, const QString& value);
  bool hasAttribute(const QString& name) const;
  QString attribute(const QString& name, const QString& def = QString()) const;

  const std::vector<std::unique_ptr<XmlNode>>& children() const { return children_; }
  XmlNode* appendChild(std::unique_ptr<XmlNode> child);
  // Inserts child before position index (appends when index is past the end).
  XmlNode* insertChild(int index, std::unique_ptr<XmlNode> child);
  XmlNode* appendText(const QString& t) { return appendChild(XmlNode::text(t)); }
  // Detaches child and hands it back; nullptr when it is not a child.
  std::unique_ptr<XmlNode> removeChild(XmlNode* child);
  int indexOf(const XmlNode* child) const;
  bool hasChildNodes() const { return !children_.empty(); }
  bool hasChildElements() const;
  // First child element of that name (case counts), or nullptr.
  XmlNode* firstChild(const QString& name) const;
  std::vector<XmlNode*> childElements(const QString& name = QString()) const;
  // Replaces every child by one text node (none for an empty text).
  void setText(const QString& text);
  // The text content: every text below this node, in document order.
  QString textContent() const;

 private:
  explicit XmlNode(Kind k) : kind_(k) {}
  Kind kind_;
  QString name_;
  QString value_;
  XmlNode* parent_ = nullptr;
  std::vector<std::pair<QString, QString>> attrs_;
  std::vector<std::unique_ptr<XmlNode>> children_;
};

// A document: the root element, written after the XML declaration
// <?xml version="1.0" encoding="utf-8"?> and CR LF when declaration is set.
struct XmlDocument {
  std::unique_ptr<XmlNode> root;
  bool declaration = true;
  // The line of the root's start tag in the text it was read from (0 for a
  // document built in the program).
  int rootLine = 0;
  // A new document whose root is the empty element rootName.
  static XmlDocument withRoot(const QString& rootName, bool declaration = true);
};

// The XML text of a node and everything below it. Text nodes keep CR LF as it
// stands (the indentation); other control characters and markup are escaped,
// attribute values use double quotes; an element without children is written
// as "<Name/>" (with its attributes).
QString XMLSerialize(const XmlNode& node);
// The declaration (when set), CR LF, the root and a closing CR LF.
QString XMLSerialize(const XmlDocument& doc);
// Parses text into a tree; whitespace between elements is kept as text nodes
// (with the parser's LF line breaks). nullopt with a message in *error for a
// text that is not well-formed XML or nests elements more than kMaxXmlNesting
// levels below the root.
std::optional<XmlDocument> XMLParse(const QString& text, QString* error = nullptr);
// The same for a piece of a document read on its own, within the namespace
// declarations in scope where it stands (core/XmlInput.h).
std::optional<XmlDocument> XMLParse(const QString& text, const XmlNamespaceScope& inScope, QString* error = nullptr);
// The same for the bytes of a file (the encoding its mark or declaration names).
std::optional<XmlDocument> XMLParseBytes(const QByteArray& bytes, QString* error = nullptr);
// The tree of the whole document an input reads (core/XmlInput.h); nullopt
// when the input fails (its errorString(), errorLine() and errorSource() say
// why), also for elements nested more than kMaxXmlNesting levels below the
// root (said with tooDeep, or "Elements nested more than 256 levels deep").
// stopped, where given, is asked now and then: true ends the reading there
// (nullopt, and *wasStopped set where given).
std::optional<XmlDocument> XMLReadDocument(XmlInput& input, const QString& tooDeep = QString(),
                                           const std::function<bool()>& stopped = {}, bool* wasStopped = nullptr);

// ---------------------------------------------------------------------------
// Text-line writers (used by line-by-line file writers).
QString XMLOpenTag(const QString& elementName, int level, bool newLine);
QString XMLCloseTag(const QString& elementName, int level, bool newLine);
// One element on one line: 2*level blanks, start tag (with Type="typeAttr"
// when given), the value (entity-encoded when encode; defaultValue, never
// encoded, when the value is empty), the end tag, CR LF when newLine.
QString XMLElementLine(const QString& elementName, const QString& value, int level, bool encode, bool newLine,
                       const QString& defaultValue = QString(), const QString& typeAttr = QString());

// The text between <tag ...> and </tag> found at or after the 1-based
// position start (tags compared without case), decoded when decode; the
// default when a tag is missing or the value is empty.
QString XMLGetTagValue(const QString& text, const QString& tag, int start = 1, const QString& defaultValue = QString(),
                       bool decode = false);

// ---------------------------------------------------------------------------
// Tree builders: every new element follows a text node of CR LF and 2*level
// blanks. Nothing is added after a parent's last child: call XMLIndent with the
// parent's own level to put its end tag on a line of its own.
void XMLIndent(XmlNode* parent, int level);
XmlNode* XMLAddNode(XmlNode* parent, const QString& elementName, int level);
// Adds elementName with FormatXMLValue(value, fieldType); an empty value adds
// an empty element, or nothing (nullptr) with skipEmpty.
XmlNode* XMLAddValueNode(XmlNode* parent, const QString& elementName, const QVariant& value, int level,
                         int fieldType, bool skipEmpty);
XmlNode* XMLAppendNode(XmlNode* parent, std::unique_ptr<XmlNode> node, int level);
// Adds a database field's value: with skipEmpty a Null, a False Boolean, a Long
// 0 and the no-date 1899-12-30 add nothing.
XmlNode* XMLAddFieldNode(XmlNode* parent, const QString& elementName, const QVariant& value, int fieldType,
                         int level, bool skipEmpty);
XmlNode* XMLAddFieldNode(XmlNode* parent, const QString& elementName, const Recordset& rs, const QString& field,
                         int level, bool skipEmpty);

// Streaming-writer forms of the same (indentation is the writer's).
void SAXWriteElement(QXmlStreamWriter& writer, const QString& elementName, const QVariant& value, int fieldType,
                     bool skipEmpty);
void SAXWriteField(QXmlStreamWriter& writer, const QString& elementName, const QVariant& value, int fieldType,
                   bool skipEmpty);
void SAXWriteField(QXmlStreamWriter& writer, const QString& elementName, const Recordset& rs, const QString& field,
                   bool skipEmpty);

// ---------------------------------------------------------------------------
// Value helpers.

// The XML text of a value by its field type (DaoType codes): Booleans
// "True"/"False" ("" for False with blankFalse), integers as digits ("0" when
// empty), Double/Float as "#0.00###" with a ".", dates as
// yyyy-MM-ddTHH:mm:ss.000Z (the date alone at midnight), Text and Memo with
// CR LF turned into LF, anything else as the locale writes it.
QString FormatXMLValue(const QVariant& value, int fieldType, bool blankFalse = false);
QString BoolToText(bool value, bool lowerCase = false);
// Reads a flag written as "True"/"False", "1"/"0", "-1", "Yes"/"No" or a Boolean.
bool XMLValueToBool(const QVariant& value);
// "2008-05-17T20:15:00.000Z" -> "2008-05-17 20:15:00"; "" -> "1899-12-30".
QString XMLDateToDBDate(const QString& text);
// A currency symbol that lost its euro sign in an ANSI conversion ("?") gets
// it back; every other text is returned unchanged. Only for currency symbols.
QString FixEuroSign(const QString& text);

// The attribute whose local name is attrName (case counts), or the default.
QString XMLGetAttribute(const XmlNode* node, const QString& attrName, const QString& defaultValue = QString());
// The text of the first child element named childName, or the default when
// there is none or its text is empty.
QString XMLGetChildText(const XmlNode* node, const QString& childName, const QString& defaultValue = QString());
