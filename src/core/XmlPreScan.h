#pragma once
// What the XML parser would take minutes over is refused before the parser
// sees it:
// - a start tag with very many attributes (the parser checks each attribute
//   against all those before it: a hundred thousand take minutes);
// - an element within very many namespace declarations (the parser looks a
//   prefix up through all declarations in scope: elements nested a few tens
//   of thousands deep, each declaring one, take seconds, and their time
//   grows with the square of the depth);
// - declarations in a document type's internal subset: the parser checks
//   each default of an attribute list against the others, and applies every
//   default to every element it names (a subset of a few megabytes keeps it
//   busy for hours); entities of a file's own would change what it says.
//   None of our files and no DVD Profiler file declares anything.
//
// XmlPreScan goes over the decoded text in one pass, piece by piece as a file
// is read, and says when and where the text is refused: such a text is refused
// unparsed, in a time that grows with its size alone. It counts the "=" outside
// quotes between a "<" that opens a start tag and its ">" and the namespace
// declarations among them (the attributes "xmlns" and "xmlns:..."), the
// declarations of the elements open (each end tag closes one), and looks at
// the document type; comments, CDATA sections and processing instructions are
// passed over. It checks nothing else: the parser does. It reads text, never
// bytes: XmlInput (core/XmlInput.h) decodes a file as the parser is given it
// and runs the pre-scan over that same text.
#include <QString>
#include <QStringView>
#include <vector>

inline constexpr int kMaxXmlAttributes = 1000;
inline constexpr int kMaxXmlNamespaces = 1000;

class XmlPreScan {
 public:
  // What a document type may be: one without declarations
  // ("<!DOCTYPE Collection>", also with an external identifier, which the
  // parser never fetches), or none at all.
  enum class DocumentTypes { WithoutDeclarations, None };
  enum class Refusal {
    None,
    Attributes,    // a start tag holds more than kMaxXmlAttributes attributes
    Namespaces,    // an element lies within more than kMaxXmlNamespaces namespace declarations
    DocumentType,  // a document type where none is accepted
    Declaration    // a declaration in a document type's internal subset
  };

  explicit XmlPreScan(DocumentTypes accepted = DocumentTypes::WithoutDeclarations) : accepted_(accepted) {}

  // Goes over the next piece of the text; false once the text is refused
  // (and from then on). A declaration is refused once its keyword and name
  // are read, for the message: a piece before that holds less of it than the
  // parser can act on.
  bool feed(QStringView text) { return feedChars(text); }
  // The text is a piece of a document that stands within n namespace
  // declarations of the document around it: they count toward the limit as
  // the declarations of an element around the text would. Before the first
  // feed.
  void carryNamespaces(int n) { inScope_ = n; }
  bool refused() const { return refusal_ != Refusal::None; }
  Refusal refusal() const { return refusal_; }
  // The line (from 1) of the "<" of the refused start tag or document type,
  // or of the refused declaration; and its offset in all the text fed.
  qint64 line() const { return refusedLine_; }
  qint64 offset() const { return refusedOffset_; }
  // The offset of the "<" of the piece of markup that the text fed so far
  // leaves open (a tag, comment, CDATA section, processing instruction or
  // declaration), or the end of the text fed when it ends outside markup. A
  // parser given the text up to here never meets half of a piece, which it
  // would scan again from its start each time more text comes.
  qint64 pieceStart() const { return state_ == State::Text ? offset_ : tagOffset_; }
  // Why (untranslated): "An element has more than 1000 attributes; the limit
  // is 1000.", "Document type declarations are not accepted." or "The
  // document type declares "<!ATTLIST DVD"; declarations in a document type
  // are not accepted."
  QString reason() const {
    switch (refusal_) {
      case Refusal::Attributes: return attributesReason();
      case Refusal::Namespaces:
        return QStringLiteral("An element lies within more than %1 namespace declarations; the limit is %1.")
            .arg(kMaxXmlNamespaces);
      case Refusal::DocumentType: return QStringLiteral("Document type declarations are not accepted.");
      case Refusal::Declaration:
        return QStringLiteral("The document type declares \"%1\"; declarations in a document type are not accepted.")
            .arg(declaration_);
      case Refusal::None: break;
    }
    return QString();
  }
  static QString attributesReason() {
    return QStringLiteral("An element has more than %1 attributes; the limit is %1.").arg(kMaxXmlAttributes);
  }

 private:
  enum class State {
    Text, Open, Tag, Quote, Comment, CData, Pi, Decl, DeclQuote, Doctype, DoctypeQuote, Subset, Declaration
  };

  bool feedChars(QStringView text) {
    if (refused()) return false;
    for (qsizetype i = 0; i < text.size(); ++i, ++offset_) {
      const char16_t c = text[i].unicode();
      if (c == u'\n') ++line_;
      switch (state_) {
        case State::Text:
          if (c == u'<') {
            state_ = State::Open;
            tagLine_ = line_;
            tagOffset_ = offset_;
            marker_.clear();
          }
          break;
        case State::Open:  // what follows "<" decides
          if (c == u'!' || c == u'?' || !marker_.isEmpty()) {
            marker_ += QChar(c);
            if (marker_ == u"?") {
              state_ = State::Pi;
              tail_ = 0;
            } else if (marker_ == u"!--") {
              state_ = State::Comment;
              tail_ = 0;
            } else if (marker_ == u"![CDATA[") {
              state_ = State::CData;
              tail_ = 0;
            } else if (marker_ == u"!DOCTYPE") {
              if (accepted_ == DocumentTypes::None) return refuse(Refusal::DocumentType, tagLine_, tagOffset_);
              state_ = State::Doctype;
            } else if (!QStringView(u"!--").startsWith(marker_) && !QStringView(u"![CDATA[").startsWith(marker_) &&
                       !QStringView(u"!DOCTYPE").startsWith(marker_)) {
              state_ = State::Decl;  // another declaration: the parser refuses it
              bracket_ = 0;
              i -= 1;  // the character is read again in the declaration
              --offset_;
              if (c == u'\n') --line_;
            }
          } else if (c == u'/') {
            state_ = State::Decl;  // an end tag: closes an element, ends at ">"
            endTag_ = true;
            bracket_ = 0;
          } else {
            state_ = State::Tag;
            attributes_ = 0;
            namespaces_ = 0;
            inWord_ = true;  // the element's name
            word_ = lastWord_ = -1;
            lastNonBlank_ = c;
            if (c == u'>') state_ = State::Text;
          }
          break;
        case State::Tag:
          if (c == u'"' || c == u'\'') {
            quote_ = c;
            state_ = State::Quote;
            inWord_ = false;
            lastWord_ = -1;
          } else if (c == u'=') {
            if (++attributes_ > kMaxXmlAttributes) return refuse(Refusal::Attributes, tagLine_, tagOffset_);
            const int name = inWord_ ? word_ : lastWord_;
            if (name == kXmlnsWord || name == kXmlnsPrefixWord) ++namespaces_;
            inWord_ = false;
            lastWord_ = -1;
          } else if (c == u'>') {
            state_ = State::Text;
            if (inScope_ + namespaces_ > kMaxXmlNamespaces) return refuse(Refusal::Namespaces, tagLine_, tagOffset_);
            if (lastNonBlank_ != u'/') {  // not an empty element: its declarations stay in scope
              scopes_.push_back(namespaces_);
              inScope_ += namespaces_;
            }
          } else if (isBlank(c)) {
            if (inWord_) lastWord_ = word_;
            inWord_ = false;
          } else {
            if (!inWord_) {
              inWord_ = true;
              word_ = 0;
            }
            word_ = nextXmlnsWord(word_, c);
          }
          if (!isBlank(c)) lastNonBlank_ = c;
          break;
        case State::Quote:
          if (c == quote_) state_ = State::Tag;
          break;
        case State::Comment:  // ends at "-->"
          if (c == u'-') ++tail_;
          else if (c == u'>' && tail_ >= 2) state_ = State::Text;
          else tail_ = 0;
          break;
        case State::CData:  // ends at "]]>"
          if (c == u']') ++tail_;
          else if (c == u'>' && tail_ >= 2) state_ = State::Text;
          else tail_ = 0;
          break;
        case State::Pi:  // ends at "?>"
          if (c == u'>' && tail_ == 1) state_ = State::Text;
          tail_ = c == u'?' ? 1 : 0;
          break;
        case State::Decl:  // ends at the ">" outside quotes and outside "[" … "]"
          if (c == u'"' || c == u'\'') {
            quote_ = c;
            state_ = State::DeclQuote;
          } else if (c == u'[') {
            ++bracket_;
          } else if (c == u']') {
            if (bracket_ > 0) --bracket_;
          } else if (c == u'>' && bracket_ == 0) {
            state_ = State::Text;
            if (endTag_ && !scopes_.empty()) {
              inScope_ -= scopes_.back();
              scopes_.pop_back();
            }
            endTag_ = false;
          }
          break;
        case State::DeclQuote:
          if (c == quote_) state_ = State::Decl;
          break;
        case State::Doctype:  // the name and external identifier; "[" opens the internal subset
          if (c == u'"' || c == u'\'') {
            quote_ = c;
            state_ = State::DoctypeQuote;
          } else if (c == u'[') {
            state_ = State::Subset;
          } else if (c == u'>') {
            state_ = State::Text;
          }
          break;
        case State::DoctypeQuote:
          if (c == quote_) state_ = State::Doctype;
          break;
        case State::Subset:  // blanks only, up to "]"
          if (c == u']') {
            state_ = State::Doctype;
          } else if (!isBlank(c)) {
            // A declaration: refused once its start is read for the message (its keyword and name, at most
            // 80 characters; the parser may have seen less of it, which it cannot act on).
            state_ = State::Declaration;
            declaration_ = QChar(c);
            words_ = 0;
            inBlank_ = false;
            refusedLine_ = line_;
            refusedOffset_ = offset_;
          }
          break;
        case State::Declaration:
          if (declarationComplete(c)) return refuse(Refusal::Declaration, refusedLine_, refusedOffset_);
          break;
      }
    }
    return true;
  }

  bool refuse(Refusal why, qint64 line, qint64 offset) {
    refusal_ = why;
    refusedLine_ = line;
    refusedOffset_ = offset;
    return false;
  }

  static bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

  // How much of "xmlns" or "xmlns:" a word read so far matches (the number
  // of its letters, kXmlnsPrefixWord after the colon, -1 for none), after c.
  static constexpr int kXmlnsWord = 5, kXmlnsPrefixWord = 6;
  static int nextXmlnsWord(int matched, char16_t c) {
    if (matched < 0 || matched == kXmlnsPrefixWord) return matched;
    if (matched == kXmlnsWord) return c == u':' ? kXmlnsPrefixWord : -1;
    return c == u"xmlns"[matched] ? matched + 1 : -1;
  }

  // Adds c to the start of the declaration that the message names: its
  // keyword and the name after it ("<!ATTLIST DVD", "<!ENTITY nm"), or a
  // reference to a parameter entity ("%pe;"); true once that is read.
  bool declarationComplete(char16_t c) {
    if (c == u'>' || c == u'"' || c == u'\'' || c == u'[' || c == u']') return true;
    if (isBlank(c)) {
      if (!inBlank_ && ++words_ == (declaration_.startsWith(u'<') ? 2 : 1)) return true;
      inBlank_ = true;
      return false;
    }
    if (inBlank_) declaration_ += u' ';
    inBlank_ = false;
    declaration_ += QChar(c);
    return (declaration_.startsWith(u'%') && c == u';') || declaration_.size() >= 80;
  }

  DocumentTypes accepted_;
  State state_ = State::Text;
  QString marker_;
  QString declaration_;  // its start, as the message names it
  int words_ = 0;
  bool inBlank_ = false;
  char16_t quote_ = 0;
  int tail_ = 0;
  int bracket_ = 0;
  int attributes_ = 0;
  // The namespace declarations of the start tag being read: whether a word
  // of it is being read, how much of "xmlns" it and the word before it match,
  // the last character but blanks; and of the elements open, innermost last.
  int namespaces_ = 0;
  bool inWord_ = false;
  int word_ = -1, lastWord_ = -1;
  char16_t lastNonBlank_ = 0;
  bool endTag_ = false;
  std::vector<int> scopes_;
  int inScope_ = 0;
  Refusal refusal_ = Refusal::None;
  qint64 line_ = 1;
  qint64 offset_ = 0;
  qint64 tagLine_ = 0;
  qint64 tagOffset_ = 0;
  qint64 refusedLine_ = 0;
  qint64 refusedOffset_ = 0;
};
