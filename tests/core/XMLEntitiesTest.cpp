// The entity tables and the 2.x export's text encoding.
#include <gtest/gtest.h>

#include "core/XMLEntities.h"

namespace {

QString text8(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(EntityTables, SizesAndOrder) {
  InitXMLEntities();
  // The second call must leave the tables as they are, with no entry doubled.
  InitXMLEntities();
  // This table is larger because several entities can mean the same character: both 352 and 138
  // decode to Š.
  EXPECT_EQ(EntityToChar().size(), 132);
  EXPECT_EQ(CharToEntity().size(), 128);
  // The keys come in the table's own order, not sorted by code: "&" stands first and ">" last.
  const QStringList first = CharToEntity().keys().mid(0, 10);
  EXPECT_EQ(first, (QStringList{"&", "'", "\"", QString(QChar(0x16)), "{", "|", "}", "~", text8("\xE2\x82\xAC"),
                                QString(QChar(0x192))}));
  EXPECT_EQ(CharToEntity().keys().last(), ">");
  EXPECT_EQ(EntityToChar().keys().first(), "&amp;");
  EXPECT_EQ(EntityToChar().keys().last(), "&gt;");
  EXPECT_FALSE(EntityToChar().contains("&AMP;"));
}

TEST(XMLEncode, Cases) {
  // Some characters use their Windows-1252 number, such as 128 for the euro sign, but Ÿ uses 376.
  // Those without an entry, such as the en dash, pass unchanged. Only CR LF together is encoded,
  // and text that is already encoded gets encoded again.
  const std::pair<QString, QString> cases[] = {
      {"Tom & Jerry's <Best>", "Tom &amp; Jerry&apos;s &lt;Best&gt;"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {text8("\xE2\x82\xAC"), "&#128;"},                            // euro sign
      {text8("\xC3\xA9"), "&#233;"},                                // é
      {text8("\xC5\xA0"), "&#138;"},                                // Š
      {text8("\xC5\xA1\xC5\x93\xC6\x92"), "&#154;&#156;&#131;"},    // š œ ƒ
      {text8("\xC5\xB8"), "&#376;"},                                // Ÿ
      {QString(QChar(0x16)), "-"},
      {"{a|b}~", "&#123;a&#124;b&#125;&#126;"},
      {text8("\xE2\x80\x93 \xC2\xA0 \xC4\x85 \xE2\x80\x9A \xCE\xA9"), text8("\xE2\x80\x93 \xC2\xA0 \xC4\x85 \xE2\x80\x9A \xCE\xA9")},
      {"a\r\nb", "a&#13;&#10;b"},
      {"a\nb\rc", "a\nb\rc"},
      {"&amp;", "&amp;amp;"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(XMLEncode(in), out) << in.toStdString();
}

TEST(XMLDecodeEntities, Cases) {
  // Decoding makes a single pass, so the "&" it produces does not start a new entity: "&amp;lt;"
  // ends as "&lt;".
  const std::pair<QString, QString> cases[] = {
      {"&lt;b&gt;", "<b>"},
      {"&#352;", text8("\xC5\xA0")},
      {"&#138;", text8("\xC5\xA0")},
      {"&#128;", text8("\xE2\x82\xAC")},
      {"&#233;t&#233;", text8("\xC3\xA9t\xC3\xA9")},
      {"&amp;lt;", "&lt;"},
      {"&#8364;", "&#8364;"},
      {"AT&T", "AT&T"},
      {"&AMP;", "&AMP;"},
      {"&#13;&#160;&nbsp;", "&#13;&#160;&nbsp;"},  // short spans that are no key stay
      {"&a&lt;", "&a<"},                          // the search goes on after an unknown "&"
      {"Tom &amp; Jerry&apos;s &quot;x&quot;", "Tom & Jerry's \"x\""},
      {"no entities", "no entities"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(XMLDecodeEntities(in), out) << in.toStdString();
}

TEST(XMLEncode, DecodeGivesBackEveryTableCharacter) {
  QString all;
  for (const auto& e : CharToEntity().entries())
    if (e.first != QString(QChar(0x16))) all += e.first;
  EXPECT_EQ(XMLDecodeEntities(XMLEncode(all)), all);
}

}  // namespace
