// A tag's value written for the place where the skin's own markup puts it.
#include <gtest/gtest.h>

#include "skins/SkinFixture.h"
#include "skins/SkinValuePlaces.h"

namespace {

struct PlaceCase {
  const char* name;
  const char* skin;      // "@" stands for the title's tag
  const char* expected;  // "@" stands for the value as written there
  enum Form { Html, Script, ScriptHtml, Quoted, Style, Filtered, Comment } form;
};

// The title's value written in each form.
QString placeForm(PlaceCase::Form form, const QString& title) {
  switch (form) {
    case PlaceCase::Html: return HtmlText(title);
    case PlaceCase::Script: return ScriptStringText(title);
    case PlaceCase::ScriptHtml: return ScriptStringText(HtmlText(title));
    case PlaceCase::Quoted: return "&quot;" + ScriptStringText(title) + "&quot;";
    case PlaceCase::Style: return StyleStringText(title);
    case PlaceCase::Filtered: return "It39squotxquotltygt92ampz";
    case PlaceCase::Comment: return HtmlText(title).replace("-", "&#45;").replace(">", "&gt;");
  }
  return QString();
}

}  // namespace

// Each place of a value, as the skin's markup decides it, with a value that
// holds every character that ends something somewhere.
TEST(SkinValuePlaces, EachValueIsWrittenForThePlaceTheSkinPutsItIn) {
  SkinCollection c;
  const QString title = "It's \"x\" <y> \\ & z";
  c.exec("UPDATE Profiles SET Title = ? WHERE ProfileID = 'Key_1'", {title});
  const PlaceCase cases[] = {
      {"text", "<p>@</p>", "<p>@</p>", PlaceCase::Html},
      {"attribute", "<a title=\"@\" href='https://x/?q=@'>", "<a title=\"@\" href='https://x/?q=@'>", PlaceCase::Html},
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
  };
  for (const PlaceCase& k : cases) {
    const QString skin = QString::fromUtf8(k.skin).replace("@", "<DP NAME=\"TITLE\"/>");
    QString expected = QString::fromUtf8(k.expected);
    // Element text after the case's place stays text.
    if (QString(k.name) == "script after markup in a string" || QString(k.name) == "comment") {
      const qsizetype at = expected.lastIndexOf("<p>@</p>");
      expected = expected.left(at).replace("@", placeForm(k.form, title)) + "<p>" + HtmlText(title) + "</p>";
    } else {
      expected.replace("@", placeForm(k.form, title));
    }
    EXPECT_EQ(c.render(skin), expected) << k.name;
  }
}

// The forms themselves: a script string escapes what ends a string, a
// comment, a script element or a template, and what the address of a script
// decodes; a style string what ends a string, url() or a declaration.
TEST(SkinValuePlaces, ScriptAndStyleStringForms) {
  EXPECT_EQ(ScriptStringText(QString::fromUtf8("a'b\"c`d\\e<f>g&h%i$j/k\r\nl\u2028m\u2029n é=?")),
            QString::fromUtf8("a\\u0027b\\u0022c\\u0060d\\u005Ce\\u003Cf\\u003Eg\\u0026h\\u0025i\\u0024j\\u002Fk"
                              "\\u000D\\u000Al\\u2028m\\u2029n é=?"));
  EXPECT_EQ(StyleStringText("a.png');x:url(\"y\\z\n"), "a.png\\27 \\29 \\3B x\\3A url\\28 \\22 y\\5C z\\A ");
  EXPECT_EQ(StyleStringText("1px solid red"), "1px solid red");
  EXPECT_EQ(StyleStringText("a b", true), "a\\20 b");
  EXPECT_EQ(HtmlAttributeText("a&#39;b&apos;c&amp;d&quot;e&middot;f&lt"), QString::fromUtf8("a'b'c&d\"e\u00b7f<"));
}

// The header variables stay a script where the skin puts them in a script's
// code, escaped for a handler's attribute; a value's place is read after them
// as it was before.
TEST(SkinValuePlaces, HeaderVariablesStayCodeInAHandler) {
  SkinCollection c;
  c.exec("UPDATE Profiles SET Title = ? WHERE ProfileID = 'Key_1'", {QString("A \"b\" & c")});
  const QString page =
      c.render("<a onclick=\"<DP NAME=\"HEADER_VARS\" Comments=\"NO\"> u = '<DP NAME=\"TITLE\"/>'\">");
  EXPECT_TRUE(page.contains("var DP_Title = &quot;A \\&quot;b\\&quot; &amp; c&quot;;")) << page.left(2000).toStdString();
  EXPECT_TRUE(page.endsWith(" u = 'A \\u0022b\\u0022 \\u0026 c'\">")) << page.right(200).toStdString();
  EXPECT_EQ(page.count('"'), 2);
}
