#include "import/CollectionReader.h"

#include "core/Limits.h"
#include "core/UniFunctions.h"
#include "database/FieldText.h"

namespace {
// A text as the collection means it: a character reference in 128..159 (our
// own 2.x files write "&#128;" for the euro sign) names the Windows-1252
// character of that code (the five codes it leaves unassigned stay the C1
// controls they are, as the bytes of those codes read).
QString cp1252Text(QStringView v) {
  QString s = v.toString();
  for (QChar& c : s)
    if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) c = Windows1252Char(uchar(c.unicode()));
  return s;
}
}  // namespace

bool CollectionReader::open(const QString& path) {
  if (!input_.openFile(path)) {
    takeInputError();
    return false;
  }
  opened_ = true;
  return true;
}

void CollectionReader::openText(const QString& document, const XmlNamespaceScope& inScope) {
  opened_ = true;
  namespaces_ = inScope;
  input_.openText(document, inScope);
}

const QString& CollectionReader::name(QStringView v) {
  std::vector<QString>& bucket = names_[qHash(v)];
  for (const QString& n : bucket)
    if (n == v) return n;
  bucket.push_back(v.toString());
  return bucket.back();
}

void CollectionReader::copyAttributes(XmlNode* node) {
  const QXmlStreamAttributes attributes = input_.parser().attributes();  // (shared, not copied)
  for (const QXmlStreamAttribute& a : attributes) node->setAttribute(name(a.qualifiedName()), cp1252Text(a.value()));
}

void CollectionReader::takeInputError() {
  error_ = input_.errorString();
  errorLine_ = input_.errorLine();
  errorSource_ = input_.errorSource();
}

void CollectionReader::fail(const QString& reason) {
  input_.raiseError(reason);
  takeInputError();
}

bool IsXmlName(QStringView name) {
  if (name.isEmpty()) return false;
  auto isStart = [](char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
  };
  auto isName = [&](char32_t c) {
    return isStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
           c == 0x203F || c == 0x2040;
  };
  bool first = true;
  for (qsizetype i = 0; i < name.size(); ++i) {
    char32_t c = name[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(name[i].unicode(), name[i + 1].unicode());
      ++i;
    } else if (QChar::isSurrogate(c))
      return false;
    if (!(first ? isStart(c) : isName(c))) return false;
    first = false;
  }
  return true;
}

bool CollectionReader::nextDvd(QString* text) {
  if (hasError() || rootClosed_ || !opened_) return false;
  qint64 dvdStart = -1;
  const QXmlStreamReader& xml = input_.parser();
  for (;;) {
    // Between the elements the text from here on is kept, for the next
    // element's start tag; inside one, from its start tag on.
    if (dvdStart < 0) input_.keepFrom(xml.characterOffset());
    const QXmlStreamReader::TokenType token = input_.readNext();
    if (input_.hasError()) {
      takeInputError();
      return false;
    }
    switch (token) {
      case QXmlStreamReader::StartElement: {
        ++depth_;
        for (const QXmlStreamAttribute& a : xml.attributes()) {
          if (!IsXmlName(a.qualifiedName())) {
            fail(QStringLiteral("Invalid XML name of an attribute: \"%1\".").arg(TextCutTo(a.qualifiedName().toString(), 80)));
            return false;
          }
        }
        // depth_ 1 is the root, 2 a "DVD" element.
        if (depth_ > kMaxXmlNesting + 2) {
          fail(QStringLiteral("Elements nested more than %1 levels deep below \"DVD\"").arg(kMaxXmlNesting));
          return false;
        }
        if (depth_ == 1) {
          rootName_ = xml.name().toString();
          namespaces_ = XmlNamespaceScope(namespaces_, xml.namespaceDeclarations());
          if (rootName_ != QLatin1String("Collection")) {
            // A well-formed file of another kind (a single profile, a cast
            // list): said with the line of its root.
            fail(QStringLiteral("The root element is %1, not Collection.").arg(TextCutTo(rootName_, 80)));
            badRoot_ = true;
            return false;
          }
        } else if (depth_ == 2 && xml.name() == QLatin1String("DVD")) {
          // The start tag as written, its prefix too: the last "<" before its
          // end (no attribute value holds one).
          const qint64 after = xml.characterOffset();
          const qsizetype at = input_.text().lastIndexOf(QLatin1Char('<'), after - input_.textBase() - 1);
          dvdStart = at >= 0 ? input_.textBase() + at : after;
          input_.keepFrom(dvdStart);
          elementLine_ = xml.lineNumber();
          fields_.clear();
          tree_.reset();
          stack_.clear();
          pendingSpace_.clear();
          if (buildTree_) {
            tree_ = XmlNode::element(name(xml.name()));
            copyAttributes(tree_.get());
            stack_.push_back(tree_.get());
          }
        }
        if (depth_ > 2 && !stack_.empty()) {
          XmlNode* node = stack_.back()->appendChild(XmlNode::element(name(xml.name())));
          copyAttributes(node);
          stack_.push_back(node);
          pendingSpace_.clear();
        }
        if (depth_ == 3 && dvdStart >= 0) {
          if (!sawFirstDvd_ && xml.name() == QLatin1String("MediaTypes")) firstHasMediaTypes_ = true;
          currentField_.clear();
          for (const QString& w : wanted_) {
            if (xml.name() == w && !fields_.contains(w)) {
              currentField_ = w;
              fields_.insert(w, QString());
              break;
            }
          }
        }
        break;
      }
      case QXmlStreamReader::Characters:
      case QXmlStreamReader::EntityReference:
        if (depth_ == 3 && !currentField_.isEmpty()) fields_[currentField_] += cp1252Text(xml.text());
        if (!stack_.empty()) {
          // Blanks between elements are no text; an element of blanks only keeps them.
          if (xml.isWhitespace()) {
            pendingSpace_ += xml.text();
          } else {
            stack_.back()->appendText(pendingSpace_ + cp1252Text(xml.text()));
            pendingSpace_.clear();
          }
        }
        break;
      case QXmlStreamReader::EndElement:
        if (!stack_.empty()) {
          if (!pendingSpace_.isEmpty() && !stack_.back()->hasChildNodes()) stack_.back()->appendText(pendingSpace_);
          pendingSpace_.clear();
          stack_.pop_back();
        }
        if (depth_ == 3) {
          if (currentField_ == QLatin1String("ID") && tree_ && treeWanted_ && !treeWanted_(fields_.value(currentField_))) {
            tree_.reset();
            stack_.clear();
          }
          currentField_.clear();
        }
        if (depth_ == 2 && dvdStart >= 0) {
          const qint64 end = xml.characterOffset();
          if (text) *text = input_.text().mid(dvdStart - input_.textBase(), end - dvdStart);
          sawFirstDvd_ = true;
          --depth_;
          input_.keepFrom(end);
          return true;
        }
        if (depth_ == 1) {
          // What follows the root may only be blanks, comments and
          // processing instructions, as for any conforming parser.
          rootClosed_ = true;
          --depth_;
          while (!input_.atEnd()) input_.readNext();
          if (input_.hasError()) takeInputError();
          return false;
        }
        --depth_;
        break;
      case QXmlStreamReader::EndDocument:
        return false;
      default:
        break;
    }
  }
}
