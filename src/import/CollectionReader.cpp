#include "import/CollectionReader.h"

#include <QRegularExpression>

#include "core/Files.h"
#include "core/Limits.h"

namespace {
const QString kMisplacedDtd =
    QStringLiteral("A document type declaration may only stand once, before the root element.");
constexpr qint64 kChunk = 256 << 10;        // bytes read per step
constexpr qint64 kKeepBehind = 64 << 10;    // decoded text kept before the current element
constexpr qint64 kTrimAfter = 1 << 20;      // characters behind it that start a trim

// windows-1252 for 0x80..0x9F; the five unassigned bytes keep their C1 code.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A text as the collection means it: a character reference in 128..159 (our
// own 2.x files write "&#128;" for the euro sign) names the Windows-1252
// character of that code; a C1 control never occurs in a collection's text.
QString cp1252Text(QStringView v) {
  QString s = v.toString();
  for (QChar& c : s)
    if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) c = QChar(kCp1252High[c.unicode() - 0x80]);
  return s;
}
}  // namespace

bool CollectionText::open(const QString& path) {
  path_ = path;
  if (!OpenRegularFile(file_, path, &error_)) return false;
  const QByteArray head = file_.peek(1024);
  if (head.startsWith("\xEF\xBB\xBF")) {
    file_.read(3);
    enc_ = Enc::Utf8;
  } else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
    enc_ = Enc::Other;
    decoder_ = std::make_unique<QStringDecoder>(head.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                                           : QStringConverter::Utf16BE);
    file_.read(2);
  } else {
    QString name;
    const int declEnd = head.indexOf("?>");
    if (head.startsWith("<?xml") && declEnd > 0) {
      static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
      const auto m = re.match(QString::fromLatin1(head.left(declEnd)));
      if (m.hasMatch()) name = m.captured(1).trimmed().toLower();
    }
    if (name.isEmpty() || name == "utf-8" || name == "utf8") {
      enc_ = Enc::Utf8;
    } else if (name == "windows-1252" || name == "cp1252" || name == "iso-8859-1" || name == "iso8859-1" ||
               name == "latin1" || name == "latin-1" || name == "us-ascii" || name == "ascii") {
      enc_ = Enc::Cp1252;
      // Read alike, but a byte the declared encoding has no character for
      // is refused, as a conforming parser refuses it: the five codes
      // windows-1252 leaves undefined, anything above 127 in ASCII.
      if (name == "windows-1252" || name == "cp1252") strict_ = Strict::Cp1252;
      else if (name == "us-ascii" || name == "ascii") strict_ = Strict::Ascii;
      declared_ = name;
    } else {
      decoder_ = std::make_unique<QStringDecoder>(name.toLatin1().constData());
      if (!decoder_->isValid()) {
        error_ = QStringLiteral("Unsupported encoding \"%1\"").arg(name);
        errorLine_ = 1;
        errorSource_ = QString::fromLatin1(head.left(declEnd + 2));
        return false;
      }
      enc_ = Enc::Other;
    }
  }
  if (enc_ == Enc::Utf8) decoder_ = std::make_unique<QStringDecoder>(QStringConverter::Utf8);
  return true;
}

QString CollectionText::decode(const QByteArray& bytes) {
  if (enc_ != Enc::Cp1252) return decoder_->decode(bytes);
  QString out(bytes.size(), Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    d[i] = (c >= 0x80 && c <= 0x9F) ? kCp1252High[c - 0x80] : char16_t(c);
    if (c >= 0x80 && badAt_ < 0 && strict_ != Strict::None &&
        (strict_ == Strict::Ascii || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D))
      badAt_ = i;
  }
  return out;
}

// Names the first byte that is no character of the declared encoding, with
// its line, read again from the file's start.
void CollectionText::reportBadByte(qint64 offset) {
  QFile again(path_);
  if (!again.open(QIODevice::ReadOnly)) return;
  const QByteArray before = again.read(offset + 1);
  if (before.size() != offset + 1) return;
  const unsigned char c = static_cast<unsigned char>(before.back());
  error_ = QStringLiteral("The file is declared %1 but holds the byte 0x%2, which is no character of it.")
               .arg(declared_, QString::number(c, 16).toUpper());
  errorLine_ = before.count('\n') + 1;
  const qsizetype start = before.lastIndexOf('\n') + 1;
  QByteArray line = before.mid(start) + again.readLine(300);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  errorSource_ = QString::fromLatin1(line.left(300));
}

bool CollectionText::readInto(QString& buffer) {
  if (!file_.isOpen()) return false;
  const qint64 chunkAt = file_.pos();
  const QByteArray bytes = file_.read(kChunk);
  if (bytes.isEmpty()) {
    // The decoder keeps a sequence cut off by the end of the file to itself.
    if (enc_ == Enc::Utf8 && endsInsideSequence(tail_)) findInvalidUtf8();
    file_.close();
    return false;
  }
  if (enc_ == Enc::Utf8) tail_ = bytes.right(3);
  const QString text = decode(bytes);
  if (badAt_ >= 0) {
    reportBadByte(chunkAt + badAt_);
    if (error_.isEmpty()) error_ = QStringLiteral("The file holds a byte that is no character of its encoding.");
    file_.close();
    return false;
  }
  // A conforming parser refuses a byte that is not UTF-8 in a UTF-8 file;
  // decoding it to U+FFFD would store a changed text without a word.
  if (enc_ == Enc::Utf8 && decoder_->hasError()) {
    findInvalidUtf8();
    file_.close();
    return false;
  }
  buffer += text;
  return true;
}

// True when the bytes end with the start of a UTF-8 sequence that lacks
// some of its continuation bytes.
bool CollectionText::endsInsideSequence(const QByteArray& tail) {
  for (qsizetype i = tail.size() - 1, following = 0; i >= 0; --i, ++following) {
    const unsigned char c = static_cast<unsigned char>(tail[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return following < length - 1;
  }
  return false;
}

// Reads the file again from its start, line by line (no UTF-8 sequence spans
// a line break), up to the first line that is not UTF-8.
void CollectionText::findInvalidUtf8() {
  error_ = QStringLiteral("Encountered incorrectly encoded content: the file is not valid UTF-8.");
  errorLine_ = 0;
  QFile again(path_);
  if (!again.open(QIODevice::ReadOnly)) return;
  qint64 line = 0;
  while (!again.atEnd()) {
    const QByteArray bytes = again.readLine();
    ++line;
    QStringDecoder lineDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = lineDecoder.decode(bytes);
    if (lineDecoder.hasError()) {
      errorLine_ = line;
      while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
      errorSource_ = text.left(300);
      return;
    }
  }
}

bool CollectionReader::open(const QString& path) {
  if (!source_.open(path)) {
    error_ = source_.errorString();
    errorLine_ = source_.errorLine();
    errorSource_ = source_.errorSource();
    return false;
  }
  opened_ = true;
  return true;
}

void CollectionReader::openText(const QString& document) {
  opened_ = true;
  eof_ = true;
  buffer_ = document;
  feedParser(0);
}

bool CollectionReader::readMore() {
  if (eof_ || preScan_.refused()) return false;
  const qsizetype from = buffer_.size();
  if (!source_.readInto(buffer_)) {
    eof_ = true;
    return false;
  }
  feedParser(from);
  return true;
}

// The parser gets the decoded text as UTF-16 bytes, which it takes without
// converting (a QString would be turned into UTF-8 and decoded once more).
// The first bytes carry a byte order mark, and the encoding named in the
// declaration is blanked out in what the parser sees, so that it keeps
// reading UTF-16; the blanks keep every offset and line as in the file.
void CollectionReader::feedParser(qsizetype from) {
  const qsizetype n = buffer_.size() - from;
  if (!preScan_.feed(QStringView(buffer_).sliced(from, n))) return;
  QByteArray bytes;
  if (!fedParser_) {
    fedParser_ = true;
    QString head = buffer_.mid(from, n);
    const qsizetype declEnd = head.startsWith(QLatin1String("<?xml")) ? head.indexOf(QLatin1String("?>")) : -1;
    if (declEnd > 0) {
      static const QRegularExpression re(QStringLiteral("\\sencoding\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
      const auto m = re.match(QStringView(head).left(declEnd));
      if (m.hasMatch()) head.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), QLatin1Char(' ')));
    }
    head.prepend(QChar(QChar::ByteOrderMark));
    bytes = QByteArray(reinterpret_cast<const char*>(head.constData()), head.size() * qsizetype(sizeof(QChar)));
  } else {
    bytes = QByteArray(reinterpret_cast<const char*>(buffer_.constData() + from), n * qsizetype(sizeof(QChar)));
  }
  xml_.addData(bytes);
}

void CollectionReader::trimBuffer(qint64 keepFrom) {
  // Trimmed seldom: each trim moves what is kept and what was read ahead.
  const qint64 drop = keepFrom - bufferBase_;
  if (drop > kTrimAfter) {
    buffer_.remove(0, drop - kKeepBehind);
    bufferBase_ = keepFrom - kKeepBehind;
  }
}

const QString& CollectionReader::name(QStringView v) {
  std::vector<QString>& bucket = names_[qHash(v)];
  for (const QString& n : bucket)
    if (n == v) return n;
  bucket.push_back(v.toString());
  return bucket.back();
}

void CollectionReader::copyAttributes(XmlNode* node) {
  const QXmlStreamAttributes attributes = xml_.attributes();  // (shared, not copied)
  for (const QXmlStreamAttribute& a : attributes) node->setAttribute(name(a.qualifiedName()), cp1252Text(a.value()));
}

void CollectionReader::failPreScan() {
  error_ = preScan_.reason();
  errorLine_ = preScan_.line();
  const qsizetype pos = qBound<qsizetype>(0, preScan_.offset() - bufferBase_, buffer_.size());
  const qsizetype start = pos > 0 ? buffer_.lastIndexOf(QLatin1Char('\n'), pos - 1) + 1 : 0;
  errorSource_ = buffer_.mid(start, 300);
  if (const qsizetype end = errorSource_.indexOf(QLatin1Char('\n')); end >= 0) errorSource_.truncate(end);
  while (errorSource_.endsWith(QLatin1Char('\r'))) errorSource_.chop(1);
}

void CollectionReader::fail(const QString& reason) {
  error_ = reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
  errorLine_ = xml_.lineNumber();
  const qsizetype pos = qBound<qsizetype>(0, xml_.characterOffset() - bufferBase_, buffer_.size());
  const qsizetype start = pos > 0 ? buffer_.lastIndexOf(QLatin1Char('\n'), pos - 1) + 1 : 0;
  qsizetype end = buffer_.indexOf(QLatin1Char('\n'), pos);
  if (end < 0) end = buffer_.size();
  errorSource_ = buffer_.mid(start, qMin<qsizetype>(end - start, 300));
  while (errorSource_.endsWith(QLatin1Char('\r'))) errorSource_.chop(1);
}

// What follows the root's end tag may only be blanks, comments and
// processing instructions, as for any conforming parser. The parser ends the
// document as soon as it runs out of text after the root, so it is given the
// rest of the file first.
void CollectionReader::readAfterRoot() {
  while (readMore()) {
  }
  if (preScan_.refused()) {
    failPreScan();
    return;
  }
  if (source_.hasError()) {
    error_ = source_.errorString();
    errorLine_ = source_.errorLine();
    errorSource_ = source_.errorSource();
    return;
  }
  for (;;) {
    xml_.readNext();
    if (xml_.hasError()) {
      fail(xml_.errorString());
      return;
    }
    if (xml_.tokenType() == QXmlStreamReader::DTD) {
      fail(kMisplacedDtd);
      return;
    }
    if (xml_.atEnd()) return;
  }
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
  for (;;) {
    const QXmlStreamReader::TokenType token = xml_.readNext();
    if (xml_.hasError()) {
      if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        if (readMore()) continue;
        if (preScan_.refused()) {
          failPreScan();
          return false;
        }
        if (source_.hasError()) {
          error_ = source_.errorString();
          errorLine_ = source_.errorLine();
          errorSource_ = source_.errorSource();
          return false;
        }
        if (rootClosed_) return false;
      }
      fail(xml_.errorString());
      return false;
    }
    switch (token) {
      case QXmlStreamReader::StartElement: {
        ++depth_;
        for (const QXmlStreamAttribute& a : xml_.attributes()) {
          if (!IsXmlName(a.qualifiedName())) {
            fail(QStringLiteral("Invalid XML name of an attribute: \"%1\".").arg(a.qualifiedName().left(80)));
            return false;
          }
        }
        // depth_ 1 is the root, 2 a "DVD" element.
        if (depth_ > kMaxXmlNesting + 2) {
          fail(QStringLiteral("Elements nested more than %1 levels deep below \"DVD\"").arg(kMaxXmlNesting));
          return false;
        }
        if (depth_ == 1) {
          rootName_ = xml_.name().toString();
          if (rootName_ != QLatin1String("Collection")) {
            // A well-formed file of another kind (a single profile, a cast
            // list): said with the line of its root.
            fail(QStringLiteral("The root element is %1, not Collection.").arg(rootName_.left(80)));
            badRoot_ = true;
            return false;
          }
        } else if (depth_ == 2 && xml_.name() == QLatin1String("DVD")) {
          const qint64 after = xml_.characterOffset();
          const qsizetype at = buffer_.lastIndexOf(QLatin1String("<DVD"), after - bufferBase_ - 1);
          dvdStart = at >= 0 ? bufferBase_ + at : after;
          elementLine_ = xml_.lineNumber();
          fields_.clear();
          tree_.reset();
          stack_.clear();
          pendingSpace_.clear();
          if (buildTree_) {
            tree_ = XmlNode::element(name(xml_.name()));
            copyAttributes(tree_.get());
            stack_.push_back(tree_.get());
          }
        }
        if (depth_ > 2 && !stack_.empty()) {
          XmlNode* node = stack_.back()->appendChild(XmlNode::element(name(xml_.name())));
          copyAttributes(node);
          stack_.push_back(node);
          pendingSpace_.clear();
        }
        if (depth_ == 3 && dvdStart >= 0) {
          if (!sawFirstDvd_ && xml_.name() == QLatin1String("MediaTypes")) firstHasMediaTypes_ = true;
          currentField_.clear();
          for (const QString& w : wanted_) {
            if (xml_.name() == w && !fields_.contains(w)) {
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
        if (depth_ == 3 && !currentField_.isEmpty()) fields_[currentField_] += cp1252Text(xml_.text());
        if (!stack_.empty()) {
          // Blanks between elements are no text; an element of blanks only keeps them.
          if (xml_.isWhitespace()) {
            pendingSpace_ += xml_.text();
          } else {
            stack_.back()->appendText(pendingSpace_ + cp1252Text(xml_.text()));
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
          const qint64 end = xml_.characterOffset();
          if (text) *text = buffer_.mid(dvdStart - bufferBase_, end - dvdStart);
          sawFirstDvd_ = true;
          --depth_;
          trimBuffer(end);
          return true;
        }
        if (depth_ == 1) {
          rootClosed_ = true;
          --depth_;
          readAfterRoot();
          return false;
        }
        --depth_;
        break;
      case QXmlStreamReader::DTD:
        // The parser takes a document type anywhere, and more than one.
        if (depth_ > 0 || sawDtd_) {
          fail(kMisplacedDtd);
          return false;
        }
        // What it may declare (entities, attribute defaults) the pre-scan has refused before the parser saw it.
        sawDtd_ = true;
        break;
      case QXmlStreamReader::EndDocument:
        return false;
      default:
        break;
    }
  }
}
