/*
 * Turns XML text into a tree of XmlNode and back, and writes single elements as text lines, tree
 * nodes or QXmlStreamWriter calls. The XMLParse forms open an XmlInput and pass it to
 * XMLReadDocument, which builds the tree; XMLSerialize walks a tree and produces its text. The
 * tree builders and the SAXWrite functions both take their values through FormatXMLValue, so a
 * field reads the same in either kind of output. The walks over whole trees keep their own stack
 * instead of recursing. Functions share no state except the default QLocale, which decides how
 * some numbers are read and written.
 */
#include "core/XMLBasic.h"

#include "core/Limits.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/XMLEntities.h"
#include "core/XmlInput.h"
#include "platform/Db.h"

// ---------------------------------------------------------------------------
// XmlNode

std::unique_ptr<XmlNode> XmlNode::element(const QString& name) {
  // The constructor is private, so std::make_unique cannot reach it and the node is created with
  // new.
  std::unique_ptr<XmlNode> n(new XmlNode(Kind::Element));
  n->name_ = name;
  return n;
}

std::unique_ptr<XmlNode> XmlNode::text(const QString& value) {
  std::unique_ptr<XmlNode> n(new XmlNode(Kind::Text));
  n->value_ = value;
  return n;
}

void XmlNode::setAttribute(const QString& name, const QString& value) {
  // A name that is already there keeps its place and only changes its value, so the order in which
  // attributes are serialised stays stable. The search is linear.
  for (auto& a : attrs_) {
    if (a.first == name) {
      a.second = value;
      return;
    }
  }
  attrs_.emplace_back(name, value);
}

bool XmlNode::hasAttribute(const QString& name) const {
  // Names are compared whole, prefix included; XMLGetAttribute is the lookup that ignores a
  // prefix.
  for (const auto& a : attrs_)
    if (a.first == name) return true;
  return false;
}

QString XmlNode::attribute(const QString& name, const QString& def) const {
  for (const auto& a : attrs_)
    if (a.first == name) return a.second;
  return def;
}

XmlNode* XmlNode::appendChild(std::unique_ptr<XmlNode> child) {
  // A null child changes nothing, and the caller gets null back.
  if (!child) return nullptr;
  child->parent_ = this;
  children_.push_back(std::move(child));
  // The returned pointer stays usable while children_ grows, because the vector moves the owning
  // pointers and not the nodes. It dangles once the parent is destroyed or its children are
  // replaced.
  return children_.back().get();
}

XmlNode* XmlNode::insertChild(int index, std::unique_ptr<XmlNode> child) {
  if (!child) return nullptr;
  // With three children, index 1 inserts before the second, while 3 and -1 both append.
  if (index < 0 || index >= int(children_.size())) return appendChild(std::move(child));
  child->parent_ = this;
  return children_.insert(children_.begin() + index, std::move(child))->get();
}

std::unique_ptr<XmlNode> XmlNode::removeChild(XmlNode* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      // Ownership is taken out before erase(); erasing first would destroy the node that is to be
      // handed back.
      std::unique_ptr<XmlNode> out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      return out;
    }
  }
  return nullptr;
}

int XmlNode::indexOf(const XmlNode* child) const {
  // Compares addresses, so another node with the same name and content does not count as a match.
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return int(i);
  return -1;
}

bool XmlNode::hasChildElements() const {
  for (const auto& c : children_)
    if (c->isElement()) return true;
  return false;
}

XmlNode* XmlNode::firstChild(const QString& name) const {
  for (const auto& c : children_)
    if (c->isElement() && c->name_ == name) return c.get();
  return nullptr;
}

// An empty name selects every child element. The pointers are borrowed: the nodes still belong to
// this one.
std::vector<XmlNode*> XmlNode::childElements(const QString& name) const {
  std::vector<XmlNode*> out;
  for (const auto& c : children_)
    if (c->isElement() && (name.isEmpty() || c->name_ == name)) out.push_back(c.get());
  return out;
}

void XmlNode::setText(const QString& t) {
  // A text node just swaps its value. For an element the old children are destroyed, so pointers
  // to them must not be used afterwards; its attributes stay.
  if (kind_ == Kind::Text) {
    value_ = t;
    return;
  }
  children_.clear();
  if (!t.isEmpty()) appendChild(XmlNode::text(t));
}

XmlNode::~XmlNode() {
  // Children are moved to a work list and freed leaf by leaf, so that a deep
  // tree never recurses through the destructors.
  std::vector<std::unique_ptr<XmlNode>> pending;
  for (auto& c : children_) pending.push_back(std::move(c));
  children_.clear();
  while (!pending.empty()) {
    std::unique_ptr<XmlNode> n = std::move(pending.back());
    pending.pop_back();
    // The children leave n before n goes out of scope, so n's own destructor finds nothing to walk
    // and the nesting of destructor calls stays at one level whatever the depth of the tree.
    for (auto& c : n->children_) pending.push_back(std::move(c));
    n->children_.clear();
  }
}

QString XmlNode::textContent() const {
  if (kind_ == Kind::Text) return value_;
  // The common element: no children, or one text.
  if (children_.empty()) return QString();
  if (children_.size() == 1 && children_.front()->kind_ == Kind::Text) return children_.front()->value_;
  QString out;
  // Depth first, in document order, without recursion.
  std::vector<std::pair<const XmlNode*, size_t>> stack{{this, 0}};
  while (!stack.empty()) {
    // Both names refer into the top stack entry. They must not be used after pop_back() or
    // emplace_back(), since either can invalidate them; that is why next is advanced before a
    // child is pushed.
    auto& [node, next] = stack.back();
    if (next == node->children_.size()) {
      stack.pop_back();
      continue;
    }
    const XmlNode* c = node->children_[next++].get();
    if (c->kind_ == Kind::Text) out += c->value_;
    else stack.emplace_back(c, 0);
  }
  return out;
}

XmlDocument XmlDocument::withRoot(const QString& rootName, bool declaration) {
  XmlDocument d;
  d.root = XmlNode::element(rootName);
  d.declaration = declaration;
  return d;
}

// ---------------------------------------------------------------------------
// Serialiser

namespace {

// Characters XML 1.0 cannot carry at all; they are left out.
bool isForbidden(QChar c) {
  const ushort u = c.unicode();
  // Of the control characters below 0x20, tab, LF and CR are allowed. Surrogates are not judged
  // here; the callers deal with them first.
  if (u < 0x20) return u != 0x09 && u != 0x0A && u != 0x0D;
  return u == 0xFFFE || u == 0xFFFF;
}

void appendEscapedText(QString& out, const QString& s) {
  const int n = s.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = s[i];
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      // Escaping this one too keeps the sequence "]]>", which XML does not allow in character
      // data, out of the text.
      case '>': out += QLatin1String("&gt;"); break;
      case '\r':
        // CR LF stays a line break; a lone CR would be read back as LF.
        if (i + 1 < n && s[i + 1] == QLatin1Char('\n')) out += c;
        else out += QLatin1String("&#13;");
        break;
      default:
        if (c.isSurrogate()) {
          // A surrogate is written only as a complete high and low pair; a lone half is dropped
          // because it has no valid UTF-8 form.
          if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            out += c;
            // The extra step of i skips the low half, which the next round would otherwise take
            // for a lone surrogate and drop.
            out += s[++i];
          }
        } else if (!isForbidden(c)) {
          out += c;
        }
    }
  }
}

void appendEscapedAttr(QString& out, const QString& s) {
  const int n = s.size();
  for (int i = 0; i < n; ++i) {
    const QChar c = s[i];
    switch (c.unicode()) {
      case '&': out += QLatin1String("&amp;"); break;
      case '<': out += QLatin1String("&lt;"); break;
      case '>': out += QLatin1String("&gt;"); break;
      case '"': out += QLatin1String("&quot;"); break;
      // An XML reader turns a literal tab or line break inside an attribute value into a blank, so
      // all three are written as character references to survive a round trip. Unlike in element
      // text, CR LF gets no exception.
      case '\t': out += QLatin1String("&#9;"); break;
      case '\n': out += QLatin1String("&#10;"); break;
      case '\r': out += QLatin1String("&#13;"); break;
      default:
        if (c.isSurrogate()) {
          if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            out += c;
            out += s[++i];
          }
        } else if (!isForbidden(c)) {
          out += c;
        }
    }
  }
}

// Writes a start tag; true when the element has children (and so an end tag to come).
bool openElement(QString& out, const XmlNode& node) {
  // Names go out unescaped, so nodes must carry valid XML names. Only the attribute values are
  // escaped.
  out += QLatin1Char('<');
  out += node.name();
  for (const auto& a : node.attributes()) {
    out += QLatin1Char(' ');
    out += a.first;
    out += QLatin1String("=\"");
    appendEscapedAttr(out, a.second);
    out += QLatin1Char('"');
  }
  // An element without children is closed here, and the false result tells serialize() not to push
  // it, so no end tag follows.
  if (!node.hasChildNodes()) {
    out += QLatin1String("/>");
    return false;
  }
  out += QLatin1Char('>');
  return true;
}

// Depth first without recursion: a tree may be deep.
void serialize(QString& out, const XmlNode& root) {
  // A text node can be serialised by itself and gives just its escaped text.
  if (root.isText()) {
    appendEscapedText(out, root.value());
    return;
  }
  if (!openElement(out, root)) return;
  std::vector<std::pair<const XmlNode*, size_t>> stack{{&root, 0}};
  while (!stack.empty()) {
    // These refer to the top stack entry, so the end tag is written before pop_back() and next is
    // advanced before anything is pushed.
    auto& [node, next] = stack.back();
    if (next == node->children().size()) {
      out += QLatin1String("</");
      out += node->name();
      out += QLatin1Char('>');
      stack.pop_back();
      continue;
    }
    const XmlNode* c = node->children()[next++].get();
    if (c->isText()) appendEscapedText(out, c->value());
    else if (openElement(out, *c)) stack.emplace_back(c, 0);
  }
}

}  // namespace

QString XMLSerialize(const XmlNode& node) {
  QString out;
  serialize(out, node);
  return out;
}

QString XMLSerialize(const XmlDocument& doc) {
  QString out;
  // The declaration names utf-8 while the result is a QString, so whoever turns it into bytes has
  // to encode it as UTF-8.
  if (doc.declaration) out += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
  if (doc.root) {
    serialize(out, *doc.root);
    out += QStringLiteral("\r\n");
  }
  return out;
}

namespace {

std::optional<XmlDocument> parsedOrError(XmlInput& input, QString* error) {
  std::optional<XmlDocument> doc = XMLReadDocument(input);
  // The message is set only on failure; after a successful parse *error still holds what the
  // caller had in it. The line number is added only when the input knows one.
  if (!doc && error) {
    *error = input.errorLine() > 0 ? QStringLiteral("%1 (line %2)").arg(input.errorString()).arg(input.errorLine())
                                   : input.errorString();
  }
  return doc;
}

}  // namespace

std::optional<XmlDocument> XMLReadDocument(XmlInput& input, const QString& tooDeep,
                                           const std::function<bool()>& stopped, bool* wasStopped) {
  if (wasStopped) *wasStopped = false;
  XmlDocument doc;
  // Overrides the default of true, so a document read without an XML declaration is also written
  // back without one.
  doc.declaration = false;
  // The innermost open element: null before the root starts and again after it ends.
  XmlNode* current = nullptr;
  int depth = 0;
  const QXmlStreamReader& r = input.parser();
  constexpr unsigned kTokensBetweenLooks = 4096;
  unsigned tokens = 0;
  while (!input.atEnd()) {
    // Tokens are counted only when a stop function is given, and it is first asked at token 4096,
    // so a short document is read to its end without a question.
    if (stopped && ++tokens % kTokensBetweenLooks == 0 && stopped()) {
      if (wasStopped) *wasStopped = true;
      return std::nullopt;
    }
    switch (input.readNext()) {
      case QXmlStreamReader::StartDocument:
        doc.declaration = !r.documentVersion().isEmpty();
        break;
      case QXmlStreamReader::StartElement: {
        // The root itself is depth 1, hence the + 1. With a limit of 256, depth 257 is still
        // accepted and depth 258 raises the error.
        if (++depth > kMaxXmlNesting + 1) {
          input.raiseError(tooDeep.isEmpty()
                               ? QStringLiteral("Elements nested more than %1 levels deep").arg(kMaxXmlNesting)
                               : tooDeep);
          // Leaves only the switch. The element is not added, and the hasError() check after the
          // loop turns the raised error into nullopt.
          break;
        }
        // Qualified names keep their prefix, so the tree holds names as the document wrote them.
        auto e = XmlNode::element(r.qualifiedName().toString());
        for (const auto& a : r.attributes()) e->setAttribute(a.qualifiedName().toString(), a.value().toString());
        if (!current) {
          doc.root = std::move(e);
          doc.rootLine = static_cast<int>(r.lineNumber());
          current = doc.root.get();
        } else {
          current = current->appendChild(std::move(e));
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        --depth;
        // The root has no parent, so its end tag sets current back to null.
        if (current) current = current->parent();
        break;
      case QXmlStreamReader::Characters:
      case QXmlStreamReader::EntityReference:
        // Characters outside the root element, such as line breaks around it, have no node to
        // belong to and are dropped.
        if (current) {
          // Adjacent pieces (text, CDATA, references, text around a comment)
          // form one text node, each piece added where it stands.
          if (!current->children().empty() && current->children().back()->isText())
            current->children().back()->appendValue(r.text());
          else if (!r.text().isEmpty())
            current->appendText(r.text().toString());
        }
        break;
      default:
        break;
    }
  }
  // Raised only when there is no earlier error, so that the first message is the one reported.
  if (!input.hasError() && !doc.root) input.raiseError(QStringLiteral("The document has no root element"));
  if (input.hasError()) return std::nullopt;
  // Moving the document moves only the pointer to the root; the nodes stay where they are and
  // their parent links remain valid.
  return doc;
}

std::optional<XmlDocument> XMLParse(const QString& text, QString* error) {
  XmlInput input;
  input.openText(text);
  // The tree may outlive input, because names, attribute values and text were copied into its
  // nodes.
  return parsedOrError(input, error);
}

std::optional<XmlDocument> XMLParse(const QString& text, const XmlNamespaceScope& inScope, QString* error) {
  XmlInput input;
  input.openText(text, inScope);
  return parsedOrError(input, error);
}

std::optional<XmlDocument> XMLParseBytes(const QByteArray& bytes, QString* error) {
  XmlInput input;
  input.openBytes(bytes);
  return parsedOrError(input, error);
}

// ---------------------------------------------------------------------------
// Text-line writers

namespace {
// Two blanks per level, so level 3 gives six; zero and negative levels give none.
inline QString blanks(int level) { return QString(level > 0 ? 2 * level : 0, QLatin1Char(' ')); }
}  // namespace

QString XMLOpenTag(const QString& elementName, int level, bool newLine) {
  QString s = blanks(level) + QLatin1Char('<') + elementName + QLatin1Char('>');
  if (newLine) s += QStringLiteral("\r\n");
  return s;
}

QString XMLCloseTag(const QString& elementName, int level, bool newLine) {
  QString s = blanks(level) + QStringLiteral("</") + elementName + QLatin1Char('>');
  if (newLine) s += QStringLiteral("\r\n");
  return s;
}

QString XMLElementLine(const QString& elementName, const QString& value, int level, bool encode, bool newLine,
                       const QString& defaultValue, const QString& typeAttr) {
  QString v = encode ? XMLEncode(value) : value;
  // Tested after encoding, which is why the default goes out exactly as given.
  if (v.isEmpty()) v = defaultValue;
  QString s = blanks(level) + QLatin1Char('<') + elementName;
  // typeAttr and the element name are not escaped, so they have to be valid as they stand.
  if (!typeAttr.isEmpty()) s += QStringLiteral(" Type=\"") + typeAttr + QLatin1Char('"');
  s += QLatin1Char('>') + v + QStringLiteral("</") + elementName + QLatin1Char('>');
  if (newLine) s += QStringLiteral("\r\n");
  return s;
}

QString XMLGetTagValue(const QString& text, const QString& tag, int start, const QString& defaultValue, bool decode) {
  // Lower-case one code unit at a time, so that positions stay the same.
  auto lower = [](const QString& s) {
    QString l = s;
    for (QChar& c : l) c = c.toLower();
    return l;
  };
  const QString lt = lower(text);
  const QString ltag = lower(tag);
  // Turns the 1-based start into a 0-based index: 5 becomes 4, and anything up to 1 searches from
  // the beginning.
  const int from = start > 1 ? start - 1 : 0;
  const int open = lt.indexOf(QLatin1Char('<') + ltag, from);
  if (open < 0) return defaultValue;
  // Attributes between the tag name and this bracket are skipped.
  const int gt = lt.indexOf(QLatin1Char('>'), open);
  if (gt < 0) return defaultValue;
  const int close = lt.indexOf(QStringLiteral("</") + ltag + QLatin1Char('>'), gt);
  if (close < 0) return defaultValue;
  // The positions come from the lower-case copy, but the value is cut from the original text and
  // so keeps its case. For a start tag ending at index 8 and an end tag at index 10, mid(9, 1)
  // takes the one character between them.
  QString v = text.mid(gt + 1, close - gt - 1);
  if (decode) v = XMLDecodeEntities(v);
  // Tested after decoding. A value of blanks only is not empty and is returned.
  return v.isEmpty() ? defaultValue : v;
}

// ---------------------------------------------------------------------------
// Tree builders

void XMLIndent(XmlNode* parent, int level) { parent->appendText(QStringLiteral("\r\n") + blanks(level)); }

XmlNode* XMLAddNode(XmlNode* parent, const QString& elementName, int level) {
  return XMLAppendNode(parent, XmlNode::element(elementName), level);
}

XmlNode* XMLAppendNode(XmlNode* parent, std::unique_ptr<XmlNode> node, int level) {
  // The line break and indent must go in before the element, or they would end up behind it.
  // parent has to be non-null.
  XMLIndent(parent, level);
  return parent->appendChild(std::move(node));
}

namespace {
bool isEmptyValue(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

// The text XMLAddFieldNode and SAXWriteField write for a field.
QString fieldText(const QVariant& value, int fieldType, bool skipEmpty) {
  // Null gives empty text for every type, before FormatXMLValue could turn it into "0" or "False".
  if (value.isNull()) return QString();
  // skipEmpty is passed on as blankFalse, so a False Boolean comes back empty and is left out by
  // the callers.
  QString t = FormatXMLValue(value, fieldType, skipEmpty);
  if (skipEmpty) {
    // Applies to Long only; an Integer 0 is still written. An empty but non-null Long is formatted
    // as "0" and therefore cleared here as well.
    if (fieldType == DaoType::dbLong && t == QLatin1String("0")) t.clear();
    // Matches the date alone, which formatDate gives for midnight. A time stored on that day, such
    // as 1899-12-30T08:30:00.000Z, is kept.
    if (fieldType == DaoType::dbDate && t == QLatin1String("1899-12-30")) t.clear();
  }
  return t;
}

int recordsetFieldType(const Recordset& rs, const QString& field) {
  const int i = rs.fieldIndex(field);
  // A field the recordset does not have gets type -1, which is no DAO type code, so FormatXMLValue
  // treats it in its default case.
  return i < 0 ? -1 : rs.fieldType(i);
}
}  // namespace

XmlNode* XMLAddValueNode(XmlNode* parent, const QString& elementName, const QVariant& value, int level,
                         int fieldType, bool skipEmpty) {
  const bool empty = isEmptyValue(value);
  if (empty && skipEmpty) return nullptr;
  auto e = XmlNode::element(elementName);
  // An empty value is not formatted, so an empty Long gives an empty element and not "0". False is
  // written as "False" even with skipEmpty, unlike in XMLAddFieldNode.
  if (!empty) e->setText(FormatXMLValue(value, fieldType, false));
  return XMLAppendNode(parent, std::move(e), level);
}

XmlNode* XMLAddFieldNode(XmlNode* parent, const QString& elementName, const QVariant& value, int fieldType,
                         int level, bool skipEmpty) {
  const QString t = fieldText(value, fieldType, skipEmpty);
  if (t.isEmpty() && skipEmpty) return nullptr;
  auto e = XmlNode::element(elementName);
  // Empty text adds no child, so without skipEmpty a Null is serialised as a self-closing element.
  e->setText(t);
  return XMLAppendNode(parent, std::move(e), level);
}

XmlNode* XMLAddFieldNode(XmlNode* parent, const QString& elementName, const Recordset& rs, const QString& field,
                         int level, bool skipEmpty) {
  return XMLAddFieldNode(parent, elementName, rs.value(field), recordsetFieldType(rs, field), level, skipEmpty);
}

// ---------------------------------------------------------------------------
// Streaming writers

namespace {
void writeSimpleElement(QXmlStreamWriter& w, const QString& name, const QString& text) {
  w.writeStartElement(name);
  // Writing even an empty text would make QXmlStreamWriter finish the start tag and add a separate
  // end tag; without it the element closes itself, as in XMLSerialize.
  if (!text.isEmpty()) w.writeCharacters(text);
  w.writeEndElement();
}
}  // namespace

void SAXWriteElement(QXmlStreamWriter& writer, const QString& elementName, const QVariant& value, int fieldType,
                     bool skipEmpty) {
  // Follows the rule of XMLAddValueNode: an empty value is not formatted, and False counts as a
  // value.
  const QString t = isEmptyValue(value) ? QString() : FormatXMLValue(value, fieldType, false);
  if (t.isEmpty() && skipEmpty) return;
  writeSimpleElement(writer, elementName, t);
}

void SAXWriteField(QXmlStreamWriter& writer, const QString& elementName, const QVariant& value, int fieldType,
                   bool skipEmpty) {
  const QString t = fieldText(value, fieldType, skipEmpty);
  if (t.isEmpty() && skipEmpty) return;
  writeSimpleElement(writer, elementName, t);
}

void SAXWriteField(QXmlStreamWriter& writer, const QString& elementName, const Recordset& rs, const QString& field,
                   bool skipEmpty) {
  SAXWriteField(writer, elementName, rs.value(field), recordsetFieldType(rs, field), skipEmpty);
}

// ---------------------------------------------------------------------------
// Value helpers

bool XMLValueToBool(const QVariant& value) {
  if (value.isNull()) return false;
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: return value.toDouble() != 0.0;
    default: break;
  }
  // Text and the types not listed above are judged by their text. "-1" and "2" are true, "0.0" is
  // false, and a word other than true or yes is false because it is not a number.
  const QString t = value.toString().trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
    return true;
  bool ok = false;
  const double d = t.toDouble(&ok);
  return ok && d != 0.0;
}

namespace {

// Returns false when the value is not a number; *out may have been overwritten by then, so callers
// must look at the result first.
bool toDouble(const QVariant& value, double* out) {
  bool ok = false;
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      *out = value.toDouble(&ok);
      return ok;
    case QMetaType::Bool:
      *out = value.toBool() ? -1.0 : 0.0;
      return true;
    default: break;
  }
  // Text as the user typed or a list showed it: the locale's decimal
  // separator when it holds one, else the invariant form.
  const QString t = value.toString().trimmed();
  // With a decimal comma, "1,5" is read by the locale as 1.5. "1.500" holds no comma and is read
  // in the invariant form as 1.5, where such a locale could take the point for a group separator
  // and give 1500.
  const QLocale loc;
  if (loc.decimalPoint() != QLatin1String(".") && t.contains(loc.decimalPoint())) {
    *out = loc.toDouble(t, &ok);
    if (ok) return true;
  }
  *out = QLocale::c().toDouble(t, &ok);
  if (ok) return true;
  *out = loc.toDouble(t, &ok);
  return ok;
}

QString formatDouble(double d) {
  // Five decimals are written and trailing zeros then cut down to two: 2.5 goes from "2.50000" to
  // "2.50", 1.234 to "1.234", and 3 to "3.00".
  QString s = QString::number(d, 'f', 5);
  const int dot = s.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    int end = s.size();
    while (end > dot + 3 && s[end - 1] == QLatin1Char('0')) --end;
    s.truncate(end);
  }
  // A small negative number can round to zero: -0.000001 becomes "-0.00" and loses its sign here.
  if (s.startsWith(QLatin1Char('-'))) {
    bool allZero = true;
    for (int i = 1; i < s.size(); ++i)
      if (s[i] != QLatin1Char('0') && s[i] != QLatin1Char('.')) allZero = false;
    if (allZero) s.remove(0, 1);
  }
  return s;
}

QString formatDate(const QVariant& value) {
  QDateTime dt;
  switch (value.typeId()) {
    case QMetaType::QDateTime: dt = value.toDateTime(); break;
    case QMetaType::QDate: dt = QDateTime(value.toDate(), QTime(0, 0)); break;
    default: {
      const QString t = value.toString().trimmed();
      // The database form is tried first, then ISO with and without milliseconds, then a date
      // alone, which counts as midnight. Text that fits none of them is returned trimmed but
      // otherwise unchanged.
      dt = fromDbDate(t);
      if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODateWithMs);
      if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODate);
      if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
      }
      if (!dt.isValid()) return t;
    }
  }
  QString s = dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QStringLiteral(".000Z");
  // The suffix for midnight is exactly 14 characters long, so chopping it leaves the ten
  // characters of the date.
  if (s.endsWith(QLatin1String("T00:00:00.000Z"))) s.chop(14);
  return s;
}

}  // namespace

QString FormatXMLValue(const QVariant& value, int fieldType, bool blankFalse) {
  switch (fieldType) {
    case DaoType::dbBoolean:
      // Null counts as False here, so it gives "False", or empty text with blankFalse.
      if (XMLValueToBool(value)) return QStringLiteral("True");
      return blankFalse ? QString() : QStringLiteral("False");
    case DaoType::dbInteger:
    case DaoType::dbLong: {
      if (isEmptyValue(value)) return QStringLiteral("0");
      if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(qRound64(value.toDouble()));
      bool ok = false;
      // Whole numbers held as text are read as integers before a double is tried, because a double
      // is exact only up to 2^53: "9007199254740993" would lose its last digit.
      const qlonglong n = value.toString().trimmed().toLongLong(&ok);
      if (ok) return QString::number(n);
      double d = 0;
      // Takes what is not a plain integer: "2.6" is rounded to 3, and a Boolean true becomes -1.
      // Text that is no number falls through and is returned unchanged.
      if (toDouble(value, &d)) return QString::number(qRound64(d));
      return value.toString();
    }
    case DaoType::dbDouble:
    case 21: {  // Float
      double d = 0;
      // Empty text is not a number, so it stays empty here, where the integer types give "0".
      if (!toDouble(value, &d)) return value.toString();
      return formatDouble(d);
    }
    case DaoType::dbDate:
      if (isEmptyValue(value)) return QString();
      return formatDate(value);
    case DaoType::dbText:
    case DaoType::dbMemo: {
      QString t = value.toString();
      // Only CR LF pairs change; a lone CR stays and is written by XMLSerialize as a character
      // reference.
      t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      return t;
    }
    default: {
      QLocale loc;
      // Without this, a locale could write 1234567.5 with group separators between the thousands.
      loc.setNumberOptions(QLocale::OmitGroupSeparator);
      switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: return loc.toString(value.toDouble(), 'g', 15);
        // QVariant's own text for a Boolean is lower case, so the capitalised form is spelled out.
        case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default: return value.toString();
      }
    }
  }
}

QString BoolToText(bool value, bool lowerCase) {
  if (lowerCase) return value ? QStringLiteral("true") : QStringLiteral("false");
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString XMLDateToDBDate(const QString& text) {
  QString t = text;
  if (t.contains(QLatin1Char('T'))) {
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    // Nineteen characters cover the date, the blank and the time to the second, which cuts off
    // fractions and the zone mark. Text without a "T" is not shortened.
    t.truncate(19);
  }
  return t.isEmpty() ? QStringLiteral("1899-12-30") : t;
}

QString FixEuroSign(const QString& text) {
  if (text == QLatin1String("?")) return QString(QChar(0x20AC));
  return text;
}

QString XMLGetAttribute(const XmlNode* node, const QString& attrName, const QString& defaultValue) {
  if (!node) return defaultValue;
  for (const auto& a : node->attributes()) {
    const int colon = a.first.indexOf(QLatin1Char(':'));
    // Only the part after the first colon is compared, so "x:Type" is found as "Type". If several
    // attributes share a local name, the first one set wins.
    const QString local = colon >= 0 ? a.first.mid(colon + 1) : a.first;
    if (local == attrName) return a.second;
  }
  return defaultValue;
}

QString XMLGetChildText(const XmlNode* node, const QString& childName, const QString& defaultValue) {
  if (!node) return defaultValue;
  // Element names are compared whole here, so a prefix has to be part of childName, unlike in
  // XMLGetAttribute.
  const XmlNode* c = node->firstChild(childName);
  if (!c) return defaultValue;
  const QString t = c->textContent();
  return t.isEmpty() ? defaultValue : t;
}
