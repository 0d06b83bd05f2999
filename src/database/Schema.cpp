/*
 * Holds the collection schema as constant tables of columns, keys and indexes, and turns them into
 * SQLite statements and type answers. Creation runs from tables() through columnDdl and ddl to the
 * database; name and type questions go through lookup(), a hash built once over the same tables,
 * so stored columns and reported types come from one definition. The position of a table in the
 * list decides which group it is created with. Tables have to exist before their indexes, an order
 * that CreateSchema keeps within one transaction.
 */
#include "database/Schema.h"

#include <QHash>
#include <mutex>
#include <vector>

namespace {

// Column kinds as the table definitions declare them.
enum class Kind { Text, Memo, Integer, Long, YesNo, Date, Money };

// The helpers T to N fill the first four fields by position, so a new field belongs at the end,
// with a default. The size counts only for Text and is 0 for the other kinds.
struct Column {
  const char* name;
  Kind kind;
  int size;          // Text(n)
  bool required;     // NOT NULL (key columns are NOT NULL as well)
  // Set both or neither: columnDdl tests refTable alone and then uses refColumn as well.
  const char* refTable = nullptr;
  const char* refColumn = nullptr;
};

// Names are literals in their canonical spelling; lookups ignore case, but the key entries have to
// match their column's name letter for letter (see isKeyColumn).
struct Table {
  const char* name;
  std::vector<Column> columns;
  std::vector<const char*> key;  // empty: no primary key
};

// Short builders that keep the table list readable: T("Award", true) becomes a Text(255) column
// with NOT NULL. Yes/no, date and money columns take no such flag and become NOT NULL only as part
// of a key, as CastCrew's IsCast does.
Column T(const char* n, bool req = false) { return {n, Kind::Text, 255, req}; }
Column Tn(const char* n, int size, bool req = false) { return {n, Kind::Text, size, req}; }
Column M(const char* n, bool req = false) { return {n, Kind::Memo, 0, req}; }
Column I(const char* n, bool req = false) { return {n, Kind::Integer, 0, req}; }
Column L(const char* n, bool req = false) { return {n, Kind::Long, 0, req}; }
Column B(const char* n) { return {n, Kind::YesNo, 0, false}; }
Column D(const char* n) { return {n, Kind::Date, 0, false}; }
Column N(const char* n) { return {n, Kind::Money, 0, false}; }
// Works on its own copy of the column, so it wraps any builder: Ref(T("UserID", true), "Users",
// "UserID") keeps NOT NULL and adds the foreign key. Without the flag, as for PurchasePlace, NULL
// stays possible and refers to nothing.
Column Ref(Column c, const char* table, const char* column) {
  c.refTable = table;
  c.refColumn = column;
  return c;
}

// The order is part of the definition: createTables and ProfileTables select tables by position,
// and each referenced table stands before those that refer to it. The vector must not change once
// built, because lookup() keeps pointers into it.
const std::vector<Table>& tables() {
  static const std::vector<Table> t = {
      // Made first, in this order.
      {"Alias", {T("AliasName", true), T("CommonName", true), I("BirthYear"), T("Comment")}, {"AliasName", "BirthYear"}},
      {"Awards",
       {T("Award", true), I("Year", true), T("Category"), T("MovieTitle", true), B("Won"), T("Nominee"), I("MovieYear")},
       {}},
      {"SQLQueries", {T("Name", true), M("SQLStatement", true)}, {"Name"}},
      {"Currencies", {T("CurrencyID", true), T("CurrencyName"), T("CurrencySymbol")}, {"CurrencyID"}},
      {"Users", {T("UserID", true), T("PhoneNumber"), T("EmailAddress"), B("IsActive")}, {"UserID"}},
      {"Profile2Episodes", {T("ProfileID", true), T("EpisodeID", true)}, {"ProfileID", "EpisodeID"}},
      {"Translation", {T("OriginalString"), T("UserString", true)}, {"OriginalString"}},
      {"DbInfo", {T("InfoName"), M("InfoValue"), T("Comment")}, {"InfoName"}},
      {"AdditionalInfo", {T("ProfileID", true), T("InfoName"), M("InfoValue"), T("InfoType")}, {"ProfileID", "InfoName"}},
      {"MetaInfo", {T("ProfileID", true), T("InfoName"), M("InfoValue")}, {"ProfileID", "InfoName"}},
      {"Events",
       {L("EventID", true), T("ProfileID", true), Ref(T("UserID", true), "Users", "UserID"), T("EventType"),
        D("EventTimeStamp"), T("Comment")},
       {"EventID"}},
      {"Retailers", {T("Name"), T("Type"), T("Website")}, {"Name"}},
      // The profile tables.
      {"Profiles",
       {T("ProfileID", true), T("Medium"), T("Title", true), T("OriginalTitle"), T("SortTitle"), T("OriginalSortTitle"),
        T("CustomTitle"), T("CustomSortTitle"), T("Description"), T("ColNo"), T("ColType"), T("UPC"),
        D("ProfileTimestamp"), T("Rating"), T("RatingSystem"), T("RatingDetails"), I("ProdYear"), D("Released"),
        I("Runtime"), T("CaseType"), M("Overview"), M("Notes"), M("Eastereggs"), D("LastEdited"),
        I("WishListPriority"), T("DataSource"), T("Locality"), T("CountryOfOrigin"), I("CountAs"), T("MD5")},
       {"ProfileID"}},
      {"TVSeries", {T("SeriesID", true), T("OriginalTitle", true), T("Title", true), T("SortTitle"), T("OriginalSortTitle")},
       {"SeriesID"}},
      {"CastCrew",
       {T("Name", true), T("Role"), T("ProfileID", true), I("Position", true), I("BirthYear"), B("IsUncredited"),
        B("IsVoice"), B("IsCast"), B("IsCreditOnly")},
       {"ProfileID", "Name", "Position", "IsCast"}},
      {"Episodes",
       {T("EpisodeID", true), T("EpisodeNo"), T("EpisodeTitle"), T("EpisodeOriginalTitle"), T("Season"), M("Overview"),
        I("Runtime"), T("Rating"), T("RatingSystem"), T("RatingDetails"), D("Airdate"), M("Notes"), T("SeriesID", true)},
       {"EpisodeID"}},
      {"TVCastCrew",
       {T("Name", true), T("Role"), I("Position", true), T("EpisodeID", true), I("BirthYear"), B("IsUncredited"),
        B("IsVoice"), B("IsCast"), B("IsRegular"), B("IsCreditOnly")},
       {"EpisodeID", "Name", "Position", "IsCast"}},
      {"BoxSet", {T("ChildID", true), T("BoxSetID", true)}, {"ChildID"}},
      {"Discs",
       {T("ProfileID", true), I("DiscNo", true), T("Description"), T("DiscIDSideA"), T("LabelSideA"),
        T("DescriptionSideB"), T("DiscIDSideB"), T("LabelSideB"), B("DualSided"), B("DualLayered"),
        B("DualLayeredSideB"), B("Flipper"), T("Location"), T("Slot")},
       {"ProfileID", "DiscNo"}},
      {"Regions", {T("ProfileID", true), I("Region", true)}, {"ProfileID", "Region"}},
      {"Locks", {T("ProfileID", true), T("LockName")}, {"ProfileID", "LockName"}},
      {"VideoFormat",
       {T("ProfileID", true), Tn("AspectRatio", 4), T("VideoStandard"), B("LetterBox"), B("PanAndScan"),
        B("FullFrame"), B("F16X9")},
       {"ProfileID"}},
      {"Features", {T("ProfileID", true), T("Feature")}, {"ProfileID", "Feature"}},
      {"Studios", {T("ProfileID", true), T("Studio", true), T("Type", true)}, {"ProfileID", "Studio", "Type"}},
      {"Genres", {T("ProfileID", true), T("Genre")}, {"ProfileID", "Genre"}},
      {"Subtitles", {T("ProfileID", true), T("Subtitle")}, {"ProfileID", "Subtitle"}},
      {"AudioFormats",
       {T("ProfileID", true), I("OrderPos", true), T("Language"), T("Compression"), T("Channels")},
       {"ProfileID", "OrderPos"}},
      {"Reviews", {T("ProfileID"), I("Film"), I("Video"), I("Audio"), I("Extras")}, {"ProfileID"}},
      {"SRPInfo", {T("ProfileID"), N("SRPValue"), Ref(Tn("CurrencyID", 5), "Currencies", "CurrencyID")}, {"ProfileID"}},
      {"PurchaseInfo",
       {T("ProfileID"), N("Price"), Ref(Tn("CurrencyID", 5), "Currencies", "CurrencyID"), D("PurchaseDate"),
        Ref(T("PurchasePlace"), "Retailers", "Name")},
       {"ProfileID"}},
      {"LoanInfo", {T("ProfileID"), Ref(T("UserID", true), "Users", "UserID"), D("LoanedDue")}, {"ProfileID"}},
      // A title's tags are told apart by their whole path ("Watched/2010" and
      // "Bought/2010" are two tags of the name "2010"). A collection keyed by
      // (ProfileID, TagName) is re-keyed on open (KeyTagsByPath).
      {"Tags", {T("ProfileID"), T("TagName", true), T("FullyQualifiedName")}, {"ProfileID", "FullyQualifiedName"}},
  };
  return t;
}

// Position of "Profiles" in tables(): Alias is 0, Retailers 11, Profiles 12. A table added to or
// taken from the group before it has to move this number too, or CreateProfileTables and
// ProfileTables start at the wrong table.
constexpr int kFirstProfileTable = 12;

// The order of the columns matters: SQLite can use an index for its leading columns alone, so one
// on SeriesID, Season also serves a search by SeriesID.
struct Index {
  const char* name;
  const char* table;
  std::vector<const char*> columns;
  bool unique;
};

// The 37 named indexes, in creation order.
const std::vector<Index>& namedIndexes() {
  static const std::vector<Index> ix = {
      {"idx_AdditionalInfo_ProfileIDInfoName", "AdditionalInfo", {"ProfileID", "InfoName"}, true},
      {"idx_MetaInfo_ProfileIDInfoName", "MetaInfo", {"ProfileID", "InfoName"}, true},
      {"idx_Episodes_EpisodeID", "Episodes", {"EpisodeID"}, true},
      {"idx_Episodes_SeriesIDSeason", "Episodes", {"SeriesID", "Season"}, false},
      {"idx_Alias_AliasName", "Alias", {"AliasName", "BirthYear"}, true},
      {"idx_Alias_CommonName", "Alias", {"CommonName"}, false},
      {"idx_AudioFormats_ProfileID", "AudioFormats", {"ProfileID"}, false},
      {"idx_BoxSet_BoxsetID", "BoxSet", {"BoxSetID"}, false},
      {"idx_BoxSet_ChildID", "BoxSet", {"ChildID"}, true},
      {"idx_CastCrew_ProfileID", "CastCrew", {"ProfileID"}, false},
      {"idx_CastCrew_Name", "CastCrew", {"Name"}, false},
      {"idx_Discs_ProfileID", "Discs", {"ProfileID"}, false},
      {"idx_Events_ProfileID", "Events", {"ProfileID"}, false},
      {"idx_Events_EventID", "Events", {"EventID"}, true},
      {"idx_Features_ProfileID", "Features", {"ProfileID"}, false},
      {"idx_Genres_ProfileID", "Genres", {"ProfileID"}, false},
      {"idx_LoanInfo_ProfileID", "LoanInfo", {"ProfileID"}, true},
      {"idx_Locks_ProfileID", "Locks", {"ProfileID"}, false},
      {"idx_Profile2Episodes_ProfileID", "Profile2Episodes", {"ProfileID"}, false},
      {"idx_Profile2Episodes_EpisodeID", "Profile2Episodes", {"EpisodeID"}, false},
      {"idx_Profiles_ProfileID", "Profiles", {"ProfileID"}, true},
      {"idx_PurchaseInfo_ProfileID", "PurchaseInfo", {"ProfileID"}, true},
      {"idx_Regions_ProfileID", "Regions", {"ProfileID"}, false},
      {"idx_Reviews_ProfileID", "Reviews", {"ProfileID"}, true},
      {"idx_SRPInfo_ProfileID", "SRPInfo", {"ProfileID"}, true},
      {"idx_Studios_ProfileID", "Studios", {"ProfileID"}, false},
      {"idx_Subtitles_ProfileID", "Subtitles", {"ProfileID"}, false},
      {"idx_Tags_ProfileID", "Tags", {"ProfileID"}, false},
      {"idx_Translation_OriginalString", "Translation", {"OriginalString"}, true},
      {"idx_Translation_UserString", "Translation", {"UserString"}, false},
      {"idx_TVCastCrew_EpisodeID", "TVCastCrew", {"EpisodeID"}, false},
      {"idx_TVCastCrew_Name", "TVCastCrew", {"Name"}, false},
      {"idx_TVSeries_SeriesID", "TVSeries", {"SeriesID"}, true},
      {"idx_Users_UserID", "Users", {"UserID"}, true},
      {"idx_VideoFormat_ProfileID", "VideoFormat", {"ProfileID"}, true},
      {"idx_Awards_MovieTitle_Year", "Awards", {"MovieTitle", "Year"}, false},
      {"idx_Awards_Nominee", "Awards", {"Nominee"}, false},
  };
  return ix;
}

// Lookups the named indexes leave to a full scan: the referencing columns,
// which SQLite searches whenever a referenced row (a user, a retailer, a
// currency) is changed or deleted. The per-row lookups of credits, aliases,
// awards, box sets and episodes are served by the named indexes.
const std::vector<Index>& lookupIndexes() {
  // Kept apart from the named indexes so that SchemaIndexNames does not report them; CreateIndexes
  // and CreateMissingIndexes make both groups.
  static const std::vector<Index> ix = {
      {"lkp_Events_UserID", "Events", {"UserID"}, false},
      {"lkp_LoanInfo_UserID", "LoanInfo", {"UserID"}, false},
      {"lkp_PurchaseInfo_PurchasePlace", "PurchaseInfo", {"PurchasePlace"}, false},
      {"lkp_PurchaseInfo_CurrencyID", "PurchaseInfo", {"CurrencyID"}, false},
      {"lkp_SRPInfo_CurrencyID", "SRPInfo", {"CurrencyID"}, false},
      // The collection import finds a profile stored under its 2.x key by
      // UPC and locality, or by the ID of its first disc, once per element.
      {"lkp_Profiles_UPC", "Profiles", {"UPC", "Locality"}, false},
      {"lkp_Discs_DiscIDSideA", "Discs", {"DiscIDSideA"}, false},
  };
  return ix;
}

// The separator keeps table and column apart, so that two different pairs cannot run together into
// one key, as "ab" + "c" and "a" + "bc" would. Lower case on both parts makes the search ignore
// case.
QString key(const QString& table, const QString& column) { return table.toLower() + '\x1f' + column.toLower(); }

// The pointers lead into the vector of tables(), which lives as long as the program; nothing here
// owns or frees them.
struct Lookup {
  QHash<QString, const Table*> byTable;            // lower-case table name
  QHash<QString, std::pair<const Column*, const Table*>> byColumn;  // key()
};

// Built at the first call and only read afterwards. The initialisation of a local static is
// thread-safe in C++, so callers need no lock.
const Lookup& lookup() {
  static const Lookup l = [] {
    Lookup r;
    for (const Table& t : tables()) {
      r.byTable.insert(QString::fromLatin1(t.name).toLower(), &t);
      for (const Column& c : t.columns)
        r.byColumn.insert(key(QString::fromLatin1(t.name), QString::fromLatin1(c.name)), {&c, &t});
    }
    return r;
  }();
  return l;
}

const Table* findTable(const QString& name) { return lookup().byTable.value(name.toLower(), nullptr); }

// Both calls of lookup() return the same object, which is what makes the iterator comparable with
// constEnd(). An unknown table and an unknown column both end in nullptr.
const Column* findColumn(const QString& table, const QString& column) {
  auto it = lookup().byColumn.constFind(key(table, column));
  return it == lookup().byColumn.constEnd() ? nullptr : it->first;
}

// Tells what the database layer should report, not how SQLite stores the value: a yes/no column is
// INTEGER in the file but dbBoolean here, a date is TEXT but dbDate.
int daoTypeOf(Kind k) {
  switch (k) {
    case Kind::Text: return DaoType::dbText;
    case Kind::Memo: return DaoType::dbMemo;
    // The table definitions' "integer" is the engine's 32-bit INTEGER, a
    // Long like "long"; 16-bit Integer columns the schema has none of.
    case Kind::Integer:
    case Kind::Long: return DaoType::dbLong;
    case Kind::YesNo: return DaoType::dbBoolean;
    case Kind::Date: return DaoType::dbDate;
    case Kind::Money: return DaoType::dbDouble;
  }
  // Reached only by a value outside the enum; each Kind returns above.
  return DaoType::dbText;
}

// Compares with case, unlike the lookups. A key entry spelled differently from its column would
// lose the explicit NOT NULL in columnDdl.
bool isKeyColumn(const Table& t, const char* column) {
  for (const char* k : t.key)
    if (qstrcmp(k, column) == 0) return true;
  return false;
}

// Does not double a quote inside the name, so it suits only the constant names of this schema, not
// text from outside.
QString quoted(const char* ident) { return QLatin1Char('"') + QString::fromLatin1(ident) + QLatin1Char('"'); }

// Builds one column definition, type first and constraints after it. NOCASE also governs keys and
// unique indexes: "Drama" and "DRAMA" are the same genre of a profile. A CHECK refuses a value
// only when its result is false, so NULL passes the length test and NOT NULL has to be stated
// separately.
QString columnDdl(const Table& t, const Column& c) {
  QString s = quoted(c.name);
  switch (c.kind) {
    case Kind::Text:
    case Kind::Memo:
    case Kind::Date: s += " TEXT COLLATE NOCASE"; break;
    case Kind::Integer:
    case Kind::Long:
    case Kind::YesNo: s += " INTEGER"; break;
    case Kind::Money: s += " REAL"; break;
  }
  // Key columns get NOT NULL even where the table list does not ask for it: Alias.BirthYear is not
  // marked required, yet an alias row needs a value there.
  if (c.required || isKeyColumn(t, c.name)) s += " NOT NULL";
  if (c.kind == Kind::YesNo) s += QStringLiteral(" DEFAULT 0 CHECK(%1 IN (0, 1))").arg(quoted(c.name));
  if (c.kind == Kind::Text) s += QStringLiteral(" CHECK(length(%1) <= %2)").arg(quoted(c.name)).arg(c.size);
  // Dates have one stored form, so that they compare and sort as texts.
  if (c.kind == Kind::Date)
    s += QStringLiteral(" CHECK(%1 IS NULL OR %1 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] "
                        "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]')")
             .arg(quoted(c.name));
  // No ON DELETE action is given, so where foreign keys are enforced SQLite refuses to delete a
  // user whom LoanInfo or Events still names.
  if (c.refTable) s += QStringLiteral(" REFERENCES %1 (%2)").arg(quoted(c.refTable), quoted(c.refColumn));
  return s;
}

// For DbInfo the text starts CREATE TABLE "DbInfo" ("InfoName" TEXT COLLATE NOCASE NOT NULL
// CHECK(length("InfoName") <= 255), and ends PRIMARY KEY ("InfoName")) STRICT. Awards has an empty
// key and gets no PRIMARY KEY clause, so it may hold equal rows.
QString ddl(const Table& t) {
  QStringList parts;
  for (const Column& c : t.columns) parts << columnDdl(t, c);
  if (!t.key.empty()) {
    QStringList k;
    for (const char* c : t.key) k << quoted(c);
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(k.join(", "));
  }
  return QStringLiteral("CREATE TABLE %1 (%2) STRICT").arg(quoted(t.name), parts.join(", "));
}

// CreateMissingIndexes edits this text and relies on "INDEX " occurring in it once, in capitals
// and with the blank.
QString indexDdl(const Index& ix) {
  QStringList cols;
  for (const char* c : ix.columns) cols << quoted(c);
  return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
      .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(ix.name), quoted(ix.table), cols.join(", "));
}

// Creates the tables from "from" up to but not including "to". It opens no transaction, so a
// caller that wants all or nothing has to hold one.
void createTables(Database& db, int from, int to) {
  const auto& t = tables();
  for (int i = from; i < to; ++i) {
    db.executeChecked(ddl(t[i]));
    // The version row goes in as soon as its table exists. DbInfo stands at position 7, so only a
    // run over the first group writes it; CreateProfileTables leaves the stored version alone.
    if (qstrcmp(t[i].name, "DbInfo") == 0)
      db.executeChecked(QStringLiteral("INSERT INTO DbInfo (InfoName, InfoValue) VALUES ('Schema', ?)"), {kSchemaVersion});
  }
}

}  // namespace

const QStringList& SchemaTables() {
  static const QStringList names = [] {
    QStringList r;
    for (const Table& t : tables()) r << QString::fromLatin1(t.name);
    return r;
  }();
  return names;
}

const QStringList& ProfileTables() {
  static const QStringList names = SchemaTables().mid(kFirstProfileTable);
  return names;
}

const QStringList& SchemaIndexNames() {
  static const QStringList names = [] {
    QStringList r;
    for (const Index& ix : namedIndexes()) r << QString::fromLatin1(ix.name);
    return r;
  }();
  return names;
}

// An empty list can only mean an unknown table, since each table of the schema has columns.
QStringList SchemaColumns(const QString& table) {
  QStringList r;
  if (const Table* t = findTable(table))
    for (const Column& c : t->columns) r << QString::fromLatin1(c.name);
  return r;
}

QString SchemaTableName(const QString& table) {
  const Table* t = findTable(table);
  return t ? QString::fromLatin1(t->name) : QString();
}

QString SchemaColumnName(const QString& table, const QString& column) {
  const Column* c = findColumn(table, column);
  return c ? QString::fromLatin1(c->name) : QString();
}

// The size is 0 for all but Text columns, memos included, and then states no limit:
// VideoFormat.AspectRatio gives dbText with 4, Profiles.Runtime gives dbLong with 0.
std::optional<ColumnTypeInfo> ColumnType(const QString& table, const QString& column) {
  const Column* c = findColumn(table, column);
  if (!c) return std::nullopt;
  return ColumnTypeInfo{daoTypeOf(c->kind), c->kind == Kind::Text ? c->size : 0};
}

bool IsKnownColumn(const QString& table, const QString& column) { return findColumn(table, column) != nullptr; }
bool IsKnownTable(const QString& table) { return findTable(table) != nullptr; }

// Hands over only the function; the lookup hash is built when a type is first asked for. Calls
// after the first do nothing, so they would not put this resolver back if another had been set
// since.
void InstallSchemaTypes() {
  static std::once_flag once;
  std::call_once(once, [] { setColumnTypeResolver(&ColumnType); });
}

// Gives the table alone; its indexes are separate statements.
QString TableDdl(const QString& table) {
  const Table* t = findTable(table);
  return t ? ddl(*t) : QString();
}

void CreateProfileTables(Database& db) { createTables(db, kFirstProfileTable, static_cast<int>(tables().size())); }

// Needs all the tables and none of the indexes: a plain CREATE INDEX fails when the name is
// already taken. For a database that may have some of them, use CreateMissingIndexes.
void CreateIndexes(Database& db) {
  for (const Index& ix : namedIndexes()) db.executeChecked(indexDdl(ix));
  for (const Index& ix : lookupIndexes()) db.executeChecked(indexDdl(ix));
}

// Recognises an index by its name alone, so new columns under an old name do not reach existing
// databases. Making a unique index fails if the table already holds duplicates.
void CreateMissingIndexes(Database& db) {
  std::vector<const Index*> all;
  for (const Index& ix : namedIndexes()) all.push_back(&ix);
  for (const Index& ix : lookupIndexes()) all.push_back(&ix);
  for (const Index* ix : all) {
    const QString name = QString::fromLatin1(ix->name);
    // An invalid result means that no such index is listed. An index whose table is absent is
    // skipped rather than raised as an error. The statement becomes, for example, CREATE UNIQUE
    // INDEX IF NOT EXISTS "idx_Users_UserID".
    if (!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), {name}).isValid() &&
        db.hasTable(QString::fromLatin1(ix->table)))
      // Another instance may make the same index meanwhile (two imports
      // into one new collection): that one counts as made.
      db.executeChecked(indexDdl(*ix).replace(QStringLiteral("INDEX "), QStringLiteral("INDEX IF NOT EXISTS ")));
  }
}

void CreateSchema(Database& db) {
  InstallSchemaTypes();
  // Spans both table groups, the version row and the indexes, so that a database carrying the
  // version also has everything it stands for.
  Transaction tx(db);
  createTables(db, 0, kFirstProfileTable);
  CreateProfileTables(db);
  CreateIndexes(db);
  // An error raised above skips this line, and the transaction ends without a commit.
  tx.commit();
}

namespace {
// The layer reports DAO types wherever this library is linked in.
[[maybe_unused]] const bool kSchemaTypesInstalled = (InstallSchemaTypes(), true);
}  // namespace
