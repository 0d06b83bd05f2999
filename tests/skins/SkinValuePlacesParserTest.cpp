// The reader's place of each value against another HTML5 parser's: html5lib
// (Debian's python3-html5lib, run as the browser runs, with scripts), for
// every form of SkinValueForms.h and for generated skins of them.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>

#include "skins/SkinParser.h"
#include "skins/SkinValueForms.h"
#include "skins/SkinValuePlaces.h"

namespace {

// Reads a JSON list of marked pages and prints, for each, the place of each
// mark "trvmark<n>x" in the parse of the page: "text" ("text ns:parent" in a
// script, style or raw-text element), "attribute
// ns:element name", "srcdoc ns:element name > <the place in the attribute's
// page>", "comment", "tagname", "attributename ns:element", "dropped".
const char* const kOracle = R"PY(
import json, re, sys
import html5lib
from xml.etree import ElementTree

NS = {"http://www.w3.org/1999/xhtml": "html", "http://www.w3.org/2000/svg": "svg",
      "http://www.w3.org/1998/Math/MathML": "math"}
MARK = re.compile(r"trvmark([0-9]+)x")

def split(tag):
    if tag.startswith("{"):
        ns, local = tag[1:].split("}", 1)
        return NS.get(ns, ns), local.lower()
    return "html", tag.lower()

def attr_name(key):
    if key.startswith("{"):
        ns, local = key[1:].split("}", 1)
        if ns == "http://www.w3.org/1999/xlink":
            return "xlink:" + local.lower()
        return local.lower()
    return key.lower()

RAW = {"html:script", "html:style", "svg:script", "svg:style", "html:title", "html:textarea", "html:xmp",
       "html:iframe", "html:noembed", "html:noframes", "html:noscript", "html:plaintext"}

def text_place(parent):
    return "text " + parent if parent in RAW else "text"

def places(text, depth=0):
    found = {}
    def add(s, place):
        for m in MARK.finditer(s or ""):
            found.setdefault(int(m.group(1)), place)
    doc = html5lib.parse(text, treebuilder="etree", namespaceHTMLElements=True, scripting=True)
    root = doc
    def walk(el, parent):
        tag = el.tag
        if tag is ElementTree.Comment:
            add(el.text, "comment")
            add(el.tail, text_place(parent))
            return
        if isinstance(tag, str) and tag == "<!DOCTYPE>":
            add(el.text, "comment")
            add(el.tail, text_place(parent))
            return
        ns, name = split(tag)
        me = ns + ":" + name
        add(name, "tagname")
        for key, value in el.attrib.items():
            an = attr_name(key)
            add(an, "attributename " + me)
            if an == "srcdoc" and MARK.search(value or ""):
                inner = places(value, depth + 1) if depth < 3 else {}
                for m in MARK.finditer(value):
                    k = int(m.group(1))
                    found.setdefault(k, "srcdoc " + me + " " + an + " > " + inner.get(k, "dropped"))
            else:
                add(value, "attribute " + me + " " + an)
        add(el.text, text_place(me))
        for child in el:
            walk(child, me)
        add(el.tail, text_place(parent))
    walk(root, "")
    return found

pages = json.load(open(sys.argv[1], encoding="utf-8"))
out = []
for page, count in pages:
    p = places(page)
    out.append([p.get(k, "dropped") for k in range(count)])
print(json.dumps(out))
)PY";

// The skin with each of its tags as a mark, and the reader's place of each.
struct MarkedSkin {
  QString page;
  QStringList places;
};

MarkedSkin markSkin(const QString& skin) {
  MarkedSkin out;
  const auto layout = SkinPlacesOfPage(skin);
  qsizetype last = 0;
  for (size_t k = 0; k < layout->tags.size(); ++k) {
    out.page += skin.mid(last, layout->tags[k].first - last) + QString("trvmark%1x").arg(k);
    last = layout->tags[k].first + layout->tags[k].second;
    out.places << layout->places[k].describe();
  }
  out.page += skin.mid(last);
  return out;
}

// html5lib's places of the marked pages.
std::vector<QStringList> oraclePlaces(const std::vector<MarkedSkin>& skins) {
  QJsonArray pages;
  for (const MarkedSkin& s : skins) pages.append(QJsonArray{s.page, int(s.places.size())});
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  file.write(QJsonDocument(pages).toJson(QJsonDocument::Compact));
  file.flush();
  QProcess python;
  python.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {"-c", kOracle, file.fileName()});
  EXPECT_TRUE(python.waitForFinished(120000));
  const QByteArray output = python.readAllStandardOutput();
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  std::vector<QStringList> out;
  for (const QJsonValue& page : QJsonDocument::fromJson(output).array()) {
    QStringList places;
    for (const QJsonValue& p : page.toArray()) places << p.toString();
    out.push_back(places);
  }
  return out;
}

}  // namespace

// Each form alone, the forms together, and 300 generated skins: every
// value's place is the one html5lib gives it.
TEST(SkinValuePlacesParser, EveryValuesPlaceIsTheParsersPlace) {
  const QString tag = "<DP NAME=\"TITLE\"/>";
  std::vector<MarkedSkin> skins;
  std::vector<int> all;
  for (int f = 0; f < int(std::size(kSkinValueForms)); ++f) {
    skins.push_back(markSkin("<html><body>" + SkinOfForms({f}, tag, "a") + "</body></html>"));
    all.push_back(f);
  }
  skins.push_back(markSkin(SkinOfForms(all, tag, "b")));
  for (const QString& skin : GeneratedSkins(300, 126u, tag)) skins.push_back(markSkin(skin));
  const std::vector<QStringList> oracle = oraclePlaces(skins);
  ASSERT_EQ(oracle.size(), skins.size());
  QStringList differences;
  for (size_t k = 0; k < skins.size(); ++k) {
    for (qsizetype v = 0; v < skins[k].places.size(); ++v) {
      if (skins[k].places[v] == oracle[k].value(v)) continue;
      differences << QString("skin %1, value %2: %3 | %4").arg(k).arg(v).arg(skins[k].places[v], oracle[k].value(v));
      if (differences.size() <= 3) ADD_FAILURE() << differences.back().toStdString() << "\n" << skins[k].page.toStdString();
    }
  }
  EXPECT_TRUE(differences.isEmpty()) << differences.size() << " differences\n" << differences.join("\n").toStdString();
}
