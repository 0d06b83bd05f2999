#pragma once
// The XML parser checks every attribute of a start tag against all those
// before it, so one element with a hundred thousand attributes takes minutes.
// XmlAttributeCounter goes over the text before the parser sees it, in one
// pass and piece by piece as a file is read, and says when a start tag holds
// more attributes than kMaxXmlAttributes (and where): such a file is refused
// unparsed. Real files hold a few attributes per element.
//
// It counts the "=" outside quotes between a "<" that opens a start tag and its
// ">"; comments, CDATA sections, processing instructions and the document
// type are passed over. It checks nothing else: the parser does.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

inline constexpr int kMaxXmlAttributes = 1000;

class XmlAttributeCounter {
 public:
  // Goes over the next piece of the text; false once a start tag holds more
  // than kMaxXmlAttributes attributes (and from then on).
  bool feed(QStringView text) { return feedChars(text); }
  bool feed(QByteArrayView bytes) { return feedChars(bytes); }
  bool exceeded() const { return exceeded_; }
  // The line (from 1) of the "<" of the refused start tag, and its offset in
  // all the text fed.
  qint64 line() const { return tagLine_; }
  qint64 offset() const { return tagOffset_; }
  // "An element has more than 1000 attributes; the limit is 1000." (untranslated).
  static QString message() {
    return QStringLiteral("An element has more than %1 attributes; the limit is %1.").arg(kMaxXmlAttributes);
  }

 private:
  enum class State { Text, Open, Tag, Quote, Comment, CData, Pi, Decl, DeclQuote };

  template <typename View>
  bool feedChars(View text) {
    if (exceeded_) return false;
    for (qsizetype i = 0; i < text.size(); ++i, ++offset_) {
      const char16_t c = charAt(text, i);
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
            } else if (!QStringView(u"!--").startsWith(marker_) && !QStringView(u"![CDATA[").startsWith(marker_)) {
              state_ = State::Decl;  // a document type or another declaration
              bracket_ = 0;
              i -= 1;  // the character is read again in the declaration
              --offset_;
              if (c == u'\n') --line_;
            }
          } else if (c == u'/') {
            state_ = State::Decl;  // an end tag: nothing to count, ends at ">"
            bracket_ = 0;
          } else {
            state_ = State::Tag;
            attributes_ = 0;
            if (c == u'>') state_ = State::Text;
          }
          break;
        case State::Tag:
          if (c == u'"' || c == u'\'') {
            quote_ = c;
            state_ = State::Quote;
          } else if (c == u'=') {
            if (++attributes_ > kMaxXmlAttributes) {
              exceeded_ = true;
              return false;
            }
          } else if (c == u'>') {
            state_ = State::Text;
          }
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
          }
          break;
        case State::DeclQuote:
          if (c == quote_) state_ = State::Decl;
          break;
      }
    }
    return true;
  }
  static char16_t charAt(QStringView v, qsizetype i) { return v[i].unicode(); }
  static char16_t charAt(QByteArrayView v, qsizetype i) { return static_cast<unsigned char>(v[i]); }

  State state_ = State::Text;
  QString marker_;
  char16_t quote_ = 0;
  int tail_ = 0;
  int bracket_ = 0;
  int attributes_ = 0;
  bool exceeded_ = false;
  qint64 line_ = 1;
  qint64 offset_ = 0;
  qint64 tagLine_ = 0;
  qint64 tagOffset_ = 0;
};
