#include "database/SchemaUpgrade.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/Globals.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "database/Schema.h"
#include "database/frmSwitchDatabase.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {

bool declinedAtStart = false;

// Identifiers are the ladder's own names, quoted.
QString q(const QString& ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

using Row = std::vector<QVariant>;

// Every row of a query, read to the end, so that no statement stays open
// while the ladder drops or rebuilds the table.
std::vector<Row> rows(Database& db, const QString& sql, const DbParams& params = {}) {
  std::vector<Row> out;
  Recordset rs = db.openRecordset(sql, params);
  while (!rs.eof()) {
    Row r;
    for (int i = 0; i < rs.fieldCount(); ++i) r.push_back(rs.value(i));
    out.push_back(std::move(r));
    rs.moveNext();
  }
  return out;
}

// ------------------------------------------------------------ column types

enum class Storage { Text, Integer, Real };

Storage storageOfSqlType(const QString& type) {
  const QString t = type.toUpper();
  if (t.startsWith(QLatin1String("INT"))) return Storage::Integer;
  if (t == QLatin1String("REAL")) return Storage::Real;
  return Storage::Text;
}

Storage storageOfJetType(const QString& jetType) {
  const QString t = jetType.toLower();
  if (t == QLatin1String("integer") || t == QLatin1String("long") || t == QLatin1String("yesno")) return Storage::Integer;
  if (t == QLatin1String("numeric")) return Storage::Real;
  return Storage::Text;
}

// A column as the engine's type words declare it, in the stored form of the
// program: varchar(n) TEXT with its length check, memo and date TEXT, integer
// and long INTEGER, yesno INTEGER 0/1, NUMERIC REAL; text without case.
QString jetColumn(const QString& name, const QString& jetType, bool notNull, const char* refTable = nullptr,
                  const char* refColumn = nullptr) {
  const QString t = jetType.toLower();
  QString s = q(name);
  int size = 0;
  if (t.startsWith(QLatin1String("varchar"))) {
    size = 255;
    const int open = static_cast<int>(t.indexOf('('));
    if (open >= 0) size = t.mid(open + 1, t.indexOf(')') - open - 1).toInt();
  }
  switch (storageOfJetType(t)) {
    case Storage::Text: s += QStringLiteral(" TEXT COLLATE NOCASE"); break;
    case Storage::Integer: s += QStringLiteral(" INTEGER"); break;
    case Storage::Real: s += QStringLiteral(" REAL"); break;
  }
  if (notNull) s += QStringLiteral(" NOT NULL");
  if (t == QLatin1String("yesno")) s += QStringLiteral(" DEFAULT 0 CHECK(%1 IN (0, 1))").arg(q(name));
  if (size > 0) s += QStringLiteral(" CHECK(length(%1) <= %2)").arg(q(name)).arg(size);
  if (refTable) s += QStringLiteral(" REFERENCES %1 (%2)").arg(q(QLatin1String(refTable)), q(QLatin1String(refColumn)));
  return s;
}

// The engine's type word of a schema-90 column.
QString jetTypeOf(const ColumnTypeInfo& info) {
  switch (info.daoType) {
    case DaoType::dbText: return QStringLiteral("varchar(%1)").arg(info.size > 0 ? info.size : 255);
    case DaoType::dbMemo: return QStringLiteral("memo");
    case DaoType::dbDate: return QStringLiteral("date");
    case DaoType::dbBoolean: return QStringLiteral("yesno");
    case DaoType::dbCurrency:
    case DaoType::dbSingle:
    case DaoType::dbDouble: return QStringLiteral("NUMERIC");
    default: return QStringLiteral("long");
  }
}

// ------------------------------------------------------------ older forms

struct OldColumn {
  const char* name;
  const char* type;
  bool notNull = false;
  const char* refTable = nullptr;
  const char* refColumn = nullptr;
};

struct OldTable {
  const char* name;
  std::vector<OldColumn> columns;
  std::vector<const char*> key;
};

// The forms in which the ladder makes tables that later steps complete, and
// (Discs, VideoFormat) the forms of a profile table made anew below 47 that the
// steps from 74 on expect: text flags, no side-B columns.
const std::vector<OldTable>& olderForms() {
  static const std::vector<OldTable> t = {
      {"Events",
       {{"EventID", "long", true},
        {"ProfileID", "varchar", true},
        {"UserID", "varchar", true, "Users", "UserID"},
        {"EventType", "varchar"},
        {"EventTimeStamp", "date"}},
       {"EventID"}},
      {"Awards",
       {{"AwardID", "long", true},
        {"Award", "varchar", true},
        {"Year", "integer", true},
        {"Category", "varchar"},
        {"MovieTitle", "varchar", true},
        {"Won", "varchar(1)"},
        {"Nominee", "varchar"}},
       {"AwardID"}},
      {"Episodes",
       {{"EpisodeID", "varchar", true},
        {"EpisodeNo", "varchar"},
        {"EpisodeTitle", "varchar"},
        {"EpisodeOriginalTitle", "varchar"},
        {"Season", "varchar"},
        {"Overview", "memo"},
        {"Runtime", "integer"},
        {"Rating", "varchar"},
        {"Airdate", "date"},
        {"Notes", "memo"},
        {"SeriesID", "varchar", true}},
       {"EpisodeID"}},
      {"Profiles",
       {{"ProfileID", "varchar", true}, {"Medium", "varchar"},        {"Title", "varchar", true},
        {"OriginalTitle", "varchar"},   {"SortTitle", "varchar"},     {"OriginalSortTitle", "varchar"},
        {"Description", "varchar"},     {"ColNo", "varchar"},         {"ColType", "varchar"},
        {"UPC", "varchar"},             {"ProfileTimestamp", "date"}, {"Rating", "varchar"},
        {"ProdYear", "integer"},        {"Released", "date"},         {"Runtime", "integer"},
        {"CaseType", "varchar"},        {"Overview", "memo"},         {"Notes", "memo"},
        {"Eastereggs", "memo"},         {"LastEdited", "date"},       {"WishListPriority", "integer"},
        {"DataSource", "varchar"},      {"Locality", "varchar"}},
       {"ProfileID"}},
      {"TVCastCrew",
       {{"Name", "varchar", true},
        {"Role", "varchar"},
        {"Position", "integer", true},
        {"EpisodeID", "varchar", true},
        {"IsCast", "varchar(3)", true}},
       {"EpisodeID", "Name", "Position", "IsCast"}},
      {"CastCrew",
       {{"Name", "varchar", true},
        {"Role", "varchar"},
        {"Position", "integer", true},
        {"ProfileID", "varchar", true},
        {"IsCast", "varchar(3)", true}},
       {"ProfileID", "Name", "Position", "IsCast"}},
      {"AdditionalInfo", {{"ProfileID", "varchar", true}, {"InfoName", "varchar", true}, {"InfoValue", "memo"}},
       {"ProfileID", "InfoName"}},
      {"Discs",
       {{"ProfileID", "varchar", true},
        {"DiscNo", "integer", true},
        {"Description", "varchar"},
        {"DiscIDSideA", "varchar"},
        {"LabelSideA", "varchar"},
        {"DiscIDSideB", "varchar"},
        {"LabelSideB", "varchar"},
        {"DualSided", "varchar(5)"},
        {"DualLayered", "varchar(5)"},
        {"Flipper", "varchar(5)"},
        {"Location", "varchar"},
        {"Slot", "varchar"}},
       {"ProfileID", "DiscNo"}},
      {"VideoFormat",
       {{"ProfileID", "varchar", true},
        {"AspectRatio", "varchar(4)"},
        {"VideoStandard", "varchar"},
        {"LetterBox", "varchar(5)"},
        {"PanAndScan", "varchar(5)"},
        {"FullFrame", "varchar(5)"},
        {"F16X9", "varchar(5)"}},
       {"ProfileID"}},
  };
  return t;
}

const OldTable* olderForm(const QString& table) {
  for (const OldTable& t : olderForms())
    if (table.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

// Columns of older forms that the steps add or keep outside the forms above.
struct ExtraColumn {
  const char* table;
  const char* name;
  const char* type;
};
const std::vector<ExtraColumn>& extraColumns() {
  static const std::vector<ExtraColumn> c = {
      {"CastCrew", "IsUncredited", "varchar"}, {"CastCrew", "IsVoice", "varchar"},
      {"TVCastCrew", "IsUncredited", "varchar"}, {"TVCastCrew", "IsVoice", "varchar"},
      {"Discs", "DualLayeredSideB", "varchar(5)"}, {"Profile2Episodes", "ID", "long"},
  };
  return c;
}

QString createOlderForm(const QString& table) {
  const OldTable* t = olderForm(table);
  QStringList parts;
  for (const OldColumn& c : t->columns)
    parts << jetColumn(QLatin1String(c.name), QLatin1String(c.type), c.notNull, c.refTable, c.refColumn);
  QStringList key;
  for (const char* k : t->key) key << q(QLatin1String(k));
  parts << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
  return QStringLiteral("CREATE TABLE %1 (%2) STRICT").arg(q(QLatin1String(t->name)), parts.join(QStringLiteral(", ")));
}

// The ladder's spelling and type word of a column found in the file, chosen by
// its stored kind (a flag is text before the conversion and yes/no after it).
// Empty name: the ladder does not know the column.
struct KnownColumn {
  QString name;
  QString jetType;
};

KnownColumn knownColumn(const QString& table, const QString& column, Storage stored) {
  if (const OldTable* t = olderForm(table))
    for (const OldColumn& c : t->columns)
      if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0 && storageOfJetType(QLatin1String(c.type)) == stored)
        return {QLatin1String(c.name), QLatin1String(c.type)};
  for (const ExtraColumn& c : extraColumns())
    if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 &&
        column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0 && storageOfJetType(QLatin1String(c.type)) == stored)
      return {QLatin1String(c.name), QLatin1String(c.type)};
  const QString name = SchemaColumnName(table, column);
  if (!name.isEmpty()) {
    const std::optional<ColumnTypeInfo> info = ColumnType(table, name);
    if (info && storageOfJetType(jetTypeOf(*info)) == stored) return {name, jetTypeOf(*info)};
    // A schema column in a kind the ladder does not expect keeps its kind.
    switch (stored) {
      case Storage::Text: return {name, QStringLiteral("memo")};
      case Storage::Integer: return {name, QStringLiteral("long")};
      case Storage::Real: return {name, QStringLiteral("NUMERIC")};
    }
  }
  if (const OldTable* t = olderForm(table))
    for (const OldColumn& c : t->columns)
      if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
        return {QLatin1String(c.name), QLatin1String(c.type)};
  for (const ExtraColumn& c : extraColumns())
    if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 &&
        column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
      return {QLatin1String(c.name), QLatin1String(c.type)};
  return {};
}

// ------------------------------------------------------------ introspection

struct FileColumn {
  QString name;  // the ladder's spelling
  Storage stored;
  bool notNull;
  int keyPosition;  // 0: not in the primary key
};

// The columns of a table as the file has them, each matched to the ladder's
// names; a column the ladder does not know stops the upgrade.
std::vector<FileColumn> fileColumns(Database& db, const QString& table) {
  std::vector<FileColumn> out;
  for (const Row& r : rows(db, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"),
                           {table})) {
    const Storage stored = storageOfSqlType(r[1].toString());
    const KnownColumn known = knownColumn(table, r[0].toString(), stored);
    if (known.name.isEmpty())
      throw DbError(QStringLiteral("Table %1 has a column the upgrade does not know: %2").arg(table, r[0].toString()));
    out.push_back({known.name, stored, r[2].toLongLong() != 0, static_cast<int>(r[3].toLongLong())});
  }
  if (out.empty()) throw DbError(QStringLiteral("no such table: %1").arg(table));
  return out;
}

// A CREATE statement from its first bracket on (the name before it is quoted
// as the statement that made or last renamed the table wrote it).
QString body(const QString& createSql) { return createSql.mid(createSql.indexOf('(')); }


// ------------------------------------------------------------ the ladder

class Ladder {
 public:
  Ladder(Database& db, Database& target, int version) : db_(db), target_(target), v_(version) {
    for (const Row& r : rows(target_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")))
      knownIndexes_ << r[0].toString();
    knownIndexes_ << QStringLiteral("idx_Awards_AwardID");
  }

  void run();
  // The tags keyed by their whole path, the table in its current form.
  void keyTagsByPath() {
    tagsByPath();
    finishTable(QStringLiteral("Tags"));
    finishIndexes(QStringLiteral("Tags"));
  }

  // The one table rebuild (SQLite's procedure: a new table, copy, drop, rename,
  // the table's indexes made again): keeps the columns and their kinds, minus
  // dropColumn; the primary key as it is, none (dropKey), or a new one.
  void rebuild(const QString& table, bool dropKey, const QStringList& newKey, const QString& dropColumn = QString());
  void dropAutoIndexes(const QString& table);
  void addPrimaryKey(const QString& table, const QStringList& columns);
  void dropColumn(const QString& table, const QString& column);
  void convertColumnToYesNo(const QString& table, const QString& column, const QString& trueText);
  void convertYesNoColumns();

 private:
  void exec(const QString& sql) { db_.executeChecked(sql); }
  void execJet(const QString& sql) { db_.execute(sql); }
  void dropTable(const QString& t) { exec(QStringLiteral("DROP TABLE ") + q(t)); }
  void create90(const QString& t) { exec(TableDdl(t)); }
  void createOlder(const QString& t) { exec(createOlderForm(t)); }
  QString targetSql(const QString& type, const QString& name) {
    return target_.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = ? AND name = ?"), {type, name}).toString();
  }
  void rolePass(const QString& table);
  void ratingMove();
  void tagsByPath();
  void createOlderIndexes();
  void finishSchemaForm();
  void finishTable(const QString& table);
  void finishIndexes(const QString& table);

  Database& db_;
  Database& target_;
  int v_;
  QStringList knownIndexes_;
};

void Ladder::rebuild(const QString& table, bool dropKey, const QStringList& newKey, const QString& dropColumnName) {
  std::vector<FileColumn> cols = fileColumns(db_, table);
  if (!dropColumnName.isEmpty()) {
    const auto it = std::find_if(cols.begin(), cols.end(), [&](const FileColumn& c) {
      return c.name.compare(dropColumnName, Qt::CaseInsensitive) == 0;
    });
    if (it == cols.end()) throw DbError(QStringLiteral("no such column: \"%1\"").arg(dropColumnName));
    cols.erase(it);
  }
  QStringList defs, names;
  std::vector<std::pair<int, QString>> oldKey;
  for (const FileColumn& c : cols) {
    defs << jetColumn(c.name, knownColumn(table, c.name, c.stored).jetType, c.notNull);
    names << q(c.name);
    if (c.keyPosition > 0) oldKey.emplace_back(c.keyPosition, c.name);
  }
  QStringList key;
  if (!newKey.isEmpty()) {
    for (const QString& k : newKey) key << q(k);
  } else if (!dropKey) {
    std::sort(oldKey.begin(), oldKey.end());
    for (const auto& k : oldKey) key << q(k.second);
  }
  if (!key.isEmpty()) defs << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));

  // The table's indexes that the ladder knows, as the file has them.
  struct IndexDef {
    QString name;
    bool unique;
    QStringList columns;
  };
  std::vector<IndexDef> indexes;
  for (const Row& r : rows(db_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"),
                           {table})) {
    const QString found = r[0].toString();
    const auto known = std::find_if(knownIndexes_.begin(), knownIndexes_.end(),
                                    [&](const QString& k) { return k.compare(found, Qt::CaseInsensitive) == 0; });
    if (known == knownIndexes_.end()) {
      TraceLog(QStringLiteral("UpgradeSchema: index %1 of %2 is not kept by the rebuild").arg(found, table), TraceLevel::Info);
      continue;
    }
    IndexDef ix{*known, db_.scalar(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"), {table, *known})
                            .toLongLong() != 0, {}};
    bool complete = true;
    for (const Row& c : rows(db_, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {*known})) {
      const auto col = std::find_if(cols.begin(), cols.end(), [&](const FileColumn& fc) {
        return fc.name.compare(c[0].toString(), Qt::CaseInsensitive) == 0;
      });
      if (col == cols.end()) complete = false;
      else ix.columns << q(col->name);
    }
    if (complete && !ix.columns.isEmpty()) indexes.push_back(ix);
  }

  const QString temp = QStringLiteral("trv_rebuild");
  exec(QStringLiteral("CREATE TABLE %1 (%2) STRICT").arg(q(temp), defs.join(QStringLiteral(", "))));
  exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
           .arg(q(temp), names.join(QStringLiteral(", ")), q(table)));
  dropTable(table);
  exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(temp), q(table)));
  for (const IndexDef& ix : indexes)
    exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
             .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), q(ix.name), q(table), ix.columns.join(QStringLiteral(", "))));
}

void Ladder::dropAutoIndexes(const QString& table) {
  bool declared = false;
  for (const FileColumn& c : fileColumns(db_, table)) declared = declared || c.keyPosition > 0;
  // Unique constraints have indexes of their own, made by SQLite.
  declared = declared || !db_.scalar(QStringLiteral("SELECT 1 FROM pragma_index_list(?) WHERE origin IN ('pk', 'u')"), {table}).isNull();
  if (declared) rebuild(table, true, {});
}

void Ladder::addPrimaryKey(const QString& table, const QStringList& columns) {
  for (const FileColumn& c : fileColumns(db_, table))
    if (c.keyPosition > 0) throw DbError(QStringLiteral("Table '%1' already has a primary key.").arg(table));
  rebuild(table, false, columns);
}

void Ladder::dropColumn(const QString& table, const QString& column) {
  try {
    exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(q(table), q(column)));
    return;
  } catch (const DbError& e) {
    // A key, unique or indexed column: SQLite refuses, the rebuild does it.
    if (e.message().startsWith(QLatin1String("no such column"))) throw;
  }
  rebuild(table, false, {}, column);
}

void Ladder::convertColumnToYesNo(const QString& table, const QString& column, const QString& trueText) {
  const QString old = column + QStringLiteral("_old");
  exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(q(table), q(column), q(old)));
  exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(q(table), jetColumn(column, QStringLiteral("yesno"), false)));
  // Every row gets yes or no, never Null; the true texts are plain letters, so
  // SQLite's lower() compares them as the program would.
  db_.executeChecked(QStringLiteral("UPDATE %1 SET %2 = CASE WHEN lower(coalesce(%3, '')) = ? THEN 1 ELSE 0 END")
                         .arg(q(table), q(column), q(old)),
                     {trueText.toLower()});
  dropColumn(table, old);
}

void Ladder::convertYesNoColumns() {
  // The chooser steps aside while the window shows the conversion (and comes
  // back when the upgrade fails, since it then stays open).
  struct ChooserAside {
    QPointer<QWidget> hidden;
    bool done = false;
    ChooserAside() {
      if (IsLoading) return;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSwitchDatabase*>(w) && w->isVisible()) {
          hidden = w;
          w->hide();
        }
    }
    ~ChooserAside() {
      if (!done && hidden) hidden->show();
    }
  } chooser;
  struct Window {
    ProgressReporter& p = progress();
    ~Window() { p.Close(); }
  } window;
  const int groups = 9;
  window.p.Show(Translate(QStringLiteral("Updating database...")), false);
  window.p.SetCaption(Translate(QStringLiteral("Updating database...")));
  window.p.SetMax(groups);
  window.p.SetValue(0);
  window.p.Pump();
  int done = 0;
  auto groupDone = [&] {
    ++done;
    window.p.SetValue(done);
    window.p.SetLabel(QStringLiteral("%1/%2").arg(done).arg(groups));
    window.p.Pump();
  };
  const QString t = QStringLiteral("True");
  dropAutoIndexes(QStringLiteral("CastCrew"));
  convertColumnToYesNo(QStringLiteral("CastCrew"), QStringLiteral("IsUncredited"), t);
  groupDone();
  convertColumnToYesNo(QStringLiteral("CastCrew"), QStringLiteral("IsVoice"), t);
  groupDone();
  convertColumnToYesNo(QStringLiteral("CastCrew"), QStringLiteral("IsCast"), QStringLiteral("yes"));
  groupDone();
  addPrimaryKey(QStringLiteral("CastCrew"), {"ProfileID", "Name", "Position", "IsCast"});
  dropAutoIndexes(QStringLiteral("TVCastCrew"));
  convertColumnToYesNo(QStringLiteral("TVCastCrew"), QStringLiteral("IsUncredited"), t);
  groupDone();
  convertColumnToYesNo(QStringLiteral("TVCastCrew"), QStringLiteral("IsVoice"), t);
  groupDone();
  convertColumnToYesNo(QStringLiteral("TVCastCrew"), QStringLiteral("IsCast"), QStringLiteral("yes"));
  groupDone();
  addPrimaryKey(QStringLiteral("TVCastCrew"), {"EpisodeID", "Name", "Position", "IsCast"});
  convertColumnToYesNo(QStringLiteral("Awards"), QStringLiteral("Won"), QStringLiteral("X"));
  groupDone();
  for (const char* c : {"DualSided", "Flipper", "DualLayered", "DualLayeredSideB"})
    convertColumnToYesNo(QStringLiteral("Discs"), QLatin1String(c), t);
  groupDone();
  for (const char* c : {"LetterBox", "PanAndScan", "FullFrame", "F16X9"})
    convertColumnToYesNo(QStringLiteral("VideoFormat"), QLatin1String(c), t);
  groupDone();
  chooser.done = true;
}

// Roles that carry "(voice)" or "(uncr...)" lose the marker and set the flag
// (held as text until the flags become yes/no); every credit gets birth year 0.
void Ladder::rolePass(const QString& table) {
  exec(QStringLiteral("UPDATE %1 SET BirthYear = 0").arg(q(table)));
  exec(QStringLiteral("UPDATE %1 SET Role = '' WHERE Role IS NULL").arg(q(table)));
  const QString update = QStringLiteral("UPDATE %1 SET Role = ?, IsVoice = CASE WHEN ? THEN 'True' ELSE IsVoice END, "
                                        "IsUncredited = CASE WHEN ? THEN 'True' ELSE IsUncredited END WHERE rowid = ?")
                             .arg(q(table));
  for (const Row& r : rows(db_, QStringLiteral("SELECT rowid, Role FROM %1").arg(q(table)))) {
    QString role = r[1].toString();
    const QString before = role;
    bool voice = false, uncredited = false;
    if (role.toLower().contains(QLatin1String("(voice)"))) {
      voice = true;
      for (const char* marker : {" (Voice)", " (voice)", "(voice)"}) role.remove(QLatin1String(marker));
    }
    if (role.toLower().contains(QLatin1String("(uncr"))) {
      uncredited = true;
      for (const char* marker : {" (uncredited)", " (Uncredited)", " (uncr)", " (uncr.)", " (uncred.)", "(uncredited)"})
        role.remove(QLatin1String(marker));
    }
    if (voice || uncredited || role != before) db_.executeChecked(update, {role, voice, uncredited, r[0]});
  }
}

void Ladder::ratingMove() {
  const QString names = QStringLiteral("(InfoName = 'RatingAge' OR InfoName = 'RatingVariant')");
  // An empty value stores nothing, as SetMetaInfo does.
  exec(QStringLiteral("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) SELECT ProfileID, InfoName, InfoValue "
                      "FROM AdditionalInfo WHERE %1 AND InfoValue IS NOT NULL AND InfoValue <> ''")
           .arg(names));
  execJet(QStringLiteral("DELETE FROM AdditionalInfo WHERE ") + names);
}

// Below 48 every index is made, in the forms the later steps expect: the
// named indexes of the current schema except MetaInfo's (that table comes at
// 86), the alias index on the name alone (the birth year comes at 73), and
// the award number's index (removed at 77).
void Ladder::createOlderIndexes() {
  for (const QString& name : SchemaIndexNames()) {
    if (name == QLatin1String("idx_MetaInfo_ProfileIDInfoName")) continue;
    if (name == QLatin1String("idx_Alias_AliasName")) {
      exec(QStringLiteral("CREATE UNIQUE INDEX idx_Alias_AliasName ON Alias (AliasName)"));
      continue;
    }
    exec(targetSql(QStringLiteral("index"), name));
  }
  exec(QStringLiteral("CREATE UNIQUE INDEX idx_Awards_AwardID ON Awards (AwardID)"));
}

// A title's tags are keyed by their whole path; a collection that keyed them
// by their last name held every row apart by its name. Each row gets the path
// it is known by (a row without one is a top-level tag: its path is its name),
// and the rebuild into the current form copies every row in stored order. A
// row whose path an earlier row of the title holds under another name (a file
// that gave one path two names) is the same tag: it is the one row that goes,
// traced with what it held. On a table keyed by the path already nothing
// changes.
void Ladder::tagsByPath() {
  exec(QStringLiteral("UPDATE Tags SET FullyQualifiedName = TagName "
                      "WHERE FullyQualifiedName IS NULL OR FullyQualifiedName = ''"));
  const auto twice = rows(db_, QStringLiteral("SELECT t.rowid, t.ProfileID, t.TagName, t.FullyQualifiedName FROM Tags t "
                                              "WHERE EXISTS (SELECT 1 FROM Tags e WHERE e.ProfileID = t.ProfileID AND "
                                              "e.FullyQualifiedName = t.FullyQualifiedName AND e.rowid < t.rowid) "
                                              "ORDER BY t.rowid"));
  for (const Row& r : twice) {
    TraceLog(QStringLiteral("Tags: tag %1 (%2) of %3 is the tag %2 stored before it; kept once")
                 .arg(r[2].toString(), r[3].toString(), r[1].toString()),
             TraceLevel::Error);
    db_.executeChecked(QStringLiteral("DELETE FROM Tags WHERE rowid = ?"), {r[0]});
  }
}

// Where SQLite places columns differently from the engine (an added column
// goes last) or declares them differently, each table is rebuilt once into
// the exact form of a new database, and every index of that form is made.
void Ladder::finishSchemaForm() {
  for (const Row& t : rows(target_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                   "AND name NOT LIKE 'sqlite%' ORDER BY rowid")))
    finishTable(t[0].toString());
  finishIndexes(QString());
}

// One table into the form of a new database: made when the file lacks it,
// rebuilt (every row copied) when its statement differs.
void Ladder::finishTable(const QString& table) {
  const QString want = targetSql(QStringLiteral("table"), table);
  const QVariant have = db_.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
  if (have.isNull()) {
    exec(want);
    return;
  }
  if (body(have.toString()) == body(want)) return;
  QStringList targetColumns;
  for (const Row& c : rows(target_, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}))
    targetColumns << c[0].toString();
  QStringList copy;
  for (const FileColumn& c : fileColumns(db_, table)) {
    if (!targetColumns.contains(c.name, Qt::CaseInsensitive))
      throw DbError(QStringLiteral("Table %1 keeps a column that the current schema does not have: %2").arg(table, c.name));
    copy << q(c.name);
  }
  const QString temp = QStringLiteral("trv_rebuild");
  exec(QStringLiteral("CREATE TABLE %1 %2").arg(q(temp), body(want)));
  // In the rows' stored order: the lists of a title keep it.
  exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
           .arg(q(temp), copy.join(QStringLiteral(", ")), q(table)));
  dropTable(table);
  exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(q(temp), q(table)));
}

// Every index of the new database's form (of one table, or of all when table
// is empty) that the file lacks or declares otherwise is made.
void Ladder::finishIndexes(const QString& table) {
  const QString sql = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL") +
                      (table.isEmpty() ? QString() : QStringLiteral(" AND tbl_name = ?")) + QStringLiteral(" ORDER BY rowid");
  for (const Row& ix : rows(target_, sql, table.isEmpty() ? DbParams{} : DbParams{table})) {
    const QString name = ix[0].toString();
    const QString want = ix[1].toString();
    const QVariant have = db_.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {name});
    if (!have.isNull() && have.toString() == want) continue;
    if (!have.isNull()) exec(QStringLiteral("DROP INDEX ") + q(name));
    exec(want);
  }
}

void Ladder::run() {
  const QStringList creditTables = {QStringLiteral("CastCrew"), QStringLiteral("TVCastCrew")};
  if (v_ < 66) {
    for (const char* t : {"SRPInfo", "PurchaseInfo", "Currencies"}) dropTable(QLatin1String(t));
    for (const char* t : {"Retailers", "Currencies", "SRPInfo", "PurchaseInfo"}) create90(QLatin1String(t));
  }
  if (v_ < 47) {
    // (Below 33 the credit tables had other names; such files are refused by the open.)
    for (const QString& t : creditTables) dropTable(t);
    for (const char* t : {"Episodes", "TVSeries", "Discs", "Reviews", "Genres", "Subtitles", "VideoFormat", "AudioFormats",
                          "Features", "Locks", "Tags", "SRPInfo", "LoanInfo", "PurchaseInfo", "Studios", "Regions", "BoxSet"})
      dropTable(QLatin1String(t));
    if (v_ < 46) dropTable(QStringLiteral("Events"));
    dropTable(QStringLiteral("Profiles"));
    // The profile tables anew: in the current form, except the two whose text
    // flags and side-B columns the steps from 74 on still have to convert and add.
    for (const QString& t : ProfileTables()) {
      if (t == QLatin1String("Discs") || t == QLatin1String("VideoFormat")) createOlder(t);
      else create90(t);
    }
    if (v_ < 46) createOlder(QStringLiteral("Events"));
  }
  if (v_ < 46) {
    dropTable(QStringLiteral("Awards"));
    createOlder(QStringLiteral("Awards"));
  }
  if (v_ < 48) {
    createOlderIndexes();
  } else if (v_ < 69) {
    exec(QStringLiteral("CREATE UNIQUE INDEX idx_Awards_AwardID ON Awards (AwardID)"));
    exec(QStringLiteral("CREATE INDEX idx_Awards_MovieTitle_Year ON Awards (MovieTitle, Year)"));
    exec(QStringLiteral("CREATE INDEX idx_Awards_Nominee ON Awards (Nominee)"));
  }
  if (v_ < 51) {
    execJet(QStringLiteral("DELETE FROM TVCastCrew"));
    dropTable(QStringLiteral("Episodes"));
    execJet(QStringLiteral("DELETE FROM TVSeries"));
    createOlder(QStringLiteral("Episodes"));
  }
  if (v_ < 60) {
    dropTable(QStringLiteral("Locks"));
    create90(QStringLiteral("Locks"));
  }
  if (v_ < 53) {
    dropTable(QStringLiteral("Profiles"));
    createOlder(QStringLiteral("Profiles"));
  }
  if (v_ < 55) {
    dropTable(QStringLiteral("TVSeries"));
    create90(QStringLiteral("TVSeries"));
  }
  if (v_ < 59) {
    dropTable(QStringLiteral("Regions"));
    create90(QStringLiteral("Regions"));
  }
  if (v_ < 60) {
    addPrimaryKey(QStringLiteral("AdditionalInfo"), {"ProfileID", "InfoName"});
    if (v_ >= 47) {
      struct Keyed {
        const char* table;
        QStringList key;
        bool keepRows;
      };
      const Keyed keyed[] = {
          {"CastCrew", {"ProfileID", "Name", "Position"}, false},
          {"TVCastCrew", {"EpisodeID", "Name", "Position"}, false},
          {"Discs", {"ProfileID", "DiscNo"}, false},
          {"VideoFormat", {"ProfileID"}, false},
          {"Features", {"ProfileID", "Feature"}, false},
          {"Genres", {"ProfileID", "Genre"}, false},
          {"Subtitles", {"ProfileID", "Subtitle"}, false},
          {"AudioFormats", {"ProfileID", "OrderPos"}, false},
          {"Reviews", {"ProfileID"}, true},
          {"Tags", {"ProfileID", "TagName"}, false},
      };
      for (const Keyed& k : keyed) {
        if (!k.keepRows) execJet(QStringLiteral("DELETE FROM ") + q(QLatin1String(k.table)));
        addPrimaryKey(QLatin1String(k.table), k.key);
      }
    }
  }
  if (v_ < 62) {
    dropTable(QStringLiteral("Studios"));
    create90(QStringLiteral("Studios"));
  }
  if (v_ < 64) {
    dropColumn(QStringLiteral("Alias"), QStringLiteral("Comment"));
    exec(QStringLiteral("ALTER TABLE Alias ADD COLUMN ") + jetColumn(QStringLiteral("Comment"), QStringLiteral("varchar"), false));
  }
  if (v_ < 68) {
    for (const QString& t : creditTables) dropTable(t);
    createOlder(QStringLiteral("TVCastCrew"));
    createOlder(QStringLiteral("CastCrew"));
    dropTable(QStringLiteral("AdditionalInfo"));
    createOlder(QStringLiteral("AdditionalInfo"));
  }
  auto addColumn = [this](const char* table, const char* column, const char* type) {
    exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
             .arg(q(QLatin1String(table)), jetColumn(QLatin1String(column), QLatin1String(type), false)));
  };
  if (v_ < 71) {
    dropAutoIndexes(QStringLiteral("Profile2Episodes"));
    dropColumn(QStringLiteral("Profile2Episodes"), QStringLiteral("ID"));
    addPrimaryKey(QStringLiteral("Profile2Episodes"), {"ProfileID", "EpisodeID"});
  }
  if (v_ < 72) addColumn("Events", "Comment", "varchar");
  if (v_ < 73) {
    addColumn("Alias", "BirthYear", "integer");
    addColumn("CastCrew", "BirthYear", "integer");
    addColumn("TVCastCrew", "BirthYear", "integer");
    addColumn("CastCrew", "IsUncredited", "varchar");
    addColumn("CastCrew", "IsVoice", "varchar");
    addColumn("TVCastCrew", "IsUncredited", "varchar");
    addColumn("TVCastCrew", "IsVoice", "varchar");
    addColumn("Profiles", "CountryOfOrigin", "varchar");
    execJet(QStringLiteral("UPDATE Alias SET BirthYear = 0 WHERE BirthYear IS NULL"));
    rolePass(QStringLiteral("CastCrew"));
    rolePass(QStringLiteral("TVCastCrew"));
    WriteDbInfo(QStringLiteral("LastTVUpdate"), QStringLiteral("0"), QStringLiteral("Last downloaded online TV update revision"));
  }
  if (v_ < 74) addColumn("Discs", "DualLayeredSideB", "varchar(5)");
  if (v_ < 75) {
    dropAutoIndexes(QStringLiteral("Alias"));
    exec(QStringLiteral("DROP INDEX idx_Alias_AliasName"));
    exec(QStringLiteral("DROP INDEX idx_Alias_CommonName"));
    execJet(QStringLiteral("UPDATE Alias SET BirthYear = 0 WHERE BirthYear IS NULL"));
    addPrimaryKey(QStringLiteral("Alias"), {"AliasName", "BirthYear"});
    exec(QStringLiteral("CREATE UNIQUE INDEX idx_Alias_AliasName ON Alias (AliasName, BirthYear)"));
    exec(QStringLiteral("CREATE INDEX idx_Alias_CommonName ON Alias (CommonName)"));
    addColumn("Discs", "DescriptionSideB", "varchar");
  }
  if (v_ < 76) convertYesNoColumns();
  if (v_ < 77) {
    dropAutoIndexes(QStringLiteral("Awards"));
    exec(QStringLiteral("DROP INDEX idx_Awards_AwardID"));
    dropColumn(QStringLiteral("Awards"), QStringLiteral("AwardID"));
  }
  if (v_ < 78) addColumn("Profiles", "MD5", "varchar");
  if (v_ < 79) addColumn("TVCastCrew", "IsRegular", "yesno");  // (the yes/no display control has no counterpart)
  if (v_ < 80) addColumn("Awards", "MovieYear", "integer");
  if (v_ < 81) {
    addColumn("Profiles", "RatingSystem", "varchar");
    addColumn("Profiles", "RatingDetails", "varchar");
  }
  if (v_ < 82) {
    addColumn("Episodes", "RatingSystem", "varchar");
    addColumn("Episodes", "RatingDetails", "varchar");
  }
  if (v_ < 83) {
    dropColumn(QStringLiteral("VideoFormat"), QStringLiteral("VideoStandard"));
    addColumn("VideoFormat", "VideoStandard", "varchar");
    execJet(QStringLiteral("UPDATE Profiles SET MD5 = ''"));
  }
  if (v_ < 84) {
    addColumn("AdditionalInfo", "InfoType", "varchar");
    execJet(QStringLiteral("UPDATE Profiles SET MD5 = ''"));
    execJet(QStringLiteral("UPDATE Profiles SET Medium = 'Blu-ray Disc' WHERE Medium = 'BluRay'"));
    execJet(QStringLiteral("UPDATE Profiles SET Medium = 'HD DVD' WHERE Medium = 'HDDVD'"));
    execJet(QStringLiteral("UPDATE Profiles SET Medium = 'HD DVD/DVD' WHERE Medium = 'HDDVD/DVD'"));
  }
  if (v_ < 85) {
    addColumn("Profiles", "CountAs", "integer");
    execJet(QStringLiteral("UPDATE Profiles SET CountAs = 1 WHERE CountAs IS NULL"));
    execJet(QStringLiteral("UPDATE Profiles SET MD5 = ''"));
  }
  if (v_ < 86) {
    create90(QStringLiteral("MetaInfo"));
    exec(QStringLiteral("CREATE UNIQUE INDEX idx_MetaInfo_ProfileIDInfoName ON MetaInfo (ProfileID, InfoName)"));
    ratingMove();
  }
  if (v_ < 87) {
    addColumn("CastCrew", "IsCreditOnly", "yesno");
    addColumn("TVCastCrew", "IsCreditOnly", "yesno");
  }
  if (v_ < 88) {
    addColumn("Users", "IsActive", "yesno");
    execJet(QStringLiteral("UPDATE Users SET IsActive = 1"));
  }
  if (v_ < 89) execJet(QStringLiteral("UPDATE Profiles SET MD5 = ''"));
  if (v_ < 90) {
    addColumn("Profiles", "CustomTitle", "varchar");
    addColumn("Profiles", "CustomSortTitle", "varchar");
  }
  // Whatever the version, before the final form keys the tags by their path.
  tagsByPath();
  // Below 70 the engine compressed text columns; SQLite has no such property.
  finishSchemaForm();
}

// Runs f on the ladder of an open database (the routines as tests call them).
template <typename F>
void onLadder(Database& db, F f) {
  auto target = Database::openMemory();
  CreateSchema(*target);
  Ladder ladder(db, *target, 90);
  f(ladder);
}

}  // namespace

bool UpgradeDeclinedAtStart() { return declinedAtStart; }

void InstallSchemaUpgrade() { SetSchemaUpgrader(&UpgradeSchemaLadder); }

bool UpgradeSchemaLadder(int version) {
  declinedAtStart = false;
  if (!CurrentDatabase) return false;
  TraceLog(QStringLiteral("UpgradeSchema(%1)").arg(version), TraceLevel::Enter);
  if (version < 69) {
    const MsgResult answer = prompts().message(
        Translate(QStringLiteral("Existing incompatible data will be deleted!")) + kCrLf +
            Translate(QStringLiteral("Personal data Episode Assignments and SQL Queries will NOT be lost. Continue Now?")),
        // Destructive: nobody to answer (a command file without a screen) means No.
        MsgButtons::YesNo, MsgIcon::Information, Translate(QStringLiteral("Delete old data")), MsgResult::No);
    if (answer != MsgResult::Yes) {
      // While the program starts up, No ends it (the start sees this and
      // ends without saving anything).
      declinedAtStart = IsLoading;
      TraceLog(QStringLiteral("UpgradeSchema: declined"), TraceLevel::Exit);
      return false;
    }
  }
  Database& db = *CurrentDatabase;
  // The rebuilds compile the file's stored schema anew, the user's own views and triggers too.
  const LegacyDoubleQuotes stored(db);
  auto target = Database::openMemory();
  CreateSchema(*target);
  // Foreign keys cannot be switched inside a transaction: off before it, the
  // references checked before the commit, on again after it.
  db.executeChecked(QStringLiteral("PRAGMA foreign_keys = OFF"));
  try {
    Transaction tx(db);
    Ladder(db, *target, version).run();
    const auto broken = rows(db, QStringLiteral("SELECT \"table\", parent FROM pragma_foreign_key_check"));
    if (!broken.empty())
      throw DbError(QStringLiteral("Rows of %1 refer to missing rows of %2.").arg(broken[0][0].toString(), broken[0][1].toString()));
    WriteDbInfo(QStringLiteral("Schema"), kSchemaVersion, QStringLiteral("Database Schema"));
    tx.commit();
  } catch (const DbError& e) {
    db.executeChecked(QStringLiteral("PRAGMA foreign_keys = ON"));
    TraceLog(QStringLiteral("UpgradeSchema: %1 (%2)").arg(e.message(), e.sql()), TraceLevel::Error);
    throw DbError(Translate(QStringLiteral("The database could not be upgraded and was left unchanged.")) + kCrLf +
                      e.message(),
                  e.code(), e.sql());
  }
  db.executeChecked(QStringLiteral("PRAGMA foreign_keys = ON"));
  TraceLog(QStringLiteral("UpgradeSchema: done"), TraceLevel::Exit);
  return true;
}

bool TagsKeyedByName(Database& db) {
  QStringList key;
  for (const Row& r : rows(db, QStringLiteral("SELECT name FROM pragma_table_info('Tags') WHERE pk > 0 ORDER BY pk")))
    key << r[0].toString().toLower();
  return key == QStringList{QStringLiteral("profileid"), QStringLiteral("tagname")};
}

void KeyTagsByPath(Database& db) {
  TraceLog(QStringLiteral("KeyTagsByPath"), TraceLevel::Enter);
  const LegacyDoubleQuotes stored(db);
  auto target = Database::openMemory();
  CreateSchema(*target);
  try {
    // No table refers to Tags and Tags refers to none: the rebuild needs no
    // switch of the foreign keys.
    Transaction tx(db);
    Ladder(db, *target, kSchemaVersion.toInt()).keyTagsByPath();
    tx.commit();
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("KeyTagsByPath: %1 (%2)").arg(e.message(), e.sql()), TraceLevel::Error);
    throw DbError(Translate(QStringLiteral("The tags could not be keyed by their path; the database was left unchanged.")) +
                      kCrLf + e.message(),
                  e.code(), e.sql());
  }
  TraceLog(QStringLiteral("KeyTagsByPath: done"), TraceLevel::Exit);
}

void DropAutoIndexes(Database& db, const QString& table) {
  onLadder(db, [&](Ladder& l) { l.dropAutoIndexes(table); });
}
void AddPrimaryKey(Database& db, const QString& table, const QStringList& columns) {
  onLadder(db, [&](Ladder& l) { l.addPrimaryKey(table, columns); });
}
void DropColumn(Database& db, const QString& table, const QString& column) {
  onLadder(db, [&](Ladder& l) { l.dropColumn(table, column); });
}
void ConvertColumnToYesNo(Database& db, const QString& table, const QString& column, const QString& trueText) {
  onLadder(db, [&](Ladder& l) { l.convertColumnToYesNo(table, column, trueText); });
}
void ConvertYesNoColumns(Database& db) {
  onLadder(db, [&](Ladder& l) { l.convertYesNoColumns(); });
}
