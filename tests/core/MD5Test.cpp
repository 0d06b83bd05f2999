// The MD5 digest over the low bytes of a text, and the import's digest.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "core/CMD5.h"

namespace {

// A new object for each text, so no state of an earlier digest can carry over.
QString md5(const QString& t) { return CMD5().MD5(t); }
// Qt's own MD5 over exactly these bytes, in the same lower-case hex form, as an independent check.
QString reference(const QByteArray& b) {
  return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}

TEST(CMD5, Rfc1321TestSuite) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : vectors) EXPECT_EQ(md5(text), digest) << text;
}

// MD5 works on blocks of 64 bytes and appends one marker byte and eight length bytes: 55 + 1 + 8 =
// 64 just fits, 56 + 1 + 8 = 65 does not.
TEST(CMD5, PaddingLimits) {
  // 55 bytes fit one block with the length, 56 and 64 need a second one.
  EXPECT_EQ(md5(QString(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
  EXPECT_EQ(md5(QString(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
  EXPECT_EQ(md5(QString(64, 'a')), "014842d480b571495a4a0363793f7367");
  EXPECT_EQ(md5(QString(55, 'a')), reference(QByteArray(55, 'a')));
}

TEST(CMD5, LowByteOfEachCharacter) {
  const QString latin = QString::fromUtf8("Caf\xC3\xA9 \xC3\xBF");
  EXPECT_EQ(md5(latin), reference(QByteArray("Caf\xE9 \xFF")));
  EXPECT_NE(md5(latin), reference(latin.toUtf8()));
  // Only the low byte counts: 0x141 is cut to 0x41, which is "A".
  EXPECT_EQ(md5(QString(QChar(0x141))), md5("A"));
  EXPECT_EQ(md5(QString(QChar(0x20AC))), reference(QByteArray("\xAC")));
  const QString d = md5(QString::fromUtf8("any \xE2\x82\xAC text"));
  EXPECT_EQ(d.size(), 32);
  for (QChar c : d) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
}

TEST(ProfileDigest, LowByteUpToU00FFElseUtf8) {
  const QString latin = QString::fromUtf8("<DVD><Title>Am\xC3\xA9lie</Title></DVD>");
  EXPECT_EQ(ProfileDigest(latin), md5(latin));
  // The letter d is written as \x64 because a hex escape takes in every hex digit that follows:
  // "\xB3d" would be read as one number. The first letter of the title is U+0141, above U+00FF, so
  // the UTF-8 bytes are digested.
  const QString polish = QString::fromUtf8("<DVD><Title>\xC5\x81\xC3\xB3\x64\xC5\xBA</Title></DVD>");
  EXPECT_EQ(ProfileDigest(polish), reference(polish.toUtf8()));
  // Names that the low-byte digest cannot tell apart are told apart.
  const QString a = QString::fromUtf8("<Name>\xC5\x81odz</Name>");
  const QString b = QString::fromUtf8("<Name>Aodz</Name>");
  // U+0141 and "A" share the low byte 0x41, so the plain digest sees equal bytes for both names.
  EXPECT_EQ(md5(a), md5(b));
  EXPECT_NE(ProfileDigest(a), ProfileDigest(b));
}

}  // namespace
