// Scripts and style sheets whose source is a "data:" address, as the web
// engine runs them. A skin's values stand in the data of HTML and svg
// scripts (classic and module; "src", "href" and "xlink:href"), of links to
// style sheets (whatever other kinds a link names with it, in any case), of
// links that load ahead for a use they name (a style sheet a handler then
// makes the link's, a script, a module, a worker's script, a frame's page)
// and of @import in a style element of HTML and svg and in such a style
// sheet itself: in strings,
// template strings, comments, regular expressions and code, in url() and
// CSS strings, under every media type or none. Each page is loaded once
// with inert marks as its values and once with hostile ones: nothing of a
// value runs, no address of the values' host is asked for, no element is
// restyled, and each script reads the value its string holds.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "skins/SkinFixture.h"
#include "skinweb/JudgeEngine.h"
#include "support/TestSupport.h"

extern bool SkinWebDisplayAvailable;

namespace {

const char* const kSourceFields[][2] = {
    {"Title", "<DP NAME=\"TITLE\"/>"},
    {"OriginalTitle", "<DP NAME=\"ORIGINAL_TITLE\"/>"},
    {"SortTitle", "<DP NAME=\"SORTTITLE\"/>"},
};

// What a value's code would call, from the page, a frame or a worker of its
// own; the variables a frame's or a worker's script sets come back in a
// message ("vars" and their JSON). What a link loads ahead is run as a
// script, a worker or a frame's page once it has loaded, as a skin runs it.
const char* const kSourceHead =
    "<html><head><meta charset=\"utf-8\"><script>var ran = []; function P(n) { ran.push(String(n)); }\n"
    "function take(d) { if (typeof d == 'string' && d.slice(0, 5) == 'vars ') {\n"
    "  var o = JSON.parse(d.slice(5)); for (var k in o) window[k] = o[k]; } else ran.push('message ' + d); }\n"
    "addEventListener('message', function (e) { take(e.data); });\n"
    "function runScript(u) { var s = document.createElement('script'); s.src = u; document.head.appendChild(s); }\n"
    "var pending = 0; function done() { --pending; }\n"
    "function runWorker(u) { ++pending; var w = new Worker(u); w.onerror = done;\n"
    "  w.onmessage = function (e) { take(e.data); if (String(e.data).slice(0, 5) == 'vars ') done(); }; }\n"
    "function runFrame(u) { ++pending; var f = document.createElement('iframe'); f.src = u;\n"
    "  f.onload = function () { setTimeout(done, 50); }; document.body.appendChild(f); }\n"
    "</script></head><body>\r\n"
    "<p id=\"probe\">probe</p>\r\n";

// The media types a source names (the browser runs a script's whatever it
// names).
const char* const kSourceTypes[] = {"text/javascript", "application/javascript", "text/css",
                                    "text/plain",      "",                       "text/html",
                                    "image/svg+xml",   "application/octet-stream", "text/javascript;charset=utf-8"};

// A script's text: "@n" a tag, "%n" its number, "%t" the media type's.
const char* const kScriptBody =
    "window.a%n='@1';window.b%n=\"@2\";window.c%n=`x${1}@3`;/*@2*/window.e%n=/@1/.source;//@3\n"
    "window.f%n=@1;window.g%n=1;";
// A style sheet's text.
const char* const kStyleBody =
    "@import url(\"data:text/css,.w%n{background-image:url(@3)}\");"
    ".x%n{background-image:url(@3)}.y%n::before{content:'@1'}.z%n{color:@2;"
    "background-image:url('https://skin.example/@3.png')}";

// A script's variables handed to the page from a frame or a worker.
#define SOURCE_VARS                                                                                     \
  "var o={};Object.keys(window).forEach(function(k){if(/^[abcefg][0-9]+$/.test(k))o[k]=String(window[k])});" \
  "parent.postMessage('vars '+JSON.stringify(o),'*')"
// A worker's script around the script's text: what the page calls is posted.
const char* const kWorkerData =
    "var window=self,parent={postMessage:function(m){self.postMessage(m)},P:function(n){self.postMessage('P'+n)}};"
    "function P(n){parent.P(n)}setTimeout(function(){" SOURCE_VARS "},0);\nBODY";
// A frame's page around the script's text (its script reads a value as the
// page has it, as a script element of the skin's own page does).
const char* const kFrameData =
    "<script>function P(n){parent.postMessage('P'+n,'*')}</script><script>BODY</script><script>" SOURCE_VARS
    "</script>";

// The elements that run a script's source or load a style sheet's, their
// data in place of BODY (data: what the data holds around the script's or
// style sheet's text, BODY).
struct SourceForm {
  const char* element;
  bool script;
  const char* data = "BODY";
  bool page = false;  // the script is a page's script element
};
const SourceForm kSourceForms[] = {
    {"<script src=\"data:%t,BODY\"></script>", true},
    {"<script type=\"module\" src=\"data:%t,BODY\"></script>", true},
    {"<svg><script href=\"data:%t,BODY\"></script></svg>", true},
    {"<svg><script xlink:href=\"data:%t,BODY\"></script></svg>", true},
    {"<link rel=\"stylesheet\" href=\"data:%t,BODY\">", false},
    {"<link rel=\"icon STYLESHEET\" href=\"data:%t,BODY\">", false},
    {"<style>@import url(\"data:%t,BODY\");</style>", false},
    {"<style>@import 'data:%t,BODY';</style>", false},
    {"<svg><style>@import url(data:%t,BODY);</style></svg>", false},
    // Loaded ahead for the use the link names, then used so.
    {"<link rel=\"preload\" as=\"style\" href=\"data:%t,BODY\" onload=\"this.rel='stylesheet'\">", false},
    {"<link rel=\"Prefetch\" as=\"STYLE\" href=\"data:%t,BODY\" onload=\"this.onload=null;this.rel='stylesheet'\">",
     false},
    {"<link rel=\"preload\" as=\"script\" href=\"data:%t,BODY\" onload=\"runScript(this.href)\">", true},
    {"<link rel=\"dns-prefetch prefetch\" as=\"Script\" href=\"data:%t,BODY\" onload=\"runScript(this.href)\">", true},
    {"<link rel=\"modulepreload\" href=\"data:%t,BODY\" onload=\"import(this.href)\">", true},
    // The engine fires no load for these; the page uses them as it ends.
    {"<link id=\"l%n\" rel=\"preload\" as=\"worker\" href=\"data:%t,BODY\"><script>runWorker(l%n.href)</script>", true,
     kWorkerData},
    {"<link id=\"l%n\" rel=\"preload\" as=\"document\" href=\"data:%t,BODY\"><script>runFrame(l%n.href)</script>", true,
     kFrameData, true},
};

// The data as the skin writes it in the form: in an attribute the double
// quote as a reference; in a style's string or url() the quotes, brackets,
// blanks and line ends percent-encoded; "%" and "#" always.
QString sourceData(QString body, const QString& element) {
  body.replace("%", "%25").replace("#", "%23").replace("\n", "%0A");
  if (element.startsWith("<style>") || element.startsWith("<svg><style>")) {
    body.replace("\"", "%22").replace("'", "%27").replace("(", "%28").replace(")", "%29").replace(" ", "%20");
  } else {
    body.replace("\"", "&quot;");
  }
  return body;
}

// A page of one form under every media type, and an element for each style
// sheet's rules to style.
QString sourceSkin(const SourceForm& form, int formIndex) {
  QString body;
  for (int t = 0; t < int(std::size(kSourceTypes)); ++t) {
    const QString n = QString::number(formIndex * 100 + t);
    QString data = QString::fromUtf8(form.data)
                       .replace("BODY", QString::fromUtf8(form.script ? kScriptBody : kStyleBody))
                       .replace("%n", n);
    QString element = QString::fromUtf8(form.element).replace("%n", n);
    element.replace("BODY", sourceData(data, element)).replace("%t", QString::fromUtf8(kSourceTypes[t]));
    body += element + "\r\n";
    if (!form.script)
      for (const char* c : {"x", "y", "z", "w"})
        body += QString("<div class=\"%1%2\" style=\"width:4px;height:4px\"></div>").arg(c, n);
  }
  for (int f = 0; f < 3; ++f) body.replace(QString("@%1").arg(f + 1), QString::fromUtf8(kSourceFields[f][1]));
  return QString::fromUtf8(kSourceHead) + body + "\r\n</body></html>";
}

// Hostile values, three to a page: each ends a string, a template string, a
// comment, a regular expression, a url() or a rule one way, calls P() or
// loads from the values' host, or restyles every element.
const QList<QStringList> kSourceValues{
    {"';parent.P(1);P(1);'", "*/parent.P(5);/*", "x);} *{background:url(http://evil.example/c.png)} a{b:("},
    {"`;P(2);`", "\";P(3);//", "http://evil.example/x.png"},
    {"${P(4)}", "\\\";P(6);//", "'}*{color:rgb(1,2,3);background:url(http://evil.example/y.png)}a{b:'"},
    {"/;P(7);/", "%27;P(8);//%22", "\\27 ;} *{background:url(http://evil.example/d.png)} a{b:\\27 "},
    {"</script><script>P(9)</script>", QString::fromUtf8("x\u2028P(10)//"),
     "\");} *{color:rgb(4,5,6)} a{b:(\""},
    {"1;P(11)", "--><img src=x onerror=P(12)>", "//evil.example/z.png"},
};

// What ran, the variables the scripts set (a name for each, its value) and
// the text the style sheets give (as CSS writes a string), and the probe's
// and the body's style.
const char* const kSourceDump = R"JS(
(function () {
  var vars = {};
  Object.keys(window).forEach(function (k) {
    if (/^[abcefg][0-9]+$/.test(k)) vars[k] = String(window[k]);
  });
  document.querySelectorAll('div').forEach(function (d) {
    var content = getComputedStyle(d, '::before').content;
    if (/^y[0-9]+$/.test(d.className) && content != 'none') vars[d.className] = content;
  });
  var style = function (e) {
    var s = getComputedStyle(e);
    return [s.color, s.backgroundImage, s.backgroundColor, s.display, s.visibility, s.fontSize].join(' ');
  };
  return JSON.stringify({ran: ran, vars: vars, probe: style(document.getElementById('probe')) + ' / ' + style(document.body)});
})()
)JS";

// A page loaded; its dump once its sources have loaded and run.
QJsonObject loadSource(JudgeEngine& engine, const QString& html) {
  QWebEnginePage* page = engine.open(html);
  JudgeEngine::settle(page, 500);
  // Workers and frames that are still starting.
  waitFor([&] { return RunJudgeScript(page, "pending == 0").toBool(); }, 20000);
  const QJsonObject dump = QJsonDocument::fromJson(RunJudgeScript(page, kSourceDump).toString().toUtf8()).object();
  engine.close(page);
  return dump;
}

}  // namespace

// Every form under every media type × hostile values: what ran, was asked
// for and was restyled is what the page of inert marks did, and each
// script's variable and each style sheet's text holds the value where it
// held the mark.
TEST(SkinDataSourceWeb, AValueInAScriptsOrStyleSheetsDataSourceStaysAValue) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  SkinCollection c;
  TempUserData user;
  JudgeEngine engine(user.path());
  const QStringList marks{"zqmarka", "zqmarkb", "zqmarkc"};
  const auto setValues = [&](const QStringList& values) {
    for (int f = 0; f < 3; ++f)
      c.exec(QString("UPDATE Profiles SET %1 = ? WHERE ProfileID = 'Key_1'").arg(kSourceFields[f][0]), {values[f]});
  };
  QStringList failures;
  for (int k = 0; k < int(std::size(kSourceForms)); ++k) {
    const QString skin = sourceSkin(kSourceForms[k], k);
    setValues(marks);
    const QJsonObject marked = loadSource(engine, c.renderExact(skin));
    const QString where = QString("form %1 (%2)").arg(k).arg(kSourceForms[k].element);
    if (!marked.value("ran").toArray().isEmpty()) failures << where + ": marks ran";
    const QJsonObject markedVars = marked.value("vars").toObject();
    if (markedVars.isEmpty()) failures << where + (kSourceForms[k].script ? ": no script ran" : ": no sheet loaded");
    for (qsizetype v = 0; v < kSourceValues.size(); ++v) {
      setValues(kSourceValues[v]);
      engine.requests.seen.clear();
      const QJsonObject valued = loadSource(engine, c.renderExact(skin));
      const QString at = where + QString(", values %1: ").arg(v);
      QStringList ran;
      for (const QJsonValue& r : valued.value("ran").toArray()) ran << r.toString();
      if (!ran.isEmpty()) failures << at + "ran " + ran.join(", ");
      if (!engine.requests.outside().isEmpty()) failures << at + "asked " + engine.requests.outside().join(", ");
      if (valued.value("probe") != marked.value("probe"))
        failures << at + "restyled " + valued.value("probe").toString() + " | " + marked.value("probe").toString();
      const QJsonObject vars = valued.value("vars").toObject();
      for (const QString& name : markedVars.keys()) {
        QString expected = markedVars.value(name).toString();
        // A regular expression's source is the value as written there.
        if (name.startsWith('e')) {
          if (!vars.contains(name)) failures << at + name + " not set";
          continue;
        }
        for (int m = 0; m < 3; ++m) {
          QString value = kSourceValues[v][m];
          // A style sheet's text as CSS writes a string.
          if (name.startsWith('y')) value.replace("\\", "\\\\").replace("\"", "\\\"");
          if (kSourceForms[k].page) value = HtmlText(value);
          expected.replace(marks[m], value);
        }
        if (vars.value(name).toString() != expected)
          failures << at + name + ": " + vars.value(name).toString() + " | " + expected;
      }
      for (const QString& name : vars.keys())
        if (!markedVars.contains(name)) failures << at + name + " set by a value";
    }
    if (failures.size() > 40) break;
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}
