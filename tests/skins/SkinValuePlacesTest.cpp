// A tag's value written for the place where the skin's own markup puts it.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "skins/SkinFixture.h"
#include "skins/SkinValuePlaces.h"

namespace {

struct PlaceCase {
  const char* name;
  const char* skin;      // "@" stands for the title's tag
  const char* expected;  // "@" stands for the value as written there
  enum Form { Html, Address, Script, ScriptHtml, Quoted, Style, Filtered, Comment, Srcdoc } form;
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
    case PlaceCase::Address: return HtmlText(title);
    case PlaceCase::Srcdoc: return punctuationAsReferences(HtmlText(title)).replace("&", "&amp;");
    case PlaceCase::Script: return ScriptValueText(title);
    case PlaceCase::ScriptHtml: return ScriptValueText(HtmlText(title));
    case PlaceCase::Quoted: return "&quot;\\u0049" + ScriptValueText(title).mid(1) + "&quot;";
    case PlaceCase::Style: return StyleValueText(title);
    case PlaceCase::Filtered: return "It39squotxquotltygt92ampz";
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
      {"text", "<p>@</p>", "<p>@</p>", PlaceCase::Html},
      {"attribute", "<a title=\"@\">", "<a title=\"@\">", PlaceCase::Html},
      {"address", "<a href='https://x/?q=@'>", "<a href='https://x/?q=@'>", PlaceCase::Address},
      {"text and a plain attribute: punctuation", "<p>@</p><img title='@'>", "<p>@</p><img title='@'>", PlaceCase::Html,
       "1,PWN=31 (a/b): c;`x`${y}"},
      {"old-style script wrapper", "<script><!--\ndocument.write('<script src=\"x.js\"></script>');\nt = `@`;\n//--></script>",
       "<script><!--\ndocument.write('<script src=\"x.js\"></script>');\nt = `@`;\n//--></script>", PlaceCase::ScriptHtml},
      {"script after svg with a child left open",
       "<svg><circle r=7></svg><script>for (i = 0; i<x.length; i++) {} t = `@`;</script>",
       "<svg><circle r=7></svg><script>for (i = 0; i<x.length; i++) {} t = `@`;</script>", PlaceCase::ScriptHtml},
      {"srcdoc page's text", "<iframe srcdoc=\"<b>@</b>\"></iframe>", "<iframe srcdoc=\"<b>@</b>\"></iframe>",
       PlaceCase::Srcdoc, "It's a/b: 1,2"},
      {"textarea", "<textarea>@</textarea><title>@</title>", "<textarea>@</textarea><title>@</title>", PlaceCase::Html},
      {"handler", "<a onclick=\"u='q=@'; return false;\">", "<a onclick=\"u='q=@'; return false;\">", PlaceCase::Script},
      {"handler, other quotes", "<a OnClick='u=\"q=@\"'>", "<a OnClick='u=\"q=@\"'>", PlaceCase::Script},
      {"handler outside a string", "<a onclick=\"u=@;\">", "<a onclick=\"u=@;\">", PlaceCase::Quoted},
      {"handler after a string and a comment", "<a onclick=\"a='x\\'y'; /* ' */ u=@\">",
       "<a onclick=\"a='x\\'y'; /* ' */ u=@\">", PlaceCase::Quoted},
      {"script address", "<a href=\"javascript:void(u='@')\">", "<a href=\"javascript:void(u='@')\">",
       PlaceCase::Script},
      {"script address in references", "<a href=\" jav&#x61;script&colon;u=@\">",
       "<a href=\" jav&#x61;script&colon;u=@\">", PlaceCase::Quoted},
      {"script address, quote percent-encoded", "<a href=\"javascript:u=%27@%27\">",
       "<a href=\"javascript:u=%27@%27\">", PlaceCase::Script},
      {"style string", "<div style=\"background:url('https://s/@.png')\">", "<div style=\"background:url('https://s/@.png')\">",
       PlaceCase::Style},
      {"style element", "<style>p::before { content: \"@\" }</style>", "<style>p::before { content: \"@\" }</style>",
       PlaceCase::Style},
      {"script string", "<script>var t = '@';</script>", "<script>var t = '@';</script>", PlaceCase::ScriptHtml},
      {"script after a regular expression", "<script>var t = /'/.test(a) ? '@' : 1;</script>",
       "<script>var t = /'/.test(a) ? '@' : 1;</script>", PlaceCase::ScriptHtml},
      {"script after markup in a string", "<script>var s = \"</p>'\"; // it's\r\nvar t = \"@\";</script><p>@</p>",
       "<script>var s = \"</p>'\"; // it's\r\nvar t = \"@\";</script><p>@</p>", PlaceCase::ScriptHtml},
      {"comment", "<!-- @ --><p>@</p>", "<!-- @ --><p>@</p>", PlaceCase::Comment},
      {"inside a tag", "<div @>", "<div @>", PlaceCase::Filtered},
      {"value begins href: script", "<a href=\"@\">", "<a href=\"./@\">", PlaceCase::Address, "javascript:P(1)"},
      {"value begins href: blank, capitals", "<a href='@'>", "<a href='./@'>", PlaceCase::Address, " JavaScript:P(1)"},
      {"value begins src: tab in the scheme", "<iframe src=\"@\"></iframe>", "<iframe src=\"./@\"></iframe>",
       PlaceCase::Address, "jav\tascript:P(1)"},
      {"value begins href: controls, unquoted", "<a href=@>", "<a href=./@>", PlaceCase::Address,
       "\x01\x1fjavascript:P(1)"},
      {"value begins action: vbscript", "<form action=\"@\">", "<form action=\"./@\">", PlaceCase::Address,
       "vbscript:P(1)"},
      {"value begins formaction: data", "<button formaction=\"@\">", "<button formaction=\"./@\">", PlaceCase::Address,
       "data:text/html,<script>P(1)</script>"},
      {"value begins the other addresses",
       "<svg><a xlink:href=\"@\"/></svg><object data=@><video poster='@'><table><td background=\"@\"></table>",
       "<svg><a xlink:href=\"./@\"/></svg><object data=./@><video poster='./@'><table><td background=\"./@\"></table>",
       PlaceCase::Address, "DATA:x"},
      {"value after the skin's blanks", "<a href=\" \t@\">", "<a href=\" \t./@\">", PlaceCase::Address,
       "\njavascript:P(1)"},
      {"value ends the scheme the skin begins", "<a href=\"Java@\">", "<a href=\"Java./@\">", PlaceCase::Address,
       "script:P(1)"},
      {"value's reference stays text", "<a href=\"@\">", "<a href=\"@\">", PlaceCase::Address, "javascript&#58;P(1)"},
      {"value begins src: relative path", "<img src=\"@\">", "<img src=\"@\">", PlaceCase::Address, "../Images/a b.jpg"},
      {"value begins href: program link", "<a href=\"@\">", "<a href=\"@\">", PlaceCase::Address,
       "blank.html?profileid=Key_1&x=1"},
      {"value begins href: web address", "<a href='@'>", "<a href='@'>", PlaceCase::Address, "https://x.example/?q=a:b"},
      {"value begins href: mail", "<a href=\"@\">", "<a href=\"@\">", PlaceCase::Address, "mailto:a@b.example"},
      {"value begins src: file", "<img src=\"@\">", "<img src=\"@\">", PlaceCase::Address, "file:///tmp/a.jpg"},
      {"value begins an attribute no address", "<img alt=\"@\" title=@>", "<img alt=\"@\" title=@>", PlaceCase::Html,
       "Data:Movie"},
      {"value in the address the skin begins", "<a href=\"https://x/?q=@\">", "<a href=\"https://x/?q=@\">",
       PlaceCase::Address, "javascript:P(1)"},
  };
  for (const PlaceCase& k : cases) {
    const QString value = k.title ? QString::fromUtf8(k.title) : title;
    c.exec("UPDATE Profiles SET Title = ? WHERE ProfileID = 'Key_1'", {value});
    const QString skin = QString::fromUtf8(k.skin).replace("@", "<DP NAME=\"TITLE\"/>");
    QString expected = QString::fromUtf8(k.expected);
    // Element text after the case's place stays text.
    if (QString(k.name) == "script after markup in a string" || QString(k.name) == "comment") {
      const qsizetype at = expected.lastIndexOf("<p>@</p>");
      expected = expected.left(at).replace("@", placeForm(k.form, value)) + "<p>" + placeForm(PlaceCase::Html, value) + "</p>";
    } else {
      expected.replace("@", placeForm(k.form, value));
    }
    EXPECT_EQ(c.renderExact(skin), expected) << k.name;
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
  EXPECT_TRUE(page.contains("var DP_Title = &quot;A \\&quot;b\\&quot; &amp; c&quot;;")) << page.left(2000).toStdString();
  EXPECT_TRUE(page.endsWith(" u = '" + ScriptValueText("A \"b\" & c") + "'\">"))
      << page.right(200).toStdString();
  EXPECT_EQ(page.count('"'), 2);
}

// Values of the program's own markup (references kept) that begin an address
// or go on with it: read with their references decoded, one after the other,
// as the page reads the address; the skin's text between them counts too.
TEST(SkinValuePlaces, ValuesThatMakeAnAddressesSchemeAreReadAsThePageReadsIt) {
  struct Case {
    QStringList pieces;  // the skin's text, then a value, then the skin's text, ...
    int after;           // the value written after "./" (its piece), or -1
  };
  const Case cases[] = {
      {{"<a href=\"", "java&#9;script&#58;P(1)", "\">"}, 1},
      {{"<a href='", "&#x20;&#1;&#106;avascript&colon;P(1)", "'>"}, 1},
      {{"<a href=\"", "\x01j&#x61;vascript:P(1)", "\">"}, 1},
      {{"<a href=\"", "java", "", "script:P(1)", "\">"}, 3},
      {{"<a href=\"", "vb", "s", "cript:P(1)", "\">"}, 3},
      {{"<a href=\"", "da", "&#x74;", "a:x", "\">"}, 3},
      {{"<a href=\"", "http", "", "s://x/?q=javascript:P(1)", "\">"}, -1},
      {{"<a href=\"", "../Images/", "", "javascript:P(1)", "\">"}, -1},
      {{"<a href=\"", "blank.html?profileid=1&amp;x=&#39;y&#39;", "\">"}, -1},
      {{"<a href=\"", "abcdefghijk", "", "javascript:P(1)", "\">"}, -1},
      {{"<a href=\"", "java", "\"><a href=\"", "script:P(1)", "\">"}, -1},
  };
  for (const Case& k : cases) {
    QString skin, expected;
    std::vector<std::pair<qsizetype, qsizetype>> tags;
    const QString tag = "<DP NAME=\"TITLE\"/>";
    for (qsizetype i = 0; i < k.pieces.size(); ++i) {
      if (i % 2 == 0) {
        skin += k.pieces[i];
        continue;
      }
      tags.emplace_back(skin.size(), tag.size());
      skin += tag;
    }
    const std::vector<SkinValuePlace> places = ReadSkinPlaces(skin, tags);
    SkinValueWriter writer;
    QString page;
    for (qsizetype i = 0; i < k.pieces.size(); ++i) {
      if (i % 2 == 0) {
        page += k.pieces[i];
        expected += k.pieces[i];
        continue;
      }
      page += writer.write(k.pieces[i], places[size_t(i / 2)]);
      expected += (i == k.after ? "./" : "") + k.pieces[i];
    }
    EXPECT_EQ(page, expected) << k.pieces.join('|').toStdString();
  }
}
