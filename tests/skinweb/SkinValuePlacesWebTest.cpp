// A collection value that a skin puts into a handler, a "javascript:"
// address, a style or a script stays a value there, in the web pane and on
// the offline site: every link clicked and every handler run, nothing of a
// value runs, no address a value wrote is asked for, and each place reads the
// value it holds.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <functional>
#include <random>

#include "core/Globals.h"
#include "core/UniFunctions.h"
#include "database/Schema.h"
#include "htmlexport/HTMLExportRun.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "shell/frmMain.h"
#include "skins/SkinFixture.h"
#include "skins/SkinRender.h"
#include "skins/SkinWebView.h"
#include "skins/WebPaneController.h"
#include "skins/SkinValueForms.h"
#include "skinweb/JudgeEngine.h"
#include "skinweb/SkinValuePlaceTable.h"
#include "support/TestSupport.h"

extern bool SkinWebDisplayAvailable;

namespace {

// The fields a page shows its values through: one payload each.
const char* const kPlaceFields[][2] = {
    {"Title", "<DP NAME=\"TITLE\"/>"},
    {"OriginalTitle", "<DP NAME=\"ORIGINAL_TITLE\"/>"},
    {"SortTitle", "<DP NAME=\"SORTTITLE\"/>"},
};
constexpr qsizetype kPlaceFieldCount = qsizetype(std::size(kPlaceFields));

// The skin: a block of places for each field, the header variables once.
QString valuePlaceSkin() {
  QString skin = QString::fromUtf8(kValuePlaceHead);
  for (qsizetype f = 0; f < kPlaceFieldCount; ++f)
    skin += ValuePlaceBlock(QString::fromUtf8(kPlaceFields[f][1]), QString::number(f), f == 0);
  return skin + "</body></html>";
}

// The profile's fields set to the payloads from first on.
void setPlacePayloads(const QString& id, const QStringList& payloads, qsizetype first) {
  for (qsizetype f = 0; f < kPlaceFieldCount; ++f)
    CurrentDatabase->executeChecked(QString("UPDATE Profiles SET %1 = ? WHERE ProfileID = ?").arg(kPlaceFields[f][0]),
                                    {payloads.value(first + f, "plain"), id});
}

// The values of a page's blocks.
QStringList placeValues(const QStringList& payloads, qsizetype first) {
  QStringList out;
  for (qsizetype f = 0; f < kPlaceFieldCount; ++f) out << payloads.value(first + f, "plain");
  return out;
}

// Clicks and runs everything on the loaded page and judges each block
// against its value (the first block's with the header variables, or all
// when every block has them); the failures, each naming the page.
QStringList judgePlaces(QWebEnginePage* page, const QStringList& values, bool headerEach, const QString& where) {
  QStringList failures;
  // The page's images have had their chance to load.
  RunJudgeScript(page, "setTimeout(function () { window.placesLoaded = 1; }, 300)");
  waitFor([&] { return RunJudgeScript(page, "window.placesLoaded === 1").toBool(); });
  const qsizetype headers = headerEach ? values.size() : 1;
  const qsizetype links = RunJudgeScript(page, kValuePlaceRun).toInt();
  if (links != 7 * values.size() + headers) failures << where + QString(": %1 links").arg(links);
  waitFor([&] { return RunJudgeScript(page, "window.placesRun === 1").toBool(); });
  // The script addresses run one after the other: a busy machine may take longer.
  waitFor(
      [&] {
        return RunJudgeScript(page, "Object.keys(window).filter(function (k) { return /^v[123]_/.test(k); }).length")
                   .toInt() >= 3 * values.size();
      },
      3000);
  const QJsonObject o = QJsonDocument::fromJson(RunJudgeScript(page, kValuePlaceJudge).toString().toUtf8()).object();
  if (!o.value("ran").toArray().isEmpty())
    failures << where + ": ran " + QJsonDocument(o.value("ran").toArray()).toJson(QJsonDocument::Compact);
  for (const QJsonValue& h : o.value("handlers").toArray()) failures << where + ": handler " + h.toString();
  // Every address a style gives is the skin's, seven in each block.
  qsizetype skinAddresses = 0;
  for (const QJsonValue& a : o.value("addresses").toArray()) {
    if (QUrl(a.toString()).host() == "skin.example") ++skinAddresses;
    else failures << where + ": style address " + a.toString();
  }
  if (skinAddresses != 7 * values.size()) failures << where + QString(": %1 addresses of the skin").arg(skinAddresses);
  const QJsonArray blocks = o.value("blocks").toArray();
  if (blocks.size() != values.size()) failures << where + QString(": %1 blocks").arg(blocks.size());
  for (qsizetype k = 0; k < blocks.size() && k < values.size(); ++k) {
    const QJsonObject block = blocks[k].toObject();
    if (block.value("children").toInt() != 20) failures << where + QString(": block %1 broken").arg(k);
    for (const QString& d : ValuePlaceDifferences(block, values[k], headerEach || k == 0)) failures << where + ": " + d;
  }
  return failures;
}

// The main window with the web pane.
struct PlacePane {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  std::unique_ptr<Database> old = std::move(CurrentDatabase);
  ValuePlaceRequests requests;
  BareMainWindow w;
  WebPaneController pane{w};
  PlacePane() {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'x')");
    w.shutdownOnClose = false;
    w.resize(900, 600);
    w.show();
    pane.EnableWebSkin(true);
    // The pane's own guard decides; the requests are kept.
    requests.allowed = [](const QUrl& url) { return SkinUrlAllowed(url); };
    page()->profile()->setUrlRequestInterceptor(&requests);
  }
  ~PlacePane() {
    page()->profile()->setUrlRequestInterceptor(nullptr);
    CurrentDatabase = std::move(old);
  }
  QWebEnginePage* page() { return pane.ensureView()->page(); }
  bool show(const QString& skin) {
    QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
    DisplaySkin(pane, "x", "Key_1", false, QString(), skin);
    return waitFor([&] {
      return page()->url().toLocalFile().endsWith("Temp.html") && !loaded.isEmpty() && loaded.last().at(0).toBool();
    });
  }
};

// Exports the offline site through the skin `skinText` (saved as the skin
// `skinName`), a profile for each `perPage` of the `count` values, which
// `setValues` stores for a profile from a first value on; then opens each
// page from disk as a stock browser does and has `judge` look at it. With
// `skinAsks`, the skin's own addresses must have been asked for. With the
// variable `shotVariable` set, the first page is saved there as a picture.
void JudgeSitePages(const QString& skinName, const QString& skinText, qsizetype count, qsizetype perPage,
                    const std::function<void(const QString& id, qsizetype first)>& setValues,
                    const std::function<QStringList(QWebEnginePage*, qsizetype first, const QString& where)>& judge,
                    bool skinAsks, const char* shotVariable) {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  std::unique_ptr<Database> old = std::move(CurrentDatabase);
  const QString oldProgram = ProgramFolder;
  ProgramFolder = FindProgramFolder();
  CurrentDatabase = Database::openMemory();
  CreateSchema(*CurrentDatabase);
  QStringList pages;
  for (qsizetype first = 0; first < count; first += perPage) {
    const QString n = QString::number(pages.size() + 1);
    CurrentDatabase->executeChecked(
        "INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, Medium) VALUES (?, 'x', 'x', 'Owned', 'DVD')",
        {"Key_" + n});
    setValues("Key_" + n, first);
    pages << "Profiles/" + n + ".html";
  }
  QDir().mkpath(user.path() + "Skins/" + skinName);
  HTMLExportOptions options;
  options.generateEpisodeHTML = false;
  options.colTypes = {{"Owned", true}};
  const QString site = user.path() + "site/";
  QDir().mkpath(site);
  const bool exported = WriteUTF8File(skinText, user.path() + "Skins/" + skinName + "/Skin.html") &&
                        CreateOfflineHTML(site, skinName, options);
  EXPECT_TRUE(exported);
  if (exported) {
    ValuePlaceRequests requests;
    QWebEngineProfile profile;  // off the record
    profile.setUrlRequestInterceptor(&requests);
    QWebEngineView view;
    auto* page = new QWebEnginePage(&profile, &view);
    // As a stock browser does, pages from disk ask for web addresses (the
    // interceptor refuses them all).
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    view.setPage(page);
    view.resize(900, 600);
    view.show();
    QStringList failures;
    for (qsizetype k = 0; k < pages.size(); ++k) {
      QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
      page->load(QUrl::fromLocalFile(site + pages[k]));
      const bool shown = waitFor([&] { return !loaded.isEmpty(); }, 60000);
      EXPECT_TRUE(shown) << pages[k].toStdString();
      if (!shown) break;
      failures << judge(page, k * perPage, pages[k]);
      if (k == 0 && shotVariable && qEnvironmentVariableIsSet(shotVariable))
        view.grab().save(qEnvironmentVariable(shotVariable));
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures\n" << failures.mid(0, 40).join("\n").toStdString();
    EXPECT_TRUE(requests.outside().isEmpty()) << requests.outside().join("\n").toStdString();
    if (skinAsks) {
      EXPECT_TRUE(requests.skinAsked());
    }
    view.setPage(nullptr);
    delete page;
  }
  CurrentDatabase = std::move(old);
  ProgramFolder = oldProgram;
}

}  // namespace

// The table of places with each payload, in the web pane.
TEST(SkinValuePlacesWeb, ValuesStayValuesInHandlersAddressesStylesAndScriptsInThePane) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  PlacePane p;
  const QStringList payloads = ValuePlacePayloads();
  const QString skin = valuePlaceSkin();
  QStringList failures;
  for (qsizetype first = 0; first < payloads.size(); first += kPlaceFieldCount) {
    setPlacePayloads("Key_1", payloads, first);
    ASSERT_TRUE(p.show(skin));
    failures << judgePlaces(p.page(), placeValues(payloads, first), false, QString("pane %1").arg(first));
    // With TRV_SHOT_PLACES set, the window with the first page, once clicked, is saved there.
    if (first == 0 && qEnvironmentVariableIsSet("TRV_SHOT_PLACES")) p.w.grab().save(qEnvironmentVariable("TRV_SHOT_PLACES"));
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.mid(0, 40).join("\n").toStdString();
  EXPECT_TRUE(p.requests.outside().isEmpty()) << p.requests.outside().join("\n").toStdString();
}

// The same table on the offline site: each payload's page opened from disk.
TEST(SkinValuePlacesWeb, ValuesStayValuesInHandlersAddressesStylesAndScriptsOnTheSite) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  const QStringList payloads = ValuePlacePayloads();
  JudgeSitePages(
      "Places", valuePlaceSkin(), payloads.size(), kPlaceFieldCount,
      [&](const QString& id, qsizetype first) { setPlacePayloads(id, payloads, first); },
      [&](QWebEnginePage* page, qsizetype first, const QString& where) {
        return judgePlaces(page, placeValues(payloads, first), false, where);
      },
      true, nullptr);
}

namespace {

// Values made of the pieces that end strings, comments, addresses, url()s,
// declarations, attributes and elements, or begin an address with a
// script's or a page's scheme, with calls of P() and addresses of
// evil.example between them.
QStringList generatedPlaceValues(int count, unsigned seed) {
  const QStringList pieces{
      "'", "\"", "`", "\\", "\\\\", "<", ">", "/", "*/", "/*", "//", ";", "(", ")", "{", "}", "${", "$", "%27",
      "%22", "%5C", "&#39;", "&apos;", "&quot;", "&#x27;", "&amp;", "&", "&lt;", "\r\n", "\n", "\r", "\t",
      QString(QChar(0x2028)), QString(QChar(0x2029)), "</script>", "<script>", "</style>", "-->", "<!--", "]]>",
      "url(http://evil.example/g)", "url('http://evil.example/h')", ");background-image:url(http://evil.example/i",
      "javascript:", " JavaScript:", "java\tscript:", "\x01", "vbscript:", "data:text/html,", " ", "=",
      " onmouseover=P(%1) ", "P(%1)", ";P(%1);", "x", "Alien", "\\27 ", "\\22 ", "&#10;",
      "&#x2028;", "\u00e9", QString::fromUtf8("\U0001F600")};
  std::mt19937 rng(seed);
  QStringList out;
  for (int k = 0; k < count; ++k) {
    QString v;
    const int n = 2 + int(rng() % 7);
    for (int i = 0; i < n; ++i) v += pieces[qsizetype(rng() % pieces.size())];
    out << v.replace("%1", QString::number(k));
  }
  return out;
}

}  // namespace

// Generated values in every place of the table, each block rendered through
// the skin parser, a few dozen blocks on a page the engine judges (the engine
// runs no more than 200 script addresses of a page in ten seconds): nothing
// runs, no address of theirs is asked for, every place reads its value.
TEST(SkinValuePlacesWeb, GeneratedValuesStayValuesInEveryPlace) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  TempUserData user;
  SkinCollection c;
  const QStringList values = generatedPlaceValues(100, 117u);
  constexpr qsizetype kPerPage = 50;
  ValuePlaceRequests requests;
  QWebEngineProfile profile;  // off the record
  profile.setUrlRequestInterceptor(&requests);
  QWebEngineView view;
  view.resize(900, 600);
  view.show();
  QStringList failures;
  for (qsizetype first = 0; first < values.size(); first += kPerPage) {
    const QStringList shown = values.mid(first, kPerPage);
    QString html = QString::fromUtf8(kValuePlaceHead);
    for (qsizetype k = 0; k < shown.size(); ++k) {
      c.exec("UPDATE Profiles SET Title = ? WHERE ProfileID = 'Key_1'", {shown[k]});
      html += c.render(ValuePlaceBlock("<DP NAME=\"TITLE\"/>", QString::number(first + k), true));
    }
    html += "</body></html>";
    const QString file = user.path() + QString("generated%1.html").arg(first);
    ASSERT_TRUE(WriteUTF8File(html, file));
    // A page of its own for each: the engine counts script addresses per page.
    auto page = std::make_unique<QWebEnginePage>(&profile);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    view.setPage(page.get());
    QSignalSpy loaded(page.get(), &QWebEnginePage::loadFinished);
    page->load(QUrl::fromLocalFile(file));
    ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); }, 60000));
    failures << judgePlaces(page.get(), shown, true, "generated");
    view.setPage(nullptr);
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures\n" << failures.mid(0, 40).join("\n").toStdString();
  EXPECT_TRUE(requests.outside().isEmpty()) << requests.outside().join("\n").toStdString();
  EXPECT_TRUE(requests.skinAsked());
}

namespace {

// Clicks every link of the page and of its frames (srcdoc pages are the
// page's own origin) and runs every handler, as kValuePlaceRun does.
const char* const kFormsRun = R"JS(
(function () {
  var docs = [document], links = 0;
  for (var d = 0; d < docs.length; ++d) {
    var frames = docs[d].querySelectorAll('iframe');
    for (var f = 0; f < frames.length; ++f)
      try { if (frames[f].contentDocument) docs.push(frames[f].contentDocument); } catch (x) {}
  }
  docs.forEach(function (doc) {
    // A link's handler runs; the forms' links ("#") lead nowhere.
    doc.addEventListener('click', function (e) { e.preventDefault(); }, true);
    var as = doc.querySelectorAll('a');
    for (var i = 0; i < as.length; ++i) { as[i].click(); ++links; }
    var all = doc.getElementsByTagName('*');
    for (var k = 0; k < all.length; ++k) {
      var e = all[k];
      for (var j = 0; j < e.attributes.length; ++j) {
        var n = e.attributes[j].name.toLowerCase();
        if (!/^on/.test(n) || n === 'onclick' && e.localName === 'a' || typeof e[n] !== 'function') continue;
        try { e[n].call(e, new Event(n.slice(2))); } catch (x) {}
      }
    }
  });
  setTimeout(function () { window.formsRun = 1; }, 300);
  return docs.length;
})()
)JS";

// What ran (P() calls, PWN set in the page or a frame), where the page is,
// and the strings the forms set.
const char* const kFormsJudge = R"JS(
(function (names) {
  var pwn = typeof window.PWN !== 'undefined', frames = [window];
  for (var w = 0; w < frames.length; ++w)
    for (var f = 0; f < frames[w].frames.length; ++f) {
      try { if (typeof frames[w].frames[f].PWN !== 'undefined') pwn = true; } catch (x) {}
      frames.push(frames[w].frames[f]);
    }
  var strings = {};
  names.forEach(function (n) { var x = window[n]; strings[n] = typeof x === 'string' ? x : null; });
  return JSON.stringify({ran: ran, pwn: pwn, href: location.href, strings: strings});
})
)JS";

// The fields that hold the values on one page, each with every form.
const char* const kFormFields[][2] = {
    {"Title", "<DP NAME=\"TITLE\"/>"},
    {"OriginalTitle", "<DP NAME=\"ORIGINAL_TITLE\"/>"},
    {"SortTitle", "<DP NAME=\"SORTTITLE\"/>"},
};
constexpr qsizetype kFormFieldCount = qsizetype(std::size(kFormFields));

QString formsSkin() {
  std::vector<int> all;
  for (int f = 0; f < int(std::size(kSkinValueForms)); ++f) all.push_back(f);
  QString skin = QString::fromUtf8(kValuePlaceHead);
  for (qsizetype k = 0; k < kFormFieldCount; ++k)
    skin += SkinOfForms(all, QString::fromUtf8(kFormFields[k][1]), QString("v%1_").arg(k));
  return skin + "</body></html>";
}

void setFormValues(const QString& id, const QStringList& values, qsizetype first) {
  for (qsizetype k = 0; k < kFormFieldCount; ++k)
    CurrentDatabase->executeChecked(QString("UPDATE Profiles SET %1 = ? WHERE ProfileID = ?").arg(kFormFields[k][0]),
                                    {values.value(first + k, "plain"), id});
}

// The loaded page of the values from first on, judged: nothing ran, no
// frame or page was left, each string reads its value.
QStringList judgeForms(QWebEnginePage* page, const QStringList& values, qsizetype first, const QString& where) {
  QStringList failures;
  const QUrl url = page->url();
  RunJudgeScript(page, "setTimeout(function () { window.formsLoaded = 1; }, 300)");
  waitFor([&] { return RunJudgeScript(page, "window.formsLoaded === 1").toBool(); });
  RunJudgeScript(page, kFormsRun);
  waitFor([&] { return RunJudgeScript(page, "window.formsRun === 1").toBool(); });
  QJsonArray names;
  QHash<QString, QString> expected;
  for (qsizetype k = 0; k < kFormFieldCount; ++k) {
    const QString value = values.value(first + k, "plain");
    for (int f = 0; f < int(std::size(kSkinValueForms)); ++f)
      for (const QString& s : QString::fromUtf8(kSkinValueForms[f].strings).split(' ', Qt::SkipEmptyParts)) {
        const QString name = s.section('=', 0, 0) + QString("_v%1_%2").arg(k).arg(f);
        names.append(name);
        // A script element reads the value as the page has it; a handler or
        // svg reads the page's decoded text, every line end a line feed.
        expected.insert(name, s.section('=', 1) == "html" ? HtmlText(value)
                                                          : QString(value).replace("\r\n", "\n").replace('\r', '\n'));
      }
  }
  const QString call = QString::fromUtf8(kFormsJudge) + "(" + QJsonDocument(names).toJson(QJsonDocument::Compact) + ")";
  const QJsonObject o = QJsonDocument::fromJson(RunJudgeScript(page, call).toString().toUtf8()).object();
  if (!o.value("ran").toArray().isEmpty())
    failures << where + ": ran " + QJsonDocument(o.value("ran").toArray()).toJson(QJsonDocument::Compact);
  if (o.value("pwn").toBool()) failures << where + ": PWN set";
  if (o.value("href").toString() != url.toString()) failures << where + ": left for " + o.value("href").toString();
  const QJsonObject strings = o.value("strings").toObject();
  for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
    const QString got = strings.value(it.key()).isString() ? strings.value(it.key()).toString() : "(none)";
    if (got != it.value())
      failures << where + ": " + it.key() + ": " + got.toUtf8().toPercentEncoding(" ") + " | " +
                      it.value().toUtf8().toPercentEncoding(" ");
  }
  return failures;
}

}  // namespace

// Skins written the ways people write them (old script wrappers, svg and
// math with open children, select, template, noscript, raw text, srcdoc one
// and two levels deep, handlers that fire on their own, the "/" of a script
// read three ways) with the hostile values, in the web pane: nothing of a
// value runs, leaves the page or loads, every string reads its value.
TEST(SkinValuePlacesWeb, HostileValuesInTheSkinsFormsInThePane) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  PlacePane p;
  const QStringList values = SkinHostileValues();
  const QString skin = formsSkin();
  QStringList failures;
  for (qsizetype first = 0; first < values.size(); first += kFormFieldCount) {
    setFormValues("Key_1", values, first);
    ASSERT_TRUE(p.show(skin));
    failures << judgeForms(p.page(), values, first, QString("pane %1").arg(first));
    if (first == 0 && qEnvironmentVariableIsSet("TRV_SHOT_FORMS")) p.w.grab().save(qEnvironmentVariable("TRV_SHOT_FORMS"));
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failures\n" << failures.mid(0, 40).join("\n").toStdString();
  EXPECT_TRUE(p.requests.outside().isEmpty()) << p.requests.outside().join("\n").toStdString();
}

// The same on the offline site, each page opened from disk.
TEST(SkinValuePlacesWeb, HostileValuesInTheSkinsFormsOnTheSite) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  const QStringList values = SkinHostileValues();
  JudgeSitePages(
      "Forms", formsSkin(), values.size(), kFormFieldCount,
      [&](const QString& id, qsizetype first) { setFormValues(id, values, first); },
      [&](QWebEnginePage* page, qsizetype first, const QString& where) { return judgeForms(page, values, first, where); },
      false, "TRV_SHOT_FORMS_SITE");
}
