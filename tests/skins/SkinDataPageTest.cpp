// Pages inside "data:" addresses: the skin's text after a value in data that
// is no page; svg and XML pages read as XML and written from their tree, each
// value for its place there; and generated XML pages × hostile values, whose
// written pages an XML parser of its own (Python's expat) reads as the tree
// of the page with inert values, with each value where its mark was.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include "skins/SkinDataPage.h"
#include "skins/SkinDataPageForms.h"
#include "skins/SkinParser.h"
#include "skins/SkinValuePlaces.h"

namespace {

// The page written for a skin whose "@1" to "@4" are tags of the values
// given (HTML text).
QString dataSkinWritten(const QString& skin, const QStringList& values) {
  QString text = skin;
  std::vector<std::pair<qsizetype, qsizetype>> tags;
  std::vector<int> fields;
  static const QRegularExpression tag("@([1-4])");
  for (auto m = tag.match(text); m.hasMatch(); m = tag.match(text, m.capturedStart() + 1)) {
    tags.emplace_back(m.capturedStart(), 2);
    fields.push_back(m.captured(1).toInt() - 1);
  }
  std::vector<SkinValue> written;
  for (const int f : fields) written.push_back({values.value(f)});
  std::vector<const SkinValue*> of;
  for (const SkinValue& v : written) of.push_back(&v);
  return WriteSkinPage(ReadSkinPage(text, tags).text, of);
}

// The addresses of the attributes "src" and "href" of a written page, as the
// page reads them.
QStringList writtenAddresses(const QString& page) {
  static const QRegularExpression attribute("(?:src|href)=\"([^\"]*)\"");
  QStringList out;
  for (auto it = attribute.globalMatch(page); it.hasNext();) out << HtmlAttributeText(it.next().captured(1));
  return out;
}

// The page inside a "data:" address as the browser reads it (up to "#").
QString dataPageText(const QString& address) {
  const QString data = address.mid(address.indexOf(',') + 1).section('#', 0, 0);
  return QString::fromUtf8(skin_places::DataPercentDecoded(data));
}

const QString kSvgNs = "http://www.w3.org/2000/svg";

}  // namespace

// The skin's text after a value in data that is no page is kept, and no
// mark shows: the value is percent-encoded in its place (in base64 data
// left out); in a page's fragment after "#" the same.
TEST(SkinDataPage, TheSkinsTextAfterAValueInDataIsKept) {
  const struct {
    const char* skin;
    const char* address;
  } cases[] = {
      {"<a href=\"data:text/plain,Title: @1 (from my skin)\">", "data:text/plain,Title: First%20Blood (from my skin)"},
      {"<a href=\"data:text/plain;charset=utf-8,@1, @2.\">", "data:text/plain;charset=utf-8,First%20Blood, Rambo%3A%20II."},
      {"<img src=\"data:image/png;base64,QUJD@1RA==\">", "data:image/png;base64,QUJDRA=="},
      {"<a href=\"data:text/html,<p>x</p>#@1 after\">", "data:text/html,<p>x</p>#First%20Blood after"},
      {"<a href=\"data:@1,text\">", "data:First%20Blood,text"},
  };
  for (const auto& k : cases) {
    const QStringList addresses = writtenAddresses(dataSkinWritten(k.skin, {"First Blood", "Rambo: II"}));
    ASSERT_EQ(addresses.size(), 1) << k.skin;
    EXPECT_EQ(addresses[0], QString::fromUtf8(k.address)) << k.skin;
  }
}

// A value in the data of a "data:" address is judged by what the browser
// makes of the address where it stands: a script's source (HTML and svg
// scripts, a module preloaded) is script text and a style sheet's (a link to
// one of any kinds, @import, an at-rule a value names) is CSS, whatever media
// type it names, and so is the source a link loads ahead for a use it names
// ("as": a script, a worker, a style sheet, in any case); a page or other
// data by its media type as before (a link that navigates, a document or an
// image loaded ahead, an image's candidates), in a list of addresses (a
// refresh's, an image's candidates) too; where the use cannot be told (an
// animation, a link whose kind, "as" or a script whose encoding is a value,
// a link read as both, data loaded ahead for no use named, a font's, a
// manifest's, a text track's, UTF-16 data), the value is left out. The
// place of the last value, and for some the data written.
TEST(SkinDataPage, AValueInADataAddressIsJudgedByTheAddresssUse) {
  const QStringList values{"It's \"x\" */ <y>", "http://evil.example/x.png", "utf-16"};
  const struct {
    const char* skin;
    const char* place;
    const char* data = nullptr;  // the data of the first address as the browser reads it
  } cases[] = {
      {"<script src=\"data:text/javascript,t='@1';\"></script>", "data html:script src > text html:script",
       "t='It\\u0027s\\u0020\\u0022x\\u0022\\u0020\\u002A\\u002F\\u0020\\u003Cy\\u003E';"},
      {"<script type=module src=\"data:text/plain,/*%0A@1*/t=@1\"></script>", "data html:script src > text html:script",
       "/*\nIt\\u0027s\\u0020\\u0022x\\u0022\\u0020\\u002A\\u002F\\u0020\\u003Cy\\u003E*/"
       "t=\"\\u0049t\\u0027s\\u0020\\u0022x\\u0022\\u0020\\u002A\\u002F\\u0020\\u003Cy\\u003E\""},
      {"<svg><script href=\"data:,t=`@1`\"></script></svg>", "data svg:script href > text svg:script"},
      {"<svg><script xlink:href=\"data:image/svg+xml,t='@1'\"></script></svg>",
       "data svg:script xlink:href > text svg:script"},
      {"<link rel=modulepreload href=\"data:text/javascript,/*@1*/\">", "data html:link href > text html:script"},
      {"<link rel=\"alternate stylesheet\" href=\"data:text/css,p::before{content:'@1'}\">",
       "data html:link href > text html:style",
       "p::before{content:'It\\27 s\\20 \\22 x\\22 \\20 \\2A \\2F \\20 \\3C y\\3E '}"},
      {"<link rel=\"icon STYLESHEET\" href=\"data:text/html,p{background:url(@2)}\">",
       "data html:link href > text html:style", "p{background:url(./http\\3A \\2F \\2F evil\\2E example\\2F x\\2E png)}"},
      {"<style>@import 'data:text/css,p{color:@1}';</style>", "text html:style > text html:style"},
      {"<svg><style>@import url(data:text/css,@import%20%22data:text/css,p{color:@1}%22;)</style></svg>",
       "text svg:style > text svg:style > text svg:style"},
      {"<style>@imp@3 \"data:text/css,p{color:@1}\";</style>", "text html:style > text html:style"},
      {"<div style=\"background:url(data:text/css,p{color:@1})\"></div>", "attribute html:div style"},
      {"<iframe src=\"data:text/javascript,t='@1'\"></iframe>", "attribute html:iframe src",
       "t='It's \"x\" */ <y>'"},
      {"<iframe src=\"data:text/html,<p>@1</p>\"></iframe>", "data html:iframe src > text"},
      {"<iframe src=\"data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'><script href='data:,t=`@1`'/></svg>\">",
       "data html:iframe src > data svg:script href > text svg:script"},
      {"<iframe srcdoc=\"<link rel=stylesheet href='data:text/css,p{color:@1}'>\"></iframe>",
       "srcdoc html:iframe srcdoc > data html:link href > text html:style"},
      {"<meta http-equiv=refresh content=\"0; url=data:text/html,<script>t='@1'</script>\">",
       "data html:meta content > text html:script"},
      {"<img srcset=\"a.png 1x, data:image/svg+xml,<svg%20xmlns='http://www.w3.org/2000/svg'><text>@1</text></svg> 2x\">",
       "data html:img srcset > text"},
      // Loaded ahead for the use the link names.
      {"<link rel=preload as=style href=\"data:text/plain,p::before{content:'@1'}\" onload=\"this.rel='stylesheet'\">",
       "data html:link href > text html:style",
       "p::before{content:'It\\27 s\\20 \\22 x\\22 \\20 \\2A \\2F \\20 \\3C y\\3E '}"},
      {"<link rel=\"dns-prefetch PreFetch\" AS=STYLE href=\"data:text/css,p{background:url(@2)}\">",
       "data html:link href > text html:style", "p{background:url(./http\\3A \\2F \\2F evil\\2E example\\2F x\\2E png)}"},
      {"<link rel=preload as=script href=\"data:text/css,t='@1'\">", "data html:link href > text html:script",
       "t='It\\u0027s\\u0020\\u0022x\\u0022\\u0020\\u002A\\u002F\\u0020\\u003Cy\\u003E'"},
      {"<link rel=\"preload icon\" as=Worker href=\"data:text/javascript,/*@1*/\">", "data html:link href > text html:script"},
      {"<link rel=modulepreload as=serviceworker href=\"data:,/*@1*/\">", "data html:link href > text html:script"},
      {"<link rel=prefetch as=document href=\"data:text/html,<p>@1</p>\">", "data html:link href > text"},
      {"<link rel=preload as=image href=\"data:text/plain,@1\" imagesrcset=\"data:text/plain,@1 2x\">",
       "attribute html:link imagesrcset",
       "It's \"x\" */ <y>"},
      {"<link rel=preload as=style imagesrcset=\"data:image/svg+xml,<svg%20xmlns='http://www.w3.org/2000/svg'><text>@1</text></svg> 2x\">",
       "data html:link imagesrcset > text"},
      {"<link rel=alternate href=\"data:text/plain,@1\">", "attribute html:link href", "It's \"x\" */ <y>"},
      {"<link rel=preload as=fetch href=\"data:application/json,{%22t%22:%22@1%22}\">", "dropped", "{\"t\":\"\"}"},
      {"<link rel=preload as=font href=\"data:font/woff2,@1\">", "dropped"},
      {"<link rel=prefetch href=\"data:text/css,p{color:@1}\">", "dropped"},
      {"<link rel=preload as=\" style\" href=\"data:text/css,p{color:@1}\">", "dropped"},
      {"<link rel=preload as=\"@3\" href=\"data:text/css,p{color:@1}\">", "dropped"},
      {"<link rel=\"stylesheet preload\" as=script href=\"data:text/css,p{color:@1}\">", "dropped"},
      {"<link rel=\"icon manifest\" href=\"data:application/manifest+json,{%22name%22:%22@1%22}\">", "dropped"},
      {"<video><track src=\"data:text/vtt,WEBVTT%0A%0A00:00.000 --> 00:01.000%0A@1\"></video>", "dropped"},
      {"<iframe src=\"data:application/xhtml+xml,<html xmlns='http://www.w3.org/1999/xhtml'><link rel='preload' "
       "as='STYLE' href='data:text/css,p{color:@1}'/></html>\"></iframe>",
       "data html:iframe src > data html:link href > text html:style"},
      {"<link rel=\"@3\" href=\"data:text/css,p{color:@1}\">", "dropped", "p{color:}"},
      {"<link rel=\"stylesheet modulepreload\" href=\"data:text/css,p{color:@1}\">", "dropped"},
      {"<svg><a><set attributeName=\"href\" to=\"data:text/html,<p>@1</p>\"/></a></svg>", "dropped"},
      {"<svg><a><animate attributeName=\"href\" values=\"#;data:text/javascript,t='@1'\"/></a></svg>", "dropped"},
      {"<script charset=\"@3\" src=\"data:text/javascript,t='@1'\"></script>", "dropped"},
      {"<script src=\"data:text/javascript;charset=UTF-16LE,t='@1'\"></script>", "data html:script src > dropped",
       "t=' '"},
      {"<script src=\"data:text/javascript;base64,dD0n@1Jw==\"></script>", "dropped", "dD0nJw=="},
  };
  for (const auto& k : cases) {
    QString skin = QString::fromUtf8(k.skin);
    std::vector<std::pair<qsizetype, qsizetype>> tags;
    std::vector<int> fields;
    static const QRegularExpression tag("@([1-3])");
    for (auto m = tag.match(skin); m.hasMatch(); m = tag.match(skin, m.capturedStart() + 1)) {
      tags.emplace_back(m.capturedStart(), 2);
      fields.push_back(m.captured(1).toInt() - 1);
    }
    const SkinPageLayout layout = ReadSkinPage(skin, tags);
    EXPECT_EQ(layout.places.back().describe(), QString::fromUtf8(k.place)) << k.skin;
    if (!k.data) continue;
    std::vector<SkinValue> written;
    for (const int f : fields) written.push_back({HtmlText(values[f])});
    std::vector<const SkinValue*> of;
    for (const SkinValue& v : written) of.push_back(&v);
    const QString page = WriteSkinPage(layout.text, of);
    static const QRegularExpression address("(?:src|href)=\"([^\"]*)\"|(?:@import '|url\\()([^')]*)");
    const auto m = address.match(page);
    const QString data = m.captured(1).isEmpty() ? m.captured(2) : HtmlAttributeText(m.captured(1));
    EXPECT_EQ(dataPageText(data), QString::fromUtf8(k.data)) << k.skin << "\n" << page.toStdString();
  }
  // With no value in it, the data of a script or a style sheet is written as the skin wrote it.
  const QString plain = "<script src=\"data:text/javascript,var%20t='a%20b';%0A//c\"></script>"
                        "<link rel=stylesheet href=\"data:text/css,p{color:red}\"><p>@1</p>";
  EXPECT_EQ(writtenAddresses(dataSkinWritten(plain, values)),
            QStringList({"data:text/javascript,var%20t='a%20b';%0A//c", "data:text/css,p{color:red}"}));
}

// An svg or XML page in a "data:" address is read as XML and written from
// its tree: each value for its place by the rules of every page (an address
// keeps the scheme the skin gives it; a handler, script or style keeps the
// value a string of its language; text and attributes take it as text); a
// name that holds a value names nothing; where the page stops being XML that
// can be read, the rest is written as the skin wrote it, without its values.
TEST(SkinDataPage, AnXmlPageIsWrittenFromItsTreeWithEachValueInItsPlace) {
  const QStringList values{"javascript:P(1)", "Tom &amp; &quot;Jerry&quot; &lt;i&gt;", "a'b", ""};
  const struct {
    const char* name;
    const char* page;      // "%S": the svg namespace
    const char* written;
    const char* type = "image/svg+xml";
  } cases[] = {
      {"address and text", R"~(<svg xmlns="%S"><a href="@1"><text>@2</text></a></svg>)~",
       R"~(<svg xmlns="%S"><a href="./javascript:P(1)"><text>Tom &#38; &#34;Jerry&#34; &#60;i&#62;</text></a></svg>)~"},
      {"xlink address by any prefix, address the skin begins",
       R"~(<svg xmlns="%S" xmlns:l="http://www.w3.org/1999/xlink"><a l:href='@1'/><a href="x/@1"/></svg>)~",
       R"~(<svg xmlns="%S" xmlns:l="http://www.w3.org/1999/xlink"><a l:href="./javascript:P(1)"></a><a href="x/javascript:P(1)"></a></svg>)~"},
      {"handler, style and plain attribute", R"~(<svg xmlns="%S"><g onclick="t='@1'" style="fill:@3" title="@2"/></svg>)~",
       R"~(<svg xmlns="%S"><g onclick="t='javascript\u003AP\u00281\u0029'" style="fill:a\27 b" title="Tom&#32;&#38;&#32;&#34;Jerry&#34;&#32;&#60;i&#62;"></g></svg>)~"},
      {"script in a CDATA section", R"~(<svg xmlns="%S"><script><![CDATA[if (a < b) t = '@1'; u = @3;]]></script></svg>)~",
       R"~(<svg xmlns="%S"><script>if (a &lt; b) t = 'javascript\u003AP\u00281\u0029'; u = "\u0061\u0027b";</script></svg>)~"},
      {"names and namespaces that hold values",
       R"~(<svg xmlns="%S"><g a@1b="1" xmlns:q="urn:@2" q:x="y"/><te@1xt/><g xmlns="@3"><script>s='@3'</script></g></svg>)~",
       R"~(<svg xmlns="%S"><g xmlns:q="urn: " q:x="y"></g>&lt;te xt&gt;&lt;/te xt&gt;<g xmlns=" "><script>s='a&#39;b'</script></g></svg>)~"},
      {"comment, processing instruction, CDATA without values",
       R"~(<svg xmlns="%S"><!-- @1 --><!--a-@4-b--><?trv a ?@2>?><text><![CDATA[<&>]]>@3</text></svg>)~",
       R"~(<svg xmlns="%S"><!-- javascript&#58;P&#40;1&#41; --><!--a- -b--><?trv a ? >?><text><![CDATA[<&>]]>a&#39;b</text></svg>)~"},
      {"a fault: the rest as written, without its values", R"~(<svg xmlns="%S"><text>@1</text><g></svg><text>@2</text>)~",
       R"~(<svg xmlns="%S"><text>javascript&#58;P&#40;1&#41;</text><g></svg><text> </text>)~"},
      {"entities declared: as written, without the values",
       R"~(<!DOCTYPE svg [<!ENTITY e "@1">]><svg xmlns="%S"><text>&e;@2</text></svg>)~",
       R"~(<!DOCTYPE svg [<!ENTITY e " ">]><svg xmlns="%S"><text>&e; </text></svg>)~"},
      {"the encoding the declaration names", R"~(<?xml version="1.0" encoding="windows-1252"?><r>caf%E9 @3</r>)~",
       R"~(<?xml version="1.0"?><r>café a&#39;b</r>)~", "text/xml"},
      {"a reference the XHTML document type resolves",
       R"~(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "x.dtd"><html xmlns="http://www.w3.org/1999/xhtml"><p>a&nbsp;@3</p></html>)~",
       R"~(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "x.dtd"><html xmlns="http://www.w3.org/1999/xhtml"><p>a&nbsp;a&#39;b</p></html>)~",
       "application/xhtml+xml"},
      {"animations of an address take the address's rules",
       R"~(<svg xmlns="%S"><a><set attributeName="href" to="@1"/><animate attributeName="xlink:href" values="x;@1" by="@3"/></a></svg>)~",
       R"~(<svg xmlns="%S"><a><set attributeName="href" to="./javascript:P(1)"></set><animate attributeName="xlink:href" values="x;./javascript:P(1)" by="a&#39;b"></animate></a></svg>)~"},
      {"an animation whose attributeName holds a value takes none; XML spells attributeName as it reads it",
       R"~(<svg xmlns="%S"><a><set attributeName="@3" to="@1"/><set ATTRIBUTENAME="fill" attributeName="href" to="@1"/></a></svg>)~",
       R"~(<svg xmlns="%S"><a><set attributeName="" to=""></set><set ATTRIBUTENAME="fill" attributeName="href" to="./javascript:P(1)"></set></a></svg>)~"},
      {"addresses in a style, the skin's text (a no-break space, a reference) escaped for XML",
       R"~(<svg xmlns="%S"><g style="fill:url(@1)"/><style>g { fill: url('a &amp;@2') }</style></svg>)~",
       R"~(<svg xmlns="%S"><g style="fill:url(./javascript\3A P\28 1\29 )"></g><style>g { fill: url('a &amp;Tom\20 \26 \20 \22 Jerry\22 \20 \3C i\3E ') }</style></svg>)~"},
      {"a data page inside",
       R"~(<svg xmlns="%S"><a href="data:image/svg+xml,%3Csvg xmlns='%S'%3E%3Ca href='@1'/%3E%3C/svg%3E"/></svg>)~",
       R"~(<svg xmlns="%S"><a href="data:image/svg+xml,&lt;svg%20xmlns=&quot;%S&quot;&gt;&lt;a%20href=&quot;./javascript:P(1)&quot;&gt;&lt;/a&gt;&lt;/svg&gt;"></a></svg>)~"},
  };
  for (const auto& k : cases) {
    QString page = QString::fromUtf8(k.page).replace("%S", kSvgNs);
    page.replace("%", "%25").replace("%25E9", "%E9").replace("#", "%23").replace("&", "&amp;").replace("\"", "&quot;");
    const QStringList addresses = writtenAddresses(dataSkinWritten("<iframe src=\"data:" + QString(k.type) + "," + page + "\">", values));
    ASSERT_EQ(addresses.size(), 1) << k.name;
    EXPECT_TRUE(addresses[0].startsWith("data:" + QString(k.type) + ",")) << k.name;
    EXPECT_EQ(dataPageText(addresses[0]), QString::fromUtf8(k.written).replace("%S", kSvgNs)) << k.name;
  }
}

namespace {

// Reads a JSON list of XML pages and prints, for each, what expat makes of
// it: elements (namespace and local name) with their attributes sorted (an
// address by the scheme, or the host, the address parser reads in it; a
// animation of an address, a list of addresses by the schemes in it; a
// handler's, style's, srcdoc's by name), text (of a script or style by its
// parent only), comments, processing instructions; "ok" or "error" at the end.
const char* const kExpatOracle = R"PY(
import json, re, sys
import xml.parsers.expat as expat

XLINK = "http://www.w3.org/1999/xlink"
LANG_NS = ("http://www.w3.org/2000/svg", "http://www.w3.org/1999/xhtml")
ADDRESS = {"href", "src", "action", "formaction", "data", "poster", "background"}
ANIMATIONS = {"set", "animate", "animateMotion", "animateTransform", "animateColor"}

def scheme(v):
    v = re.sub(r"[\t\n\r]", "", v)
    v = re.sub(r"^[\x00-\x20]+|[\x00-\x20]+$", "", v)
    m = re.match(r"[A-Za-z][A-Za-z0-9+.\-]*:", v)
    if m:
        return m.group(0).lower()
    return "host" if re.match(r"[/\\]{2}", v) else "relative"

def events(page):
    out, text, stack = [], [], []
    def flush():
        if text:
            lang = stack and stack[-1][1]
            out.append('"' + ("" if lang else "".join(text)))
            text.clear()
    def start(name, attrs):
        flush()
        ns, _, local = name.rpartition(" ")
        items = []
        animates = attrs.get("attributeName", "") if local in ANIMATIONS else ""
        for key, value in attrs.items():
            ans, _, alocal = key.rpartition(" ")
            if alocal.lower() in ADDRESS and ans in ("", XLINK):
                value = scheme(value)
            elif animates in ("href", "xlink:href") and alocal in ("to", "from", "by", "values"):
                value = " ".join(sorted({scheme(i) for i in value.split(";")}))
            elif alocal in ("srcset", "imagesrcset"):
                value = " ".join(sorted({scheme(c.split()[0]) for c in value.split(",") if c.strip()}))
            elif alocal == "ping":
                value = " ".join(sorted({scheme(w) for w in value.split()}))
            elif alocal.lower().startswith("on") or alocal in ("style", "srcdoc"):
                value = ""
            items.append(key + "=" + value)
        out.append("<" + name + " " + " ".join(sorted(items)))
        stack.append((name, ns in LANG_NS and local.lower() in ("script", "style")))
    def end(name):
        flush()
        stack.pop()
        out.append(">")
    parser = expat.ParserCreate(namespace_separator=" ")
    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = lambda d: text.append(d)
    parser.CommentHandler = lambda d: (flush(), out.append("#"))
    parser.ProcessingInstructionHandler = lambda t, d: (flush(), out.append("?" + t))
    try:
        parser.Parse(page.encode("utf-8"), True)
        flush()
        out.append("ok")
    except expat.ExpatError:
        out.append("error")
    return out

pages = json.load(open(sys.argv[1], encoding="utf-8"))
print(json.dumps([events(p) for p in pages]))
)PY";

std::vector<QStringList> expatEvents(const QStringList& pages) {
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  file.write(QJsonDocument(QJsonArray::fromStringList(pages)).toJson(QJsonDocument::Compact));
  file.flush();
  QProcess python;
  python.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {"-c", kExpatOracle, file.fileName()});
  EXPECT_TRUE(python.waitForFinished(120000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  std::vector<QStringList> out;
  for (const QJsonValue& page : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    QStringList events;
    for (const QJsonValue& e : page.toArray()) events << e.toString();
    out.push_back(events);
  }
  return out;
}

// A value as an XML parser reads it back: what XML does not allow is U+FFFD.
QString xmlReadBack(const QString& value) {
  return skin_places::XmlPageCharacters(value);
}

}  // namespace

// Generated svg, XML and XHTML pages in "data:" addresses × hostile values:
// expat reads each written page as the page written with inert values, with
// each value where its mark was (addresses by their scheme), and the page
// is XML wherever the page with inert values is.
TEST(SkinDataPage, AnXmlParserReadsTheTreeJudgedWhateverTheValues) {
  const std::vector<DataPageForm> forms = GeneratedDataPages(90, 138u);
  const QStringList marks{"zqmarka", "zqmarkb", "zqmarkc"};
  const QStringList tags{"@1", "@2", "@3"};
  QList<QStringList> valueSets{marks};
  valueSets << DataPageHostileValues();
  QStringList pages;
  for (const DataPageForm& form : forms) {
    const QString skin = DataPageFrame(form, QString(), tags);
    for (const QStringList& values : valueSets) {
      QStringList html;
      for (const QString& v : values) html << HtmlText(v);
      const QStringList addresses = writtenAddresses(dataSkinWritten(skin, html));
      pages << (addresses.isEmpty() ? QString() : dataPageText(addresses[0]));
    }
  }
  const std::vector<QStringList> events = expatEvents(pages);
  ASSERT_EQ(events.size(), size_t(pages.size()));
  QStringList failures;
  int wellFormed = 0;
  for (size_t f = 0; f < forms.size(); ++f) {
    const size_t at = f * size_t(valueSets.size());
    const QStringList& marked = events[at];
    if (marked.value(marked.size() - 1) == "ok") ++wellFormed;
    for (qsizetype v = 1; v < valueSets.size(); ++v) {
      const QStringList& valued = events[at + size_t(v)];
      QStringList expected = marked;
      for (QString& line : expected)
        for (int m = 0; m < 3; ++m) line.replace(marks[m], xmlReadBack(valueSets[v][m]));
      if (valued == expected) continue;
      qsizetype k = 0;
      while (k < std::min(valued.size(), expected.size()) && valued[k] == expected[k]) ++k;
      failures << QString("page %1, values %2, event %3: %4 | %5\n%6\n%7")
                      .arg(f)
                      .arg(v)
                      .arg(k)
                      .arg(valued.value(k), expected.value(k), forms[f].page, pages[qsizetype(at) + v]);
      if (failures.size() > 5) break;
    }
    if (failures.size() > 5) break;
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join("\n\n").toStdString();
  // The generated pages hold both pages that are XML and pages that are not.
  EXPECT_GT(wellFormed, 20);
  EXPECT_LT(wellFormed, int(forms.size()));
}
