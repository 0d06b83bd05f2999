// The web pane in a real web engine: page links reach the program, scripts
// cannot leave the pane or read local files.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/UniFunctions.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "platform/Prompts.h"
#include "shell/frmListView.h"
#include "shell/frmMain.h"
#include "skins/SkinFiles.h"
#include "skins/SkinFixture.h"
#include "skins/SkinRender.h"
#include "skins/SkinWebView.h"
#include "skins/WebPaneController.h"
#include "skinweb/PageLoads.h"
#include "skinweb/SkinLinkCovers.h"
#include "support/TestSupport.h"

// The tests here drive the pane as a user and as a page script would, and compare what the program
// and the page report. Each builds a PaneFixture, which puts an in-memory database in the global
// CurrentDatabase, shows a main window and turns its web pane on. Skin text goes through
// DisplaySkin into a page named Temp.html, which is then queried by scripts or clicked with mouse
// events. Link operations end in Window's overrides, which only record them. The engine answers
// asynchronously, so results are waited for. The declaration stays outside the unnamed namespace,
// where it would name a different variable.
extern bool SkinWebDisplayAvailable;

namespace {

// The main window with the web pane and the operations the links call.
struct Window : BareMainWindow {
  // Calls in the order they came, written as text. A bool passed through arg() becomes a number,
  // so ShowMovie("Key_1", true) is kept as "ShowMovie(Key_1,1)".
  QStringList calls;
  void ShowMovie(const QString& id, bool history) override { calls << QString("ShowMovie(%1,%2)").arg(id).arg(history); }
  void GetAppearances(const QString& name, const QString& year, QTreeWidget* list, bool) override {
    calls << "GetAppearances(" + name + "," + year + ")";
    // Two rows whatever the name, so the list window has a known count to show in its title. The
    // list owns the items.
    for (int i = 0; i < 2; ++i) new QTreeWidgetItem(list, QStringList{QString("Title %1").arg(i)});
  }
  void GetEpisodeInfo(const QString& id) override { calls << "GetEpisodeInfo(" + id + ")"; }
};

// Member order matters: the user folder, the prompts and the emptied CurrentDatabase come before
// the window, and the pane comes last because it refers to the window. Destruction runs the other
// way, after the destructor's body.
struct PaneFixture {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  // Takes the global database away before the window and pane are built, so CurrentDatabase is
  // null until the constructor's body opens the in-memory one.
  std::unique_ptr<Database> old = std::move(CurrentDatabase);
  Window w;
  WebPaneController pane{w};
  PaneFixture() {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    // The profile that load() displays; tests that need more fields update this row.
    CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'Contempt')");
    CurrentDatabase->executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
    CurrentDatabase->executeChecked(
        "INSERT INTO Episodes (EpisodeID, EpisodeTitle, SeriesID) VALUES ('E1', 'Pilot', 'S1')");
    w.shutdownOnClose = false;
    w.resize(900, 600);
    w.show();
    pane.EnableWebSkin(true);
  }
  // The list window is not a member, so it would stay open into the next test, which expects it
  // hidden. Putting the old database back frees the in-memory one while the window and pane still
  // exist.
  ~PaneFixture() {
    if (ListViewWindow(false)) ListViewWindow(false)->close();
    CurrentDatabase = std::move(old);
  }
  QWebEnginePage* page() { return pane.ensureView()->page(); }
  bool load(const QString& skinText) {
    // The spy is new for each load and made before DisplaySkin, so no finish is missed. The
    // address alone proves nothing on a second load, since each page has the same file name. Only
    // the last finish counts, so an earlier interrupted load does no harm.
    QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
    DisplaySkin(pane, "x", "Key_1", false, QString(), skinText);
    return waitFor([&] { return page()->url().toLocalFile().endsWith("Temp.html") && !loaded.isEmpty() &&
                                loaded.last().at(0).toBool(); });
  }
  // Runs a script that starts a navigation, until the engine has ended it.
  std::optional<PageLoadEnd> navigateByScript(const QString& script) {
    // The script is passed as an action rather than run first, so that its navigation cannot end
    // before anyone is watching for it.
    return NextLoadEnd(page(), [&] { run(script); });
  }
  // Makes the engine's asynchronous call synchronous by waiting for its callback. A script without
  // a usable result gives an invalid QVariant, which reads as an empty string or list.
  QVariant run(const QString& script) {
    QVariant result;
    bool done = false;
    page()->runJavaScript(script, [&](const QVariant& v) { result = v; done = true; });
    waitFor([&] { return done; });
    return result;
  }
  // A real mouse click on the element the selector finds, as the user makes it.
  void click(const QString& selector) {
    // Gives the middle of the element's box in viewport coordinates: left 20 and width 100 give x
    // = 70. The selector lands inside a double-quoted script string, so it may use single quotes
    // only.
    const QVariantList r = run("(function(){ var e = document.querySelector(\"" + selector +
                               "\"); var b = e.getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })()")
                               .toList();
    // A selector that matches nothing makes the script throw, which leaves the list empty. The
    // assertion leaves click() only; the test itself goes on.
    ASSERT_EQ(r.size(), 2);
    // The view's focus proxy is the widget that takes input for the page; events sent to the view
    // itself would not reach it.
    QWidget* target = pane.ensureView()->focusProxy();
    ASSERT_TRUE(target);
    // Page coordinates serve directly as widget coordinates, so the element must already be
    // scrolled into view.
    const QPoint at(qRound(r[0].toDouble()), qRound(r[1].toDouble()));
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
  }
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave only the helper and the test would run on.
#define NEED_DISPLAY() \
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display"

TEST(SkinWeb, PersonLinkOpensTheAppearances) {
  NEED_DISPLAY();
  PaneFixture f;
  ASSERT_TRUE(f.load("<a id='p' href=\"" + ActorLink("Ann Lee", "1962") + "\">Ann</a>"));
  // A page script cannot follow the link by itself, with a script's click or
  // at once: the program refuses each navigation, and nothing opens.
  for (const char* script :
       {"document.getElementById('p').click()", "location.href = document.getElementById('p').href"}) {
    const std::optional<PageLoadEnd> end = f.navigateByScript(script);
    ASSERT_TRUE(end) << script;
    // The address shows that the load that ended is the link's own, and the stopped status that it
    // was cut off rather than finished or failed by itself.
    EXPECT_TRUE(end->url.query().startsWith("actorid=")) << end->url.toString().toStdString();
    EXPECT_EQ(end->status, QWebEngineLoadingInfo::LoadStoppedStatus) << script;
  }
  EXPECT_TRUE(f.w.calls.isEmpty());
  // The window may be missing or just hidden; both count as not open.
  EXPECT_FALSE(ListViewWindow(false) && ListViewWindow(false)->isVisible());
  f.click("#p");
  ASSERT_TRUE(waitFor([&] { return ListViewWindow(false) && ListViewWindow(false)->isVisible(); }));
  // The whole list is compared, so a call left over from the scripts above, or a second one from
  // the click, would fail here.
  EXPECT_EQ_SOON(f.w.calls, QStringList{"GetAppearances(Ann Lee,1962)"});
  EXPECT_EQ_SOON(ListViewWindow(false)->windowTitle(), "Ann Lee (2 entries)");
  EXPECT_TRUE(f.page()->url().toLocalFile().endsWith("Temp.html"));  // the pane stays
}

TEST(SkinWeb, EpisodeLinkAndItsBackButton) {
  NEED_DISPLAY();
  PaneFixture f;
  // The episode page is made from the skin on disk, not from the text given to load(): the element
  // "t" read below exists only in this Skin.html.
  CurrentSkin = "x";
  QDir().mkpath(SkinsFolder() + "x");
  writeBytes(SkinsFolder() + "x/Skin.html", "<p id='t'><DP NAME=\"TITLE\"/></p>");
  // The profile the back button must return to.
  CurrentID = "Key_1";
  ASSERT_TRUE(f.load("<a id='e' href=\"blank.html?episodeid=E1\">Pilot</a>"));
  f.click("#e");
  ASSERT_TRUE(waitFor([&] { return f.w.calls.contains("GetEpisodeInfo(E1)"); }));
  // The old page, which has no "t", may still be showing while this polls, hence the check for
  // null in the script.
  ASSERT_TRUE(waitFor([&] { return f.run("document.getElementById('t') ? document.getElementById('t').textContent : ''") == "Pilot"; }));
  EXPECT_EQ_SOON(CurrentID, "E1");
  // Neither skin text contains a button, so the one clicked here was added by the program.
  f.click("input[type=button]");
  ASSERT_TRUE(waitFor([&] { return f.w.calls.contains("ShowMovie(Key_1,1)"); }))
      << f.w.calls.join(";").toStdString() << f.run("document.body.innerHTML").toString().toStdString();
}

TEST(SkinWeb, ScriptsCannotLeaveThePaneOrReadFiles) {
  NEED_DISPLAY();
  PaneFixture f;
  // The file really exists, so a refusal cannot be mistaken for a missing file. Had the read
  // worked, "fetched" would hold the file's text.
  writeBytes(UserDataFolder + "Settings.ini", "[Main]\nsecret=1\n");
  ASSERT_TRUE(f.load("<p>page</p><script>var fetched = 'pending';"
                     "fetch('" + PathToFileURL(UserDataFolder + "Settings.ini") + "').then(r => r.text())"
                     ".then(t => fetched = t, e => fetched = 'refused');</script>"));
  EXPECT_EQ_SOON(f.run("fetched").toString(), "refused");
  // The .invalid domain never resolves, so an attempted load would end as failed. The stopped
  // status below therefore shows that the navigation was refused before that.
  const std::optional<PageLoadEnd> end = f.navigateByScript("location.href = 'http://example.invalid/'");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->url, QUrl("http://example.invalid/"));
  EXPECT_EQ(end->status, QWebEngineLoadingInfo::LoadStoppedStatus);
  EXPECT_TRUE(f.page()->url().toLocalFile().endsWith("Temp.html"));
  EXPECT_TRUE(f.prompts.opened.empty());
}

}  // namespace

namespace {

// A fixture profile in the pane as the user sees it; with TRV_SHOT set the
// window is saved there (the screenshot in docs/).
TEST(SkinWeb, FixtureProfileInThePane) {
  NEED_DISPLAY();
  PaneFixture f;
  ProgramFolder = sourcePath(QString());
  CurrentDatabase->executeChecked(
      "UPDATE Profiles SET Description = 'Special Edition', Runtime = 103, Rating = 'PG-13', "
      "UPC = '4006381333931', Overview = 'A screenwriter, a producer and a director on Capri.' WHERE ProfileID = 'Key_1'");
  CurrentDatabase->executeChecked("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Drama'), ('Key_1', 'Romance')");
  ASSERT_TRUE(f.load(
      "<html><body style='font-family:sans-serif;margin:24px'><h1 id='t'><DP NAME=\"TITLE\" ShowDesc=\"YES\"/></h1>"
      "<p><DP NAME=\"GENRES\" Divider=\" &middot; \"/> &middot; <DP NAME=\"RUNTIME\"/> &middot; <DP NAME=\"RATING\"/></p>"
      "<p><DP NAME=\"OVERVIEW\"/></p><p><DP NAME=\"BARCODE\" HEIGHT=\"60\"/></p></body></html>"));
  EXPECT_EQ_SOON(f.run("document.getElementById('t').textContent").toString(), "Contempt: Special Edition");
  // An image that failed to load also counts as complete, so naturalWidth is what shows that it
  // was decoded.
  EXPECT_EQ_SOON(f.run("document.images.length + ':' + Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)")
                     .toString(),
                 "17:true");  // the barcode images load from the program's html/images
  if (qEnvironmentVariableIsSet("TRV_SHOT")) {
    // Gives the engine time to paint before the window is grabbed.
    QTest::qWait(500);
    f.w.grab().save(qEnvironmentVariable("TRV_SHOT"));
  }
}

}  // namespace

// An overview painted outside its place (a list marker far to the left, a
// right-to-left line, a float) never takes the clicks of the skin's links in
// the pane: a click on them reaches them. Without the sheet the pane's page
// starts with, it would. With TRV_SHOT_COLUMNS set the window with the first
// overview is saved there.
TEST(SkinWeb, OverviewsLeaveTheSkinsLinksTheirClicks) {
  NEED_DISPLAY();
  PaneFixture f;
  for (const char* overview : kSpillingOverviews) {
    SCOPED_TRACE(overview);
    // Every overview needs a fresh load, because the end of the loop takes the style sheet out of
    // the page.
    CurrentDatabase->executeChecked("UPDATE Profiles SET Overview = ? WHERE ProfileID = 'Key_1'",
                                    {QString::fromUtf8(overview)});
    ASSERT_TRUE(f.load(kTwoColumnSkin));
    EXPECT_EQ_SOON(f.run("document.getElementById('t').textContent").toString(), "Contempt");
    const auto judge = [&] {
      return QJsonDocument::fromJson(f.run(kSkinLinkCoverJudge).toString().toUtf8()).object();
    };
    const QJsonObject placed = judge();
    // Matches the five links clicked below. Without this count, an empty "covered" list could
    // simply mean that no link was found.
    EXPECT_EQ(placed.value("boxes").toInt(), 5);
    EXPECT_TRUE(placed.value("covered").toArray().isEmpty())
        << QJsonDocument(placed.value("covered").toArray()).toJson().toStdString();
    // A real click on each link reaches it.
    for (const char* hash : {"#above", "#one", "#two", "#block", "#below"}) {
      // click() works in viewport coordinates, so each link is brought into view first.
      f.run(QString("document.querySelector(\"a.skin[href='%1']\").scrollIntoView({block: 'center'})").arg(hash));
      f.click(QString("a.skin[href='%1']").arg(hash));
      // Each hash differs from the one before, so the address proves that this click arrived and
      // not an earlier one.
      EXPECT_EQ_SOON(f.run("location.hash").toString(), QString(hash));
    }
    if (qEnvironmentVariableIsSet("TRV_SHOT_COLUMNS") && overview == kSpillingOverviews[0]) {
      // The clicks have scrolled the page; the picture is taken from its top.
      f.run("window.scrollTo(0, 0)");
      QTest::qWait(500);
      f.w.grab().save(qEnvironmentVariable("TRV_SHOT_COLUMNS"));
    }
    // The same page without the sheet: the overview takes clicks.
    f.run("document.querySelector('style').remove()");
    // The counter-check: with the first style element gone the judge must find covered links. This
    // shows that the overview really spills and that the judge can see it.
    EXPECT_FALSE(judge().value("covered").toArray().isEmpty());
  }
}

namespace {

// Cast and crew with headshots, awards, viewing and loans, discs, review and
// the TRV script variables in the pane; with TRV_SHOT_PEOPLE set the window is
// saved there.
TEST(SkinWeb, CreditsHistoryAndScriptInThePane) {
  NEED_DISPLAY();
  PaneFixture f;
  ScopedFolder headshots(HeadshotFolder, f.user.path() + "Headshots/");
  // It has to be a picture the engine can decode, since the check below asks for a natural width
  // above zero.
  const QByteArray png = QByteArray::fromBase64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
  // The file carries the common name and birth year, while the cast row holds the alias "Bri
  // Bardot". The headshot is found only if the alias leads to the common name.
  ASSERT_TRUE(writeBytes(HeadshotFolder + "Brigitte Bardot(1934).jpg", png));
  for (const char* sql : {
           "UPDATE Profiles SET OriginalTitle = 'Le Mepris', ProdYear = 1963 WHERE ProfileID = 'Key_1'",
           "INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Bri Bardot', 'Brigitte Bardot', 1934)",
           "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsVoice, IsCast) VALUES "
           "('Bri Bardot', 'Camille', 'Key_1', 1, 1934, 0, 1), ('Main Cast', '[DivGroup]', 'Key_1', 2, 0, 0, 1), "
           "('Jack Palance', 'Prokosch', 'Key_1', 3, 1919, 1, 1), ('Fritz Lang', 'Director', 'Key_1', 1, 1890, 0, 0)",
           "INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee) VALUES "
           "('Venice', 1963, 'Best Actress', 'Le Mepris', 1, 'Brigitte Bardot')",
           "INSERT INTO Users (UserID) VALUES ('Bob')",
           "INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES "
           "(1, 'Key_1', 'Bob', 'Watched', '2013-06-07 21:30:00')",
           "INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES ('Key_1', 'Bob', '2020-05-06 00:00:00')",
           "INSERT INTO Discs (ProfileID, DiscNo, Description, DualLayered) VALUES ('Key_1', 1, 'Feature', 1)",
           "INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('Key_1', 9, 6, 5, 3)"})
    CurrentDatabase->executeChecked(sql);
  // Called once the alias and credit rows are stored and before the page is rendered from them.
  LoadCrewMapping();
  ASSERT_TRUE(f.load(
      "<html><head><script><TRV NAME=\"TRV_HEADER_VARS\" IncludeCast=\"YES\" IncludeEvents=\"YES\">"
      "var summary = TRV_CastEntries.length + ' cast, ' + TRV_Awards.length + ' award, first ' + TRV_CastEntries[0].name;"
      "</script></head><body style='font-family:sans-serif;margin:16px'>"
      "<p id='cast'><DP NAME=\"CAST\" ShowRoles=\"YES\" ShowHeadshot=\"YES\" ColorNames=\"YES\" ShowBirthYears=\"YES\" "
      "Divider=\"BREAK\"></p><p>Directed by <DP NAME=\"DIRECTORS\"></p>"
      "<p><DP NAME=\"AWARDS\" IfWon=\"won\"></p>"
      "<p>Last watched by <DP NAME=\"LAST_WATCHED_BY\"> on <DP NAME=\"LAST_WATCHED_ON\">; loaned to "
      "<DP NAME=\"LOANEDTO\">, <DP NAME=\"LOANDUE\" IfOverdue=\"<b style='color:red'>overdue</b>\"></p>"
      "<p><DP NAME=\"DISCS\" ShowDescriptions=\"YES\" ShowSides=\"YES\"></p><DP NAME=\"REVIEW\" Width=\"200\">"
      "<p id='js'></p><script>document.getElementById('js').textContent = summary;</script></body></html>"));
  // The three entries are Bardot, Palance and the "Main Cast" divider row; Fritz Lang has IsCast 0
  // and is left out. The script sees the common name, while the visible cast list below keeps the
  // credited "Bri Bardot".
  EXPECT_EQ_SOON(f.run("document.getElementById('js').textContent").toString(), "3 cast, 1 award, first Brigitte Bardot");
  // Only one of the people has a headshot file, so exactly one image is expected.
  EXPECT_EQ_SOON(f.run("document.images.length + ':' + Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)")
                     .toString(),
                 "1:true");  // the headshot loads from its file URL
  EXPECT_TRUE(waitFor([&] {
    return f.run("document.getElementById('cast').textContent").toString().contains("Bri Bardot (1934) as Camille");
  }));
  EXPECT_TRUE(waitFor([&] { return f.run("document.body.textContent").toString().contains("Directed by Fritz Lang"); }));
  if (qEnvironmentVariableIsSet("TRV_SHOT_PEOPLE")) {
    QTest::qWait(500);
    f.w.grab().save(qEnvironmentVariable("TRV_SHOT_PEOPLE"));
  }
}

}  // namespace
