// The page written from a skin holds only the element and attribute names of
// the skin's own tree: a name a value's tag falls in (an element's, an
// attribute's, in svg and math, in a srcdoc page) is no name of the page, and
// no value makes one. Judged by another HTML5 parser (Debian's
// python3-html5lib, run as the browser runs, with scripts) over generated
// skins and hostile values.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>
#include <random>

#include "skins/SkinFixture.h"

namespace {

// Reads a JSON list of [marked skin, written page] and prints for each the
// names of the written page's tree (and its srcdoc pages') that the marked
// skin's tree does not hold, leaving out the skin's names that hold a mark.
const char* const kNamesOracle = R"PY(
import json, re, sys
import html5lib

NS = {"http://www.w3.org/1999/xhtml": "html", "http://www.w3.org/2000/svg": "svg",
      "http://www.w3.org/1998/Math/MathML": "math", "http://www.w3.org/1999/xlink": "xlink",
      "http://www.w3.org/XML/1998/namespace": "xml", "http://www.w3.org/2000/xmlns/": "xmlns"}
MARK = re.compile(r"kqmark[0-9]+x")

def name(key):
    if key.startswith("{"):
        ns, local = key[1:].split("}", 1)
        return NS.get(ns, ns) + ":" + local
    return key

def names(text, depth=0):
    out = set()
    doc = html5lib.parse(text, treebuilder="etree", namespaceHTMLElements=True, scripting=True)
    for el in doc.iter():
        if not isinstance(el.tag, str) or el.tag == "<!DOCTYPE>":
            continue
        out.add("<" + name(el.tag))
        for key, value in el.attrib.items():
            out.add("@" + name(key))
            if key == "srcdoc" and depth < 3:
                out |= {"srcdoc " + n for n in names(value, depth + 1)}
    return out

out = []
for marked, written in json.load(open(sys.argv[1], encoding="utf-8")):
    judged = {n for n in names(marked) if not MARK.search(n)}
    out.append(sorted(names(written) - judged))
print(json.dumps(out))
)PY";

// Pieces of skins with a value's tag ("@") inside a name, and places around
// them where a name is easy to join.
const char* const kNamePieces[] = {
    "<img src=\"nothere.png\" o@nerror=\"@\">",
    "<iframe sr@cdoc=\"@\"></iframe>",
    "<scr@ipt>@</scr@ipt>",
    "<svg><scr@ipt>@</scr@ipt><a xlink:hr@ef=\"@\"><text>t</text></a></svg>",
    "<svg><script>s = 1; <scr@ipt>@</scr@ipt></script><style><sty@le>@</sty@le></style></svg>",
    "<math><mi@>@</mi@><mtext o@nclick=\"@\">m</mtext></math>",
    "<iframe srcdoc=\"<img src=x o@nerror='@'><scr@ipt>@</scr@ipt><svg><scr@ipt>@</scr@ipt></svg>\"></iframe>",
    "<div @>@</div><div @=@ title=@></div><@>@</@>",
    "<b o@n@click=\"@\">b</b><a href=\"#\" @onclick=\"@\" on@click=\"@\">a</a>",
    "<table><t@d>@</t@d><tr><td>@</td></tr></table>",
    "<select><opt@ion>@</opt@ion></select>",
    "<template><scr@ipt>@</scr@ipt><p o@nclick=@>@</p></template>",
    "<p@ title=@>@</p@><svg><set attributeName=\"href\" to=\"#x\" o@nbegin=\"@\"/></svg>",
    "<textarea>@</textarea><title>@</title><xmp><scr@ipt>@</xmp><noscript><img src=x o@nerror=@></noscript>",
    "<div><math></p><svg><script>@</script></svg></math><svg></br><foreignObject></p><svg></br><g>@</g></svg>",
};
const char* const kNameGlue[] = {"", "<p>", "</p>", "<svg>", "</svg>", "<math>", "<table>", "<td>", "<b>", "<i>",
                                 "<select>", "</select>", "<template>", "</template>", "<foreignObject>", "<ul><li>"};

// The hostile values: a name's missing letters, and markup.
const char* const kNameValues[] = {"ipt", "click", "cdoc", "<script>P(1)</script>", "x onerror=P(2) y",
                                   "\"><img src=x onerror=P(3)>", "error", "'><svg onload=P(4)>", "r"};

QStringList generatedNameSkins(int count, unsigned seed) {
  std::mt19937 rng(seed);
  QStringList skins;
  const int pieces = int(std::size(kNamePieces));
  for (int k = 0; k < count; ++k) {
    QString body;
    for (int i = 0; i < 1 + int(rng() % 3); ++i)
      body += QString::fromUtf8(kNameGlue[rng() % std::size(kNameGlue)]) +
              QString::fromUtf8(kNamePieces[k < pieces && i == 0 ? k : int(rng() % unsigned(pieces))]) +
              QString::fromUtf8(kNameGlue[rng() % std::size(kNameGlue)]);
    // The value's tags take the three titles in turn.
    QString skin = "<html><body>";
    const char* const tags[] = {"<DP NAME=\"TITLE\"/>", "<DP NAME=\"ORIGINAL_TITLE\"/>", "<DP NAME=\"SORTTITLE\"/>"};
    int n = 0;
    for (const QChar ch : body) skin += ch == u'@' ? QString::fromUtf8(tags[n++ % 3]) : QString(ch);
    skins << skin + "</body></html>";
  }
  return skins;
}

// The skin with each tag as a mark of the shape the program's marks have.
QString markedNameSkin(const QString& skin) {
  const auto places = SkinPlacesOfPage(skin);
  QString out;
  qsizetype last = 0;
  for (size_t k = 0; k < places->tags.size(); ++k) {
    out += skin.mid(last, places->tags[k].first - last) + QString("kqmark%1x").arg(k);
    last = places->tags[k].first + places->tags[k].second;
  }
  return out + skin.mid(last);
}

}  // namespace

TEST(SkinPageNames, TheWrittenPageHoldsOnlyTheNamesOfTheSkinsTree) {
  SkinCollection c;
  const QStringList skins = generatedNameSkins(120, 138u);
  const int valueCount = int(std::size(kNameValues));
  QJsonArray pairs;
  QStringList shown;
  for (qsizetype s = 0; s < skins.size(); ++s) {
    // Each skin with three of the values, in turn.
    c.exec("UPDATE Profiles SET Title = ?, OriginalTitle = ?, SortTitle = ? WHERE ProfileID = 'Key_1'",
           {QString::fromUtf8(kNameValues[s % valueCount]), QString::fromUtf8(kNameValues[(s + 1) % valueCount]),
            QString::fromUtf8(kNameValues[(s + 4) % valueCount])});
    const QString written = c.renderExact(skins[s]);
    pairs.append(QJsonArray{markedNameSkin(skins[s]), written});
    shown << skins[s] + "\n" + written;
  }
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(QJsonDocument(pairs).toJson(QJsonDocument::Compact));
  file.flush();
  QProcess python;
  python.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {"-c", kNamesOracle, file.fileName()});
  ASSERT_TRUE(python.waitForFinished(120000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QJsonArray extra = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
  ASSERT_EQ(extra.size(), pairs.size());
  QStringList failures;
  for (qsizetype k = 0; k < extra.size(); ++k)
    if (!extra[k].toArray().isEmpty())
      failures << QJsonDocument(extra[k].toArray()).toJson(QJsonDocument::Compact) + "\n" + shown[k];
  EXPECT_TRUE(failures.isEmpty()) << failures.size() << " pages with names the skin's tree has not\n"
                                  << failures.mid(0, 5).join("\n\n").toStdString();
}
