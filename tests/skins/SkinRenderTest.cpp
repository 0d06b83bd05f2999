// Rendering into a browser (a recording double), the skin chooser, the web
// pane switch, the page-link router and the IMAGE tag.
#include <gtest/gtest.h>

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>
#include <QFrame>
#include <QLabel>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/UniFunctions.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "skins/CollectionMarkup.h"
#include "skins/SkinEditorFiles.h"
#include "skins/SkinFiles.h"
#include "skins/SkinFixture.h"
#include "skins/SkinImage.h"
#include "skins/SkinRender.h"
#include "skins/WebPaneController.h"
#include "support/TestSupport.h"

namespace {

// Loads nothing and notes what it was told. Addresses and "hide" share one list, so a test can
// check their order as well.
struct RecordingBrowser : SkinBrowser {
  QStringList calls;
  void navigate(const QString& t) override { calls << t; }
  void hideBrowser() override { calls << "hide"; }
};

// Registers itself as the main window and notes the calls the skin code makes on it. A switch is
// noted as 1 or 0, as in EnableWebSkin(0).
struct RecordingWindow : NullMainWindow {
  QStringList calls;
  RecordingWindow() { setMainWindow(this); }
  ~RecordingWindow() override { setMainWindow(nullptr); }
  void EnableWebSkin(bool on) override { calls << QString("EnableWebSkin(%1)").arg(on); }
  void ShowSelectionAgain() override { calls << "ShowSelectionAgain"; }
  void SetCaption(const QString& c) override { calls << "SetCaption(" + c + ")"; }
};

void writeSkin(const QString& name, const QByteArray& bytes) {
  QDir().mkpath(SkinsFolder() + name + "/Images");
  // A failed ASSERT leaves just this helper: the test is marked as failed, but the caller runs on.
  ASSERT_TRUE(writeBytes(SkinsFolder() + name + "/Skin.html", bytes));
}

TEST(SkinRender, TemplatesOfEveryEncodingRenderAlike) {
  SkinCollection c;
  TempUserData user;
  RecordingWindow window;
  // The "é" is what tells the encodings apart: C3 A9 in UTF-8, E9 00 in UTF-16 and a lone E9 in
  // Latin-1. The second $dpimages, in small letters, is there to show that it stays untouched.
  const QString text = "<p>Préface <DP NAME=\"TITLE\"/> <img src=\"$DPIMAGES.logo.png\"> $dpimages.x</p>";
  // The byte order mark of little-endian UTF-16, so the loop below writes the low byte of each
  // character first.
  QByteArray utf16("\xFF\xFE", 2);
  for (QChar ch : text) { utf16.append(char(ch.unicode() & 0xFF)); utf16.append(char(ch.unicode() >> 8)); }
  // The Latin-1 form carries no mark, and its lone E9 is not valid UTF-8, so the reader has to
  // work out the encoding from the bytes.
  const QByteArray forms[] = {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), utf16, text.toLatin1()};
  QByteArray first;
  for (const QByteArray& bytes : forms) {
    writeSkin("My Skin", bytes);
    RecordingBrowser browser;
    EXPECT_TRUE(DisplaySkin(browser, "My Skin", "Key_1", false));
    // The browser is emptied before the finished page is opened from the temporary folder.
    EXPECT_EQ(browser.calls, QStringList({"about:blank", TempDataFolder + "Temp.html"}));
    const QByteArray page = readBytes(TempDataFolder + "Temp.html");
    EXPECT_TRUE(page.startsWith("\xEF\xBB\xBF"));
    // The first form's page becomes the yardstick for the other two.
    if (first.isEmpty()) first = page;
    EXPECT_EQ(page, first);
  }
  // Skips the three bytes of the UTF-8 mark, which would otherwise decode to a character in front
  // of the page.
  const QString page = QString::fromUtf8(first.mid(3));
  // The page starts with the sheet that places the skin's links above the collection's texts.
  EXPECT_EQ(page, SkinLinksAboveTexts(SkinPageOfBody("<p>Préface Contempt <img src=\"" +
                                                     PathToFileURL(SkinsFolder() + "My Skin/Images/") +
                                                     "logo.png\"> $dpimages.x</p>")));
  EXPECT_TRUE(page.contains("/Skins/My%20Skin/Images/logo.png"));
  EXPECT_EQ(readBytes(TempDataFolder + "blank.html"), "\xEF\xBB\xBF<HTML></HTML>");
  // A successful display also leaves its profile and skin in the globals that the rest of the
  // program reads.
  EXPECT_EQ(CurrentID, "Key_1");
  EXPECT_EQ(ActiveSkinName, "My Skin");
  EXPECT_FALSE(window.calls.filter("SetCaption(Contempt").isEmpty());
  // The folder is found without regard to letter case.
  RecordingBrowser browser;
  EXPECT_TRUE(DisplaySkin(browser, "my skin", "Key_1", false));
}

TEST(SkinRender, MissingSkinPreviewAndFailedParse) {
  SkinCollection c;
  TempUserData user;
  RecordingWindow window;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  // The skin's folder exists but holds no Skin.html, and the preview cases below work with it in
  // that state.
  QDir().mkpath(SkinsFolder() + "My Skin");
  RecordingBrowser browser;
  EXPECT_FALSE(DisplaySkin(browser, "My Skin", "Key_1", false));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Skin My Skin does not exist!");
  EXPECT_EQ(prompts.asked[0].title, "Skin.html missing");
  // The pane is emptied before the skin is looked for, then hidden, and the window is told to
  // switch the web skin off.
  EXPECT_EQ(browser.calls, QStringList({"about:blank", "hide"}));
  EXPECT_EQ(window.calls, QStringList({"EnableWebSkin(0)"}));
  // A name that is no folder inside Skins counts as missing.
  EXPECT_FALSE(DisplaySkin(browser, "../..", "Key_1", false));
  // Preview text renders and gives false.
  RecordingBrowser preview;
  // Preview text takes the place of Skin.html, so the missing file raises no complaint here. The
  // result is false although the page was written, so callers cannot take false to mean that
  // nothing was shown.
  EXPECT_FALSE(DisplaySkin(preview, "My Skin", "Key_1", false, QString(), "[<DP NAME=\"TITLE\"/>]"));
  EXPECT_EQ(readBytes(TempDataFolder + "Temp.html"), "\xEF\xBB\xBF" + SkinLinksAboveTexts(SkinPageOfBody("[Contempt]")).toUtf8());
  // A failing tag leaves the template unparsed and is traced.
  c.exec("UPDATE Profiles SET ColType = 'Rented'");
  DisplaySkin(preview, "My Skin", "Key_1", false, QString(), "[<DP NAME=\"OWNERSHIP\" Translate=\"maybe\"/>]");
  // The whole template comes through as it was, without the page frame that a parsed skin gets,
  // but still with the sheet for the links.
  EXPECT_EQ(readBytes(TempDataFolder + "Temp.html"), "\xEF\xBB\xBF" + SkinLinksAboveTexts("[<DP NAME=\"OWNERSHIP\" Translate=\"maybe\"/>]").toUtf8());
  EXPECT_TRUE(user.readTrace().contains("DisplaySkin: Key_1: Type mismatch"));
  // A Temp.html that cannot be written shows an empty page, not the last one.
  QFile::remove(TempDataFolder + "Temp.html");
  // A folder of that name makes the write fail whatever rights the test runs with. The old file
  // has to go first, because a folder cannot be made over it.
  QDir().mkpath(TempDataFolder + "Temp.html");
  RecordingBrowser blocked;
  EXPECT_FALSE(DisplaySkin(blocked, "My Skin", "Key_1", false, QString(), "x"));
  // The second entry is the empty page that stands in place of Temp.html, so a page of an earlier
  // profile cannot pass for this one.
  EXPECT_EQ(blocked.calls, QStringList({"about:blank", "about:blank"}));
}

// A skin's Skin.html is read only when it is a regular file (or a link to
// one): a pipe would stop the program until something writes to it, a device
// such as /dev/zero would fill the memory (a chain of links to a pipe of the
// test's own stands for it: a test links no device of the machine). The skin
// is then not shown, with the plain message of the shared readers, and the
// editor and the export read nothing.
TEST(SkinRender, ASkinHtmlThatIsNoRegularFileIsNeverRead) {
  SkinCollection c;
  TempUserData user;
  const QString regular = user.path() + "regular.html";
  writeBytes(regular, "[<DP NAME=\"TITLE\"/>]");
  const QString fifo = user.path() + "fifo.html", fifoLink = user.path() + "to-fifo.html";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(fifo, fifoLink));
  // Each case puts something at the path of Skin.html. The flag "shown" is the expected outcome
  // for the display and for both readers.
  const struct {
    const char* what;
    std::function<bool(const QString&)> make;
    bool shown;
  } cases[] = {
      {"a link to a regular file", [&](const QString& p) { return QFile::link(regular, p); }, true},
      {"a pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }, false},
      {"a link to a pipe", [&](const QString& p) { return QFile::link(fifo, p); }, false},
      {"a link to a link to a pipe", [&](const QString& p) { return QFile::link(fifoLink, p); }, false},
      {"a folder", [](const QString& p) { return QDir().mkpath(p); }, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    RecordingWindow window;
    ScriptedPrompts prompts;
    ScriptedPrompts::Scope scope(prompts);
    // Each case starts with an empty skin folder, since neither a link nor a pipe can be made
    // where a file already stands.
    RemoveFolderTree(SkinsFolder() + "My Skin");
    QDir().mkpath(SkinsFolder() + "My Skin");
    const QString file = SkinsFolder() + "My Skin/Skin.html";
    ASSERT_TRUE(k.make(file));
    // Removed so that a Temp.html found afterwards must come from this case.
    QFile::remove(TempDataFolder + "Temp.html");
    RecordingBrowser browser;
    // A reader that opened the pipe would hang here and not merely fail the check.
    EXPECT_EQ(DisplaySkin(browser, "My Skin", "Key_1", false), k.shown);
    QString text;
    EXPECT_EQ(ReadSkinFile(file, text), k.shown);
    // The template reader has no separate sign of failure: a refused file comes back as empty
    // text.
    EXPECT_EQ(ReadSkinTemplate(file).isEmpty(), !k.shown);
    if (k.shown) {
      EXPECT_EQ(readBytes(TempDataFolder + "Temp.html"), "\xEF\xBB\xBF" + SkinLinksAboveTexts(SkinPageOfBody("[Contempt]")).toUtf8());
      EXPECT_TRUE(prompts.asked.empty());
      continue;
    }
    // Counted after three attempts to read the same file, so one prompt in total means that two of
    // them refuse without a word.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text,
              "This is not a regular file but a folder, a device or a pipe; it is not read: " + file);
    EXPECT_EQ(browser.calls, QStringList({"about:blank", "hide"}));
    EXPECT_EQ(window.calls, QStringList({"EnableWebSkin(0)"}));
    EXPECT_FALSE(QFileInfo::exists(TempDataFolder + "Temp.html"));
  }
}

TEST(SkinRender, Chooser) {
  SkinCollection c;
  TempUserData user;
  RecordingWindow window;
  writeSkin("My Skin", "x");
  // The chosen skin is a global; it is saved here and put back at the end, so that other tests do
  // not see the choice made here.
  const QString old = CurrentSkin;
  {
    ScriptedPrompts prompts;
    ScriptedPrompts::Scope scope(prompts);
    // The name holds characters that do not suit a folder name: the colon becomes " -" and the
    // question mark goes, which gives "Foo - Bar". As no such skin exists, choosing it creates one
    // with its own Skin.html.
    prompts.answer("Foo: Bar?");
    EXPECT_TRUE(SelectSkin());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].choices, QStringList{"My Skin"});
    EXPECT_EQ(CurrentSkin, "Foo - Bar");
    EXPECT_TRUE(QFile::exists(SkinsFolder() + "Foo - Bar/Skin.html"));
    // The pane is switched on before the selection is shown again, so the new skin has somewhere
    // to appear.
    EXPECT_EQ(window.calls, QStringList({"EnableWebSkin(1)", "ShowSelectionAgain"}));
  }
  {
    ScriptedPrompts prompts;
    ScriptedPrompts::Scope scope(prompts);
    // Matches "My Skin" apart from letter case, so the existing skin is taken and the name is kept
    // as typed.
    prompts.answer("my skin");
    EXPECT_TRUE(SelectSkin());
    EXPECT_EQ(CurrentSkin, "my skin");
    // Written to hold on both kinds of file system. Where case counts, the first file does not
    // exist; where it does not, both names reach the same file. It fails if a separate "my skin"
    // took over.
    EXPECT_FALSE(QFile::exists(SkinsFolder() + "my skin/Skin.html") &&
                 !QFile::exists(SkinsFolder() + "My Skin/Skin.html"));
    EXPECT_EQ(SkinNames().size(), 2);  // no new folder
  }
  // Cleared so that the empty list checked below speaks for the two refused choices alone.
  window.calls.clear();
  // Cancel and a name that would lead out of the skins folder are refused alike: the current skin
  // stays and the window hears nothing.
  for (bool cancel : {true, false}) {
    ScriptedPrompts prompts;
    ScriptedPrompts::Scope scope(prompts);
    if (cancel) prompts.cancel(); else prompts.answer("..");
    EXPECT_FALSE(SelectSkin());
  }
  EXPECT_EQ(CurrentSkin, "my skin");
  EXPECT_TRUE(window.calls.isEmpty());
  // An empty skin name opens the chooser; Cancel switches the pane off.
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  prompts.cancel();
  RecordingBrowser browser;
  EXPECT_FALSE(DisplaySkin(browser, "", "Key_1", false));
  EXPECT_EQ(window.calls, QStringList({"EnableWebSkin(0)"}));
  CurrentSkin = old;
}

TEST(SkinRender, RouterTable) {
  TempUserData user;
  const QString base = SkinLinkBase();
  // For an actor, a and b are the name and the birth year; for a profile or an episode, a is the
  // ID. Cases that cancel or proceed leave both empty.
  struct Case { QString url; SkinLinkAction::Kind kind; QString a, b; };
  // The "|" may arrive plain or as %7C, while one inside a name is encoded by SkinLinkValue and is
  // not taken for the divider. Parameter names are matched by case, so ProfileID is cancelled, as
  // are a name without a value and the bare link page. Pages in the temporary folder load
  // normally, even with a query.
  const Case cases[] = {
      {base + "?actorid=Ann%20Lee|1962", SkinLinkAction::Actor, "Ann Lee", "1962"},
      {base + "?actorid=Ann%20Lee%7C1962", SkinLinkAction::Actor, "Ann Lee", "1962"},
      {base + "?" + QString("actorid=") + SkinLinkValue("Zoë A=B|C#1") + "|0", SkinLinkAction::Actor, "Zoë A=B|C#1", "0"},
      {base + "?profileid=Key_1", SkinLinkAction::Profile, "Key_1", ""},
      {base + "?episodeid=" + SkinLinkValue("E 1#"), SkinLinkAction::Episode, "E 1#", ""},
      {base + "?ProfileID=Key_1", SkinLinkAction::Cancel, "", ""},
      {base + "?profileid", SkinLinkAction::Cancel, "", ""},
      {base, SkinLinkAction::Cancel, "", ""},
      {PathToFileURL(TempDataFolder + "Temp.html"), SkinLinkAction::Proceed, "", ""},
      {PathToFileURL(TempDataFolder + "f.html") + "?x=1", SkinLinkAction::Proceed, "", ""},
      {"about:blank", SkinLinkAction::Proceed, "", ""},
  };
  for (const Case& k : cases) {
    const SkinLinkAction a = RouteSkinLink(QUrl(k.url), true);
    EXPECT_EQ(a.kind, k.kind) << k.url.toStdString();
    if (k.kind == SkinLinkAction::Actor) {
      EXPECT_EQ(a.name, k.a);
      EXPECT_EQ(a.birthYear, k.b);
    } else if (!k.a.isEmpty()) {
      EXPECT_EQ(a.id, k.a);
    }
  }
  // Web addresses never load in the pane; a user's click comes back with the token.
  EXPECT_EQ(RouteSkinLink(QUrl("https://example.org/x"), true).kind, SkinLinkAction::Cancel);
  // The web address is encoded as a value, so its own "?" and "#" cannot be read as parts of the
  // outer link. It must come back unchanged.
  const QString click = base + "?openurl=" + SkinLinkToken() + "|" + SkinLinkValue("https://example.org/x?a=1#b");
  const SkinLinkAction web = RouteSkinLink(QUrl(click), true);
  EXPECT_EQ(web.kind, SkinLinkAction::OpenExternal);
  EXPECT_EQ(web.url, "https://example.org/x?a=1#b");
  // A wrong token cancels the link, whatever address follows it.
  EXPECT_EQ(RouteSkinLink(QUrl(base + "?openurl=guess|" + SkinLinkValue("https://example.org/")), true).kind,
            SkinLinkAction::Cancel);
  // The right token is not enough: a file address is cancelled too.
  EXPECT_EQ(RouteSkinLink(QUrl(base + "?openurl=" + SkinLinkToken() + "|" + SkinLinkValue("file:///etc/passwd")), true).kind,
            SkinLinkAction::Cancel);
  // What the tags write comes back whole.
  const SkinLinkAction actor = RouteSkinLink(QUrl(base + ActorLink("Jean-Luc Godard", "").mid(10)), true);
  // The link was built by ActorLink, whose first ten characters, "blank.html", are cut off so that
  // the rest fits behind the base. An empty birth year travels as "0".
  EXPECT_EQ(actor.name, "Jean-Luc Godard");
  EXPECT_EQ(actor.birthYear, "0");
}

TEST(SkinRender, WebPaneNarrowsTheCollectionSideInMoviesMode) {
  TempUserData user;
  BareMainWindow w;
  w.shutdownOnClose = false;
  w.resize(1200, 800);
  WebPaneController pane(w);
  const auto& u = w.ui();
  u.Split1->setPosition(TwipsFromPixels(700));
  // The window is shown and its events are handled first, because sizes and bar positions are
  // settled by the layout and the measurements below rely on them.
  w.show();
  QApplication::processEvents();
  const int before = u.Split1->Position();
  const int split6 = WidthTwips(u.Split6);
  // Makes sure the bar stands far enough to the right for the narrowing to be possible; otherwise
  // the checks below would prove nothing.
  ASSERT_GT(before, WidthTwips(u.Frame1_1) + 150);
  pane.EnableWebSkin(true);
  EXPECT_EQ(u.Split1->Control2(), u.WebSkin);
  EXPECT_TRUE(w.menuItem("mSkinEnable")->isChecked());
  // The bar gives up just the width of Split6, and switching off must give back the same amount,
  // so that repeated switching does not make it creep.
  EXPECT_EQ(u.Split1->Position(), before - split6);
  EXPECT_FALSE(u.picActor->isVisible());
  pane.EnableWebSkin(false);
  EXPECT_EQ(u.Split1->Control2(), u.Split3);
  EXPECT_EQ(u.Split1->Position(), before);
  EXPECT_TRUE(u.Split3->isVisible());
  // TV mode leaves the bar alone.
  w.menuItem("mMovies")->setChecked(false);
  pane.EnableWebSkin(true);
  EXPECT_EQ(u.Split1->Position(), before);
  pane.EnableWebSkin(false);
  EXPECT_EQ(u.Split1->Position(), before);
}

TEST(SkinImage, ProgramAndExportForms) {
  SkinCollection c;
  TempUserData user;
  // Points the global cover folder into the test's own folder, so the tags look for covers there.
  ScopedFolder covers(CoverFolder, user.path() + "Covers/");
  // A cover's file name is the ID without "Key_", then a letter for the face, f or b. The content
  // is no real picture, as the tag checks for the file and does not need to decode it.
  writeBytes(CoverFolder + "0123456789f.jpg", "jpg");
  writeBytes(CoverFolder + "0123456789b.jpg", "jpg");
  writeBytes(CoverFolder + "TRV123f.jpg", "jpg");
  const QString front = PathToFileURL(CoverFolder + "0123456789f.jpg");
  // Inside the program a click leads to f.html, a page with the large picture that the tag writes
  // into the temporary folder while it renders. Without a size given, the width is 160.
  EXPECT_EQ(GetDPImage("<DP NAME=\"IMAGE\">", "Key_0123456789", false, false),
            "<A HREF=\"f.html\"><IMG SRC=\"" + front + "\" WIDTH=160></A>");
  const QString page = QString::fromUtf8(readBytes(TempDataFolder + "f.html"));
  EXPECT_TRUE(page.startsWith("    <HTML><BODY>\r\n<INPUT TYPE='button' onClick='window.history.back();' VALUE=' < Back '>"));
  EXPECT_TRUE(page.contains("<IMG SRC='" + front + "'>"));
  EXPECT_TRUE(GetDPImage("<DP NAME=\"IMAGE\" Face=\"back\" HEIGHT=\"200\">", "Key_0123456789", false, false)
                  .endsWith(" HEIGHT=200></A>"));
  EXPECT_TRUE(QFile::exists(TempDataFolder + "b.html"));
  EXPECT_EQ(GetDPImage("<DP NAME=\"IMAGE\" Face=\"inside\">", "Key_0123456789", false, false), "");
  EXPECT_EQ(GetDPImage("<DP NAME=\"IMAGE\" Face=\"SPINE\">", "Key_0123456789", false, false), "");
  // A face that gives no picture must not leave its page behind either.
  EXPECT_FALSE(QFile::exists(TempDataFolder + "s.html"));
  // With the link flag set the picture leads to the profile and not to the large view, and both
  // sizes given are used.
  EXPECT_EQ(GetDPImage("<DP NAME=\"IMAGE\" WIDTH=\"90\" HEIGHT=\"100\">", "Key_0123456789", false, true),
            "<A HREF=\"blank.html?profileid=Key_0123456789\"><IMG SRC=\"" + front + "\" WIDTH=90 HEIGHT=100></A>");
  using CS = SkinExportOptions::CoverSource;
  // Export mode: the site's own copy, the catalogue's thumbnail of a profile
  // it knows, or (when chosen) the local file.
  const QString site = user.path() + "site/";
  // Runs the tag in export mode with fresh options each time, so that no case inherits the cover
  // source of the one before.
  auto exportImage = [&](const QString& tag, const QString& id, bool link, CS cover, bool episode) {
    SkinExportOptions o;
    o.cover = cover;
    o.exportFolder = site;
    return GetDPImage(tag, id, true, link, o, episode);
  };
  // The content differs from the other covers, so the comparison at the end would notice if the
  // wrong file were copied.
  writeBytes(CoverFolder + "E1f.jpg", "episode");
  ASSERT_EQ(::mkfifo(QFile::encodeName(CoverFolder + "777f.jpg").constData(), 0600), 0);
  const QString t = "<DP NAME=\"IMAGE\">";
  const QString thumbs = kCatalogueThumbnailBase;
  struct Case { QString tag, id; bool link; CS cover; bool episode; QString value; };
  // A thumbnail's folder is the start of the ID: 555 lies in 55/, 0123456789 in 01/. Key_555 has
  // no local cover, yet its thumbnail address is written all the same, while CopyLocal gives
  // nothing. TRV123 lacks "Key_" and gets the site's copy even when thumbnails are chosen. With
  // the link flag the outer address is the profile's page and the picture stays the same.
  const Case cases[] = {
      {t, "Key_0123456789", false, CS::CopyLocal, false,
       "<A HREF=\"../Covers/0123456789f.jpg\"><IMG SRC=\"../Covers/0123456789f.jpg\" WIDTH=160></A>"},
      {"<DP NAME=\"IMAGE\" Face=\"SPINE\">", "Key_0123456789", false, CS::Thumbnails, false, ""},
      {t, "Key_555", false, CS::Thumbnails, false,
       "<A HREF=\"" + thumbs + "55/555f.jpg\"><IMG SRC=\"" + thumbs + "55/555f.jpg\" WIDTH=160></A>"},
      {t, "Key_555", false, CS::CopyLocal, false, ""},
      {t, "TRV123", false, CS::Thumbnails, false,
       "<A HREF=\"../Covers/TRV123f.jpg\"><IMG SRC=\"../Covers/TRV123f.jpg\" WIDTH=160></A>"},
      {t, "TRV123", false, CS::LinkLocal, false,
       "<A HREF=\"" + PathToFileURL(CoverFolder + "TRV123f.jpg") + "\"><IMG SRC=\"" + PathToFileURL(CoverFolder + "TRV123f.jpg") +
           "\" WIDTH=160></A>"},
      {t, "Key_0123456789", true, CS::CopyLocal, false,
       "<A HREF=\"../Profiles/0123456789.html\"><IMG SRC=\"../Covers/0123456789f.jpg\" WIDTH=160></A>"},
      {t, "Key_0123456789", true, CS::Thumbnails, false,
       "<A HREF=\"../Profiles/0123456789.html\"><IMG SRC=\"" + thumbs + "01/0123456789f.jpg\" WIDTH=160></A>"},
      // An episode has no catalogue thumbnail: its cover is the site's own.
      {t, "E1", false, CS::Thumbnails, true, "<A HREF=\"../Covers/E1f.jpg\"><IMG SRC=\"../Covers/E1f.jpg\" WIDTH=160></A>"},
      {t, "E2", false, CS::Thumbnails, true, ""},
      // A cover that is a pipe is no picture: not copied (the copy would wait on it), not shown.
      {t, "Key_777", false, CS::CopyLocal, false, ""},
      // An ID never ends the address it is put into.
      {t, "Key_\" x'", false, CS::Thumbnails, false,
       "<A HREF=\"" + thumbs + "%22%20/%27%20x%27f.jpg\"><IMG SRC=\"" + thumbs + "%22%20/%27%20x%27f.jpg\" WIDTH=160></A>"},
      // The folder is the ID's first two characters: a surrogate pair whole.
      {t, "Key_5\U0001F600", false, CS::Thumbnails, false,
       "<A HREF=\"" + thumbs + "5%F0%9F%98%80/5%F0%9F%98%80f.jpg\"><IMG SRC=\"" + thumbs +
           "5%F0%9F%98%80/5%F0%9F%98%80f.jpg\" WIDTH=160></A>"},
  };
  // The renders also copy the covers into the site, so the whole table has to run before the
  // folder is checked.
  for (const Case& k : cases)
    EXPECT_EQ(exportImage(k.tag, k.id, k.link, k.cover, k.episode), k.value) << k.id.toStdString();
  // Each cover the site's pages show is in the site.
  for (const char* name : {"0123456789f.jpg", "TRV123f.jpg", "E1f.jpg"})
    EXPECT_EQ(readBytes(site + "Covers/" + name), readBytes(CoverFolder + name)) << name;
  // Exactly three files: the pipe, the covers that do not exist and the thumbnails have added
  // nothing to the site.
  EXPECT_EQ(QDir(site + "Covers").entryList(QDir::Files).size(), 3);
}

}  // namespace
