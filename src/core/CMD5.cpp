/*
 * Turns text into bytes, by low byte or as UTF-8, and hashes them.
 */
#include "core/CMD5.h"

#include <QCryptographicHash>

#include "core/UniFunctions.h"

QByteArray LowByteBytes(const QString& text) {
  QByteArray bytes(text.size(), Qt::Uninitialized);
  const QChar* src = text.constData();
  char* dst = bytes.data();
  for (qsizetype i = 0; i < text.size(); ++i) dst[i] = char(src[i].unicode() & 0xFF);
  return bytes;
}

QString MD5Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString CMD5::MD5(const QString& text) const { return MD5Hex(LowByteBytes(text)); }

// U+20AC and U+00AC share the low byte 0xAC, so a single character above U+00FF sends the whole
// text through UTF-8.
QString ProfileDigest(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0xFF) return MD5Hex(StringToUTF8(text));
  return MD5Hex(LowByteBytes(text));
}
