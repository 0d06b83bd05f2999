/*
 * Builds one box set whose lists are stored in a known, mostly descending order, and reads a
 * title's lists back in the same form. ExpectedStoredLists is both the input that FillStoredOrder
 * inserts from and the value to compare with what ReadStoredLists returns, so the two can't drift
 * apart. Where a table has no position column the order lives only in the rowid, so the sequence
 * of inserts is itself the data. An alphabetical sort in code that copies or rewrites these lists
 * would show up as a difference.
 */
#include "support/StoredOrder.h"

QString StoredOrderId() { return QStringLiteral("Key_900"); }

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// map sorts its keys, so the order of the entries here doesn't matter to a comparison, while the
// order inside each list does.
const StoredLists& ExpectedStoredLists() {
  static const StoredLists lists = {
      {"Genres", {"Western", "Family", "Adventure"}},
      {"Studios", {"Warner Bros.", "Paramount", "Columbia"}},
      {"MediaCompanies", {"Universal", "Sony", "Lionsgate"}},
      {"Subtitles", {"Spanish", "German", "English"}},
      {"Audio", {"Spanish", "German", "English"}},
      {"Regions", {"4", "2", "1"}},
      {"Features", {"Zoo tour", "Making of", "Bloopers"}},
      {"Discs", {"Zeta disc", "Main disc", "Bonus disc"}},
      // Two tags of one name ("2010") under two paths.
      {"Tags", {"Zeta", "Watched/2010", "Group/Mid", "Bought/2010", "Alpha"}},
      {"Events", {"Amy Returned", "Zoe Watched", "Max Borrowed"}},
      {"BoxSet", {"Key_903", "Key_902", "Key_901"}},
      {"Cast", {"Zed Zulu", "Mia Mike", "Al Alpha"}},
      {"Crew", {"Zack Zane", "Mona Moss", "Abe Adams"}},
  };
  return lists;
}

// Lists with a position column get 1, 2, 3 from the loop index; the others rely on being inserted
// one by one in list order. A new list needs an entry in ExpectedStoredLists, an insert here and a
// query in ReadStoredLists, as at() throws on a missing key.
void FillStoredOrder(Database& db) {
  const QString id = StoredOrderId();
  const auto exec = [&](const char* sql, const DbParams& params) { db.executeChecked(QString::fromLatin1(sql), params); };
  const StoredLists& e = ExpectedStoredLists();
  // Thirteen-digit UPCs: an import into a collection of 2.x days takes
  // shorter ones for the keys of those days.
  exec("INSERT INTO Profiles (ProfileID, Title, Medium, UPC, ColType, ProdYear) VALUES (?, 'Box', 'DVD', "
       "'5000000000900', 'Owned', 2001)",
       {id});
  // OR IGNORE keeps a user that db already holds, with its own phone number and address, instead
  // of failing on the duplicate key.
  for (const char* user : {"Zoe", "Max", "Amy"})
    exec("INSERT OR IGNORE INTO Users (UserID, PhoneNumber, EmailAddress, IsActive) VALUES (?, '', '', 1)",
         {QString::fromLatin1(user)});
  const QStringList childTitles{"Zulu", "Mike", "Alpha"};
  for (int i = 0; i < 3; ++i) {
    const QString child = e.at("BoxSet")[i];
    // mid(4) drops "Key_", so Key_903 gets the UPC 5000000000903, which has thirteen digits and
    // differs from that of the box and of the other children.
    exec("INSERT INTO Profiles (ProfileID, Title, Medium, UPC, ColType, ProdYear) VALUES (?, ?, 'DVD', ?, 'Owned', "
         "2001)",
         {child, childTitles[i], "5000000000" + child.mid(4)});
    exec("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES (?, ?)", {child, id});
  }
  for (const QString& g : e.at("Genres")) exec("INSERT INTO Genres (ProfileID, Genre) VALUES (?, ?)", {id, g});
  for (const QString& s : e.at("Studios"))
    exec("INSERT INTO Studios (ProfileID, Studio, Type) VALUES (?, ?, '')", {id, s});
  // Media companies share the Studios table with the studios and differ only in Type, which is
  // what the reader splits them by.
  for (const QString& s : e.at("MediaCompanies"))
    exec("INSERT INTO Studios (ProfileID, Studio, Type) VALUES (?, ?, 'Media Company')", {id, s});
  for (const QString& s : e.at("Subtitles")) exec("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES (?, ?)", {id, s});
  for (int i = 0; i < 3; ++i)
    exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES (?, ?, ?, 'Dolby "
         "Digital', '5.1')",
         {id, i + 1, e.at("Audio")[i]});
  // Regions are bound as numbers here and come back as text through toString, so "4" matches "4"
  // again.
  for (const QString& r : e.at("Regions")) exec("INSERT INTO Regions (ProfileID, Region) VALUES (?, ?)", {id, r.toInt()});
  for (const QString& f : e.at("Features")) exec("INSERT INTO Features (ProfileID, Feature) VALUES (?, ?)", {id, f});
  for (int i = 0; i < 3; ++i)
    exec("INSERT INTO Discs (ProfileID, DiscNo, Description, DiscIDSideA, LabelSideA) VALUES (?, ?, ?, '', '')",
         {id, i + 1, e.at("Discs")[i]});
  // section('/', -1) takes the part after the last slash: "Watched/2010" and "Bought/2010" are
  // both named "2010", while "Zeta", without a slash, is its own name. Only the full path tells
  // the two apart.
  for (const QString& t : e.at("Tags"))
    exec("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES (?, ?, ?)", {id, t.section('/', -1), t});
  // Events stand in the order of their time (their IDs are drawn at random):
  // written neither by time nor by user, with IDs against the time.
  const struct {
    int id;
    const char* user;
    const char* type;
    const char* stamp;
  } events[] = {{2, "Zoe", "Watched", "2012-05-01 10:00:00"},
                {1, "Max", "Borrowed", "2014-06-02 11:00:00"},
                {3, "Amy", "Returned", "2010-07-03 12:00:00"}};
  // Sorted by time the rows read Amy (2010), Zoe (2012), Max (2014). By ID they would read Max,
  // Zoe, Amy, and by insertion Zoe, Max, Amy, so ordering by the wrong column gives a different
  // list.
  for (const auto& v : events)
    exec("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp, Comment) VALUES (?, ?, ?, ?, ?, "
         "'')",
         {v.id, id, QString::fromLatin1(v.user), QString::fromLatin1(v.type), QString::fromLatin1(v.stamp)});
  // Two of the crew share the role Director and the Producer stands first, so grouping or sorting
  // the crew by role would move Zack Zane off the first place.
  const QStringList roles{"Zorro", "Maid", "Archer"}, crewRoles{"Producer", "Director", "Director"};
  for (int i = 0; i < 3; ++i) {
    exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, IsCast, "
         "IsCreditOnly) VALUES (?, ?, ?, ?, 0, 0, 0, 1, 0)",
         {e.at("Cast")[i], roles[i], id, i + 1});
    // Cast and crew both count their positions from 1 in the same table, so a position is unique
    // only together with IsCast.
    exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, IsCast, "
         "IsCreditOnly) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0)",
         {e.at("Crew")[i], crewRoles[i], id, i + 1});
  }
}

// The result always has the same thirteen keys; a title without rows, or an unknown id, gives
// empty lists rather than missing entries.
StoredLists ReadStoredLists(Database& db, const QString& id) {
  const auto column = [&](const char* sql) {
    QStringList out;
    for (Recordset rs = db.openRecordset(QString::fromLatin1(sql), {id}); !rs.eof(); rs.moveNext())
      out << rs.value(0).toString();
    return out;
  };
  // In Studios a NULL Type compared with <> would yield NULL and drop the row, so coalesce counts
  // it as a plain studio. BoxSet is filtered by the parent's ID and so lists the children of id,
  // not the box that id may itself belong to.
  return {
      {"Genres", column("SELECT Genre FROM Genres WHERE ProfileID = ? ORDER BY rowid")},
      {"Studios", column("SELECT Studio FROM Studios WHERE ProfileID = ? AND coalesce(Type, '') <> 'Media Company' "
                         "ORDER BY rowid")},
      {"MediaCompanies",
       column("SELECT Studio FROM Studios WHERE ProfileID = ? AND Type = 'Media Company' ORDER BY rowid")},
      {"Subtitles", column("SELECT Subtitle FROM Subtitles WHERE ProfileID = ? ORDER BY rowid")},
      {"Audio", column("SELECT Language FROM AudioFormats WHERE ProfileID = ? ORDER BY OrderPos")},
      {"Regions", column("SELECT Region FROM Regions WHERE ProfileID = ? ORDER BY rowid")},
      {"Features", column("SELECT Feature FROM Features WHERE ProfileID = ? ORDER BY rowid")},
      {"Discs", column("SELECT Description FROM Discs WHERE ProfileID = ? ORDER BY DiscNo")},
      {"Tags", column("SELECT FullyQualifiedName FROM Tags WHERE ProfileID = ? ORDER BY rowid")},
      {"Events", column("SELECT UserID || ' ' || EventType FROM Events WHERE ProfileID = ? ORDER BY EventTimeStamp")},
      {"BoxSet", column("SELECT ChildID FROM BoxSet WHERE BoxSetID = ? ORDER BY rowid")},
      {"Cast", column("SELECT Name FROM CastCrew WHERE ProfileID = ? AND IsCast = 1 ORDER BY Position")},
      {"Crew", column("SELECT Name FROM CastCrew WHERE ProfileID = ? AND IsCast = 0 ORDER BY Position")},
  };
}
