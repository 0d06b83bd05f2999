#pragma once
// Rendering a profile or episode through a skin into a browser of the
// program (the main window's web pane, the profile window's preview, the skin
// editor's preview), choosing the web pane's skin, and the links of rendered
// pages ("blank.html?actorid=...", "?profileid=...", "?episodeid=...").
#include <QString>
#include <QUrl>

// What DisplaySkin needs of a browser; the web pane implements it, tests
// pass a recording double.
class SkinBrowser {
 public:
  virtual ~SkinBrowser() = default;
  // "about:blank" or a local file path.
  virtual void navigate(const QString& target) = 0;
  virtual void hideBrowser() = 0;
};

// The template's text by its first byte: EF UTF-8 (mark dropped), FF UTF-16
// little-endian (mark dropped), else "ANSI" (UTF-8, Windows-1252 fallback).
QString ReadSkinTemplate(const QString& file);
// The folder of the skin (with a trailing "/"): the folder of that name in
// Skins, found without regard to letter case; "" for a name that is no single
// folder name inside Skins.
QString SkinFolder(const QString& skinName);
// The names of the skin folders in Skins.
QStringList SkinNames();

// Renders the profile or episode id through the skin into the browser
// ("Temp.html" in the temporary folder) and returns true only when the skin's
// own "Skin.html" was rendered. skinText, when given, is rendered instead
// (preview; returns false). An empty skin name opens the skin chooser; a
// missing skin tells the user and switches the web pane off. A page whose tags
// fail is written unparsed (the failure is traced).
bool DisplaySkin(SkinBrowser& browser, const QString& skinName, const QString& id, bool isEpisode,
                 const QString& backId = QString(), const QString& skinText = QString());

// The skin chooser: offers the skin folders, takes a picked or typed name
// (made file-safe), creates a new skin for a new name, makes it CurrentSkin,
// switches the web pane on and shows the selection again. False after Cancel
// or for a name that cannot name a skin (nothing changes then).
bool SelectSkin();

// The link base of rendered pages: the file URL of blank.html in the
// temporary folder.
QString SkinLinkBase();
// A program link's value: UTF-8 percent-encoded.
QString SkinLinkValue(const QString& value);
// "blank.html?actorid=" with the name and birth year percent-encoded and
// joined by "|" (the birth year 0 when none).
QString ActorLink(const QString& name, const QString& birthYear);

// The secret of this run that the web pane's click script puts into
// "openurl" links, so that a page's own scripts cannot open web addresses.
QString SkinLinkToken();

// What a navigation of a rendered page leads to.
struct SkinLinkAction {
  enum Kind {
    Proceed,   // the navigation goes ahead (about:blank, Temp.html, cover pages)
    Cancel,    // stopped, nothing else happens
    OpenExternal,  // stopped; a link the user clicked opens in the default browser
    Actor,     // the person's appearances in the list window
    Profile,   // ShowMovie
    Episode    // the episode page with a Back button
  } kind = Proceed;
  QString name;       // Actor
  QString birthYear;  // Actor
  QString id;         // Profile, Episode
  QString url;        // OpenExternal
};
// Routes a navigation: program links to their actions, other local pages go
// ahead, web addresses never load in the pane. A user's click on a web link
// reaches the router as "openurl=<token>|<url>" from the pane's click script
// (which alone knows SkinLinkToken) and opens in the default browser; a
// script's navigation is refused. Program links act only when userClick.
SkinLinkAction RouteSkinLink(const QUrl& url, bool userClick);
