// The profile window's work without the window: placement, settings, tags,
// users, skins, a shown record, bar colours, text pages, infos and layout.
#include "ProfileWindowFixture.h"

#include <QGroupBox>
#include <QLabel>

#include "core/DateText.h"
#include "core/INIFile.h"
#include "core/UniFunctions.h"
#include "profilewin/ProfileWindowWork.h"
#include "shell/Twips.h"
#include "support/LayoutCheck.h"

TEST_F(ProfileWindowTest, PlaceDefaultsBesideTheMainWindowAndReadsStoredValues) {
  const QRectF main(3000, 1500, 24000, 12000);
  // No [ProfileInfo]: right edge 1000 twips left of the main window's, a quarter of its height lower.
  QRectF r = ProfileWindowPlace(main);
  EXPECT_EQ(r.left() + r.width(), main.left() + main.width() - 1000);
  EXPECT_EQ(r.top(), main.top() + main.height() / 4);
  EXPECT_EQ(r.size(), QSizeF(ProfileWindowDesignWidth, ProfileWindowDesignHeight));

  // A stored width does not move the default left edge; a non-numeric value falls back.
  WriteINIString("ProfileInfo", "Width", "5000", SettingsFile);
  WriteINIString("ProfileInfo", "Top", "x12", SettingsFile);
  r = ProfileWindowPlace(main);
  EXPECT_EQ(r.width(), 5000);
  EXPECT_EQ(r.left(), main.left() + main.width() - ProfileWindowDesignWidth - 1000);
  EXPECT_EQ(r.top(), main.top() + main.height() / 4);

  StoreProfileWindowPlace(QRectF(15, 30, 6000, 4500));
  EXPECT_EQ(ProfileWindowPlace(main), QRectF(15, 30, 6000, 4500));
}

TEST_F(ProfileWindowTest, StoredTabAndEventTypes) {
  const std::pair<const char*, int> tabs[] = {{"1", 1}, {"5", 5}, {"7", 7}, {"9", 1}, {"0", 1}, {"-2", 1}, {"x", 1}, {"", 1}};
  for (const auto& [stored, tab] : tabs) EXPECT_EQ(ProfileTabFromSetting(stored), tab) << stored;

  EXPECT_EQ(EventTypeChoices(""), QStringList({"Watched", "Borrowed", "Returned"}));
  EXPECT_EQ(EventTypeChoices("Lent|Gift"), QStringList({"Watched", "Borrowed", "Returned", "Lent", "Gift"}));
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Watched', 'Gesehen'), ('Gift', 'Geschenk')");
  UseUserDefinedStrings = true;
  EXPECT_EQ(EventTypeChoices("Gift"), QStringList({"Gesehen", "Borrowed", "Returned", "Geschenk"}));
}

TEST_F(ProfileWindowTest, TagNodesShareTheirParentsAndDropOneTrailingBlank) {
  addProfile("P1", "A");
  addProfile("P2", "B");
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES "
      "('P1', 'Horror', 'Genre/Horror'), ('P1', 'Comedy', 'Genre/Comedy '), ('P2', 'Mood', 'Mood'), "
      "('P2', 'Horror', 'Genre/Horror')");
  QStringList shown;
  for (const TagTreeNode& n : BuildTagNodes(StoredTagPaths())) shown << n.key + "|" + n.text + "|" + n.path + "|" + n.parentKey;
  EXPECT_EQ(shown, QStringList({"tGenre|Genre|Genre|", "tGenre/Comedy|Comedy|Genre/Comedy|tGenre",
                                "tGenre/Horror|Horror|Genre/Horror|tGenre", "tMood|Mood|Mood|"}));
}

TEST_F(ProfileWindowTest, UsersOfferedAreActiveOnesWithTheStoredTicks) {
  addUsers();
  QStringList shown;
  for (const UserEntry& u : UserListEntries("Carl|Bob")) shown << u.userId + (u.ticked ? "+" : "-");
  // A Null IsActive counts as active; Carl is inactive even though he was ticked.
  EXPECT_EQ(shown, QStringList({"Ann-", "Bob+"}));
}

TEST_F(ProfileWindowTest, SkinsAreFoldersWithASkinFileOfAnyCase) {
  addSkin("Alpha", "Skin.html");
  addSkin("Beta", "SKIN.html");
  addSkin("Gamma", "");
  addSkin("Delta", "skin.htm");
  EXPECT_EQ(ProfileWindowSkins(), QStringList({"Alpha", "Beta"}));
}

TEST_F(ProfileWindowTest, ReviewMarksAndBarColours) {
  const std::pair<int, QColor> colours[] = {{9, QColor(0, 150, 0)},    {8, QColor(0, 200, 0)},
                                            {7, QColor(175, 200, 0)},  {6, QColor(175, 200, 0)},
                                            {5, QColor(227, 159, 72)}, {4, QColor(227, 159, 72)},
                                            {3, QColor(200, 0, 0)},    {0, QColor(200, 0, 0)}};
  for (const auto& [mark, colour] : colours) EXPECT_EQ(ReviewBarColor(mark), colour) << mark;
  for (const QVariant& bad : {QVariant(12), QVariant(-1), QVariant(), QVariant("x")})
    EXPECT_EQ(ReviewMark(bad), 0) << bad.toString().toStdString();
  EXPECT_EQ(ReviewMark(QVariant(7)), 7);
}

TEST_F(ProfileWindowTest, AShownProfileFillsEveryTab) {
  addProfile("Key_12", "Heat");
  sql("UPDATE Profiles SET Overview = 'Story', Notes = 'Mine', Eastereggs = 'Egg' WHERE ProfileID = 'Key_12'");
  sql("INSERT INTO Currencies (CurrencyID, CurrencyName) VALUES ('EUR', 'Euro')");
  sql("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_12', 19.99, 'EUR')");
  sql("INSERT INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) "
      "VALUES ('Key_12', 9.5, 'EUR', '2024-03-05 00:00:00', NULL)");
  sql("INSERT INTO Discs (ProfileID, DiscNo, Description, DiscIDSideA, LabelSideA, DualSided, Flipper, Location) "
      "VALUES ('Key_12', 2, 'Extras', '', 'Label', 1, 0, 'Shelf'), ('Key_12', 1, 'Film', 'ABC', '', 0, 1, NULL)");
  addUsers();
  sql("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp, Comment) VALUES "
      "(7, 'Key_12', 'Ann', 'Watched', '2024-05-01 20:15:00', 'late'), "
      "(3, 'Key_12', 'Bob', 'Borrowed', '2023-01-02 00:00:00', NULL)");
  sql("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('Key_12', 9, 12, -1, 4)");
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_12', 'Overview')");
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_12', 'Horror', 'Genre/Horror')");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES ('Key_12', 'Site', 'x', 'Link')");

  // A grouped view's key names the profile before its "|".
  const ShownRecord r = LoadShownRecord("Key_12|3", false);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.id, "Key_12");
  EXPECT_EQ(r.title, "Heat");
  EXPECT_EQ(r.overview, "Story");
  EXPECT_EQ(r.easterEggs, "Egg");
  EXPECT_EQ(r.tags, QStringList{"Genre/Horror"});
  EXPECT_EQ(r.locks, QStringList{"Overview"});
  ASSERT_EQ(r.discs.size(), 2u);
  EXPECT_EQ(r.discs[0].cells, QStringList({"1", "Film", "", "X", "", "", "", "", "X", "", ""}));
  // Side A with a label but no ID: "X", the tooltip of the empty ID.
  EXPECT_EQ(r.discs[1].cells.mid(3, 3), QStringList({"X", "", "X"}));
  EXPECT_EQ(r.discs[1].tipA, " (Label)");
  EXPECT_EQ(r.srp, "Suggested Retail Price: 19.99 Euro");
  EXPECT_EQ(r.purchasePlace, "Purchase Place: ");
  EXPECT_EQ(r.purchaseDate, "Purchase Date: " + GeneralDateText(QVariant("2024-03-05 00:00:00")));
  EXPECT_EQ(r.purchasePrice, "Purchase Price: 9.5 Euro");
  ASSERT_EQ(r.events.size(), 2u);  // oldest first
  EXPECT_EQ(r.events[0].eventId, 3);
  EXPECT_EQ(r.events[1].userId, "Ann");
  EXPECT_EQ(r.events[1].comment, "late");
  EXPECT_EQ(r.events[1].text, GeneralDateText(QVariant("2024-05-01 20:15:00")));
  EXPECT_EQ(r.reviews, (std::array<int, 4>{9, 0, 0, 4}));
  ASSERT_EQ(r.infos.size(), 1u);

  // Without a Currencies row the boxes keep their captions alone.
  sql("UPDATE SRPInfo SET CurrencyID = NULL");
  EXPECT_EQ(LoadShownRecord("Key_12", false).srp, "Suggested Retail Price:");
}

TEST_F(ProfileWindowTest, AnEpisodeHasCaptionsAloneAndAMissingRecordIsNotFound) {
  addEpisode();
  sql("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('Key_S101', 5, 5, 5, 5)");
  const ShownRecord e = LoadShownRecord("Key_S101", true);
  ASSERT_TRUE(e.found);
  EXPECT_EQ(e.title, "Pilot");
  EXPECT_EQ(e.overview, "Episode text");
  EXPECT_TRUE(e.discs.empty());
  EXPECT_EQ(e.easterEggs, "");
  EXPECT_EQ(e.srp, "Suggested Retail Price:");
  EXPECT_EQ(e.purchasePrice, "Purchase Price:");
  EXPECT_EQ(e.reviews[0], 5);

  EXPECT_FALSE(LoadShownRecord("Nope", false).found);
  EXPECT_FALSE(LoadShownRecord("|3", false).found);
}

TEST_F(ProfileWindowTest, TextPages) {
  const QString temp = "/tmp/my temp/";
  const QString frame =
      "<html><head><style type='text/css'> body { margin: 10px; font: 10pt Arial; text-align: justify; } "
      "p { margin: 0.5em auto }</style></head><body>%1</body></html>";
  const std::pair<QString, QString> cases[] = {
      {"a\r\nb", frame.arg("a<br/>b")},
      {"a\nb", frame.arg("a<br/>b")},
      {"", frame.arg("")},
      // Capital line-break tags are no markup: line breaks convert, "..\" stays.
      {"<BR>x\n..\\img.png", frame.arg("<br>x<br/>..&#92;img.png")},
      {"one<br>two\n<img src='..\\pic.jpg'>", frame.arg("one<br>two\n<img src=file:///tmp/my%20temp/pic.jpg>")},
      // A text that is a whole page shows inside the program's page, without its frame.
      {"<HTML><body>x\ny</body></HTML>", frame.arg("x<br/>y")},
      // The collection's text keeps its formatting only.
      {"a<iframe srcdoc=\"<script>x()</script>\"></iframe>\n<b onclick=\"x()\">b</b>", frame.arg("a<br/><b>b</b>")},
      {"<html><head><base href=\"https://x.org/\"><style>p{}</style></head><body>x</body></html>", frame.arg("x")},
  };
  for (const auto& [text, page] : cases) EXPECT_EQ(TextPageHtml(text, temp), page) << text.toStdString();

  const QString file = WriteTextPage("a\nb", "Notes");
  EXPECT_EQ(file, TempDataFolder + "HTMLTempNotes.html");
  EXPECT_TRUE(readBytes(file).startsWith("\xEF\xBB\xBF<html>"));
}

TEST_F(ProfileWindowTest, InfoValuesBecomeAnchorsOnlyForWebAddressesAndIMDbNumbers) {
  const QString imdb = "https://www.imdb.com/title/";
  const std::pair<InfoRow, QString> cases[] = {
      {{"Site", "https://example.org/?a=1&b=2", "Link"},
       "<a href='https://example.org/?a=1&amp;b=2' target='_blank'>https://example.org/?a=1&amp;b=2</a>"},
      {{"Site", "http://x.org/'><script>", "URL"},
       "<a href='http://x.org/&#39;&gt;&lt;script&gt;' target='_blank'>http://x.org/'&gt;&lt;script&gt;</a>"},
      {{"IMDb", "tt0123456", "Text"},
       "<a href ='https://www.imdb.com/title/tt0123456' target='_blank'>tt0123456</a>"},
      // Typed "Link" as well: one IMDb anchor, not one inside another.
      {{"IMDb", "0123456", "Link"}, "<a href ='https://www.imdb.com/title/0123456' target='_blank'>0123456</a>"},
      {{"IMDb", "tt1' onclick='x", "Text"}, "tt1' onclick='x"},
      {{"Site", "https://example.org", "link"}, "https://example.org"},
      {{"imdb", "tt0123456", "Text"}, "tt0123456"},
      {{"Site", "javascript:alert(1)", "Link"}, "javascript:alert(1)"},
      {{"Note", "a <b>\nc", "Text"}, "a &lt;b&gt;\nc"},
  };
  for (const auto& [info, text] : cases) EXPECT_EQ(InfoValueText(info, imdb), text) << info.value.toStdString();
}

namespace {

// Every tab's controls placed for a client area (in twips) on a window of
// their own, as the profile window shows them, and what the layout check
// finds there: frames hold nothing here, so each control is seen beside the
// others and inside the frame drawn around it.
QStringList tabLayoutFaults(const QRectF& client) {
  const QHash<QString, QRectF> rects = ProfileWindowLayout(client);
  QStringList faults;
  for (int tab = 1; tab <= 7; ++tab) {
    QWidget window;
    window.resize(PixelsFromTwips(client.right()), PixelsFromTwips(client.bottom()));
    for (const QString& name : ProfileTabControls(tab)) {
      QWidget* w = name.startsWith("frame") ? static_cast<QWidget*>(new QGroupBox(&window)) : new QLabel(&window);
      w->setObjectName(name);
      const QRectF r = rects.value(name);
      SetTwipsGeometry(w, r.left(), r.top(), r.width(), r.height());
    }
    window.show();
    for (const QString& fault : LayoutFaults(&window)) faults << QStringLiteral("tab %1: ").arg(tab) + fault;
  }
  return faults;
}

}  // namespace

TEST_F(ProfileWindowTest, LayoutFollowsTheClientArea) {
  const QRectF smallest(0, 400, ProfileWindowMinimumClientWidth, ProfileWindowMinimumClientHeight);
  const QRectF large(0, 400, 15000, 9000);
  for (const QRectF& client : {smallest, large}) {
    EXPECT_EQ(tabLayoutFaults(client).join("\n").toStdString(), "") << client.width() << " x " << client.height();
    // The text pages fill the client area.
    const auto r = ProfileWindowLayout(client);
    for (const char* page : {"Overview", "Notes", "Easteregg"}) EXPECT_EQ(r[page], client) << page;
  }
  // Below the smallest client area the window allows, the events tab's
  // controls would be cut off: the check sees the controls placed here.
  EXPECT_TRUE(tabLayoutFaults(QRectF(0, 400, 6000, 3000)).join("\n").contains("tab 5: leaves the window: frameReview"));
  // The lists and web panes take what a larger window gains.
  const auto a = ProfileWindowLayout(smallest), b = ProfileWindowLayout(large);
  for (const char* grows : {"treeTags", "listEvents", "listInfoNames", "WebInfoValue", "ListSkins", "WebSkin"})
    EXPECT_TRUE(b[grows].width() > a[grows].width() || b[grows].height() > a[grows].height()) << grows;
  // Tabs 6 and 7 share a rectangle but not a control.
  for (const QString& c : ProfileTabControls(6)) EXPECT_FALSE(ProfileTabControls(7).contains(c));
  EXPECT_TRUE(ProfileTabControls(5).contains("frameReview"));
  EXPECT_TRUE(ProfileTabControls(8).isEmpty());
}
