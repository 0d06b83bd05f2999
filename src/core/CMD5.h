#pragma once
#include <QByteArray>
#include <QString>

// The MD5 digest (RFC 1321) of a text as 32 lower-case hexadecimal digits.
class CMD5 {
 public:
  // Digest over the low byte of each UTF-16 unit (a character up to U+00FF
  // gives its ISO 8859-1 byte; the euro sign U+20AC gives 0xAC). Stored
  // profile digests are of this form.
  QString MD5(const QString& text) const;
};

// The low bytes of the text's UTF-16 units, one byte per unit.
QByteArray LowByteBytes(const QString& text);
// The MD5 of bytes as 32 lower-case hexadecimal digits.
QString MD5Hex(const QByteArray& bytes);
// The import's change digest of a profile's XML text: the low-byte digest
// when every character is at most U+00FF (so stored digests stay valid),
// else the digest of the text's UTF-8 bytes, so that texts differing only in
// the high byte of a character are told apart.
QString ProfileDigest(const QString& text);
