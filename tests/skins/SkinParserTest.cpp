// The skin parser: finding tags, reading attributes, the Back frame, the
// one-pass replacement, episode pages and the failure sink.
#include <gtest/gtest.h>
#include <gumbo.h>

#include "skins/CollectionMarkup.h"
#include "skins/SkinDispatch.h"
#include "support/TestSupport.h"
#include "skins/SkinFixture.h"

namespace {

TEST(SkinParser, FindsTagsAsTheSyntaxSays) {
  SkinCollection c;
  struct Case { const char* skin; const char* page; };
  const Case cases[] = {
      {"[<DP NAME=\"TITLE\"/>]", "[Contempt]"},
      {"[<dp name=\"title\"/>]", "[Contempt]"},                          // lower case everywhere
      {"[<TRV Name=\"TITLE\">]", "[Contempt]"},                          // TRV prefix, no "/"
      {"[<DP  NAME=\"TITLE\"/>]", "[<dp name=\"TITLE\">]</dp>"},            // two blanks: no tag, an element
      {"[<DP NAME=\"TITLE\"\r\nShowDesc=\"YES\"/>]", "[<dp name=\"TITLE\" showdesc=\"YES\">]</dp>"},  // next line
      {"[<DP NAME=\"TITLE\" \r\n />]", "[Contempt]"},                     // line break before "/>"
      {"[<DP NAME=\"NO_SUCH_TAG\"/>]", "[]"},                             // unknown name removed
      {"<DP NAME=\"TITLE\"/>,<DP NAME=\"TITLE\"/>", "Contempt,Contempt"},  // one text twice
      {"<DP NAME=\"TITLE\"/>|<DP NAME=\"TITLE\" ShowDesc=\"YES\"/>", "Contempt|Contempt: Special Edition"},
      {"no tags at all", "no tags at all"},
  };
  for (const Case& k : cases) EXPECT_EQ(c.render(QString::fromUtf8(k.skin)), QString::fromUtf8(k.page)) << k.skin;
  EXPECT_EQ(GetSkinTags("a<DP NAME=\"X\">b<trv name=\"Y\" A=\"1\" />c<DP NAME=\"X\">").size(), 3);
}

TEST(SkinParser, AttributeConventions) {
  const QString tag = "<DP NAME=\"X\" A=\"Yes\" B=\"NO\" C=\"break\" Empty=\"\" SubDivider=\"sub\" Divider=\" - \">";
  struct Case { const char* name; const char* def; const char* value; };
  const Case cases[] = {
      {"A", "", "true"},      {"B", "", "false"},       {"C", "", "<br/>"},    {"Empty", "dflt", "dflt"},
      {"Divider", "", " - "}, {"SubDivider", "", "sub"}, {"missing", "YES", "true"}, {"missing", "Break", "<br/>"},
      {"name", "", "X"},      {"divider", "", " - "},
  };
  for (const Case& k : cases) EXPECT_EQ(GetTagAttribute(tag, k.name, k.def), QString::fromUtf8(k.value)) << k.name;
  // "Divider" is not found inside "SubDivider".
  EXPECT_EQ(GetTagAttribute("<DP NAME=\"X\" SubDivider=\"sub\">", "Divider", "def"), "def");
  EXPECT_TRUE(GetTagBool(tag, "A", "NO"));
  EXPECT_TRUE(GetTagBool("<DP NAME=\"X\" N=\"-1\">", "N", "NO"));
  EXPECT_FALSE(GetTagBool("<DP NAME=\"X\" N=\"0\">", "N", "YES"));
  EXPECT_THROW(GetTagBool("<DP NAME=\"X\" N=\"maybe\">", "N", "NO"), SkinTagError);
}

TEST(SkinParser, BackIdWrapsThePageInTheBackFrameset) {
  SkinCollection c;
  Recordset rs = OpenSkinRecord("Key_1", false);
  const QString page = ParseSkin("<p>page</p>", rs, false, "Key_1", false);
  // Written from the tree the browser builds of it: after the body's tag
  // the frameset and its frames are dropped, their content stays.
  EXPECT_EQ(page,
            "<html><head></head><body>\n\n<input type=\"button\" "
            "onclick=\"self.location.href='blank.html?profileid=Key_1'\" value=\" &lt; Back \"><br>\n"
            "<p>page</p> </body></html>");
}

TEST(SkinParser, ReplacesInOnePassAndNeverScansValues) {
  SkinCollection c;
  // A tag in an overview is not computed (and, being no formatting, not shown); the page's tag is computed once.
  c.exec("UPDATE Profiles SET Overview = 'Try <DP NAME=\"TITLE\"/> here' WHERE ProfileID = 'Key_1'");
  EXPECT_EQ(c.render("<DP NAME=\"OVERVIEW\"/>|<DP NAME=\"TITLE\"/>"), "Try  here|Contempt");
  // A failing recovering tag that appears twice asks once.
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  EXPECT_EQ(c.render("<DP NAME=\"TITLE\" ShowTitle=\"maybe\"/>-<DP NAME=\"TITLE\" ShowTitle=\"maybe\"/>"), "-");
  EXPECT_EQ(prompts.asked.size(), 1u);
}

TEST(SkinParser, EpisodePage) {
  SkinCollection c;
  c.exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('E1', 'Title')");
  const QString skin =
      "<DP NAME=\"COLLNUM\"/>|<DP NAME=\"SORTTITLE\"/>|<DP NAME=\"PRODYEAR\"/>|<DP NAME=\"MEDIUM\"/>|"
      "<DP NAME=\"REGIONS\"/>|<DP NAME=\"SRP\"/>|<DP NAME=\"CASETYPE\"/>|<DP NAME=\"EASTEREGGS\"/>|"
      "<DP NAME=\"LOCK_DISCINFO\"/>|<DP NAME=\"PURCHDATE\"/>|"
      "<DP NAME=\"CUSTOM_TITLE\"/>|<DP NAME=\"ORIGINAL_SORTTITLE\"/>|<DP NAME=\"STATUS\"/>|<DP NAME=\"TITLE\" "
      "ShowDesc=\"YES\"/>|<DP NAME=\"ORIGINAL_TITLE\"/>|<DP NAME=\"OVERVIEW\"/>|<DP NAME=\"NOTES\"/>|"
      "<DP NAME=\"UPC\"/>|<DP NAME=\"LOCK_TITLE\"/>|<DP NAME=\"RUNTIME\"/>|<DP NAME=\"RELDATE\" DateFormat=\"yyyy\"/>";
  EXPECT_EQ(c.render(skin, "E1", true),
            "||||||||||Pilot||TV|Pilot|Pilot (orig)|Episode overview|Episode notes|3|Locked|0:44|2001");
}

TEST(SkinParser, FailingTagReportsThroughOneSink) {
  SkinCollection c;
  const QString skin = "[<DP NAME=\"TITLE\" ShowTitle=\"maybe\"/>]";
  {  // Program mode: one message box, the trace line, "" in the page.
    TempUserData user(1);  // the trace at level 1 only
    IconPrompts prompts;
    ScriptedPrompts::Scope scope(prompts);
    RecordingProgress progress;
    EXPECT_EQ(c.render(skin), "[]");
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "TITLE");
    EXPECT_EQ(prompts.icons, std::vector<MsgIcon>{MsgIcon::Exclamation});
    EXPECT_TRUE(progress.lines.isEmpty());
    EXPECT_TRUE(user.readTrace().contains("Error:    GetDPTitle: Type mismatch"));
  }
  {  // Export mode: no dialog, the trace line and a progress line.
    TempUserData user;
    ScriptedPrompts prompts;
    ScriptedPrompts::Scope scope(prompts);
    RecordingProgress progress;
    EXPECT_EQ(c.render(skin, "Key_1", false, true), "[]");
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(progress.lines, QStringList{"TITLE: Type mismatch"});
    EXPECT_TRUE(user.readTrace().contains("GetDPTitle: Type mismatch"));
  }
  // A routine that catches nothing makes the parse raise to its caller.
  c.exec("UPDATE Profiles SET ColType = 'Rented'");
  EXPECT_THROW(c.render("<DP NAME=\"OWNERSHIP\" Translate=\"maybe\"/>"), SkinTagError);
  // The same attribute on a wish-list profile is never read.
  c.exec("UPDATE Profiles SET ColType = 'WishList'");
  EXPECT_EQ(c.render("<DP NAME=\"OWNERSHIP\" Translate=\"maybe\"/>"), "Wishlist");
  // A record without a current row fails the page.
  Recordset none = OpenSkinRecord("Key_missing", false);
  EXPECT_THROW(ParseSkin("<DP NAME=\"TITLE\"/>", none, false, QString(), false), DbError);
}

TEST(SkinParser, DispatchTableNamesAreUpperCaseAndUnique) {
  QStringList seen;
  for (const SkinTagRow& row : SkinDispatchTable())
    for (const QString& name : row.names) {
      EXPECT_EQ(name, name.toUpper());
      EXPECT_FALSE(seen.contains(name)) << name.toStdString();
      seen << name;
    }
}

}  // namespace

// The tree a browser builds from HTML inside a page's body, one line per node:
// elements with their attributes in order, texts quoted. Two texts that give
// the same lines read the same.
std::string markupTree(const QString& html) {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  const QByteArray bytes = html.toUtf8();
  GumboOutput* output = gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
  std::string out;
  std::string text;  // texts next to each other read as one
  const auto walk = [&](const auto& self, const GumboNode* node, int depth) -> void {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
      text += node->v.text.text;
      return;
    }
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const auto flush = [&] {
      if (!text.empty()) out += std::string(depth, ' ') + '"' + text + "\"\n";
      text.clear();
    };
    const GumboElement& el = node->v.element;
    if (node != output->root) {
      flush();
      out += std::string(depth, ' ') + gumbo_normalized_tagname(el.tag);
      for (unsigned i = 0; i < el.attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(el.attributes.data[i]);
        out += std::string(" ") + a->name + "=[" + a->value + "]";
      }
      out += '\n';
    }
    for (unsigned i = 0; i < el.children.length; ++i)
      self(self, static_cast<const GumboNode*>(el.children.data[i]), depth + 1);
    if (!text.empty()) out += std::string(depth + 1, ' ') + '"' + text + "\"\n";
    text.clear();
  };
  walk(walk, output->root, 0);
  gumbo_destroy_output(&options, output);
  return out;
}

TEST(SkinParser, CollectionHtmlKeepsItsFormattingMarkupOnly) {
  // Each result reads as the expected HTML reads (the written form is the
  // filter's own) and is its own result.
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      // Formatting markup stays as written.
      {"An <i>overview</i> with <a href=\"https://x.org/\">a link</a>", "An <i>overview</i> with <a data-collection-text href=\"https://x.org/\">a link</a>"},
      {"<font color=\"#ff0000\" face=\"Arial\" size=2>f</font><center>c</center><p style=\"color: red\">r</p>",
       "<font color=\"#ff0000\" face=\"Arial\" size=2>f</font><center>c</center><p style=\"color: red\">r</p>"},
      {"<table border=1><tr><td colspan=2>t</td></tr></table><ul><li>l</li></ul>x<br/>y<BR>",
       "<table border=1><tr><td colspan=2>t</td></tr></table><ul><li>l</li></ul>x<br/>y<BR>"},
      {"<img src=\"..\\Images\\a.jpg\"><a href=\"blank.html?Profile=1\" target=\"_blank\">own</a>",
       "<img src=\"..\\Images\\a.jpg\"><a data-collection-text href=\"blank.html?Profile=1\" target=\"_blank\">own</a>"},
      {"3 < 4 and <3", "3 < 4 and <3"},
      // Unknown tags go, their text stays.
      {"Try <DP NAME=\"TITLE\"/> here", "Try  here"},
      {"<blink>b</blink><o:p>w</o:p>", "bw"},
      // Scripts go with their content.
      {"a<script>alert(1)</script>b", "ab"},
      {"a<SCRIPT type='text/javascript'>x='</b>'</ScRiPt >b", "ab"},
      {"a<script src=x.js></script>b<script>never closed", "ab"},
      {"a</script>b", "ab"},
      {"<svg><script>x()</script></svg>ok", "ok"},
      // Frames, objects, embeds, forms, base, meta, link and style.
      {"<iframe srcdoc=\"<script>parent.document.write(1)</script>\"></iframe>after", "after"},
      {"<iframe src=\"data:text/html,<script>alert(1)</script>\">fallback</iframe>ok", "ok"},
      {"<iframe src=vbscript:msgbox(1)></iframe>", ""},
      {"<object data=\"x.swf\"><param name=a value=b>fallback</object>ok", "ok"},
      {"<embed src=\"x.swf\">ok", "ok"},
      {"<style>body { background: url(http://x.org/) }</style>ok", "ok"},
      {"<base href=\"https://evil.example/\">text", "text"},
      {"<meta http-equiv=\"refresh\" content=\"0;url=http://x.org/\"><link rel=stylesheet href=x.css>ok", "ok"},
      {"<form action=\"http://x.org/\"><input name=q><button>Go</button></form>", "Go"},
      // Event attributes go.
      {"<img src=x onerror=alert(1)>", "<img src=x>"},
      {"<img alt=\">\" onerror='alert(1)' src=\"c.jpg\"/>", "<img alt=\">\" src=\"c.jpg\"/>"},
      {"<img/onerror=alert(1)>", "<img>"},
      {"<b ONMOUSEOVER=\"x()\">bold</b>", "<b>bold</b>"},
      // A style keeps the declarations that format in place, each checked on its own.
      {"<p style=\"background:url(x.png)\">u</p>", "<p>u</p>"},
      {"<a href=\"http://evil.example/x\" style=\"position:fixed;top:0;left:0;width:100%;height:100%;"
       "z-index:2147483647;opacity:0\">.</a>",
       "<a data-collection-text href=\"http://evil.example/x\">.</a>"},
      // A box stays next to its text: an inline element has no margins,
      // paddings, borders or sizes, and the others only small ones.
      {"<a href=\"http://evil.example/pad\" style=\"padding:2000px;color:transparent;background:transparent\">.</a>"
       "<span style=\"border:2000px solid transparent; margin: 1px; width: 10px; text-indent: 1px\">b</span>"
       "<b style=\"border: 1px solid red; font-weight: bold\">c</b>",
       "<a data-collection-text href=\"http://evil.example/pad\" style=\"color: transparent; background: transparent\">.</a>"
       "<span>b</span><b style=\"font-weight: bold\">c</b>"},
      {"<div style=\"padding: 12px; margin: 0 auto; border: 1px solid red; width: 50%; line-height: 1.5; "
       "font-size: 0.8em; letter-spacing: 1px; text-indent: 2em; vertical-align: middle\">d</div>"
       "<img src=\"a.jpg\" style=\"border: 2px solid; margin: 4pt; width: 100%\"><td style=\"padding: 4px\">",
       "<div style=\"padding: 12px; margin: 0 auto; border: 1px solid red; width: 50%; line-height: 1.5; "
       "font-size: 0.8em; letter-spacing: 1px; text-indent: 2em; vertical-align: middle\">d</div>"
       "<img src=\"a.jpg\" style=\"border: 2px solid; margin: 4pt; width: 100%\">"},
      {"<div style=\"padding:2000px; margin: 0 2e3px; border-width: 21px; width: 2000px; min-height: 100vh; "
       "text-indent: 900px; letter-spacing: 1em; word-spacing: 2000px; line-height: 1em; line-height: 1; "
       "font-size: 200%; font-size: 1.5em; font-size: larger; font-size: 33px; vertical-align: 900px; "
       "padding-top: 50%; margin-top: +2000px; padding: 2000; border: thick solid red 2000px; width: 101%\">d</div>",
       "<div>d</div>"},
      {"<p style=\"font-size: 24pt; font-size: x-large; border-spacing: 2px; line-height: normal\">p</p>",
       "<p style=\"font-size: 24pt; font-size: x-large; border-spacing: 2px; line-height: normal\">p</p>"},
      {"<div style=\"COLOR: Red ; margin:0 -4px; transform:scale(9); display:none; visibility:hidden; "
       "font-family: 'Times New Roman', serif; font-size: 900px; border: 1px solid rgb(1, 2, 3) !important\">d</div>",
       "<div style=\"color: Red; font-family: 'Times New Roman', serif; border: 1px solid rgb(1, 2, 3)\">d</div>"},
      {"<span style=\"color:/**/red; color: r\\65 d; font-size: 12pt; line-height: 0; margin-left: -1em\">s</span>",
       "<span style=\"font-size: 12pt\">s</span>"},
      {"<span style=\"background:u&#114;l(x)\">e</span>", "<span>e</span>"},
      {"<div style=\"width: expression(alert(1))\">d</div>", "<div>d</div>"},
      // Addresses: http(s) and the program's own only.
      {"<a href=\"javascript:alert(1)\">x</a>", "<a data-collection-text>x</a>"},
      {"<a href=\" JaVa&#x09;Script&colon;alert(1)\">x</a>", "<a data-collection-text>x</a>"},
      {"<a href='&#106;avascript:alert(1)'>x</a>", "<a data-collection-text>x</a>"},
      {"<a href=\"javascript&#58alert(1)\">x</a>", "<a data-collection-text>x</a>"},
      {"<a href=\"http://x.org/\" onclick=\"x()\" target=\"_top\">l</a>", "<a data-collection-text href=\"http://x.org/\">l</a>"},
      {"<img src=\"http://x.org/a.jpg\"><img src=\"data:image/png;base64,AA\"><img src=\"file:///etc/a.png\">"
       "<img src=\"//evil.example/a.png\">",
       "<img src=\"http://x.org/a.jpg\"><img><img><img>"},
      // A path from a root of the disk, or a host of its own, is no address of the page's.
      {"<a href=\"/etc/passwd\">r</a><img src=\" \\\\server\\a.png\"><a href=\"../Images/b.jpg\">b</a>",
       "<a data-collection-text>r</a><img><a data-collection-text href=\"../Images/b.jpg\">b</a>"},
      // Nor one that climbs out of the site's folder from a page one folder
      // below it, however its segments are written.
      {"<a href=\"../../../../../../../../etc/passwd\">p</a><img src=\"../../x.jpg\"><a href=\"..%2F..%2Fx\">e</a>"
       "<a href=\"%2e%2E/.%2e/x\">d</a><a href=\"..\\..\\x\">w</a><a href=\"Images/../../../x\">i</a>"
       "<a href=\"http:../../etc/passwd\">h</a><a href=\"https:/x.org/\">s</a><a href=\"..&#x2f;..&#47;x\">r</a>",
       "<a data-collection-text>p</a><img><a data-collection-text>e</a><a data-collection-text>d</a><a data-collection-text>w</a><a data-collection-text>i</a><a data-collection-text>h</a><a data-collection-text>s</a><a data-collection-text>r</a>"},
      {"<a href=\"a/b/../../../x.jpg\">a</a><a href=\"..\">u</a><a href=\"./../Images/c.jpg\">c</a>"
       "<a href=\"blank.html?x=../../../../y#../../z\">q</a><a href=\"https:\\\\x.org/../../a\">h</a>",
       "<a data-collection-text href=\"a/b/../../../x.jpg\">a</a><a data-collection-text href=\"..\">u</a><a data-collection-text href=\"./../Images/c.jpg\">c</a>"
       "<a data-collection-text href=\"blank.html?x=../../../../y#../../z\">q</a><a data-collection-text href=\"https:\\\\x.org/../../a\">h</a>"},
      // Comments go, read as a browser reads them.
      {"a<!-- <a title=\"-->\"><img src=x onerror=alert(1)>", "a\"><img src=x>"},
      {"a<!-->b<?xml x?>c<!DOCTYPE html>d", "abcd"},
      // The frame of a page is never written: a whole page gives its content,
      // its head goes, and attributes of html and body go with their tags.
      {"<html style=\"display:none\"><head><title>T</title><style>b{}</style></head>"
       "<body bgcolor=\"red\" text=\"yellow\" onload=\"x()\"><b>b</b></body></html>",
       "<b>b</b>"},
      {"<body onload=\"x()\">b</body>", "b"},
      // An old index prompt writes nothing of its own.
      {"a<isindex prompt=p>b", "ab"},
  };
  for (const Case& c : cases) {
    const QString out = AllowedMarkup(c.in);
    EXPECT_EQ(markupTree(out), markupTree(c.out)) << c.in << "\n" << out.toStdString();
    EXPECT_EQ(AllowedMarkup(out), out) << c.in;
  }
}

TEST(SkinParser, CollectionHtmlIsWrittenAnewByTheFilter) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      // A removed piece never joins its neighbours into a tag.
      {"Hello <<x>script>document.title=\"PWNED\"<<x>/script> and <<!---->img src=x onerror=alert(1)>",
       "Hello &lt;script&gt;document.title=&quot;PWNED&quot;&lt;/script&gt; and &lt;img src=x onerror=alert(1)&gt;"},
      {"<<x>a href=\"javascript:alert(1)\">x", "&lt;a href=&quot;javascript:alert(1)&quot;&gt;x"},
      {"<<x>iframe srcdoc=\"&lt;script&gt;alert(1)&lt;/script&gt;\">",
       "&lt;iframe srcdoc=&quot;&lt;script&gt;alert(1)&lt;/script&gt;&quot;&gt;"},
      {"<</x>b>bold?</b>", "&lt;b&gt;bold?"},
      {"<<?x>img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      // Text is escaped, quotes and backslashes too; kept elements are written
      // from their names and kept attributes, values unquoted with every
      // character that could end them escaped: no quote is left to end an
      // attribute of the page the text is put into.
      {"3 < 4 > 2 & 1 &amp; &lt; &nbsp;&eacute; \"q\" 'a' \\", "3 &lt; 4 &gt; 2 &amp; 1 &amp; &lt; &nbsp;\u00e9 &quot;q&quot; &#39;a&#39; &#92;"},
      {"<A HREF=http://x.org/?a=1&amp;b=2 TITLE='say \"hi\" <b>' onclick=x()>l</A>",
       "<a data-collection-text href=http://x.org/?a&#61;1&amp;b&#61;2 title=say&#32;&quot;hi&quot;&#32;&lt;b&gt;>l</a>"},
      {"<img src=a.jpg alt=x/ title=\"\">", "<img src=a.jpg alt=x/ title>"},
      {"<b>open<i>both", "<b>open<i>both</i></b>"},
      {"<p>a<button><p>b</p></button>", "<p>a</p><p>b</p>"},
      // Misnested markup is closed where the tree builder would close it,
      // without copies of the formatting elements it would make.
      {"<p><b>x<div>y</div>z</b>", "<p><b>x</b></p><div>y</div>z"},
      {"<ul><li><b>a<li>b</ul>c</b>", "<ul><li><b>a</b></li><li>b</li></ul>c"},
      {"<table><b>x<tr><td><i>c<td>d</table>e", "x<table><tbody><tr><td><i>c</i></td><td>d</td></tr></tbody></table>e"},
      {"<a href=a.html>1<a href=b.html>2</a>", "<a data-collection-text href=a.html>1</a><a data-collection-text href=b.html>2</a>"},
      // A text that only mentions the frame of a page keeps what it says.
      {"Use <HTML> and <body class=x> to start", "Use &lt;HTML&gt; and &lt;body class=x&gt; to start"},
      // A tag of a removed element that is never closed is the text it is.
      {"The film <Title> is <b>great</b>", "The film &lt;Title&gt; is <b>great</b>"},
      {"a <math> b <i>c</i> d", "a &lt;math&gt; b <i>c</i> d"},
      {"<textarea>x <title>y <b>z</b>", "&lt;textarea&gt;x &lt;title&gt;y <b>z</b>"},
      {"x<math><mi>closed</mi></math>y", "xy"},
      {"a<script>never closed <b>x</b>", "a"},
      // Line breaks stay as written; a text without markup comes back as it is.
      {"one\r\ntwo\nthree\rfour", "one\r\ntwo\nthree\nfour"},
      {"<pre>\r\n\r\ncode</pre>", "<pre>\r\n\r\ncode</pre>"},
      {"plain text,\r\n\twith words and \u00e9", "plain text,\r\n\twith words and \u00e9"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const QString out = AllowedMarkup(QString::fromUtf8(c.in));
    EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(AllowedMarkup(out), out) << c.in;
  }
  // Elements nested deeper than any text nests them are left out, their text kept.
  QString deep = "x & y\r\n";
  for (int i = 0; i < 200000; ++i) deep += "<div>z";
  const QString kept = AllowedMarkup(deep);
  EXPECT_EQ(kept.count("<div>"), 100);
  EXPECT_EQ(kept.count("</div>"), 100);
  EXPECT_EQ(kept.count("z"), 200000);
  EXPECT_TRUE(kept.startsWith("x &amp; y\r\n<div>z<div>z"));
}

// The sheet that places the skin's links above the texts comes first in the
// page, after a doctype (with what may come before it), so the page keeps
// its mode; the rest of the page stays as it is.
TEST(SkinParser, TheSheetOfTheSkinsLinksComesFirstAfterTheDoctype) {
  const QString sheet = "<style>:where(a:not([data-collection-text]),button,input,select,textarea)"
                        "{position:relative;z-index:1}</style>";
  struct Case { const char* page; qsizetype at; };
  const Case cases[] = {
      {"<!DOCTYPE html><html><body><a href=x>l</a></body></html>", 15},
      {"\r\n <!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<HTML>", 53},
      {"<!-- made by hand --><?xml version=\"1.0\"?>\n<!DOCTYPE html><html>", 58},
      {"<html><head><title>no doctype</title></head></html>", 0},
      {"<!-- a comment, then the page --><html></html>", 0},
      {"<!-- never closed <!DOCTYPE html>", 0},
      {"Text <!DOCTYPE html> later in the page", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    const QString page = QString::fromUtf8(c.page);
    EXPECT_EQ(SkinLinksAboveTexts(page), page.left(c.at) + sheet + page.mid(c.at)) << c.page;
  }
}

TEST(SkinParser, ScriptsOfNotesOverviewAndEasterEggsAreLeftOutButTheSkinsRun) {
  SkinCollection c;
  c.exec("UPDATE Profiles SET Overview = 'O<script>o()</script><b onclick=\"x()\">bold</b>', "
         "Notes = 'N<script>n()</script>', EasterEggs = 'E<a href=\"javascript:e()\">egg</a>' WHERE ProfileID = 'Key_1'");
  EXPECT_EQ(c.render("<script>skin()</script><DP NAME=\"OVERVIEW\"/>|<DP NAME=\"NOTES\"/>|<DP NAME=\"EASTEREGGS\"/>"),
            "<html><head><script>skin()</script></head><body>O<b>bold</b>|N|E<a data-collection-text>egg</a></body></html>");
}
