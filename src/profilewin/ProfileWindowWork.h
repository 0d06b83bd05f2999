#pragma once
// The profile window's work without the window: where it opens, what it
// lists (tags, users, skins, event types), what a shown profile or episode
// fills in, the review bar colours, the text pages of its web panes and the
// layout of its controls in twips.
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// ---- opening and closing ----

// The designed size of the window, in twips.
constexpr int ProfileWindowDesignWidth = 10500;
constexpr int ProfileWindowDesignHeight = 7200;
// The smallest area inside the tab strip, in twips, in which every tab shows
// its controls whole and apart: the events tab needs half the width beside
// its list for the users list and the review frame (4900), and its buttons
// reach 4825 down.
constexpr int ProfileWindowMinimumClientWidth = 9900;
constexpr int ProfileWindowMinimumClientHeight = 4900;

// The window's place in twips: [ProfileInfo] "Left", "Top", "Width" and
// "Height" of "Settings.ini", each missing or non-numeric one by default:
// right edge 1000 twips left of the main window's right edge, top a quarter of
// the main window's height below its top, the designed size.
QRectF ProfileWindowPlace(const QRectF& mainWindowTwips);
// Stores the place (the window in its normal state only; the caller checks).
void StoreProfileWindowPlace(const QRectF& placeTwips);

// The tab to open (1 to 7) from the stored "ProfileInfoLastTab": 1 for a
// missing, non-numeric, too small or too large value.
int ProfileTabFromSetting(const QString& stored);

// The offered event types as shown: "Watched", "Borrowed", "Returned", then
// the pieces of the stored "EventTypes" ("|"-separated), each translated.
QStringList EventTypeChoices(const QString& storedTypes);

// One node of the tag tree: its key ("t" + path), shown name, path (its tag)
// and the key of its parent ("" at the top level).
struct TagTreeNode {
  QString key;
  QString text;
  QString path;
  QString parentKey;
};
// The nodes for the stored tag paths (in the order given, each parent before
// its children): a trailing blank of a path is dropped, paths sharing leading
// names share their nodes, a parent without a row of its own is still made.
std::vector<TagTreeNode> BuildTagNodes(const QStringList& paths);
// The distinct stored tag paths of CurrentDatabase in path order.
QStringList StoredTagPaths();

// The users to offer (active or without the flag, in UserID order), each
// with its tick from the stored "SelectedUsers".
struct UserEntry {
  QString userId;
  bool ticked = false;
};
std::vector<UserEntry> UserListEntries(const QString& selectedUsers);

// The skin folders (below Skins) that hold a "skin.html" of any letter case,
// in the folder listing's order.
QStringList ProfileWindowSkins();

// ---- showing a record ----

// "X" when text is not empty.
QString MakeXForPresentDiscID(const QString& text);

// A review mark as a bar shows it: 0 to 9, anything else 0.
int ReviewMark(const QVariant& stored);
// The bar colour of a mark.
QColor ReviewBarColor(int mark);

struct ShownDiscRow {
  QStringList cells;  // "#", "Description A", "Description B", "A", "B", "DS", "DLA", "DLB", "F", "Location", "Slot"
  QString tipA, tipB;
};
struct EventRow {
  qint64 eventId = 0;
  QString text;     // the time stamp as the general date text
  QString type;     // translated
  QString userId;
  QString comment;
  QDateTime timestamp;
};
struct InfoRow {
  QString name, value, type;
};

// Everything a shown profile or episode fills in.
struct ShownRecord {
  bool found = false;  // the Profiles or Episodes row exists
  QString id;          // the ID shown (a profile's without the "|" group part)
  bool isEpisode = false;
  QString title;       // the record's display title
  QString easterEggs, overview, notes;
  QStringList tags;    // the paths to tick
  QStringList locks;   // translated
  std::vector<ShownDiscRow> discs;
  QString srp, purchasePlace, purchaseDate, purchasePrice;  // caption and value
  std::vector<EventRow> events;  // oldest first
  std::array<int, 4> reviews{0, 0, 0, 0};  // film, video, audio, extras
  std::vector<InfoRow> infos;
};
// The captions of the four price boxes alone: SRP, place, date, price.
std::array<QString, 4> PriceCaptions();
// Reads the record from CurrentDatabase. found false (and nothing else read)
// when the ID names no row; an empty profile ID reads nothing.
ShownRecord LoadShownRecord(const QString& id, bool isEpisode);
// An event row as the list shows it.
EventRow EventRowOf(qint64 eventId, const QString& text, const QString& type, const QString& userId,
                    const QString& comment, const QDateTime& timestamp);

// ---- text pages ----

// The page of a text pane: markup texts ("<br" in exact case) get every "..\"
// replaced by the temporary folder's file address (blanks as "%20"), others
// their line breaks as "<br/>"; a text without "<html>" (any case) is framed.
QString TextPageHtml(const QString& text, const QString& tempFolder);
// Writes the page "HTMLTemp" + name + ".html" into the temporary folder (UTF-8
// with a byte-order mark) and returns its path ("" when it cannot be written).
QString WriteTextPage(const QString& text, const QString& name);
// The info value's text for its page: a web address of an info typed "Link"
// or "URL" as one anchor, an "IMDb" info's title number as one anchor to the
// IMDb address, everything else as text (escaped as HTML only where it is made
// an anchor's text or address).
QString InfoValueText(const InfoRow& info, const QString& imdbBase);

// ---- layout ----

// The controls' rectangles in twips for a tab strip client area (left, top,
// width, height) and the given design sizes; a rectangle with a negative size
// means the window is too small for that control, which then stays as it was.
// Keys are the control names (frameTags, treeTags, listEvents, ...).
QHash<QString, QRectF> ProfileWindowLayout(const QRectF& client);

// The controls of each tab (1 to 7).
QStringList ProfileTabControls(int tab);
