/*
 * Builds an in-memory collection database, fills it with awkward values and reports where two such
 * databases differ. A test creates the schema first, because the filling statements insert into
 * tables that must already exist. The comparison walks the tables named by the schema and reads
 * each one from both databases through the same sorted query, so insertion order plays no part.
 * Indexes are listed by a separate function and the row comparison does not look at them. Nothing
 * is kept between calls; all state lives in the databases passed in.
 */
#pragma once
// A collection with rows in all 32 tables and the values a dump must carry
// exactly, and a comparison of two databases table by table.
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "database/Schema.h"
#include "platform/Db.h"

// The caller owns the returned database, while the functions below only borrow it by reference.
// The tables exist on return, so rows can be inserted at once.
inline std::unique_ptr<Database> newCollection() {
  auto db = Database::openMemory();
  CreateSchema(*db);
  return db;
}

// Many columns carry both an empty string and NULL, such as PhoneNumber with '' for Guest and NULL
// for Ann, so a dump that merges the two is noticed. Other values cover CR LF inside text, a lone
// CR, padding blanks, doubled quotes, markup characters, characters outside Latin-1, a negative
// BirthYear and fractional prices. Keep these when editing, since each is a separate way for a
// round trip to lose data.
inline void fillEveryTable(Database& db) {
  const char* const sql[] = {
      "INSERT INTO Users (UserID, PhoneNumber, EmailAddress, IsActive) VALUES ('Guest', '', 'o''brien@example.org', 1), ('Ann', NULL, NULL, 0)",
      "INSERT INTO Currencies (CurrencyID, CurrencyName, CurrencySymbol) VALUES ('EUR', 'Euro', '€'), ('USD', 'Dollar', '?')",
      "INSERT INTO Retailers (Name, Type, Website) VALUES ('Müller & Söhne', 'Shop', 'https://example.org/?a=1&b=<2>')",
      "INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES ('Key_1', 'IMDb', 'tt0078748', ''), "
      "('Key_1', 'Home page', 'https://example.org', 'Link'), ('E1', 'Note', 'line one\r\nline two\r\n', NULL)",
      "INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES ('Bob O''Neil', 'Robert O''Neil', 1961, '  padded  ')",
      "INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES ('Key_1', 1, 'Deutsch', 'Dolby Digital', '5.1'), ('Key_1', 2, 'English', 'DTS', '6.1')",
      "INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
      "('Oscar', 1980, 'Best Song', 'Alien', 1, '\"Song\": A, B', 1979), ('Oscar', 1980, NULL, '[no specific film title]', 0, NULL, NULL)",
      "INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('Key_2', 'Key_1')",
      "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, IsCast, IsCreditOnly) VALUES "
      "('Sigourney Weaver', 'Ripley', 'Key_1', 1, 1949, 0, 0, 1, 0), ('Zoë Ünal', '', 'Key_1', 2, 0, 1, 1, 1, 1), "
      "('[DIVIDER]', '[Div Episode]', 'Key_1', 3, 0, 0, 0, 0, 0), ('日本 語', 'Director', 'Key_1', 1, -5, 0, 0, 0, 0)",
      "INSERT INTO DbInfo (InfoName, InfoValue, Comment) VALUES ('UseOriginalTitle', 'True', 'it''s a flag'), ('Empty', '', NULL)",
      "INSERT INTO Discs (ProfileID, DiscNo, Description, DiscIDSideA, LabelSideA, DescriptionSideB, DiscIDSideB, LabelSideB, "
      "DualSided, DualLayered, DualLayeredSideB, Flipper, Location, Slot) VALUES "
      "('Key_1', 1, 'Main feature', 'ABC123', 'A', '', NULL, NULL, 1, 1, 0, 0, 'Shelf \"B\"', '7')",
      "INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle, Season, Overview, Runtime, Rating, "
      "RatingSystem, RatingDetails, Airdate, Notes, SeriesID) VALUES "
      "('E1', '01', 'Pilot', 'Le Pilote', '1', 'First line\r\nSecond line', 45, 'PG', 'MPAA', '', '2004-09-22 21:00:00', '', 'Key_S'), "
      "('E2', '02', '', NULL, '1', NULL, 0, NULL, NULL, NULL, '1899-12-30 00:00:00', NULL, 'Key_S')",
      "INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp, Comment) VALUES "
      "(1, 'Key_1', 'Guest', 'Watched', '2010-12-07 14:03:09', 'with <friends> & family'), (2, 'Key_1', 'Ann', 'Borrowed', '2010-12-07 00:00:00', 'a\rb')",
      "INSERT INTO Features (ProfileID, Feature) VALUES ('Key_1', 'Commentary'), ('Key_1', 'Making-of ''quoted''')",
      "INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Science-Fiction'), ('E1', 'Drama')",
      "INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES ('Key_2', 'Guest', '2011-01-31 00:00:00')",
      "INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'Title'), ('E1', 'Entire')",
      "INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'RatingAge', '16'), ('Key_1', 'Empty', '')",
      "INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', 'E1')",
      "INSERT INTO Profiles (ProfileID, Medium, Title, OriginalTitle, SortTitle, OriginalSortTitle, CustomTitle, CustomSortTitle, "
      "Description, ColNo, ColType, UPC, ProfileTimestamp, Rating, RatingSystem, RatingDetails, ProdYear, Released, Runtime, "
      "CaseType, Overview, Notes, Eastereggs, LastEdited, WishListPriority, DataSource, Locality, CountryOfOrigin, CountAs, MD5) VALUES "
      "('Key_1', 'DVD', 'Alien''s Return', 'Alien', 'Alien''s Return', 'Alien', '  blanks  ', NULL, 'Director''s Cut', '12', "
      "'Owned', '012345678901', '2008-05-17 20:15:00', 'R', 'MPAA', 'violence', 1979, '1979-05-25 00:00:00', 117, 'Keep Case', "
      "'In space\r\nno one\r\n\r\ncan hear <you> scream & \"run\"', '<GENRES>Drama</GENRES>', '', '2020-02-29 23:59:59', 0, "
      "'Local', 'Deutschland', 'Vereinigtes Königreich', 1, '0123456789abcdef0123456789abcdef'), "
      "('Key_2', '', 'Zweiter Teil – „Ärger“', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
      "-2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
      "INSERT INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) VALUES "
      "('Key_1', 12.5, 'EUR', '2009-01-02 00:00:00', 'Müller & Söhne'), ('Key_2', 0.0, 'USD', NULL, NULL)",
      "INSERT INTO Regions (ProfileID, Region) VALUES ('Key_1', 2), ('Key_1', 0)",
      "INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('Key_1', 9, 8, 7, 0)",
      "INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Mine', 'SELECT * FROM Profiles WHERE Title LIKE ''A*''\r\nORDER BY Title')",
      "INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_1', 19.99, 'EUR'), ('Key_2', 1234567.125, 'USD')",
      "INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('Key_1', '20th Century Fox', ''), ('Key_1', 'Fox', 'Media Company')",
      "INSERT INTO Subtitles (ProfileID, Subtitle) VALUES ('Key_1', 'Deutsch')",
      "INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_1', 'Kids', 'Family/Kids')",
      "INSERT INTO Translation (OriginalString, UserString) VALUES ('Won', 'Gewonnen'), ('Title', 'Titel ''x''')",
      "INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, BirthYear, IsUncredited, IsVoice, IsCast, IsRegular, IsCreditOnly) VALUES "
      "('Guest Star', 'Himself', 1, 'E1', 1970, 0, 1, 1, 1, 0)",
      "INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle, OriginalSortTitle) VALUES ('Key_S', 'Lost', 'Lost', '', NULL)",
      "INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9) VALUES ('Key_1', '2.35', 'PAL', 1, 0, 0, 1)",
  };
  // The bytes are decoded as UTF-8, so this header must be saved and compiled as UTF-8 for names
  // such as 'Zoë Ünal' to arrive intact.
  for (const char* s : sql) db.executeChecked(QString::fromUtf8(s));
}

// Every row of a table with typed values, in a fixed order.
inline std::vector<QVariantList> tableRows(Database& db, const QString& table) {
  // The columns come from the schema and not from the database, so position i in a row is also
  // position i in SchemaColumns(table). compareDatabases relies on this to name the differing
  // column.
  const QStringList cols = SchemaColumns(table);
  std::vector<QVariantList> rows;
  // Sorting by every column instead of a key makes the order follow from the contents, so a
  // database filled in another order still lines up row by row. The names go into the statement
  // unquoted and must be valid SQL identifiers as they stand.
  for (Recordset rs = db.openRecordset("SELECT " + cols.join(", ") + " FROM " + table + " ORDER BY " + cols.join(", "));
       !rs.eof(); rs.moveNext()) {
    QVariantList row;
    // Values stay QVariants instead of becoming text, because text would hide a change of type or
    // a NULL turned into an empty string.
    for (int i = 0; i < cols.size(); ++i) row << rs.value(i);
    rows.push_back(row);
  }
  return rows;
}

// Every index of a database with its statement.
inline QStringList indexes(Database& db) {
  QStringList out;
  // The order by name lets two lists be compared directly, whatever order the indexes were created
  // in. The statement text is part of each entry, so the same index declared with different
  // wording counts as different.
  for (Recordset rs = db.openRecordset("SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
       !rs.eof(); rs.moveNext())
    out << rs.text("name") + ": " + rs.text("sql");
  return out;
}

// "" when both databases hold the same rows with the same typed values.
inline QString compareDatabases(Database& a, Database& b) {
  // Only tables known to the schema are visited, so an extra table in either database goes
  // unnoticed. The function returns at the first difference and does not collect them all.
  for (const QString& table : SchemaTables()) {
    const auto ra = tableRows(a, table);
    const auto rb = tableRows(b, table);
    // This check must come before the loop, which counts by the rows of a but also indexes rb;
    // with fewer rows in b it would read past the end. Two users against one gives "Users: 2 rows
    // against 1".
    if (ra.size() != rb.size())
      return QString("%1: %2 rows against %3").arg(table).arg(ra.size()).arg(rb.size());
    for (size_t r = 0; r < ra.size(); ++r)
      for (int i = 0; i < ra[r].size(); ++i) {
        const QVariant& x = ra[r][i];
        const QVariant& y = rb[r][i];
        // Value equality alone is too weak: a QVariant holding integer 1 equals one holding 1.0,
        // and a null one can equal an empty string. Type and null state are therefore tested as
        // well. The row number in the message counts from 0 in the sorted order, not in the order
        // of insertion.
        if (x.typeId() != y.typeId() || x != y || x.isNull() != y.isNull())
          return QString("%1.%2 row %3: '%4' (%5) against '%6' (%7)")
              .arg(table, SchemaColumns(table)[i]).arg(r)
              .arg(x.toString(), x.isNull() ? "Null" : x.typeName(), y.toString(), y.isNull() ? "Null" : y.typeName());
      }
  }
  // A null QString equals "" in Qt, so callers can compare the result with "" or test isEmpty().
  return QString();
}
