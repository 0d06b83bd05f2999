// Every place where the browser reads an address takes its scheme and host
// from the skin's text alone: an address a value would give a scheme or a
// host of its own is written after "./", in lists of addresses (srcset,
// ping), a refresh, an svg animation of an address, and a style's url(),
// image-set() and @import (the style's escapes decoded).
#include <gtest/gtest.h>

#include "skins/SkinValuePlaces.h"

TEST(SkinPageAddresses, EachAddressTheBrowserReadsIsJudgedWhole) {
  struct Case {
    const char* skin;    // "@" stands for each value's tag, in order
    QStringList values;  // "!" before a value: the program's own address
    const char* written; // the part of the page that holds the values
  };
  const Case cases[] = {
      {"<img srcset=\"@ 1x, a.png 2x\">", {"http://evil.example/x.png"}, "srcset=\"./http://evil.example/x.png 1x, a.png 2x\""},
      {"<img srcset=\"a.png 1x,@\">", {"b.png 2x, //evil.example/y.png 3x"},
       "srcset=\"a.png 1x,b.png 2x, .///evil.example/y.png 3x\""},
      {"<img srcset=\"a.png (x, y) 1x, @,, c.png\">", {"\x01javascript:P(1)"}, "srcset=\"a.png (x, y) 1x, ./\x01javascript:P(1),, c.png\""},
      {"<img srcset=\"Images/@ 1x\">", {"http://evil.example/x.png"}, "srcset=\"Images/http://evil.example/x.png 1x\""},
      {"<link rel=preload imagesrcset=\"@\">", {"!file:///tmp/Covers/x.jpg 1x"}, "imagesrcset=\"file:///tmp/Covers/x.jpg 1x\""},
      {"<a ping=\"@\">", {"a.cgi http://evil.example/p"}, "ping=\"a.cgi ./http://evil.example/p\""},
      {"<meta http-equiv=Refresh content=\"0;url=@\">", {"http://evil.example/r"}, "content=\"0;url=./http://evil.example/r\""},
      {"<meta http-equiv=\"refresh\" content=\"@\">", {"1; 'http://evil.example/r'"}, "content=\"1; &#39;./http://evil.example/r&#39;\""},
      {"<meta name=\"description\" content=\"@\">", {"0;url=http://x.example/"},
       "content=\"0&#59;url&#61;http&#58;&#47;&#47;x&#46;example&#47;\""},
      {"<svg><a><set attributeName=\"href\" to=\"@\"/></a></svg>", {" javascript:P(1)"}, "to=\"./ javascript:P(1)\""},
      {"<svg><a><animate attributeName=\" XLINK:HREF\" values=\"#;@\" from=\"@\"/></a></svg>",
       {"javascript:P(1);x.png", "//evil.example/z"}, "values=\"#;./javascript:P(1);x.png\" from=\".///evil.example/z\""},
      {"<svg><a><set attributeName=\"@\" to=\"@\"/><set attributeName=\"attributeName\" to=\"@\"/></a></svg>",
       {"href", "javascript:P(1)", "href"}, "<set attributeName=\"\" to=\"\"></set><set attributeName=\"attributeName\" to=\"\"></set>"},
      // A "javascript:" address of a list: each value for its place in the
      // script the browser runs (percent escapes decoded).
      {"<svg><a><animate attributeName=\"href\" values=\"#;javascript:void(t='@')\"/></a></svg>", {"');P(1);('"},
       "values=\"#;javascript:void(t=&#39;\\u0027\\u0029\\u003BP\\u00281\\u0029\\u003B\\u0028\\u0027&#39;)\""},
      {"<svg><a><animate attributeName=\"xlink:href\" values=\"x.png; Java&#x53;cript:u=%27@%27;@\"/></a></svg>",
       {"%27;P(2)//", "javascript:P(3)"}, "values=\"x.png; JavaScript:u=%27\\u002527\\u003BP\\u00282\\u0029\\u002F\\u002F%27;./javascript:P(3)\""},
      {"<svg><a><animate attributeName=\"href\" values=\"#;javascript:u=@\"/></a></svg>", {"P(4)"}, "values=\"#;javascript:u=&quot;"},
      {"<meta http-equiv=refresh content=\"0; URL=javascript:void(t='@')\">", {"');P(5);('"}, "URL=javascript:void(t=&#39;\\u0027\\u0029\\u003BP"},
      {"<a ping=\"a.cgi javascript:t='@'\">", {"' P(6) '"}, "ping=\"a.cgi javascript:t=&#39;\\u0027\\u0020P"},
      {"<img srcset=\"a.png 1x, javascript:t='@' 2x\">", {"',P(7),'"}, "srcset=\"a.png 1x, javascript:t=&#39;\\u0027\\u002CP"},
      // Values that split the list where the skin's text did not.
      {"<svg><a><animate attributeName=\"href\" values=\"@javascript:void(t='@')\"/></a></svg>", {"#;", "',P(8),'"},
       "values=\"#;./javascript:void(t=&#39;&#39;,P(8),&#39;&#39;)\""},
      {"<svg><rect cursor=\"url(@), auto\"/></svg>", {"http://evil.example/c.png"},
       "cursor=\"url(./http\\3A \\2F \\2F evil\\2E example\\2F c\\2E png), auto\""},
      {"<div style=\"background:u\\72 l( @ )\">", {"//evil.example/b"}, "background:u\\72 l( ./\\2F \\2F evil\\2E example\\2F b )"},
      {"<div style=\"background:image-set('@' 1x)\">", {"https:x"}, "background:image-set('./https\\3A x' 1x)"},
      {"<div style=\"background:url(&quot;ht@&quot;)\">", {"tp://evil.example/"}, "background:url(&quot;./ht"},
      {"<style>@import \"@\"; p { background: url(https://skin.example/@.png) }</style>", {"//evil.example/i.css", "x"},
       "@import \"./\\2F \\2F evil\\2E example\\2F i\\2E css\"; p { background: url(https://skin.example/x.png) }"},
      {"<style>p { background: url(\\68 ttp\\3A //skin.example/@) }</style>", {"//evil.example/q"},
       "url(\\68 ttp\\3A //skin.example/\\2F \\2F evil\\2E example\\2F q)"},
      {"<svg><style>p { background: url(@) }</style></svg>", {"data:x"}, "url(./data\\3A x)"},
      // A function's or an at-rule's name that a value ends.
      {"<div style=\"background:ur@(@)\">", {"l", "http://evil.example/u"},
       "background:url(./http\\3A \\2F \\2F evil\\2E example\\2F u)"},
      {"<style>@imp@ '@';</style>", {"ort", "//evil.example/v"}, "@import './\\2F \\2F evil\\2E example\\2F v';"},
      {"<div style=\"background:url(@)\">", {"!file:///tmp/Covers/x.jpg"}, "url(file\\3A \\2F \\2F \\2F tmp\\2F Covers\\2F x\\2E jpg)"},
  };
  for (const Case& k : cases) {
    const QString skin = QString::fromUtf8(k.skin);
    std::vector<std::pair<qsizetype, qsizetype>> tags;
    for (qsizetype at = skin.indexOf('@'); at >= 0; at = skin.indexOf('@', at + 1))
      if (!skin.mid(at).startsWith("@imp")) tags.emplace_back(at, 1);  // "@import" is the style's
    std::vector<SkinValue> values;
    for (const QString& v : k.values) values.push_back({v.startsWith('!') ? v.mid(1) : v, false, v.startsWith('!')});
    std::vector<const SkinValue*> ofTags;
    for (const SkinValue& v : values) ofTags.push_back(&v);
    const QString page = WriteSkinPage(ReadSkinPage(skin, tags).text, ofTags);
    EXPECT_TRUE(page.contains(QString::fromUtf8(k.written))) << k.skin << "\n" << page.toStdString();
  }
}
