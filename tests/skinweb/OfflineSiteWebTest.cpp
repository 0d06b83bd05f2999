// The exported offline site in a real web engine, opened from disk with
// scripts barred from reading files, as stock browsers do: tabs, sorting,
// profile pages, person cross-links and the small-screen list, without a
// single script error.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineFindTextResult>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "core/Globals.h"
#include "core/UniFunctions.h"
#include "database/Schema.h"
#include "htmlexport/HTMLExportRun.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "skinweb/SkinLinkCovers.h"
#include "support/TestSupport.h"

#include <functional>
#include <memory>
#include <optional>

// Exports a small made-up collection as an offline site and drives its pages in a real web engine.
// Each test builds a Site, which puts its own in-memory database and program folder in the
// globals, writes a skin, lets the test adjust both, exports, and sets up a view with console and
// request recorders. The test then opens a page, acts on it by script, mouse or key, and reads the
// document back. Loads, scripts and searches answer asynchronously, so the helpers run the event
// loop until the answer or a timeout comes. The recorders gather over the whole life of a Site, so
// one check at the end covers the pages visited before it.
extern bool SkinWebDisplayAvailable;

namespace {

// A page that keeps every script error and warning of the console.
struct ConsolePage : QWebEnginePage {
  // One entry for each message, as source:line: message, so that a failed check can print where
  // the script went wrong.
  QStringList errors;
  using QWebEnginePage::QWebEnginePage;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override {
    if (level != InfoMessageLevel) errors << QString("%1:%2: %3").arg(source).arg(line).arg(message);
  }
};

// What a stock browser allows a page opened from disk: files as documents,
// pictures, styles and scripts, but no file read by a script, and here
// nothing from anywhere else. Every refused request is kept.
struct StockBrowserRules : QWebEngineUrlRequestInterceptor {
  QStringList refused;
  // Returning without touching info lets the request go on. A script's read of a file is refused
  // by its type although the scheme is file; a picture from http is refused by its scheme.
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const bool scriptRead = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeXhr;
    const QString scheme = info.requestUrl().scheme();
    if (!scriptRead && (scheme == "file" || scheme == "data" || scheme == "about")) return;
    refused << info.requestUrl().toString();
    info.block(true);
  }
};

// The order of the members matters, as they are destroyed in reverse: the view goes first and
// takes the page with it, then the profile, then the rules the profile points to. The temporary
// user folder is built first and goes last.
struct Site {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  // Moving the database out leaves the global empty until the constructor opens its own; the
  // destructor moves this one back.
  std::unique_ptr<Database> old = std::move(CurrentDatabase);
  QString oldProgram = ProgramFolder;
  StockBrowserRules rules;
  QWebEngineProfile profile;  // off the record
  QWebEngineView view;
  // Owned by the view, its parent. The web engine wants a page gone before its profile, which
  // holds because the view is declared after the profile.
  ConsolePage* page = new ConsolePage(&profile, &view);

  // adjust may change the collection, the skin and the options before the export.
  explicit Site(const std::function<void(HTMLExportOptions&)>& adjust = {}) {
    ProgramFolder = FindProgramFolder();
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    // The title serves as sort title too. colNo is a QVariant so that an empty one is stored as
    // null, a profile without a number.
    auto addProfile = [](const char* id, const char* title, const char* type, const QVariant& colNo) {
      CurrentDatabase->executeChecked(
          "INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, Medium, ColNo) VALUES (?, ?, ?, ?, 'DVD', ?)",
          {id, title, title, type, colNo});
    };
    // The values are picked to tell sort orders apart: 9 and 10 come out the other way round when
    // compared as text, "alpha" in lower case would come last in a case-sensitive order, and
    // Charlie has no number at all.
    addProfile("Key_1", "Bravo", "Owned", 10);
    addProfile("Key_2", "alpha", "Owned", 9);
    addProfile("Key_3", "Charlie", "Owned", {});
    addProfile("Key_4", "Delta", "Ordered", 1);
    addProfile("Key_5", "Box", "Owned", 2);
    addProfile("Key_6", "Box Child", "Owned", {});
    // Box Child becomes part of Box, so the tests expect no row of its own for it in the owned
    // table, only an entry that folds out.
    CurrentDatabase->executeChecked("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('Key_5', 'Key_6')");
    int position = 0;
    // Ann Lee is in one owned and one ordered title, so that her list has to reach across the
    // groups: Bravo and Delta.
    for (const char* id : {"Key_1", "Key_4"})
      CurrentDatabase->executeChecked(
          "INSERT INTO CastCrew (Name, Role, ProfileID, Position, IsCast, BirthYear) VALUES ('Ann Lee', '', ?, ?, 1, 0)",
          {id, ++position});
    QDir().mkpath(user.path() + "Skins/Web");
    QDir().mkpath(user.path() + "site");
    // The person link sits in the page's top left corner, where a click finds it.
    WriteUTF8File("<html><head><title><DP NAME=\"TITLE\"/></title></head>\r\n"
                  "<body style='margin: 0'><div id='cast' style='position: absolute; left: 0; top: 0; "
                  "font-size: 20px'><DP NAME=\"CAST\"/></div><h1 id='t' style='margin-top: 60px'><DP NAME=\"TITLE\"/>"
                  "</h1></body></html>",
                  user.path() + "Skins/Web/Skin.html");
    // These are the defaults of the tests; those about episodes switch the episode pages on in
    // adjust.
    HTMLExportOptions options;
    options.generateEpisodeHTML = false;
    options.generateCrosslinks = true;
    options.coverSource = HTMLExportOptions::LinkLocalFiles;
    options.colTypes = {{"Owned", true}, {"Ordered", true}};
    // Runs when the collection, the skin and the options are complete, so a test can overwrite any
    // of them, and before the export, since later changes would not reach the written files.
    if (adjust) adjust(options);
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor. After a failure the test goes on.
    EXPECT_TRUE(CreateOfflineHTML(folder(), "Web", options));

    // Set before the first load, so that the requests of the first page are judged too.
    profile.setUrlRequestInterceptor(&rules);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    view.setPage(page);
    // The fixed size makes the click points of the tests predictable: 34 percent of the width plus
    // 20 is x = 360.
    view.resize(1000, 700);
    view.show();
  }
  // Also runs when an ASSERT leaves a test early, so the next test finds the globals as they were.
  // Moving the old database back destroys the in-memory one while the other members still exist.
  ~Site() {
    CurrentDatabase = std::move(old);
    ProgramFolder = oldProgram;
  }
  // Ends in a slash, as file names are appended to it directly.
  QString folder() const { return user.path() + "site/"; }
  // Loads a file of the site and waits until the page has arrived at landsOn, which differs from
  // file where a page leads on: index.html ends at list.html. The spy exists before the load
  // starts, so no signal is missed, and its last entry is the one judged, because a page that
  // leads on can finish more than one load. False on timeout or a failed load.
  bool open(const QString& file, const QString& landsOn) {
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->load(QUrl::fromLocalFile(folder() + file));
    return waitFor([&] {
      return page->url().toLocalFile().endsWith(landsOn) && !loaded.isEmpty() && loaded.last().at(0).toBool();
    });
  }
  // Runs the script in the top document only, not in its frames, and waits for the value. A script
  // without a usable value gives an invalid QVariant, which reads as false or as an empty string.
  QVariant run(const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
      result = v;
      done = true;
    });
    waitFor([&] { return done; });
    return result;
  }
  // Whether the page shows the text in one of its frames (frames opened from
  // disk keep their documents to themselves, so the engine's search looks).
  bool shows(const QString& text) {
    // Shared with the callback, which may come after the wait has given up and this method has
    // returned. The optional tells "no answer yet" from "not found".
    auto found = std::make_shared<std::optional<bool>>();
    page->findText(text, {}, [found](const QWebEngineFindTextResult& r) { *found = r.numberOfMatches() > 0; });
    waitFor([&] { return found->has_value(); });
    // An empty search clears the highlight, which would otherwise stay in the page and its
    // pictures.
    page->findText(QString());
    return found->value_or(false);
  }
  // Titles of the group table in their shown order.
  QString titles(const QString& table) {
    // Takes the rows as they stand in the document, and of each first cell only the first link, so
    // a row gives one name: "alpha|Box|Bravo|Charlie".
    return run("Array.prototype.map.call(document.getElementById('" + table +
               "').tBodies[0].rows, function (r) { return r.cells[0].querySelector('a').textContent; }).join('|')")
        .toString();
  }
  // With TRV_SITE_SHOTS set to a folder, the view as a picture there.
  void shot(const QString& name) {
    const QString folder = qEnvironmentVariable("TRV_SITE_SHOTS");
    if (folder.isEmpty()) return;
    // Gives the engine time to paint what the scripts have just changed.
    QTest::qWait(300);
    view.grab().save(folder + "/" + name + ".png");
  }
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper. It comes before the Site, which needs a display for its view.
#define NEED_DISPLAY() \
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display"

}  // namespace

TEST(OfflineSiteWeb, TheListSwitchesTabsSortsAndOpensProfilesAndPeople) {
  NEED_DISPLAY();
  Site s;
  ASSERT_TRUE(s.open("index.html", "list.html"));
  // A finished load does not prove that the list's script has set up its table. typeof keeps the
  // question from raising a script error while owned does not exist yet.
  ASSERT_TRUE(waitFor([&] { return s.run("typeof owned === 'object' && owned.sortColumn === 0").toBool(); }));
  // The first tab is shown, sorted by title.
  EXPECT_EQ_SOON(s.run("document.getElementById('ownedlist').style.display").toString(), "");
  EXPECT_EQ_SOON(s.run("document.getElementById('orderedlist').style.display").toString(), "none");
  // Upper and lower case count the same, otherwise alpha would come last.
  EXPECT_EQ_SOON(s.titles("ownedlist"), "alpha|Box|Bravo|Charlie");
  s.shot("list");

  // The entries of the menu follow the groups: 0 is Owned, 1 is Ordered.
  s.run("document.querySelectorAll('#collectiontypemenu li')[1].click()");
  EXPECT_EQ_SOON(s.run("document.getElementById('ownedlist').style.display").toString(), "none");
  EXPECT_EQ_SOON(s.run("document.getElementById('orderedlist').style.display").toString(), "");
  s.run("document.querySelectorAll('#collectiontypemenu li')[0].click()");
  EXPECT_EQ_SOON(s.run("document.getElementById('ownedlist').style.display").toString(), "");

  // A click on a column head sorts by it; a second click turns the order round.
  auto head = [&](int column) {
    s.run(QString("document.getElementById('ownedlist').tHead.rows[0].cells[%1].click()").arg(column));
  };
  // The list already opened sorted by title, so a single click on that head turns the order round.
  head(0);
  EXPECT_EQ_SOON(s.titles("ownedlist"), "Charlie|Bravo|Box|alpha");
  head(1);
  // Ascending by value: none, 2, 9, 10. Compared as text, 10 would come before 2 and 9.
  EXPECT_EQ_SOON(s.titles("ownedlist"), "Charlie|Box|alpha|Bravo");  // no number first
  // The picture in the title head goes blank once another column is the sorted one.
  EXPECT_EQ_SOON(s.run("document.getElementById('ownedlist').getElementsByTagName('img')[0].getAttribute('src')"),
                 "Images/blank.png");
  head(1);
  EXPECT_EQ_SOON(s.titles("ownedlist"), "Bravo|alpha|Box|Charlie");
  // The group script sorts every table again the way it is sorted.
  s.run("TRV_resortLists()");
  // The order must stay descending: sorting again is not a second click and must not turn it
  // round.
  EXPECT_EQ_SOON(s.titles("ownedlist"), "Bravo|alpha|Box|Charlie");
  // A box set folds its children out.
  s.run("document.querySelector('td.boxset').click()");
  EXPECT_EQ_SOON(s.run("getComputedStyle(document.querySelector('td.boxset ul')).display").toString(), "block");

  // A title opens its page beside the list; a click on a person there lists
  // the person's titles in the list.
  s.run("document.querySelector('#ownedlist a[href=\"./Profiles/1.html\"]').click()");
  ASSERT_TRUE(waitFor([&] { return s.shows("Ann Lee"); })) << "the profile page beside the list";
  s.shot("profile");
  // In the view of 1000 by 700 this is the point (360, 43). It has to fall on the person link,
  // which the skin puts in the top left corner of the page in the frame.
  const QPoint person(int(s.view.width() * 0.34) + 20, 31 + 12);
  // The engine takes mouse and keys through an inner widget, the view's focus proxy; events sent
  // to the view itself would not reach the page.
  ASSERT_TRUE(s.view.focusProxy());
  QTest::mouseClick(s.view.focusProxy(), Qt::LeftButton, {}, person);
  // run sees only the top document, so a panel found here shows that the click inside the frame
  // was passed on to the list.
  ASSERT_TRUE(waitFor([&] { return s.run("!!document.getElementById('crosslinkpanel')").toBool(); }))
      << s.page->errors.join("\n").toStdString();
  EXPECT_EQ_SOON(s.run("Array.prototype.map.call(document.querySelectorAll('#crosslinkpanel li a'), "
                       "function (a) { return a.textContent + '>' + a.getAttribute('href'); }).join('|')")
                     .toString(),
                 "Bravo>./Profiles/1.html|Delta>./Profiles/4.html");
  EXPECT_EQ_SOON(s.run("document.querySelector('.crosslinkname').textContent").toString(), "Ann Lee");
  s.shot("person");
  EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
  EXPECT_TRUE(s.rules.refused.isEmpty()) << s.rules.refused.join("\n").toStdString();
}

// Without a list around it, the profile page has to build the panel in its own document.
TEST(OfflineSiteWeb, AProfilePageOpenedAloneListsAPersonsTitlesItself) {
  NEED_DISPLAY();
  Site s;
  ASSERT_TRUE(s.open("Profiles/4.html", "Profiles/4.html"));
  EXPECT_EQ_SOON(s.run("document.getElementById('t').textContent").toString(), "Delta");
  s.run("document.querySelector('#cast a').click()");
  ASSERT_TRUE(waitFor([&] { return s.run("!!document.getElementById('crosslinkpanel')").toBool(); }));
  // The links climb one folder first, because this page lies in Profiles; in the list the same
  // links start with "./".
  EXPECT_EQ_SOON(s.run("Array.prototype.map.call(document.querySelectorAll('#crosslinkpanel li a'), "
                       "function (a) { return a.textContent + '>' + a.getAttribute('href'); }).join('|')")
                     .toString(),
                 "Bravo>../Profiles/1.html|Delta>../Profiles/4.html");
  s.run("document.querySelector('#crosslinkpanel li a').click()");
  ASSERT_TRUE(waitFor([&] { return s.page->url().toLocalFile().endsWith("Profiles/1.html"); }));
  // The address can change before the new document is there, so the heading is waited for as well.
  // The && avoids a script error while the element is missing.
  ASSERT_TRUE(waitFor([&] { return s.run("document.getElementById('t') && document.getElementById('t').textContent").toString() == "Bravo"; }));
  EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
  EXPECT_TRUE(s.rules.refused.isEmpty()) << s.rules.refused.join("\n").toStdString();
}

// On the site's pages too, an overview painted outside its place never takes
// the clicks of the skin's links; without the sheet the page starts with, it
// would.
TEST(OfflineSiteWeb, OverviewsLeaveTheSkinsLinksTheirClicks) {
  NEED_DISPLAY();
  Site s([](HTMLExportOptions&) {
    // The first overview goes to Key_1, the second to Key_2 and so on, so the number in the page's
    // name below finds the overview again.
    int key = 0;
    for (const char* overview : kSpillingOverviews)
      CurrentDatabase->executeChecked("UPDATE Profiles SET Overview = ? WHERE ProfileID = ?",
                                      {QString::fromUtf8(overview), QString("Key_%1").arg(++key)});
    WriteUTF8File(kTwoColumnSkin, UserDataFolder + "Skins/Web/Skin.html");
  });
  // The judging script answers with JSON text. An answer that cannot be parsed becomes an empty
  // object.
  const auto judge = [&] { return QJsonDocument::fromJson(s.run(kSkinLinkCoverJudge).toString().toUtf8()).object(); };
  for (int key = 1; key <= int(std::size(kSpillingOverviews)); ++key) {
    const QString page = QString("Profiles/%1.html").arg(key);
    ASSERT_TRUE(s.open(page, page));
    EXPECT_TRUE(waitFor([&] { return s.run("!!document.getElementById('t')").toBool(); }));
    const QJsonObject placed = judge();
    // Checked before the covered links, because an empty answer would have none covered and would
    // pass that check by itself.
    EXPECT_EQ(placed.value("boxes").toInt(), 5) << key;
    EXPECT_TRUE(placed.value("covered").toArray().isEmpty())
        << key << QJsonDocument(placed.value("covered").toArray()).toJson().toStdString();
    // The counter-check: with the page's first style sheet gone, the judge must find covered
    // links, or its clean result above would prove nothing. The next round loads a new page, so
    // the removal does not carry over.
    s.run("document.querySelector('style').remove()");
    EXPECT_FALSE(judge().value("covered").toArray().isEmpty()) << key;
  }
  EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
}

// Follows the list through its nested panels, all in one document, until a title's link leaves it
// for a real page.
TEST(OfflineSiteWeb, TheSmallScreenListWalksDownAndBack) {
  NEED_DISPLAY();
  Site s;
  ASSERT_TRUE(s.open("iphone.html", "iphone.html"));
  // The panel on view is the list directly under body with the class current; its id names it.
  auto shown = [&] { return s.run("document.querySelector('body > ul.current').id").toString(); };
  auto title = [&] { return s.run("document.getElementById('pageTitle').textContent").toString(); };
  EXPECT_EQ_SOON(shown(), "coltypes");
  EXPECT_EQ_SOON(title(), "Collection Type");
  s.run("document.querySelector('a[href=\"#Owned\"]').click()");
  EXPECT_EQ_SOON(shown(), "Owned");
  EXPECT_EQ_SOON(title(), "Owned");
  // Box is Key_5, and its panel goes by the number 5, where its children are listed.
  s.run("document.querySelector('#Owned a[href=\"#5\"]').click()");
  EXPECT_EQ_SOON(shown(), "5");
  // The back button carries the title of the panel it returns to.
  EXPECT_EQ_SOON(s.run("document.querySelector('#backButton').textContent").toString(), "Owned");
  s.shot("iphone");
  s.run("document.getElementById('backButton').click()");
  EXPECT_EQ_SOON(shown(), "Owned");
  s.run("document.getElementById('homeButton').click()");
  EXPECT_EQ_SOON(shown(), "coltypes");
  s.run("document.querySelector('a[href=\"#Owned\"]').click()");
  EXPECT_EQ_SOON(shown(), "Owned");
  s.run("document.querySelector('#Owned a[href=\"./Profiles/3.html\"]').click()");
  ASSERT_TRUE(waitFor([&] { return s.page->url().toLocalFile().endsWith("Profiles/3.html"); }));
  EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
  EXPECT_TRUE(s.rules.refused.isEmpty()) << s.rules.refused.join("\n").toStdString();
}

// Goes from a disc to its episode and back. One skin serves both kinds of page, so the heading t
// tells which one is open: Pilot or Bravo.
TEST(OfflineSiteWeb, AnEpisodePageLeadsBackToItsDisc) {
  NEED_DISPLAY();
  Site s([](HTMLExportOptions& options) {
    CurrentDatabase->executeChecked(
        "INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID) VALUES ('E1', '01', 'Pilot', '1', 'S1')");
    CurrentDatabase->executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', 'E1')");
    WriteUTF8File("<html><head><title><DP NAME=\"TITLE\"/></title></head><body><h1 id='t'><DP NAME=\"TITLE\"/></h1>"
                  "<div id='episodes'><TRV NAME=\"EPISODES\"/></div><div id='parent'><TRV NAME=\"PARENT\"/></div>"
                  "</body></html>",
                  UserDataFolder + "Skins/Web/Skin.html");
    // Overrides the false set by the constructor; skinEpisode then names the skin for the episode
    // pages, here the same one as for the profiles.
    options.generateEpisodeHTML = true;
    options.skinEpisode = "Web";
  });
  ASSERT_TRUE(s.open("Profiles/1.html", "Profiles/1.html"));
  s.run("document.querySelector('#episodes a').click()");
  ASSERT_TRUE(waitFor([&] { return s.page->url().toLocalFile().endsWith("Episodes/E1.html"); }));
  ASSERT_TRUE(waitFor([&] { return s.run("!!document.querySelector('#parent a')").toBool(); }));
  EXPECT_EQ_SOON(s.run("document.getElementById('t').textContent").toString(), "Pilot");
  s.run("document.querySelector('#parent a').click()");
  // The episode page has a heading t as well, so its text is awaited and not just its presence.
  ASSERT_TRUE(waitFor([&] {
    return s.run("document.getElementById('t') && document.getElementById('t').textContent").toString() == "Bravo";
  })) << s.page->url().toString().toStdString();
  EXPECT_TRUE(waitFor([&] { return s.page->url().toLocalFile().endsWith("Profiles/1.html"); }));
  EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
}

TEST(OfflineSiteWeb, TheListShowsTheOrderChosenInTheExportWindow) {
  NEED_DISPLAY();
  Site s([](HTMLExportOptions& options) { options.sortBySortTitle = false; });
  ASSERT_TRUE(s.open("list.html", "list.html"));
  // Column 1 holds the collection numbers; the script must have taken the order from the export
  // and not its own start by title.
  ASSERT_TRUE(waitFor([&] { return s.run("typeof owned === 'object' && owned.sortColumn === 1").toBool(); }));
  // Highest collection number first, those without one last.
  EXPECT_EQ_SOON(s.titles("ownedlist"), "Bravo|alpha|Box|Charlie");
  // The second head's picture; the down arrow stands for descending, here 10, 9, 2, none.
  EXPECT_EQ_SOON(s.run("document.getElementById('ownedlist').getElementsByTagName('img')[1].getAttribute('src')"),
                 "Images/downsimple.png");
  EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
}

// A bare percent sign is not a valid escape in an address, so a script that decodes the link as
// one would throw instead of opening the panel.
TEST(OfflineSiteWeb, AGroupNameWithAPercentSignOpensItsSmallScreenPanel) {
  NEED_DISPLAY();
  Site s([](HTMLExportOptions& options) {
    // The profiles and the chosen groups have to change together, as the group is found by its
    // name.
    CurrentDatabase->executeChecked("UPDATE Profiles SET ColType = 'Top 10%' WHERE ColType = 'Ordered'");
    options.colTypes = {{"Owned", true}, {"Top 10%", true}};
  });
  ASSERT_TRUE(s.open("iphone.html", "iphone.html"));
  // The panel's name drops the space but keeps the percent sign: "Top 10%" becomes Top10%, while
  // the title shows the name in full.
  s.run("document.querySelector('#coltypes a[href=\"#Top10%\"]').click()");
  EXPECT_EQ_SOON(s.run("document.querySelector('body > ul.current').id").toString(), "Top10%");
  EXPECT_EQ_SOON(s.run("document.getElementById('pageTitle').textContent").toString(), "Top 10%");
  EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
}

TEST(OfflineSiteWeb, TabReachesTheTabsTheColumnHeadsAndTheBoxSets) {
  NEED_DISPLAY();
  Site s;
  ASSERT_TRUE(s.open("list.html", "list.html"));
  ASSERT_TRUE(waitFor([&] { return s.run("typeof owned === 'object' && owned.sortColumn === 0").toBool(); }));
  QWidget* keys = s.view.focusProxy();
  ASSERT_TRUE(keys);
  // Without the focus in the engine's widget, Tab would not walk through the page.
  keys->setFocus();
  // Walks with Tab until the element the script names has the focus; after
  // each key it waits for the focus to move, so that no key overtakes the last.
  auto tabTo = [&](const QString& element) {
    // The limit makes an element that Tab never reaches a failure and not an endless walk.
    for (int i = 0; i < 40; ++i) {
      s.run("window.trvFocusBefore = document.activeElement");
      QTest::keyClick(keys, Qt::Key_Tab);
      if (!waitFor([&] { return s.run("document.activeElement !== window.trvFocusBefore").toBool(); })) return false;
      if (s.run("document.activeElement === " + element).toBool()) return true;
    }
    return false;
  };
  ASSERT_TRUE(tabTo("document.querySelectorAll('#collectiontypemenu li')[1]"));
  QTest::keyClick(keys, Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return s.run("document.getElementById('orderedlist').style.display").toString() == ""; }));
  // Back to the owned tab, since the elements of a hidden table cannot take the focus.
  s.run("changetab(0)");
  ASSERT_TRUE(tabTo("document.getElementById('ownedlist').tHead.rows[0].cells[0]"));
  QTest::keyClick(keys, Qt::Key_Return);
  // Return on the title head does what a click does: the order the list opened with is turned
  // round.
  EXPECT_TRUE(waitFor([&] { return s.titles("ownedlist") == "Charlie|Bravo|Box|alpha"; }));
  ASSERT_TRUE(tabTo("document.querySelector('td.boxset')"));
  QTest::keyClick(keys, Qt::Key_Space);
  EXPECT_TRUE(waitFor([&] {
    return s.run("getComputedStyle(document.querySelector('td.boxset ul')).display").toString() == "block";
  }));
  EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
}

// The sorted column shows its arrow (one picture per head, drawn), a click on
// another head moves it, and Reset brings back the order and the arrow the
// list opened with, in either order of the export window.
TEST(OfflineSiteWeb, TheSortedColumnShowsItsArrowAndResetRestoresTheFirstOrder) {
  NEED_DISPLAY();
  struct Case {
    bool byTitle;
    const char* first;       // the titles as the list opens
    const char* arrows;      // the heads' pictures then
  };
  // One start for each order of the export: by title ascending, and by number descending with
  // Charlie, who has none, last.
  const Case cases[] = {
      {true, "alpha|Box|Bravo|Charlie", "upsimple|blank"},
      {false, "Bravo|alpha|Box|Charlie", "blank|downsimple"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.byTitle ? "by title" : "by number");
    // A fresh export for each case, as the order is fixed when the site is written. Capturing k by
    // reference is fine because adjust runs inside the constructor.
    Site s([&](HTMLExportOptions& options) { options.sortBySortTitle = k.byTitle; });
    ASSERT_TRUE(s.open("list.html", "list.html"));
    ASSERT_TRUE(waitFor([&] { return s.run("typeof owned === 'object' && owned.sortColumn >= 0").toBool(); }));
    // One word for each head, as in "upsimple|blank" from Images/upsimple.png and
    // Images/blank.png. A head without exactly one picture, or whose picture is not loaded or has
    // no width, gives "none", so a broken image fails too.
    const auto arrows = [&] {
      return s.run("Array.prototype.map.call(document.querySelectorAll('#ownedlist th'), function (th) {"
                   "  var imgs = th.getElementsByTagName('img');"
                   "  if (imgs.length !== 1 || !imgs[0].complete || !imgs[0].naturalWidth) return 'none';"
                   "  return imgs[0].getAttribute('src').replace(/^Images\\/(.*)\\.png$/, '$1'); }).join('|')")
          .toString();
    };
    EXPECT_EQ_SOON(s.titles("ownedlist"), k.first);
    EXPECT_EQ_SOON(arrows(), k.arrows);
    s.shot(k.byTitle ? "arrow-title" : "arrow-number");

    // Another column, then the other way round.
    s.run(QString("document.getElementById('ownedlist').tHead.rows[0].cells[%1].click()").arg(k.byTitle ? 1 : 0));
    // The first click sorts the other column ascending, this one turns it descending, so the arrow
    // must now be the down one in that column.
    s.run(QString("document.getElementById('ownedlist').tHead.rows[0].cells[%1].click()").arg(k.byTitle ? 1 : 0));
    EXPECT_TRUE(waitFor([&] { return s.titles("ownedlist") != k.first; })) << s.titles("ownedlist").toStdString();
    EXPECT_EQ_SOON(arrows(), QString(k.byTitle ? "blank|downsimple" : "downsimple|blank"));

    // Reset, clicked where the user sees it.
    const QVariantList box =
        s.run("var r = document.getElementById('resetbutton').getBoundingClientRect(); [r.left + r.width / 2, "
              "r.top + r.height / 2]")
            .toList();
    // Guards the two reads below: had the script failed, the list would be empty.
    ASSERT_EQ(box.size(), 2);
    QTest::mouseClick(s.view.focusProxy(), Qt::LeftButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
    EXPECT_EQ_SOON(s.titles("ownedlist"), k.first);
    EXPECT_EQ_SOON(arrows(), k.arrows);
    // The other tables sort again as they are, quietly.
    s.run("TRV_resortLists()");
    EXPECT_EQ_SOON(s.titles("ownedlist"), k.first);
    EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
  }
}

// A person of an episode page lists the episodes too, after the titles, on
// the page itself and in the list beside it; the links open the pages.
TEST(OfflineSiteWeb, APersonOfAnEpisodeListsTheEpisodes) {
  NEED_DISPLAY();
  Site s([](HTMLExportOptions& options) {
    // The series title goes before the episode's in a person's list: "Show: Pilot".
    CurrentDatabase->executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
    CurrentDatabase->executeChecked(
        "INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID) VALUES ('E1', '01', 'Pilot', '1', 'S1')");
    CurrentDatabase->executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', 'E1')");
    // Guest Star comes first and appears only in the episode; Ann Lee comes second and is in two
    // titles as well. Their links in the cast are therefore 0 and 1.
    CurrentDatabase->executeChecked(
        "INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, IsCast, BirthYear) VALUES "
        "('Guest Star', '', 1, 'E1', 1, 0), ('Ann Lee', '', 2, 'E1', 1, 0)");
    WriteUTF8File("<html><head><title><DP NAME=\"TITLE\"/></title></head>\r\n"
                  "<body style='margin: 0'><div id='cast' style='position: absolute; left: 0; top: 0; "
                  "font-size: 20px'><DP NAME=\"CAST\"/></div><h1 id='t' style='margin-top: 60px'><DP NAME=\"TITLE\"/>"
                  "</h1><div id='episodes'><TRV NAME=\"EPISODES\"/></div></body></html>",
                  UserDataFolder + "Skins/Web/Skin.html");
    options.generateEpisodeHTML = true;
    options.skinEpisode = "Web";
  });
  // Adds the link's target after an @ where it has one, which tells a link that opens in the frame
  // from one that replaces the page.
  const QString panel = "Array.prototype.map.call(document.querySelectorAll('#crosslinkpanel li a'), function (a) {"
                        " return a.textContent + '>' + a.getAttribute('href') + (a.target ? '@' + a.target : ''); })"
                        ".join('|')";
  ASSERT_TRUE(s.open("Episodes/E1.html", "Episodes/E1.html"));
  s.run("document.querySelectorAll('#cast a')[1].click()");
  ASSERT_TRUE(waitFor([&] { return s.run("!!document.getElementById('crosslinkpanel')").toBool(); }))
      << s.page->errors.join("\n").toStdString();
  EXPECT_EQ_SOON(s.run(panel).toString(),
                 QString("Bravo>../Profiles/1.html|Delta>../Profiles/4.html|Show: Pilot>../Episodes/E1.html"));
  s.run("document.querySelectorAll('#cast a')[0].click()");
  // The panel is already there from the person before, so its content is waited for and not its
  // presence.
  ASSERT_TRUE(waitFor([&] { return s.run(panel).toString() == "Show: Pilot>../Episodes/E1.html"; }))
      << s.run(panel).toString().toStdString();
  EXPECT_EQ(s.run("document.querySelector('.crosslinkname').textContent").toString(), "Guest Star");

  // Beside the list: the episode page in the pages' frame, its person
  // clicked where the user sees it.
  ASSERT_TRUE(s.open("list.html", "list.html"));
  // Puts the episode page straight into the frame, without a way there through the list.
  s.run("document.getElementById('profiles').src = 'Episodes/E1.html'");
  ASSERT_TRUE(waitFor([&] { return s.shows("Guest Star"); })) << "the episode page beside the list";
  QTest::mouseClick(s.view.focusProxy(), Qt::LeftButton, {}, QPoint(int(s.view.width() * 0.34) + 20, 31 + 12));
  ASSERT_TRUE(waitFor([&] { return s.run("!!document.getElementById('crosslinkpanel')").toBool(); }))
      << s.page->errors.join("\n").toStdString();
  // The click falls on the first name of the cast, Guest Star, hence the single link. It starts
  // from the list's folder and opens in the frame named profiles.
  EXPECT_EQ_SOON(s.run(panel).toString(), QString("Show: Pilot>./Episodes/E1.html@profiles"));
  EXPECT_TRUE(s.page->errors.isEmpty()) << s.page->errors.join("\n").toStdString();
  EXPECT_TRUE(s.rules.refused.isEmpty()) << s.rules.refused.join("\n").toStdString();
}
