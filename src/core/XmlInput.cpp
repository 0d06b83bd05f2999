#include "core/XmlInput.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSet>

#include "core/Files.h"
#include "core/UniFunctions.h"

namespace {

constexpr qint64 kPieceBytes = 256 << 10;   // bytes read per step
constexpr qint64 kKeepBehind = 64 << 10;    // decoded text kept before the parser's place
constexpr qint64 kTrimAfter = 1 << 20;      // characters behind it that start a trim
constexpr qsizetype kSourceChars = 300;     // the most of a line an error shows

const QString kMisplacedDtd =
    QStringLiteral("A document type declaration may only stand once, before the root element.");

// The first n UTF-16 units of text, one fewer where the last would halve a
// character (a surrogate pair).
QString leftWholeChars(const QString& text, qsizetype n) {
  if (text.size() <= n) return text;
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

// The line of text around index pos (without its line break), at most
// kSourceChars characters from its start.
QString lineAround(const QString& text, qsizetype pos) {
  pos = qBound<qsizetype>(0, pos, text.size());
  const qsizetype start = pos > 0 ? text.lastIndexOf(QLatin1Char('\n'), pos - 1) + 1 : 0;
  qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
  if (end < 0) end = text.size();
  QString line = leftWholeChars(text.mid(start, end - start), kSourceChars);
  if (const qsizetype lf = line.indexOf(QLatin1Char('\n')); lf >= 0) line.truncate(lf);
  while (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return line;
}

// A line of the file's bytes as an error shows it: its text, with every
// byte the encoding refuses written as its hex value ("[0xC3]"), so the line
// shows where the fault is. utf8: the bytes are UTF-8; otherwise every byte
// above 127 is refused (ASCII). At most kSourceChars characters.
QString lineWithRefusedBytes(const QByteArray& bytes, bool utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  QString out;
  for (qsizetype i = 0; i < n && out.size() < kSourceChars;) {
    const int len = utf8 ? Utf8SequenceLength(p + i, n - i) : (p[i] < 0x80 ? 1 : 0);
    if (len == 0) {
      out += QStringLiteral("[0x%1]").arg(QString::number(p[i], 16).toUpper());
      ++i;
    } else {
      out += QString::fromUtf8(bytes.constData() + i, len);
      i += len;
    }
  }
  return leftWholeChars(out, kSourceChars);
}

}  // namespace

// ---------------------------------------------------------------------------
// XmlTextSource

bool XmlTextSource::open(const QString& path) {
  path_ = path;
  if (!OpenRegularFile(file_, path, &error_)) return false;
  open_ = true;
  return chooseEncoding();
}

bool XmlTextSource::openBytes(const QByteArray& bytes) {
  memory_ = bytes;
  inMemory_ = true;
  open_ = true;
  return chooseEncoding();
}

QByteArray XmlTextSource::readBytes(qint64 max) {
  if (!inMemory_) return file_.read(max);
  const QByteArray piece = memory_.mid(memoryPos_, max);
  memoryPos_ += piece.size();
  return piece;
}

// The bytes once more from their start (to name the place of a fault).
std::unique_ptr<QIODevice> XmlTextSource::again() const {
  if (inMemory_) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(memory_);
    if (!buffer->open(QIODevice::ReadOnly)) return nullptr;
    return buffer;
  }
  auto file = std::make_unique<QFile>();
  if (!OpenRegularFile(*file, path_)) return nullptr;
  return file;
}

bool XmlTextSource::chooseEncoding() {
  const QByteArray head = inMemory_ ? memory_.left(1024) : file_.peek(1024);
  const auto marked = QStringConverter::encodingForData(head, u'<');
  if (head.startsWith("\xEF\xBB\xBF")) {
    readBytes(3);
    enc_ = Enc::Utf8;
  } else if (marked && *marked != QStringConverter::Utf8) {
    // UTF-16 or UTF-32, by the byte order mark or by a first "<" (the
    // decoder drops the mark); a declaration cannot name another encoding.
    enc_ = Enc::Other;
    unit_ = (*marked == QStringConverter::Utf32LE || *marked == QStringConverter::Utf32BE) ? 4 : 2;
    decoder_ = std::make_unique<QStringDecoder>(*marked);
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
      // Read alike. The five codes windows-1252 leaves unassigned (0x81,
      // 0x8D, 0x8F, 0x90, 0x9D) are the C1 controls of the same number, as
      // the WHATWG Encoding Standard and Windows read them; in ASCII a byte
      // above 127 is no character and is refused, as a conforming parser
      // refuses it.
      if (name == "us-ascii" || name == "ascii") strict_ = Strict::Ascii;
      declared_ = name;
    } else if (name == "utf-16" || name == "utf-32" || name.startsWith(QLatin1String("utf-16")) ||
               name.startsWith(QLatin1String("utf-32"))) {
      // Bytes that read as this declaration are in neither: no mark, no "<" in those units.
      error_ = QStringLiteral("The file is declared %1 but is not in it.").arg(name);
      errorLine_ = 1;
      errorSource_ = QString::fromLatin1(head.left(declEnd + 2));
      return false;
    } else {
      decoder_ = std::make_unique<QStringDecoder>(name.toLatin1().constData());
      if (!decoder_->isValid()) {
        error_ = QStringLiteral("Unsupported encoding \"%1\"").arg(name);
        errorLine_ = 1;
        errorSource_ = QString::fromLatin1(head.left(declEnd + 2));
        return false;
      }
      enc_ = Enc::Other;
      declared_ = name;
    }
  }
  if (enc_ == Enc::Utf8) decoder_ = std::make_unique<QStringDecoder>(QStringConverter::Utf8);
  return true;
}

QString XmlTextSource::decode(const QByteArray& bytes) {
  if (enc_ != Enc::Cp1252) return decoder_->decode(bytes);
  QString out(bytes.size(), Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    d[i] = (c >= 0x80 && c <= 0x9F) ? Windows1252Char(c).unicode() : char16_t(c);
    if (c >= 0x80 && badAt_ < 0 && strict_ == Strict::Ascii) badAt_ = i;
  }
  return out;
}

// Names the first byte that is no character of the declared encoding, with
// its line, read again from the start.
void XmlTextSource::reportBadByte(qint64 offset) {
  const auto device = again();
  if (!device) return;
  const QByteArray before = device->read(offset + 1);
  if (before.size() != offset + 1) return;
  const unsigned char c = static_cast<unsigned char>(before.back());
  error_ = QStringLiteral("The file is declared %1 but holds the byte 0x%2, which is no character of it.")
               .arg(declared_, QString::number(c, 16).toUpper());
  errorLine_ = before.count('\n') + 1;
  const qsizetype start = before.lastIndexOf('\n') + 1;
  QByteArray line = before.mid(start) + device->readLine(kSourceChars);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  errorSource_ = lineWithRefusedBytes(line, false);
}

bool XmlTextSource::readInto(QString& buffer) {
  if (!open_) return false;
  const qint64 pieceAt = inMemory_ ? memoryPos_ : file_.pos();
  const QByteArray bytes = readBytes(kPieceBytes);
  if (bytes.isEmpty()) {
    open_ = false;
    if (!inMemory_ && file_.error() != QFileDevice::NoError) {
      error_ = file_.errorString() + QStringLiteral(": ") + path_;
    } else if (enc_ == Enc::Utf8 && endsInsideSequence(tail_)) {
      // The decoder keeps a sequence cut off by the end to itself.
      findInvalidUtf8();
    } else if (unit_ > 1 && unitBytes_ % unit_ != 0) {
      error_ = QStringLiteral("The file ends inside a character of its encoding.");
      errorLine_ = linesSoFar_;
      errorSource_ = leftWholeChars(decodedSoFar_, kSourceChars);
    }
    file_.close();
    return false;
  }
  if (enc_ == Enc::Utf8) tail_ = bytes.right(3);
  unitBytes_ += bytes.size();
  const QString text = decode(bytes);
  if (badAt_ >= 0) {
    reportBadByte(pieceAt + badAt_);
    if (error_.isEmpty()) error_ = QStringLiteral("The file holds a byte that is no character of its encoding.");
    open_ = false;
    file_.close();
    return false;
  }
  // A conforming parser refuses bytes that are not in the file's encoding;
  // decoding them to U+FFFD would store a changed text without a word.
  if (decoder_ && decoder_->hasError()) {
    if (enc_ == Enc::Utf8) {
      findInvalidUtf8();
    } else if (unit_ != 1 || !findRefusedByte()) {
      const qsizetype bad = text.indexOf(QChar(QChar::ReplacementCharacter));
      const QString before = decodedSoFar_ + (bad >= 0 ? text.left(bad) : text);
      error_ = QStringLiteral("Encountered incorrectly encoded content: the file is not valid %1.")
                   .arg(declared_.isEmpty() ? QStringLiteral("UTF-%1").arg(unit_ * 8) : declared_);
      errorLine_ = linesSoFar_ + (bad >= 0 ? QStringView(text).left(bad).count(u'\n') : text.count(u'\n'));
      errorSource_ = lineAround(before + (bad >= 0 ? text.mid(bad) : QString()), before.size());
    }
    open_ = false;
    file_.close();
    return false;
  }
  // The last line decoded, for the place of a fault found in the next piece.
  const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'));
  linesSoFar_ += text.count(QLatin1Char('\n'));
  decodedSoFar_ = leftWholeChars(lastBreak >= 0 ? text.mid(lastBreak + 1) : decodedSoFar_ + text, kSourceChars);
  buffer += text;
  return true;
}

// True when the bytes end with the start of a UTF-8 sequence that lacks
// some of its continuation bytes.
bool XmlTextSource::endsInsideSequence(const QByteArray& tail) {
  for (qsizetype i = tail.size() - 1, following = 0; i >= 0; --i, ++following) {
    const unsigned char c = static_cast<unsigned char>(tail[i]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return following < length - 1;
  }
  return false;
}

// Reads the bytes again from their start, line by line (no UTF-8 sequence
// spans a line break), up to the first line that is not UTF-8.
void XmlTextSource::findInvalidUtf8() {
  error_ = QStringLiteral("Encountered incorrectly encoded content: the file is not valid UTF-8.");
  errorLine_ = 0;
  const auto device = again();
  if (!device) return;
  qint64 line = 0;
  while (!device->atEnd()) {
    const QByteArray bytes = device->readLine();
    ++line;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
      const int len = Utf8SequenceLength(p + i, bytes.size() - i);
      if (len > 0) {
        i += len;
        continue;
      }
      error_ = QStringLiteral("Encountered incorrectly encoded content: the file is not valid UTF-8 (the byte 0x%1).")
                   .arg(QString::number(p[i], 16).toUpper());
      errorLine_ = line;
      QByteArray text = bytes;
      while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
      errorSource_ = lineWithRefusedBytes(text, true);
      return;
    }
  }
}

// Reads the bytes of an encoding of one-byte units again from their start,
// line by line, and names the first byte its decoder refuses: the line is
// decoded alone (no sequence of these encodings spans a line break), and the
// shortest start of that line the decoder refuses ends with the byte. False
// when no line alone is refused (a state carried across lines).
bool XmlTextSource::findRefusedByte() {
  const auto device = again();
  if (!device) return false;
  const QByteArray name = declared_.toLatin1();
  const auto refuses = [&name](QByteArrayView bytes) {
    QStringDecoder decoder(name.constData());
    const QString text = decoder.decode(bytes);  // decodes only once it is made a text
    return decoder.hasError();
  };
  qint64 line = 0;
  while (!device->atEnd()) {
    QByteArray bytes = device->readLine();
    ++line;
    if (!refuses(bytes)) continue;
    // A start that is refused stays refused as it grows: the shortest one
    // ends with the refused byte.
    qsizetype low = 1, high = bytes.size();
    while (low < high) {
      const qsizetype mid = low + (high - low) / 2;
      if (refuses(QByteArrayView(bytes).first(mid)))
        high = mid;
      else
        low = mid + 1;
    }
    // A refused ASCII byte (a line break too) ends a sequence its lead byte
    // left unfinished: that lead byte is the one refused.
    qsizetype bad = low - 1;
    if (bad > 0 && static_cast<unsigned char>(bytes[bad]) < 0x80) --bad;
    const QString hex = QString::number(static_cast<unsigned char>(bytes[bad]), 16).toUpper();
    error_ = QStringLiteral("Encountered incorrectly encoded content: the file is not valid %1 (the byte 0x%2).")
                 .arg(declared_, hex);
    errorLine_ = line;
    while (bytes.endsWith('\n') || bytes.endsWith('\r')) bytes.chop(1);
    QStringDecoder before(name.constData()), after(name.constData());
    errorSource_ = (QString(before.decode(QByteArrayView(bytes).first(bad))) + QStringLiteral("[0x") + hex + u']' +
                    QString(after.decode(QByteArrayView(bytes).sliced(qMin(bad + 1, bytes.size())))))
                       .left(kSourceChars);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// XmlNamespaceScope

XmlNamespaceScope::XmlNamespaceScope(const XmlNamespaceScope& outer, const QXmlStreamNamespaceDeclarations& declared)
    : XmlNamespaceScope(outer) {
  count_ += int(declared.size());
  for (const QXmlStreamNamespaceDeclaration& d : declared) {
    const QString prefix = d.prefix().toString();
    // "xml" is bound in every document, and to its own namespace only.
    if (prefix == QLatin1String("xml")) continue;
    const QString name = d.namespaceUri().toString();
    if (name.isEmpty()) {  // the default namespace undeclared (a prefix cannot be)
      prefixes_.remove(prefix);
      continue;
    }
    auto known = numbers_.constFind(name);
    if (known == numbers_.cend()) {
      known = numbers_.insert(name, int(names_.size()));
      names_.append(name);
    }
    prefixes_.insert(prefix, *known);
    longestPrefix_ = qMax(longestPrefix_, prefix.size());
  }
}

QXmlStreamNamespaceDeclarations XmlNamespaceScope::forPiece(QStringView text) const {
  QXmlStreamNamespaceDeclarations out;
  if (prefixes_.isEmpty()) return out;
  const auto declaration = [&](const QString& prefix, int number) {
    // A name a piece declares is no longer than its text (references only
    // shorten a value); U+FFFF is no character of XML.
    const QString& name = names_[number];
    return QXmlStreamNamespaceDeclaration(
        prefix, name.size() <= text.size() ? name : QChar(0xFFFF) + QString::number(number));
  };
  if (const auto d = prefixes_.constFind(QString()); d != prefixes_.cend()) out.append(declaration(QString(), *d));
  // A prefix stands between a "<", "/" or blank and a ":"; the text between
  // two such marks is looked at once.
  const auto isMark = [](QChar c) {
    return c == u':' || c == u'<' || c == u'/' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'>' ||
           c == u'=' || c == u'"' || c == u'\'';
  };
  QSet<QString> given;
  for (qsizetype colon = text.indexOf(u':'); colon >= 0 && out.size() < prefixes_.size();
       colon = text.indexOf(u':', colon + 1)) {
    qsizetype start = colon;
    while (start > 0 && colon - start <= longestPrefix_ && !isMark(text[start - 1])) --start;
    if (start == colon || colon - start > longestPrefix_) continue;
    const QString prefix = text.sliced(start, colon - start).toString();
    const auto d = prefixes_.constFind(prefix);
    if (d == prefixes_.cend() || given.contains(prefix)) continue;
    given.insert(prefix);
    out.append(declaration(prefix, *d));
  }
  return out;
}

// ---------------------------------------------------------------------------
// XmlInput

XmlInput::XmlInput(DocumentTypes accepted) : preScan_(accepted) {}
XmlInput::~XmlInput() = default;

bool XmlInput::openFile(const QString& path) {
  fromSource_ = true;
  if (source_.open(path)) return true;
  failAt(source_.errorString(), source_.errorLine(), -1);
  errorSource_ = source_.errorSource();
  return false;
}

bool XmlInput::openBytes(const QByteArray& bytes) {
  fromSource_ = true;
  if (source_.openBytes(bytes)) return true;
  failAt(source_.errorString(), source_.errorLine(), -1);
  errorSource_ = source_.errorSource();
  return false;
}

void XmlInput::openText(const QString& text) {
  fromSource_ = false;
  pending_ = text;
}

void XmlInput::openText(const QString& text, const XmlNamespaceScope& inScope) {
  openText(text);
  preScan_.carryNamespaces(inScope.count());
  for (const QXmlStreamNamespaceDeclaration& d : inScope.forPiece(text)) xml_.addExtraNamespaceDeclaration(d);
}

// Gives the parser more text; false when there is none.
bool XmlInput::readMore() {
  if (failed_) return false;
  const qint64 before = fed_;
  while (!eof_) {
    trimBuffer();
    const qsizetype from = buffer_.size();
    if (!fromSource_) {
      buffer_ += pending_;
      pending_.clear();
      eof_ = true;
    } else if (!source_.readInto(buffer_)) {
      eof_ = true;
    }
    if (!preScan_.feed(QStringView(buffer_).sliced(from))) {
      eof_ = true;  // nothing of the refused piece reaches the parser
      feedParser(preScan_.pieceStart());
      return fed_ > before;
    }
    if (!eof_) {
      feedParser(preScan_.pieceStart());
      if (fed_ > before) return true;
    }
  }
  if (!preScan_.refused()) feedParser(bufferBase_ + buffer_.size());
  return fed_ > before;
}

// The parser gets the decoded text as UTF-16 bytes, which it takes without
// converting (a QString would be turned into UTF-8 and decoded once more).
// The first bytes carry a byte order mark, and the encoding named in the
// declaration is blanked out in what the parser sees, so that it keeps
// reading UTF-16; the blanks keep every offset and line as in the file.
void XmlInput::feedParser(qint64 upTo) {
  const qsizetype from = fed_ - bufferBase_;
  const qsizetype n = qMin<qsizetype>(upTo - bufferBase_, buffer_.size()) - from;
  if (n <= 0) return;
  fed_ += n;
  QByteArray bytes;
  if (!fedParser_) {
    fedParser_ = true;
    QString head = buffer_.mid(from, n);
    const qsizetype declEnd = head.startsWith(QLatin1String("<?xml")) ? head.indexOf(QLatin1String("?>")) : -1;
    if (declEnd > 0) {
      static const QRegularExpression re(QStringLiteral("\\sencoding\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
      const auto m = re.match(QStringView(head).left(declEnd));
      if (m.hasMatch())
        head.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), QLatin1Char(' ')));
    }
    head.prepend(QChar(QChar::ByteOrderMark));
    bytes = QByteArray(reinterpret_cast<const char*>(head.constData()), head.size() * qsizetype(sizeof(QChar)));
  } else {
    bytes = QByteArray(reinterpret_cast<const char*>(buffer_.constData() + from), n * qsizetype(sizeof(QChar)));
  }
  xml_.addData(bytes);
}

void XmlInput::trimBuffer() {
  qint64 keep = qMin(xml_.characterOffset() - kKeepBehind, fed_);
  if (keepFrom_ >= 0) keep = qMin(keep, keepFrom_);
  const qint64 drop = keep - bufferBase_;
  // Trimmed seldom: each trim moves what is kept.
  if (drop > kTrimAfter) {
    buffer_.remove(0, drop);
    bufferBase_ = keep;
  }
}

QXmlStreamReader::TokenType XmlInput::readNext() {
  if (failed_) return QXmlStreamReader::Invalid;
  for (;;) {
    const QXmlStreamReader::TokenType token = xml_.readNext();
    if (xml_.hasError()) {
      if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        failFromParser();
      } else if (readMore()) {
        continue;
      } else {
        failFromInput();
      }
      return QXmlStreamReader::Invalid;
    }
    switch (token) {
      case QXmlStreamReader::StartElement:
        ++depth_;
        rootSeen_ = true;
        break;
      case QXmlStreamReader::EndElement:
        // The parser ends the document as soon as it runs out of text after
        // the root: it is given the rest first, where only blanks, comments
        // and processing instructions may stand.
        if (--depth_ == 0)
          while (readMore()) {
          }
        break;
      case QXmlStreamReader::DTD:
        // The parser takes a document type anywhere, and more than one.
        if (rootSeen_ || dtdSeen_) {
          failAt(kMisplacedDtd, xml_.lineNumber(), xml_.characterOffset());
          return QXmlStreamReader::Invalid;
        }
        dtdSeen_ = true;
        break;
      case QXmlStreamReader::EndDocument:
        if (preScan_.refused() || source_.hasError() || !eof_) {
          failFromInput();
          return QXmlStreamReader::Invalid;
        }
        break;
      default:
        break;
    }
    return token;
  }
}

bool XmlInput::readNextStartElement() {
  while (readNext() != QXmlStreamReader::Invalid) {
    if (xml_.isEndElement() || xml_.isEndDocument()) return false;
    if (xml_.isStartElement()) return true;
  }
  return false;
}

QString XmlInput::readElementText(bool withChildren) {
  QString text;
  int depth = 1;
  while (readNext() != QXmlStreamReader::Invalid) {
    switch (xml_.tokenType()) {
      case QXmlStreamReader::Characters:
      case QXmlStreamReader::EntityReference:
        text += xml_.text();
        break;
      case QXmlStreamReader::StartElement:
        if (!withChildren) {
          raiseError(QStringLiteral("Expected character data."));
          return text;
        }
        ++depth;
        break;
      case QXmlStreamReader::EndElement:
        if (--depth == 0) return text;
        break;
      case QXmlStreamReader::EndDocument:
        return text;
      default:
        break;
    }
  }
  return text;
}

void XmlInput::skipCurrentElement() {
  int depth = 1;
  while (depth > 0 && readNext() != QXmlStreamReader::Invalid) {
    if (xml_.isStartElement()) ++depth;
    else if (xml_.isEndElement()) --depth;
    else if (xml_.isEndDocument()) return;
  }
}

void XmlInput::raiseError(const QString& reason) {
  if (!failed_) failAt(reason.isEmpty() ? QStringLiteral("Unknown error") : reason, xml_.lineNumber(),
                       xml_.characterOffset());
}

void XmlInput::failAt(const QString& reason, qint64 line, qint64 offset) {
  failed_ = true;
  error_ = reason;
  errorLine_ = line;
  errorSource_ = offset >= 0 ? lineAround(buffer_, offset - bufferBase_) : QString();
}

void XmlInput::failFromParser() {
  failAt(xml_.errorString().isEmpty() ? QStringLiteral("Unknown error") : xml_.errorString(), xml_.lineNumber(),
         xml_.characterOffset());
}

// The parser ran out of text: the pre-scan's refusal or the decoding's fault
// where there is one, else the parser's own word.
void XmlInput::failFromInput() {
  if (preScan_.refused()) {
    failAt(preScan_.reason(), preScan_.line(), preScan_.offset());
  } else if (source_.hasError()) {
    failAt(source_.errorString(), source_.errorLine(), -1);
    errorSource_ = source_.errorSource();
  } else if (xml_.hasError()) {
    failFromParser();
    endedEarly_ = xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError;
  } else {
    failAt(QStringLiteral("Premature end of document."), xml_.lineNumber(), xml_.characterOffset());
    endedEarly_ = true;
  }
}
