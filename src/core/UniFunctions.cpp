/*
 * Converts between the bytes of a file and QString, in both directions. Reading starts with a
 * regular-file check, then AnsiBytesToString decodes 8-bit text: at each non-ASCII byte it asks
 * Utf8SequenceLength for a valid sequence and falls back to Windows1252Char when there is none.
 * Writing builds the complete byte array first, through StringToUTF8 or an XML writer, and hands
 * it to WriteFileBytes, so a save replaces the file as a whole. Only clsUnicodeText keeps state
 * between calls: its one-argument WriteUnicode depends on the file name an earlier ReadUnicode
 * stored.
 */
#include "core/UniFunctions.h"

#include <QFile>
#include <QXmlStreamWriter>

#include "core/Files.h"
#include "core/XmlInput.h"

namespace {

// Indexed by the byte minus 0x80. Only 0x80 to 0x9F need a table, since outside that range a
// Windows-1252 byte equals its Unicode code.
const char16_t kWin1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

bool WriteFileBytes(const QString& path, const QByteArray& bytes, QString* error) {
  return ReplaceFileBytes(path, bytes, LinkAtTarget::WriteThrough, true, error);
}

QChar Windows1252Char(uchar b) {
  if (b >= 0x80 && b < 0xA0) return QChar(kWin1252High[b - 0x80]);
  return QChar(char16_t(b));
}

int Utf8SequenceLength(const uchar* p, qsizetype n) {
  // The bounds test comes before the read, so a sequence cut off by the end of the buffer counts
  // as invalid. The checks of p[1] further down rely on cont(1) having passed first.
  const auto cont = [&](qsizetype i) { return i < n && (p[i] & 0xC0) == 0x80; };
  const uchar b = p[0];
  if (b < 0x80) return 1;
  // C0 and C1 could only start overlong forms of ASCII characters, so two-byte sequences begin at
  // C2.
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
    // encode a surrogate.
    if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F)) return 0;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    // After F0 a second byte below 90 would be an overlong form; after F4 one above 8F would pass
    // U+10FFFF.
    if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

QString AnsiBytesToString(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype n = bytes.size();
  QString out;
  // The byte count is enough room: no sequence gives more UTF-16 units than it has bytes.
  out.reserve(n);
  qsizetype i = 0;
  while (i < n) {
    const uchar b = p[i];
    if (b < 0x80) {
      out.append(QChar(char16_t(b)));
      ++i;
      continue;
    }
    const int len = Utf8SequenceLength(p + i, n - i);
    // Only this one byte is taken as Windows-1252. Decoding resumes at the very next byte, so one
    // bad byte does not spoil valid text after it.
    if (len == 0) {
      out.append(Windows1252Char(b));
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte, and each continuation byte adds six more.
    // For E2 82 AC: 2, then 0x82, then 0x20AC, the euro sign.
    char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
    if (cp >= 0x10000) {
      out.append(QChar::highSurrogate(cp));
      out.append(QChar::lowSurrogate(cp));
    } else {
      out.append(QChar(char16_t(cp)));
    }
    i += len;
  }
  return out;
}

bool TryReadTextFile(const QString& path, QString& text) {
  text = QString();
  std::optional<QByteArray> read = ReadRegularFile(path);
  // A failed read is still a success when no file exists; text was already emptied above.
  if (!read) return !QFile::exists(path);
  QByteArray& bytes = *read;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  if (!bytes.isEmpty()) text = AnsiBytesToString(bytes);
  return true;
}

QString ReadTextFile(const QString& path) {
  QString text;
  TryReadTextFile(path, text);
  return text;
}

bool WriteTextFile(const QString& path, const QString& text) { return WriteFileBytes(path, StringToUTF8(text)); }

// Encodes one unit on its own, so a surrogate comes out as three bytes here, while StringToUTF8
// joins pairs and replaces lone ones. Example: 0x20AC gives E2 82 AC.
QByteArray CodePointToUTF8(int c) {
  QByteArray out;
  if (c < 128) {
    out.append(char(c));
  } else if (c < 2048) {
    out.append(char(192 + ((c / 64) & 31)));
    out.append(char(128 + (c & 63)));
  } else {
    out.append(char(224 + ((c / 4096) & 15)));
    out.append(char(128 + ((c / 64) & 63)));
    out.append(char(128 + (c & 63)));
  }
  return out;
}

QByteArray StringToUTF8(const QString& text) {
  // Measured first, then written through a pointer: this runs over whole
  // profiles and files. (A surrogate pair takes four bytes, two units.)
  const qsizetype n = text.size();
  const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
  // Starts at one byte per unit and adds only the extra ones. The branches must match those of the
  // writing loop below, because the buffer is allocated uninitialized at exactly this size.
  qsizetype size = n;
  for (qsizetype i = 0; i < n; ++i) {
    if (src[i] < 0x80) continue;
    if (src[i] < 0x800) {
      size += 1;
    } else if (QChar::isHighSurrogate(src[i]) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
      size += 2;  // four bytes for the two units
      ++i;
    } else {
      // Covers three-byte characters and lone surrogates alike, as U+FFFD also takes three bytes.
      size += 2;
    }
  }
  QByteArray out(size, Qt::Uninitialized);
  char* d = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = src[i];
    if (u < 0x80) {
      *d++ = char(u);
    } else if (u < 0x800) {
      *d++ = char(0xC0 | (u >> 6));
      *d++ = char(0x80 | (u & 0x3F));
    } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
      const char32_t cp = QChar::surrogateToUcs4(u, src[i + 1]);
      *d++ = char(0xF0 | (cp >> 18));
      *d++ = char(0x80 | ((cp >> 12) & 0x3F));
      *d++ = char(0x80 | ((cp >> 6) & 0x3F));
      *d++ = char(0x80 | (cp & 0x3F));
      // The low surrogate was consumed together with the high one.
      ++i;
    } else if (QChar::isSurrogate(u)) {
      *d++ = char(0xEF);
      *d++ = char(0xBF);
      *d++ = char(0xBD);
    } else {
      *d++ = char(0xE0 | (u >> 12));
      *d++ = char(0x80 | ((u >> 6) & 0x3F));
      *d++ = char(0x80 | (u & 0x3F));
    }
  }
  Q_ASSERT(d == out.data() + size);
  return out;
}

QString UTF8ToString(const QByteArray& bytes) { return AnsiBytesToString(bytes); }

bool WriteUTF8File(const QString& text, const QString& file) {
  return WriteFileBytes(file, QByteArray("\xEF\xBB\xBF") + StringToUTF8(text));
}

QString ReadUTF8File(const QString& file) {
  const std::optional<QByteArray> bytes = ReadRegularFile(file);
  if (!bytes || bytes->isEmpty()) return QString();
  QString text = UTF8ToString(*bytes);
  // The decoder turns the mark EF BB BF into the single character U+FEFF, so it is removed after
  // decoding.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

int GetFileEncoding(const QString& file) {
  QFile f;
  if (!OpenRegularFile(f, file)) return 0;
  char c = 0;
  if (!f.getChar(&c)) return 0;
  // The first byte alone decides; the rest of a byte-order mark is not checked.
  switch (uchar(c)) {
    case 0xFF: return 1;
    case 0xEF: return 2;
    default: return 0;
  }
}

QString ReadUTF16File(const QString& file) {
  std::optional<QByteArray> read = ReadRegularFile(file);
  if (!read || read->isEmpty()) return QString();
  QByteArray& bytes = *read;
  if (bytes.startsWith("\xFF\xFE")) bytes.remove(0, 2);
  // Two bytes make one unit, so an odd last byte is dropped: 5 bytes give 2 units.
  QString text(bytes.size() / 2, Qt::Uninitialized);
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  // The low byte comes first: 41 00 gives U+0041. Building the unit from bytes keeps this
  // independent of the machine's byte order.
  for (qsizetype i = 0; i < text.size(); ++i) text[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
  return text;
}

// ---- clsUnicodeText ----

namespace {
QByteArray textDocument(const QString& text) {
  QByteArray xml;
  QXmlStreamWriter w(&xml);
  w.writeStartDocument();
  w.writeTextElement(QStringLiteral("Text"), text);
  w.writeEndDocument();
  return xml;
}
}  // namespace

QString clsUnicodeText::ReadUnicode(const QString& file) {
  // The name is stored before the read, so after a failed load the one-argument WriteUnicode can
  // still create the file.
  fileName_ = file;
  hasDocument_ = true;
  text_.clear();
  const std::optional<QByteArray> bytes = ReadRegularFile(file);
  if (!bytes) return text_;
  XmlInput r;
  r.openBytes(*bytes);
  while (!r.atEnd()) {
    // The first start element is the root. Its name is not checked, and the loop ends after it.
    if (r.readNext() == QXmlStreamReader::StartElement) {
      text_ = r.readElementText(true);
      break;
    }
  }
  return text_;
}

bool clsUnicodeText::WriteUnicode(const QString& text, const QString& file) {
  text_ = text;
  // fileName_ is left alone, so a later one-argument WriteUnicode still goes to the file last
  // given to ReadUnicode, and still fails if there was none.
  hasDocument_ = true;
  return WriteFileBytes(file, textDocument(text));
}

bool clsUnicodeText::WriteUnicode(const QString& text) {
  if (!hasDocument_ || fileName_.isEmpty()) return false;
  text_ = text;
  return WriteFileBytes(fileName_, textDocument(text));
}
