// A tag's value written for the place where the skin's own markup puts it.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrl>

#include "skins/SkinFixture.h"
#include "skins/SkinValuePlaces.h"

namespace {

struct PlaceCase {
  const char* name;
  const char* skin;      // "@" stands for the title's tag
  const char* expected;  // "@" stands for the value as written there
  enum Form { Html, Address, Script, ScriptHtml, Quoted, Style, Comment, Srcdoc, Data } form;
  const char* title = nullptr;  // the title of the case; none: the one that ends everything
};

// ASCII punctuation outside the text's references as references.
QString punctuationAsReferences(const QString& html) {
  static const QRegularExpression piece("&#?[A-Za-z0-9]+;|[!-/:-@\\[-^`{-~]");
  QString out;
  qsizetype last = 0;
  for (auto it = piece.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out += html.mid(last, m.capturedStart() - last);
    out += m.capturedLength() > 1 ? m.captured() : "&#" + QString::number(m.captured()[0].unicode()) + ";";
    last = m.capturedEnd();
  }
  return out + html.mid(last);
}

// The title's value written in each form.
QString placeForm(PlaceCase::Form form, const QString& title) {
  switch (form) {
    case PlaceCase::Html: return punctuationAsReferences(HtmlText(title));
    case PlaceCase::Address: return HtmlText(title).replace("&#92;", "\\");
    case PlaceCase::Srcdoc: return punctuationAsReferences(HtmlText(title)).replace("&", "&amp;");
    case PlaceCase::Script: return ScriptValueText(title);
    case PlaceCase::ScriptHtml: return ScriptValueText(HtmlText(title));
    case PlaceCase::Quoted: return "&quot;\\u0049" + ScriptValueText(title).mid(1) + "&quot;";
    case PlaceCase::Style: return StyleValueText(title);
    case PlaceCase::Data:  // as text in the page, percent-encoded, then for the attribute
      return QString::fromLatin1(QUrl::toPercentEncoding(punctuationAsReferences(HtmlText(title)), "&;<>"))
          .replace("&", "&amp;")
          .replace("<", "&lt;")
          .replace(">", "&gt;");
    case PlaceCase::Comment: return punctuationAsReferences(HtmlText(title));
  }
  return QString();
}

}  // namespace

// Each place of a value, as the skin's markup decides it, with a value that
// holds every character that ends something somewhere; and where a value
// begins an address, each disguise of a script's or a page's scheme, and the
// addresses that stay as they are.
TEST(SkinValuePlaces, EachValueIsWrittenForThePlaceTheSkinPutsItIn) {
  SkinCollection c;
  const QString title = "It's \"x\" <y> \\ & z";
  c.exec("UPDATE Profiles SET Title = ? WHERE ProfileID = 'Key_1'", {title});
  const PlaceCase cases[] = {
      {"text", "<p>@</p>",
       "<head></head><body><p>@</p></body>", PlaceCase::Html},
      {"attribute", "<a title=\"@\">",
       "<head></head><body><a title=\"@\"></a></body>", PlaceCase::Html},
      {"address", "<a href='https://x/?q=@'>",
       "<head></head><body><a href=\"https://x/?q=@\"></a></body>", PlaceCase::Address},
      {"text and a plain attribute: punctuation", "<p>@</p><img title='@'>",
       "<head></head><body><p>@</p><img title=\"@\"></body>", PlaceCase::Html, "1,PWN=31 (a/b): c;`x`${y}"},
      {"old-style script wrapper", "<script><!--\ndocument.write('<script src=\"x.js\"></script>');\nt = `@`;\n//--></script>",
       "<head><script><!--\ndocument.write('<script src=\"x.js\"></script>');\nt = `@`;\n//--></script></head><body></body>", PlaceCase::ScriptHtml},
      {"script after svg with a child left open", "<svg><circle r=7></svg><script>for (i = 0; i<x.length; i++) {} t = `@`;</script>",
       "<head></head><body><svg><circle r=\"7\"></circle></svg><script>for (i = 0; i<x.length; i++) {} t = `@`;</script></body>", PlaceCase::ScriptHtml},
      {"srcdoc page's text", "<iframe srcdoc=\"<b>@</b>\"></iframe>",
       "<head></head><body><iframe srcdoc=\"&lt;html&gt;&lt;head&gt;&lt;/head&gt;&lt;body&gt;&lt;b&gt;@&lt;/b&gt;&lt;/body&gt;&lt;/html&gt;\"></iframe></body>", PlaceCase::Srcdoc, "It's a/b: 1,2"},
      {"textarea", "<textarea>@</textarea><title>@</title>",
       "<head></head><body><textarea>@</textarea><title>@</title></body>", PlaceCase::Html},
      {"handler", "<a onclick=\"u='q=@'; return false;\">",
       "<head></head><body><a onclick=\"u='q=@'; return false;\"></a></body>", PlaceCase::Script},
      {"handler, other quotes", "<a OnClick='u=\"q=@\"'>",
       "<head></head><body><a onclick=\"u=&quot;q=@&quot;\"></a></body>", PlaceCase::Script},
      {"handler outside a string", "<a onclick=\"u=@;\">",
       "<head></head><body><a onclick=\"u=@;\"></a></body>", PlaceCase::Quoted},
      {"handler after a string and a comment", "<a onclick=\"a='x\\'y'; /* ' */ u=@\">",
       "<head></head><body><a onclick=\"a='x\\'y'; /* ' */ u=@\"></a></body>", PlaceCase::Quoted},
      {"script address", "<a href=\"javascript:void(u='@')\">",
       "<head></head><body><a href=\"javascript:void(u='@')\"></a></body>", PlaceCase::Script},
      {"script address in references", "<a href=\" jav&#x61;script&colon;u=@\">",
       "<head></head><body><a href=\" javascript:u=@\"></a></body>", PlaceCase::Quoted},
      {"script address, quote percent-encoded", "<a href=\"javascript:u=%27@%27\">",
       "<head></head><body><a href=\"javascript:u=%27@%27\"></a></body>", PlaceCase::Script},
      {"style string", "<div style=\"background:url('https://s/@.png')\">",
       "<head></head><body><div style=\"background:url('https://s/@.png')\"></div></body>", PlaceCase::Style},
      {"style element", "<style>p::before { content: \"@\" }</style>",
       "<head><style>p::before { content: \"@\" }</style></head><body></body>", PlaceCase::Style},
      {"script string", "<script>var t = '@';</script>",
       "<head><script>var t = '@';</script></head><body></body>", PlaceCase::ScriptHtml},
      {"script after a regular expression", "<script>var t = /'/.test(a) ? '@' : 1;</script>",
       "<head><script>var t = /'/.test(a) ? '@' : 1;</script></head><body></body>", PlaceCase::ScriptHtml},
      {"script after markup in a string", "<script>var s = \"</p>'\"; // it's\r\nvar t = \"@\";</script><p>@</p>",
       "<head><script>var s = \"</p>'\"; // it's\nvar t = \"@\";</script></head><body><p>%T</p></body>", PlaceCase::ScriptHtml},
      {"comment", "<!-- @ --><p>@</p>",
       "<head></head><body><p>%T</p></body>", PlaceCase::Comment},
      {"inside a tag", "<div @>",
       "<head></head><body><div></div></body>", PlaceCase::Html},
      {"value begins href: script", "<a href=\"@\">",
       "<head></head><body><a href=\"./@\"></a></body>", PlaceCase::Address, "javascript:P(1)"},
      {"value begins href: blank, capitals", "<a href='@'>",
       "<head></head><body><a href=\"./@\"></a></body>", PlaceCase::Address, " JavaScript:P(1)"},
      {"value begins src: tab in the scheme", "<iframe src=\"@\"></iframe>",
       "<head></head><body><iframe src=\"./@\"></iframe></body>", PlaceCase::Address, "jav\tascript:P(1)"},
      {"value begins href: controls, unquoted", "<a href=@>",
       "<head></head><body><a href=\"./@\"></a></body>", PlaceCase::Address, "javascript:P(1)"},
      {"value begins action: vbscript", "<form action=\"@\">",
       "<head></head><body><form action=\"./@\"></form></body>", PlaceCase::Address, "vbscript:P(1)"},
      {"value begins formaction: data", "<button formaction=\"@\">",
       "<head></head><body><button formaction=\"./@\"></button></body>", PlaceCase::Address, "data:text/html,<script>P(1)</script>"},
      {"value begins the other addresses", "<svg><a xlink:href=\"@\"/></svg><object data=@><video poster='@'><table><td background=\"@\"></table>",
       "<head></head><body><svg><a xlink:href=\"./@\"></a></svg><object data=\"./@\"><video poster=\"./@\"><table><tbody><tr><td background=\"./@\"></td></tr></tbody></table></video></object></body>", PlaceCase::Address, "DATA:x"},
      {"value after the skin's blanks", "<a href=\" \t@\">",
       "<head></head><body><a href=\"./ \t@\"></a></body>", PlaceCase::Address, "\njavascript:P(1)"},
      {"value ends the scheme the skin begins", "<a href=\"Java@\">",
       "<head></head><body><a href=\"./Java@\"></a></body>", PlaceCase::Address, "script:P(1)"},
      {"value's reference stays text", "<a href=\"@\">",
       "<head></head><body><a href=\"@\"></a></body>", PlaceCase::Address, "javascript&#58;P(1)"},
      {"value begins src: relative path", "<img src=\"@\">",
       "<head></head><body><img src=\"@\"></body>", PlaceCase::Address, "../Images/a b.jpg"},
      {"value begins href: program link", "<a href=\"@\">",
       "<head></head><body><a href=\"@\"></a></body>", PlaceCase::Address, "blank.html?profileid=Key_1&x=1"},
      {"value begins href: web address", "<a href='@'>",
       "<head></head><body><a href=\"./@\"></a></body>", PlaceCase::Address, "https://x.example/?q=a:b"},
      {"value begins href: mail", "<a href=\"@\">",
       "<head></head><body><a href=\"./@\"></a></body>", PlaceCase::Address, "mailto:a@b.example"},
      {"value begins src: file", "<img src=\"@\">",
       "<head></head><body><img src=\"./@\"></body>", PlaceCase::Address, "file:///tmp/a.jpg"},
      {"value begins an attribute no address", "<img alt=\"@\" title=@>",
       "<head></head><body><img alt=\"@\" title=\"@\"></body>", PlaceCase::Html, "Data:Movie"},
      {"value in the address the skin begins", "<a href=\"https://x/?q=@\">",
       "<head></head><body><a href=\"https://x/?q=@\"></a></body>", PlaceCase::Address, "javascript:P(1)"},
      {"value in the data of a page the skin begins", "<iframe src=\"data:text/html,<p>@</p>\"></iframe>",
       "<head></head><body><iframe src=\"data:text/html,&lt;html&gt;&lt;head&gt;&lt;/head&gt;&lt;body&gt;&lt;p&gt;@&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;\"></iframe></body>", PlaceCase::Data, "</p><script>P(1)</script>"},
  };
  for (const PlaceCase& k : cases) {
    const QString value = k.title ? QString::fromUtf8(k.title) : title;
    c.exec("UPDATE Profiles SET Title = ? WHERE ProfileID = 'Key_1'", {value});
    const QString skin = QString::fromUtf8(k.skin).replace("@", "<DP NAME=\"TITLE\"/>");
    // "%T": element text after the case's place, which stays text.
    QString expected = QString::fromUtf8(k.expected);
    expected.replace("@", placeForm(k.form, value)).replace("%T", placeForm(PlaceCase::Html, value));
    // A comment before the page's first element stays before it.
    const QString before = QString(k.name) == "comment" ? "<!-- " + placeForm(PlaceCase::Comment, value) + " -->" : "";
    EXPECT_EQ(c.renderExact(skin), before + "<html>" + expected + "</html>") << k.name;
  }
}

// The forms themselves: in a script every character but letters, digits,
// "_" and non-ASCII ones that are no blank or line end as a "\u" escape; in a
// style the same as hexadecimal escapes; the text of an attribute decoded.
TEST(SkinValuePlaces, ScriptAndStyleValueForms) {
  EXPECT_EQ(ScriptValueText(QString::fromUtf8("a'b\"c`d\\e<f>g&h%i$j/k\r\nl\u2028m\u2029n é=?1,P_W.N {}\u00a0\u3000")),
            QString::fromUtf8("a\\u0027b\\u0022c\\u0060d\\u005Ce\\u003Cf\\u003Eg\\u0026h\\u0025i\\u0024j\\u002Fk"
                              "\\u000D\\u000Al\\u2028m\\u2029n\\u0020é\\u003D\\u003F1\\u002CP_W\\u002EN\\u0020"
                              "\\u007B\\u007D\\u00A0\\u3000"));
  EXPECT_EQ(StyleValueText("a.png');x:url(\"y\\z\n"), "a\\2E png\\27 \\29 \\3B x\\3A url\\28 \\22 y\\5C z\\A ");
  EXPECT_EQ(StyleValueText(QString::fromUtf8("1px solid-red é")), QString::fromUtf8("1px\\20 solid\\2D red\\20 é"));
  EXPECT_EQ(HtmlAttributeText("a&#39;b&apos;c&amp;d&quot;e&middot;f&lt"), QString::fromUtf8("a'b'c&d\"e\u00b7f<"));
  // Controls stay as the page keeps them, and end a reference as a blank would.
  EXPECT_EQ(HtmlAttributeText(QString::fromUtf8("\x01&amp\x1f&#106;\u007f&lt;\u0085")),
            QString::fromUtf8("\x01&\x1fj\u007f<\u0085"));
}

// The header variables stay a script where the skin puts them in a script's
// code, escaped for a handler's attribute; a value's place is read after them
// as it was before.
TEST(SkinValuePlaces, HeaderVariablesStayCodeInAHandler) {
  SkinCollection c;
  c.exec("UPDATE Profiles SET Title = ? WHERE ProfileID = 'Key_1'", {QString("A \"b\" & c")});
  const QString page =
      c.renderExact("<a onclick=\"<DP NAME=\"HEADER_VARS\" Comments=\"NO\"> u = '<DP NAME=\"TITLE\"/>'\">");
  EXPECT_TRUE(page.contains("var DP_Title = &quot;" + ScriptValueText("A \"b\" & c") + "&quot;;"))
      << page.left(2000).toStdString();
  EXPECT_TRUE(page.endsWith(" u = '" + ScriptValueText("A \"b\" & c") + "'\"></a></body></html>"))
      << page.right(200).toStdString();
  EXPECT_EQ(page.count('"'), 2);
}

// An address is read whole, as the page reads it once its values are in
// (references decoded, tabs and line ends dropped, blanks and controls at its
// ends stripped): where a value, not the skin's text before it (nor an
// address of the program's own folders), would give it a scheme or a host of
// its own, it is written after "./" and stays relative.
TEST(SkinValuePlaces, AnAddressIsJudgedWholeAndItsSchemeComesFromTheSkinAlone) {
  struct Case {
    const char* skin;   // "@" stands for each value's tag, in order
    QStringList values; // "!" before a value: the program's own address
    const char* written;
  };
  const Case cases[] = {
      {"<a href=\"@\">", {"java&#9;script&#58;P(1)"}, "./java\tscript:P(1)"},
      {"<a href='@'>", {"&#x20;&#1;&#106;avascript&colon;P(1)"}, "./ \x01javascript:P(1)"},
      {"<a href=\"@@\">", {"java", "script:P(1)"}, "./javascript:P(1)"},
      {"<a href=\"@@@\">", {"vb", "s", "cript:P(1)"}, "./vbscript:P(1)"},
      {"<a href=\"Java@\">", {"script:P(1)"}, "./Javascript:P(1)"},
      {"<a href=\"&#x6A;av@\">", {"a&#x73;cript:P(1)"}, "./javascript:P(1)"},
      {"<a href=\"java\"></a><a href=\"@\">", {"script:P(1)"}, "./script:P(1)"},
      {"<a href=\" \t@\">", {"\njavascript:P(1)"}, "./ \t\njavascript:P(1)"},
      {"<a href=\"@\">", {"https://x.example/?q=a:b"}, "./https://x.example/?q=a:b"},
      {"<a href=\"@\">", {"mailto:a@b.example"}, "./mailto:a@b.example"},
      {"<img src=\"@\">", {"//evil.example/x.png"}, ".///evil.example/x.png"},
      {"<img src=\"/@\">", {"\\evil.example/x.png"}, ".//\\evil.example/x.png"},
      {"<img src=\"@@\">", {"../Images/", "javascript:P(1)"}, "../Images/javascript:P(1)"},
      {"<a href=\"@\">", {"blank.html?profileid=1&amp;x=&#39;y&#39;"}, "blank.html?profileid=1&amp;x=&#39;y&#39;"},
      {"<a href=\"https://x/?q=@\">", {"javascript:P(1)"}, "https://x/?q=javascript:P(1)"},
      {"<a href=\"#@\">", {"javascript:P(1)"}, "#javascript:P(1)"},
      {"<img src=\"@@\">", {"!file:///tmp/Covers/", "x.jpg"}, "file:///tmp/Covers/x.jpg"},
      {"<img src=\"@@\">", {"file:", "!file:///tmp/Covers/"}, "./file:file:///tmp/Covers/"},
  };
  static const QRegularExpression attribute("(?:href|src)=\"([^\"]*)\"[^>]*>[^<]*(?:</a>)?</body>");
  for (const Case& k : cases) {
    QString skin = QString::fromUtf8(k.skin);
    std::vector<std::pair<qsizetype, qsizetype>> tags;
    for (qsizetype at = skin.indexOf('@'); at >= 0; at = skin.indexOf('@', at + 1)) tags.emplace_back(at, 1);
    std::vector<SkinValue> values;
    for (const QString& v : k.values) values.push_back({v.startsWith('!') ? v.mid(1) : v, false, v.startsWith('!')});
    std::vector<const SkinValue*> ofTags;
    for (const SkinValue& v : values) ofTags.push_back(&v);
    const QString page = WriteSkinPage(ReadSkinPage(skin, tags).text, ofTags);
    EXPECT_EQ(attribute.match(page).captured(1), QString::fromUtf8(k.written)) << k.skin << "\n" << page.toStdString();
  }
}

// A value used as an svg presentation attribute's colour (fill, stroke, and
// the other presentation attributes read as a style) is written as it stands
// where it is a plain CSS colour and nothing else; anything else, and a
// value in a style attribute, escaped for the style as before.
TEST(SkinValuePlaces, APlainColourStaysAColourInAnSvgPresentationAttribute) {
  const QStringList colours{"#c00000", "#ABC", "#abcd", "#AABBCCDD", "rgb(0,128,0)", "rgba(0, 128, 0, 0.5)",
                            "RGB(10%,20%,30%)", "hsl(120, 100%, 25%)", "hsla(120,100%,25%,.5)", "rgb(0 128 0 / 50%)",
                            "red", "CurrentColor"};
  const QStringList others{"#c0000", "#ggg", "#c00000;", " #c00000", "rgb(0,128,0) url(http://evil.example/x)",
                           "rgb(0,128,calc(1))", "rgb(0,128,0", "hsl(120deg,100%,25%)", "url(#g)",
                           "red;fill:url(http://evil.example/z)", "expression(alert(1))", "#c00000\" onload=\"P(1)",
                           "rgb(0,128,0))*{x:y}"};
  const QString skin = "<svg><rect fill=\"@\"/><circle stroke='@'/><path marker-end=\"@\"/><g fill=\"url(#g) @\"/>"
                       "<rect style=\"fill:@\"/></svg>";
  std::vector<std::pair<qsizetype, qsizetype>> tags;
  for (qsizetype at = skin.indexOf('@'); at >= 0; at = skin.indexOf('@', at + 1)) tags.emplace_back(at, 1);
  const SkinPageLayout layout = ReadSkinPage(skin, tags);
  static const QRegularExpression attribute("(fill|stroke|marker-end|style)=\"([^\"]*)\"");
  for (const QString& value : colours + others) {
    const SkinValue written{HtmlText(value)};
    const std::vector<const SkinValue*> values(tags.size(), &written);
    const QString page = WriteSkinPage(layout.text, values);
    const bool colour = colours.contains(value);
    QStringList got;
    for (auto it = attribute.globalMatch(page); it.hasNext();) got << HtmlAttributeText(it.next().captured(2));
    const QString form = colour ? value : StyleValueText(value);
    EXPECT_EQ(got, QStringList({form, form, form, "url(#g) " + form, "fill:" + StyleValueText(value)})) << value.toStdString();
  }
}
