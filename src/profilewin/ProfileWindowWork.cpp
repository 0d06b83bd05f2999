/*
 * Does the profile window's work that needs no widgets: it reads and stores settings, collects a
 * record from the database, builds pages and computes the layout. LoadShownRecord() gathers a
 * record's rows into one ShownRecord, already translated and formatted for display. Its texts can
 * then go through WriteTextPage(), which wraps them with TextPageHtml() and returns a file path
 * for a web pane. ProfileWindowLayout() and ProfileTabControls() share control names: one gives
 * the places, the other which controls belong to a tab. Settings come from SettingsFile and
 * records from CurrentDb(), so a database must be open before anything is loaded.
 */
#include "profilewin/ProfileWindowWork.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include "core/DateText.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "core/ValueHelpers.h"
#include "database/ChildRows.h"
#include "database/TitleRules.h"
#include "display/DisplayText.h"
#include "skins/CollectionMarkup.h"
#include "skins/SkinFiles.h"

namespace {
const QString kProfileWindowWorkSection = QStringLiteral("ProfileInfo");

// Null gives an empty text, a number is written the way the default locale writes it with at most
// 15 significant digits, and other text stays as stored. Under a German locale 19.5 becomes
// "19,5".
QString numberText(const QVariant& v) {
  if (v.isNull()) return QString();
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? QLocale().toString(d, 'g', 15) : v.toString();
}

// toHtmlEscaped() leaves the single quote alone, but the links built below put their addresses in
// single quotes, where it would end the attribute. The replacement comes after the escaping, or
// the & of &#39; would be escaped again.
QString escapeAttr(const QString& s) { return s.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")); }
}  // namespace

// ---- opening and closing ----

QRectF ProfileWindowPlace(const QRectF& main) {
  // Without stored values the window starts near the main window's right edge and a quarter down
  // its height. For a main window at 0, 400 that is 15000 wide and 8000 high, left is 14000 less
  // the design width and top is 2400.
  const int left = GetINIInt(kProfileWindowWorkSection, QStringLiteral("Left"),
                             static_cast<int>(main.left() + main.width() - ProfileWindowDesignWidth - 1000), SettingsFile);
  const int top = GetINIInt(kProfileWindowWorkSection, QStringLiteral("Top"), static_cast<int>(main.top() + main.height() / 4), SettingsFile);
  const int width = GetINIInt(kProfileWindowWorkSection, QStringLiteral("Width"), ProfileWindowDesignWidth, SettingsFile);
  const int height = GetINIInt(kProfileWindowWorkSection, QStringLiteral("Height"), ProfileWindowDesignHeight, SettingsFile);
  return QRectF(left, top, width, height);
}

// Uses the section and keys that ProfileWindowPlace() reads; a key changed on one side only would
// bring back the default place. Values are rounded to whole numbers because they are read back as
// integers.
void StoreProfileWindowPlace(const QRectF& r) {
  WriteINIString(kProfileWindowWorkSection, QStringLiteral("Left"), QString::number(qRound(r.left())), SettingsFile);
  WriteINIString(kProfileWindowWorkSection, QStringLiteral("Top"), QString::number(qRound(r.top())), SettingsFile);
  WriteINIString(kProfileWindowWorkSection, QStringLiteral("Width"), QString::number(qRound(r.width())), SettingsFile);
  WriteINIString(kProfileWindowWorkSection, QStringLiteral("Height"), QString::number(qRound(r.height())), SettingsFile);
}

int ProfileTabFromSetting(const QString& stored) {
  bool ok = false;
  const int tab = stored.trimmed().toInt(&ok);
  // " 3 " gives tab 3; "0", "8", an empty text and anything that is not a number give tab 1.
  return ok && tab >= 1 && tab <= 7 ? tab : 1;
}

QStringList EventTypeChoices(const QString& storedTypes) {
  QStringList out;
  for (const char* fixed : {"Watched", "Borrowed", "Returned"}) out << Translate(QString::fromLatin1(fixed));
  // Splitting an empty text yields one empty piece, which would add a blank choice after the three
  // fixed ones. "A|B" adds two, for five in all.
  if (!storedTypes.isEmpty())
    for (const QString& piece : storedTypes.split(QLatin1Char('|'))) out << Translate(piece);
  return out;
}

// Turns paths into a flat node list in which a parent comes before its children, so a tree can be
// filled in one pass. "A/B" and "A/C" give tA, then tA/B and tA/C, both with parent tA. Nodes are
// told apart by their whole path, so the same name may stand under different parents.
std::vector<TagTreeNode> BuildTagNodes(const QStringList& paths) {
  std::vector<TagTreeNode> nodes;
  QSet<QString> known;
  for (QString path : paths) {
    // Takes off a single trailing blank, so "A/B " and "A/B" lead to the same node.
    if (path.endsWith(QLatin1Char(' '))) path.chop(1);
    const QStringList names = path.split(QLatin1Char('/'));
    // split() returns at least one piece, even for an empty path, so first() is valid here.
    QString built = names.first();
    if (!known.contains(built)) {
      nodes.push_back({QStringLiteral("t") + built, built, built, QString()});
      known.insert(built);
    }
    for (int i = 1; i < names.size(); ++i) {
      const QString parent = built;
      built = parent + QLatin1Char('/') + names[i];
      // built already holds the longer path at this point, so the next level still finds its right
      // parent when this node is skipped.
      if (known.contains(built)) continue;
      nodes.push_back({QStringLiteral("t") + built, names[i], built, QStringLiteral("t") + parent});
      known.insert(built);
    }
  }
  return nodes;
}

QStringList StoredTagPaths() {
  QStringList out;
  Recordset rs = CurrentDb().openRecordset(
      QStringLiteral("SELECT DISTINCT FullyQualifiedName FROM Tags ORDER BY FullyQualifiedName"));
  for (; !rs.eof(); rs.moveNext()) {
    const QString path = rs.text(QStringLiteral("FullyQualifiedName"));
    if (!path.isEmpty()) out << path;
  }
  return out;
}

std::vector<UserEntry> UserListEntries(const QString& selectedUsers) {
  const QStringList selected = selectedUsers.split(QLatin1Char('|'));
  std::vector<UserEntry> out;
  Recordset rs = CurrentDb().openRecordset(QStringLiteral("SELECT UserID, IsActive FROM Users ORDER BY UserID"));
  for (; !rs.eof(); rs.moveNext()) {
    // A user whose IsActive is null counts as active; only a stored false leaves the user out.
    if (!rs.value(QStringLiteral("IsActive")).isNull() && !rs.boolean(QStringLiteral("IsActive"))) continue;
    const QString user = rs.text(QStringLiteral("UserID"));
    // Whole names are compared: with "Anna|Bob" selected, a user "Ann" is not marked.
    out.push_back({user, selected.contains(user)});
  }
  return out;
}

QStringList ProfileWindowSkins() {
  QStringList out;
  const QDir skins(SkinsFolder());
  for (const QString& folder : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QStringList files = QDir(skins.filePath(folder)).entryList(QDir::Files);
    // A folder counts as a skin when it holds skin.html in whatever case. The break keeps it from
    // being listed twice where a file system allows both Skin.html and skin.html.
    for (const QString& f : files)
      if (f.compare(QLatin1String("skin.html"), Qt::CaseInsensitive) == 0) {
        out << folder;
        break;
      }
  }
  return out;
}

// ---- showing a record ----

QString MakeXForPresentDiscID(const QString& text) { return text.isEmpty() ? QString() : QStringLiteral("X"); }

int ReviewMark(const QVariant& stored) {
  bool ok = false;
  const int mark = stored.toInt(&ok);
  // Null, text and numbers outside 0 to 9 become 0, so a stored 10 shows as 0 and not as 9.
  return ok && mark >= 0 && mark <= 9 ? mark : 0;
}

// The tests run from the highest mark down, and each relies on the ones before it: 9, then 8, then
// 6 and 7, then 4 and 5, and the last color for 3 and below.
QColor ReviewBarColor(int mark) {
  if (mark == 9) return QColor(0, 150, 0);
  if (mark > 7) return QColor(0, 200, 0);
  if (mark > 5) return QColor(175, 200, 0);
  if (mark > 3) return QColor(227, 159, 72);
  return QColor(200, 0, 0);
}

std::array<QString, 4> PriceCaptions() {
  return {Translate(QStringLiteral("Suggested Retail Price:")), Translate(QStringLiteral("Purchase Place:")),
          Translate(QStringLiteral("Purchase Date:")), Translate(QStringLiteral("Purchase Price:"))};
}

EventRow EventRowOf(qint64 eventId, const QString& text, const QString& type, const QString& userId,
                    const QString& comment, const QDateTime& timestamp) {
  return EventRow{eventId, text, type, userId, comment, timestamp};
}

// Returns early with found left unset when the id is empty or has no row. The price captions are
// filled in before that, so the labels can be shown without a record.
ShownRecord LoadShownRecord(const QString& rawId, bool isEpisode) {
  ShownRecord r;
  r.isEpisode = isEpisode;
  // A profile's list key may carry more after a bar: "123|x" is looked up as "123". An episode's
  // id is used whole.
  r.id = isEpisode ? rawId : rawId.section(QLatin1Char('|'), 0, 0);
  const auto captions = PriceCaptions();
  r.srp = captions[0];
  r.purchasePlace = captions[1];
  r.purchaseDate = captions[2];
  r.purchasePrice = captions[3];
  if (r.id.isEmpty()) return r;
  Database& db = CurrentDb();
  const DbParams id{r.id};
  Recordset row = isEpisode ? db.openRecordset(QStringLiteral("SELECT * FROM Episodes WHERE EpisodeID = ?"), id)
                            : db.openRecordset(QStringLiteral("SELECT * FROM Profiles WHERE ProfileID = ?"), id);
  if (row.eof()) return r;
  r.found = true;
  r.title = isEpisode ? GetEpisodeTitle(row) : GetProfileTitle(row, false, false);
  r.overview = row.text(QStringLiteral("Overview"));
  r.notes = row.text(QStringLiteral("Notes"));
  if (!isEpisode) r.easterEggs = row.text(QStringLiteral("EasterEggs"));

  // From here on the child tables are asked by r.id for both kinds of record: for an episode, the
  // ProfileID column is matched against the episode's id.
  r.tags = ChildValues(db, ChildList::Tags, r.id, QStringLiteral("FullyQualifiedName"));
  Recordset locks = db.openRecordset(QStringLiteral("SELECT LockName FROM Locks WHERE ProfileID = ?"), id);
  for (; !locks.eof(); locks.moveNext()) r.locks << Translate(locks.text(QStringLiteral("LockName")));

  if (!isEpisode) {
    Recordset discs = db.openRecordset(QStringLiteral("SELECT * FROM Discs WHERE ProfileID = ? ORDER BY DiscNo"), id);
    for (; !discs.eof(); discs.moveNext()) {
      auto t = [&](const char* c) { return discs.text(QString::fromLatin1(c)); };
      ShownDiscRow d;
      // The eleven cells are told apart by position alone, so a change of their order must be
      // matched wherever they are read. A side gets its X when either its disc ID or its label is
      // present, since the two texts are joined before the test.
      d.cells = {numberText(discs.value(QStringLiteral("DiscNo"))),
                 Translate(t("Description")),
                 Translate(t("DescriptionSideB")),
                 MakeXForPresentDiscID(t("DiscIDSideA") + t("LabelSideA")),
                 MakeXForPresentDiscID(t("DiscIDSideB") + t("LabelSideB")),
                 BoolToX(t("DualSided")),
                 BoolToX(t("DualLayered")),
                 BoolToX(t("DualLayeredSideB")),
                 BoolToX(t("Flipper")),
                 t("Location"),
                 t("Slot")};
      // The cells show only an X for a side; the tips keep the ID itself with the label in
      // parentheses.
      d.tipA = t("DiscIDSideA") + QStringLiteral(" (") + t("LabelSideA") + QLatin1Char(')');
      d.tipB = t("DiscIDSideB") + QStringLiteral(" (") + t("LabelSideB") + QLatin1Char(')');
      r.discs.push_back(d);
    }
    Recordset srp = db.openRecordset(
        QStringLiteral("SELECT s.SRPValue, c.CurrencyName FROM SRPInfo s, Currencies c "
                       "WHERE s.ProfileID = ? AND s.CurrencyID = c.CurrencyID"),
        id);
    // Only the first row is used, and the join returns one only when the currency is found.
    // Otherwise the caption stays without a value.
    if (!srp.eof())
      r.srp += QLatin1Char(' ') + numberText(srp.value(QStringLiteral("SRPValue"))) + QLatin1Char(' ') +
               Translate(srp.text(QStringLiteral("CurrencyName")));
    Recordset buy = db.openRecordset(
        QStringLiteral("SELECT p.Price, c.CurrencyName, p.PurchasePlace, p.PurchaseDate FROM PurchaseInfo p, "
                       "Currencies c WHERE p.ProfileID = ? AND p.CurrencyID = c.CurrencyID"),
        id);
    if (!buy.eof()) {
      r.purchasePlace += QLatin1Char(' ') + buy.text(QStringLiteral("PurchasePlace"));
      r.purchaseDate += QLatin1Char(' ') + GeneralDateText(buy.value(QStringLiteral("PurchaseDate")));
      r.purchasePrice += QLatin1Char(' ') + numberText(buy.value(QStringLiteral("Price"))) + QLatin1Char(' ') +
                         Translate(buy.text(QStringLiteral("CurrencyName")));
    }
  }

  Recordset events = db.openRecordset(
      QStringLiteral("SELECT EventID, EventTimeStamp, EventType, UserID, Comment FROM Events "
                     "WHERE ProfileID = ? ORDER BY EventTimeStamp"),
      id);
  // Each event keeps its time twice: as text for display and as a date value. The type is
  // translated here, while user and comment stay as stored.
  for (; !events.eof(); events.moveNext())
    r.events.push_back(EventRowOf(events.integer(QStringLiteral("EventID")),
                                  GeneralDateText(events.value(QStringLiteral("EventTimeStamp"))),
                                  Translate(events.text(QStringLiteral("EventType"))),
                                  events.text(QStringLiteral("UserID")), events.text(QStringLiteral("Comment")),
                                  DateFromValue(events.value(QStringLiteral("EventTimeStamp")))));

  Recordset review = db.openRecordset(QStringLiteral("SELECT * FROM Reviews WHERE ProfileID = ?"), id);
  if (!review.eof()) {
    // i follows the order of the column names, so reviews[0] is Film and reviews[3] is Extras.
    // Without a review row the array keeps its initial values.
    int i = 0;
    for (const char* c : {"Film", "Video", "Audio", "Extras"})
      r.reviews[i++] = ReviewMark(review.value(QString::fromLatin1(c)));
  }

  Recordset infos =
      db.openRecordset(QStringLiteral("SELECT InfoName, InfoValue, InfoType FROM AdditionalInfo WHERE ProfileID = ?"), id);
  for (; !infos.eof(); infos.moveNext())
    r.infos.push_back({infos.text(QStringLiteral("InfoName")), infos.text(QStringLiteral("InfoValue")),
                       infos.text(QStringLiteral("InfoType"))});
  return r;
}

// ---- text pages ----

QString TextPageHtml(const QString& textIn, const QString& tempFolder) {
  // The collection's text keeps its formatting only; the page frame below is the program's own.
  QString text = AllowedMarkup(textIn);
  // A text with its own breaks is taken as markup and its line ends stay plain white space; only
  // then are "..\" references pointed at the temporary folder, from which text panes may read. In
  // other text the line ends must become breaks to be seen at all.
  if (textIn.contains(QLatin1String("<br"))) {  // as the text was written: "<BR>" does not count
    QString folder = tempFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    text.replace(QStringLiteral("..\\"), PathToFileURL(folder));
  } else {
    // The pair goes first: replacing \r and \n singly would turn one Windows line end into two
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br/>"));
    text.replace(QLatin1Char('\r'), QStringLiteral("<br/>"));
    text.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
  }
  // Text that brings its own <html> tag, in upper or lower case, is not wrapped a second time.
  if (!text.toLower().contains(QLatin1String("<html>")))
    text = QStringLiteral(
               "<html><head><style type='text/css'> body { margin: 10px; font: 10pt Arial; text-align: justify; } "
               "p { margin: 0.5em auto }</style></head><body>") +
           text + QStringLiteral("</body></html>");
  return text;
}

// The file name depends only on name, so a later page of the same name replaces the earlier one.
// An empty result means that the folder could not be made or the file not written.
QString WriteTextPage(const QString& text, const QString& name) {
  QString folder = TempDataFolder;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  try {
    CreateFolderPath(folder);
  } catch (const FileError&) {
    return QString();
  }
  const QString file = folder + QStringLiteral("HTMLTemp") + name + QStringLiteral(".html");
  return WriteUTF8File(TextPageHtml(text, folder), file) ? file : QString();
}

// The result is always markup: the value is escaped in all three cases, so a "<" in it shows as a
// character. The '_blank' target makes a click ask for a new window, which
// TextPage::createWindow() answers by passing the address to the default browser.
QString InfoValueText(const InfoRow& info, const QString& imdbBase) {
  // Accepts "tt0012345" and "0012345" but not "tt" alone or a number with other text around it. It
  // is static so that the pattern is built once.
  static const QRegularExpression imdbNumber(QStringLiteral("^(tt)?[0-9]+$"));
  if (info.name == QLatin1String("IMDb") && imdbNumber.match(info.value).hasMatch())
    return QStringLiteral("<a href ='") + escapeAttr(ImdbAddress(imdbBase, info.value)) +
           QStringLiteral("' target='_blank'>") + info.value.toHtmlEscaped() + QStringLiteral("</a>");
  // The type alone is not enough: a Link or URL row whose value is no web address is shown as
  // plain escaped text.
  if ((info.type == QLatin1String("Link") || info.type == QLatin1String("URL")) && IsWebAddress(info.value))
    return QStringLiteral("<a href='") + escapeAttr(info.value) + QStringLiteral("' target='_blank'>") +
           info.value.toHtmlEscaped() + QStringLiteral("</a>");
  return info.value.toHtmlEscaped();
}

// ---- layout ----

QHash<QString, QRectF> ProfileWindowLayout(const QRectF& c) {
  QHash<QString, QRectF> r;
  const double CL = c.left(), CT = c.top(), CW = c.width(), CH = c.height();
  // The three text panes share the full area, as each stands alone on its tab.
  for (const char* pane : {"Overview", "Notes", "Easteregg"}) r[QString::fromLatin1(pane)] = QRectF(CL, CT, CW, CH);

  // Main: the tag frame on the left, locks and purchase data beside it, the discs below those.
  const QRectF tags(CL, CT, 2800, CH);
  r[QStringLiteral("frameTags")] = tags;
  // Inside its frame the tree leaves 100 at the left, right and bottom and 250 at the top; hence
  // 2800 - 200 = 2600 for the width and 350 off the height.
  r[QStringLiteral("treeTags")] = QRectF(tags.left() + 100, tags.top() + 250, 2600, tags.height() - 350);
  const QRectF locks(tags.left() + tags.width() + 100, tags.top(), 2200, 1900);
  r[QStringLiteral("frameLocks")] = locks;
  r[QStringLiteral("listLocks")] = QRectF(locks.left() + 100, locks.top() + 250, 2000, 1550);
  r[QStringLiteral("framePurchaseInfo")] = QRectF(locks.left() + locks.width() + 100, locks.top(), 3600, 1900);
  // The width spans the two frames above with their gap: 2200 + 100 + 3600 = 5900.
  r[QStringLiteral("listDiscs")] = QRectF(locks.left(), locks.top() + locks.height() + 100, 5900, 2800);

  // Events/Review: the event list on the left half, the input column and the review frame beside it.
  r[QStringLiteral("listEvents")] = QRectF(CL, CT, CW * 0.5, CH);
  const QRectF users(CW * 0.5 + 100, CT + 100, 2000, 3000);
  r[QStringLiteral("listUsers")] = users;
  // Each control below is placed from the one before, so moving the user list moves the whole
  // column. With CT at 0 the list ends at 3100, the date stands at 3200, the type at 3600, and the
  // button rows at 4000 and 4450.
  const QRectF date(users.left(), users.top() + users.height() + 100, 2000, 330);
  r[QStringLiteral("dateEvent")] = date;
  const QRectF type(date.left(), date.top() + 400, 2000, 330);
  r[QStringLiteral("comboEventType")] = type;
  const QRectF add(date.left() + 100, type.top() + 400, 900, 375);
  r[QStringLiteral("cbAddEvent")] = add;
  const QRectF remove(add.left(), add.top() + 450, 900, 375);
  r[QStringLiteral("cbRemoveEvent")] = remove;
  const QRectF update(add.left() + add.width() + 200, remove.top(), 900, 375);
  r[QStringLiteral("cbUpdateEvent")] = update;
  r[QStringLiteral("cbAddUser")] = QRectF(update.left(), add.top(), 900, 375);
  const QRectF comment(type.left() + type.width() + 100, type.top() - 700, 2000, 1000);
  r[QStringLiteral("frameEventComment")] = comment;
  // Unlike the other rectangles, this one is measured from its frame's own corner. The frame of
  // 2000 by 1000 leaves 1750 by 650 for the text.
  r[QStringLiteral("textEventComment")] = QRectF(120, 250, comment.width() - 250, comment.height() - 350);
  r[QStringLiteral("frameReview")] = QRectF(users.left() + users.width() + 200, users.top(), 2600, 2700);

  // Additional Infos and Skins: a narrow list, a gap, the web pane.
  const QRectF list(CL, CT, CW * 0.3, CH);
  const double paneLeft = CW * 0.4;
  const QRectF pane(paneLeft, CT, CW - paneLeft, CH);
  // The info and skin tabs use the same two places, so a change here moves both pairs.
  r[QStringLiteral("listInfoNames")] = list;
  r[QStringLiteral("WebInfoValue")] = pane;
  r[QStringLiteral("ListSkins")] = list;
  r[QStringLiteral("WebSkin")] = pane;
  return r;
}

// The names must match the keys of ProfileWindowLayout(), and the tab numbers the range 1 to 7
// that ProfileTabFromSetting() lets through. Any other number gives an empty list.
QStringList ProfileTabControls(int tab) {
  switch (tab) {
    case 1: return {QStringLiteral("frameTags"), QStringLiteral("treeTags"), QStringLiteral("frameLocks"),
                    QStringLiteral("listLocks"), QStringLiteral("listDiscs"), QStringLiteral("framePurchaseInfo")};
    case 2: return {QStringLiteral("Overview")};
    case 3: return {QStringLiteral("Notes")};
    case 4: return {QStringLiteral("Easteregg")};
    // textEventComment has a place in the layout but is not listed here; only its frame is.
    case 5: return {QStringLiteral("listEvents"), QStringLiteral("listUsers"), QStringLiteral("dateEvent"),
                    QStringLiteral("comboEventType"), QStringLiteral("cbAddEvent"), QStringLiteral("cbRemoveEvent"),
                    QStringLiteral("cbUpdateEvent"), QStringLiteral("cbAddUser"), QStringLiteral("frameEventComment"),
                    QStringLiteral("frameReview")};
    case 6: return {QStringLiteral("listInfoNames"), QStringLiteral("WebInfoValue")};
    case 7: return {QStringLiteral("ListSkins"), QStringLiteral("WebSkin")};
    default: return {};
  }
}
